// The macro-times and presence editors driven cell by cell: the rows they write, and a row edited
// here firing in a run through the clock seam.
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "engine/AnwSim.h"
#include "engine/MakroTimes.h"
#include "engine/RunFixture.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "view/AnwSim.h"
#include "view/CellGrid.h"
#include "view/ClockInpE.h"
#include "view/MakroTimes.h"

namespace {

class TimeEditors : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        CreateDayList();
        lampe = add("Lampe", "Licht", 'U');
        lampe->HdwTyp = 1;
        lampe->ObjTypO = 1;
    }
    static TDateTime on(int day, int h, int m, int s) {
        return EncodeDate(2024, 3, day) + EncodeTime(h, m, s, 10);  // 2024-03-01 is a Friday
    }
    // Ticks every 250 ms from `from` to `to`; each change of the watched value as "hh:nn:ss value".
    QStringList changesBetween(TDateTime from, TDateTime to, const QString& var) {
        clock->Advance((from - clock->now()) * kMSecsPerDay);
        QStringList out;
        QString last = text(var);
        while (clock->now() < to) {
            clock->Advance(250);
            engine->Tick->Timer2Timer();
            if (text(var) == last) continue;
            last = text(var);
            out << TimeToStr(clock->now()) + " " + last;
        }
        return out;
    }
    template <typename Dialog>
    void choose(Dialog& d, int row, int column, QComboBox* box, const QString& text) {
        d.SteGridSelectCell(column, row);
        ASSERT_TRUE(box->isVisible()) << text.toStdString();
        box->setCurrentIndex(box->findText(text));
        ASSERT_EQ(box->currentText(), text);
    }
    void type(TClockInpE* input, const QString& keys) {
        input->SetText(QString());
        input->setCursorPosition(0);
        QTest::keyClicks(input, keys);
    }
    TPSObj* lampe = nullptr;
};

TEST_F(TimeEditors, AMacroTimeTypedInTheGridRunsItsMacro) {
    macro("Morgen", "m", kACodeEventsOnly);
    MakroTimeList.Add("Montag;Sonnenuntergang;Lampe");  // an actor: shown, but not offered
    TMakroTimesF d;
    d.show();
    EXPECT_EQ(CellText(d.SteGrid, 0, 1), kSunsetCell);
    EXPECT_FALSE(MakroTimeChoices().contains("Lampe"));
    choose(d, 1, 0, d.TagCB, "Täglich");
    d.TagCBExit();
    d.SteGridSelectCell(1, 1);
    type(d.ClockEdt, "073002");
    EXPECT_EQ(d.ClockEdt->Text(), "07:30:00");  // the last seconds digit corrected as typed
    d.ClockEdtExit();
    choose(d, 1, 2, d.MakroCB, "Morgen");
    d.MakroCBExit();
    // A row without a macro is dropped; "SU" is sunset.
    choose(d, 2, 0, d.TagCB, "Samstag");
    d.TagCBExit();
    d.SteGridSelectCell(1, 2);
    type(d.ClockEdt, "SU");
    d.ClockEdtExit();
    EXPECT_EQ(CellText(d.SteGrid, 2, 1), kSunsetCell);
    d.CloseBtn->click();
    EXPECT_EQ(MakroTimeList.Keys(),
              QStringList({"Montag;Sonnenuntergang;Lampe", "Täglich;07:30:00;Morgen"}));
    ASSERT_EQ(start(), kStartRunning);
    changesBetween(on(2, 7, 29, 50), on(2, 7, 30, 10), "SPUR.SPUR");
    EXPECT_EQ(trace(), "m");
}

TEST_F(TimeEditors, BadTimesAreRefusedAndDeletedRowsMoveUp) {
    for (const char* m : {"A", "B", "C"}) {
        macro(m, m, kACodeEventsOnly);
        MakroTimeList.Add(QString("Täglich;08:00:00;%1").arg(m));
    }
    TMakroTimesF d;
    d.show();
    d.SteGridSelectCell(1, 0);
    type(d.ClockEdt, "2");  // "2 :  :  ": unfinished
    d.ClockEdtExit();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({kBadTime}));
    EXPECT_EQ(CellText(d.SteGrid, 0, 1), "08:00:00");
    d.SteGridSelectCell(0, 1);
    d.TagCBExit();
    d.DelBtnClick();
    d.CloseBtn->click();
    EXPECT_EQ(MakroTimeList.Keys(), QStringList({"Täglich;08:00:00;A", "Täglich;08:00:00;C"}));
}

