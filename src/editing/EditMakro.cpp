// TEditMakroF: the menu macro editor with its statement list, blocks, sections and statement
// dialogs, and the pure rules of indentation, blocks and section lines.
#include "editing/EditMakro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "editing/BuildConnection.h"
#include "editing/MakroSelectFile.h"
#include "editing/MakroWait.h"
#include "editing/ObjAction.h"
#include "editing/SelectMakro.h"
#include "editing/SendEMail.h"
#include "editing/StatementText.h"
#include "editing/WennBed.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"
#include "model/SortOrder.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/ExtInp1.h"
#include "view/FormParts.h"
#include "view/ModalOwner.h"
#include "view/Named.h"

namespace {

// A line closes a block when, after its leading blanks, it begins with this text; it does not
// begin with "wenn " and so never counts as a block start.
const QString kEndWord = QStringLiteral("wenn-Block-Ende");
const QString kNoChange =
    QStringLiteral("Diese Anweisung kann nicht geändert sondern nur gelöscht werden");
// Shown when a move or a new condition would split a block.
const QString kNoMovingIntoBlocks = QStringLiteral(
    "Wenn-Blöcke dürfen nicht ineinander geschoben werden - Operation nicht ausgeführt");
// Objects of this type get a second row in the object box, their name with ModeSuffix.
const QString kController = QStringLiteral("TQW25k-Raumregler");

// The statement a dialog built, when the user confirmed it; empty when cancelled.
template <class Dialog>
QString AcceptedStatement(Dialog& dialog) {
    // exec is modal; only an accepted dialog's statement counts.
    return dialog.exec() == QDialog::Accepted ? dialog.Statement : QString();
}

// Opens a statement dialog set up with `setup` and answers its statement as above; the dialog
// refuses a statement longer than `room`, the room of the line it goes to.
template <class Dialog, class... Args>
QString AskStatement(QWidget* owner, int room, Args&&... setup) {
    // Room is set before Setup, so the dialog knows its limit while it is set up.
    Dialog dialog(owner);
    dialog.Room = room;
    dialog.Setup(std::forward<Args>(setup)...);
    return AcceptedStatement(dialog);
}

// Removes only leading blanks, the indentation ReindentEntries writes; trailing text stays as it
// is.
QString Stripped(const QString& entry) {
    qsizetype i = 0;
    while (i < entry.size() && entry[i] == u' ') ++i;
    return entry.mid(i);
}

// index  item                        statement source
enum class Source {
    Wait,
    AudioFile,
    RunMacro,
    StartMacro,
    Mail,
    FetchMail,
    Program,
    DialUp,
    HangUp,
    NoSend
};
// Each AnwCB item with the dialog or fixed text behind it; kAnwItems' order is AnwCB's item order,
// as AnwCBClick indexes it by currentIndex.
struct AnwItem {
    const char* item;
    Source source;
};
constexpr AnwItem kAnwItems[] = {
    {"warten", Source::Wait},
    {"Audio-Datei abspielen", Source::AudioFile},
    {"Makro ausführen", Source::RunMacro},
    {"Makro starten", Source::StartMacro},
    {"e-mail senden", Source::Mail},
    {"e-mails holen", Source::FetchMail},
    {"Windows-Programm starten", Source::Program},
    {"Verbindungsaufbau", Source::DialUp},
    {"Verbindungsende", Source::HangUp},
    {"NoSend", Source::NoSend},
};

}  // namespace

// Needs the blank after "wenn", so "wenn" alone is no block start.
bool IsBlockStart(const QString& entry) {
    return Stripped(entry).startsWith(QStringLiteral("wenn "));
}
bool IsBlockEnd(const QString& entry) {
    return Stripped(entry).startsWith(kEndWord);
}
bool IsElseLine(const QString& entry) {
    return Stripped(entry).startsWith(QStringLiteral("sonst"));
}

// Walks from a block start forward or from a block end backward, counting nested blocks, and
// returns the partner's index; -1 for an index out of range, a line that is neither, or a block
// without partner. From 0 in [wenn a, wenn b, x, end, end]: i=1 nesting 1, i=3 nesting back to 0,
// i=4 gives 4.
int BlockPartner(const QStringList& entries, int at) {
    if (at < 0 || at >= entries.size()) return -1;
    const bool fromStart = IsBlockStart(entries[at]);
    if (!fromStart && !IsBlockEnd(entries[at])) return -1;
    const int step = fromStart ? 1 : -1;
    int nesting = 0;
    for (int i = at + step; i >= 0 && i < entries.size(); i += step) {
        // Seen from the start a nested start opens and an end closes; from the end, the reverse.
        if (fromStart ? IsBlockStart(entries[i]) : IsBlockEnd(entries[i])) {
            ++nesting;
        } else if (fromStart ? IsBlockEnd(entries[i]) : IsBlockStart(entries[i])) {
            if (nesting == 0) return i;
            --nesting;
        }
    }
    return -1;
}

// An end is lowered before it is written and a start raises the depth after, so both stand at the
// same level; an else line stands one level out, and a negative depth counts as 0. [wenn a, x,
// sonst, y, end] gives wenn a, "  x", sonst, "  y", end.
QStringList ReindentEntries(const QStringList& entries) {
    QStringList out;
    int depth = 0;
    for (const QString& e : entries) {
        const QString text = Stripped(e);
        if (IsBlockEnd(text)) --depth;
        const int level = IsElseLine(text) ? depth - 1 : depth;
        out << QString(2 * std::max(level, 0), u' ') + text;
        if (IsBlockStart(text)) ++depth;
    }
    return out;
}

