// TEditorF: the free-text macro editor with its find and replace dialogs, the two pick lists and
// the text's popup menu. It edits lines handed to it and hands them back; nothing else.
#include "editing/Editor.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

#include "editing/EditingGlobals.h"
#include "editing/MacroText.h"
#include "model/Colors.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"
#include "view/SortedList.h"

// Builds the grid with the search field on row 0, the replace field on row 1 (replace dialog
// only), the two boxes on rows 2 and 3, and the button column in column 2. The find dialog leaves
// ReplaceText, ReplaceBtn and ReplaceAllBtn null, so the editor reads them only from
// ReplaceDialog.
TFindReplaceDialog::TFindReplaceDialog(bool withReplace, QWidget* parent) : QDialog(parent) {
    setObjectName(withReplace ? "ReplaceDialog" : "FindDialog");
    setWindowTitle(withReplace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    // Non-modal so the text stays editable while the dialog is up; the editor's done() closes both
    // dialogs.
    setModal(false);
    auto* grid = new QGridLayout(this);
    // Each caption leads to its field: Alt and the underlined letter put the cursor there.
    FindText = named(new QLineEdit(this), "FindText");
    AddCaptionRow(grid, 0, QStringLiteral("Suchen &nach:"), FindText);
    if (withReplace) {
        ReplaceText = named(new QLineEdit(this), "ReplaceText");
        AddCaptionRow(grid, 1, QStringLiteral("Ersetzen &durch:"), ReplaceText);
    }
    WholeWordCB =
        named(new QCheckBox(QStringLiteral("Nur &ganzes Wort suchen"), this), "WholeWordCB");
    MatchCaseCB =
        named(new QCheckBox(QStringLiteral("Groß-/&Kleinschreibung"), this), "MatchCaseCB");
    grid->addWidget(WholeWordCB, 2, 0, 1, 2);
    grid->addWidget(MatchCaseCB, 3, 0, 1, 2);
    // The dialog's buttons down its right side: the search, the replacing, then cancel.
    auto* buttons = new TButtonRow(this, {}, Qt::Vertical);
    // The buttons stay in the order they are added, so Abbrechen ends the column under the search
    // and replace buttons.
    buttons->KeepCreationOrder();
    FindNextBtn = buttons->Add(
        {QDialogButtonBox::ActionRole, QStringLiteral("&Weitersuchen"), "FindNextBtn"});
    // Return in a field of either dialog runs the search.
    FindNextBtn->setDefault(true);
    connect(FindNextBtn, &QPushButton::clicked, this, &TFindReplaceDialog::Find);
    if (withReplace) {
        ReplaceBtn =
            buttons->Add({QDialogButtonBox::ActionRole, QStringLiteral("&Ersetzen"), "ReplaceBtn"});
        ReplaceAllBtn = buttons->Add(
            {QDialogButtonBox::ActionRole, QStringLiteral("&Alle ersetzen"), "ReplaceAllBtn"});
        // Replace(false) replaces one match and Replace(true) replaces every match from the
        // editor's start point on; ReplaceDialogReplace tells the two apart.
        connect(ReplaceBtn, &QPushButton::clicked, this, [this] { Q_EMIT Replace(false); });
        connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { Q_EMIT Replace(true); });
    }
    CloseBtn =
        buttons->Add({QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "CloseBtn"});
    // Closing only hides the dialog: its search text and boxes are kept for the next opening and
    // for F3.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    grid->addLayout(Stack(new QVBoxLayout, {buttons, TPart::Room(0)}), 0, 2, 5, 1);
}

// Positional: the whole-word flag first, then the match-case flag, in the order of TFindOptions'
// fields.
TFindOptions TFindReplaceDialog::Options() const {
    return {WholeWordCB->isChecked(), MatchCaseCB->isChecked()};
}

