// The thermostat dialog: its lists and week grid, the values it marks as changed when a list is
// left, the end-of-absence panel, the copy of the record it hands back and the telegrams its OK
// sends.
#include "view/TQWWin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/CatalogueText.h"
#include "model/Colors.h"
#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/TimeSlots.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/CellGrid.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

// These numbers are the indices of ModusCB (Auto 0, Manuell 1, Dauer_lang 2, Dauer_kurz 3).
// Data.Mode uses the same numbers.
constexpr int kModeHoliday = 2;  // "Dauer_lang": absent until a date
constexpr int kModeParty = 3;    // "Dauer_kurz": absent until a time

// With one header row and one header column added, the grid has 8 rows and 5 columns.
constexpr int kGridDays = 7;
constexpr int kGridTimes = 4;

// The entry of the week program shown in a grid cell (rows 1..7, columns 1..4).
int entryOfCell(int col, int row) {
    // The entries go four to a day, row by row. Monday's columns 1 to 4 are entries 0 to 3, and
    // Sunday's column 4 is entry 27.
    return 4 * (row - 1) + (col - 1);
}

// 570 minutes gives "09:30" when the separator is ":".
QString hhmm(int minuteOfDay) {
    return IntToZeroPadded(minuteOfDay / 60, 2) + FmtSettings.TimeSeparator +
           IntToZeroPadded(minuteOfDay % 60, 2);
}

QStringList tempTexts(double from, double to) {
    QStringList out;
    // The texts go in half-degree steps with both ends included; 6.0 to 30.0 gives 49 texts. The
    // lists and the lookups in LoadFromObject use the same TQWTempText, so findText matches only
    // values on a listed step.
    for (int half = static_cast<int>(from * 2); half <= static_cast<int>(to * 2); ++half)
        out << TQWTempText(half / 2.0);
    return out;
}

// Without auto-fill the Window colour would not paint the label's background.
void setFill(QWidget* w, int32_t bgr) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ColorFromBGR(bgr));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void markRed(QComboBox* list, bool red) {
    QPalette pal = list->palette();
    // When not red, the application's text colour comes back. Both roles are set because a combo
    // box may draw its current text with either.
    const QColor c = red ? ColorFromBGR(kRed) : QGuiApplication::palette().color(QPalette::Text);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    list->setPalette(pal);
}

QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& items) {
    auto* cb = named(new QComboBox(parent), name);
    // A non-editable list allows only listed texts, which the findText lookups and the exit
    // handlers rely on.
    cb->setEditable(false);
    cb->addItems(items);
    return cb;
}
}  // namespace

QString TQWTempText(double value) {
    return FloatToStrF(value, TFloatFormat::Fixed, 15, 1);
}

// A slot counts ten-minute steps, so 51 gives "08:30". Negative slots, kNoTimeSlot and anything
// above it give an empty text, which shows as an empty cell.
QString SlotText(int slot) {
    if (slot < 0 || slot >= kNoTimeSlot) return QString();
    return hhmm(slot * 10);
}

QStringList DayTimeTexts(int minutes) {
    QStringList out;
    // A step of 30 gives 48 texts, "00:00" to "23:30"; a step of 10 gives 144.
    for (int m = 0; m < 24 * 60; m += minutes) out << hhmm(m);
    return out;
}

QString PartyEndPreselection(TDateTime now) {
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(now, h, m, s, ms);
    // Late in the evening the next half past lies after midnight.
    return hhmm(((h + 1) % 24) * 60 + 30);
}

// Only the editable values and their states are copied. Fields not listed here, such as
// ActualTemp, WindowState and LastRequest, keep the device's values.
void CopyBackTQWEdits(const TTQWData& edited, TTQWData& live) {
    live.SetTemp = edited.SetTemp;
    live.ComfortTemp = edited.ComfortTemp;
    live.LoweringTemp = edited.LoweringTemp;
    live.WindowTemp = edited.WindowTemp;
    live.Mode = edited.Mode;
    live.AbsentEnd1 = edited.AbsentEnd1;
    live.AbsentEnd2 = edited.AbsentEnd2;
    live.WeekSlots = edited.WeekSlots;
    live.ComfortState = edited.ComfortState;
    live.LoweringState = edited.LoweringState;
    live.WindowTempState = edited.WindowTempState;
    live.SetTempState = edited.SetTempState;
    live.ModeState = edited.ModeState;
}