// +1 for each block start, −1 for each end; a list of whole blocks sums to 0.
int BlockBalance(const QStringList& entries) {
    int balance = 0;
    for (const QString& e : entries) balance += IsBlockStart(e) ? 1 : IsBlockEnd(e) ? -1 : 0;
    return balance;
}

// The balance of the lines before `at`, with `at` clamped to the list: 0 at the top, the whole
// list's balance past the end.
int BlockDepthAt(const QStringList& entries, int at) {
    return BlockBalance(entries.mid(0, std::clamp<qsizetype>(at, 0, entries.size())));
}

// Each entry is measured as the program line OKBtnClick makes of it, with its "-&" prefix.
int FirstOverlongEntry(const QStringList& entries) {
    for (int i = 0; i < entries.size(); ++i)
        if (ProgramLineExcess(QStringLiteral("-&") + entries.at(i)) > 0) return i;
    return -1;
}

// lineNo is passed on as given; callers pass the 1-based list position.
QString OverlongEntryText(const QString& entry, int lineNo) {
    const int excess = ProgramLineExcess(QStringLiteral("-&") + entry);
    return LineTooLongText(static_cast<int>(Stripped(entry).size()) - excess, excess, lineNo);
}

// Trims, turns the first "." into "," and adds ",0" when there is no comma, then wants an optional
// minus, digits, comma, digits, in at most 8 characters: "21.5" gives "21,5", "7" gives "7,0",
// "12345678" becomes 10 characters and fails, "1.2.3" fails the pattern.
std::optional<QString> NormalizeBound(const QString& bound) {
    QString b = bound.trimmed();
    const qsizetype dot = b.indexOf(u'.');
    if (dot >= 0) b[dot] = u',';
    if (!b.contains(u',')) b += QStringLiteral(",0");
    static const QRegularExpression kNumber(QStringLiteral("^-?\\d+,\\d*$"));
    if (b.size() > 8 || !kNumber.match(b).hasMatch()) return std::nullopt;
    return b;
}

// Mode 3 names the range, so a section per range: from "10,0" to "20,0" gives
// "-&%SA;VW:10,0;BW:20,0"; other modes name the kind.
QString SectionHeadOf(int editMode, const QString& kind, const QString& from, const QString& to) {
    if (editMode == 3) return QStringLiteral("-&%SA;VW:") + from + QStringLiteral(";BW:") + to;
    return QStringLiteral("-&%SB;") + kind;
}

// Head, a "-#" line naming the macro and its condition, each entry as a "-&" line, a closing "-#"
// line and the "-&%E" marker that FindSection ends at.
QStringList SectionLines(const QString& codeName, int editMode, const QString& kind,
                         const QString& from, const QString& to, const QStringList& entries) {
    QString tail;
    if (editMode == 3)
        tail = u' ' + LoadStr(65137) + u' ' + from + u' ' + LoadStr(65136) + u' ' + to + u' ' +
               LoadStr(65163);
    else
        tail = LoadStr(kind == u"AB" ? 65045 : 65047) + LoadStr(65163);  // " EINGESCHALTET "
    QStringList lines{
        SectionHeadOf(editMode, kind, from, to),
        QStringLiteral("-#") + LoadStr(65162) + u' ' + BlanksToUnderscores(codeName) + tail};
    for (const QString& e : entries) lines << QStringLiteral("-&") + e;
    lines << QStringLiteral("-#") + LoadStr(65165) << QStringLiteral("-&%E");
    return lines;
}

// Finds the first line equal to `head`, then collects the lines up to the first with "%E" at
// positions 2 and 3, leaving out lines with "#" at position 1 and cutting the two-character prefix
// from the rest; head and end are line indices.
TFoundSection FindSection(const QStringList& pgm, const QString& head) {
    TFoundSection found;
    const int start = static_cast<int>(pgm.indexOf(head));
    if (start < 0) return found;
    for (int i = start + 1; i < pgm.size(); ++i) {
        const QString& line = pgm[i];
        if (line.size() >= 4 && line[2] == u'%' && line[3] == u'E') {
            found.head = start;
            found.end = i;
            return found;
        }
        if (line.size() < 2 || line[1] != u'#') found.entries << line.mid(2);
    }
    return {};  // no end marker: the section counts as not found
}

