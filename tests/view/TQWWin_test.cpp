/*
 * Drives the room controller dialog against a host that lends it a device record and counts its
 * status requests. LoadFromObject copies the record into the dialog's Data and fills the lists.
 * Edits in the lists and the week grid change only that copy and mark changed values with state 3.
 * OK gives result 1 and Cancel gives result 2, and neither writes to the record. CopyBackTQWEdits
 * and KeepUneditedTQWValues then merge the edits with whatever the device reported while the
 * dialog was open.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "model/DateTime.h"
#include "model/TimeSlots.h"
#include "view/TQWWin.h"

namespace {
// A room controller whose device has reported everything once.
struct Thermostat : TTQWWinHost {
    PPSObj obj = PPSObj::Make(std::make_unique<TPSObj>());
    PDevice device = CreateDevice();
    // Points into the device's record, so the tests can change what the dialog will load.
    TTQWData* rec = nullptr;
    // Handed to the dialog as the thermostat value; the load writes it into SetTemp.
    double value = 21.0;
    int requests = 0;

    Thermostat() {
        obj->OBez = QStringLiteral("Bad");
        // The record is created before rec is taken from the device, so rec points at this record.
        device->Data = std::make_shared<TTQWData>();
        rec = device->TQWData();
        obj->DevHandle = device;
        ResetTQWData(*rec);
        rec->ComfortTemp = 22;
        rec->LoweringTemp = 17;
        rec->WindowTemp = 12;
        rec->ActualTemp = 20.5f;
        rec->Mode = 0;
        rec->ComfortState = rec->LoweringState = rec->WindowTempState = 1;
        rec->SetTempState = rec->ModeState = 1;
        // The 28 entries are slots 36 to 63, all received: four times a day for seven days, from
        // 06:00 to 10:30 at ten minutes a slot.
        for (int i = 0; i < 28; ++i) rec->WeekSlots[i] = {static_cast<int16_t>(36 + i), 1};
    }
    ~Thermostat() override {
        FreeDevice(device);
        obj.Free();
    }
    double ThermostatValue(const TPSObj&) override { return value; }
    void RequestTQWStatus(const PPSObj&) override {
        ++requests;
        // Stamps the request time, so the six-minute check measures from this request.
        rec->LastRequest = Now();
    }
};

// The dialog shown and active, so that leaving a list works as it does for a user.
struct Dialog {
    TTQWWinF dlg;
    // Shown and active, so that moving focus away from a list reaches the dialog as leaving it.
    explicit Dialog(Thermostat& t) : dlg(t) {
        dlg.LoadFromObject(t.obj);
        dlg.show();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    // Chooses an entry in a list and leaves it for another control.
    void choose(QComboBox* list, const QString& text, QWidget* next) {
        list->setFocus();
        list->setCurrentIndex(list->findText(text));
        next->setFocus();
    }
    void ok() { QTest::mouseClick(dlg.OKBtn, Qt::LeftButton); }
};

TDateTime at(int h, int m) {
    // A fixed day; the tests pin the clock with SetFixedNow on the times built here.
    return EncodeDate(2024, 3, 14) + EncodeTime(h, m, 0);
}
}  // namespace

TEST(TTQWWinF, ListsHoldTheirFixedEntries) {
    Thermostat t;
    TTQWWinF dlg(t);
    struct Case {
        QComboBox* list;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {dlg.SollTempCB, 51, "Off", "30,0"},    {dlg.KomfTempCB, 31, "15,0", "30,0"},
        {dlg.AbsTempCB, 32, "6,0", "21,5"},     {dlg.FensTempCB, 45, "8,0", "30,0"},
        {dlg.HeatTimeCB, 145, " ", "23:50"},    {dlg.KoffTimeCB, 48, "00:00", "23:30"},
        {dlg.ModusCB, 4, "Auto", "Dauer_kurz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->objectName().toStdString());
        ASSERT_EQ(c.list->count(), c.count);
        EXPECT_EQ(c.list->itemText(0), QString::fromUtf8(c.first));
        EXPECT_EQ(c.list->itemText(c.count - 1), QString::fromUtf8(c.last));
    }
    EXPECT_EQ(dlg.SollTempCB->itemText(2), QStringLiteral("6,0"));
    // Index 8 is the seventh ten-minute step after 00:00 at index 1: 70 minutes, 01:10.
    EXPECT_EQ(dlg.HeatTimeCB->itemText(8), QStringLiteral("01:10"));
    // Row 0 and column 0 are headings. Rows 1 to 7 run Monday to Sunday, and columns 1 to 4 are
    // von, bis, von, bis.
    EXPECT_EQ(dlg.SteGrid->item(0, 2)->text(), QStringLiteral("bis"));
    EXPECT_EQ(dlg.SteGrid->item(7, 0)->text(), QStringLiteral("Sonntag"));
}

TEST(TTQWWinF, LoadShowsTheRecordAndMarksWhatIsUnconfirmed) {
    Thermostat t;
    t.rec->SetTempState = 2;
    t.rec->ComfortState = 3;
    t.rec->Mode = 1;
    TTQWWinF dlg(t);
    dlg.LoadFromObject(t.obj);
    EXPECT_EQ(dlg.ObjNamLb->text(), QStringLiteral("Bad"));
    EXPECT_EQ(dlg.SollTempCB->currentText(), QStringLiteral("21,0"));
    EXPECT_EQ(t.rec->SetTemp, 21.0f);  // the value is written into the record before the copy
    EXPECT_EQ(dlg.Data.SetTemp, 21.0f);
    EXPECT_EQ(dlg.ModusCB->currentText(), QStringLiteral("Manuell"));
    EXPECT_EQ(dlg.IstTempPnl->text(), QStringLiteral("20,5"));
    EXPECT_EQ(dlg.KomfTempCB->currentText(), QStringLiteral("22,0"));
    EXPECT_EQ(dlg.AbsTempCB->currentText(), QStringLiteral("17,0"));
    EXPECT_EQ(dlg.FensTempCB->currentText(), QStringLiteral("12,0"));
    EXPECT_EQ(dlg.SteGrid->item(1, 1)->text(), QStringLiteral("06:00"));  // slot 36
    // Cell (row, column) maps to entry (row − 1) · 4 + column − 1: here 6 · 4 + 3 = 27, slot 36 +
    // 27 = 63, 630 minutes, 10:30.
    EXPECT_EQ(dlg.SteGrid->item(7, 4)->text(), QStringLiteral("10:30"));  // slot 63
    const QColor red(255, 0, 0);
    // States 2 and 3 both turn a list's text red, while state 1 leaves it as it was.
    EXPECT_EQ(dlg.SollTempCB->palette().color(QPalette::ButtonText), red);
    EXPECT_EQ(dlg.KomfTempCB->palette().color(QPalette::ButtonText), red);
    EXPECT_NE(dlg.AbsTempCB->palette().color(QPalette::ButtonText), red);
    // Every week entry has state 1, so the program counts as received and no request is sent.
    EXPECT_TRUE(dlg.ShowMoreBtn->isEnabled());
    EXPECT_EQ(t.requests, 0);
    // "Off" and "On" have no number entry: nothing is selected.
    t.value = 5.5;
    t.rec->ActualTemp = -999;
    TTQWWinF off(t);
    off.LoadFromObject(t.obj);
    EXPECT_EQ(off.SollTempCB->currentIndex(), -1);
    EXPECT_EQ(off.IstTempPnl->text(), QStringLiteral("----"));
}

// Entry 5 with state 0 and entry 9 with state 2 leave the program unreceived. At 10:00 the last
// request, at 9:00, is an hour old, so one is sent and stamped 10:00. At 10:05 only five minutes
// have passed, and at 10:07 seven have, so that one asks again.
TEST(TTQWWinF, UnreceivedWeekProgramAsksAtMostEverySixMinutes) {
    Thermostat t;
    SetFixedNow(at(10, 0));
    t.rec->LastRequest = at(9, 0);
    t.rec->WeekSlots[5].State = 0;
    t.rec->WeekSlots[9].State = 2;
    {
        TTQWWinF dlg(t);
        dlg.LoadFromObject(t.obj);
        EXPECT_EQ(t.requests, 1);
        EXPECT_FALSE(dlg.ShowMoreBtn->isEnabled());
        EXPECT_EQ(dlg.PgmAktPnl->palette().color(QPalette::Window), QColor(255, 255, 0));
    }
    SetFixedNow(at(10, 5));
    {
        TTQWWinF dlg(t);
        dlg.LoadFromObject(t.obj);
        EXPECT_EQ(t.requests, 1);
    }
    SetFixedNow(at(10, 7));
    TTQWWinF dlg(t);
    dlg.LoadFromObject(t.obj);
    EXPECT_EQ(t.requests, 2);
}

TEST(TTQWWinF, OffSwitchesToManualAndOkMarksTheMode) {
    Thermostat t;
    Dialog d(t);
    // Choosing "Off" forces Manuell (mode 1) and keeps 5.5 in NewSetTemp rather than in
    // Data.SetTemp.
    d.choose(d.dlg.SollTempCB, QStringLiteral("Off"), d.dlg.ModusCB);
    EXPECT_EQ(d.dlg.NewSetTemp, 5.5);
    EXPECT_EQ(d.dlg.Data.Mode, 1);
    EXPECT_EQ(d.dlg.Data.SetTempState, 3);
    d.ok();
    EXPECT_EQ(d.dlg.result(), 1);
    // Manuell differs from the loaded Auto, so on OK the mode is marked to be sent.
    EXPECT_EQ(d.dlg.Data.ModeState, 3);  // the device was in Auto
    EXPECT_EQ(d.dlg.Data.ComfortState, 1);
    EXPECT_EQ(t.rec->Mode, 0);  // the dialog sends and copies nothing itself
}

TEST(TTQWWinF, LeavingATemperatureListMarksItEvenUnchanged) {
    Thermostat t;
    Dialog d(t);
    // The temperature lists beyond the set temperature are reached only on the enlarged dialog.
    QTest::mouseClick(d.dlg.ShowMoreBtn, Qt::LeftButton);
    ASSERT_TRUE(d.dlg.Enlarged());
    d.choose(d.dlg.KomfTempCB, QStringLiteral("22,0"), d.dlg.AbsTempCB);
    EXPECT_EQ(d.dlg.Data.ComfortState, 3);
    EXPECT_EQ(d.dlg.Data.LoweringState, 1);
    d.choose(d.dlg.AbsTempCB, QStringLiteral("16,5"), d.dlg.FensTempCB);
    EXPECT_EQ(d.dlg.Data.LoweringTemp, 16.5f);
    EXPECT_EQ(d.dlg.Data.LoweringState, 3);
    // A list chosen and ended with OK still counts.
    d.dlg.FensTempCB->setCurrentIndex(d.dlg.FensTempCB->findText(QStringLiteral("9,5")));
    // Alt+O presses OK through its mnemonic while the window list still has focus. The loop waits
    // up to one second for the dialog to close.
    QTest::keyClick(d.dlg.FensTempCB, Qt::Key_O, Qt::AltModifier);
    for (int i = 0; i < 100 && d.dlg.isVisible(); ++i) QTest::qWait(10);  // mnemonics click late
    EXPECT_EQ(d.dlg.result(), 1);
    EXPECT_EQ(d.dlg.Data.WindowTemp, 9.5f);
    EXPECT_FALSE(d.dlg.Enlarged());  // closing reduces the dialog
}

TEST(TTQWWinF, WeekGridEditsBecomeSlots) {
    Thermostat t;
    Dialog d(t);
    QTest::mouseClick(d.dlg.ShowMoreBtn, Qt::LeftButton);
    auto editCell = [&](int row, int col, const QString& text) {
        const QRect cell = d.dlg.SteGrid->visualItemRect(d.dlg.SteGrid->item(row, col));
        QTest::mouseClick(d.dlg.SteGrid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(d.dlg.HeatTimeCB->isVisible());
        EXPECT_EQ(d.dlg.EditRow, row);
        EXPECT_EQ(d.dlg.EditCol, col);
        d.choose(d.dlg.HeatTimeCB, text, d.dlg.KomfTempCB);
        EXPECT_FALSE(d.dlg.HeatTimeCB->isVisible());
    };
    // Each call clicks the cell to open the time list over it, then leaves that list, which writes
    // the choice back and hides the list.
    editCell(1, 2, QStringLiteral(" "));      // Monday, first "bis": cleared
    editCell(2, 1, QStringLiteral("07:30"));  // Tuesday, first "von"
    EXPECT_EQ(d.dlg.SteGrid->item(1, 2)->text(), QString());
    d.ok();
    EXPECT_EQ(d.dlg.Data.WeekSlots[1].Slot, kNoTimeSlot);
    // Row 2, column 1 is entry 4, and 07:30 is 450 minutes, slot 45.
    EXPECT_EQ(d.dlg.Data.WeekSlots[4].Slot, 45);
    EXPECT_EQ(d.dlg.Data.WeekSlots[4].State, 1);  // states stay for the caller to compare
    EXPECT_EQ(d.dlg.Data.WeekSlots[0].Slot, 36);
}

TEST(TTQWWinF, EditorStartsOnTheTimeToTheLeftOfAnEmptyCell) {
    Thermostat t;
    // Row 1, column 3 maps to entry 2.
    t.rec->WeekSlots[2].Slot = kNoTimeSlot;  // Monday, second "von"
    Dialog d(t);
    // The arguments are column, then row. Column 3 is empty, so the editor starts on column 2,
    // entry 1, slot 37.
    d.dlg.SteGridSelectCell(3, 1);
    EXPECT_EQ(d.dlg.HeatTimeCB->currentText(), QStringLiteral("06:10"));  // slot 37 to its left
    d.dlg.SteGridSelectCell(1, 1);
    EXPECT_EQ(d.dlg.HeatTimeCB->currentText(), QStringLiteral("06:00"));
}

TEST(TTQWWinF, PartyEndBeforeNowLiesTomorrow) {
    Thermostat t;
    SetFixedNow(at(14, 10));
    Dialog d(t);
    d.dlg.ModusCB->setFocus();
    // End jumps to the last mode, which opens the end panel with the time list and without the
    // date picker, and hides Cancel while the panel is open.
    QTest::keyClick(d.dlg.ModusCB, Qt::Key_End);  // Dauer_kurz
    ASSERT_TRUE(d.dlg.KofferPnl->isVisible());
    EXPECT_TRUE(d.dlg.KoffTimeCB->isVisible());
    EXPECT_FALSE(d.dlg.DateTimePicker->isVisible());
    EXPECT_FALSE(d.dlg.CancelBtn->isVisible());
    EXPECT_EQ(d.dlg.KoffTimeCB->currentText(), QStringLiteral("15:30"));
    // At 14:10, 13:00 has already passed, so the end is the next day. Slot 78 is 780 minutes, and
    // AbsentEnd2 holds day 15.
    d.choose(d.dlg.KoffTimeCB, QStringLiteral("13:00"), d.dlg.OKKoffBtn);
    QTest::mouseClick(d.dlg.OKKoffBtn, Qt::LeftButton);
    EXPECT_FALSE(d.dlg.KofferPnl->isVisible());
    EXPECT_TRUE(d.dlg.CancelBtn->isVisible());
    EXPECT_EQ(d.dlg.Data.Mode, 3);
    EXPECT_EQ(d.dlg.Data.AbsentEnd1, 78);
    EXPECT_EQ(d.dlg.Data.AbsentEnd2, 15);
    d.choose(d.dlg.ModusCB, QStringLiteral("Dauer_kurz"), d.dlg.OKBtn);
    d.ok();
    EXPECT_EQ(d.dlg.Data.ModeState, 3);
}

TEST(TTQWWinF, PartyEndPreselection) {
    struct Case {
        int h, m;
        const char* shown;
    };
    // Each case gives the time and the party end shown for it. The last one wraps past midnight.
    for (const Case& c : {Case{14, 10, "15:30"}, Case{0, 0, "01:30"}, Case{22, 59, "23:30"},
                          Case{23, 10, "00:30"}}) {
        EXPECT_EQ(PartyEndPreselection(at(c.h, c.m)), QString::fromLatin1(c.shown));
    }
}

TEST(TTQWWinF, HolidayEndFromTheDatePicker) {
    Thermostat t;
    SetFixedNow(at(9, 0));
    Dialog d(t);
    EXPECT_EQ(d.dlg.DateTimePicker->date(), QDate(2024, 3, 16));  // today + 2
    d.dlg.ModusCB->setFocus();
    // Two steps down from Auto reach Dauer_lang.
    QTest::keyClick(d.dlg.ModusCB, Qt::Key_Down);
    QTest::keyClick(d.dlg.ModusCB, Qt::Key_Down);  // Dauer_lang
    ASSERT_TRUE(d.dlg.DateTimePicker->isVisible());
    d.dlg.DateTimePicker->setDate(QDate(2024, 11, 3));
    QTest::mouseClick(d.dlg.OKKoffBtn, Qt::LeftButton);
    EXPECT_EQ(d.dlg.Data.Mode, 2);
    // For the date picker, AbsentEnd1 is the day and AbsentEnd2 the month.
    EXPECT_EQ(d.dlg.Data.AbsentEnd1, 3);
    EXPECT_EQ(d.dlg.Data.AbsentEnd2, 11);
}

TEST(TTQWWinF, CancellingTheEndPanelRecordsAuto) {
    Thermostat t;
    t.rec->Mode = 1;  // Manuell
    Dialog d(t);
    d.dlg.ModusCB->setFocus();
    // One step down from Manuell reaches Dauer_lang and opens the end panel, which is then
    // cancelled.
    QTest::keyClick(d.dlg.ModusCB, Qt::Key_Down);  // Dauer_lang
    QTest::mouseClick(d.dlg.CancelKoffBtn, Qt::LeftButton);
    EXPECT_EQ(d.dlg.ModusCB->currentText(), QStringLiteral("Auto"));
    d.ok();
    EXPECT_EQ(d.dlg.Data.Mode, 0);
    EXPECT_EQ(d.dlg.Data.ModeState, 3);  // Auto differs from Manuell: to be sent
    EXPECT_EQ(d.dlg.Data.AbsentEnd1, 0);
}

TEST(TTQWWinF, CancelHandsNothingBack) {
    Thermostat t;
    Dialog d(t);
    d.choose(d.dlg.SollTempCB, QStringLiteral("23,5"), d.dlg.ModusCB);
    QTest::mouseClick(d.dlg.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(d.dlg.result(), 2);
    EXPECT_EQ(t.rec->SetTemp, 21.0f);
}

TEST(TTQWWinF, CopyBackKeepsReportsThatArrivedMeanwhile) {
    Thermostat t;
    Dialog d(t);
    d.choose(d.dlg.SollTempCB, QStringLiteral("23,5"), d.dlg.ModusCB);
    QTest::mouseClick(d.dlg.ShowMoreBtn, Qt::LeftButton);
    d.choose(d.dlg.KomfTempCB, QStringLiteral("23,0"), d.dlg.ModusCB);
    // A report decoded while the dialog is open.
    t.rec->ActualTemp = 19.0f;
    t.rec->ValvePos = 40;
    t.rec->WindowState = 0x20;
    t.rec->ReportCount = 9;
    d.ok();
    TTQWData edited = d.dlg.Data;
    // The set temperature chosen lives in NewSetTemp, so it is put into the copy before that copy
    // is written back.
    edited.SetTemp = static_cast<float>(d.dlg.NewSetTemp);
    // The edited settings and their states go into the record, while values the device reported
    // meanwhile stay as the record has them.
    CopyBackTQWEdits(edited, *t.rec);
    EXPECT_EQ(t.rec->ComfortTemp, 23.0f);
    EXPECT_EQ(t.rec->ComfortState, 3);
    EXPECT_EQ(t.rec->SetTemp, 23.5f);
    EXPECT_EQ(t.rec->SetTempState, 3);
    EXPECT_EQ(t.rec->ActualTemp, 19.0f);
    EXPECT_EQ(t.rec->ValvePos, 40);
    EXPECT_EQ(t.rec->WindowState, 0x20);
    EXPECT_EQ(t.rec->ReportCount, 9);
}

TEST(TTQWWinF, OnlyEditedWeekEntriesOutliveWhatTheDeviceReportedMeanwhile) {
    TTQWData loaded;
    ResetTQWData(loaded);  // shown as never received
    TTQWData live = loaded;
    for (int k = 0; k < 28; ++k) live.WeekSlots[k] = {static_cast<int16_t>(60 + k), 1};
    TTQWData edited = loaded;
    // Only entry 5 differs from what was loaded, so only it counts as edited. Every other entry
    // takes the live value.
    edited.WeekSlots[5] = {42, 0};  // the one cell the user set
    KeepUneditedTQWValues(edited, loaded, live);
    for (int k = 0; k < 28; ++k) {
        const TTQWWeekEntry want = k == 5 ? TTQWWeekEntry{42, 0} : live.WeekSlots[k];
        EXPECT_EQ(edited.WeekSlots[k].Slot, want.Slot) << k;
        EXPECT_EQ(edited.WeekSlots[k].State, want.State) << k;
    }
}
