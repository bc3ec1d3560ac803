// The dial-up statement dialog: one of the dial-up service's connection names chosen, the
// dial-up statement out.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class TMailServices;

// "VERBINDUNGSAUFBAU" + "(" + '"' + name + '"' + ")".
QString BuildDialUpStatement(const QString& entry);
// The names a dialog lists: those that can stand between the statement's double quotes.
QStringList ListableDialUpEntries(const QStringList& entries);

class TBuildConnectionF : public QDialog {
    Q_OBJECT
public:
    // `services` gives the connection names; null: the engine's default service, which knows none.
    explicit TBuildConnectionF(QWidget* owner = nullptr, TMailServices* services = nullptr);

    bool HasEntries = true;
    QString Statement;
    // How long the statement may be where the menu editor puts it (`StatementRoom`).
    int Room;

    QListWidget* ConnectionsLB;
    QPushButton* OKBtn;
    QPushButton* BitBtn1;

    void OKBtnClick();
};
