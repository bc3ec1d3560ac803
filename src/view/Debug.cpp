// TDebugF: the single-step debugger window with its macro memo, watch list and the buttons that
// step, run on, switch breakpoints and stop the run.
#include "view/Debug.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include "engine/Debug.h"
#include "engine/IntRunEngine.h"
#include "engine/Tokens.h"
#include "model/Globals.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/Extwin1.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
constexpr int kInputCaptionId = 64842;    // "Eingabe"
constexpr int kVariableId = 64609;        // "Variable"
constexpr int kNoSuchVariableId = 64610;  // "Variable nicht vorhanden"
}  // namespace

TDebugF::TDebugF(TIntRun& run, QWidget* parent) : QDialog(parent), run_(run) {
    setObjectName(QStringLiteral("DebugF"));
    setWindowTitle(QStringLiteral("Ablaufverfolgung"));
    // Stays on top of other windows and has only a title, a system menu and a close box.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(633, 494);

    Panel1 = named(new QLabel(this), "Panel1");
    Panel1->setFixedHeight(23);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);

    DebugMBox = named(new TExtMemo(this), "DebugMBox");
    DebugMBox->setReadOnly(true);
    // Read-only, yet the caret shows where a breakpoint or a watch is asked for.
    DebugMBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    DebugMBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    DebugMBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DebugMBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter turns Escape into run on and F8 into a step while the memo has the focus.
    DebugMBox->installEventFilter(this);
    // The current line stays marked while a button has the focus.
    QPalette memoColours = DebugMBox->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        memoColours.setColor(QPalette::Inactive, role, memoColours.color(QPalette::Active, role));
    DebugMBox->setPalette(memoColours);

    Panel2 = named(new QWidget(this), "Panel2");
    Panel2->setFixedWidth(97);
    // The tools keep the order they had on the panel: each takes the same role.
    const auto tool = QDialogButtonBox::ActionRole;
    auto* tools = new TButtonRow(Panel2,
                                 {{tool, QStringLiteral("Hilfe"), "HelpBtn", &HelpBtn},
                                  {tool, QStringLiteral("A&bbruch"), "EndBtn", &EndBtn},
                                  {tool, QStringLiteral("&Schritt"), "StepBtn", &StepBtn},
                                  {tool, QStringLiteral("&Haltepunkt"), "BrkPtBtn", &BrkPtBtn},
                                  {tool, QStringLiteral("&Ausführen"), "RunBtn", &RunBtn},
                                  {tool, QStringLiteral("&Wert"), "DebVarBtn", &DebVarBtn},
                                  {tool, QStringLiteral("&Entfernen"), "DelBarBtn", &DelBarBtn}},
                                 Qt::Vertical);
    // With no button auto-default, Return in the dialog presses StepBtn and not whichever button
    // has the focus.
    for (QPushButton* b : {HelpBtn, EndBtn, StepBtn, BrkPtBtn, RunBtn, DebVarBtn, DelBarBtn})
        b->setAutoDefault(false);
    StepBtn->setDefault(true);
    tools->KeepCreationOrder();
    Stack(new QVBoxLayout(Panel2), {tools, TPart::Room(0)})->setContentsMargins(6, 0, 0, 0);

    DebVarLBox = named(new QListWidget(this), "DebVarLBox");
    DebVarLBox->setFixedHeight(151);
    // Extended selection lets DelBarBtn remove several watches at once.
    DebVarLBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DebVarLBox->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));

    auto* middle = Stack(new QHBoxLayout, {{DebugMBox, 1}, Panel2});
    middle->setContentsMargins(0, 0, 0, 0);
    Stack(new QVBoxLayout(this), {Panel1, {middle, 1}, DebVarLBox})->setContentsMargins(4, 4, 4, 4);

    ConnectClicks(this, {{StepBtn, &TDebugF::StepBtnClick},
                         {RunBtn, &TDebugF::RunBtnClick},
                         {EndBtn, &TDebugF::EndBtnClick},
                         {BrkPtBtn, &TDebugF::BrkPtBtnClick},
                         {DebVarBtn, &TDebugF::DebVarBtnClick},
                         {DelBarBtn, &TDebugF::DelBarBtnClick},
                         {HelpBtn, &TDebugF::HelpBtnClick}});
    connect(DebVarLBox, &QListWidget::itemClicked, this, &TDebugF::DebVarLBoxClick);
    // Each stored watch enters as "name:"; its value is filled in at the first showing.
    FormCreate();
}