// The range fields, the in-place edit, the option panel and the manual-change box start hidden;
// LoadStatements and showEvent show what a macro needs.
TEditMakroF::TEditMakroF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditMakroF"));
    setWindowTitle(QStringLiteral("Makro-Anweisungen über Menü erstellen"));
    const auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = named(new QPushButton(QString::fromUtf8(text), this), name);
        if (hint) b->setToolTip(QString::fromUtf8(hint));
        return b;
    };

    HeadPnl = named(new QWidget(this), "HeadPnl");
    MakroNamLb = named(new QLabel(HeadPnl), "MakroNamLb");
    MakroNamLb->setAlignment(Qt::AlignCenter);
    MakroNamLb->setStyleSheet(QStringLiteral("font-weight: bold;"));
    TxtBisLb = named(new QLabel(QStringLiteral("bis"), HeadPnl), "TxtBisLb");
    Wert1Edt = named(new TFloatInp(HeadPnl), "Wert1Edt");
    Wert2Edt = named(new TFloatInp(HeadPnl), "Wert2Edt");
    for (TFloatInp* e : {Wert1Edt, Wert2Edt}) {
        e->setMaxLength(8);
        e->setFixedWidth(80);
        e->hide();
    }
    TxtBisLb->hide();
    Stack(new QHBoxLayout(HeadPnl), {{MakroNamLb, 1}, Wert1Edt, TxtBisLb, Wert2Edt});

    AnwBox = named(new QListWidget(this), "AnwBox");
    AnwBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AnwBox->setMinimumSize(420, 300);
    // A child of the viewport, so placeInPlaceEdit can lay it over an item in the viewport's
    // coordinates.
    NewAnwEdt = named(new QLineEdit(AnwBox->viewport()), "NewAnwEdt");
    NewAnwEdt->hide();

    AktionPnl = named(new QWidget(this), "AktionPnl");
    ObjOptionBtn = named(new QPushButton(QStringLiteral("&Optionen"), AktionPnl), "ObjOptionBtn");
    ObjOptionBtn->hide();
    ObjektCB = named(new QComboBox(AktionPnl), "ObjektCB");
    ObjektCB->setToolTip(QStringLiteral("Objekt-Zustand oder -Wert verändern"));
    ObjektCB->setMinimumWidth(200);
    AnwCB = named(new QComboBox(AktionPnl), "AnwCB");
    AnwCB->setToolTip(QStringLiteral("Neue Anweisung erstellen"));
    for (const AnwItem& a : kAnwItems) AnwCB->addItem(QString::fromUtf8(a.item));
    // No statement shown as chosen; AnwCBClick ignores index -1.
    AnwCB->setCurrentIndex(-1);
    ifBtn = button("ifBtn", "&wenn-Bedingung", "wenn-Bedingung einfügen");
    MoveUpBtn = button("MoveUpBtn", "▲", "Anweisung nach oben schieben");
    MoveDownBtn = button("MoveDownBtn", "▼", "Anweisung nach unten schieben");
    InsertAnw = button("InsertAnw", "Anweisung &einfügen", "Zeile einfügen");
    EditBtn = button("EditBtn", "&Anweisung ändern", "vorhandene Anweisung verändern");
    DelBtn = button("DelBtn", "Anweisung &löschen", "Anweisung löschen");
    DelBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    Stack(new QVBoxLayout(AktionPnl),
          {ObjOptionBtn, new QLabel(QStringLiteral("Objekt schalten/steuern"), AktionPnl), ObjektCB,
           new QLabel(QStringLiteral("Anweisungen"), AktionPnl), AnwCB, ifBtn,
           Stack(new QHBoxLayout, {MoveUpBtn, MoveDownBtn}), InsertAnw, EditBtn, DelBtn,
           TPart::Room(0)});

    OptionPnl = named(new QWidget(this), "OptionPnl");
    DefineAsButton =
        named(new QCheckBox(QStringLiteral("Als &Knopf in Ansicht anzeigen"), OptionPnl),
              "DefineAsButton");
    ObjBez = named(new QLineEdit(OptionPnl), "ObjBez");
    auto* optionsRow = new TButtonRow(
        OptionPnl, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKPnlBtn", &OKPnlBtn}});
    auto* options = new QGridLayout(OptionPnl);
    options->addWidget(DefineAsButton, 0, 0, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Knopf-Bezeichnung"), OptionPnl), 1, 0);
    options->addWidget(ObjBez, 1, 1);
    options->addWidget(optionsRow, 2, 1, Qt::AlignRight);
    OptionPnl->hide();

    NoManChangeCB =
        named(new QCheckBox(QStringLiteral("manuelle Änderungen temporär sperren"), this),
              "NoManChangeCB");
    // Changes go through the statement dialogs unless the setting allows manual ones.
    NoManChangeCB->setChecked(true);
    NoManChangeCB->hide();
    auto* row = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn},
               {QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "CancelBtn", &CancelBtn},
               {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn}});
    OKBtn->setDefault(true);
    StatusBar = MakeStatusBar(this);

    auto* side = Stack(new QVBoxLayout, {AktionPnl, OptionPnl});
    auto* body = Stack(new QHBoxLayout, {{AnwBox, 1}, side});
    auto* buttons = Stack(new QHBoxLayout, {NoManChangeCB, row});
    Stack(new QVBoxLayout(this), {HeadPnl, {body, 1}, buttons, StatusBar});
    NameLabelWidth = static_cast<int16_t>(MakroNamLb->width());

    // A click on a block line also selects its partner.
    connect(AnwBox, &QListWidget::itemClicked, this, [this] { UpdateSelection(); });
    connect(AnwBox, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });
    connect(ObjektCB, &QComboBox::activated, this, &TEditMakroF::ObjektCBClick);
    connect(AnwCB, &QComboBox::activated, this, &TEditMakroF::AnwCBClick);
    ConnectClicks(this, {{ifBtn, &TEditMakroF::ifBtnClick},
                         {MoveUpBtn, &TEditMakroF::MoveUpBtnClick},
                         {MoveDownBtn, &TEditMakroF::MoveDownBtnClick},
                         {InsertAnw, &TEditMakroF::InsertAnwClick},
                         {EditBtn, &TEditMakroF::EditBtnClick},
                         {DelBtn, &TEditMakroF::DelBtnClick}});
    // Only while the edit shows: focus lost after it was hidden does nothing.
    connect(NewAnwEdt, &QLineEdit::editingFinished, this, [this] {
        if (NewAnwEdt->isVisible()) NewAnwEdtExit();
    });
    ConnectClicks(this, {{ObjOptionBtn, &TEditMakroF::ObjOptionBtnClick},
                         {DefineAsButton, &TEditMakroF::DefineAsButtonClick},
                         {OKPnlBtn, &TEditMakroF::OKPnlBtnClick},
                         {OKBtn, &TEditMakroF::OKBtnClick},
                         {CancelBtn, &QDialog::reject}});
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("makr36zy")); });
}

// The list ---------------------------------------------------------------------------------------

QStringList TEditMakroF::Entries() const {
    // The texts in list order, indentation included.
    QStringList out;
    for (int i = 0; i < AnwBox->count(); ++i) out << AnwBox->item(i)->text();
    return out;
}
int TEditMakroF::current() const {
    return AnwBox->currentRow();
}
void TEditMakroF::setCurrent(int index) {
    // NoUpdate moves the current row without touching the selection; callers select with
    // selectRow.
    AnwBox->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}
