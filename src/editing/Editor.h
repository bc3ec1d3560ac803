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

class TEditorF : public QDialog {
    Q_OBJECT
public:
    explicit TEditorF(QWidget* parent = nullptr);

    QPlainTextEdit* AnwMBox;
    QWidget* Panel1;
    QPushButton* SearchBtn;
    QPushButton* ReplaceBtn;
    QPushButton* ObjVarsBtn;
    QPushButton* AnwBtn;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;
    QListWidget* ProgLB;
    QListWidget* ProgAnwLB;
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
    void ProgLBClick(QListWidgetItem* item);
    void ProgAnwLBClick(QListWidgetItem* item);
    void PopupMenu1Popup();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findFrom(TFindReplaceDialog* dialog);
    void insertAtCursor(const QString& text);
    void showPosition();
    int replaceStart_ = 0;
    bool boundsApplied_ = false;
};
