// The plain message window TNoBreakMessF: shows its text in bold until OK is pressed.
// Created with the other shared windows; it shows whatever MsgText holds when it comes up.
#include "shell/NoBreakMess.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

TNoBreakMessF::TNoBreakMessF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NoBreakMessF"));
    setWindowTitle(QStringLiteral("Meldung"));
    MsgPnl = named(new QLabel(this), "MsgPnl");
    MsgPnl->setAlignment(Qt::AlignCenter);
    MsgPnl->setWordWrap(true);
    QFont bold = MsgPnl->font();
    bold.setBold(true);
    MsgPnl->setFont(bold);
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn}});
    buttons->setCenterButtons(true);
    Stack(new QVBoxLayout(this), {{MsgPnl, 1}, buttons});
    resize(300, 120);
    connect(OKBtn, &QPushButton::clicked, this, &TNoBreakMessF::OKBtnClick);
}

void TNoBreakMessF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TNoBreakMessF::FormActivate() {
    MsgPnl->setText(MsgText);
}

void TNoBreakMessF::OKBtnClick() {
    close();
}