QList<int> TEditMakroF::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < AnwBox->count(); ++i)
        if (AnwBox->item(i)->isSelected()) rows << i;
    return rows;
}
// An index without item is ignored.
void TEditMakroF::selectRow(int index, bool on) {
    if (QListWidgetItem* item = AnwBox->item(index)) item->setSelected(on);
}
QString TEditMakroF::entry(int index) const {
    const QListWidgetItem* item = AnwBox->item(index);
    return item ? item->text() : QString();
}
void TEditMakroF::setEntry(int index, const QString& text) {
    if (QListWidgetItem* item = AnwBox->item(index)) item->setText(text);
}
void TEditMakroF::insertEntry(int index, const QString& text) {
    AnwBox->insertItem(index, text);
}

// Rewrites each item's text in place, so the items and their selection stay.
void TEditMakroF::Reindent() {
    const QStringList lines = ReindentEntries(Entries());
    for (int i = 0; i < lines.size(); ++i) setEntry(i, lines[i]);
}

void TEditMakroF::SelectCurrentOnly() {
    AnwBox->clearSelection();
    if (current() >= 0) selectRow(current());
}

// A single selected block line also selects its partner: current 0 on "wenn a" with its end at 4
// selects rows 0 and 4 and makes 4 current.
void TEditMakroF::UpdateSelection() {
    if (AnwBox->count() == 0) return;
    StatusBar->clearMessage();
    const int at = current();
    if (selectedRows().size() > 1 || at < 0) return;
    const int partner = BlockPartner(Entries(), at);
    if (partner < 0) return;
    selectRow(partner);
    // From a block's start the cursor goes on to its end; from the end it stays.
    if (partner > at) setCurrent(partner);
}

// Inserts a blank line above the current one, which stays current on the blank; with no current
// row the top one is used.
void TEditMakroF::InsertEmptyLine() {
    if (AnwBox->count() == 0) return;
    if (current() < 0) setCurrent(0);
    const int at = current();
    insertEntry(at, QString());
    setCurrent(at);
    Reindent();
    SelectCurrentOnly();
}

// Where PutStatement will put a new statement, so that its room is known first: an empty current
// line itself, else the next line; with no current line, or the last, the end.
int TEditMakroF::newStatementIndex() const {
    if (current() < 0 || current() >= AnwBox->count() - 1) return AnwBox->count();
    return entry(current()).trimmed().isEmpty() ? current() : current() + 1;
}

// The room of a line at the block depth before `index`.
int TEditMakroF::roomAt(int index) const {
    return StatementRoom(BlockDepthAt(Entries(), index));
}

bool TEditMakroF::refuseOverlongEntry() {
    const QStringList entries = Entries();
    const int bad = FirstOverlongEntry(entries);
    if (bad < 0) return false;
    AnwBox->clearSelection();
    setCurrent(bad);
    selectRow(bad);
    ShowErrorBox(OverlongEntryText(entries.at(bad), bad + 1));
    return true;
}

// An empty current line inside the list takes the statement; a filled one gets a blank line after
// it, which takes it; on the last line or with none current the statement is appended.
void TEditMakroF::PutStatement(const QString& statement) {
    if (current() >= 0 && current() < AnwBox->count() - 1) {
        if (!entry(current()).trimmed().isEmpty()) {
            setCurrent(current() + 1);
            InsertEmptyLine();
        }
        setEntry(current(), statement);
    } else {
        AnwBox->addItem(statement);
        setCurrent(AnwBox->count() - 1);
    }
    Reindent();
}

// 1 when either index lies outside the list, 2 when both are block lines, 0 otherwise, so a
// statement may pass a block line but a block line may not pass another.
int TEditMakroF::CheckBlockRange(int a, int b) const {
    const int n = AnwBox->count();
    if (a < 0 || b < 0 || a >= n || b >= n) return 1;
    const auto block = [&](int i) { return IsBlockStart(entry(i)) || IsBlockEnd(entry(i)); };
    return block(a) && block(b) ? 2 : 0;
}

// Loading and writing back -----------------------------------------------------------------------

