// The object editor's macro page (trigger class, tick rate, macro text, generated statements,
// declared variables, compile error) and time-table page (the checked rows of `*TimT`).
#include "editing/ObjDefPages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "editing/EditingGlobals.h"
#include "editing/Editor.h"
#include "editing/MacroText.h"
#include "editing/MenuMacroDoor.h"
#include "engine/Compile.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/CellGrid.h"
#include "view/ClockInpE.h"
#include "view/ExtInp1.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

const QStringList kTriggerItems = {QString(),     "permanent",         "alle 5 Sekunden",
                                   "jede Minute", "jede volle Stunde", "bei Tageswechsel"};
const QStringList kTickTexts = {"1", "2", "5", "10", "15", "30"};
const QStringList kPlainVarTypes = {"Zahl", "Zeichen", "Datum", "Uhr", "Zeit"};
constexpr char kSendCaption[] = "Senden auch bei Zuweisung ohne Änderung";

// Grid cells that take at most `length` characters.
class TLimitedDelegate : public QStyledItemDelegate {
public:
    TLimitedDelegate(int length, QObject* parent) : QStyledItemDelegate(parent), length_(length) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(length_);
        return editor;
    }

private:
    int length_;
};

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

// The states of a state type ("1Z:", "2Z:", ... of its entry in the type list).
QStringList statesOfTypeInfo(const QString& typeInfo) {
    QStringList states;
    for (int n = 1;; ++n) {
        const QString state = GetKeyValue(QString::number(n) + QStringLiteral("Z:"), typeInfo);
        if (state.isEmpty()) break;
        states << state;
    }
    return states;
}

QString typeInfoOf(const QString& typeName) {
    const int at = TypDefList.IndexOf(typeName);
    if (at < 0) return {};
    const auto& entry = TypDefList.Objects(at);
    return entry ? entry->Text : QString();
}

}  // namespace

// ================================================================================================
// The macro page
// ================================================================================================

TObjDefMakroPage::TObjDefMakroPage(TObjDefF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("MakroPg"));

    SWCB = named(new QComboBox(this), "SWCB");
    SWCB->addItems(kTriggerItems);
    SWCB->setToolTip(
        QStringLiteral("Das Objektprogramm wird im hier angegebenen Intervall ausgeführt"));
    PermTicksCB = named(new QComboBox(this), "PermTicksCB");
    PermTicksCB->addItems(kTickTexts);
    TickerLb = named(new QLabel(QStringLiteral("x/Sek."), this), "TickerLb");
    ExtAktCB = named(new QCheckBox(QStringLiteral("Ausführen bei Empfang"), this), "ExtAktCB");
    SendeZuwCB = named(new QCheckBox(QString::fromUtf8(kSendCaption), this), "SendeZuwCB");

    AutoAnwLB = named(new QListWidget(this), "AutoAnwLB");
    AutoAnwLB->setMaximumHeight(90);
    AutoToManBtn = MakePlainButton(this, "AutoToManBtn", QStringLiteral("Umw. in manuelle Anw."));
    AutoToManBtn->setToolTip(QStringLiteral(
        "Die automatisch erstellten Anweisungen in manuell zu bearbeitende Anweisungen "
        "Umwandeln in Programm-Anweisungen umwandeln"));
    AnwMBox = MakeTextBox(this, "AnwMBox");
    AnwMBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    AnwMBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AnwMBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AnwMBox->installEventFilter(this);
    AnwMBox->viewport()->installEventFilter(this);

    MakroMenBtn = MakePlainButton(this, "MakroMenBtn", QStringLiteral("Menü-Makro &bearbeiten"));
    ProgObjBtn = MakePlainButton(this, "ProgObjBtn", QStringLiteral("Ob&jekte/Variablen"));
    ProgAnwBtn = MakePlainButton(this, "ProgAnwBtn", QStringLiteral("A&nweisung"));
    EditBtn = MakePlainButton(this, "EditBtn", QStringLiteral("&Editor"));
    MakePickLists(this);

    PgmErrPn = named(new QFrame(this), "PgmErrPn");
    PgmErrPn->setFrameShape(QFrame::Panel);
    PgmErrLb = named(new QLabel(PgmErrPn), "PgmErrLb");
    PgmErrLb->setStyleSheet(QStringLiteral("color: red"));
    (new QHBoxLayout(PgmErrPn))->addWidget(PgmErrLb);
    PgmErrPn->hide();

    VGrid = named(new QTableWidget(1, 3, this), "VGrid");
    VGrid->setHorizontalHeaderLabels({"Name", "Typ", "Startwert"});
    VGrid->verticalHeader()->hide();
    VGrid->horizontalHeader()->setStretchLastSection(true);
    VGrid->setItemDelegate(new TLimitedDelegate(kVarFieldWidth, VGrid));
    VGrid->setMinimumHeight(110);
    VarTypCBox = named(new QComboBox(VGrid->viewport()), "VarTypCBox");
    VarTypCBox->hide();
    StartwCBox = named(new QComboBox(VGrid->viewport()), "StartwCBox");
    StartwCBox->hide();
    DelVarBtn = MakePlainButton(this, "DelVarBtn", QStringLiteral("&Löschen"));

    // Layout: options on top, the generated list and the memo with the buttons and pick lists
    // beside it, the error panel, the variable grid.
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Ausführungsintervall:"), this), 0, 0);
    top->addWidget(SWCB, 0, 1);
    top->addWidget(PermTicksCB, 0, 2);
    top->addWidget(TickerLb, 0, 3);
    top->addWidget(ExtAktCB, 1, 0, 1, 2);
    top->addWidget(SendeZuwCB, 1, 2, 1, 3);
    top->setColumnStretch(4, 1);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(AutoAnwLB, 1);
    autoRow->addWidget(AutoToManBtn, 0, Qt::AlignTop);
    auto* side = Stack(new QVBoxLayout, {MakroMenBtn,
                                         ProgObjBtn,
                                         ProgAnwBtn,
                                         EditBtn,
                                         {ProgLB, 1},
                                         {ProgAnwLB, 1},
                                         TPart::Room(0)});
    auto* memoRow = Stack(new QHBoxLayout, {{AnwMBox, 1}, side});
    auto* varRow = new QHBoxLayout;
    varRow->addWidget(VGrid, 1);
    varRow->addWidget(DelVarBtn, 0, Qt::AlignTop);
    Stack(new QVBoxLayout(this), {top,
                                  autoRow,
                                  {memoRow, 3},
                                  PgmErrPn,
                                  new QLabel(QStringLiteral("Variablendefinition :"), this),
                                  {varRow, 1}});
    AutoAnwLB->hide();
    AutoToManBtn->hide();

    ConnectClicks(this, {{AutoToManBtn, &TObjDefMakroPage::AutoToManBtnClick},
                         {MakroMenBtn, &TObjDefMakroPage::MakroMenBtnClick},
                         {EditBtn, &TObjDefMakroPage::EditBtnClick},
                         {ProgObjBtn, &TObjDefMakroPage::ProgObjBtnClick},
                         {ProgAnwBtn, &TObjDefMakroPage::ProgAnwBtnClick}});
    ConnectPickLists(this);
    connect(SWCB, &QComboBox::activated, this, &TObjDefMakroPage::SWCBChange);
    connect(SWCB, &QComboBox::currentIndexChanged, this, [this](int index) {
        PermTicksCB->setVisible(index == 1);
        TickerLb->setVisible(index == 1);
    });
    // A change from code runs the handler as a click would.
    connect(SendeZuwCB, &QCheckBox::toggled, this, &TObjDefMakroPage::SendeZuwCBClick);
    connect(VGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { VGridSelectCell(row, column); });
    connect(DelVarBtn, &QPushButton::clicked, this, &TObjDefMakroPage::DelVarBtnClick);
    // Leaving a drop-down list writes its text into the cell it stands over.
    for (QComboBox* box : {VarTypCBox, StartwCBox}) {
        const int column = box == VarTypCBox ? 1 : 2;
        connect(box, &QComboBox::currentTextChanged, this, [this, box, column](const QString& t) {
            if (!box->isHidden() && comboRow_ >= 0 && comboRow_ < VGrid->rowCount())
                setCellText(VGrid, comboRow_, column, t);
        });
    }
}