// Each value the user left as it was loaded takes the live record's value and state instead. If
// the comfort temperature was loaded as 21.0 and the device now reports 22.0, an untouched list
// gives 22.0, while a chosen 20.0 stays.
void KeepUneditedTQWValues(TTQWData& edited, const TTQWData& loaded, const TTQWData& live) {
    const auto keepLive = [](auto& value, auto loadedValue, auto liveValue, uint8_t& state,
                             uint8_t liveState) {
        // The test is against the loaded value, not the live one, so a value changed in the dialog
        // is kept even when the device meanwhile reports that same value.
        if (value != loadedValue) return;
        value = liveValue;
        state = liveState;
    };
    keepLive(edited.ComfortTemp, loaded.ComfortTemp, live.ComfortTemp, edited.ComfortState,
             live.ComfortState);
    keepLive(edited.LoweringTemp, loaded.LoweringTemp, live.LoweringTemp, edited.LoweringState,
             live.LoweringState);
    keepLive(edited.WindowTemp, loaded.WindowTemp, live.WindowTemp, edited.WindowTempState,
             live.WindowTempState);
    // The mode goes with its end of absence.
    if (edited.Mode == loaded.Mode && edited.AbsentEnd1 == loaded.AbsentEnd1 &&
        edited.AbsentEnd2 == loaded.AbsentEnd2) {
        edited.Mode = live.Mode;
        edited.ModeState = live.ModeState;
        edited.AbsentEnd1 = live.AbsentEnd1;
        edited.AbsentEnd2 = live.AbsentEnd2;
    }
    // The set temperature goes by its state rather than its value, because the dialog holds the
    // chosen value apart in NewSetTemp.
    if (edited.SetTempState != TQWState::Changed) {
        edited.SetTemp = live.SetTemp;
        edited.SetTempState = live.SetTempState;
    }
    // Week entries are compared by Slot only; an unchanged one takes the whole live entry, its
    // state included.
    for (size_t k = 0; k < edited.WeekSlots.size(); ++k)
        if (edited.WeekSlots[k].Slot == loaded.WeekSlots[k].Slot)
            edited.WeekSlots[k] = live.WeekSlots[k];
}

// ---- Creation ------------------------------------------------------------------------------