TDebugF::~TDebugF() {
    // The watches are saved once more when the window goes.
    FormDestroy();
}

void TDebugF::FormCreate() {
    for (const QString& name : DebVarList.Keys()) DebVarLBox->addItem(name + u':');
}

void TDebugF::FormDestroy() {
    storeWatches();
}

// Each line is cut after its first colon, the form in which watches are kept: "abc:5" gives
// "abc:", and a line without a colon stays whole.
QStringList TDebugF::Watches() const {
    QStringList watches;
    for (int i = 0; i < DebVarLBox->count(); ++i) {
        const QString line = DebVarLBox->item(i)->text();
        const qsizetype colon = line.indexOf(u':');
        watches << (colon < 0 ? line : line.left(colon + 1));
    }
    return watches;
}

void TDebugF::storeWatches() {
    // The list is the project's: a watch added or removed is saved with it, and one added and
    // removed again leaves nothing to save.
    SetDebugWatches(Watches());
}

QString TDebugF::FormatWatchValue(const QString& name) const {
    // The value is looked up among the run's symbols and objects, in the object now shown.
    return ::FormatWatchValue(run_.Symbols, run_.RunObjectList, ObjName, name);
}

void TDebugF::LoadSource(const TPSObj& obj) {
    // One memo line per program line, so that memo lines and breakpoints keep their indexes.
    source_.clear();
    // Each line is stored as ShownProgramLine gives it; ShowStatement puts the joined lines into
    // the memo.
    source_.reserve(obj.Pgm.size());
    for (const QString& line : obj.Pgm) source_ << ShownProgramLine(line);
}

// Runs the window modally for one statement and turns the flags its buttons left into the choice.
// The memo text is set only when it differs, so an unchanged program is not reloaded. A line
// outside the source gives an empty selection at the start.
TDebugHook::Choice TDebugF::ShowStatement(const TPSObj& obj, int sourceLine) {
    ObjName = obj.ObjName.left(20);
    ObjType = obj.Typ.left(20);
    if (DebugMBox->toPlainText() != source_.join(u'\n'))
        DebugMBox->setPlainText(source_.join(u'\n'));
    const bool known = sourceLine >= 0 && sourceLine < source_.size();
    SelStart = known ? LineIndexIn(source_, sourceLine) : 0;
    SelLength = known ? static_cast<int32_t>(source_[sourceLine].size()) : 0;
    // exec() returns once a button, a key or the close box has closed the dialog through done().
    exec();
    Choice choice;
    // Trace of the cases: Step keeps Stepping at 1; Run, Escape and the close box set it to 0;
    // Abbruch sets AbortRequested and, as no step was asked, Stepping 0; Haltepunkt asks to switch
    // the caret's line and also ends the stepping.
    choice.continueTrace = Stepping != 0;
    choice.stop = AbortRequested != 0;
    choice.toggleLine = BrkPtRequested ? BrkPtLine : -1;
    return choice;
}

void TDebugF::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred on its screen at every showing, before the flags are reset.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
    FormActivate();
}

void TDebugF::FormShow() {
    // The requests are reset at each showing, so a choice made at the last statement is not
    // carried over to this one.
    BrkPtRequested = 0;
    Stepping = 1;
    AbortRequested = 0;
    Panel1->setText(ObjName + QStringLiteral(" (") + ObjType + u')');
    for (int i = 0; i < DebVarLBox->count(); ++i) {
        QListWidgetItem* item = DebVarLBox->item(i);
        // A watch's name is its text before the first colon; when FormatWatchValue gives an empty
        // text the line shows "name: ***".
        const QString name = item->text().section(u':', 0, 0);
        const QString line = FormatWatchValue(name);
        item->setText(line.isEmpty() ? name + QStringLiteral(": ***") : line);
    }
    selectMemo(SelStart, SelLength);
    // Tooltips are set only when ShowHints is on and cleared otherwise, so turning the hints off
    // takes effect at the next showing.
    const bool hints = ShowHints != 0;
    auto hint = [hints](QWidget* w, const QString& text) {
        w->setToolTip(hints ? text : QString());
    };
    hint(EndBtn, QStringLiteral("Steuerungsprogramm abbrechen"));
    hint(StepBtn, QStringLiteral("Einen Programmschritt weiter"));
    hint(BrkPtBtn, QStringLiteral("Halrepunkt setzen"));
    hint(RunBtn, QStringLiteral("Programmausführung ohne Einzelschritt"));
    hint(DebVarBtn, QStringLiteral("Variableninhalt anzeigen"));
    hint(DelBarBtn, QStringLiteral("Variable aus Anzeigefenster entfernen"));
    hint(DebVarLBox,
         QStringLiteral("In diesem Fenster werden die ausgewählten Variableninhalte angezeigt"));
}