void TObjDefMakroPage::ShowObject(const PPSObj& object, int16_t errCode, uint16_t errPos) {
    obj_ = object;
    TPSObj& obj = *object;
    ApplyEditFont(AnwMBox);
    HidePickLists();
    for (QWidget* w : {static_cast<QWidget*>(SWCB), static_cast<QWidget*>(ExtAktCB),
                       static_cast<QWidget*>(SendeZuwCB), static_cast<QWidget*>(VGrid)})
        w->setEnabled(true);
    LoadProgramLines(obj);

    SWCB->setCurrentIndex(TriggerIndexOf(obj.ACode));
    PermTicksCB->setCurrentIndex(kTickTexts.indexOf(TickItemOf(obj.PermTicks)));
    PermTicksCB->setVisible(SWCB->currentIndex() == 1);
    TickerLb->setVisible(SWCB->currentIndex() == 1);
    ExtAktCB->setChecked(obj.ExeRec);
    ExtAktCB->setText((obj.HdwTyp & 2) ? QStringLiteral("Ausführen bei Empfang")
                                       : QStringLiteral("Ausführung bei Änderung"));
    SendeZuwCB->setChecked(obj.SndZuw);
    loadVariables(obj);

    if (obj.ObjName == u"*INIT" || obj.ObjName == u"*END") {
        for (QWidget* w : {static_cast<QWidget*>(SWCB), static_cast<QWidget*>(ExtAktCB),
                           static_cast<QWidget*>(SendeZuwCB)})
            w->setEnabled(false);
        VGrid->setEnabled(!obj.VarDef.isEmpty());
    }

    PgmErrPn->setVisible(errCode != 0);
    if (errCode == 0) return;
    PgmErrLb->setText(errCode < 0 ? CompileErrorText(errCode) : QString());
    const int objIndex =
        obj.Run.ObjIndex >= 0 ? obj.Run.ObjIndex : ObjectList.IndexOfObject(obj.Handle);
    SelectMemoLine(CompileErrorMemoLine(obj.Pgm, objIndex, errCode, errPos));
}

void TObjDefMakroPage::KindChanged(char) {}

bool TObjDefMakroPage::AcceptOK(TPSObj& obj) {
    const QStringList memo = MemoLines();
    // The project file holds Windows-1252 text: a line it cannot hold is shown, not mangled.
    // The refused line is shown where it was typed, with the page in front.
    const auto refuse = [this](const QString& text) {
        ShowErrorBox(text);
        return false;
    };
    if (const int bad = FirstUnstorableLine(memo); bad >= 0) {
        Q_EMIT ShowRequested();
        SelectMemoLine(bad);
        return refuse(QStringLiteral("Zeile %1 des Makros enthält ein Steuerzeichen oder ein "
                                     "Zeichen, das nicht gespeichert werden kann.")
                          .arg(bad + 1));
    }
    // A line longer than the project file holds would come back cut after the next save.
    if (const int bad = FirstOverlongLine(memo); bad >= 0) {
        Q_EMIT ShowRequested();
        SelectOverlongPart(memo, bad);
        return refuse(OverlongLineText(memo, bad));
    }
    ProgLB->clear();
    // With no tick rate chosen the object keeps its own.
    if (PermTicksCB->currentIndex() >= 0)
        obj.PermTicks = PermTicksOfItem(PermTicksCB->currentText());
    obj.ExeRec = ExtAktCB->isChecked();
    obj.SndZuw = SendeZuwCB->isChecked();
    if (SWCB->currentIndex() >= 0) obj.ACode = ACodeOfTriggerIndex(SWCB->currentIndex());
    StoreProgramLines(obj);
    storeVariables(obj);
    return true;
}

