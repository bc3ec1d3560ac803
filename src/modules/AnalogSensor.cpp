// The measuring sensor dialog: channel names, address and display, and the value-range sections
// of the channel object's macro, listed from its program lines and edited in the menu editor.
#include "modules/AnalogSensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <climits>

#include "editing/MenuMacroDoor.h"
#include "editing/ObjectEditorDoor.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleTexts.h"
#include "view/CellGrid.h"
#include "view/ExtInp1.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/RadioGroup.h"

namespace {

// Followed by " 1" or " 2" in WorkAnwBtnClick, naming the bound that did not read.
constexpr char kBadColumn[] = "Ungültiges Zahlenformat in Spalte";
constexpr char kAnalogLearnPrompt[] = "Warte auf Adresse\nBitte legen Sie die neuen Batterien ein";
constexpr int kBoundLength = 8;
constexpr TModuleDialogForm kAnalogSensorForm = {"AnalogSensorF", "KWD Sensor", "modu2tke", true,
                                                 true};

QString cell(const QTableWidget* grid, int row, int column) {
    return CellText(grid, row, column);
}

// The menu editor's start on the value-range section of `obj` between the bounds of a grid row.
TMenuMacroStart rangeSection(const TPSObj& obj, const QString& from, const QString& to) {
    // Both bounds are cut to their first kBoundLength characters, so "12.345678" goes to the
    // editor as "12.34567". Editing and deleting a section use the same start.
    return {.EditObj = obj.Handle,
            .EditMode = kMenuMacroRangeSection,
            .RangeFrom = from.left(kBoundLength),
            .RangeTo = to.left(kBoundLength)};
}

}  // namespace

// Plain routines ---------------------------------------------------------------------------------

bool IsRangeHeader(const QString& line) {
    // Characters 3 to 5 of the line; a shorter line gives a shorter text and never matches.
    return line.mid(2, 3) == u"%SA";
}

// The kind is the two characters from position 7; position 6 is not checked.
bool IsStateSectionHeader(const QString& line, const QString& kind) {
    return line.mid(2, 3) == u"%SB" && line.mid(6, 2) == kind;
}

// One row for each header, in program order, as [VW value, BW value], that is [from, to].
QList<QStringList> RangeRowsOf(const QStringList& pgm) {
    QList<QStringList> rows;
    for (const QString& line : pgm)
        if (IsRangeHeader(line))
            rows.append({GetKeyValue(QStringLiteral("VW:"), line),
                         GetKeyValue(QStringLiteral("BW:"), line)});
    return rows;
}

// A comma is taken as the decimal point, so " 1,5 " reads as 1.5; an empty or unreadable text
// gives no value.
std::optional<double> ReadBound(const QString& text) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || t.isEmpty()) return std::nullopt;
    return value;
}

// A bubble sort on the lower bound with more passes than it needs. Only a strictly greater bound
// swaps, so equal bounds keep their order. A row whose lower bound does not read is never swapped
// and splits the sort: [5, "", 3] stays as it is, and the empty row appended last stays last.
void SortRangeRows(QList<QStringList>& rows) {
    const auto lower = [&rows](int r) { return ReadBound(rows[r].value(0)); };
    for (int pass = 0; pass <= rows.size() + 1; ++pass)
        for (int r = 1; r < rows.size(); ++r) {
            const std::optional<double> above = lower(r - 1), here = lower(r);
            if (above && here && *above > *here) rows.swapItemsAt(r - 1, r);
        }
}

// The window --------------------------------------------------------------------------------------

