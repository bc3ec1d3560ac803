// History files of a run: the header records of the recorded objects, one data record per change
// of each kind, appending across runs, the date bytes across midnight, and files that fail.
#include <QDir>
#include <QFile>

#include "RunFixture.h"
#include "engine/History.h"
#include "model/Settings.h"

namespace {

// Fixture whose project file lies in a fresh temporary folder, so each test starts without history
// files; SetUp must run before any start() so the objects exist when the run begins.
class HistoryTest : public RunTest {
protected:
    // Turns history on in the settings and builds three objects: lampe and zahl are recorded,
    // while "Ohne" leaves Hist unset and must never show up in either file.
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ProjectFile = folder.filePath("Villa.SPG");
        EinstData.HIST = true;
        lampe = add("Lampe", "Licht", 'U');
        // Only the Z parts become the header's state text: the test below expects "aus;an" from
        // this string.
        lampe->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
        lampe->OBez = "Licht im Flur";
        lampe->ObjNr = 7;
        lampe->HdwTyp = 1;
        lampe->Hist = true;
        zahl = add("Zaehler", "Zahl", 'Z');
        zahl->ObjNr = 8;
        zahl->Hist = true;
        add("Ohne", "Zahl", 'Z')->ObjNr = 9;
    }
    // A file that cannot be opened reads as empty, so a missing file and an empty one both give
    // size 0.
    QByteArray bytes(bool header) {
        QFile f(HistoryFileName(ProjectFile, header));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<THistoryRecord> records() {
        const QByteArray b = bytes(false);
        // Integer division drops a trailing partial record. The memcpy needs THistoryRecord to be
        // exactly kHistoryRecordSize bytes, as reading the file image straight into structs
        // assumes.
        std::vector<THistoryRecord> out(static_cast<size_t>(b.size() / kHistoryRecordSize));
        std::memcpy(out.data(), b.constData(), out.size() * kHistoryRecordSize);
        return out;
    }
    std::vector<THistoryHeader> headers() {
        const QByteArray b = bytes(true);
        std::vector<THistoryHeader> out(static_cast<size_t>(b.size() / kHistoryHeaderSize));
        std::memcpy(out.data(), b.constData(), out.size() * kHistoryHeaderSize);
        return out;
    }
    // Name is not zero-terminated for this purpose: exactly NameLen Latin-1 bytes are taken.
    static QString name(const THistoryHeader& h) { return QString::fromLatin1(h.Name, h.NameLen); }
    static QString states(const THistoryHeader& h) {
        return QString::fromLatin1(h.States, h.StatesLen);
    }
    // Passes both the rounded integer and the double, and queues and sends the change the way a
    // running program would, so any history write happens through the normal path.
    void set(TPSObj* o, double v) {
        engine->Macros->SetVarValue(o->Run.OwnSym, RoundToInt32(v), v, kQueueAndSend);
    }

    QTemporaryDir folder;
    TPSObj *lampe, *zahl;
};

// The name is cut at the first dot of the file name only: dots in folder names are kept, and
// "Haus.neu.SPG" gives "Haus". A drive letter is dropped and backslashes become slashes.
TEST(HistoryNames, FolderAndNameUpToTheNamesFirstDot) {
    const struct {
        const char* project;
        const char* header;
        const char* data;
    } cases[] = {
        {"/tmp/a.b/Villa.SPG", "/tmp/a.b/Villa.HYH", "/tmp/a.b/Villa.HYD"},
        {"/home/x/.local/Haus.neu.SPG", "/home/x/.local/Haus.HYH", "/home/x/.local/Haus.HYD"},
        {"C:\\Daten\\Villa.SPG", "/Daten/Villa.HYH", "/Daten/Villa.HYD"},
        {"Villa", "Villa.HYH", "Villa.HYD"},
    };
    // DataDir is cleared so that a bare name such as "Villa" stays relative, and it is restored at
    // the end so later tests see the old value.
    const QString dataDir = DataDir;
    DataDir.clear();
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryFileName(c.project, true), c.header) << c.project;
        EXPECT_EQ(HistoryFileName(c.project, false), c.data) << c.project;
    }
    // A project never saved lies, for its history, in the data folder.
    DataDir = "/home/x/SPG/";
    // A name without a folder goes into DataDir, while a name with a folder keeps its own folder
    // even when DataDir is set.
    EXPECT_EQ(HistoryFileName("NEU.SPG", true), "/home/x/SPG/NEU.HYH");
    EXPECT_EQ(HistoryFileName("/tmp/Villa.SPG", false), "/tmp/Villa.HYD");
    DataDir = dataDir;
}