void TEditMakroF::LoadStatements(const TMenuMacroStart& start) {
    // The start's fields are stored first, so Outcome reports them even when the macro object is
    // gone.
    EditObj = start.EditObj;
    EditMode = start.EditMode;
    SectionKind = start.SectionKind;
    RangeFrom = start.RangeFrom;
    RangeTo = start.RangeTo;
    if (!EditObj.Alive()) return;
    // 1. The objects a statement can switch or set.
    struct Row {
        QString text;
        int index;
    };
    std::vector<Row> rows;
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const PPSObj& o = ObjectList.Objects(i);
        if (!o.Alive()) continue;
        // -1 for an object without device.
        const int device = o->DevHandle.Alive() ? o->DevHandle->DID : -1;
        const bool offered =
            o->HdwTyp == 1 || o->InternObj == 3 || o->InternObj == 1 || o->ObjTypO == 9 ||
            device == DeviceCode::DataSensorA || device == DeviceCode::DataSensorB ||
            (o->HdwTyp == 2 && HasDeviceTrait(device, DeviceTrait::MenuSensor) && o->Used);
        if (!offered) continue;
        const QString name = UnderscoresToBlanks(o->ObjName);
        rows.push_back({name, i});
        if (o->Typ == kController) rows.push_back({name + ModeSuffix(), i});
    }
    // Sorting keeps each row's ObjectList index as item data, which ObjektCBClick reads.
    SortGermanBy(rows, [](const Row& r) { return r.text; });
    ObjektCB->clear();
    for (const Row& r : rows) ObjektCB->addItem(r.text, r.index);
    ObjektCB->setCurrentIndex(-1);

    // 2. The head.
    QString title = UnderscoresToBlanks(EditObj->ObjName);
    if (EditMode == 2)
        title +=
            SectionKind == u"AE" ? QStringLiteral(" bei OK-Meldung") : QStringLiteral(" bei Alarm");
    if (EditMode == 3) {
        title += QStringLiteral(" Bereich von");
        MakroNamLb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TxtBisLb->show();
        // The bounds as the section's header holds them, "." or ",": OK writes back the same range.
        Wert1Edt->ShowStored(RangeFrom);
        Wert2Edt->ShowStored(RangeTo);
        Wert1Edt->show();
        Wert2Edt->show();
    }
    MakroNamLb->setText(title);

    // 3. to 5. The entries.
    AnwBox->clear();
    KeptLines.clear();
    QStringList& pgm = EditObj->Pgm;
    // Lines without "-&" are kept aside and written back after the statements on OK.
    if (EditMode == 0) {
        // Every line stays whole: cutting one would change the macro behind the user's back.
        for (const QString& line : pgm) {
            if (line.startsWith(QStringLiteral("-&")))
                AnwBox->addItem(line.mid(2));
            else
                KeptLines << line;
        }
    } else {
        // The section's lines, head to marker, get a "$" in front: OK deletes them and appends the
        // new section, done without OK takes the marks off again.
        SectionHead = SectionHeadOf(EditMode, SectionKind, RangeFrom, RangeTo);
        const TFoundSection found = FindSection(pgm, SectionHead);
        if (found.head >= 0) {
            for (int i = found.head; i <= found.end; ++i) pgm[i].prepend(u'$');
            AnwBox->addItems(found.entries);
        }
    }
    // 6. The first entry current.
    if (AnwBox->count() > 0) {
        setCurrent(0);
        SelectCurrentOnly();
        UpdateSelection();
    }
}

// EditMode and the range as OK left them: mode 0 when a section was emptied.
TMenuMacroEnd TEditMakroF::Outcome() const {
    return {.Shown = true, .EditMode = EditMode, .RangeFrom = RangeFrom, .RangeTo = RangeTo};
}

// Removes every line beginning "$", the section LoadStatements marked.
void TEditMakroF::DeleteMarkedLines() {
    if (!EditObj.Alive()) return;
    EditObj->Pgm.removeIf([](const QString& line) { return line.startsWith(u'$'); });
}

// Ignored while the in-place edit is open, so its line is finished first.
void TEditMakroF::OKBtnClick() {
    if (NewAnwEdt->isVisible() || !EditObj.Alive()) return;
    // Every path above refuses a line too long where it is made; this holds the rest.
    if (refuseOverlongEntry()) return;
    QStringList& pgm = EditObj->Pgm;
    if (EditMode == 0) {
        // Mode 0 rebuilds the program: the entries that are not blank, indentation kept, then the
        // kept lines.
        pgm.clear();
        for (const QString& e : Entries())
            if (!e.trimmed().isEmpty()) pgm << QStringLiteral("-&") + e;
        pgm << KeptLines;
    } else {
        // The stored range, unless a mode-3 section with entries reads new bounds from the fields.
        std::optional<QString> from = RangeFrom, to = RangeTo;
        if (EditMode == 3 && AnwBox->count() > 0) {
            // A bound that does not fit its 8 characters would change the range silently.
            from = NormalizeBound(Wert1Edt->text());
            to = NormalizeBound(Wert2Edt->text());
            if (!from || !to) {
                ShowErrorBox(kBadNumber);
                (from ? Wert2Edt : Wert1Edt)->setFocus();
                return;
            }
        }
        DeleteMarkedLines();
        // An emptied section is only deleted, and the editor reports mode 0.
        if (AnwBox->count() == 0) {
            EditMode = 0;
        } else {
            if (EditMode == 3) {
                RangeFrom = *from;
                RangeTo = *to;
                // The head follows the new bounds, so the appended section carries them.
                SectionHead = SectionHeadOf(EditMode, SectionKind, RangeFrom, RangeTo);
            }
            pgm << SectionLines(EditObj->ObjName, EditMode, SectionKind, RangeFrom, RangeTo,
                                Entries());
        }
    }
    // Tells done that the marked lines were dealt with.
    Confirmed = true;
    accept();
}

// The option button only for macro and button objects; the manual-change box shows only when the
// setting allows manual changes, and starts checked when it does not.
void TEditMakroF::showEvent(QShowEvent* event) {
    Confirmed = false;
    ObjOptionBtn->setVisible(EditObj.Alive() &&
                             (EditObj->Typ == LoadStr(64774) || EditObj->Typ == u"Knopf"));
    NoManChangeCB->setChecked(!EinstData.MENMAKROMAN);
    NoManChangeCB->setVisible(EinstData.MENMAKROMAN);
    QDialog::showEvent(event);
}

// While the in-place edit is open, closing only hides it and the dialog stays. Without OK a
// section's "$" marks come off; then the list and the range fields are cleared for the next load.
void TEditMakroF::done(int result) {
    if (NewAnwEdt->isVisible()) {
        NewAnwEdt->hide();
        return;
    }
    if (!Confirmed && EditMode != 0 && EditObj.Alive())
        for (QString& line : EditObj->Pgm)
            if (line.startsWith(u'$')) line.remove(0, 1);
    AnwBox->clear();
    OptionPnl->hide();
    ObjOptionBtn->hide();
    Wert1Edt->hide();
    Wert2Edt->hide();
    TxtBisLb->hide();
    MakroNamLb->setAlignment(Qt::AlignCenter);
    QDialog::done(result);
}