TAnalogSensorF::TAnalogSensorF(QWidget* parent) : TModuleDialog(kAnalogSensorForm, parent) {
    makeSensorParts("NewBattBtn", QStringLiteral("&Neue Batterien"));
    // NewBattBtn is the learn button that makeSensorParts made.
    NewBattBtn = learnBtn_;
    ChannelCB = named(new QComboBox(this), "ChannelCB");
    // Index 0 is temperature and index 1 humidity; ChannelCBChange sets the unit label from this
    // index.
    ChannelCB->addItems({QStringLiteral("Temperatur"), QStringLiteral("Luftfeuchtigkeit")});
    EinheitLb = named(new QLabel(QStringLiteral("°C"), this), "EinheitLb");
    Darstellungsart =
        named(new TRadioGroup(QStringLiteral("Darstellungsart"),
                              {QStringLiteral("Zahlenfenster"), QStringLiteral("Balken")}, this),
              "Darstellungsart");
    BalkenPnl = named(new TBarPanel(this, -999, 2000, INT_MIN, INT_MAX), "BalkenPnl");
    // Whole rows are selected and cells cannot be typed into, so bounds change only through the
    // range buttons and the menu editor.
    SteGrid = named(MakeCellGrid(this, {QStringLiteral("von"), QStringLiteral("bis")}, {80, 80}, 1),
                    "SteGrid");
    SteGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SteGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SteGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SteGrid->setMinimumHeight(150);
    FloatInpVon = named(new TFloatInp(this), "FloatInpVon");
    FloatInpBis = named(new TFloatInp(this), "FloatInpBis");
    WorkAnwBtn = plainButton("WorkAnwBtn", QStringLiteral("&Bereich bearbeiten"));
    NewRangeBtn = plainButton("NewRangeBtn", QStringLiteral("N&euer Bereich"));
    DelRangeBtn = plainButton("DelRangeBtn", QStringLiteral("Bereich &löschen"));
    MakroBtn = plainButton("MakroBtn", QStringLiteral("&Makro "));

    // ModulPnl: the module, its picture, the state panels and the channel choice.
    QGridLayout* head = nullptr;
    // Also hands back the head's grid layout, to which rows 3 and 4 are added below.
    QGroupBox* modulPnl = sensorHeadPanel(3, &head);
    auto* states = new QHBoxLayout;
    states->addWidget(BattPnl);
    states->addWidget(TimeoutPnl);
    head->addLayout(states, 3, 0, 1, 2);
    head->addWidget(ChannelCB, 4, 0);
    auto* unit = new QHBoxLayout;
    unit->addWidget(new QLabel(QStringLiteral("Werte in"), modulPnl));
    unit->addWidget(EinheitLb);
    unit->addStretch();
    head->addLayout(unit, 4, 1);

    QGroupBox* panel5 = namesPanel();

    auto* panel1 = named(new QGroupBox(this), "Panel1");
    auto* fields = new QGridLayout(panel1);
    adressLb_ = new QLabel(QStringLiteral("Adresse"), panel1);
    AddCaptionRow(fields, 0, QStringLiteral("Standort"), StandortEdt, 2);
    fields->addWidget(adressLb_, 1, 0);
    fields->addWidget(AdressEdt, 1, 1);
    fields->addWidget(AdressEditCB, 1, 2);
    fields->addWidget(NewBattBtn, 2, 1);
    AddCaptionRow(fields, 3, QStringLiteral("LAN-Index"), LANIdxCB);
    fields->addWidget(new QLabel(QStringLiteral("Notiz"), panel1), 4, 0, Qt::AlignTop);
    fields->addWidget(Memo1, 4, 1, 1, 2);
    fields->addWidget(Darstellungsart, 5, 0, 1, 2);
    fields->addWidget(BalkenPnl, 5, 2);

    auto* ranges = new QGroupBox(QStringLiteral("Wertebereiche"), this);
    auto* rangeLayout = new QGridLayout(ranges);
    rangeLayout->addWidget(SteGrid, 0, 0, 1, 4);
    rangeLayout->addWidget(new QLabel(QStringLiteral("von"), ranges), 1, 0);
    rangeLayout->addWidget(FloatInpVon, 1, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("bis"), ranges), 1, 2);
    rangeLayout->addWidget(FloatInpBis, 1, 3);
    rangeLayout->addWidget(NewRangeBtn, 2, 0, 1, 2);
    rangeLayout->addWidget(WorkAnwBtn, 2, 2, 1, 2);
    rangeLayout->addWidget(DelRangeBtn, 3, 0, 1, 2);
    rangeLayout->addWidget(MakroBtn, 3, 2, 1, 2);

    arrangeButtonRow({}, {HelpBtn, OKBtn});
    QBoxLayout* left = Stack(new QVBoxLayout, {modulPnl, panel5, panel1});
    QBoxLayout* right = Stack(new QVBoxLayout, {{ranges, 1}, ButtonRow});
    QBoxLayout* columns = Stack(new QHBoxLayout, {left, {right, 1}});
    Stack(new QVBoxLayout(this), {{columns, 1}, StatusBar});

    // The bar panel is shown only for display kind 1 (bar); DarstellungsartClick and LoadRanges
    // keep this in step.
    BalkenPnl->setVisible(Darstellungsart->ItemIndex() == 1);

    connect(ChannelCB, &QComboBox::activated, this, &TAnalogSensorF::ChannelCBChange);
    connect(NewBattBtn, &QPushButton::clicked, this, &TAnalogSensorF::NewBattBtnClick);
    connect(Darstellungsart, &TRadioGroup::Click, this, &TAnalogSensorF::DarstellungsartClick);
    connect(SteGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // The row can be -1 when the grid has no current cell; WorkAnwBtnClick checks the range
        // before it reads.
        SelRow = row;  // SteGridSelectCell
        SelCol = column;
    });
    // SteGridTopLeftChanged: the dialog's selection goes back to the first range (the grid is
    // not moved, or it could never be scrolled).
    connect(SteGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        SteGrid->clearSelection();
        SelRow = 0;
        SelCol = 0;
    });
    // A double click on a row does the same as the edit button.
    connect(SteGrid, &QTableWidget::cellDoubleClicked, this, [this] { WorkAnwBtnClick(); });
    connect(WorkAnwBtn, &QPushButton::clicked, this, [this] { WorkAnwBtnClick(); });
    ConnectClicks(this, {{NewRangeBtn, &TAnalogSensorF::NewRangeBtnClick},
                         {DelRangeBtn, &TAnalogSensorF::DelRangeBtnClick},
                         {MakroBtn, &TAnalogSensorF::MakroBtnClick}});
}