// Headers follow list order: lampe, zahl, lang, rollo, viele; "Ohne" is skipped. ObjTypO is 91 for
// a number object without a device, 92 with one, and a preset value such as 5 is kept.
TEST_F(HistoryTest, HeaderHasOneRecordPerRecordedObjectInListOrder) {
    TPSObj* lang = add("Lang", "Zahl", 'Z');
    lang->OBez = QString(40, u'x');
    lang->Hist = true;
    lang->DevHandle = CreateDevice();
    lang->DevHandle->DID = 2025;
    TPSObj* rollo = add("Rollo", "Zahl", 'Z');
    rollo->Hist = true;
    rollo->DevHandle = CreateDevice();
    rollo->DevHandle->DID = 2017;
    TPSObj* viele = add("Viele", "Stufe", 'U');
    viele->Hist = true;
    viele->ObjTypO = 5;
    // Builds entries like "1Z:Z001;", so each state is four characters plus ";".
    for (int n = 1; n <= 60; ++n)
        viele->OTypInfo += QString("%1Z:Z%2;").arg(n).arg(n, 3, 10, QChar('0'));
    ASSERT_EQ(start(), kStartRunning);

    const auto h = headers();
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(bytes(true).size(), 5 * kHistoryHeaderSize);
    EXPECT_EQ(name(h[0]), "Licht im Flur");
    EXPECT_EQ(h[0].ObjNr, 7);
    EXPECT_EQ(states(h[0]), "aus;an");
    EXPECT_EQ(h[0].DeviceType, 0);
    EXPECT_EQ(h[1].ObjTypO, 91);  // a number object without device
    // A 40-character description is cut to 32 characters, and DeviceType takes the device's DID.
    EXPECT_EQ(name(h[2]), QString(32, u'x'));
    EXPECT_EQ(h[2].DeviceType, 2025);
    EXPECT_EQ(h[2].ObjTypO, 92);
    EXPECT_EQ(h[3].ObjTypO, 91);
    EXPECT_EQ(h[4].ObjTypO, 5);
    // 60 states of 4 characters and ";" are 299 characters: cut at 255, right after a ";".
    EXPECT_EQ(states(h[4]).size(), 255);
    // Cutting happens only after whole states: 51 states of 5 characters make exactly 255, ending
    // at "Z051;".
    EXPECT_TRUE(states(h[4]).endsWith("Z050;Z051;"));
    EXPECT_EQ(h[4].Zero, 0);
}

// HdwTyp 1 gives kind 1, while HdwTyp 2 and the default give kind 2. Thermostat records carry type
// 11 for temperature and 12 for the window.
TEST_F(HistoryTest, EveryKindOfRecord) {
    TPSObj* sensor = add("Sensor", "Zahl", 'Z');
    sensor->HdwTyp = 2;
    sensor->Hist = true;
    sensor->ObjNr = 10;
    TPSObj* regler = add("Regler", "Zahl", 'Z');
    regler->HdwTyp = 3;
    regler->Hist = true;
    regler->ObjNr = 11;
    regler->DevHandle = CreateDevice();
    regler->DevHandle->DID = 301;
    regler->DevHandle->Data = std::make_shared<TTQWData>();
    startAt(EncodeDate(2024, 3, 1) + EncodeTime(14, 5, 9));
    ASSERT_EQ(start(), kStartRunning);
    // The device data must exist before the thermostat writes, since they read ActualTemp and
    // WindowState from it.
    TTQWData* rec = regler->DevHandle->TQWData();
    ASSERT_TRUE(rec);
    rec->ActualTemp = 21.5f;
    rec->WindowState = 0x20;

    set(lampe, 1);
    set(sensor, 3);
    set(zahl, 12);
    set(obj("Ohne"), 5);  // not recorded
    const int reglerIndex = engine->RunObjectList.IndexOf("Regler");
    engine->History->WriteThermostatRecord(reglerIndex, kHistoryTemperature);
    engine->History->WriteThermostatRecord(reglerIndex, kHistoryWindow);
    rec->WindowState = 0;
    engine->History->WriteThermostatRecord(reglerIndex, kHistoryWindow);

    struct Want {
        int16_t objNr;
        float value;
        uint8_t kind, type;
    };
    // The window record holds 0 while WindowState is 0x20 and 1 once it is 0.
    const Want want[] = {{7, 1, 1, 0},       {10, 3, 2, 0},  {8, 12, 2, 0},
                         {11, 21.5f, 2, 11}, {11, 0, 2, 12}, {11, 1, 2, 12}};
    const auto r = records();
    ASSERT_EQ(r.size(), std::size(want));
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].ObjNr, want[i].objNr) << i;
        EXPECT_EQ(r[i].Value, want[i].value) << i;
        EXPECT_EQ(r[i].Kind, want[i].kind) << i;
        EXPECT_EQ(r[i].RecordType, want[i].type) << i;
        EXPECT_EQ(r[i].Zero1 + r[i].Zero2, 0) << i;
    }
    // 2024-03-01 14:05:09 as the first six bytes.
    EXPECT_EQ(bytes(false).left(6), QByteArray("\x18\x03\x01\x0E\x05\x09", 6));
}