TTQWWinF::TTQWWinF(TTQWWinHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      host_(host) {
    setObjectName(QStringLiteral("TQWWinF"));
    // The dialog has no title bar, so this raised panel is its only visible border.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* main = new QVBoxLayout(frame);

    ObjNamLb = named(new QLabel(frame), "ObjNamLb");
    main->addWidget(ObjNamLb);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Temp. °C"), frame), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Modus"), frame), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Ist-Temperatur °C"), frame), 0, 2);
    QStringList setTemps{QStringLiteral("Off"), QStringLiteral("On")};
    // "Off" and "On" take indices 0 and 1, ahead of 6.0 to 30.0; SollTempCBExit turns them into
    // 5.5 and 30.5.
    setTemps << tempTexts(6.0, 30.0);
    SollTempCB = dropDownList(frame, "SollTempCB", setTemps);
    ModusCB = dropDownList(frame, "ModusCB",
                           {QStringLiteral("Auto"), QStringLiteral("Manuell"),
                            QStringLiteral("Dauer_lang"), QStringLiteral("Dauer_kurz")});
    IstTempPnl = named(new QLabel(frame), "IstTempPnl");
    IstTempPnl->setFrameShape(QFrame::Panel);
    IstTempPnl->setFrameShadow(QFrame::Sunken);
    IstTempPnl->setAlignment(Qt::AlignCenter);
    top->addWidget(SollTempCB, 1, 0);
    top->addWidget(ModusCB, 1, 1);
    top->addWidget(IstTempPnl, 1, 2);
    main->addLayout(top);

    KofferPnl = named(new QFrame(frame), "KofferPnl");
    KofferPnl->setFrameShape(QFrame::Panel);
    DateTimePicker = named(new QDateEdit(KofferPnl), "DateTimePicker");
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The half-hour list always contains the text PartyEndPreselection gives.
    KoffTimeCB = dropDownList(KofferPnl, "KoffTimeCB", DayTimeTexts(30));
    auto* kofferButtons = new TButtonRow(
        KofferPnl, {{QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OKKoffBtn", &OKKoffBtn},
                    {QDialogButtonBox::RejectRole, QStringLiteral("&Abbruch"), "CancelKoffBtn",
                     &CancelKoffBtn}});
    kofferButtons->KeepCreationOrder();
    Stack(new QHBoxLayout(KofferPnl), {DateTimePicker, KoffTimeCB, kofferButtons});
    KofferPnl->hide();
    main->addWidget(KofferPnl);

    MorePnl = named(new QWidget(frame), "MorePnl");
    auto* more = new QVBoxLayout(MorePnl);
    more->setContentsMargins(0, 0, 0, 0);
    more->addWidget(
        new QLabel(QStringLiteral("Komfort-T.     Absenk-T.     Fenster-T. °C"), MorePnl));
    KomfTempCB = dropDownList(MorePnl, "KomfTempCB", tempTexts(15.0, 30.0));
    AbsTempCB = dropDownList(MorePnl, "AbsTempCB", tempTexts(6.0, 21.5));
    FensTempCB = dropDownList(MorePnl, "FensTempCB", tempTexts(8.0, 30.0));
    more->addLayout(Stack(new QHBoxLayout, {KomfTempCB, AbsTempCB, FensTempCB}));
    more->addWidget(new QLabel(QStringLiteral("Zeiten für Komfort-Temperatur"), MorePnl));
    SteGrid = named(new QTableWidget(kGridDays + 1, kGridTimes + 1, MorePnl), "SteGrid");
    SteGrid->horizontalHeader()->hide();
    SteGrid->verticalHeader()->hide();
    SteGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SteGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrow keys move through the week; Tab goes on to the window's next field.
    SteGrid->setTabKeyNavigation(false);
    SteGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SteGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    more->addWidget(SteGrid);
    PgmAktPnl = named(new QLabel(MorePnl), "PgmAktPnl");
    PgmAktPnl->setFrameShape(QFrame::Panel);
    PgmAktPnl->setFrameShadow(QFrame::Sunken);
    PgmAktPnl->setMinimumWidth(24);
    ReduceBtn = named(new QToolButton(MorePnl), "ReduceBtn");
    ReduceBtn->setArrowType(Qt::UpArrow);
    more->addLayout(Stack(new QHBoxLayout, {{PgmAktPnl, 1}, ReduceBtn}));
    MorePnl->hide();
    main->addWidget(MorePnl);

    ShowMoreBtn = named(new QToolButton(frame), "ShowMoreBtn");
    ShowMoreBtn->setArrowType(Qt::DownArrow);
    ShowMoreBtn->setToolTip(QStringLiteral("Mehr Daten"));
    // This window has cancel before OK.
    auto* row = new TButtonRow(
        frame, {{QDialogButtonBox::RejectRole, QStringLiteral("&Abbruch"), "CancelBtn", &CancelBtn},
                {QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OKBtn", &OKBtn}});
    row->UseLayout(QDialogButtonBox::GnomeLayout);
    main->addLayout(Stack(new QHBoxLayout, {ShowMoreBtn, {row, 1}}));

    // The grid's in-place time editor floats over the cell being edited.
    HeatTimeCB =
        dropDownList(this, "HeatTimeCB", QStringList{QStringLiteral(" ")} + DayTimeTexts(10));
    // The editor stays hidden until a cell is chosen. Its first entry, " ", is the blank: it is
    // trimmed to an empty cell, which OK reads as no time.
    HeatTimeCB->hide();

    // A choice in these lists reaches Data only when the list is left, which the filter detects
    // from its focus loss; no change signal of theirs is connected.
    for (QComboBox* list : {SollTempCB, ModusCB, KomfTempCB, AbsTempCB, FensTempCB, HeatTimeCB})
        list->installEventFilter(this);
    // activated fires only for the user's choice, so setCurrentIndex from LoadFromObject or
    // CancelKoffBtnClick does not open the end panel.
    connect(ModusCB, &QComboBox::activated, this, &TTQWWinF::ModusCBChange);
    ConnectClicks(this, {{ShowMoreBtn, &TTQWWinF::ShowMoreBtnClick},
                         {ReduceBtn, &TTQWWinF::ReduceBtnClick},
                         {OKKoffBtn, &TTQWWinF::OKKoffBtnClick},
                         {CancelKoffBtn, &TTQWWinF::CancelKoffBtnClick},
                         {OKBtn, &TTQWWinF::OKBtnClick},
                         {CancelBtn, &TTQWWinF::CancelBtnClick}});
    SteGrid->installEventFilter(this);
    // The signal gives row then column; SteGridSelectCell takes column then row.
    connect(SteGrid, &QTableWidget::cellClicked, this,
            [this](int row, int col) { SteGridSelectCell(col, row); });
    // Picking an entry writes the cell at once, trimmed so the blank clears it. The editor stays
    // open until it is left.
    connect(HeatTimeCB, &QComboBox::activated, this, [this] {
        if (auto* cell = SteGrid->item(EditRow, EditCol))
            cell->setText(HeatTimeCB->currentText().trimmed());
    });
    FormCreate();
}

void TTQWWinF::FormCreate() {
    // The grid: times in columns 1 to 4, the days Monday to Sunday in rows 1 to 7.
    const QStringList heads{QString(), QStringLiteral("von"), QStringLiteral("bis"),
                            QStringLiteral("von"), QStringLiteral("bis")};
    using namespace CatalogueText;
    const int days[] = {W_Montag,  W_Dienstag, W_Mittwoch, W_Donnerstag,
                        W_Freitag, W_Samstag,  W_Sonntag};
    const QBrush fixed = palette().brush(QPalette::Button);
    for (int row = 0; row <= kGridDays; ++row) {
        for (int col = 0; col <= kGridTimes; ++col) {
            auto* cell = new QTableWidgetItem;
            if (row == 0) cell->setText(heads[col]);
            if (col == 0 && row > 0) cell->setText(LoadStr(days[row - 1]));
            // The header row and the day column can't be selected and take the button colour, so
            // only the 28 time cells take the editor.
            if (row == 0 || col == 0) {
                cell->setFlags(Qt::ItemIsEnabled);
                cell->setBackground(fixed);
            } else {
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            SteGrid->setItem(row, col, cell);
        }
    }
    SteGrid->verticalHeader()->setDefaultSectionSize(SteGrid->fontMetrics().height() + 6);
    SteGrid->resizeColumnsToContents();
    // The fixed size is the sum of the rows and columns plus both frames, so the whole week fits
    // with the scroll bars switched off. Each column is at least 56 pixels wide.
    int h = 2 * SteGrid->frameWidth();
    for (int row = 0; row <= kGridDays; ++row) h += SteGrid->rowHeight(row);
    SteGrid->setFixedHeight(h);
    int w = 2 * SteGrid->frameWidth();
    for (int col = 0; col <= kGridTimes; ++col) {
        SteGrid->setColumnWidth(col, std::max(SteGrid->columnWidth(col), 56));
        w += SteGrid->columnWidth(col);
    }
    SteGrid->setFixedWidth(w);
    setFill(PgmAktPnl, kLime);
    adjustSize();
    // MorePnl is still hidden here, so this is the reduced height; showEvent measures it again
    // once styles have settled.
    BaseHeight = static_cast<int16_t>(height());
}

// The result points into the device's own record, not a copy. It is null without an object,
// without a device, or for a device without a thermostat record.
TTQWData* TTQWWinF::liveRecord() const {
    const TPSObj* obj = Obj.Get();
    if (!obj) return nullptr;
    const TDevice* device = obj->DevHandle.Get();
    return device ? device->TQWData() : nullptr;
}

// ---- Loading -------------------------------------------------------------------------------

void TTQWWinF::LoadFromObject(const PPSObj& obj) {
    // 1. The object.
    Obj = obj;
    TPSObj* o = obj.Get();
    if (!o) return;
    ObjNamLb->setText(o->OBez);
    // 2. The set temperature from the run, written into the record before it is copied.
    NewSetTemp = host_.ThermostatValue(*o);
    // A value that is not on the list, such as 21.3, leaves the list without a current entry
    // (index -1).
    SollTempCB->setCurrentIndex(SollTempCB->findText(TQWTempText(NewSetTemp)));
    if (TTQWData* live = liveRecord()) {
        // The live record takes the run's set temperature first, so the copy in Data and the
        // device agree on it.
        live->SetTemp = static_cast<float>(NewSetTemp);
        Data = *live;
    } else {
        Data = TTQWData{};
        ResetTQWData(Data);
        Data.SetTemp = static_cast<float>(NewSetTemp);
    }
    // 3. Mode, measured temperature and the three temperatures.
    ModusCB->setCurrentIndex(Data.Mode >= 0 && Data.Mode < ModusCB->count() ? Data.Mode : -1);
    IstTempPnl->setText(Data.ActualTemp > -999 ? TQWTempText(Data.ActualTemp)
                                               : QStringLiteral("----"));
    KomfTempCB->setCurrentIndex(KomfTempCB->findText(TQWTempText(Data.ComfortTemp)));
    AbsTempCB->setCurrentIndex(AbsTempCB->findText(TQWTempText(Data.LoweringTemp)));
    FensTempCB->setCurrentIndex(FensTempCB->findText(TQWTempText(Data.WindowTemp)));
    // 4. The week program; one never received asks the device (at most every 6 minutes) and
    // keeps the enlarged part closed.
    bool pending = false;
    for (int row = 1; row <= kGridDays; ++row) {
        for (int col = 1; col <= kGridTimes; ++col) {
            const TTQWWeekEntry& e = Data.WeekSlots[entryOfCell(col, row)];
            SteGrid->item(row, col)->setText(SlotText(e.Slot));
            if (e.State == 0) {
                // At most one request per load: the first sets Data.LastRequest to now, so the
                // six-minute test fails for the remaining cells.
                if (MilliSecondsBetween(Now(), Data.LastRequest) > 6 * 60 * 1000) RequestStatus();
                ShowMoreBtn->setEnabled(false);
            }
            // One unconfirmed entry, of any state above 1, turns the program panel yellow.
            if (e.State > 1) pending = true;
        }
    }
    setFill(PgmAktPnl, pending ? kYellow : kLime);
    // 5. Place and mark what the device has not confirmed.
    PlaceNearPanel();
    MarkPending();
}

void TTQWWinF::RequestStatus() {
    host_.RequestTQWStatus(Obj);
    Data.LastRequest = Now();
}

void TTQWWinF::MarkPending() {
    markRed(KomfTempCB, Data.ComfortState > 1);
    markRed(AbsTempCB, Data.LoweringState > 1);
    markRed(FensTempCB, Data.WindowTempState > 1);
    markRed(SollTempCB, Data.SetTempState > 1);
    markRed(ModusCB, Data.ModeState > 1);
}

void TTQWWinF::PlaceNearPanel() {
    // The dialog goes 20 pixels below and 5 right of PanelOrigin. On a 1080-pixel-high screen a
    // 300-pixel dialog at origin y 900 would reach 1220, so top becomes 750, keeping 30 pixels
    // clear at the bottom.
    int top = PanelOrigin.y() + 20;
    int left = PanelOrigin.x() + 5;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QSize area = s->geometry().size();
        if (top + height() > area.height() - 30) top = area.height() - height() - 30;
        if (left + width() > area.width()) left = area.width() - width();
    }
    move(left, top);
}

void TTQWWinF::FormShow() {
    // Each time the dialog is shown, the holiday end is preset to two days ahead.
    DateTimePicker->setDate(ToQDateTime(Date() + 2).date());
}

void TTQWWinF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The reduced size as the shown dialog has it (styles settle when it is first shown).
    if (!Enlarged()) BaseHeight = static_cast<int16_t>(height());
    FormShow();
}

bool TTQWWinF::Enlarged() const {
    // isHidden reads the panel's own flag, so the answer is right even while the dialog itself is
    // not on screen.
    return !MorePnl->isHidden();
}

void TTQWWinF::ShowMoreBtnClick() {
    ShowMoreBtn->hide();
    // The button sits in its row; its top counts in the window's frame.
    OkBtnTop =
        static_cast<int16_t>(OKBtn->mapTo(OKBtn->parentWidget()->parentWidget(), QPoint()).y());
    MorePnl->show();
    // The layout is activated before adjustSize so that the size counts the panel just shown. The
    // window is then placed again because it grew.
    layout()->activate();
    adjustSize();
    PlaceNearPanel();
}

void TTQWWinF::ReduceBtnClick() {
    MorePnl->hide();
    ShowMoreBtn->show();
    layout()->activate();
    adjustSize();
    PlaceNearPanel();
}

// ---- Editing -------------------------------------------------------------------------------

bool TTQWWinF::eventFilter(QObject* watched, QEvent* event) {
    // The week table is edited from the keyboard as with the mouse: Return, Space, F4 or Alt+Down
    // lay the list over the current cell and drop it down; Escape in the list gives the cell
    // back as it was. Neither key reaches the window, where Return is OK and Escape cancel.
    if (watched == SteGrid && OpensList(event)) {
        // If the current cell is in the header row or column, nothing opens, but the key is still
        // consumed.
        SteGridSelectCell(SteGrid->currentColumn(), SteGrid->currentRow());
        if (HeatTimeCB->isVisible()) HeatTimeCB->showPopup();
        return true;
    }
    if (watched == HeatTimeCB) {
        switch (CellKeyOf(event, HeatTimeCB)) {
            case TCellKey::OpenList:
                HeatTimeCB->showPopup();
                return true;
            case TCellKey::GiveUp:
                // Leaving the list writes its choice; the cell's own text goes back after it.
                SteGrid->setFocus(Qt::OtherFocusReason);
                HeatTimeCB->hide();
                if (QTableWidgetItem* cell = SteGrid->item(EditRow, EditCol))
                    cell->setText(cellBeforeEdit_);
                return true;
            default:
                break;
        }
    }
    // A list dropping down, or the window losing its activation for a while, is no leaving.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const auto* list = qobject_cast<QComboBox*>(watched);
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(list && list->view()->isVisible()))
            leaveList(watched);
    }
    // Every other event goes on unchanged; only the grid's opening keys and the list's own keys
    // are consumed.
    return QDialog::eventFilter(watched, event);
}