// New statements ---------------------------------------------------------------------------------

void TEditMakroF::ObjektCBClick() {
    // The item's data is the object's ObjectList index, set in LoadStatements.
    const int index = ObjektCB->currentData().toInt();
    if (!ObjectList.InRange(index)) return;
    const QString statement =
        AskStatement<TObjActionF>(this, roomAt(newStatementIndex()), EditObj,
                                  ObjectList.Objects(index), QString(), ObjektCB->currentText());
    if (!statement.isEmpty()) PutStatement(statement);
    SelectCurrentOnly();
}

// The room is taken where the statement will go; fetch-mail and hang-up are fixed texts needing no
// dialog.
void TEditMakroF::AnwCBClick() {
    const int index = AnwCB->currentIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kAnwItems))) return;
    const QString macroName = EditObj.Alive() ? EditObj->ObjName : QString();
    const int room = roomAt(newStatementIndex());
    QString statement;
    // Mode 1 runs a macro, 2 starts one, 5 the no-send statement, as in changeInDialog.
    const auto choose = [&](uint8_t mode) {
        statement = AskStatement<TSelectMakroF>(this, room, mode, QString(), macroName);
    };
    const auto file = [&](uint8_t mode) {
        statement = AskStatement<TMakroSelectFileF>(this, room, mode, QString());
    };
    switch (kAnwItems[index].source) {
        case Source::Wait:
            statement = AskStatement<TMakroWaitF>(this, room, QString());
            break;
        case Source::AudioFile:
            file(1);
            break;
        case Source::RunMacro:
            choose(1);
            break;
        case Source::StartMacro:
            choose(2);
            break;
        case Source::Mail:
            statement = AskStatement<TSendEmailF>(this, room, QString());
            break;
        case Source::FetchMail:
            statement = LoadStr(64867);
            break;
        case Source::Program:
            file(2);
            break;
        case Source::DialUp: {
            TBuildConnectionF d(this, Mail);
            d.Room = room;
            statement = AcceptedStatement(d);
            break;
        }
        case Source::HangUp:
            statement = LoadStr(65110);
            break;
        case Source::NoSend:
            choose(5);
            break;
    }
    if (!statement.isEmpty()) PutStatement(statement);
    SelectCurrentOnly();
}

void TEditMakroF::ifBtnClick() {
    // With no current line the last one is made current.
    if (current() < 0 && AnwBox->count() > 0) setCurrent(AnwBox->count() - 1);
    const QList<int> selected = selectedRows();
    const int count = AnwBox->count();
    const int f = selected.isEmpty() ? count : selected.first();
    const auto finish = [this] {
        SelectCurrentOnly();
        UpdateSelection();
    };
    // Looks at the lines after the first chosen one until a block end; one beginning with six
    // blanks is at depth 3, as ReindentEntries writes two blanks per level, and no further
    // condition may go around it.
    if (f < count - 2) {
        for (int i = f + 1; i <= count - 2; ++i) {
            const QString e = entry(i);
            if (e.size() > 5 && e.startsWith(QStringLiteral("      "))) {
                ShowErrorBox(QStringLiteral(
                    "Die maximale Verschachtelungstiefe von wenn-Anweisungen wurde erreicht"));
                finish();
                return;
            }
            if (IsBlockEnd(e)) break;
        }
    }
    // A condition may only wrap whole blocks, or statements would move into another block.
    QStringList chosen;
    for (int i : selected) chosen << entry(i);
    // A condition may wrap only a selection whose starts and ends balance.
    if (BlockBalance(chosen) != 0) {
        SoundBeep(kBeepHand);
        StatusBar->showMessage(kNoMovingIntoBlocks);
        return;
    }
    const int first = selected.isEmpty() ? 0 : selected.first();
    // The wrapped statements move two blanks to the right: none may grow beyond its line. Asked
    // before the condition is, so that nothing typed is lost.
    QStringList wrapped = Entries();
    // A trial copy: the end goes after the last chosen line (or after the first line with none
    // chosen), the start before the first.
    wrapped.insert(
        std::min<qsizetype>((selected.isEmpty() ? 0 : selected.last()) + 1, wrapped.size()),
        kEndWord);
    wrapped.insert(first, QStringLiteral("wenn "));
    wrapped = ReindentEntries(wrapped);
    if (const int bad = FirstOverlongEntry(wrapped); bad >= 0) {
        // The inserted start moves every later line down by one.
        const int at = bad - 1;  // the entry's index before the wrap
        AnwBox->clearSelection();
        setCurrent(at);
        selectRow(at);
        ShowErrorBox(OverlongEntryText(wrapped.at(bad), at + 1));
        return;
    }
    TWennBedF dialog(this);
    // The condition gets the room of the place it is inserted at.
    dialog.Room = roomAt(first);
    dialog.Setup(QString());
    if (dialog.exec() == QDialog::Accepted && !dialog.Condition.isEmpty()) {
        // The condition moves the last chosen line down by one and the end goes after it: chosen
        // rows 2 to 4 give the condition at 2, the old row 4 at 5, the end at 6.
        int last = selected.isEmpty() ? 0 : selected.last();
        insertEntry(first, dialog.Condition);
        last += 2;
        // Past the list's end the end line is appended.
        if (last > AnwBox->count() - 1) {
            AnwBox->addItem(kEndWord);
            last = AnwBox->count() - 1;
        } else {
            insertEntry(last, kEndWord);
        }
        setCurrent(last - 1);
        Reindent();
    }
    finish();
}

// Changing statements ----------------------------------------------------------------------------

