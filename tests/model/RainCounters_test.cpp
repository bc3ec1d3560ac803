/*
 * Tests the rain-gauge counter model. AccumulateCounter folds 12-bit counter readings into a
 * running total, holding back a wrap or a large rise until the next reading confirms it.
 * ShiftRainHoursOf moves the hourly slots and turns the rain day at 7:30, and RainAmountsAt turns
 * step counts into amounts with a factor. EncodeRainFile and DecodeRainFile read and write the
 * 112-byte file. A fixture binds four objects per sensor to devices in a temporary data folder,
 * then drives saving, loading, restarts and the setter callbacks through RainRecords, DataDir and
 * the fixed clock.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "ScriptedUserPort.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ProjectMarks.h"
#include "model/RainCounters.h"
#include "model/Settings.h"

namespace {
// Builds a record by feeding the readings in order; the first one only sets Last and counts
// nothing.
RainCounters Fed(std::initializer_list<int> readings) {
    RainCounters rec;
    for (int r : readings) AccumulateCounter(rec, r);
    return rec;
}
}  // namespace

TEST(RainCounter, ReadingsWrapsAndLargeRises) {
    struct Case {
        const char* what;
        std::vector<int> readings;
        int total, last, pending;
    };
    // Worked wrap: in {4090, 5, 7} the reading 5 is below 4090, so it is held in Pending. The rise
    // to 7 then confirms the wrap, and the total is 4095 - 4090 + 7 = 12. A rise above 500 (100 to
    // 700) is held the same way, and 705 confirms it, giving 605.
    const Case cases[] = {
        {"first reading only sets the start", {100}, 0, 100, -1},
        {"plain rise", {100, 130}, 30, 130, -1},
        {"wrap held back, then confirmed (4095, not 4096)", {4090, 5, 7}, 12, 7, -1},
        {"wrap held back only", {4090, 5}, 0, 4090, 5},
        {"a second low reading below the held one is held instead", {4090, 5, 3}, 0, 4090, 3},
        {"a rise clears a held low reading", {4090, 5, 4092}, 2, 4092, -1},
        {"large rise waits for the next reading", {100, 700}, 0, 100, 700},
        {"large rise confirmed by the next", {100, 700, 705}, 605, 705, -1},
        {"exactly 500 is no large rise", {100, 600}, 500, 600, -1},
        {"equal reading counts nothing", {100, 100}, 0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so a Pending left by one case cannot leak into the next.
        RainCounters rec;
        for (int r : c.readings) AccumulateCounter(rec, r);
        EXPECT_EQ(rec.Total, c.total);
        EXPECT_EQ(rec.Last, c.last);
        EXPECT_EQ(rec.Pending, c.pending);
    }
}

TEST(RainCounter, SumNeverOverflows) {
    RainCounters rec;
    // A rise of 390 would carry Total past INT32_MAX; the sum saturates at the maximum instead of
    // wrapping negative.
    rec.Total = INT32_MAX - 3;
    rec.Last = 10;
    AccumulateCounter(rec, 400);
    EXPECT_EQ(rec.Total, INT32_MAX);
}

// A rain day from 7:30 to 7:30, with readings in between, across the hour and day boundaries.
TEST(RainCounter, HoursAndDayBoundaries) {
    // f is the amount per counter step that every expected value multiplies by. carry receives the
    // current-hour amount from each RainAmountsAt call, which becomes the last hour after the day
    // turns.
    const double f = 0.295;
    double carry = 0;
    RainCounters rec = Fed({1000});
    ASSERT_TRUE(ShiftRainHoursOf(rec, 7));  // 7:30 new rain day
    AccumulateCounter(rec, 1050);           // 50 steps in slot 0

    // 8:30: slot 0 ends, slots 1 to 23 take the total.
    EXPECT_FALSE(ShiftRainHoursOf(rec, 8));
    // Slots hold the day's running total at each slot's start: slot 0 began at 0, and the 50 steps
    // of slot 0 are copied into every later slot.
    for (int i = 1; i < kRainSlots; ++i) EXPECT_EQ(rec.Slots[i], 50) << i;
    EXPECT_EQ(rec.Slots[0], 0);
    auto a = RainAmountsAt(rec, 8, 30, f, carry);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(*a->LastHour, 50 * f);
    // Day stays empty until a day has turned after the first reading.
    EXPECT_FALSE(a->Day);  // no previous day yet
    EXPECT_DOUBLE_EQ(a->Hour, 0);
    EXPECT_DOUBLE_EQ(a->Today, 50 * f);

    // 8:45: 20 more steps show in the current hour and in today, not in the last hour.
    AccumulateCounter(rec, 1070);
    a = RainAmountsAt(rec, 8, 45, f, carry);
    // LastHour is reported only at minute 30, so at 8:45 it is empty while Hour counts the 20 new
    // steps.
    EXPECT_FALSE(a->LastHour);
    EXPECT_DOUBLE_EQ(a->Hour, 20 * f);
    EXPECT_DOUBLE_EQ(a->Today, 70 * f);

    // Through the night: minute 10 of 3 o'clock is still the slot that began at 2:30 (slot 19).
    for (int h = 9; h <= 23; ++h) ShiftRainHoursOf(rec, h);
    for (int h = 0; h <= 2; ++h) ShiftRainHoursOf(rec, h);
    AccumulateCounter(rec, 1080);
    a = RainAmountsAt(rec, 3, 10, f, carry);
    EXPECT_DOUBLE_EQ(a->Hour, 10 * f);
    EXPECT_DOUBLE_EQ(a->Today, 80 * f);
    for (int h = 3; h <= 6; ++h) ShiftRainHoursOf(rec, h);
    AccumulateCounter(rec, 1085);
    // 7:29 still lies in slot 23 (6:30 to 7:30): Hour is 1085 - 1080 = 5 steps, and carry keeps 5
    // * f for the turn.
    a = RainAmountsAt(rec, 7, 29, f, carry);  // last update of the rain day, slot 23
    EXPECT_DOUBLE_EQ(a->Hour, 5 * f);
    EXPECT_DOUBLE_EQ(carry, 5 * f);

    // 7:30: the day turns; the last hour is the carried amount of slot 23, the day shows 85.
    ASSERT_TRUE(ShiftRainHoursOf(rec, 7));
    EXPECT_EQ(rec.DayStart, 85);
    EXPECT_EQ(rec.Total, 0);
    a = RainAmountsAt(rec, 7, 30, f, carry);
    EXPECT_DOUBLE_EQ(*a->Day, 85 * f);
    EXPECT_DOUBLE_EQ(*a->LastHour, 5 * f);
    EXPECT_DOUBLE_EQ(a->Today, 0);
    // Hour 24 is out of range, so no amounts come back.
    EXPECT_FALSE(RainAmountsAt(rec, 24, 0, f, carry));
}

// Layout: four little-endian 32-bit words (day of year, DayStart, Last, Total), then 24 slots of 4
// bytes each, 16 + 96 = 112 bytes.
TEST(RainFile, RoundTripAndExactLayout) {
    RainCounters rec = Fed({4000});
    rec.DayStart = 70000;
    rec.Total = 258;
    for (int i = 0; i < kRainSlots; ++i) rec.Slots[i] = i * 10;
    const QByteArray bytes = EncodeRainFile(rec, 300);
    ASSERT_EQ(bytes.size(), 112);
    // day 300 = 0x012C, DayStart 70000 = 0x00011170, Last 4000 = 0x0FA0, Total 258 = 0x0102
    EXPECT_EQ(bytes.left(16).toHex(), "2c01000070110100a00f000002010000");
    // Slot 23 starts at byte 16 + 4 * 23 and holds 230 = 0xE6.
    EXPECT_EQ(bytes.mid(16 + 4 * 23, 4).toHex(), "e6000000");  // slot 23 = 230

    RainCounters back;
    ASSERT_EQ(DecodeRainFile(bytes, 300, back), std::optional<bool>(true));
    EXPECT_EQ(back.DayStart, 70000);
    EXPECT_EQ(back.Last, 4000);
    EXPECT_EQ(back.Total, 258);
    // Pending is absent from the file and reads back as -1, the "nothing held" value.
    EXPECT_EQ(back.Pending, -1);  // not stored
    EXPECT_EQ(back.Slots, rec.Slots);
}

// -1 marks an unused slot. On decoding, slot 2 (-1) and slot 3 (2) are raised to 3, the highest
// earlier value, and the slots after the last used one stay -1.
TEST(RainFile, SlotsReadBackNeverFallUpToTheLastUsed) {
    RainCounters rec;
    rec.Slots.fill(-1);
    rec.Slots[0] = 0;
    rec.Slots[1] = 3;
    rec.Slots[3] = 2;
    RainCounters back;
    ASSERT_EQ(DecodeRainFile(EncodeRainFile(rec, 12), 12, back), std::optional<bool>(true));
    EXPECT_EQ(back.Slots[0], 0);
    EXPECT_EQ(back.Slots[1], 3);
    EXPECT_EQ(back.Slots[2], 3);
    EXPECT_EQ(back.Slots[3], 3);
    for (int i = 4; i < kRainSlots; ++i) EXPECT_EQ(back.Slots[i], -1) << i;
}

// DecodeRainFile returns true when it loads, false for another day's file and nullopt for a
// damaged one. In every failing case the record it was given keeps Total 20, Last 520 and slot 5 =
// 7.
TEST(RainFile, OtherDaysAndDamagedFilesLeaveTheRecord) {
    RainCounters sound;
    sound.Total = 40;
    sound.Last = 12;
    const QByteArray good = EncodeRainFile(sound, 100);
    auto patched = [&](int offset, QByteArray value) {
        QByteArray b = good;
        b.replace(offset, value.size(), value);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<bool> result;
    };
    // Patch offsets follow the layout: 0 day, 4 DayStart, 8 Last, 12 Total. Valid days are 1 to
    // 366, and Last must fit in 12 bits, so 4096 is refused.
    const Case cases[] = {
        {"another day of the year", EncodeRainFile(sound, 99), false},
        {"empty", QByteArray(), std::nullopt},
        {"short", good.left(111), std::nullopt},
        {"long", good + '\0', std::nullopt},
        {"day 0", patched(0, QByteArray("\x00\x00", 2)), std::nullopt},
        {"day 367", patched(0, QByteArray("\x6f\x01", 2)), std::nullopt},
        {"counter beyond 12 bits", patched(8, QByteArray("\x00\x10\x00\x00", 4)), std::nullopt},
        {"negative total", patched(12, QByteArray("\xfe\xff\xff\xff", 4)), std::nullopt},
        {"negative day sum", patched(4, QByteArray("\xfe\xff\xff\xff", 4)), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RainCounters rec = Fed({500, 520});
        rec.Slots[5] = 7;
        EXPECT_EQ(DecodeRainFile(c.bytes, 100, rec), c.result);
        EXPECT_EQ(rec.Total, 20);
        EXPECT_EQ(rec.Last, 520);
        EXPECT_EQ(rec.Slots[5], 7);
    }
}

// Files and objects: one weather sensor with its four rain objects in a fresh data folder.
namespace {
// Each test gets an empty temporary data folder, reset globals and a fixed clock at 10:40 today,
// so the rain day has already turned at 7:30.
class RainSensor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ResetModelGlobals();
        DataDir = dir.path() + "/";
        // Today by the system clock, so that the files' modification dates are today too.
        SetFixedNow(Date() + EncodeTime(10, 40, 0));
        record = MakeSensor("Regen_letzter_Tag");
    }
    void TearDown() override { ResetModelGlobals(); }

    // The module's four objects bound to devices of the channel types 104 to 107.
    std::shared_ptr<RainCounters> MakeSensor(const QString& dayName) {
        // The record is shared: the first and last of the four devices and RainRecords each hold
        // it, so it lives as long as any of them does.
        auto rec = std::make_shared<RainCounters>();
        PPSObj* fields[] = {&rec->ObjDay, &rec->ObjLastHour, &rec->ObjToday, &rec->ObjHour};
        const QString names[] = {dayName, dayName + "_h", dayName + "_t", dayName + "_a"};
        for (int i = 0; i < 4; ++i) {
            PPSObj obj = CreateObject(names[i]);
            PDevice dev = CreateDevice();
            dev->DTyp = static_cast<int16_t>(104 + i);
            dev->DID = 707;
            dev->ObjHandle = obj;
            obj->DevHandle = dev;
            devices.push_back(dev);
            *fields[i] = obj;
        }
        // The device of channel type 104 carries Data0 = 295 and the record; the device of type
        // 107 holds the record too.
        devices[devices.size() - 4]->Data0 = 295;
        devices[devices.size() - 4]->Data = rec;
        devices.back()->Data = rec;
        RainRecords[0] = rec;
        return rec;
    }

    // A restart: the record as a freshly loaded project has it, then the saved state read back.
    void Restart() {
        // Only the object bindings are copied, so the counts come solely from the saved file that
        // LoadRainCounters reads.
        auto fresh = std::make_shared<RainCounters>();
        fresh->ObjDay = record->ObjDay;
        fresh->ObjLastHour = record->ObjLastHour;
        fresh->ObjToday = record->ObjToday;
        fresh->ObjHour = record->ObjHour;
        record = fresh;
        RainRecords[0] = record;
        LoadRainCounters();
    }
    // The file is named after the day object, with ".SAV" added.
    QString FilePath() const { return dir.path() + "/Regen_letzter_Tag.SAV"; }
    static int TodayOfYear() {
        int y, m, d;
        DecodeDate(Now(), y, m, d);
        return QDate(y, m, d).dayOfYear();
    }
    static bool Logged(const QString& part) {
        for (const QString& line : MessageLines())
            if (line.contains(part)) return true;
        return false;
    }

    QTemporaryDir dir;
    std::vector<PDevice> devices;
    std::shared_ptr<RainCounters> record;
};
}  // namespace

TEST_F(RainSensor, ObjectsShowTheAmountsThroughTheSetter) {
    for (int r : {1000, 1050}) AccumulateCounter(*record, r);
    // ShiftRainHours shifts every record in RainRecords; the empty setter ignores what it sets.
    ShiftRainHours(8, [](TPSObj&, double) {});
    std::map<QString, double> shown;
    const RainValueSetter set = [&](TPSObj& obj, double v) { shown[obj.ObjName] = v; };
    UpdateRainObjects(8, 30, set);
    EXPECT_DOUBLE_EQ(shown["Regen_letzter_Tag_h"], 50 * 0.295);
    EXPECT_DOUBLE_EQ(shown["Regen_letzter_Tag_t"], 50 * 0.295);
    EXPECT_DOUBLE_EQ(shown["Regen_letzter_Tag_a"], 0);
    EXPECT_EQ(shown.count("Regen_letzter_Tag"), 0u);  // no previous day yet

    // 7:30: the day object is set to 0 first, then shows the finished day.
    std::vector<std::pair<QString, double>> order;
    const RainValueSetter log = [&](TPSObj& obj, double v) { order.emplace_back(obj.ObjName, v); };
    ShiftRainHours(7, log);
    UpdateRainObjects(7, 30, log);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], std::make_pair(QString("Regen_letzter_Tag"), 0.0));
    EXPECT_EQ(order[1], std::make_pair(QString("Regen_letzter_Tag"), 50 * 0.295));

    // An object that is gone is skipped; the others still show.
    FreePSObj(record->ObjLastHour);
    shown.clear();
    UpdateRainObjects(8, 30, set);
    EXPECT_EQ(shown.count("Regen_letzter_Tag_h"), 0u);
    EXPECT_EQ(shown.count("Regen_letzter_Tag_t"), 1u);
}

TEST_F(RainSensor, SumsSurviveARestartOnTheSameDay) {
    for (int r : {4000, 4050}) AccumulateCounter(*record, r);
    // The shifts make the 50 steps part of the slots, so the comparison of Slots after the restart
    // covers more than zeros.
    for (int h : {8, 9, 10}) ShiftRainHoursOf(*record, h);
    AccumulateCounter(*record, 4070);
    record->DayStart = 321;
    const RainCounters before = *record;
    SaveRainCounters();
    ASSERT_EQ(QFileInfo(FilePath()).size(), 112);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Regen_letzter_Tag.SAV"});

    Restart();
    EXPECT_EQ(record->DayStart, 321);
    EXPECT_EQ(record->Total, 70);
    EXPECT_EQ(record->Last, 4070);
    EXPECT_EQ(record->Slots, before.Slots);
    // The counter continues from the saved reading, through a wrap.
    AccumulateCounter(*record, 3);
    AccumulateCounter(*record, 5);
    // The wrap continues from the saved Last: 70 + (4095 - 4070) + 5 = 100.
    EXPECT_EQ(record->Total, 70 + 4095 - 4070 + 5);
    EXPECT_FALSE(Logged("Zählerdatei"));
}

// A file is taken only if its stored day of year is today and its modification date is today. On 1
// January the first case uses day 2, so its day always differs.
TEST_F(RainSensor, FilesOfAnotherDayAreNotTaken) {
    RainCounters saved;
    saved.Total = 88;
    saved.Last = 900;
    struct Case {
        const char* what;
        int dayOfYear;
        int ageDays;  // modification date this many days back
    };
    const Case cases[] = {
        {"written on another day of the year", TodayOfYear() == 1 ? 2 : TodayOfYear() - 1, 0},
        {"same day of the year, but a year old", TodayOfYear(), 365},
        {"today's file is taken", TodayOfYear(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(FilePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(EncodeRainFile(saved, c.dayOfYear));
            f.flush();
            // Backdates the modification time so that only the age tells the second case from the
            // third.
            f.setFileTime(QDateTime::currentDateTime().addDays(-c.ageDays),
                          QFileDevice::FileModificationTime);
        }
        Restart();
        const bool taken = c.ageDays == 0 && c.dayOfYear == TodayOfYear();
        EXPECT_EQ(record->Total, taken ? 88 : 0);
        EXPECT_EQ(record->Last, taken ? 900 : -1);
    }
    EXPECT_FALSE(Logged("Zählerdatei"));
}

TEST_F(RainSensor, DamagedFilesAreLoggedAndIgnored) {
    record->Total = 12;
    record->Last = 34;
    const QByteArray good = EncodeRainFile(*record, TodayOfYear());
    // A file cut to 50 bytes, one 2 bytes too long, and one of 112 bytes of 0xFF, whose fields
    // read as -1: each is logged as damaged and leaves the fresh record empty.
    for (const QByteArray& bad : {good.left(50), good + "xx", QByteArray(112, '\xff')}) {
        ResetMessageLog();
        QFile f(FilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        Restart();
        EXPECT_EQ(record->Total, 0);
        EXPECT_EQ(record->Last, -1);
        EXPECT_TRUE(Logged("Zählerdatei beschädigt")) << bad.size();
    }
}

TEST_F(RainSensor, NamesThatLeaveTheDataFolderAreRefused) {
    // A name containing "..", "/" or "\" gives an empty file name. Saving and loading then log one
    // line each, naming it, and write nothing here or in the parent folder.
    for (const char* name : {"../Regen", "a/b", "a\\b"}) {
        SCOPED_TRACE(name);
        ResetMessageLog();
        record->ObjDay->ObjName = name;
        EXPECT_TRUE(RainCounterFileName(*record).isEmpty());
        SaveRainCounters();
        LoadRainCounters();
        EXPECT_EQ(MessageLines().size(), 2);  // one line for the save, one for the load
        EXPECT_TRUE(Logged(name));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(dir.path() + "/..").entryList({"*.SAV"}, QDir::Files).isEmpty());
}

TEST_F(RainSensor, AnUnwritableFolderIsReportedAndTheOldFileStays) {
    record->Total = 5;
    SaveRainCounters();
    const QByteArray old = [&] {
        QFile f(FilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    record->Total = 6;
    // A folder that does not exist makes the write fail. The user sees one box with the path and
    // cause, a log line follows, and the file in the old folder keeps its earlier bytes.
    DataDir = dir.path() + "/missing/";
    SaveRainCounters();
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing/Regen_letzter_Tag.SAV"));
    ASSERT_EQ(TestPort().BoxTexts().size(), 1);
    EXPECT_EQ(TestPort().BoxTexts()[0],
              "Fehler beim Schreiben der Datei " + dir.path() +
                  "/missing/Regen_letzter_Tag.SAV\rUrsache: Datei oder Verzeichnis nicht gefunden");
    EXPECT_TRUE(Logged("nicht geschrieben"));
    QFile f(FilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

TEST_F(RainSensor, BothSensorsKeepTheirOwnFiles) {
    auto second = MakeSensor("Regen2");
    // MakeSensor put the second record in slot 0, so both slots are set again here.
    RainRecords[0] = record;
    RainRecords[1] = second;
    record->Total = 11;
    second->Total = 22;
    SaveRainCounters();
    EXPECT_TRUE(QFile::exists(dir.path() + "/Regen2.SAV"));
    record->Total = second->Total = 0;
    LoadRainCounters();
    EXPECT_EQ(record->Total, 11);
    EXPECT_EQ(second->Total, 22);
    // Freeing a sensor's devices ends its record, and its slot with it.
    for (size_t i = 4; i < devices.size(); ++i) FreeDevice(devices[i]);
    second.reset();
    EXPECT_TRUE(RainRecords[1].expired());
    EXPECT_TRUE(RainCountersInUse());
}

// Each sensor's last hour at 7:30 is its own last slot of the day before, whatever the other
// sensor measured.
TEST_F(RainSensor, TwoSensorsKeepTheirOwnLastHourOverTheDayTurn) {
    auto second = MakeSensor("Regen2");
    RainRecords[0] = record;
    RainRecords[1] = second;
    const std::pair<RainCounters*, int> rains[] = {{record.get(), 5}, {second.get(), 9}};
    // Each sensor gets its own rain in the slot from 6:30 to 7:30: 5 steps for the first, 9 for
    // the second.
    for (auto [rec, steps] : rains) {
        AccumulateCounter(*rec, 100);
        for (int h = 8; h <= 23; ++h) ShiftRainHoursOf(*rec, h);
        for (int h = 0; h <= 6; ++h) ShiftRainHoursOf(*rec, h);
        AccumulateCounter(*rec, 100 + steps);  // rain in the last slot, 6:30 to 7:30
    }
    std::map<QString, double> shown;
    const RainValueSetter set = [&](TPSObj& obj, double v) { shown[obj.ObjName] = v; };
    // The update at 7:29 stores each record's current-hour amount, which the turn at 7:30 then
    // reports as that sensor's last hour and adds to its day.
    UpdateRainObjects(7, 29, set);
    ShiftRainHours(7, set);
    UpdateRainObjects(7, 30, set);
    EXPECT_DOUBLE_EQ(shown["Regen_letzter_Tag_h"], 5 * 0.295);
    EXPECT_DOUBLE_EQ(shown["Regen2_h"], 9 * 0.295);
    EXPECT_DOUBLE_EQ(shown["Regen_letzter_Tag"], 5 * 0.295);
    EXPECT_DOUBLE_EQ(shown["Regen2"], 9 * 0.295);
}