void TAnalogSensorF::SetupForType(bool readOnly, int16_t typeCode) {
    // TypeCode is set before LoadRanges, which reads it to decide whether an address is shown.
    TypeCode = typeCode;
    setupHead(readOnly);
    Channel = 0;
    ChannelCB->setCurrentIndex(0);
    LoadRanges();
    SelRow = SelCol = 0;
    // The channel choice appears only for the temperature-and-humidity sensor, and the address
    // widgets are hidden only for the fill-level meter.
    ChannelCB->setVisible(typeCode == DeviceCode::TempHumiditySensor);
    const bool address = typeCode != DeviceCode::FillLevelMeter;
    for (QWidget* w : {static_cast<QWidget*>(AdressEdt), static_cast<QWidget*>(adressLb_),
                       static_cast<QWidget*>(NewBattBtn), static_cast<QWidget*>(AdressEditCB)})
        w->setVisible(address);
}

void TAnalogSensorF::setRows(const QList<QStringList>& rows) {
    // A row shorter than two texts fills its missing cells with empty text.
    SteGrid->clearContents();
    SteGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 2; ++c) SetCellText(SteGrid, r, c, rows[r].value(c));
}

// The grid read back as [from, to] pairs, the empty last row included.
QList<QStringList> TAnalogSensorF::RangeRows() const {
    QList<QStringList> rows;
    for (int r = 0; r < SteGrid->rowCount(); ++r)
        rows.append({cell(SteGrid, r, 0), cell(SteGrid, r, 1)});
    return rows;
}

void TAnalogSensorF::selectRow(int row) {
    // A row outside the grid leaves the selection as it was.
    if (row < 0 || row >= SteGrid->rowCount()) return;
    SteGrid->setCurrentCell(row, 0);
    SelRow = row;
    SelCol = 0;
}