void TObjDefMakroPage::LoadProgramLines(const TPSObj& obj) {
    AutoToManBtn->hide();
    AutoAnwLB->hide();
    MakroMenBtn->setEnabled(true);
    AutoAnwLB->clear();
    const TSplitProgram split = SplitProgramLines(obj.Pgm);
    KeptLines = split.Kept;
    AnwMBox->setPlainText(split.Manual.join(u'\n'));
    AutoAnwLB->addItems(split.Listed);
    if (split.HasSection) MakroMenBtn->setEnabled(false);
    if (AutoAnwLB->count() > 0) {
        AutoAnwLB->show();
        AutoToManBtn->show();
    }
    ProgAnwLB->clear();
    for (const QString& phrase : StatementPhrases) ProgAnwLB->addItem(phrase);
}

void TObjDefMakroPage::StoreProgramLines(TPSObj& obj) const {
    obj.Pgm = JoinProgramLines(KeptLines, MemoLines());
}

QStringList TObjDefMakroPage::MemoLines() const {
    return MemoLinesOf(AnwMBox);
}

void TObjDefMakroPage::SelectMemoLine(int line) {
    AnwMBox->setFocus();
    const QTextBlock block = AnwMBox->document()->findBlockByNumber(line);
    if (line < 0 || !block.isValid()) return;
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    AnwMBox->setTextCursor(c);
    AnwMBox->ensureCursorVisible();
}

void TObjDefMakroPage::SelectOverlongPart(const QStringList& memo, int line) {
    AnwMBox->setFocus();
    if (::SelectOverlongPart(AnwMBox, memo, line)) AnwMBox->ensureCursorVisible();
}

void TObjDefMakroPage::AutoToManBtnClick() {
    QStringList lines;
    for (int i = 0; i < AutoAnwLB->count(); ++i) lines << AutoAnwLB->item(i)->text();
    lines << MemoLines();
    AnwMBox->setPlainText(lines.join(u'\n'));
    KeptLines.clear();
    AutoAnwLB->clear();
    AutoAnwLB->hide();
    AutoToManBtn->hide();
    MakroMenBtn->setEnabled(true);
}

void TObjDefMakroPage::MakroMenBtnClick() {
    if (!obj_.Alive()) return;
    StoreProgramLines(*obj_);
    // The menu editor works on the object's lines; the page shows them again afterwards. Owned
    // by the object editor, the menu editor stays above it while it blocks it.
    if (OpenMenuMacroEditor(this, {.EditObj = obj_}).Shown) LoadProgramLines(*obj_);
}

void TObjDefMakroPage::EditBtnClick() {
    TEditorF editor(this);
    QStringList phrases;
    for (int i = 0; i < ProgAnwLB->count(); ++i) phrases << ProgAnwLB->item(i)->text();
    editor.SetPhrases(phrases);
    editor.SetLines(MemoLines());
    editor.GoToLine(AnwMBox->textCursor().blockNumber());
    editor.setWindowTitle(editor.windowTitle() + QStringLiteral(" [") +
                          (obj_.Alive() ? obj_->ObjName : QString()) + u']');
    if (editor.exec() == QDialog::Accepted) {
        const int line = editor.AnwMBox->textCursor().blockNumber();
        AnwMBox->setPlainText(editor.Lines().join(u'\n'));
        const QTextBlock block = AnwMBox->document()->findBlockByNumber(line);
        if (block.isValid()) AnwMBox->setTextCursor(QTextCursor(block));
    }
}

void TObjDefMakroPage::ProgObjBtnClick() {
    ShowNames(true);
}

void TObjDefMakroPage::ProgAnwBtnClick() {
    ShowStatements();
}

void TObjDefMakroPage::SWCBChange() {
    PermTicksCB->setVisible(SWCB->currentIndex() == 1);
    TickerLb->setVisible(SWCB->currentIndex() == 1);
    showSendWarning();
}

void TObjDefMakroPage::SendeZuwCBClick() {
    showSendWarning();
}

void TObjDefMakroPage::showSendWarning() {
    const int trigger = SWCB->currentIndex();
    if (trigger < 1 || trigger > 3 || !SendeZuwCB->isChecked() || SendWarningShown) return;
    const QString text =
        QStringLiteral("Achtung !\n") +
        QStringLiteral("Dieses Makro wird in kurzen Zeitintervallen ausgeführt und die Option ") +
        u'"' + QString::fromUtf8(kSendCaption) + u'"' +
        QStringLiteral(
            " ist ausgewählt. Es wird bei jeder Zuweisung im Makro eine Meldung generiert, auch "
            "wenn der Zustand eines Objekts sich nicht verändert hat. Das kann sehr viele "
            "unnötige Sendungen verursachen und zur Folge haben, dass die vorgeschriebene "
            "maximal zulässige Sendedauer im 868 MHz-Band überschritten und die "
            "Funktionsfähikeit beeinträchtigt wird. Siehe Erläuterungen in den Hilfetexten zum "
            "Stichwort ") +
        QStringLiteral("\"Zeitkonto\".\n") +
        QStringLiteral(
            "Diese Warnung wird erst wieder nach einem Neustart des Programms "
            "angezeigt. Sie gilt für alle Objekte, bei denen diese "
            "Optionskombination eingestellt wird.");
    SendWarningShown = true;
    AskUser(text, QString(), BoxButtons::Ok, BoxIcon::Warning);
}

