// TEingabeF: the common input dialog. It asks for one validated text or one choice from a list;
// used modally (InputDialog, renaming) and non-modally by the run view, which learns of the
// answer through message 2026.
#pragma once

#include <QDialog>
#include <QString>

#include "shell/ShellGlobals.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QWidget;
class TExtInpEdt;

constexpr int WM_INPUTDONE = 2026;  // sent to OwnerWnd when the dialog is answered
constexpr int WM_SHOWINPUT = 1026;  // shows the dialog non-modally
constexpr int kInputKindStateList = 90;
constexpr int kInputKindViewList = 100;

// The edit field's length and character mode for a text kind (10 to 40) of the dialog.
struct InputKindRule {
    short maxLen;        // maximum length; -1 means the dialog's MaxLen
    unsigned char mode;  // character mode of TExtInpEdt
};
InputKindRule RuleOfInputKind(int kind);

class TEingabeF : public QDialog {
    Q_OBJECT
public:
    explicit TEingabeF(QWidget* parent = nullptr);

    // Filled by the caller before showing, read back afterwards.
    unsigned char InputKind = 0;
    short MaxLen = 0;
    int SelIndex = -1;
    QString Prompt;
    QString InputText;
    QObject* OwnerWnd = nullptr;
    short CallerTag = 0;
    // The kind of name asked for: a refused character is told as "Ungültiges Zeichen für " + it.
    QString NameKind;

    void SetupEdit();

    QWidget* EingPnl;
    QLabel* BezLb;
    TExtInpEdt* EingFeld;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QStatusBar* StatusBar;
    QListWidget* UsrInpLBox;

public Q_SLOTS:
    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void UsrInpLBoxClick();
    void UsrInpLBoxKeyDown(int key);
    void WMInputError(int message, int wParam, int lParam);
    void WMShowInput();
    // Escape and the window's close end like the Abbruch button.
    void reject() override;

Q_SIGNALS:
    // A window message to OwnerWnd (2026, wParam 10, lParam 0).
    void Notify(int message, int wParam, int lParam);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendDone();
    bool cancelling = false;
};

// The modal text input of the whole program. Kinds: 1 letters and digits (32 characters),
// 2 an object name (32), 3 letters, digits and umlauts (up to maxLen), 5 a name with "-" and
// "_" (up to maxLen); other kinds go to the dialog as they are. `nameKind` names the kind of
// name in the refusal of a character ("Modulname"). On OK the value is the text without trailing
// blanks and the result true; otherwise the value is empty and false. It asks through the
// program's instance (`EingabeF`); without one nothing is asked and the result is false.
bool InputDialog(const QString& caption, const QString& prompt, QString& value, int kind,
                 int maxLen, const QString& nameKind = QString());