// Fills the dialog from the object of the current channel. Rights only disable widgets here and
// never enable them again.
void TAnalogSensorF::LoadRanges() {
    loadCommon();
    const TPSObj* o = Obj.Get();
    if (!o) return;
    Darstellungsart->SetItemIndex(o->RGBoxI);
    BalkenPnl->Load(*o);
    BalkenPnl->setVisible(Darstellungsart->ItemIndex() == 1);
    // Only types with an address show the device address.
    if (TypeCode != DeviceCode::FillLevelMeter)
        if (const TDevice* dev = channelDevice()) showAddress(dev->DAdr);
    QList<QStringList> rows = RangeRowsOf(o->Pgm);
    // The empty row appended before sorting is the slot NewRangeBtnClick fills.
    rows.append({QString(), QString()});
    SortRangeRows(rows);
    setRows(rows);
    // A macro lock stops all range editing and the object name; otherwise a lock on object
    // settings stops only the macro button.
    if (IsLocked(Rights::Macros)) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{SteGrid, FloatInpVon, FloatInpBis, NewRangeBtn,
                                             WorkAnwBtn, DelRangeBtn, MakroBtn, ObjNamEdt})
            w->setEnabled(false);
    } else if (IsLocked(Rights::ObjectSettings)) {
        MakroBtn->setEnabled(false);
    }
    if (IsLocked(Rights::ModuleWindows | Rights::ModuleConfig))
        for (QWidget* w : std::initializer_list<QWidget*>{LANIdxCB, ObjNamEdt, ModNamEdt, Memo1,
                                                          StandortEdt, ChannelCB})
            w->setEnabled(false);
    if (IsLocked(Rights::SymbolsViews))
        for (QWidget* w : std::initializer_list<QWidget*>{BalkenPnl->ZVon, BalkenPnl->ZBis,
                                                          BalkenPnl->GgeFarbCBox, ObjBezEdt})
            w->setEnabled(false);
}

void TAnalogSensorF::SortRangeGrid() {
    QList<QStringList> rows = RangeRows();
    SortRangeRows(rows);
    setRows(rows);
}

// True when there is no object. False only when checkCommon refuses the name or address, and then
// nothing is stored. A bar range that does not read stores 0 to 100 and shows an error, but still
// gives true.
bool TAnalogSensorF::StoreChannel() {
    TPSObj* o = Obj.Get();
    if (!o) return true;
    TDeviceAddress address;
    if (!checkCommon(address)) return false;
    QList<TDevice*> devices{firstDevice()};
    // The second device is stored too when the edited object has more than one.
    if (edited().Alive() && edited()->Devices.size() > 1) devices << edited()->Devices[1].Get();
    storeCommon(address, devices);
    TypeInfoFromSymbol(*o);
    // No selection (-1) is stored as 0.
    o->RGBoxI = static_cast<int16_t>(std::max(0, Darstellungsart->ItemIndex()));
    if (const auto bounds = BalkenPnl->Bounds()) {
        o->GgeFrom = bounds->first;
        o->GgeTo = bounds->second;
    } else {
        o->GgeFrom = 0;
        o->GgeTo = 100;
        ShowErrorBox(kBadNumber);
    }
    o->GgeCol = static_cast<int16_t>(std::max(0, BalkenPnl->GgeFarbCBox->currentIndex()));
    return true;
}

bool TAnalogSensorF::ChannelChange() {
    StatusBar->clearMessage();
    // The old channel's values are stored before Channel changes, and Channel is set before
    // LoadRanges, so the load shows the newly chosen channel.
    if (!StoreChannel()) return false;
    Channel = ChannelCB->currentIndex();
    LoadRanges();
    return true;
}

void TAnalogSensorF::ChannelCBChange() {
    if (!ChannelChange()) {
        // The channel stays: its name or address must be put right first.
        ChannelCB->setCurrentIndex(Channel);
        return;
    }
    // Index 1 (humidity) shows "%", and any other index "°C".
    EinheitLb->setText(ChannelCB->currentIndex() == 1 ? QStringLiteral("%") : QStringLiteral("°C"));
}

void TAnalogSensorF::NewBattBtnClick() {
    relearn(QString::fromUtf8(kAnalogLearnPrompt), 2);
}