bool TEditMakroF::changeInDialog(const QString& text, int room, QString& result) {
    const QString macroName = EditObj.Alive() ? EditObj->ObjName : QString();
    const auto starts = [&](int id) { return text.startsWith(LoadStr(id)); };
    if (starts(65211)) {  // "warte"
        result = AskStatement<TMakroWaitF>(this, room, text);
    } else if (starts(65185) || starts(65188)) {  // play a file, start a program
        result = AskStatement<TMakroSelectFileF>(this, room, starts(65188) ? 2 : 1, text);
    } else if (starts(65190) || starts(65191) || starts(65056)) {  // run, start, no-send
        const int mode = starts(65190) ? 1 : starts(65191) ? 2 : 5;
        result = AskStatement<TSelectMakroF>(this, room, mode, text, macroName);
    } else if (starts(64866) && !starts(64867)) {  // "e-mail senden"
        result = AskStatement<TSendEmailF>(this, room, text);
    } else if (starts(64867)) {  // "e-mails holen"
        ShowInfoBox(kNoChange);
    } else if (starts(65109)) {  // "VERBINDUNGSAUFBAU"
        TBuildConnectionF d(this, Mail);
        d.Room = room;
        result = AcceptedStatement(d);
    } else {
        return false;
    }
    return true;
}

// The first selected line becomes current and is the one edited.
void TEditMakroF::EditBtnClick() {
    if (current() < 0) {
        ShowErrorBox(QStringLiteral("Kein Eintrag ausgewählt"));
        return;
    }
    const QList<int> selected = selectedRows();
    if (selected.isEmpty()) return;
    setCurrent(selected.first());
    const int at = current();
    const QString text = entry(at).trimmed();
    const int room = roomAt(at);
    QString result;
    if (text.startsWith(QStringLiteral("wenn "))) {
        TWennBedF d(this);
        d.Room = room;
        d.Setup(text);
        // A cancelled or empty condition writes the old text back; Reindent restores its
        // indentation.
        setEntry(at, d.exec() == QDialog::Accepted && !d.Condition.isEmpty() ? d.Condition : text);
    } else if (text.startsWith(kEndWord)) {
        ShowInfoBox(kNoChange);
    } else if (changeInDialog(text, room, result)) {
        if (!result.isEmpty()) setEntry(at, result);
    } else if (NoManChangeCB->isChecked()) {
        qsizetype cut = text.indexOf(u' ');
        if (cut < 0) cut = text.indexOf(QStringLiteral(":="));
        if (cut >= 0) {
            const QString namePart = text.left(cut);
            const QString objName = namePart.section(u'.', 0, 0);
            const int index = ObjectList.IndexOf(objName);
            if (index >= 0) {
                const QString changed =
                    AskStatement<TObjActionF>(this, room, EditObj, ObjectList.Objects(index), text,
                                              UnderscoresToBlanks(namePart));
                if (!changed.isEmpty()) setEntry(at, changed);
            }
        }
    } else {
        // Manual changes allowed: the line opens in the in-place edit, and NewAnwEdtExit finishes
        // it.
        placeInPlaceEdit();
        NewAnwEdt->setText(text);
        return;
    }
    selectRow(at);
    Reindent();
}

// Lies over the current row, across the viewport's width, at least as tall as the edit needs.
void TEditMakroF::placeInPlaceEdit() {
    const QRect r = AnwBox->visualItemRect(AnwBox->item(current()));
    NewAnwEdt->setGeometry(0, r.top(), AnwBox->viewport()->width(),
                           std::max(r.height(), NewAnwEdt->sizeHint().height()));
    NewAnwEdt->show();
    NewAnwEdt->setFocus();
}

// Without manual changes only a blank line is inserted; with them the blank line opens in the
// in-place edit at once.
void TEditMakroF::InsertAnwClick() {
    if (!EinstData.MENMAKROMAN) {
        InsertEmptyLine();
        return;
    }
    if (AnwBox->count() == 0) {
        AnwBox->addItem(QString());
        setCurrent(0);
    } else {
        if (current() < 0) setCurrent(0);
        const int at = current();
        insertEntry(at, QString());
        setCurrent(at);
    }
    placeInPlaceEdit();
    NewAnwEdt->clear();
}

// The guard stops a second run while the error box takes the focus. The check uses the text
// without leading and trailing blanks, at the room of the current line; the list takes the text as
// typed.
void TEditMakroF::NewAnwEdtExit() {
    if (refusingEdit_) return;  // the box below takes the focus from the edit
    if (current() < 0) setCurrent(0);
    // A line too long stays in the edit, to be shortened there.
    refusingEdit_ = true;
    const bool refused =
        RefuseLongStatement(Stripped(TrimTrailingBlanks(NewAnwEdt->text())), roomAt(current()));
    refusingEdit_ = false;
    if (refused) {
        NewAnwEdt->setFocus();
        return;
    }
    NewAnwEdt->hide();
    const QString text = TrimTrailingBlanks(NewAnwEdt->text());
    // An empty text removes the line, such as the blank one InsertAnwClick made.
    if (!text.isEmpty())
        setEntry(current(), NewAnwEdt->text());
    else
        delete AnwBox->takeItem(current());
    Reindent();
    SelectCurrentOnly();
    AnwBox->setFocus();
}