bool TObjDefMakroPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AnwMBox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        HidePickLists();
        return true;
    }
    if (watched == AnwMBox->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        EditBtnClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Variable grid --------------------------------------------------------------------------

void TObjDefMakroPage::loadVariables(const TPSObj& obj) {
    VarTypCBox->hide();
    StartwCBox->hide();
    VarTypCBox->clear();
    VarTypCBox->addItems(TypDefList.Keys());
    VarTypCBox->addItems(kPlainVarTypes);
    const QSignalBlocker quiet(VGrid);
    VGrid->clearContents();
    VGrid->setRowCount(static_cast<int>(obj.VarDef.size()) + 1);
    for (int row = 0; row < obj.VarDef.size(); ++row) {
        const TVarDef var = ParseVarDef(obj.VarDef.at(row));
        setCellText(VGrid, row, 0, var.Name);
        setCellText(VGrid, row, 1, var.Type);
        setCellText(VGrid, row, 2, var.Start);
    }
    VGrid->setCurrentCell(0, 0);
    DelVarBtn->setEnabled(VGrid->rowCount() >= 2);
}

void TObjDefMakroPage::storeVariables(TPSObj& obj) const {
    obj.VarDef.clear();
    for (int row = 0; row < VGrid->rowCount(); ++row) {
        const QString name = cellText(VGrid, row, 0);
        if (name.isEmpty()) continue;
        obj.VarDef << FormatVarDef({name, cellText(VGrid, row, 1), cellText(VGrid, row, 2)});
    }
}

void TObjDefMakroPage::placeOverCell(QWidget* editor, int row, int column) {
    const QRect cell = VGrid->visualRect(VGrid->model()->index(row, column));
    editor->setGeometry(cell);
    editor->show();
    editor->raise();
}

void TObjDefMakroPage::VGridSelectCell(int row, int column) {
    VarTypCBox->hide();
    StartwCBox->hide();
    comboRow_ = -1;
    if (row < 0) return;
    DelVarBtn->setEnabled(VGrid->rowCount() >= 2);
    if (column == 1) {
        const QSignalBlocker quiet(VarTypCBox);
        const int at = VarTypCBox->findText(cellText(VGrid, row, 1));
        VarTypCBox->setCurrentIndex(at >= 0 ? at : 0);
        comboRow_ = row;
        placeOverCell(VarTypCBox, row, column);
        setCellText(VGrid, row, 1, VarTypCBox->currentText());
    } else if (column == 2) {
        const QString type = cellText(VGrid, row, 1);
        const QStringList states =
            kPlainVarTypes.contains(type) ? QStringList() : statesOfTypeInfo(typeInfoOf(type));
        if (!states.isEmpty()) {
            const QSignalBlocker quiet(StartwCBox);
            StartwCBox->clear();
            StartwCBox->addItems(states);
            const int at = states.indexOf(cellText(VGrid, row, 2));
            StartwCBox->setCurrentIndex(at >= 0 ? at : 0);
            comboRow_ = row;
            placeOverCell(StartwCBox, row, column);
            setCellText(VGrid, row, 2, StartwCBox->currentText());
        }
    }
    // One empty row is kept at the end.
    const QSignalBlocker quiet(VGrid);
    const int last = VGrid->rowCount() - 1;
    if (!cellText(VGrid, last, 0).isEmpty()) {
        VGrid->setRowCount(last + 2);
    } else if (last >= 1 && cellText(VGrid, last - 1, 0).isEmpty() && row < last) {
        VGrid->setRowCount(last);
        setCellText(VGrid, last - 1, 1, QString());
        setCellText(VGrid, last - 1, 2, QString());
    }
}

void TObjDefMakroPage::DelVarBtnClick() {
    VarTypCBox->hide();
    StartwCBox->hide();
    const int row = VGrid->currentRow();
    if (VGrid->rowCount() < 2 || row < 0) return;
    const QSignalBlocker quiet(VGrid);
    VGrid->removeRow(row);
    VGrid->setCurrentCell(std::min(row, VGrid->rowCount() - 1), 0);
}

// ================================================================================================
// The time-table page
// ================================================================================================

namespace {
const QStringList kDays = {"Täglich", "Montag",  "Dienstag", "Mittwoch",       "Donnerstag",
                           "Freitag", "Samstag", "Sonntag",  "Montag-Freitag", "Samstag/Sonntag"};
constexpr int kDesignRows = 13;  // data rows of a fresh grid
constexpr std::array<int, 4> kColumnWidths = {50, 98, 91, 57};
const QString kBlankTime = QStringLiteral("  :  :  ");
const QString kSunriseText = QStringLiteral("Sonnenaufgang");
const QString kSunset = QStringLiteral("Sonnenuntergang");

std::optional<double> asNumber(const QString& text) {
    double v = 0;
    return TryStrToFloatEitherSep(text.trimmed(), v) ? std::optional<double>(v) : std::nullopt;
}

// A room controller's number as the program writes numbers: its digits as they stand, with the
// decimal separator of the number format, whichever separator it came with (a file written
// under another format). Anything else stays as it is.
QString inNumberFormat(const QString& value) {
    return StoredNumberShown(value, FmtSettings);
}

int deviceType(const TPSObj& obj) {
    const TDevice* d = obj.DevHandle.Get();
    return d ? d->DID : 0;
}
}  // namespace

QString TimeValueShown(const QString& stored, bool roomController) {
    if (roomController) {
        // The cell shows a temperature as the value list does, also once it was stored and
        // loaded again.
        const std::optional<double> number = asNumber(stored);
        if (number == 5.5) return QStringLiteral("OFF");
        if (number == 30.5) return QStringLiteral("ON");
        return inNumberFormat(stored);
    }
    if (stored == u"5.5") return QStringLiteral("OFF");
    if (stored == u"30.5") return QStringLiteral("ON");
    return stored == u" " ? QString() : stored;
}

QString TimeValueStored(const QString& shown, bool roomController) {
    QString value = shown;
    if (value == u"OFF")
        value = QStringLiteral("5.5");
    else if (value == u"ON")
        value = QStringLiteral("30.5");
    if (value.isEmpty()) return QStringLiteral(" ");
    // Only the room controller's numbers follow the decimal separator; state names stay.
    return roomController ? inNumberFormat(value) : value;
}

QStringList RoomControllerValues() {
    QStringList values{QStringLiteral("OFF")};
    for (int half = 12; half <= 60; ++half)
        values << FloatToStrF(half / 2.0, TFloatFormat::Fixed, 15, 1);
    values << QStringLiteral("ON");
    return values;
}

int IndexOfTimeValue(const QStringList& items, const QString& value) {
    const std::optional<double> number = asNumber(value);
    for (int i = 0; i < items.size(); ++i) {
        if (number) {
            if (const auto item = asNumber(items.at(i)); item && *item == *number) return i;
        } else if (items.at(i) == value) {
            return i;
        }
    }
    return -1;
}

std::optional<TIncompleteRow> IncompleteTimeRow(int row, const QStringList& cells,
                                                bool valueColumn) {
    // column, what is missing
    static const std::pair<int, const char*> kNeeded[] = {
        {0, "der Wert"}, {1, "der Tag"}, {2, "die Uhrzeit"}};
    const auto filled = [&cells](int c) { return !cells.value(c).trimmed().isEmpty(); };
    bool any = false;
    for (int c = valueColumn ? 0 : 1; c < cells.size(); ++c) any = any || filled(c);
    if (!any) return std::nullopt;
    QStringList missing;
    int first = -1;
    for (const auto& [column, what] : kNeeded) {
        if ((column == 0 && !valueColumn) || filled(column)) continue;
        if (first < 0) first = column;
        missing << QString::fromUtf8(what);
    }
    if (missing.isEmpty()) return std::nullopt;
    const QString last = missing.takeLast();
    const QString named = missing.isEmpty()
                              ? last
                              : missing.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    const QString text =
        QStringLiteral("Zeile %1 der Zeit-Tabelle ist unvollständig: Es %2 %3.")
            .arg(QString::number(row + 1),
                 missing.isEmpty() ? QStringLiteral("fehlt") : QStringLiteral("fehlen"), named);
    return TIncompleteRow{row, first, text};
}

QString TimeTableLine(const QString& value, const QString& day, const QString& time,
                      const QString& duration, bool roomController) {
    if (day.isEmpty() || time.isEmpty()) return {};
    return TimeValueStored(value, roomController) + u';' + day + u';' + time + u';' + duration;
}

TObjDefTimePage::TObjDefTimePage(TObjDefF&, QWidget* parent) : TObjDefTimePage(parent) {}

TObjDefTimePage::TObjDefTimePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TimeTabPg"));
    SteGrid = named(new QTableWidget(kDesignRows, 4, this), "SteGrid");
    SteGrid->setHorizontalHeaderLabels({"Wert", "Tag", "Uhrzeit", "Dauer"});
    SteGrid->verticalHeader()->hide();
    SteGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SteGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 4; ++c) SteGrid->setColumnWidth(c, kColumnWidths[c] + 30);
    ValCB = named(new QComboBox(SteGrid->viewport()), "ValCB");
    TagCB = named(new QComboBox(SteGrid->viewport()), "TagCB");
    TagCB->addItems(kDays);
    ClockEdt = named(new TClockInpE(SteGrid->viewport()), "ClockEdt");
    DauerEdt = named(new TClockInpE(SteGrid->viewport()), "DauerEdt");
    // Checked like the actor dialog's timer table: clock times in steps of 5 s with hours up to
    // 23, durations with minutes and seconds below 60; "SA" and "SU" fit the letter places.
    for (TClockInpE* edit : {ClockEdt, DauerEdt}) edit->SetEditMask(QStringLiteral("aa:99:99;1;_"));
    ClockEdt->Setup(1, ClockCheck::Seconds | ClockCheck::Hours, this);
    DauerEdt->Setup(1, ClockCheck::MinSec, this);
    for (QWidget* editor : {static_cast<QWidget*>(ValCB), static_cast<QWidget*>(TagCB),
                            static_cast<QWidget*>(ClockEdt), static_cast<QWidget*>(DauerEdt)}) {
        editor->hide();
        editor->installEventFilter(this);
    }
    // Neither is ever the window's default button, nor made one by the focus: a Return meant for
    // a cell or for OK must not delete rows.
    DelAllBtn = MakePlainButton(this, "DelAllBtn", QStringLiteral("Alle lös&chen"));
    DelBtn = MakePlainButton(this, "DelBtn", QStringLiteral("E&intrag löschen"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(DelBtn);
    buttons->addWidget(DelAllBtn);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(SteGrid, 1);
    layout->addLayout(buttons);

    SteGrid->installEventFilter(this);
    connect(SteGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { SteGridSelectCell(row, column); });
    SteGrid->viewport()->installEventFilter(this);
    // A value or day chosen from the list is the cell's at once.
    for (QComboBox* box : {ValCB, TagCB}) {
        connect(box, &QComboBox::activated, this, [this, box] { takeChoice(box); });
        StartListAtFirstEntry(box);
    }
    connect(DelBtn, &QPushButton::clicked, this, &TObjDefTimePage::DelBtnClick);
    connect(DelAllBtn, &QPushButton::clicked, this, &TObjDefTimePage::DelAllBtnClick);
}

void TObjDefTimePage::ShowObject(TPSObj& obj) {
    SetupTimeTable(obj, obj.OArt);
}

void TObjDefTimePage::KindChanged(char kind) {
    if (obj_) SetupTimeTable(*obj_, kind);
}

bool TObjDefTimePage::AcceptOK(TPSObj& obj) {
    // An editor still open holds the last typed time: it is left (and checked) first.
    CommitOpenEditor();
    if (!tabVisible_) return true;
    if (!CheckRows()) return false;
    StoreTimeTable(obj);
    return true;
}

void TObjDefTimePage::CommitOpenEditor() {
    for (QWidget* editor : cellEditors())
        if (!editor->isHidden()) leaveEditor(editor, false, false);
}

QList<QWidget*> TObjDefTimePage::cellEditors() const {
    return {ValCB, TagCB, ClockEdt, DauerEdt};
}

QWidget* TObjDefTimePage::editorOfColumn(int column) const {
    const QList<QWidget*> editors = cellEditors();
    return column >= 0 && column < editors.size() ? editors.at(column) : nullptr;
}

bool TObjDefTimePage::editingCell(int row, int column) const {
    const QWidget* editor = editorOfColumn(column);
    return row == curRow_ && column == curCol_ && editor && !editor->isHidden();
}

void TObjDefTimePage::hideEditor(QWidget* editor) {
    // A focused control that is hidden hands the focus on along the tab chain, which ends at
    // "Alle löschen": there a Return would ask to delete every row. The grid takes it instead.
    // The window's own focus widget: while the window is not active (under a window manager, the
    // moment after a box over it closes) the application has none, and the editor would go
    // with the focus still its own, to be handed on along the chain when the window is active.
    QWidget* focus = window()->focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus))) {
        const bool wasLeaving = leaving_;
        leaving_ = true;
        SteGrid->setFocus(Qt::OtherFocusReason);
        leaving_ = wasLeaving;
    }
    editor->hide();
}