void TTQWWinF::leaveList(const QObject* list) {
    // Comparison is by pointer, so any other object, a null focus widget included, commits
    // nothing.
    if (list == SollTempCB) SollTempCBExit();
    if (list == KomfTempCB) KomfTempCBExit();
    if (list == AbsTempCB) AbsTempCBExit();
    if (list == FensTempCB) FensTempCBExit();
    if (list == ModusCB) ModusCBExit();
    if (list == HeatTimeCB) HeatTimeCBExit();
}

bool TTQWWinF::parseTemp(QComboBox* list) {
    // The result goes into TempValue. On failure TempValue keeps its old value and the callers
    // change nothing.
    return TryStrToFloat(list->currentText(), TempValue);
}

void TTQWWinF::SollTempCBExit() {
    const QString text = SollTempCB->currentText();
    if (text == QStringLiteral("Off") || text == QStringLiteral("On")) {
        // "Off" and "On" also record Manuell. ModeState is left alone here; OK marks it Changed
        // when the mode differs from the device's.
        NewSetTemp = text == QStringLiteral("Off") ? 5.5 : 30.5;
        Data.Mode = 1;
        // The mode list shows what is recorded, so that leaving it later keeps Manuell.
        ModusCB->setCurrentIndex(1);
        // Every leaving counts as an edit, even one that keeps the same entry, and
        // KeepUneditedTQWValues then keeps NewSetTemp.
        Data.SetTempState = TQWState::Changed;
        return;
    }
    if (!parseTemp(SollTempCB)) return;
    NewSetTemp = TempValue;
    Data.SetTempState = TQWState::Changed;
}