void TEditMakroF::DelBtnClick() {
    const QList<int> selected = selectedRows();
    QStringList chosen;
    for (int i : selected) chosen << entry(i);
    // Only whole blocks may be deleted, as in ifBtnClick.
    if (BlockBalance(chosen) != 0) {
        SoundBeep(kBeepHand);
        ShowErrorBox(QStringLiteral(
            "Ungültiges Löschen unvollständiger wenn-Blöcke -  Operation nicht ausgeführt"));
        return;
    }
    const int n = static_cast<int>(selected.size());
    if (n == 0) return;
    // One line goes without asking; more need a yes.
    if (n > 1 &&
        AskUser(QStringLiteral("Es werden die %1 markierten Anweisungen gelöscht - Wollen Sie "
                               "das wirklich?")
                    .arg(n),
                QString(), BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return;
    // From the last to the first, so the indices still to delete stay valid.
    for (qsizetype i = selected.size() - 1; i >= 0; --i) delete AnwBox->takeItem(selected[i]);
    const int count = AnwBox->count();
    // The new current row is clamped into the list; -1 when the list is empty.
    setCurrent(count == 0 ? -1 : std::clamp(AnwBox->currentRow() - n + 2, 0, count - 1));
    Reindent();
    SelectCurrentOnly();
    UpdateSelection();
}

// step +1 moves down, −1 up; nothing moves when the current line is already at that edge.
void TEditMakroF::moveSelected(int step) {
    StatusBar->clearMessage();
    const QList<int> selected = selectedRows();
    const int last = AnwBox->count() - 1;
    const int edge = step > 0 ? last : 0;  // the line nothing moves past
    if (selected.isEmpty() || (step > 0 ? current() == last : current() <= 0)) return;
    int f = selected.first(), l = selected.last();
    const QStringList before = Entries();
    const int currentBefore = current();
    bool moved = false;
    // The line nearest the edge moves first, so that each has room.
    for (int n = 0; n <= l - f; ++n) {
        const int k = step > 0 ? l - n : f + n;
        // Stops at the first refusal; the lines moved before it stay moved.
        const int check = CheckBlockRange(k, k + step);
        if (check != 0) {
            if (check == 2) {
                StatusBar->showMessage(kNoMovingIntoBlocks);
                SoundBeep(kBeepHand);
            }
            break;
        }
        QListWidgetItem* item = AnwBox->takeItem(k);
        AnwBox->insertItem(k + step, item);
        moved = true;
    }
    int at = current();
    // The current line and the selection's ends follow the move, except where they already sit at
    // the edge.
    if (moved)
        for (int* line : {&at, &f, &l})
            if (*line != edge) *line += step;
    Reindent();
    AnwBox->clearSelection();
    // A statement moved into a block moves right: when that makes a line too long, the list
    // stays as it was.
    const QStringList after = Entries();
    // The texts are written back by position; the count is unchanged, so the list is as before.
    if (const int bad = FirstOverlongEntry(after); bad >= 0) {
        for (int i = 0; i < before.size(); ++i) setEntry(i, before.at(i));
        setCurrent(currentBefore);
        for (int i : selected) selectRow(i);
        ShowErrorBox(OverlongEntryText(after.at(bad), 0));
        return;
    }
    setCurrent(at);
    for (int i = f; i <= l; ++i) selectRow(i);
}

void TEditMakroF::MoveDownBtnClick() {
    moveSelected(1);
}

void TEditMakroF::MoveUpBtnClick() {
    moveSelected(-1);
}

// The option panel of macros and buttons ---------------------------------------------------------

void TEditMakroF::ObjOptionBtnClick() {
    // The panel's OK becomes the default button, so Return confirms the panel, not the dialog.
    if (!EditObj.Alive()) return;
    ObjBez->setText(EditObj->OBez);
    OptionPnl->show();
    DefineAsButton->setChecked(EditObj->Typ == u"Knopf");
    OKBtn->setDefault(false);
    OKPnlBtn->setDefault(true);
}

void TEditMakroF::DefineAsButtonClick() {
    if (!EditObj.Alive()) return;
    // The kind goes with the type, or the run view would not treat the button as one.
    const bool asButton = DefineAsButton->isChecked();
    EditObj->Typ = asButton ? QStringLiteral("Knopf") : LoadStr(64774);
    EditObj->OArt = asButton ? kArtButton : kArtMacro;
}

// The dialog's OK becomes the default again.
void TEditMakroF::OKPnlBtnClick() {
    if (EditObj.Alive()) EditObj->OBez = ObjBez->text();
    OptionPnl->hide();
    OKPnlBtn->setDefault(false);
    OKBtn->setDefault(true);
}

// The door ---------------------------------------------------------------------------------------

namespace {
// The editor of the slot that holds it now; the slot clears it before the editor goes.
TEditMakroF* menuEditor = nullptr;
}  // namespace

// Without an adopted editor nothing opens and a default result comes back.
TMenuMacroEnd OpenMenuMacroEditor(QWidget* owner, const TMenuMacroStart& start) {
    if (!menuEditor) return {};
    menuEditor->LoadStatements(start);
    ExecOwnedBy(*menuEditor, owner);
    return menuEditor->Outcome();
}

// Loading marks the section's lines, which are then deleted without the editor being shown; in
// mode 0 no line is marked.
bool DeleteMenuMacroSection(const TMenuMacroStart& start) {
    if (!menuEditor) return false;
    menuEditor->LoadStatements(start);
    menuEditor->DeleteMarkedLines();
    return true;
}

TMenuMacroEditorSlot::TMenuMacroEditorSlot() = default;

TMenuMacroEditorSlot::~TMenuMacroEditorSlot() {
    Free();
}

// The slot owns the editor; resetting only for a new pointer keeps a second adoption of the same
// editor from deleting it.
TEditMakroF* TMenuMacroEditorSlot::Adopt(TEditMakroF* editor) {
    if (editor_.get() != editor) editor_.reset(editor);
    menuEditor = editor;
    return editor;
}

// The shared pointer is cleared only when it points to this slot's editor.
void TMenuMacroEditorSlot::Free() {
    if (menuEditor == editor_.get()) menuEditor = nullptr;
    editor_.reset();
}