TEST_F(TimeEditors, APresenceRowEditedHereSwitchesInARun) {
    TPSObj* jalousie = add("Jalousie", "Rollo", 'U');
    jalousie->HdwTyp = 1;
    jalousie->ObjTypO = 20;
    TAnwSimF d;
    d.show();
    // Room controllers are not offered; a dimmer offers its steps, a shutter its two moves.
    EXPECT_EQ(PresenceDevices(), QStringList({"Jalousie", "Lampe"}));
    choose(d, 0, 3, d.ObjCB, "Jalousie");
    d.SteGridSelectCell(4, 0);
    EXPECT_EQ(CellText(d.SteGrid, 0, 3), "Jalousie");
    EXPECT_EQ(PresenceActions("Jalousie").size(), 2);
    ASSERT_EQ(d.ValCB->count(), 2);
    EXPECT_EQ(d.ValCB->itemText(0), " öffnen");
    d.ValCB->setCurrentIndex(0);
    d.SteGridSelectCell(0, 0);  // leaving the action by a click elsewhere writes it
    EXPECT_EQ(CellText(d.SteGrid, 0, 4), " öffnen");
    // Another device empties the action, so that it always fits the device.
    choose(d, 0, 3, d.ObjCB, "Lampe");
    d.SteGridSelectCell(0, 0);
    EXPECT_EQ(CellText(d.SteGrid, 0, 4), "");
    d.TagCB->setCurrentIndex(d.TagCB->findText("Täglich"));
    d.SteGridSelectCell(1, 0);
    type(d.ClockVonEdt, "180000");
    d.SteGridSelectCell(2, 0);
    type(d.ClockBisEdt, "180030");
    choose(d, 0, 4, d.ValCB, " einschalten");
    d.SteGridSelectCell(5, 0);
    type(d.DauerVonEdt, "000100");
    d.SteGridSelectCell(0, 1);
    d.CloseBtn->click();
    EXPECT_EQ(AnwSimList.Keys(),
              QStringList({"Täglich;18:00:00;18:00:30;Lampe; einschalten;00:01:00;"}));

    EnsureAnwSimObject();
    ASSERT_EQ(start(), kStartRunning);
    engine->Macros->SetVarValue(AnwSimObject->Run.OwnSym, 1, 1, kNoQueueNoSend);
    const QStringList changes = changesBetween(on(1, 17, 59, 0), on(1, 18, 5, 0), "LAMPE.LAMPE");
    ASSERT_EQ(changes.size(), 2) << changes.join(", ").toStdString();
    EXPECT_TRUE(changes[0].endsWith(" an"));
    EXPECT_TRUE(changes[1].endsWith(" aus"));
}