// The data file is appended to across runs, giving two records. The header is rewritten at each
// start, so after zahl stops recording it holds only lampe.
TEST_F(HistoryTest, TwoRunsAppendAndTheHeaderHoldsTheSecond) {
    ASSERT_EQ(start(), kStartRunning);
    set(lampe, 1);
    engine->Control->StopExecution();
    zahl->Hist = false;
    ASSERT_EQ(start(), kStartRunning);
    set(lampe, 0);
    engine->Control->StopExecution();
    EXPECT_EQ(records().size(), 2u);
    ASSERT_EQ(headers().size(), 1u);
    EXPECT_EQ(name(headers()[0]), "Licht im Flur");
}

// The five stray bytes after a whole record are dropped, and the new record starts at offset
// kHistoryRecordSize. The 0x01 fill reads back as ObjNr 0x0101.
TEST_F(HistoryTest, ATornLastRecordIsWrittenOverSoTheRecordsStayInStep) {
    // A run that ended in the middle of a record (power cut, full disk) left a partial tail.
    {
        QFile f(HistoryFileName(ProjectFile, false));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kHistoryRecordSize, '\x01') + QByteArray(5, '\x02'));
    }
    ASSERT_EQ(start(), kStartRunning);
    set(lampe, 1);
    engine->Control->StopExecution();
    EXPECT_EQ(bytes(false).size(), 2 * kHistoryRecordSize);
    const auto r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].ObjNr, 0x0101);  // the whole record before it is kept
    EXPECT_EQ(r[1].ObjNr, 7);
    EXPECT_EQ(r[1].Value, 1.0f);
}

// With no recorded object, history still counts as open, and the header file exists with zero
// bytes.
TEST_F(HistoryTest, NothingRecordedStillGivesBothFiles) {
    lampe->Hist = zahl->Hist = false;
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_TRUE(engine->HistoryOpen);
    EXPECT_TRUE(QFile::exists(HistoryFileName(ProjectFile, true)));
    EXPECT_EQ(bytes(true).size(), 0);
    EXPECT_TRUE(QFile::exists(HistoryFileName(ProjectFile, false)));
}

// The run starts ten seconds before midnight and the clock is ticked past it. A record written at
// 00:00:06 must carry day 2 and hour 0, not the start date.
TEST_F(HistoryTest, RecordsAfterMidnightCarryTheNewDate) {
    startAt(EncodeDate(2024, 3, 1) + EncodeTime(23, 59, 50));
    ASSERT_EQ(start(), kStartRunning);
    tickPast(EncodeDate(2024, 3, 2) + EncodeTime(0, 0, 6));
    set(lampe, 1);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Day, 2);
    EXPECT_EQ(r[0].Hour, 0);
}

TEST_F(HistoryTest, AnUnopenableDataFileIsReportedAndTheRunGoesOn) {
    // A folder at the data file's path makes opening fail. Exactly one message box is shown,
    // history stays closed, and later changes do not stop the run.
    ASSERT_TRUE(QDir().mkpath(HistoryFileName(ProjectFile, false)));
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_FALSE(engine->HistoryOpen);
    EXPECT_EQ(boxes, QStringList{"Fehler beim Öffnen der History-Datei"});
    set(lampe, 1);
    EXPECT_TRUE(ExecRunning);
}

TEST_F(HistoryTest, AWriteErrorEndsTheHistoryWithOneLogLine) {
    // Writes to /dev/full always fail, so linking the data file to it forces a write error;
    // systems without it skip the test.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(QFile::link("/dev/full", HistoryFileName(ProjectFile, false)));
    ASSERT_EQ(start(), kStartRunning);
    set(lampe, 1);
    set(lampe, 0);
    // Two changes give one log line: after the first failed write, history ends and no further
    // write is tried.
    EXPECT_EQ(MessageLines().filter("Fehler beim Schreiben der Datei").size(), 1);
    EXPECT_TRUE(ExecRunning);
}

}  // namespace