void TTQWWinF::takeTemp(QComboBox* list, float& temp, uint8_t& state) {
    if (!parseTemp(list)) return;
    // The state becomes Changed even for a value picked again unchanged. OK's comparison and
    // AddChangedTemp then put the device's state back, and no telegram goes out for it.
    temp = static_cast<float>(TempValue);
    state = TQWState::Changed;
}

void TTQWWinF::KomfTempCBExit() {
    takeTemp(KomfTempCB, Data.ComfortTemp, Data.ComfortState);
}

void TTQWWinF::AbsTempCBExit() {
    takeTemp(AbsTempCB, Data.LoweringTemp, Data.LoweringState);
}

void TTQWWinF::FensTempCBExit() {
    takeTemp(FensTempCB, Data.WindowTemp, Data.WindowTempState);
}

void TTQWWinF::ModusCBExit() {
    // This is the only place the list's mode enters Data.Mode; the end panel's OK stores only the
    // end of the absence.
    Data.Mode = static_cast<int16_t>(ModusCB->currentIndex());
}

void TTQWWinF::SteGridSelectCell(int col, int row) {
    if (col < 1 || col > kGridTimes || row < 1 || row > kGridDays) return;
    // The editor over the cell.
    const QRect cell = SteGrid->visualRect(SteGrid->model()->index(row, col));
    const QPoint at = SteGrid->viewport()->mapTo(this, cell.topLeft());
    // The editor is at least as wide as its own size hint, so a time fits over a narrow cell.
    HeatTimeCB->setGeometry(at.x(), at.y(), std::max(cell.width(), HeatTimeCB->sizeHint().width()),
                            cell.height());
    // The cell's time, else the time to its left, else the blank.
    int index = HeatTimeCB->findText(SteGrid->item(row, col)->text());
    // An empty "bis" cell starts at its "von" time. An empty column 1 gets the blank at index 0.
    if (index < 0 && col >= 2) index = HeatTimeCB->findText(SteGrid->item(row, col - 1)->text());
    HeatTimeCB->setCurrentIndex(std::max(index, 0));
    // This is the text Escape puts back.
    cellBeforeEdit_ = SteGrid->item(row, col)->text();
    EditCol = static_cast<int16_t>(col);
    EditRow = static_cast<int16_t>(row);
    HeatTimeCB->show();
    HeatTimeCB->raise();
    HeatTimeCB->setFocus();
}

