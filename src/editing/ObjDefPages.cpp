// The object editor's macro and time-table pages.
#include "editing/ObjDefPages.h"

TObjDefMakroPage::TObjDefMakroPage(TObjDefF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("MakroPg"));
}
void TObjDefMakroPage::ShowObject(TPSObj&, int16_t, uint16_t) {}
void TObjDefMakroPage::KindChanged(char) {}
bool TObjDefMakroPage::AcceptOK(TPSObj&) { return true; }

TObjDefTimePage::TObjDefTimePage(TObjDefF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("TimeTabPg"));
}
void TObjDefTimePage::ShowObject(TPSObj&) {}
void TObjDefTimePage::KindChanged(char) {}
bool TObjDefTimePage::AcceptOK(TPSObj&) { return true; }