TEditorF::TEditorF(QWidget* parent) : QDialog(parent) {
    setObjectName("EditorF");
    setWindowTitle(QStringLiteral("Editor"));
    setSizeGripEnabled(true);
    // The size before the first show; showEvent replaces it with the remembered bounds once an
    // editor has been closed in this run.
    resize(720, 480);

    AnwMBox = MakeTextBox(this, "AnwMBox");
    // Without wrapping each text block is one screen line, so PosLb's line and column and the
    // selected overlong part match what is seen.
    AnwMBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    AnwMBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AnwMBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ApplyEditFont(AnwMBox);
    // The custom menu replaces the text box's built-in one; the filter lets eventFilter catch
    // Escape, Ctrl+F and F3 before the text box does.
    AnwMBox->setContextMenuPolicy(Qt::CustomContextMenu);
    AnwMBox->installEventFilter(this);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    MenUndo = PopupMenu1->addAction(QStringLiteral("&Rückgängig"), AnwMBox, &QPlainTextEdit::undo);
    MenCut = PopupMenu1->addAction(QStringLiteral("&Ausschneiden"), AnwMBox, &QPlainTextEdit::cut);
    MenCopy = PopupMenu1->addAction(QStringLiteral("&Kopieren"), AnwMBox, &QPlainTextEdit::copy);
    Insert = PopupMenu1->addAction(QStringLiteral("&Einfügen"), AnwMBox, &QPlainTextEdit::paste);
    // Deletes only the selection; PopupMenu1Popup enables the entry only while there is one.
    MenDel = PopupMenu1->addAction(QStringLiteral("&Löschen"), this,
                                   [this] { AnwMBox->textCursor().removeSelectedText(); });
    MenUndo->setObjectName("MenUndo");
    MenCut->setObjectName("MenCut");
    MenCopy->setObjectName("MenCopy");
    Insert->setObjectName("Insert");
    MenDel->setObjectName("MenDel");
    // The enabled states are set before each popup; `at` is in viewport coordinates, hence the
    // viewport's mapping.
    connect(AnwMBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->popup(AnwMBox->viewport()->mapToGlobal(at));
    });

    Panel1 = named(new QWidget(this), "Panel1");
    SearchBtn = MakePlainButton(Panel1, "SearchBtn", QStringLiteral("&Suchen"));
    ReplaceBtn = MakePlainButton(Panel1, "ReplaceBtn", QStringLiteral("Suchen/&Ersetzen"));
    ObjVarsBtn = MakePlainButton(Panel1, "ObjVarsBtn", QStringLiteral("&Objekte/Variablen"));
    AnwBtn = MakePlainButton(Panel1, "AnwBtn", QStringLiteral("&Anweisung"));
    MakePickLists(Panel1);
    PosLb = named(new QLabel(Panel1), "PosLb");
    // Cancel above OK at the foot of the column, as the window always had them: a column of a
    // button box puts accepting before rejecting, so here the roles only place the buttons, in
    // the order they are listed; the clicks are wired below.
    auto* closing = new TButtonRow(
        Panel1,
        {{QDialogButtonBox::ActionRole, QStringLiteral("Abbrechen"), "CancelBtn", &CancelBtn},
         {QDialogButtonBox::ActionRole, QStringLiteral("OK"), "OKBtn", &OKBtn}},
        Qt::Vertical);
    closing->KeepCreationOrder();
    // Neither button takes part in the dialog's default-button handling, so Return is not tied to
    // OK or Cancel.
    for (QPushButton* b : {CancelBtn, OKBtn}) b->setAutoDefault(false);
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Stack(new QVBoxLayout(Panel1), {SearchBtn,
                                    ReplaceBtn,
                                    ObjVarsBtn,
                                    AnwBtn,
                                    {ProgLB, 1},
                                    {ProgAnwLB, 1},
                                    TPart::Room(0),
                                    PosLb,
                                    closing})
        ->setContentsMargins(0, 0, 0, 0);
    // The panel keeps one width of at least 170 pixels; the text box, added with stretch 1, takes
    // every width change of the window.
    Panel1->setFixedWidth(std::max(Panel1->sizeHint().width(), 170));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(AnwMBox, 1);
    layout->addWidget(Panel1);
    // The window cannot be made lower than its buttons need.
    setMinimumHeight(Panel1->minimumSizeHint().height() + 20);

    // Two separate dialogs, each with its own search text and boxes; F3 repeats the find dialog's
    // search only.
    FindDialog = new TFindReplaceDialog(false, this);
    ReplaceDialog = new TFindReplaceDialog(true, this);

    connect(SearchBtn, &QPushButton::clicked, this, &TEditorF::SearchBtnClick);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TEditorF::ReplaceBtnClick);
    connect(ObjVarsBtn, &QPushButton::clicked, this, &TEditorF::ObjVarsBtnClick);
    connect(AnwBtn, &QPushButton::clicked, this, &TEditorF::AnwBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &TEditorF::OKBtnClick);
    ConnectPickLists(this);
    connect(FindDialog, &TFindReplaceDialog::Find, this, &TEditorF::FindDialogFind);
    connect(ReplaceDialog, &TFindReplaceDialog::Find, this, &TEditorF::ReplaceDialogFind);
    connect(ReplaceDialog, &TFindReplaceDialog::Replace, this, &TEditorF::ReplaceDialogReplace);
    connect(AnwMBox, &QPlainTextEdit::cursorPositionChanged, this, &TEditorF::showPosition);
    // Fills the label before the cursor first moves, as "Zeile 1, Spalte 1".
    showPosition();
}