void TTQWWinF::HeatTimeCBExit() {
    // This returns once the editor is hidden, so a later focus loss of the hidden list writes
    // nothing.
    if (HeatTimeCB->isHidden()) return;
    if (QTableWidgetItem* cell = SteGrid->item(EditRow, EditCol))
        cell->setText(TrimTrailingBlanks(HeatTimeCB->currentText()));
    HeatTimeCB->hide();
}

void TTQWWinF::ModusCBChange() {
    const int mode = ModusCB->currentIndex();
    // Auto and Manuell need no end. For the absences the end panel opens and the dialog's cancel
    // button is hidden until the panel's OK or Abbruch brings it back.
    if (mode != kModeHoliday && mode != kModeParty) return;
    DateTimePicker->setVisible(mode == kModeHoliday);
    KoffTimeCB->setVisible(mode == kModeParty);
    if (mode == kModeParty)
        KoffTimeCB->setCurrentIndex(KoffTimeCB->findText(PartyEndPreselection(Now())));
    KofferPnl->show();
    CancelBtn->hide();
    adjustSize();
}

void TTQWWinF::OKKoffBtnClick() {
    if (ModusCB->currentIndex() == kModeHoliday) {
        const QDate end = DateTimePicker->date();
        // For a holiday until 24 December, AbsentEnd1 is 24 and AbsentEnd2 is 12.
        Data.AbsentEnd1 = static_cast<uint8_t>(end.day());
        Data.AbsentEnd2 = static_cast<uint8_t>(end.month());
    } else if (ModusCB->currentIndex() == kModeParty) {
        TDateTime end = 0;
        if (TryStrToTime(KoffTimeCB->currentText(), end)) {
            // 22:30 is 1350 minutes, so AbsentEnd1 becomes 135, the ten-minute steps that
            // TQWAbsentEndText reads back.
            const int64_t minute = MilliSecondsOfDay(end) / 60000;
            Data.AbsentEnd1 = static_cast<uint8_t>(minute / 10);
            // An end earlier than now lies tomorrow.
            const TDateTime day =
                MilliSecondsOfDay(end) < MilliSecondsOfDay(Now()) ? Date() + 1 : Date();
            int y = 0, mo = 0, d = 0;
            DecodeDate(day, y, mo, d);
            Data.AbsentEnd2 = static_cast<uint8_t>(d);
        }
    }
    KofferPnl->hide();
    CancelBtn->show();
    adjustSize();
}

