// TBuildConnectionF: the dial-up statement dialog, which lists the connection names of the
// dial-up service and builds the dial-up statement.
#include "editing/BuildConnection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/StatementText.h"
#include "engine/MailServices.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

// The statement word from the string table, then the name in double quotes and brackets: the name
// Büro gives word("Büro").
QString BuildDialUpStatement(const QString& entry) {
    return LoadStr(65109) + QStringLiteral("(\"") + entry + QStringLiteral("\")");
}

// Keeps the order of the given names and drops each that is empty or that IsQuotableText refuses.
QStringList ListableDialUpEntries(const QStringList& entries) {
    QStringList out;
    for (const QString& e : entries)
        if (!e.isEmpty() && IsQuotableText(e)) out << e;
    return out;
}

TBuildConnectionF::TBuildConnectionF(QWidget* owner, TMailServices* services)
    : QDialog(owner), Room(StatementRoom(0)) {
    setObjectName(QStringLiteral("BuildConnectionF"));
    setWindowTitle(QStringLiteral("Verbindung herstellen"));
    auto* label = new QLabel(QStringLiteral("Verbindung auswählen"), this);
    ConnectionsLB = named(new QListWidget(this), "ConnectionsLB");
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn},
               {QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "BitBtn1", &BitBtn1}});
    OKBtn->setDefault(true);
    Stack(new QVBoxLayout(this), {label, ConnectionsLB, buttons});

    // Without a service the dialog asks DefaultMailServices.
    if (!services) services = DefaultMailServices();
    // The phonebook is read once, here.
    const QStringList entries = ListableDialUpEntries(services->DialUpEntries());
    ConnectionsLB->addItems(entries);
    // With no names the list shows three hint lines; HasEntries false makes OKBtnClick build
    // nothing from them.
    if (entries.isEmpty()) {
        HasEntries = false;
        ConnectionsLB->addItems({QStringLiteral("Keine Verbindungen definiert"),
                                 QStringLiteral("Definieren Sie mindestens eine"),
                                 QStringLiteral("Verbindung in der Systemsteuerung")});
    }
    // A statement too long for Room is cleared and the dialog stays open; otherwise it closes
    // accepted, with Statement possibly empty when nothing was chosen.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        if (RefuseLongStatement(Statement, Room)) {
            Statement.clear();
            return;
        }
        accept();
    });
    // A double click only builds the statement; the dialog closes with its buttons.
    connect(ConnectionsLB, &QListWidget::itemDoubleClicked, this, &TBuildConnectionF::OKBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

// Only a current item that is also selected, and only when real names are listed, gives a
// statement; every other case leaves Statement empty, which callers treat as nothing built.
void TBuildConnectionF::OKBtnClick() {
    const QListWidgetItem* item = ConnectionsLB->currentItem();
    Statement =
        item && item->isSelected() && HasEntries ? BuildDialUpStatement(item->text()) : QString();
}