// The phrases replace the whole list and are sorted after adding, whatever their order in
// `phrases`.
void TEditorF::SetPhrases(const QStringList& phrases) {
    ProgAnwLB->clear();
    ProgAnwLB->addItems(phrases);
    SortListItems(ProgAnwLB);
}

void TEditorF::SetLines(const QStringList& lines) {
    // One block per entry; an empty list gives an empty text, which Lines() returns as no line
    // again.
    AnwMBox->setPlainText(lines.join(u'\n'));
}

QStringList TEditorF::Lines() const {
    return MemoLinesOf(AnwMBox);
}

void TEditorF::OKBtnClick() {
    const QStringList lines = Lines();
    // FirstOverlongLine gives -1 when every line fits; only then does OK accept.
    const int bad = FirstOverlongLine(lines);
    if (bad < 0) {
        accept();
        return;
    }
    SelectOverlongPart(AnwMBox, lines, bad);
    AnwMBox->setFocus();
    // The offending part stays selected and focused behind the error box, and the editor stays
    // open for the change.
    ShowErrorBox(OverlongLineText(lines, bad));
}

void TEditorF::GoToLine(int line) {
    // A negative line is taken as the first line; a line past the end leaves the cursor where it
    // is.
    const QTextBlock block = AnwMBox->document()->findBlockByNumber(std::max(line, 0));
    if (!block.isValid()) return;
    QTextCursor c(block);
    AnwMBox->setTextCursor(c);
    AnwMBox->centerCursor();
}

void TEditorF::showPosition() {
    const QTextCursor c = AnwMBox->textCursor();
    // Both numbers count from 1, while the cursor's block and column count from 0.
    PosLb->setText(QStringLiteral("Zeile %1, Spalte %2")
                       .arg(c.blockNumber() + 1)
                       .arg(c.positionInBlock() + 1));
}

void TEditorF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Applied only on this editor's first show and only when an earlier editor was closed in this
    // run (height above 0); later shows keep the window where the user left it.
    if (!boundsApplied_ && EditorBounds.Height > 0)
        setGeometry(EditorBounds.Left, EditorBounds.Top, EditorBounds.Width, EditorBounds.Height);
    boundsApplied_ = true;
    AnwMBox->setFocus();
}

void TEditorF::done(int result) {
    // Remembered whatever the result, so that the next editor opens where this one was.
    const QRect g = geometry();
    // Stored whether the result is OK or cancel; the fields follow TEditorBounds' order: left,
    // top, height, width.
    EditorBounds = {g.left(), g.top(), g.height(), g.width()};
    FindDialog->close();
    ReplaceDialog->close();
    QDialog::done(result);
}

