// The e-mail statement dialog: an address and message lines in, the send-mail statement out, and
// an old statement back into its controls.
#pragma once

#include <QString>
#include <QStringList>

#include "editing/StatementDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// "e-mail senden" + " (" + '"' + address + "," + the lines joined by BEL + '"' + ")"; no address
// and no text give the empty text. Never cut: the dialog refuses what is too long.
QString BuildMailStatement(const QString& address, const QStringList& lines);
constexpr int kMaxMailStatement = 1021;
// Why the statement cannot carry the address and lines as they are, or empty when it can.
QString MailStatementProblem(const QString& address, const QStringList& lines);
// The address and lines of such a statement.
struct TMailParts {
    QString address;
    QStringList lines;
};
TMailParts MailPartsOf(const QString& statement);

class TSendEmailF : public TStatementDialog {
    Q_OBJECT
public:
    explicit TSendEmailF(QWidget* owner = nullptr);

    QLineEdit* emailAdr;
    QPlainTextEdit* MailTxtB;
    QStatusBar* StatusBar1;

    void Setup(const QString& oldStatement);
    void emailAdrExit();
    void OKBtnClick();

private:
    QString memoText_;  // the memo's text before its latest change
};