void TDebugF::FormActivate() {
    // The memo takes the focus so that Escape and F8 reach the event filter; StepRequested is
    // cleared for done() to judge.
    DebugMBox->setFocus();
    StepRequested = 0;
}

void TDebugF::done(int result) {
    // FormClose: any close but a step ends the stepping (the system menu counts as run on).
    if (StepRequested == 0) Stepping = 0;
    QDialog::done(result);
}

// Positions count a line break as two characters, as the interpreter's do.
void TDebugF::selectMemo(int start, int length) {
    const QStringList lines = DebugMBox->toPlainText().split(u'\n');
    auto toDocument = [&](int pos) {
        const int line = LineFromCharIn(lines, pos);
        const int column = std::clamp(pos - LineIndexIn(lines, line), 0,
                                      static_cast<int>(lines.value(line).size()));
        const QTextBlock block = DebugMBox->document()->findBlockByNumber(line);
        return block.isValid() ? block.position() + column : 0;
    };
    QTextCursor cursor(DebugMBox->document());
    cursor.setPosition(toDocument(start));
    cursor.setPosition(toDocument(start + length), QTextCursor::KeepAnchor);
    DebugMBox->setTextCursor(cursor);
    DebugMBox->ensureCursorVisible();
}

void TDebugF::StepBtnClick() {
    StepRequested = 1;
    close();
}

void TDebugF::RunBtnClick() {
    Stepping = 0;
    close();
}

void TDebugF::EndBtnClick() {
    AbortRequested = 1;
    close();
}

void TDebugF::BrkPtBtnClick() {
    BrkPtRequested = 1;
    // The breakpoint line is the memo line that holds the caret, as the memo's LineFromChar gives
    // it.
    BrkPtLine = DebugMBox->LineFromChar(DebugMBox->CaretPosition());
    close();
}

void TDebugF::DebVarBtnClick() {
    const QString text = DebugMBox->toPlainText();
    QTextCursor cursor = DebugMBox->textCursor();
    // The selection is widened to the watch word around it and shown selected, so the user sees
    // which name was taken.
    const TTextRange word = WatchWordRange(text, cursor.selectionStart(), cursor.selectionEnd());
    cursor.setPosition(word.start);
    cursor.setPosition(word.end, QTextCursor::KeepAnchor);
    DebugMBox->setTextCursor(cursor);
    const QString selected = text.mid(word.start, word.end - word.start);
    QString line = FormatWatchValue(selected);
    // An invalid name is asked for in an input box with the taken word offered; a second invalid
    // name gives an info box and adds nothing, and nothing is added either when AskUserText
    // returns false.
    if (IsInvalidWatch(line)) {
        QString name = selected;
        line.clear();
        if (AskUserText(LoadStr(kInputCaptionId), LoadStr(kVariableId) + u':', name, 0, 0)) {
            line = FormatWatchValue(name);
            if (IsInvalidWatch(line)) {
                ShowInfoBox(LoadStr(kNoSuchVariableId));
                line.clear();
            }
        }
    }
    // A valid watch is added and saved at once.
    if (!line.isEmpty()) {
        DebVarLBox->addItem(line);
        storeWatches();
    }
    // The focus goes back to the memo so that its keys keep working.
    DebugMBox->setFocus();
}

void TDebugF::DelBarBtnClick() {
    // From the end, so that taking an item does not shift the indexes still to be visited;
    // takeItem hands the item over and it is deleted here.
    for (int i = DebVarLBox->count() - 1; i >= 0; --i)
        if (DebVarLBox->item(i)->isSelected()) delete DebVarLBox->takeItem(i);
    storeWatches();
    DebugMBox->setFocus();
}

void TDebugF::DebVarLBoxClick() {
    DebugMBox->setFocus();
}

bool TDebugF::eventFilter(QObject* watched, QEvent* e) {
    if (watched == DebugMBox && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Escape:
                RunBtnClick();
                // Both keys are consumed, so neither reaches the memo or the dialog's own key
                // handling; every other key passes on.
                return true;
            case Qt::Key_F8:
                StepBtnClick();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, e);
}