bool TEditorF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AnwMBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape only closes the pick lists: it must not throw the typed text away.
            HidePickLists();
            // Consumed so that the dialog never sees Escape and never rejects.
            return true;
        }
        // Only Ctrl alone opens the find dialog; other modifier combinations go on to the text
        // box.
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            SearchBtnClick();
            return true;
        }
        if (key->key() == Qt::Key_F3) {
            // With a blank search text F3 does nothing, but the key is still consumed.
            if (!FindDialog->FindText->text().trimmed().isEmpty()) FindDialogFind();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditorF::SearchBtnClick() {
    // findFrom starts at 0 when nothing is selected, so a new find always begins at the top of the
    // text.
    AnwMBox->moveCursor(QTextCursor::Start);
    FindDialog->show();
    FindDialog->raise();
    FindDialog->FindText->setFocus();
}

void TEditorF::findFrom(TFindReplaceDialog* dialog) {
    const QTextCursor c = AnwMBox->textCursor();
    // A previous match is still selected, so the next search begins after it. For example, in "abc
    // abc" a search for "abc" selects 0 to 3, and the next starts at 3 and finds 4.
    const int start = c.hasSelection() ? c.selectionEnd() : 0;
    const QString what = dialog->FindText->text();
    const int at = FindInText(AnwMBox->toPlainText(), what, start, dialog->Options());
    if (at < 0) {
        // No further match closes the dialog and leaves the last match selected.
        dialog->close();
        return;
    }
    QTextCursor found(AnwMBox->document());
    found.setPosition(at);
    found.setPosition(at + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
    AnwMBox->setTextCursor(found);
    AnwMBox->ensureCursorVisible();
    AnwMBox->setFocus();
}

void TEditorF::FindDialogFind() {
    findFrom(FindDialog);
}

void TEditorF::ReplaceBtnClick() {
    AnwMBox->moveCursor(QTextCursor::Start);
    // A new replace session starts at the top of the text.
    replaceStart_ = 0;
    ReplaceDialog->show();
    ReplaceDialog->raise();
    ReplaceDialog->FindText->setFocus();
}

// A match at the very first character counts like any other (unlike the find-next button the
// replace dialog once had, which skipped it).
void TEditorF::ReplaceDialogFind() {
    findFrom(ReplaceDialog);
}

void TEditorF::ReplaceDialogReplace(bool all) {
    const QString what = ReplaceDialog->FindText->text();
    if (what.isEmpty()) return;
    const QString replacement = ReplaceDialog->ReplaceText->text();
    const TFindOptions options = ReplaceDialog->Options();
    QTextCursor c = AnwMBox->textCursor();
    // A selection that is exactly the searched text is the first match.
    const bool selectionIsMatch = c.hasSelection() && c.selectedText() == what;
    // The start point is the selection's start when the selection is exactly the searched text,
    // the end of any other selection, and otherwise where the last replace ended.
    const int from = selectionIsMatch   ? c.selectionStart()
                     : c.hasSelection() ? c.selectionEnd()
                                        : replaceStart_;
    const QString text = AnwMBox->toPlainText();
    if (!all) {
        // A selection that is the searched text is replaced without searching again.
        const int at = selectionIsMatch ? from : FindInText(text, what, from, options);
        if (at < 0) return;
        c.setPosition(at);
        c.setPosition(at + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
        c.insertText(replacement);
        AnwMBox->setTextCursor(c);
        AnwMBox->ensureCursorVisible();
        // The next single replace goes on after the inserted text. For example, in "a a",
        // replacing "a" with "bb" gives "bb a" with the start point at 2, so the next match found
        // is at 3.
        replaceStart_ = at + static_cast<int>(replacement.size());
        return;
    }
    const TReplaceResult result = ReplaceAllInText(text, what, replacement, from, options);
    if (result.Count == 0) return;
    // One edit from the first place on: a single undo step, and the text before stays as it is.
    c.beginEditBlock();
    c.setPosition(from);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Only the part from `from` on is swapped; this relies on result.Text equalling the old text
    // up to `from`.
    c.insertText(result.Text.mid(from));
    c.endEditBlock();
    c.setPosition(result.LastEnd);
    AnwMBox->setTextCursor(c);
    AnwMBox->ensureCursorVisible();
    replaceStart_ = result.LastEnd;
}

void TEditorF::ObjVarsBtnClick() {
    // The names are listed without the macros.
    ShowNames(false);
}

void TEditorF::AnwBtnClick() {
    ShowStatements();
}

// The pick lists --------------------------------------------------------------------------------

void TMacroPickLists::MakePickLists(QWidget* parent) {
    ProgLB = named(new QListWidget(parent), "ProgLB");
    ProgLB->hide();
    ProgAnwLB = named(new QListWidget(parent), "ProgAnwLB");
    ProgAnwLB->hide();
}

void TMacroPickLists::ConnectPickLists(QObject* context) {
    // Each connection ends when `context` is destroyed; the lambdas call this pick-list part.
    QObject::connect(ProgLB, &QListWidget::itemClicked, context,
                     [this](QListWidgetItem* item) { ProgLBClick(item); });
    QObject::connect(ProgAnwLB, &QListWidget::itemClicked, context,
                     [this](QListWidgetItem* item) { ProgAnwLBClick(item); });
}

void TMacroPickLists::ShowNames(bool withMacros) {
    // Refilled on each showing, so the names are those current when the button is pressed.
    ProgLB->clear();
    ProgLB->addItems(ObjectVariableNames(withMacros));
    ProgLB->show();
    ProgAnwLB->hide();
    AnwMBox->setFocus();
}

void TMacroPickLists::ShowStatements() {
    // Not refilled: the phrases are the ones SetPhrases gave.
    ProgAnwLB->show();
    ProgLB->hide();
    AnwMBox->setFocus();
}

void TMacroPickLists::HidePickLists() {
    ProgLB->hide();
    ProgAnwLB->hide();
}

void TMacroPickLists::insertAtCursor(const QString& text) {
    QTextCursor c = AnwMBox->textCursor();
    // insertText replaces any selected text with the taken line.
    c.insertText(text);
    AnwMBox->setTextCursor(c);
    AnwMBox->setFocus();
}

void TMacroPickLists::ProgLBClick(QListWidgetItem* item) {
    if (!item) return;
    const QString text = item->text();
    // The names are cleared after a take and refilled by the next ShowNames; the phrase list keeps
    // its lines.
    ProgLB->clear();
    ProgLB->hide();
    insertAtCursor(text);
}

void TMacroPickLists::ProgAnwLBClick(QListWidgetItem* item) {
    if (!item) return;
    const QString text = item->text();
    ProgAnwLB->hide();
    insertAtCursor(text);
}

void ApplyEditFont(QPlainTextEdit* memo) {
    // The TypeWriter hint asks for a fixed-width face when the named font is missing; the size is
    // at least 1 point.
    QFont font(EinstData.EditFontName);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(std::max<int>(EinstData.EditFontSize, 1));
    memo->setFont(font);
    QPalette palette = memo->palette();
    // The setting holds the colour as BGR, so ColorFromBGR converts it first.
    palette.setColor(QPalette::Text, ColorFromBGR(EinstData.EditFontColor));
    memo->setPalette(palette);
}

QStringList MemoLinesOf(const QPlainTextEdit* memo) {
    QStringList lines;
    const QTextDocument* doc = memo->document();
    lines.reserve(doc->blockCount());
    // A document always has at least one block, so an empty text first yields one empty line.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines << b.text();
    // That lone empty line becomes no line at all. A text ending in a newline still keeps its
    // empty last line.
    if (lines.size() == 1 && lines.first().isEmpty()) lines.clear();
    return lines;
}

bool SelectOverlongPart(QPlainTextEdit* memo, const QStringList& lines, int line) {
    const QTextBlock block = memo->document()->findBlockByNumber(line);
    // A negative or too high line selects nothing.
    if (line < 0 || !block.isValid()) return false;
    const TLineSpan excess = OverlongPart(lines, line);
    QTextCursor c(block);
    // OverlongPart's bounds are columns within the line, so they are shifted by the block's start
    // in the document.
    c.setPosition(block.position() + excess.from);
    c.setPosition(block.position() + excess.to, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    return true;
}

void TEditorF::PopupMenu1Popup() {
    const bool selected = AnwMBox->textCursor().hasSelection();
    MenCut->setEnabled(selected);
    MenCopy->setEnabled(selected);
    MenDel->setEnabled(selected);
    // Undo follows the document's own undo stack, so it is disabled right after SetLines.
    MenUndo->setEnabled(AnwMBox->document()->isUndoAvailable());
}