void TObjDefTimePage::openList() {
    for (QComboBox* box : {ValCB, TagCB})
        if (!box->isHidden() && box->isEnabled()) box->showPopup();
}

void TObjDefTimePage::takeChoice(QComboBox* box) {
    if (box->isHidden() || box->currentIndex() < 0) return;
    listChosen_ = true;
    if (box == ValCB) {
        setCellText(SteGrid, curRow_, 0, ValCB->currentText());
        if (ValCB->currentText() == u"aus" && SteGrid->columnCount() > 3)
            setCellText(SteGrid, curRow_, 3, QString());
    } else {
        setCellText(SteGrid, curRow_, 1, TagCB->currentText());
    }
}

std::optional<TIncompleteRow> TObjDefTimePage::FirstIncompleteRow() const {
    for (int row = 0; row < SteGrid->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < SteGrid->columnCount(); ++c) cells << cellText(SteGrid, row, c);
        const std::optional<TIncompleteRow> gap = IncompleteTimeRow(row, cells, !isMacro_);
        if (gap) return gap;
    }
    return std::nullopt;
}

bool TObjDefTimePage::CheckRows() {
    CommitOpenEditor();
    const std::optional<TIncompleteRow> gap = FirstIncompleteRow();
    if (!gap) return true;
    Q_EMIT WantsAttention();
    ShowErrorBox(gap->Text);
    moveTo(gap->Row, gap->Column);
    return false;
}