void TTQWWinF::CancelKoffBtnClick() {
    KofferPnl->hide();
    ModusCB->setCurrentIndex(0);
    // The list shows Auto: so is the mode recorded, rather than an absence without its end.
    Data.Mode = 0;
    CancelBtn->show();
    adjustSize();
}

// A list still holding the focus when the dialog ends (a shortcut does not move it) is left
// now, so that what it shows is what is handed back.
void TTQWWinF::commitFocusedList() {
    leaveList(focusWidget());
}

void TTQWWinF::OKBtnClick() {
    commitFocusedList();
    // 1. Temperatures and a mode that differ from the device's record are to be sent.
    TTQWData reset;
    ResetTQWData(reset);
    // The comparison is with the device's record as it stands now, or with a reset one when there
    // is none.
    const TTQWData& device = liveRecord() ? *liveRecord() : reset;
    if (Data.ComfortTemp != device.ComfortTemp) Data.ComfortState = TQWState::Changed;
    if (Data.LoweringTemp != device.LoweringTemp) Data.LoweringState = TQWState::Changed;
    if (Data.WindowTemp != device.WindowTemp) Data.WindowTempState = TQWState::Changed;
    // A mode of -1 is never marked.
    if (Data.Mode >= 0 && Data.Mode != device.Mode) Data.ModeState = TQWState::Changed;
    // 2. The grid back into the week program; an empty cell has no time.
    for (int row = 1; row <= kGridDays; ++row) {
        for (int col = 1; col <= kGridTimes; ++col) {
            // A cell that is empty, or holds only blanks, becomes kNoTimeSlot.
            const QString text = TrimTrailingBlanks(SteGrid->item(row, col)->text()).trimmed();
            int slot = kNoTimeSlot;
            if (!text.isEmpty()) {
                try {
                    slot = TimeToSlot(text);
                } catch (const EConvertError&) {
                    continue;  // not a time: the entry stays as it was
                }
            }
            // Only the Slot is written here; the entry's State stays as it was until
            // ApplyTQWDialog.
            Data.WeekSlots[entryOfCell(col, row)].Slot = static_cast<int16_t>(slot);
        }
    }
    // 3. Done.
    done(1);
}

void TTQWWinF::CancelBtnClick() {
    // Cancel ends with 2 and OK with 1.
    done(2);
}

void TTQWWinF::reject() {
    // Escape and the close path both end here, so every way out but OK gives 2.
    CancelBtnClick();
}

void TTQWWinF::done(int result) {
    // The dialog is reduced before it ends, so the next load starts small. The floating editor is
    // hidden without writing its choice.
    if (Enlarged()) ReduceBtnClick();
    HeatTimeCB->hide();
    QDialog::done(result);
}

// ---- The telegrams of the dialog's OK
// ------------------------------------------------------------

