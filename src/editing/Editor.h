// TEditorF: the free-text macro editor. The object editor's macro page opens it with its memo
// lines and takes the text back on OK; the editor itself never touches the object.
#pragma once

#include <QDialog>
#include <QStringList>

#include "editing/MacroText.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The find dialog (`withReplace` false) and the replace dialog: the search text, the whole-word
// and match-case boxes, and their buttons. Non-modal; the editor answers their signals.
class TFindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    TFindReplaceDialog(bool withReplace, QWidget* parent);
    QLineEdit* FindText;
    QLineEdit* ReplaceText = nullptr;  // the replace dialog only
    QCheckBox* WholeWordCB;
    QCheckBox* MatchCaseCB;
    QPushButton* FindNextBtn;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;
    QPushButton* CloseBtn;
    TFindOptions Options() const;

Q_SIGNALS:
    void Find();
    void Replace(bool all);
};

// The macro text with the two pick lists beside it, as the editor and the object editor's macro
// page both show them: the objects and variables (ProgLB) and the statement phrases
// (ProgAnwLB). A line taken from a list goes into the text at the cursor and hides the list.
// A window that shows them derives from this part, makes the three widgets and connects them.
class TMacroPickLists {
public:
    QPlainTextEdit* AnwMBox = nullptr;
    QListWidget* ProgLB = nullptr;
    QListWidget* ProgAnwLB = nullptr;

    void ProgLBClick(QListWidgetItem* item);
    void ProgAnwLBClick(QListWidgetItem* item);

protected:
    // The two lists, hidden until a button of the window shows one.
    void MakePickLists(QWidget* parent);
    // A click on a list's line takes it, for as long as `context` lives.
    void ConnectPickLists(QObject* context);
    // The object and variable names (with the macros where `withMacros`) in place of the
    // statements.
    void ShowNames(bool withMacros);
    void ShowStatements();
    void HidePickLists();

private:
    void insertAtCursor(const QString& text);
};

// The macro text in the editing font, size and colour of the settings.
void ApplyEditFont(QPlainTextEdit* memo);
// The lines of a macro text; an empty text is no line at all, as in the memo.
QStringList MemoLinesOf(const QPlainTextEdit* memo);
// Selects the part of line `line` of the memo beyond the longest line a macro may have, as the
// memo's `lines` measure it. False where the memo has no such line (nothing is selected).
bool SelectOverlongPart(QPlainTextEdit* memo, const QStringList& lines, int line);

class TEditorF : public QDialog, public TMacroPickLists {
    Q_OBJECT
public:
    explicit TEditorF(QWidget* parent = nullptr);

    QWidget* Panel1;
    QPushButton* SearchBtn;
    QPushButton* ReplaceBtn;
    QPushButton* ObjVarsBtn;
    QPushButton* AnwBtn;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;
    QLabel* PosLb;  // line and column of the cursor
    TFindReplaceDialog* FindDialog;
    TFindReplaceDialog* ReplaceDialog;
    QMenu* PopupMenu1;
    QAction* MenUndo;
    QAction* MenCut;
    QAction* MenCopy;
    QAction* Insert;
    QAction* MenDel;

    // The opener's part: the statement phrases (listed sorted), the lines, the line to open at.
    void SetPhrases(const QStringList& phrases);
    void SetLines(const QStringList& lines);
    QStringList Lines() const;
    void GoToLine(int line);

    void SearchBtnClick();
    void FindDialogFind();
    void ReplaceBtnClick();
    void ReplaceDialogFind();
    void ReplaceDialogReplace(bool all);
    void ObjVarsBtnClick();
    void AnwBtnClick();
    void PopupMenu1Popup();
    // OK: a line longer than a macro line may be is refused, selected, and the editor stays open.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findFrom(TFindReplaceDialog* dialog);
    void showPosition();
    int replaceStart_ = 0;
    bool boundsApplied_ = false;
};
