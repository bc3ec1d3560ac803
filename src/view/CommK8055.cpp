// TCommK8055Win: the K8055 driver's state: loaded or not, the addresses opened, the last error.
#include "view/CommK8055.h"

#include <QLabel>
#include <QVBoxLayout>

#include "link/CommK8055.h"
#include "view/Named.h"

// The driver is held by reference and must outlive the window. A ShowWindow request refreshes the
// texts before showing, so the window never opens with old ones; TextsChanged refreshes it whether
// it is shown or hidden.
TCommK8055Win::TCommK8055Win(TCommK8055F& driver, QWidget* parent)
    : QDialog(parent), driver_(driver) {
    setObjectName(QStringLiteral("CommK8055F"));
    setWindowTitle(QStringLiteral("Kommunikation K8055"));
    AktivLb = named(new QLabel(this), "AktivLb");
    Label1 = named(new QLabel(QStringLiteral("benutzte Adressen:"), this), "Label1");
    AdressenLb = named(new QLabel(this), "AdressenLb");
    ErrMsgLb = named(new QLabel(this), "ErrMsgLb");
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {AktivLb, Label1, AdressenLb, ErrMsgLb}) layout->addWidget(l);
    setMinimumWidth(320);
    connect(&driver_, &TCommK8055F::TextsChanged, this, &TCommK8055Win::Refresh);
    connect(&driver_, &TCommK8055F::ShowWindow, this, [this] {
        Refresh();
        show();
    });
    Refresh();
}

// Label1's caption is fixed; only the three driver texts are copied, each time the driver reports
// a change.
void TCommK8055Win::Refresh() {
    AktivLb->setText(driver_.AktivText);
    AdressenLb->setText(driver_.Addresses);
    ErrMsgLb->setText(driver_.ErrMsg);
}