void TObjDefTimePage::setTabVisible(bool visible) {
    tabVisible_ = visible;
    Q_EMIT TabVisibilityChanged(visible);
}

void TObjDefTimePage::SetReadOnly(bool readOnly) {
    for (QWidget* w : {static_cast<QWidget*>(SteGrid), static_cast<QWidget*>(DelBtn),
                       static_cast<QWidget*>(DelAllBtn)})
        w->setEnabled(!readOnly);
}

void TObjDefTimePage::ensureRows(int rows) {
    if (SteGrid->rowCount() < rows) SteGrid->setRowCount(rows);
}

void TObjDefTimePage::SetupTimeTable(TPSObj& obj, char kind) {
    obj_ = &obj;
    if (!obj.TimT) obj.TimT = QStringList();
    SteGrid->setColumnWidth(0, kColumnWidths[0] + 30);
    isMacro_ = false;
    if (obj.HdwTyp > 1) return setTabVisible(false);
    const QString& typ = obj.Typ;
    if (kind != kArtStates && typ != u"Dimmer" && typ != u"TQW25k-Raumregler" && typ != u"Makro")
        return setTabVisible(false);
    const int did = deviceType(obj);
    if (IsWeatherSensor(did) || did == DeviceCode::AlarmDialer) return setTabVisible(false);

    QStringList values = statesOfTypeInfo(obj.OTypInfo);
    QString valueHeader = QStringLiteral("Wert");
    int columns = typ == u"EAGeraet" || typ == u"Licht" ? 4 : 3;
    bool gridShown = true;
    switch (did) {
        case DeviceCode::SwitchSocket:
        case DeviceCode::SurfaceSwitch:
        case DeviceCode::SurfaceSwitch4:
        case DeviceCode::DinRailSwitch:
        case DeviceCode::StandardReceiver:
            columns = 4;
            [[fallthrough]];
        case DeviceCode::FlushSwitch:
        case DeviceCode::LedPlugLight:
            valueHeader = QStringLiteral("ein/aus");
            break;
        case DeviceCode::SignalGenerator:
            gridShown = false;
            break;
        case DeviceCode::AwningShutterControl:
        case DeviceCode::ShutterControl:
            valueHeader = QStringLiteral("Wert");
            break;
        case DeviceCode::RoomController:
            columns = 3;
            values = RoomControllerValues();
            break;
        default:
            if (HasDeviceTrait(did, DeviceTrait::DimmingCommand)) {
                values = {QStringLiteral("aus")};
                for (int step = 1; step <= 16; ++step)
                    values << QStringLiteral("Stufe%1").arg(step);
                values << QStringLiteral("an");
            }
    }
    if (!obj.DevHandle.Get() && typ == u"Makro") {
        isMacro_ = true;
        SteGrid->setColumnWidth(0, 0);
    }
    SteGrid->setVisible(gridShown);
    DelBtn->setVisible(gridShown);
    DelAllBtn->setVisible(gridShown);
    setTabVisible(true);
    LoadGrid(obj, valueHeader, values, columns);
}

void TObjDefTimePage::LoadGrid(TPSObj& obj, const QString& valueHeading, const QStringList& values,
                               int columns) {
    obj_ = &obj;
    if (!obj.TimT) obj.TimT = QStringList();
    SteGrid->setColumnCount(columns);
    SteGrid->setHorizontalHeaderLabels({valueHeading, "Tag", "Uhrzeit", "Dauer"});
    ValCB->clear();
    ValCB->addItems(values);
    ResetTimeTableEditors();
    const QSignalBlocker quiet(SteGrid);
    const QStringList& lines = *obj.TimT;
    ensureRows(static_cast<int>(lines.size()) + 1);
    SteGrid->clearContents();
    const bool rc = IsRoomController(deviceType(obj));
    for (int row = 0; row < lines.size(); ++row) {
        const QString& line = lines.at(row);
        setCellText(SteGrid, row, 0, TimeValueShown(GetField(1, line), rc));
        for (int c = 1; c < 4; ++c) setCellText(SteGrid, row, c, GetField(c + 1, line));
    }
}

void TObjDefTimePage::StoreTimeTable(TPSObj& obj) const {
    QStringList lines;
    const bool rc = IsRoomController(deviceType(obj));
    for (int row = 0; row < SteGrid->rowCount(); ++row) {
        const QString line = TimeTableLine(
            cellText(SteGrid, row, 0), cellText(SteGrid, row, 1), cellText(SteGrid, row, 2),
            SteGrid->columnCount() > 3 ? cellText(SteGrid, row, 3) : QString(), rc);
        if (!line.isEmpty()) lines << line;
    }
    obj.TimT = lines;
}