void TAnalogSensorF::DarstellungsartClick() {
    BalkenPnl->setVisible(Darstellungsart->ItemIndex() == 1);
}

// Both bounds must read before the editor opens. When the editor was shown, the bounds it hands
// back replace the row's, and the grid is sorted again. False on every refusal, which
// NewRangeBtnClick uses to undo.
bool TAnalogSensorF::WorkAnwBtnClick() {
    const TPSObj* o = Obj.Get();
    if (!o || SelRow < 0 || SelRow >= SteGrid->rowCount()) return false;
    const QString from = cell(SteGrid, SelRow, 0), to = cell(SteGrid, SelRow, 1);
    if (!ReadBound(from)) {
        ShowErrorBox(QString::fromUtf8(kBadColumn) + QStringLiteral(" 1"));
        return false;
    }
    if (!ReadBound(to)) {
        ShowErrorBox(QString::fromUtf8(kBadColumn) + QStringLiteral(" 2"));
        return false;
    }
    const TMenuMacroEnd end = OpenMenuMacroEditor(this, rangeSection(*o, from, to));
    if (!end.Shown) return false;
    SetCellText(SteGrid, SelRow, 0, end.RangeFrom);
    SetCellText(SteGrid, SelRow, 1, end.RangeTo);
    SortRangeGrid();
    return true;
}

void TAnalogSensorF::NewRangeBtnClick() {
    // The range goes into the empty last row; there always is one.
    int last = SteGrid->rowCount() - 1;
    // Example: rows ["0","10"] and ["",""] give last = 1, which is empty and is used as it is; a
    // filled last row or an empty grid adds a row first.
    if (last < 0 || !cell(SteGrid, last, 0).isEmpty() || !cell(SteGrid, last, 1).isEmpty()) {
        SteGrid->setRowCount(++last + 1);
    }
    SetCellText(SteGrid, last, 0, FloatInpVon->text());
    SetCellText(SteGrid, last, 1, FloatInpBis->text());
    SelRow = last;
    if (!WorkAnwBtnClick()) {
        // Bounds that do not read leave no row behind.
        SetCellText(SteGrid, last, 0, QString());
        SetCellText(SteGrid, last, 1, QString());
        return;
    }
    FloatInpVon->clear();
    FloatInpBis->clear();
    // A fresh empty row after success keeps an empty slot at the end.
    SteGrid->setRowCount(SteGrid->rowCount() + 1);
}

void TAnalogSensorF::DelRangeBtnClick() {
    const TPSObj* o = Obj.Get();
    // Takes the grid's current row, not SelRow, and then brings SelRow into line with it.
    const int row = SteGrid->currentRow();
    if (!o || row < 0) return;
    SelRow = row;
    const QString from = cell(SteGrid, row, 0), to = cell(SteGrid, row, 1);
    if (from.isEmpty() && to.isEmpty()) return;  // the empty row holds no section
    // The grid changes only once the section has been removed from the macro.
    if (!DeleteMenuMacroSection(rangeSection(*o, from, to))) return;
    // With a single row the row is blanked rather than removed, so the grid always keeps one row.
    if (SteGrid->rowCount() < 2) {
        SetCellText(SteGrid, 0, 0, QString());
        SetCellText(SteGrid, 0, 1, QString());
    } else {
        SteGrid->removeRow(row);
    }
    // The selection moves up one row: deleting row 3 selects row 2, and deleting row 0 keeps row
    // 0.
    if (SelRow >= 1) --SelRow;
    selectRow(SelRow);
}

void TAnalogSensorF::MakroBtnClick() {
    // Stores first, so the macro page starts from the dialog's values, and reloads afterwards so
    // the grid shows the program as the page left it.
    if (!StoreChannel()) return;
    if (TPSObj* o = Obj.Get()) openMacroPage(*o);
    LoadRanges();
}

// StoreChannel runs first, so a refused channel check stops the module name from being stored as
// well.
bool TAnalogSensorF::StoreData() {
    // The channel's checks before the name goes into the copy: a refused OK applies nothing.
    return StoreChannel() && storeModuleName();
}