// "&Schließen" is the grid editors' only way out and it writes the rows: Escape and the close box
// write them too, an open cell editor first. Left unchanged, they leave nothing to save.
TEST_F(TimeEditors, EscapeAndTheCloseBoxWriteTheRowsAndOnlyAChangeMarks) {
    macro("Morgen", "m", kACodeEventsOnly);
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Schließen", [](QDialog& d) { d.findChild<QPushButton*>("CloseBtn")->click(); }},
        // Escape where the window takes it: in a cell's control it gives up only that cell.
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        MakroTimeList.Clear();
        MakroTimeList.Add("Montag;08:00:00;Morgen");
        AnwSimList.Clear();
        AnwSimList.Add("Täglich;18:00:00;;Lampe; einschalten;;");
        MarkProjectUnchanged();
        {
            TMakroTimesF times;
            times.show();
            times.SteGridSelectCell(0, 0);  // an editor opened and left as it was
            leave(times);
            EXPECT_FALSE(times.isVisible());
            EXPECT_EQ(MakroTimeList.Keys(), QStringList{"Montag;08:00:00;Morgen"});
            TAnwSimF presence;
            presence.show();
            presence.SteGridSelectCell(0, 0);
            leave(presence);
            EXPECT_FALSE(presence.isVisible());
            EXPECT_EQ(AnwSimList.Keys(), QStringList{"Täglich;18:00:00;;Lampe; einschalten;;"});
            EXPECT_FALSE(ProjectIsChanged());
        }
        TMakroTimesF times;
        times.show();
        times.activateWindow();
        choose(times, 0, 0, times.TagCB, "Täglich");  // still open when the dialog is left
        times.TagCB->setFocus();
        leave(times);
        EXPECT_FALSE(times.isVisible());
        EXPECT_EQ(MakroTimeList.Keys(), QStringList{"Täglich;08:00:00;Morgen"});
        EXPECT_TRUE(ProjectIsChanged());
        MarkProjectUnchanged();
        TAnwSimF presence;
        presence.show();
        presence.activateWindow();
        presence.SteGridSelectCell(1, 0);
        type(presence.ClockVonEdt, "190000");
        leave(presence);
        EXPECT_FALSE(presence.isVisible());
        EXPECT_EQ(AnwSimList.Keys(), QStringList{"Täglich;19:00:00;;Lampe; einschalten;;"});
        EXPECT_TRUE(ProjectIsChanged());
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    }
}

// A time the open cell editor refuses keeps the editor dialog open on every way out, with the
// message and the rows as they were: the user corrects it instead of losing it behind the box.
TEST_F(TimeEditors, ARefusedTimeKeepsTheEditorOpenOnEveryWayOut) {
    macro("Morgen", "m", kACodeEventsOnly);
    const std::pair<const char*, std::function<void(QDialog&, QWidget*)>> ways[] = {
        {"Schließen", [](QDialog& d, QWidget*) { d.findChild<QPushButton*>("CloseBtn")->click(); }},
        // Escape where the window takes it: in the time input it gives up only that cell.
        {"Escape", [](QDialog& d, QWidget*) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d, QWidget*) { d.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TestPort().Boxes.clear();
        MakroTimeList.Clear();
        MakroTimeList.Add("Montag;08:00:00;Morgen");
        AnwSimList.Clear();
        AnwSimList.Add("Täglich;18:00:00;;Lampe; einschalten;;");
        TMakroTimesF times;
        times.show();
        times.SteGridSelectCell(1, 0);
        type(times.ClockEdt, "2561");  // an incomplete time: the input takes only a part of it
        const QString typed = times.ClockEdt->Text();
        leave(times, times.ClockEdt);
        EXPECT_TRUE(times.isVisible());
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Ungültige Uhrzeit"});
        EXPECT_EQ(MakroTimeList.Keys(), QStringList{"Montag;08:00:00;Morgen"});
        EXPECT_EQ(times.ClockEdt->Text(), typed);  // left to be put right
        TestPort().Boxes.clear();
        times.SteGridSelectCell(1, 0);
        type(times.ClockEdt, "091500");
        leave(times, times.ClockEdt);
        EXPECT_FALSE(times.isVisible());
        EXPECT_EQ(MakroTimeList.Keys(), QStringList{"Montag;09:15:00;Morgen"});

        TAnwSimF presence;
        presence.show();
        presence.SteGridSelectCell(1, 0);
        type(presence.ClockVonEdt, "2561");
        const QString typedFrom = presence.ClockVonEdt->Text();
        leave(presence, presence.ClockVonEdt);
        EXPECT_TRUE(presence.isVisible());
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Ungültige Uhrzeit"});
        EXPECT_EQ(AnwSimList.Keys(), QStringList{"Täglich;18:00:00;;Lampe; einschalten;;"});
        EXPECT_EQ(presence.ClockVonEdt->Text(), typedFrom);
        TestPort().Boxes.clear();
        presence.SteGridSelectCell(1, 0);
        type(presence.ClockVonEdt, "190000");
        leave(presence, presence.ClockVonEdt);
        EXPECT_FALSE(presence.isVisible());
        EXPECT_EQ(AnwSimList.Keys(), QStringList{"Täglich;19:00:00;;Lampe; einschalten;;"});
    }
}

}  // namespace