void TObjDefTimePage::ResetTimeTableEditors() {
    for (QWidget* editor : cellEditors()) hideEditor(editor);
    curRow_ = 0;
    curCol_ = 0;
    const QSignalBlocker quiet(SteGrid);
    SteGrid->setCurrentCell(0, 0);
}

void TObjDefTimePage::moveTo(int row, int column) {
    if (row >= SteGrid->rowCount()) SteGrid->setRowCount(row + 1);
    if (SteGrid->currentRow() == row && SteGrid->currentColumn() == column)
        SteGridSelectCell(row, column);
    else
        SteGrid->setCurrentCell(row, column);
}

void TObjDefTimePage::SteGridSelectCell(int row, int column) {
    if (leaving_ || row < 0 || column < 0) return;
    DelBtn->setEnabled(SteGrid->rowCount() >= 2);
    // An editor still open on another cell gives its text to that cell first.
    for (QWidget* editor : cellEditors()) {
        if (!editor->isHidden()) leaveEditor(editor, false, false);
        hideEditor(editor);
    }
    if (isMacro_ && column == 0) {
        moveTo(row, 1);
        return;
    }
    curRow_ = row;
    curCol_ = column;
    listChosen_ = false;
    QWidget* editor = nullptr;
    const QString text = cellText(SteGrid, row, column);
    switch (column) {
        case 0: {
            const int at = IndexOfTimeValue(
                [this] {
                    QStringList items;
                    for (int i = 0; i < ValCB->count(); ++i) items << ValCB->itemText(i);
                    return items;
                }(),
                text);
            // An empty cell (or a value the list lacks) shows no item: only a choice writes.
            ValCB->setCurrentIndex(at);
            editor = ValCB;
            break;
        }
        case 1: {
            TagCB->setCurrentIndex(TagCB->findText(text));
            editor = TagCB;
            break;
        }
        case 2:
            ClockEdt->SetText(text == kSunriseText ? QStringLiteral("SA")
                              : text == kSunset    ? QStringLiteral("SU")
                                                   : text);
            editor = ClockEdt;
            break;
        case 3:
            if (cellText(SteGrid, row, 0) == u"aus") {
                ShowErrorBox(
                    QStringLiteral("Ausschalten für eine bestimmte Dauer wird nicht unterstützt"));
                return;
            }
            DauerEdt->SetText(text);
            editor = DauerEdt;
            break;
    }
    if (!editor) return;
    if (row == SteGrid->rowCount() - 1) {
        const QSignalBlocker quiet(SteGrid);
        SteGrid->setRowCount(row + 2);
    }
    // Laid over the cell as it lies once the grid has scrolled it into sight.
    const QModelIndex cell = SteGrid->model()->index(row, column);
    SteGrid->scrollTo(cell);
    editor->setGeometry(SteGrid->visualRect(cell));
    editor->show();
    editor->raise();
    // The time inputs take the typing; a list is only shown, so that the arrow keys still move
    // through the grid instead of changing its value. A click or Return drops it down.
    if (editor == ClockEdt || editor == DauerEdt) editor->setFocus();
}

namespace {
// Every hour, minute and second place filled with a digit.
bool fullyTyped(const QString& time) {
    if (time.size() != 8) return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!time.at(i).isDigit()) return false;
    return true;
}
}  // namespace

std::optional<std::pair<int, int>> TObjDefTimePage::leaveTime(TClockInpE* edit, bool duration,
                                                              bool byTab) {
    edit->ClearError();
    const QString typed = edit->Text();
    const int row = curRow_;
    const int column = duration ? 3 : 2;
    hideEditor(edit);
    if (!duration && typed.startsWith(QStringLiteral("SA"))) {
        setCellText(SteGrid, row, column, kSunriseText);
    } else if (!duration && typed.startsWith(QStringLiteral("SU"))) {
        setCellText(SteGrid, row, column, kSunset);
    } else if (typed == kBlankTime) {
        setCellText(SteGrid, row, column, QString());
    } else if (edit->Check() != 0 || !fullyTyped(typed)) {
        // Out of range or half typed: the cell keeps what it had.
        timeRefused_ = true;
        ShowErrorBox(QStringLiteral("Ungültige Uhrzeit"));
        return std::nullopt;
    } else {
        setCellText(SteGrid, row, column, typed);
    }
    edit->SetText(QString());
    if (duration) {
        if (byTab) return std::pair{row + 1, 0};
    } else if (SteGrid->columnCount() < 4) {
        return std::pair{row + 1, 0};
    } else if (byTab) {
        return std::pair{row, column + 1};
    }
    return std::nullopt;
}

void TObjDefTimePage::abandonTime(TClockInpE* edit) {
    if (leaving_ || edit->isHidden()) return;
    leaving_ = true;
    edit->ClearError();
    hideEditor(edit);
    edit->SetText(QString());
    leaving_ = false;
    SteGrid->setFocus(Qt::OtherFocusReason);
}

void TObjDefTimePage::leaveEditor(QWidget* editor, bool byTab, bool moveOn) {
    if (leaving_ || editor->isHidden()) return;
    // Hiding the editor moves the focus, which must not leave it a second time.
    leaving_ = true;
    const int row = curRow_;
    std::optional<std::pair<int, int>> next;
    if (editor == ValCB || editor == TagCB) {
        auto* box = static_cast<QComboBox*>(editor);
        takeChoice(box);
        hideEditor(box);
        if (byTab) next = std::pair{row, editor == ValCB ? 1 : 2};
    } else {
        next = leaveTime(static_cast<TClockInpE*>(editor), editor == DauerEdt, byTab);
    }
    leaving_ = false;
    // Tab from the last cell of a row without a time leaves the grid (the grid grows an empty row
    // below the last, so Tab would never leave it otherwise).
    if (moveOn && byTab && next && next->first > row && cellText(SteGrid, row, 2).isEmpty()) {
        FocusAfterGrid(SteGrid);
        return;
    }
    if (moveOn && next && next->second < SteGrid->columnCount()) moveTo(next->first, next->second);
}

