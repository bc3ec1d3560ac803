// TMsgListF: lists the logged system messages, the current battery warnings or the devices that
// have not been heard of for more than 62 minutes; only the system messages can be deleted.
#include "view/MsgList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/DateTime.h"
#include "model/MsgLog.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
enum ListChoice { SystemMessages = 0, BatteryMessages = 1, Timeouts = 2 };
}

TMsgListF::TMsgListF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MsgListF"));
    setWindowTitle(QStringLiteral("Meldungen"));

    MsgAuswCB = named(new QComboBox(this), "MsgAuswCB");
    MsgAuswCB->setToolTip(QStringLiteral("Aswahl der anzuzeigenden Meldungslisten"));
    MsgAuswCB->addItems({QStringLiteral("Systemmeldungen"), QStringLiteral("Batteriemeldungen"),
                         QStringLiteral("Zeitüberschreitungen")});
    MsgAuswCB->setCurrentIndex(SystemMessages);

    ListBox1 = named(new QListWidget(this), "ListBox1");

    auto* row = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn}});
    DelBtn = named(new QPushButton(QStringLiteral("&Löschen"), this), "DelBtn");
    DelBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was

    Stack(new QVBoxLayout(this),
          {{ListBox1, 1}, Stack(new QHBoxLayout, {{MsgAuswCB, 1}, DelBtn, row})});
    resize(560, 320);

    connect(MsgAuswCB, &QComboBox::currentIndexChanged, this, &TMsgListF::MsgAuswCBChange);
    ConnectClicks(this, {{DelBtn, &TMsgListF::DelBtnClick}, {OKBtn, &TMsgListF::OKBtnClick}});
    connect(ListBox1, &QListWidget::itemClicked, this, &TMsgListF::ListBox1Click);
    FormCreate();
}

void TMsgListF::FormCreate() {
    MsgAuswCB->setVisible(true);
}

void TMsgListF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FillList();
}

void TMsgListF::FillList() {
    ListBox1->clear();
    DelBtn->hide();
    switch (MsgAuswCB->currentIndex()) {
        case SystemMessages:
            ListBox1->addItems(MessageLines());
            DelBtn->show();
            break;
        case BatteryMessages:
            ListBox1->addItems(BatteryWarningLines());
            break;
        case Timeouts:
            ListBox1->addItems(TimeoutLines(Now()));
            break;
        default:
            break;
    }
}

void TMsgListF::MsgAuswCBChange() {
    FillList();
}

void TMsgListF::DelBtnClick() {
    ClearMessages();
    // Going back to the first choice refills by itself only when the choice changes.
    if (MsgAuswCB->currentIndex() != SystemMessages)
        MsgAuswCB->setCurrentIndex(SystemMessages);
    else
        FillList();
}

void TMsgListF::OKBtnClick() {
    close();
}

// A long line can be read in full in the hint.
void TMsgListF::ListBox1Click(QListWidgetItem* item) {
    if (item) ListBox1->setToolTip(item->text());
}