namespace {

uint8_t Doubled(double degrees) {
    // The temperature goes out in half degrees: 21.5 becomes 43.
    return static_cast<uint8_t>(Round(degrees * 2));
}

// One code and value pair of a thermostat telegram.
QByteArray Pair(int code, int value) {
    // Two bytes, code then value, each cut to a char: Pair(130, 43) gives the bytes 130 and 43.
    QByteArray pair;
    pair += static_cast<char>(code);
    pair += static_cast<char>(value);
    return pair;
}

// A temperature the dialog changed adds its code and doubled value to `telegram` and is then
// sent; an unchanged one keeps the state the device's record has.
void AddChangedTemp(QByteArray& telegram, int code, TTQWData& edited, const TTQWData& live,
                    float TTQWData::*temp, uint8_t TTQWData::*state) {
    // The comparison is with the live record, not with the loaded one; an equal value takes the
    // live state back.
    if (edited.*temp != live.*temp) {
        telegram += Pair(code, Doubled(edited.*temp));
        edited.*state = TQWState::Sent;
    } else {
        edited.*state = live.*state;
    }
}

}  // namespace

TQWDialogOutcome ApplyTQWDialog(TTQWData& edited, const TTQWData& live, double newSetTemp) {
    // Up to four kinds of telegram follow in this order: comfort and lowering together (2 or 4
    // bytes), the window temperature, the mode, then the week program.
    TQWDialogOutcome out;
    // 1. Comfort and lowering temperatures in one telegram.
    QByteArray pair;
    AddChangedTemp(pair, 130, edited, live, &TTQWData::ComfortTemp, &TTQWData::ComfortState);
    AddChangedTemp(pair, 132, edited, live, &TTQWData::LoweringTemp, &TTQWData::LoweringState);
    // If only the lowering temperature changed, to 17.0, the telegram is the two bytes 132 and 34.
    if (!pair.isEmpty()) out.Telegrams.push_back(pair);
    // 2. The window-open temperature alone.
    QByteArray window;
    AddChangedTemp(window, 138, edited, live, &TTQWData::WindowTemp, &TTQWData::WindowTempState);
    if (!window.isEmpty()) out.Telegrams.push_back(window);
    // 3. A changed set temperature becomes the object's value.
    const bool setChanged = edited.SetTempState == TQWState::Changed;
    // A changed set temperature becomes the object's value and is sent on its own, unless the mode
    // telegram below carries it.
    if (setChanged) {
        out.SetValue = true;
        out.Value = newSetTemp;
        out.SendValue = true;
        edited.SetTemp = static_cast<float>(newSetTemp);
    }
    // 4. A changed mode.
    if (edited.ModeState == TQWState::Changed && edited.Mode >= 0 && edited.Mode != live.Mode) {
        QByteArray mode = Pair(62, edited.Mode);
        // Holiday or party: codes 62 to 65 make one 8-byte telegram. Party until 22:30 on the 14th
        // with lowering 17.0 gives 62, 3, 63, 135, 64, 14, 65, 34. The object's value becomes the
        // lowering temperature, carried by the telegram.
        if (edited.Mode > 1) {
            mode += char(63);
            mode += char(edited.AbsentEnd1);
            mode += char(64);
            mode += char(edited.AbsentEnd2);
            mode += char(65);
            mode += char(Doubled(edited.LoweringTemp));
            out.SetValue = true;
            out.Value = edited.LoweringTemp;
            out.SendValue = false;  // the telegram carries it
            edited.SetTempState = TQWState::Sent;
        } else if (setChanged) {
            mode += char(65);
            mode += char(Doubled(out.Value));
            out.SendValue = false;
            edited.SetTempState = TQWState::Sent;
        }
        edited.ModeState = TQWState::Sent;
        out.Telegrams.push_back(mode);
    } else {
        // An unchanged mode takes the device's mode state back.
        edited.ModeState = live.ModeState;
    }
    // 5. Run.Changed week-program entries, four pairs to a telegram.
    QByteArray week;
    for (size_t k = 0; k < edited.WeekSlots.size(); ++k) {
        if (edited.WeekSlots[k].Slot == live.WeekSlots[k].Slot) continue;
        // Entry k has code 20 + k, from 20 for Monday's first to 47 for Sunday's last. Each
        // changed entry is marked Changed, not Sent.
        week += char(20 + k);
        week += char(edited.WeekSlots[k].Slot);
        edited.WeekSlots[k].State = TQWState::Changed;
        // Four pairs make 8 bytes and close a telegram: six changed entries give one telegram of 8
        // bytes and one of 4.
        if (week.size() == 8) {
            out.Telegrams.push_back(week);
            week.clear();
        }
    }
    if (!week.isEmpty()) out.Telegrams.push_back(week);
    return out;
}