namespace {
bool isReturn(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

bool TObjDefTimePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SteGrid->viewport()) {
        // The press on a cell chose it (the current cell changed); the release drops its list
        // down. The cell is the current one, not the one under the release: the grid may have
        // scrolled the chosen cell into sight in between. A click on the current cell whose edit
        // was ended opens its editor again.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressOnCell_ = mouse->button() == Qt::LeftButton &&
                           SteGrid->indexAt(mouse->position().toPoint()).isValid();
        } else if (event->type() == QEvent::MouseButtonRelease && pressOnCell_) {
            pressOnCell_ = false;
            const int row = SteGrid->currentRow(), column = SteGrid->currentColumn();
            if (row >= 0 && column >= 0) {
                if (!editingCell(row, column)) SteGridSelectCell(row, column);
                if (editingCell(row, column)) openList();
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == SteGrid) {
        // Return, F4, Alt+Down or Space on the grid edit the current cell: its list drops down,
        // its time input takes the typing; Return after a choice in the list ends the edit.
        // Return never closes the window.
        const int row = SteGrid->currentRow(), column = SteGrid->currentColumn();
        // Shift+Tab from the first cell leaves the grid backwards (the grid would wrap round to
        // its last cell, so Shift+Tab would never leave it).
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab && row <= 0 &&
            column <= (isMacro_ ? 1 : 0)) {
            focusNextPrevChild(false);
            return true;
        }
        if (isReturn(event) && editingCell(row, column) && listChosen_) {
            leaveEditor(editorOfColumn(column), false, false);
            return true;
        }
        if (OpensList(event)) {
            if (row >= 0 && column >= 0) {
                if (!editingCell(row, column)) SteGridSelectCell(row, column);
                openList();
            }
            return true;
        }
        // Escape gives up the list shown over the cell before it would close the window.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && editingCell(row, column) &&
            qobject_cast<QComboBox*>(editorOfColumn(column))) {
            hideEditor(editorOfColumn(column));
            return true;
        }
        // A letter chooses in the list shown over the cell instead of moving the grid.
        auto* box = qobject_cast<QComboBox*>(editorOfColumn(column));
        if (event->type() == QEvent::KeyPress && box && editingCell(row, column) &&
            static_cast<QKeyEvent*>(event)->text().trimmed().size() == 1 &&
            static_cast<QKeyEvent*>(event)->text().at(0).isPrint() &&
            !(static_cast<QKeyEvent*>(event)->modifiers() &
              (Qt::AltModifier | Qt::ControlModifier))) {
            openList();
            QApplication::sendEvent(box->view(), event);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* editor = qobject_cast<QWidget*>(watched);
    if (!editor || !cellEditors().contains(editor)) return QWidget::eventFilter(watched, event);
    if (FormFeedMovesOn && watched == ValCB && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QString(QChar(12))) {
        leaveEditor(ValCB, true, true);
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // Tab moves on to the next cell instead of leaving the grid.
        leaveEditor(editor, true, true);
        return true;
    }
    if (event->type() == QEvent::KeyPress) refusedKept_ = false;
    if (isReturn(event)) {
        // Return ends the cell's edit; the grid keeps the focus and the window stays open. A
        // refused time stays in its input to be put right, so that an Escape after the box gives
        // up only that time and not the whole window.
        timeRefused_ = false;
        leaveEditor(editor, false, false);
        if (timeRefused_) {
            refusedKept_ = true;
            editor->show();
            editor->setFocus(Qt::OtherFocusReason);
            return true;
        }
        SteGrid->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (editor == ClockEdt || editor == DauerEdt)) {
        // Escape gives up the time being typed: the cell keeps what it had. Passed on, it would
        // close the whole window, and the object editor's Escape throws away the whole session.
        abandonTime(static_cast<TClockInpE*>(editor));
        return true;
    }
    if (event->type() == QEvent::FocusOut && !editor->isHidden()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (auto* time = qobject_cast<TClockInpE*>(editor); time && refusedKept_ &&
                                                            reason != Qt::PopupFocusReason &&
                                                            reason != Qt::ActiveWindowFocusReason) {
            // The refused time was told once: left without a key it is given up, the cell
            // keeps what it had.
            refusedKept_ = false;
            leaving_ = true;
            time->ClearError();
            time->hide();
            time->SetText(QString());
            leaving_ = false;
            return QWidget::eventFilter(watched, event);
        }
        // A drop-down list opening, or the window losing its activation (a box, another
        // program), takes the focus for a while; that is no leaving. A click elsewhere ends the
        // edit where it is: the cell under that click is the one edited next.
        const auto* box = qobject_cast<QComboBox*>(editor);
        const bool listOpen = box && box->view()->isVisible();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !listOpen)
            leaveEditor(editor, false, false);
    }
    return QWidget::eventFilter(watched, event);
}

void TObjDefTimePage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    for (QWidget* editor : cellEditors()) editor->hide();
}

void TObjDefTimePage::DelBtnClick() {
    const int row = SteGrid->currentRow();
    if (row < 0 || row >= SteGrid->rowCount()) return;
    // An open editor gives its cell its text first and closes: left open, it would write into
    // the row that moves up under it.
    CommitOpenEditor();
    const QSignalBlocker quiet(SteGrid);
    for (int r = row; r + 1 < SteGrid->rowCount(); ++r)
        for (int c = 0; c < SteGrid->columnCount(); ++c)
            setCellText(SteGrid, r, c, cellText(SteGrid, r + 1, c));
    const int last = SteGrid->rowCount() - 1;
    for (int c = 0; c < SteGrid->columnCount(); ++c) setCellText(SteGrid, last, c, QString());
    if (SteGrid->rowCount() > kDesignRows) SteGrid->setRowCount(last);
}

void TObjDefTimePage::DelAllBtnClick() {
    const int answer = AskUser(QStringLiteral(" Einträge gelöscht, ist das richtig?\nWenn Sie "
                                              "jetzt auf OK klicken werden die Einträge gelöscht."),
                               QString(), BoxButtons::OkCancel, BoxIcon::Warning);
    if (answer != IdOk) return;
    ResetTimeTableEditors();
    const QSignalBlocker quiet(SteGrid);
    SteGrid->clearContents();
    SteGrid->setRowCount(kDesignRows);
}
