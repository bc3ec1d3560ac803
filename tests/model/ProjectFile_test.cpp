#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include "SavedItems.h"
#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/ProjectText.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"
#include "model/TimeSlots.h"
#include "resources/StringTable.h"

namespace {

QByteArray readProjectBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A plain file with the same content: header without the leading ".", lines unscrambled.
QByteArray toPlainFile(const QByteArray& file) {
    QByteArray out = "@V=TLK20\r\n";
    for (const QString& l : plainLines(file)) out += ToAnsi(l) + "\r\n";
    return out;
}

TPSObj& makeObject(const QString& name) {
    PPSObj h = CreateObject(name);
    EXPECT_TRUE(h.Alive()) << name.toStdString();
    return *h;
}

PDevice addDevice(const PPSModul& module, TPSObj& obj, const QString& name) {
    PDevice h = CreateDevice();
    h->DNam = name;
    h->ModHandle = module;
    h->ObjHandle = obj.Handle;
    h->DOrdNo = static_cast<int16_t>(obj.OrdNo);
    h->DArt = static_cast<uint8_t>(obj.HdwTyp);
    obj.DevHandle = h;
    module->Devices.append(h);
    DeviceList.AddObject(name, h);
    return h;
}

PPSModul addModule(const QString& name, int32_t mid) {
    PPSModul m = CreateModule();
    m->MName = name;
    m->MID = mid;
    m->MTyp = "RZ64W11";
    m->MResNam = "U_PIC";
    ModuleList.AddObject(name, m);
    return m;
}

// A small project with the features the file carries: views, password slots, objects with
// macros, flags, time tables, placements and an external list, modules with devices and their
// addresses, picture definitions, presence-simulation rows, macro times and debugger entries.
void buildFixture() {
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Wohnen";
    view->Picture = "wohnen.bmp";
    ViewList.AddObject(view->Name, view);
    view = std::make_shared<TViewInfo>();
    view->Name = "Keller";
    view->Picture = "/bilder/keller.jpg";
    view->Color = 255;
    ViewList.AddObject(view->Name, view);

    EinstData.UserPassword[0] = "geheim";
    EinstData.UserMask[0] = 7;
    EinstData.UserPassword[3] = "Zweit";
    EinstData.UserMask[3] = -1;

    TPSObj& heizung = makeObject("Heizung");
    heizung.OArt = 'Z';
    heizung.Typ = "TQW25k-Raumregler";
    heizung.ObjNr = 140;
    heizung.OrdNo = 2;
    heizung.HdwTyp = 3;
    heizung.ACode = 4;
    heizung.PermTicks = 3;
    heizung.VarDef = {"Soll                Real                21,5"};
    heizung.Noti = {"Wartung im Herbst"};
    heizung.ObjTypO = 52;

    TPSObj& licht = makeObject("Licht Bad");
    licht.OBez = "Licht im Bad (größer) €";
    licht.Typ = "Licht";
    licht.StartVal = "aus";
    licht.SpCtrl = "Bad Licht";
    licht.OTypInfo = "Licht;1Z:aus;1V:0;2Z:an;2V:1";
    licht.OZustInfo = "Licht;1B:RLAMP_a;2B:RLAMP_e;OZ:1";
    licht.OSysVars = "Zeit,1;";
    licht.ObjNr = 150;
    licht.OrdNo = 1;
    licht.HdwTyp = 1;
    licht.ObjIDNr = 12;
    licht.Bestg = -3;
    licht.OEdtPg = 2;
    licht.InternObj = 0;
    licht.Beep = licht.Hist = licht.ExeRec = licht.SndZuw = licht.StatQ = true;
    licht.InputExec = licht.Stretch = licht.SpezSt = licht.AutoVisu = true;
    licht.Activ = licht.Visi = licht.AutoSize = licht.Used = false;
    licht.GgeFrom = -5;
    licht.GgeTo = 250;
    licht.GgeCol = 4;
    licht.DimS = 3;
    licht.GgeDirRB = 1;
    licht.RGBoxI = 1;
    licht.WRTBoxI = 2;
    licht.PanelCh = 12;
    licht.PanelRo = 2;
    licht.OBSInpRG = 1;
    licht.PnlViewIdx = 0;
    licht.MainObjHandle = heizung.Handle;
    licht.Pgm = {"-WENN Licht_Bad eingeschaltet DANN", "-&Heizung:=21", "-#ENDEWENN",
                 "-&%SA;VW:1;BW:5", "-\"Text mit ; und = \""};
    licht.TimT = QStringList{"1;Täglich;07:00:00;00:10:00", "0;Montag-Freitag;Sonnenuntergang;"};
    licht.ExtTrans = true;
    licht.ExtTransList = {"LAN;1;2", "zweite Zeile"};
    licht.Plan = {TPlan{"Wohnen", 10, 20, 30, 40}, TPlan{"Keller", -1, 2, 300, 400}};

    TPSObj& uhr = makeObject("Uhr");
    uhr.Pgm = {"-Uhr:=UHRZEIT"};
    uhr.OArt = 'S';
    uhr.ObjNr = 160;
    uhr.OrdNo = 3;
    uhr.ObjTypO = 0;

    TPSObj& makro = makeObject("*INIT");
    makro.OArt = ' ';
    makro.ObjNr = 170;
    makro.OrdNo = 4;

    PPSModul bad = addModule("Bad", 2005);
    bad->MTabIdx = 3;
    bad->MIDSTR = "ID 5";
    bad->MMod = 1;
    bad->MSysT = 2;
    bad->MAdr.Bytes[0] = 17;
    bad->ZInfo = -8;
    bad->SerNo = "S-123";
    PDevice d = addDevice(bad, licht, "Licht_Bad");
    d->DAdrT = 3;
    d->DForm = 2;
    d->DID = 2005;
    d->DTyp = 7;
    d->DBez = "Lampe";
    d->DOrt = "Bad oben";
    d->DZInfo = "x";
    d->DAdr = TDeviceAddress{4, 3, {0, 5, 0, 0}};
    d->DSndS = true;
    d->Data0 = 12;
    d->Data1 = 34;
    bad->MAnzDev = 1;

    PPSModul heiz = addModule("Heizkreis", 301);
    PDevice t = addDevice(heiz, heizung, "Heizung");
    t->DID = 301;
    t->DAdr = TDeviceAddress{1002, 2, {1, 2, 3, 4}};
    heiz->MAnzDev = 1;

    auto pic = std::make_shared<TStrObj>();
    pic->Text = "U1;MeinBild;Licht;1B:Bbad.bmp;OZ:1";
    pic->Kind = 2;
    PictureDefList.AddObject("MeinBild", pic);
    AnwSimList.Add("1;08:00;09:00;Licht_Bad;");
    MakroTimeList.Add("Täglich;06:30:00;Heizung");
    DebugEntries = QStringList{"Licht_Bad", "Heizung"};
    DebVarList.Add("Heizung.Soll");
    MarkProjectChanged();
}

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        const QString name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = TestRoot() + "/project_" + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
        // NewProject after a failed load: the user cancels (the test port's text answer) unless
        // a test says otherwise.
    }
    void TearDown() override { ResetModelGlobals(); }
    QString path(const QString& file) const { return dir + "/" + file; }
    // Saves, resets, loads: the model as the file gives it back.
    bool roundTrip(const QString& file) {
        if (!SaveProject(path(file))) return false;
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        return LoadProject(path(file));
    }
    QStringList errors() const { return TestPort().BoxTexts(); }
    QString dir;
};

TEST_F(ProjectFileTest, FixtureSurvivesSaveAndLoadInBothForms) {
    // The header's filler characters are random; everything after it must match.
    const auto body = [](const QByteArray& b) { return b.mid(b.indexOf("\r\n")); };
    buildFixture();
    const QByteArray reference = body(BuildProjectBytes(0xB5));
    ASSERT_TRUE(SaveProject(path("Haus.SPG")));
    const QByteArray saved = readProjectBytes(path("Haus.SPG"));
    EXPECT_FALSE(ProjectIsChanged());

    struct Form {
        const char* name;
        QByteArray bytes;
    };
    const Form forms[] = {{"scrambled", saved}, {"plain", toPlainFile(saved)}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        writeBytes(path("Form.SPG"), form.bytes);
        ASSERT_TRUE(LoadProject(path("Form.SPG")));
        EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
        EXPECT_FALSE(ProjectIsChanged());
        // Written again with the same key, the loaded model gives the same file.
        EXPECT_EQ(body(BuildProjectBytes(0xB5)), reference);
    }
    // The scrambled form hides the texts.
    EXPECT_FALSE(saved.contains("Heizung"));
    EXPECT_TRUE(saved.startsWith(".@V=TLK20"));
}

// The project file shipped with the tests, as an earlier version saved it: it loads without a
// line skipped and is saved again as it was (its scrambling key and header filler aside).
TEST_F(ProjectFileTest, ShippedProjectLoadsAndSavesUnchanged) {
    const QString shipped =
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../fixtures/program/Haus.SPG");
    const QByteArray original = readProjectBytes(shipped);
    ASSERT_FALSE(original.isEmpty());
    writeBytes(path("Haus.SPG"), original);
    ASSERT_TRUE(LoadProject(path("Haus.SPG")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
    ASSERT_TRUE(SaveProject(path("Neu.SPG")));
    // Objects numbered below 100 are numbered anew on loading.
    const auto renumbered = [](QStringList lines) {
        lines.replaceInStrings(QRegularExpression("^ ObjNr=\\d+$"), " ObjNr=#");
        return lines;
    };
    EXPECT_EQ(renumbered(plainLines(readProjectBytes(path("Neu.SPG")))),
              renumbered(plainLines(original)));
}

TEST_F(ProjectFileTest, LoadingBindsObjectsDevicesAndModules) {
    buildFixture();
    ASSERT_TRUE(roundTrip("Haus.SPG"));
    const PPSObj licht = ObjectList.Objects(ObjectList.IndexOf("Licht_Bad"));
    const PPSObj heizung = ObjectList.Objects(ObjectList.IndexOf("Heizung"));
    const PDevice dev = DeviceList.Objects(DeviceList.IndexOf("Licht_Bad"));
    EXPECT_TRUE(licht->DevHandle == dev);
    EXPECT_TRUE(dev->ObjHandle == licht);
    EXPECT_EQ(dev->DArt, 1);  // the object's hardware role
    EXPECT_TRUE(licht->MainObjHandle == heizung);
    EXPECT_EQ(dev->ModHandle->MName, "Bad");
    EXPECT_EQ(dev->Data0, 12);
    EXPECT_EQ(dev->Data1, 34);
    EXPECT_EQ(dev->DAdr.Bytes, (std::array<uint8_t, 4>{0, 5, 0, 0}));
    // A room controller gets a fresh record.
    const TTQWData* tqw = heizung->DevHandle->TQWData();
    ASSERT_NE(tqw, nullptr);
    EXPECT_EQ(tqw->ActualTemp, -999);
    EXPECT_EQ(tqw->WeekSlots[27].Slot, 144);
    // Program lines come back with the "-" marker; time tables and placements whole.
    EXPECT_EQ(licht->Pgm.value(1), "-&Heizung:=21");
    ASSERT_TRUE(licht->TimT.has_value());
    EXPECT_EQ(licht->TimT->value(0), "1;Täglich;07:00:00;00:10:00");
    ASSERT_EQ(licht->Plan.size(), 2);
    EXPECT_EQ(licht->Plan[1].Left, -1);
    EXPECT_EQ(licht->Plan[1].Height, 400);
    EXPECT_EQ(EinstData.UserPassword[3], "Zweit");
    EXPECT_EQ(EinstData.UserMask[3], -1);
    EXPECT_FALSE(ObjectList.Objects(ObjectList.IndexOf("Uhr"))->TimT.has_value());
    EXPECT_EQ(ViewList.Objects(1)->Color, 255);
    EXPECT_FALSE(ViewList.Objects(1)->PictureInBmpDir);
    EXPECT_TRUE(ViewList.Objects(0)->PictureInBmpDir);
}

TEST_F(ProjectFileTest, ExactLinesOfAKnownObjectAndModule) {
    TPSObj& o = makeObject("Lampe Flur");
    o.ObjNr = 101;
    o.OrdNo = 5;
    o.HdwTyp = 1;
    o.Hist = true;
    o.Visi = false;
    o.GgeTo = 80;
    o.ObjTypO = -1;
    o.Pgm = {">Lampe_Flur:=1"};
    o.Plan = {TPlan{"", 1, 2, 3, 4}, TPlan{"Flur", 5, 6, 7, 8}};
    PPSModul m = addModule("Flurmodul", 707);
    PDevice d = addDevice(m, o, "Lampe_Flur");
    d->DAdr = TDeviceAddress{4, 3, {0, 5, 0, 0}};
    d->Data0 = 295;
    m->MAnzDev = 1;
    ASSERT_TRUE(SaveProject(path("Flur.SPG")));
    const QStringList expected = {
        "@InitSt",
        "@Object=Lampe_Flur",
        " OBez=Lampe Flur",
        " OArt=U",
        " OTypInfo=",
        " OZustInfo=",
        " Typ=Makro",
        " StartVal=",
        " SpCtrl=",
        " OEdtPg=0",
        " InternObj=0",
        " ObjIDNr=0",
        " ObjNr=101",
        " PermTicks=10",
        " Bestg=0",
        " OSysVars=",
        " Visi=0",
        " Hist=1",
        " GgeTo=80",
        " DimS=0",
        " GgeDirRB=0",
        " RGBoxI=0",
        " WRTBoxI=1",
        " HdwTyp=1",
        " OrdNo=5",
        " OBSInpRG=0",
        " PnlViewIdx=1",
        " ACode=254",
        " *Pgm=Lampe_Flur:=1",
        "@Plan",
        " Flur;5;6;7;8",
        "@C",
        "@Module",
        " MName=Flurmodul",
        " MTyp=RZ64W11",
        " MResNam=U_PIC",
        " MAnzDev=1",
        " MTabIdx=0",
        " MID=707",
        " MIDSTR=",
        " MMod=0",
        " MSysT=0",
        " MAdr1=0",
        " ZInfo=0",
        " SerNo=",
        "@Device",
        " DNam=Lampe_Flur",
        " DArt=1",
        " DOrdNo=5",
        " DForm=0",
        " DID=0",
        " DTyp=0",
        " DBez=",
        " DOrt=",
        " DZInfo=",
        " DONam=Lampe_Flur",
        " DAdrT=0",
        " DAdrA=3",
        " DLtg=4",
        " DAdr2=5",
        " Data0=295",
        "@ModNext",
        "@C",
        "@E",
    };
    EXPECT_EQ(plainLines(readProjectBytes(path("Flur.SPG"))), expected);
}

TEST_F(ProjectFileTest, LineEndsInsideValuesCannotSplitALine) {
    TPSObj& o = makeObject("Text");
    o.StartVal = "a\r\n@Object=Eingeschleust";
    ASSERT_TRUE(roundTrip("T.SPG"));
    EXPECT_EQ(ObjectList.Count(), 1);
    EXPECT_EQ(ObjectList.Objects(0)->StartVal, "a  @Object=Eingeschleust");
}

TEST_F(ProjectFileTest, ReadsTheOldVersion) {
    const auto oldFile = [](const QByteArray& header, QList<QByteArray> lines) {
        QByteArray out = header + "\r\n";
        for (QByteArray& l : lines) {
            if (!header.startsWith('@')) ProjectFormat::ScrambleOldLine(l);
            out += l + "\r\n";
        }
        return out;
    };
    const QByteArray file =
        oldFile("#V=TLK110", {"@InitSt", " View=Alt;alt.bmp;12x",
                              "@XTPA=" + ProjectFormat::ScrambleOldPassword("Alt!Pass12345"),
                              "@XTCA=3", "@Object=Dimmer1", " Typ=Dimmer", " GgeFrom=50",
                              " GgeTo=1000", " RGBoxI=0", " InputExec=1", " ObjNr=5", "@C",
                              "@Object=Regler", " Typ=Raumregler", "@C", "@E"});
    writeBytes(path("ALT.SPG"), file);
    ASSERT_TRUE(LoadProject(path("ALT.SPG")));
    const TPSObj& dimmer = *ObjectList.Objects(0);
    EXPECT_EQ(dimmer.GgeFrom, 5);
    EXPECT_EQ(dimmer.GgeTo, 100);
    EXPECT_EQ(dimmer.RGBoxI, 2);
    EXPECT_TRUE(dimmer.ExeRec);  // without the "P" mark the key meant the receive flag
    EXPECT_FALSE(dimmer.InputExec);
    EXPECT_GE(dimmer.ObjNr, 1);  // a number below 100 is replaced
    EXPECT_EQ(ObjectList.Objects(1)->Typ, "TQW25k-Raumregler");
    EXPECT_EQ(EinstData.UserPassword[0], "Alt!Pass12");
    EXPECT_EQ(EinstData.UserMask[0], 3);
    EXPECT_EQ(ViewList.Objects(0)->Color, 12);

    // With the "P" mark the key keeps its meaning.
    ResetProject();
    writeBytes(path("ALTP.SPG"), oldFile("@V=ZBK110P", {"@Object=A", " InputExec=1", "@C", "@E"}));
    ASSERT_TRUE(LoadProject(path("ALTP.SPG")));
    EXPECT_TRUE(ObjectList.Objects(0)->InputExec);

    // An old file is taken as it ends, with or without the closing "@E".
    ResetProject();
    writeBytes(path("ALTE.SPG"), oldFile("@V=ZBK110P", {"@Object=B", " InputExec=1", "@C"}));
    ASSERT_TRUE(LoadProject(path("ALTE.SPG")));
    EXPECT_EQ(ObjectList.Objects(0)->ObjName, "B");
}

TEST_F(ProjectFileTest, DamagedFilesGiveTheLineErrorAndNeverOverwriteTheOriginal) {
    buildFixture();
    ASSERT_TRUE(SaveProject(path("Haus.SPG")));
    const QByteArray good = readProjectBytes(path("Haus.SPG"));
    QStringList lines = plainLines(good);
    const int objNr = lines.indexOf(" ObjNr=140");
    ASSERT_GT(objNr, 0);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    QStringList badNumber = lines;
    badNumber[objNr] = " ObjNr=abc";
    QStringList deviceFirst = {"@Device", " DNam=X", "@E"};
    QStringList noObject = {"@ContObj", " OBez=x", "@E"};
    const auto plain = [](const QStringList& l) {
        return ToAnsi("@V=TLK20\r\n" + l.join("\r\n") + "\r\n");
    };
    // The line is named, and below it what is wrong with it.
    const QString cutShort =
        "\rDie Datei endet vorzeitig: die Schlusszeile \"@E\" fehlt (Datei unvollständig).";
    const Case cases[] = {
        {"bad number", plain(badNumber),
         QString("Fehler beim Dateiladen in Zeile %1: ObjNr=abc\rDer Wert ist keine ganze Zahl.")
             .arg(objNr + 2)},
        {"device before module", plain(deviceFirst),
         "Fehler beim Dateiladen in Zeile 3: DNam=X\rDie Zeile gehört zu keinem Modul: davor "
         "fehlt \"MName=\"."},
        {"object key without an object", plain(noObject),
         "Fehler beim Dateiladen in Zeile 3: OBez=x\rDie Zeile gehört zu keinem Objekt: davor "
         "fehlt ein gültiges \"@Object=\"."},
        {"cut at a line end", good.left(good.lastIndexOf("\r\n", good.size() / 2) + 2), ""},
        {"cut inside a line", good.left(good.size() / 2 + 3), ""},
        {"empty file", "", "Fehler beim Dateiladen in Zeile 1: " + cutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("Haus.SPG"), c.bytes);
        ResetProject();
        ProjectFile.clear();
        TestPort().Boxes.clear();
        EXPECT_FALSE(LoadProject(path("Haus.SPG")));
        ASSERT_FALSE(errors().isEmpty());
        const QString last = errors().last();
        EXPECT_TRUE(last.startsWith("Fehler beim Dateiladen in Zeile ")) << last.toStdString();
        EXPECT_FALSE(last.section(u'\r', 1).isEmpty()) << "no cause: " << last.toStdString();
        if (QByteArrayView(c.name) == "cut at a line end") EXPECT_TRUE(last.endsWith(cutShort));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(last, c.message);
        }
        EXPECT_FALSE(ProjectIsChanged());
        // NewProject was cancelled: the partial project is kept, but not under the file's name,
        // so saving it cannot overwrite the damaged original.
        EXPECT_EQ(ProjectFile, "NEU.SPG");
        EXPECT_EQ(ProjectName, "NEU");
        ASSERT_TRUE(SaveProject(ProjectFile));
        EXPECT_EQ(readProjectBytes(path("Haus.SPG")), c.bytes);
    }
}

TEST_F(ProjectFileTest, ConfirmedNewProjectAfterAFailedLoadDiscardsThePartialProject) {
    writeBytes(path("Bad.SPG"), "@V=TLK20\r\n@Object=A\r\n ObjNr=x\r\n@E\r\n");
    QString prompt;
    TestPort().AnswerText = [&prompt](const TTextRequest& r) {
        prompt = r.prompt;
        return std::optional<QString>("Neubau");
    };
    EXPECT_FALSE(LoadProject(path("Bad.SPG")));
    // The name is asked for with the reason: the load failed and a new project begins.
    EXPECT_TRUE(prompt.startsWith("Das Projekt konnte nicht geladen werden."))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith("\nProjektname:")) << prompt.toStdString();
    EXPECT_EQ(ProjectFile, "Neubau.SPG");
    ASSERT_EQ(ObjectList.Count(), 1);
    EXPECT_EQ(ObjectList.Strings(0), "Uhr");
}

TEST_F(ProjectFileTest, RandomDamageNeverCrashes) {
    buildFixture();
    ASSERT_TRUE(SaveProject(path("Haus.SPG")));
    const QByteArray good = readProjectBytes(path("Haus.SPG"));
    QRandomGenerator rng(20261212);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = good;
        const int edits = 1 + rng.bounded(6);
        for (int e = 0; e < edits; ++e) {
            const int at = rng.bounded(bad.size());
            switch (rng.bounded(3)) {
                case 0:
                    bad[at] = static_cast<char>(rng.bounded(256));
                    break;
                case 1:
                    bad.remove(at, 1 + rng.bounded(40));
                    break;
                default:
                    bad.insert(at, bad.mid(rng.bounded(bad.size()), 1 + rng.bounded(40)));
                    break;
            }
        }
        const bool cut = rng.bounded(4) == 0;
        if (cut) bad.truncate(rng.bounded(bad.size() - 8));
        writeBytes(path("Damaged.SPG"), bad);
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        TestPort().Boxes.clear();
        const bool loaded = LoadProject(path("Damaged.SPG"));
        if (cut) {
            EXPECT_FALSE(loaded) << round;
        }
        // Whatever was read can be written again.
        EXPECT_FALSE(BuildProjectBytes(0xA5).isEmpty());
    }
    EXPECT_EQ(readProjectBytes(path("Haus.SPG")), good);
}

TEST_F(ProjectFileTest, SavingKeepsThePreviousFileAsBackup) {
    struct Case {
        const char* file;
        const char* backup;
    };
    const Case cases[] = {{"Haus.SPG", "Haus.SPB"}, {"Villa.spg", "Villa.SPB"}, {"Hof", "Hof.SPB"}};
    for (const Case& c : cases) {
        ResetProject();
        makeObject("Erste");
        ASSERT_TRUE(SaveProject(path(c.file)));
        const QByteArray first = readProjectBytes(path(c.file));
        EXPECT_FALSE(QFile::exists(path(c.backup)));
        makeObject("Zweite");
        ASSERT_TRUE(SaveProject(path(c.file)));
        EXPECT_EQ(readProjectBytes(path(c.backup)), first) << c.file;
        EXPECT_NE(readProjectBytes(path(c.file)), first);
    }
    // A bare name goes into the data folder; an empty name and an unwritable place are refused.
    ASSERT_TRUE(SaveProject("Bare.SPG"));
    EXPECT_TRUE(QFile::exists(path("Bare.SPG")));
    MarkProjectChanged();
    EXPECT_FALSE(SaveProject("  "));
    EXPECT_FALSE(SaveProject(path("nowhere/x.SPG")));
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_EQ(errors(),
              (QStringList{"Ungültiger Name",
                           "Fehlerhafter Verzeichnis- oder Dateiname: \r" + path("nowhere/x.SPG") +
                               "\rUrsache: Datei oder Verzeichnis nicht gefunden"}));
    // No temp file is left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Bare.SPG", "Haus.SPB", "Haus.SPG", "Hof", "Hof.SPB", "Villa.SPB",
                           "Villa.spg"}));
}

// The new project after a damaged file starts from empty lists: its clock object is created even
// when the damaged file had one of that name.
TEST_F(ProjectFileTest, NewProjectAfterAFailedLoadCreatesItsClockAfresh) {
    writeBytes(path("Bad.SPG"), "@V=TLK20\r\n@Object=Uhr\r\n@Object=A\r\n ObjNr=x\r\n@E\r\n");
    TestPort().AnswerText = [](const TTextRequest&) { return std::optional<QString>("Neubau"); };
    EXPECT_FALSE(LoadProject(path("Bad.SPG")));
    ASSERT_EQ(ObjectList.Count(), 1);
    EXPECT_TRUE(ObjectList.Objects(0).Alive());
    EXPECT_EQ(ObjectList.Objects(0)->ObjNr, 1);
    EXPECT_EQ(errors().size(), 1);  // the load error; no "name taken" box
}

TEST_F(ProjectFileTest, SaveAsAndChooseProject) {
    makeObject("A");
    TestPort().AnswerFile = [this](const TFileRequest& r) {
        return r.save ? path("Neu.Haus.SPG") : path("Gewaehlt.SPG");
    };
    ASSERT_TRUE(SaveProjectAs());
    EXPECT_EQ(ProjectFile, path("Neu.Haus.SPG"));
    EXPECT_EQ(ProjectName, "Neu");
    // Existing file: No keeps it as it is.
    const QByteArray before = readProjectBytes(path("Neu.Haus.SPG"));
    makeObject("B");
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(readProjectBytes(path("Neu.Haus.SPG")), before);
    EXPECT_EQ(errors().value(0),
              "Dieses Projekt existiert schon !\rSoll es überschrieben werden ?");

    MarkProjectChanged();
    ASSERT_TRUE(ChooseProject());
    EXPECT_EQ(ProjectFile, path("Gewaehlt.SPG"));
    EXPECT_FALSE(ProjectIsChanged());
    TestPort().AnswerFile = {};  // Cancel
    EXPECT_FALSE(ChooseProject());
    EXPECT_FALSE(SaveProjectAs());
}

TEST_F(ProjectFileTest, ReaderTolerances) {
    const QByteArray file = ToAnsi(QStringLiteral(
        "no tag at all\r\n"
        "@InitSt\r\n View=A;a.bmp;\r\n View=A;zweimal.bmp;1\r\n View=B;b.bmp;12abc\r\n"
        "@XTPX=ohne Platz\r\n@XTCX=5\r\n"
        "@Object=Erste\r\n  OBez=Mit Leerzeichen   \r\n SpCtrl=;\r\n Typ =nichts\r\n"
        " Unbekannt=1\r\n Activ=1\r\n ObjNr=120\r\n"
        "@Plan\r\n V;1;zwei;3;70000\r\n"
        "@ContObj\r\n StartVal=weiter\r\n"
        "@Object=Zweite\r\n OrdNo=9\r\n ObjNr=121\r\n@Object=Dritte\r\n OrdNo=9\r\n ObjNr=122\r\n"
        "@Module\r\n MName=M\r\n@Device\r\n DNam=D1\r\n DOrdNo=9\r\n DID=301\r\n DONam=Dritte\r\n"
        "@ModNext\r\n MName=M\r\n MTyp=zweites\r\n@C\r\n Ignoriert=1\r\n@E\r\n"));
    writeBytes(path("T.SPG"), file);
    ASSERT_TRUE(LoadProject(path("T.SPG")));
    ASSERT_EQ(ViewList.Count(), 2);
    EXPECT_EQ(ViewList.Objects(0)->Color, 0xFFFFFF);
    EXPECT_EQ(ViewList.Objects(0)->Picture, "a.bmp");
    EXPECT_EQ(ViewList.Objects(1)->Color, 12);
    const TPSObj& erste = *ObjectList.Objects(0);
    EXPECT_EQ(erste.OBez, "Mit Leerzeichen");
    EXPECT_EQ(erste.SpCtrl, "");
    EXPECT_EQ(erste.Typ, "Makro");
    EXPECT_TRUE(erste.Activ);
    EXPECT_EQ(erste.StartVal, "weiter");
    ASSERT_EQ(erste.Plan.size(), 1);
    EXPECT_EQ(erste.Plan[0].Top, 0);
    EXPECT_EQ(erste.Plan[0].Height, 0);
    // Two objects share the order number: the device binds the later one, both point to it.
    const PDevice dev = DeviceList.Objects(0);
    EXPECT_EQ(dev->ObjHandle->ObjName, "Dritte");
    EXPECT_TRUE(ObjectList.Objects(1)->DevHandle == dev);
    EXPECT_TRUE(ObjectList.Objects(2)->DevHandle == dev);
    // The device keeps its own name; "DONam" only names what it is bound to.
    EXPECT_EQ(dev->DNam, "D1");
    EXPECT_EQ(DeviceList.Strings(0), "D1");
    // A second module of the same name is read over (and reported), not merged into the first.
    ASSERT_EQ(ModuleList.Count(), 1);
    EXPECT_NE(ModuleList.Objects(0)->MTyp, "zweites");
    EXPECT_EQ(ModuleList.Objects(0)->MAnzDev, 1);

    // A loaded device whose name differs from its object's leaves every list with its module.
    // The second object bound to it keeps a handle that now reads as no device.
    DeleteModule("M");
    EXPECT_EQ(DeviceList.Count(), 0);
    ASSERT_EQ(ObjectList.Count(), 2);
    EXPECT_FALSE(ObjectList.Objects(1)->DevHandle.Alive());
}

TEST_F(ProjectFileTest, MissingMainObjectIsReportedAndLoadingGoesOn) {
    writeBytes(path("M.SPG"),
               "@V=TLK20\r\n@Object=A\r\n OMainObj=Fehlt\r\n@C\r\n@Object=B\r\n@C\r\n@E\r\n");
    ASSERT_TRUE(LoadProject(path("M.SPG")));
    EXPECT_EQ(errors(), QStringList{"Main object Fehlt not found"});
    EXPECT_EQ(ObjectList.Count(), 2);
    EXPECT_FALSE(ObjectList.Objects(0)->MainObjHandle.Alive());
}

TEST_F(ProjectFileTest, SunDisplayObjectsAndPresenceSimulationObject) {
    writeBytes(path("S.SPG"),
               "@V=TLK20\r\n@Object=AnzeigeSU\r\n@Object=Anwesenheitssimulation\r\n@E\r\n");
    ASSERT_TRUE(LoadProject(path("S.SPG")));
    EXPECT_TRUE(EinstData.SunSetDisplay);
    EXPECT_FALSE(EinstData.SunRiseDisplay);
    ASSERT_TRUE(AnwSimObject.Alive());
    EXPECT_EQ(AnwSimObject->ObjName, "Anwesenheitssimulation");
}

TEST_F(ProjectFileTest, WeatherSensorGetsItsCounterRecord) {
    const auto weather = [](int slotByte, bool withDay) {
        QString s = "@V=TLK20\r\n";
        const char* names[4] = {"RegenTag", "RegenStunde", "RegenHeute", "RegenJetzt"};
        for (int i = 0; i < 4; ++i)
            s += QString("@Object=%1%2\r\n OrdNo=%3\r\n@C\r\n")
                     .arg(names[i])
                     .arg(slotByte)
                     .arg(slotByte * 10 + i);
        s += QString("@Module\r\n MName=Wetter%1\r\n MID=707\r\n@Device\r\n").arg(slotByte);
        for (int i = withDay ? 0 : 1; i < 4; ++i)
            s += QString(" DNam=W%1_%2\r\n DOrdNo=%3\r\n DTyp=%4\r\n DAdr4=%1\r\n")
                     .arg(slotByte)
                     .arg(i)
                     .arg(slotByte * 10 + i)
                     .arg(104 + i);
        return ToAnsi(s + "@ModNext\r\n@C\r\n@E\r\n");
    };
    writeBytes(path("W.SPG"), weather(2, true));
    ASSERT_TRUE(LoadProject(path("W.SPG")));
    const std::shared_ptr<RainCounters> rec = RainRecords[1].lock();
    ASSERT_TRUE(rec);
    EXPECT_FALSE(RainRecords[0].lock());
    EXPECT_EQ(rec->ObjDay->ObjName, "RegenTag2");
    EXPECT_EQ(rec->ObjHour->ObjName, "RegenJetzt2");
    EXPECT_EQ(rec->Last, -1);
    const TPSModul& m = *ModuleList.Objects(0);
    EXPECT_EQ(m.Devices[0]->RainData(), rec.get());
    EXPECT_EQ(m.Devices[3]->RainData(), rec.get());
    EXPECT_EQ(m.Devices[1]->RainData(), nullptr);
    // Cleared with the project.
    ResetProject();
    EXPECT_FALSE(RainRecords[1].lock());

    // Without a day channel there is nothing to count for.
    writeBytes(path("W1.SPG"), weather(1, false));
    ASSERT_TRUE(LoadProject(path("W1.SPG")));
    EXPECT_FALSE(RainRecords[0].lock());
}

}  // namespace

namespace {
TEST_F(ProjectFileTest, DataWordsKeptForTheModulesThatUseThem) {
    struct Case {
        int32_t mid;
        int32_t data0;  // after save and load
        int32_t data1;
    };
    // type code  Data0  Data1
    const Case cases[] = {{565, 45, 0}, {707, 45, 0}, {2005, 45, 9}, {2051, 45, 9}, {100, 0, 0}};
    for (const Case& c : cases) {
        ResetProject();
        TPSObj& o = makeObject("Kanal");
        o.OrdNo = 1;
        PPSModul m = addModule("M", c.mid);
        PDevice d = addDevice(m, o, "Kanal");
        d->Data0 = 45;
        d->Data1 = 9;
        ASSERT_TRUE(roundTrip("D.SPG"));
        const TDevice& loaded = *DeviceList.Objects(0);
        EXPECT_EQ(loaded.Data0, c.data0) << c.mid;
        EXPECT_EQ(loaded.Data1, c.data1) << c.mid;
    }
}
}  // namespace

namespace {
TEST_F(ProjectFileTest, PlacementLinesKeepViewNamesWithPercentSigns) {
    // A view name is user text; placeholders in it must not take the numbers' places.
    const QString views[] = {"Raum %1", "A%2B", "100% Licht", "%5%4"};
    TPSObj& o = makeObject("Lampe");
    for (int i = 0; i < 4; ++i) o.Plan.append(TPlan{views[i], i + 1, -2, 300, 40000});
    ASSERT_TRUE(SaveProject(path("P.SPG")));
    EXPECT_TRUE(plainLines(readProjectBytes(path("P.SPG"))).contains(" Raum %1;1;-2;300;40000"));
    ResetProject();
    ASSERT_TRUE(LoadProject(path("P.SPG")));
    const TPSObj& loaded = *ObjectList.Objects(0);
    ASSERT_EQ(loaded.Plan.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(views[i].toStdString());
        EXPECT_EQ(loaded.Plan[i].View, views[i]);
        EXPECT_EQ(loaded.Plan[i].Left, i + 1);
        EXPECT_EQ(loaded.Plan[i].Top, -2);
        EXPECT_EQ(loaded.Plan[i].Width, 300);
        EXPECT_EQ(loaded.Plan[i].Height, 0);  // beyond 16 bits: read as 0
    }
}

// A number key's value reads as the number rule reads it anywhere else: blanks before, a sign,
// "$", "x" or "0x" for hexadecimal, leading zeros; kept in the width of its field.
TEST_F(ProjectFileTest, NumberKeysReadAsNumbersAnywhereElse) {
    struct Case {
        const char* value;
        uint16_t objNr;
    };
    const Case cases[] = {
        {"150", 150}, {" 151", 151},       {"+152", 152}, {"$9A", 154},   {"0x9B", 155},
        {"x9C", 156}, {"0000000157", 157}, {"-1", 65535}, {"65694", 158}, {"000000000000159", 159},
    };
    QString file = "@V=TLK20\r\n";
    for (const Case& c : cases)
        file += QString("@Object=O%1\r\n ObjNr=%2\r\n@C\r\n").arg(c.objNr).arg(c.value);
    writeBytes(path("Z.SPG"), ToAnsi(file + "@E\r\n"));
    ASSERT_TRUE(LoadProject(path("Z.SPG")));
    ASSERT_EQ(ObjectList.Count(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < ObjectList.Count(); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(ObjectList.Objects(i)->ObjNr, cases[i].objNr);
    }
}

// A placement's numbers read as the number rule reads them (blanks before, a sign, "$", "x" or
// "0x" for hexadecimal), and as 0 when they are no 16-bit number; the view name is what stands
// before the last four separators.
TEST_F(ProjectFileTest, PlacementNumbersReadAsNumbersAnywhereElse) {
    struct Case {
        const char* line;
        const char* view;
        int16_t left, top, width, height;
    };
    const Case cases[] = {
        {" V;7;-12;0;32767", "V", 7, -12, 0, 32767},
        {" V; 7;+5;$10;x1F", "V", 7, 5, 16, 31},
        {" V;-32768;32768;1234567890;99999999999", "V", -32768, 0, 0, 0},
        {" V;0x10;;-;7 ", "V", 16, 0, 0, 0},
        {" V;-0;007;1a;-5", "V", 0, 7, 0, -5},
        {" A;B;1;2;3;4", "A;B", 1, 2, 3, 4},
        {" Küche €;1;2;3;-4", "Küche €", 1, 2, 3, -4},
    };
    QString file = "@V=TLK20\r\n@Object=Lampe\r\n@Plan\r\n";
    for (const Case& c : cases) file += QString::fromUtf8(c.line) + "\r\n";
    writeBytes(path("N.SPG"), ToAnsi(file + "@C\r\n@E\r\n"));
    ASSERT_TRUE(LoadProject(path("N.SPG")));
    const TPSObj& o = *ObjectList.Objects(0);
    ASSERT_EQ(o.Plan.size(), static_cast<qsizetype>(std::size(cases)));
    for (qsizetype i = 0; i < o.Plan.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.line);
        EXPECT_EQ(o.Plan[i].View, QString::fromUtf8(c.view));
        EXPECT_EQ(o.Plan[i].Left, c.left);
        EXPECT_EQ(o.Plan[i].Top, c.top);
        EXPECT_EQ(o.Plan[i].Width, c.width);
        EXPECT_EQ(o.Plan[i].Height, c.height);
    }
}

}  // namespace

namespace {
TEST_F(ProjectFileTest, DeviceNamesAndUnboundChannelsSurviveRepeatedLoads) {
    // A module with one bound channel and two free ones; the plain macro shares the order number
    // 0 that free channels keep.
    TPSObj& licht = makeObject("Licht");
    licht.ObjNr = 100;
    licht.OrdNo = 7;
    licht.HdwTyp = 1;
    TPSObj& makro = makeObject("Makro");
    makro.ObjNr = 101;
    makro.OrdNo = 0;
    PPSModul m = addModule("Schaltmodul", 2005);
    addDevice(m, licht, "Kanal_1");
    for (const char* name : {"Kanal_2", "Kanal_3"}) {
        PDevice d = CreateDevice();
        d->DNam = name;
        d->ModHandle = m;
        m->Devices.append(d);
        DeviceList.AddObject(name, d);
    }
    m->MAnzDev = 3;
    ASSERT_TRUE(SaveProject(path("K.SPG")));
    const QByteArray first = readProjectBytes(path("K.SPG"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ResetProject();
        ASSERT_TRUE(LoadProject(path("K.SPG")));
        EXPECT_EQ(DeviceList.Keys(), (QStringList{"Kanal_1", "Kanal_2", "Kanal_3"}));
        ASSERT_EQ(DeviceList.Count(), 3);
        EXPECT_EQ(DeviceList.Objects(0)->DNam, "Kanal_1");
        EXPECT_EQ(DeviceList.Objects(0)->ObjHandle->ObjName, "Licht");
        EXPECT_FALSE(DeviceList.Objects(1)->ObjHandle.Alive());
        EXPECT_FALSE(DeviceList.Objects(2)->ObjHandle.Alive());
        EXPECT_FALSE(ObjectList.Objects(ObjectList.IndexOf("Makro"))->DevHandle.Alive());
        ASSERT_TRUE(SaveProject(path("K.SPG")));
        const auto body = [](const QByteArray& b) { return plainLines(b); };
        EXPECT_EQ(body(readProjectBytes(path("K.SPG"))), body(first));
    }
}

TEST_F(ProjectFileTest, ViewNamesKeepEveryTypedCharacterAndSystemColours) {
    struct Case {
        QString name;
        int32_t color;
    };
    // view name            colour (negative: a system colour)
    const Case cases[] = {
        {"Monitor 27\"", 255}, {"a;b", -16777201},   {"\"Zitat;mit\" Rest", 0},     {"\"", -1},
        {";", 0x123456},       {"Ende;", INT32_MIN}, {"= %1 @ ; \" ä€ÿ", 16777215},
    };
    TPSObj& o = makeObject("Lampe");
    for (const Case& c : cases) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = c.name;
        view->Picture = "bild.bmp";
        view->Color = c.color;
        ViewList.AddObject(c.name, view);
        o.Plan.append(TPlan{c.name, 1, -2, 3, 4});
    }
    ASSERT_TRUE(roundTrip("V.SPG"));
    ASSERT_EQ(ViewList.Count(), static_cast<int>(std::size(cases)));
    const TPSObj& loaded = *ObjectList.Objects(0);
    ASSERT_EQ(loaded.Plan.size(), static_cast<qsizetype>(std::size(cases)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        EXPECT_EQ(ViewList.Strings(i), cases[i].name);
        EXPECT_EQ(ViewList.Objects(i)->Name, cases[i].name);
        EXPECT_EQ(ViewList.Objects(i)->Picture, "bild.bmp");
        EXPECT_EQ(ViewList.Objects(i)->Color, cases[i].color);
        EXPECT_EQ(loaded.Plan[i].View, cases[i].name);
        EXPECT_EQ(loaded.Plan[i].Left, 1);
        EXPECT_EQ(loaded.Plan[i].Top, -2);
        EXPECT_EQ(loaded.Plan[i].Height, 4);
    }
    EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
}

TEST_F(ProjectFileTest, SkippedLinesOfACurrentFileAreLoggedAndShownOnce) {
    struct Case {
        const char* name;
        QByteArray file;
        QStringList boxes;
        QStringList logged;  // expected log lines (without their time stamp)
    };
    const QString f = path("S.SPG");
    const Case cases[] = {
        {"damaged tag drops an object",
         "@V=TLK20\r\n@Object=A\r\n@C\r\n@Objecu=Licht\r\n OBez=Licht\r\n "
         "*Pgm=x:=1\r\n@C\r\n@E\r\n",
         {"Die Datei " + f +
          " enthält 3 unbekannte Zeilen; sie wurden übersprungen.\r"
          "Die erste ist Zeile 4: @Objecu=Licht"},
         {"Projektdatei " + f + ": Zeile 4 übersprungen: @Objecu=Licht",
          "Projektdatei " + f + ": Zeile 5 übersprungen: OBez=Licht",
          "Projektdatei " + f + ": Zeile 6 übersprungen: *Pgm=x:=1"}},
        {"unknown key, password shown by its key only",
         "@V=TLK20\r\n@XTPQ=geheim\r\n@Object=A\r\n OBeq=x\r\n@C\r\n@E\r\n",
         {"Die Datei " + f +
              " enthält eine unbekannte Zeile; sie wurde übersprungen:\rZeile 4: OBeq=x",
          "In der Datei " + f +
              " sind Kennwortzeilen beschädigt:\rZeile 2 (@XTPQ=…) ist unlesbar und wurde "
              "übersprungen.\rDer Kennwortschutz bleibt, soweit er lesbar ist; gespeichert wird "
              "er wie gelesen."},
         {"Projektdatei " + f + ": Zeile 4 übersprungen: OBeq=x",
          "Projektdatei " + f + ": Zeile 2 (@XTPQ=…) ist unlesbar und wurde übersprungen."}},
        {"one line",
         "@V=TLK20\r\n@InitSt\r\n Vieq=A;a.bmp;1\r\n@E\r\n",
         {"Die Datei " + f +
          " enthält eine unbekannte Zeile; sie wurde übersprungen:\r"
          "Zeile 3: Vieq=A;a.bmp;1"},
         {"Projektdatei " + f + ": Zeile 3 übersprungen: Vieq=A;a.bmp;1"}},
        {"old version reads over its own lines",
         "@V=ZBK110P\r\n@Object=A\r\n Alt=1\r\n@E\r\n",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProject();
        ResetMessageLog();
        TestPort().Boxes.clear();
        writeBytes(f, ToAnsi(QString::fromLatin1(c.file)));
        ASSERT_TRUE(LoadProject(f));
        EXPECT_EQ(errors(), c.boxes);
        QStringList logged;
        for (const QString& line : MessageLines()) logged << line.mid(line.indexOf(" >") + 2);
        EXPECT_EQ(logged, c.logged);
    }
}
}  // namespace

namespace {
// A tag line damaged at any position (a byte with its top bit set, "=", a quote or a letter put
// in or in place of one, or one taken out) never lets the key lines below it change the item
// before it: the first object keeps its text, the first module its own device only.
TEST_F(ProjectFileTest, DamagedTagLinesNeverMoveKeysToTheItemBefore) {
    const QByteArray clean =
        "@V=TLK20\r\n@Object=A\r\n OBez=Erstes\r\n@C\r\n@Object=B\r\n OBez=Zweites\r\n"
        "@Plan\r\n Keller;1;2;3;4\r\n@C\r\n@Module\r\n MName=M1\r\n MID=2005\r\n@Device\r\n"
        " DNam=M1_1\r\n@ModNext\r\n MName=M2\r\n MID=707\r\n@Device\r\n DNam=M2_1\r\n"
        "@ModNext\r\n@C\r\n@E\r\n";
    const QString f = path("T.SPG");
    qsizetype lineStart = 0;
    for (const QByteArray& line : clean.split('\n')) {
        const qsizetype lineEnd = lineStart + line.size();
        // The tags after the first object's and module's keys.
        const bool tag = line.startsWith('@') && lineStart > clean.indexOf("@C");
        for (qsizetype at = lineStart; tag && at < lineEnd - 1; ++at) {
            for (const char b : {'\xE9', '=', '"', 'X', '\0'}) {
                for (int removed : {0, 1}) {
                    if (b == '\0' && removed == 0) continue;
                    QByteArray bytes = clean;
                    bytes.replace(at, removed, b == '\0' ? QByteArray() : QByteArray(1, b));
                    SCOPED_TRACE(QStringLiteral("%1 at %2 becomes %3")
                                     .arg(removed)
                                     .arg(at)
                                     .arg(int(static_cast<uint8_t>(b)))
                                     .toStdString());
                    ResetProject();
                    TestPort().Boxes.clear();
                    writeBytes(f, bytes);
                    LoadProject(f);
                    if (const int a = ObjectList.IndexOf("A"); a >= 0) {
                        EXPECT_EQ(ObjectList.Objects(a)->OBez, "Erstes");
                        EXPECT_TRUE(ObjectList.Objects(a)->Plan.isEmpty());
                    }
                    if (const int m = ModuleList.IndexOf("M1"); m >= 0) {
                        const TPSModul& m1 = *ModuleList.Objects(m);
                        EXPECT_EQ(m1.MID, 2005);
                        ASSERT_LE(m1.Devices.size(), 1);
                        if (!m1.Devices.isEmpty()) {
                            EXPECT_EQ(m1.Devices[0]->DNam, "M1_1");
                        }
                    }
                }
            }
        }
        lineStart = lineEnd + 1;
    }
}

// A tag as the writer writes it is read from its bytes and any other tag as text, a one-letter
// value needs no text of its own and a type text read before is shared: each way must give what
// the text would. A one-letter text changed in one object stays as read in the other.
TEST_F(ProjectFileTest, TagsAndShortValuesReadTheSameByEveryWay) {
    const QByteArray file = ToAnsi(QStringLiteral(
        "@V=TLK20\r\n"
        "@Object=Zähler€\r\n StartVal=5\r\n OArt=Z\r\n Typ=Raumregler\r\n"
        " OTypInfo=a;b\r\n Visi=0\r\n@Plan \r\n Keller;1;2;3;4\r\n@C\t\r\n"
        "@Object=Zwei\r\n StartVal=5\r\n OArt=€\r\n Typ=Schalter\r\n OTypInfo=a;b\r\n"
        " Visi=1\r\n@Plan\r\n Keller;5;6;7;8\r\n@C\r\n@E\r\n"));
    writeBytes(path("T.SPG"), file);
    ASSERT_TRUE(LoadProject(path("T.SPG")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    ASSERT_EQ(ObjectList.Count(), 2);
    TPSObj& first = *ObjectList.Objects(0);
    TPSObj& second = *ObjectList.Objects(1);
    EXPECT_EQ(first.ObjName, QStringLiteral("Zähler€"));
    EXPECT_EQ(first.OArt, 'Z');
    EXPECT_EQ(second.OArt, '\x80');
    EXPECT_EQ(first.Typ, LoadStr(ProjectText::P_RoomController));
    EXPECT_EQ(second.Typ, "Schalter");
    EXPECT_EQ(first.OTypInfo, "a;b");
    EXPECT_TRUE(first.OTypInfo.isSharedWith(second.OTypInfo));
    EXPECT_FALSE(first.Visi);
    EXPECT_TRUE(second.Visi);
    ASSERT_EQ(first.Plan.size(), 1);
    ASSERT_EQ(second.Plan.size(), 1);
    EXPECT_EQ(first.Plan[0].Height, 4);
    EXPECT_EQ(second.Plan[0].Left, 5);
    first.StartVal += u"0";
    EXPECT_EQ(first.StartVal, "50");
    EXPECT_EQ(second.StartVal, "5");
    ASSERT_TRUE(roundTrip("T.SPG"));
    ASSERT_EQ(ObjectList.Count(), 2);
    EXPECT_EQ(ObjectList.Objects(0)->StartVal, "50");
    EXPECT_EQ(ObjectList.Objects(1)->StartVal, "5");
}

// A second module or device of a name ("Bad" and "BAD") is not merged into the first: its lines
// are read over and reported like any skipped line, and the first keeps its own values.
TEST_F(ProjectFileTest, DuplicateModuleAndDeviceNamesAreReportedNotMerged) {
    const QString f = path("D.SPG");
    writeBytes(f,
               "@V=TLK20\r\n@Module\r\n MName=Bad\r\n MID=2005\r\n@Device\r\n DNam=Bad_1\r\n"
               "@Device\r\n DNam=bad_1\r\n DArt=1\r\n@ModNext\r\n MName=BAD\r\n MID=707\r\n"
               "@Device\r\n DNam=X_1\r\n@ModNext\r\n@C\r\n@E\r\n");
    ResetMessageLog();
    TestPort().Boxes.clear();
    ASSERT_TRUE(LoadProject(f));
    ASSERT_EQ(ModuleList.Count(), 1);
    EXPECT_EQ(ModuleList.Objects(0)->MName, "Bad");
    EXPECT_EQ(ModuleList.Objects(0)->MID, 2005);
    EXPECT_EQ(ModuleList.Objects(0)->Devices.size(), 1);
    EXPECT_EQ(DeviceList.Keys(), QStringList{"Bad_1"});
    EXPECT_EQ(DeviceList.Objects(0)->DArt, 0);
    // The second module is read with its device and told as the one left out: the file says
    // no more for it than for the first, which stays.
    const QString rivals =
        "Zwei Module heißen BAD: das aus Zeile 3 (Typ 2005, Geräte: 1) passt "
        "zum Rest der Datei und bleibt; das aus Zeile 11 (Typ 707, Geräte: 1) "
        "wurde mit seinen Geräten übersprungen.";
    EXPECT_EQ(errors(),
              (QStringList{"Die Datei " + f +
                               " enthält 2 unbekannte Zeilen; sie wurden übersprungen.\r"
                               "Die erste ist Zeile 8: DNam=bad_1",
                           "In der Datei " + f + " tragen Module denselben Namen:\r" + rivals +
                               "\rBitte prüfen Sie diese Module vor dem nächsten Speichern."}));
    QStringList logged;
    for (const QString& line : MessageLines()) logged << line.mid(line.indexOf(" >") + 2);
    EXPECT_EQ(logged, (QStringList{"Projektdatei " + f + ": Zeile 8 übersprungen: DNam=bad_1",
                                   "Projektdatei " + f + ": Zeile 9 übersprungen: DArt=1",
                                   "Projektdatei " + f + ": " + rivals}));
}

TEST_F(ProjectFileTest, AFreeRoomControllerChannelKeepsItsRecord) {
    PPSModul m = addModule("Heizkreis", 301);
    PDevice d = CreateDevice();
    d->DNam = "Raumregler";
    d->DID = 301;
    d->ModHandle = m;
    m->Devices.append(d);
    DeviceList.AddObject(d->DNam, d);
    m->MAnzDev = 1;
    ASSERT_TRUE(roundTrip("R.SPG"));
    ASSERT_EQ(DeviceList.Count(), 1);
    const TDevice& loaded = *DeviceList.Objects(0);
    EXPECT_FALSE(loaded.ObjHandle.Alive());
    ASSERT_NE(loaded.TQWData(), nullptr);
    TTQWData fresh;
    ResetTQWData(fresh);
    EXPECT_EQ(loaded.TQWData()->ActualTemp, fresh.ActualTemp);
    EXPECT_EQ(loaded.TQWData()->Mode, fresh.Mode);
}
// The writer keeps a program line to 1024 characters after its marker, and the reader takes back
// every line as long as it was written: a statement cut before its closing quote would stop the
// next run in a line the user never changed.
TEST_F(ProjectFileTest, ProgramLinesUpToTheLimitComeBackWhole) {
    // A statement whose last character is its closing quote, `length` characters long.
    const auto statement = [](int length) { return "Text:=\"" + QString(length - 8, u'x') + '"'; };
    struct Case {
        int length;    // after the marker
        int cameBack;  // the length read back
    };
    const Case cases[] = {{1017, 1017},
                          {1018, 1018},
                          {1019, 1019},
                          {1020, 1020},
                          {1021, 1021},
                          {1022, 1022},
                          {1023, 1023},
                          {1024, 1024},
                          // No editor lets such a line through; the writer's cut is logged.
                          {1025, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ResetProject();
        ResetMessageLog();
        DataDir = dir + "/";
        TPSObj& o = makeObject("Lang");
        const QString manual = statement(c.length);
        const QString menu = "&" + statement(c.length - 1);  // a menu line: "&" is its own
        o.Pgm = {"-" + manual, "-" + menu};
        // A line the file cannot hold is cut only after the user said yes.
        TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
        ASSERT_TRUE(SaveProject(path("Lang.SPG")));
        TestPort().Reset();
        // The file holds the line as it always did: key, "=", the line without its marker.
        const QStringList written = plainLines(readProjectBytes(path("Lang.SPG")));
        EXPECT_TRUE(written.contains(" *Pgm=" + manual.left(1024)));
        ResetProject();
        DataDir = dir + "/";
        ASSERT_TRUE(LoadProject(path("Lang.SPG")));
        EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
        const QStringList back = ObjectList.Objects(0)->Pgm;
        ASSERT_EQ(back.size(), 2);
        EXPECT_EQ(back.at(0), "-" + manual.left(c.cameBack));
        EXPECT_EQ(back.at(1), "-" + menu.left(c.cameBack));
        const bool logged = MessageLines().join(u'\n').contains(
            "Projektdatei: Zeile 1 des Makros Lang auf 1024 Zeichen gekürzt");
        EXPECT_EQ(logged, c.cameBack < c.length);
    }

    // Every other line comes back as long as it was written too.
    ResetProject();
    DataDir = dir + "/";
    TPSObj& o = makeObject("Bilder");
    o.OZustInfo = "1Z:" + QString(3000, u'b');
    o.VarDef = {QString(1500, u'v')};
    AnwSimList.Add("Zeile;" + QString(2000, u'p'));
    // Longer than the chunks the file goes to the disk in, a character of a code of its own last.
    const QString huge = "1Z:" + QString(300000, u'r') + u'€' + u's';
    makeObject("Riesig").OZustInfo = huge;
    ASSERT_TRUE(roundTrip("Bilder.SPG"));
    const TPSObj& back = *ObjectList.Objects(0);
    EXPECT_EQ(ObjectList.Objects(1)->OZustInfo, huge);
    EXPECT_EQ(back.OZustInfo, "1Z:" + QString(3000, u'b'));
    EXPECT_EQ(back.VarDef, QStringList{QString(1500, u'v')});
    EXPECT_EQ(AnwSimList.Keys(), QStringList{"Zeile;" + QString(2000, u'p')});
}

// Every character goes out as its byte of the code page, a line end inside a value as a blank,
// wherever it stands in a line and however long the line: longer than the room the writer keeps
// ahead, longer than the chunks the file goes to the disk in, or ending exactly where such a chunk
// is full. The file saved holds the bytes built whole.
TEST_F(ProjectFileTest, EveryValueIsWrittenAsItsBytesWhereverItStandsInTheFile) {
    constexpr qsizetype kChunk = 256 * 1024;
    QStringList values = {QString(),
                          "€",
                          "a\r\nb",
                          "\n",
                          QString(5000, u'ä') + u'€',
                          u'€' + QString(300000, u'r') + u'Œ'};
    for (QChar odd : {QChar(u'€'), QChar(u'Ł'), QChar(u'\r'), QChar(0x80), QChar(0xFF)})
        for (int at = 0; at < 8; ++at) {
            QString v(8, u'x');
            v[at] = odd;
            values << v;
        }
    // The first value is sized so that its line ends where the first chunk is full.
    TPSObj& edge = makeObject("Rand");
    edge.OBez = QString(1000, u'y');
    const QByteArray probe = BuildProjectBytes(0);  // key 0 leaves the lines plain
    const qsizetype end = probe.indexOf(" OBez=" + QByteArray(1000, 'y')) + 6 + 1000 + 2;
    edge.OBez = QString(1000 + kChunk - end, u'y');
    values.prepend(edge.OBez);
    for (int i = 1; i < values.size(); ++i) makeObject(QString("Wert_%1").arg(i)).OBez = values[i];
    ASSERT_EQ(BuildProjectBytes(0).indexOf(" OBez=" + QByteArray(edge.OBez.size(), 'y')) +
                  edge.OBez.size() + 8,
              kChunk);

    ASSERT_TRUE(SaveProject(path("Werte.SPG")));
    const QByteArray saved = readProjectBytes(path("Werte.SPG"));
    QList<QByteArray> lines = ProjectFormat::SplitLines(saved);
    const ProjectFormat::Header header = ProjectFormat::ParseHeader(lines.value(0));
    const auto body = [](const QByteArray& b) { return b.mid(b.indexOf("\r\n")); };
    EXPECT_EQ(body(saved), body(BuildProjectBytes(header.key)));
    QList<QByteArray> written;
    for (QByteArray& line : lines) {
        ProjectFormat::UnscrambleProjectLine(line, header);
        if (line.startsWith(" OBez=")) written << line.mid(6);
    }
    ASSERT_EQ(written.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // The slow way: the whole text through the code page.
        QString plain = values[i];
        plain.replace(u'\r', u' ').replace(u'\n', u' ');
        EXPECT_EQ(written[i], ToAnsi(plain));
    }
}

// A letter beyond ASCII comes back as that letter wherever it stands in a text of any length.
// The reader looks for the letters only Windows-1252 has (bytes 80h to 9Fh) a block at a time,
// the last block of a text overlapping the one before, and a text without them is widened byte
// for character the same way. Texts of each kind the reader decodes apart: list lines, program
// lines, view names and the views placements name.
TEST_F(ProjectFileTest, ALetterBeyondAsciiAnywhereInATextOfAnyLengthComesBack) {
    QStringList texts;
    for (int length = 1; length <= 40; ++length)
        for (int at = 0; at < length; ++at)
            // "€" (80h), "Ÿ" (9Fh), "ä" (E4h, the same byte in Latin-1)
            for (QChar odd : {QChar(u'\u20AC'), QChar(u'\u0178'), QChar(u'\u00E4')}) {
                QString text(length, u'x');
                text[at] = odd;
                texts << text;
            }
    TPSObj& o = makeObject("Zeichen");
    o.VarDef = texts;
    for (const QString& text : std::as_const(texts)) o.Pgm << u'-' + text;
    // A view per length up to twice the widest block, the letter last; a placement on each.
    QStringList views;
    for (int length = 1; length <= 33; ++length) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = QString(length - 1, u'v') + u'\u20AC';
        view->Picture = "bild.jpg";
        views << view->Name;
        ViewList.AddObject(view->Name, view);
        o.Plan << TPlan{view->Name, length, 2, 3, 4};
    }
    ASSERT_TRUE(roundTrip("Zeichen.SPG"));
    EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
    ASSERT_EQ(ObjectList.Count(), 1);
    const TPSObj& back = *ObjectList.Objects(0);
    EXPECT_EQ(back.VarDef, texts);
    ASSERT_EQ(back.Pgm.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) EXPECT_EQ(back.Pgm[i], u'-' + texts[i]);
    EXPECT_EQ(ViewList.Keys(), views);
    ASSERT_EQ(back.Plan.size(), views.size());
    for (qsizetype i = 0; i < views.size(); ++i) EXPECT_EQ(back.Plan[i].View, views[i]);
}

}  // namespace

namespace {
// An item of a saved file: its lines, and the lines whose damage may take it (its own start, the
// tags and items it hangs on). Any other damage must leave it as it was.
struct FileItem {
    QStringList lines;
    QSet<int> owners;
    bool operator==(const FileItem& o) const { return lines == o.lines; }
};

// The items of a plain project file, by kind and name: views, password lines, objects, modules
// (up to their "@Device"), devices and the rows of the lists.
QMap<QString, FileItem> itemsOf(const QStringList& lines) {
    QMap<QString, FileItem> items;
    QHash<QString, int> objectStart;
    QHash<QString, QString> refersTo;  // item -> the object its "DONam=" or "OMainObj=" names
    int sectionTag = -1;
    QSet<int> moduleOwners;
    QString device;
    int slotA = -1;
    const auto range = [](int from, int to) {
        QSet<int> s;
        for (int i = from; i <= to; ++i) s.insert(i);
        return s;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        if (l.startsWith("@Object=")) {
            const QString id = "Objekt " + l.mid(8);
            int end = i;
            while (lines.at(end) != "@C") ++end;
            for (int j = i; j <= end; ++j)
                if (lines.at(j).startsWith(" OMainObj=")) refersTo[id] = lines.at(j).mid(10);
            items[id] = {lines.mid(i, end - i + 1), range(i, end)};
            objectStart[l.mid(8)] = i;
            i = end;
            device.clear();
        } else if (l.startsWith("@XT")) {
            // Without slot A's password no slot is written.
            if (l.startsWith("@XTPA")) slotA = i;
            items[l.left(5)] = {{l}, {i, slotA}};
        } else if (l == "@Module" || l == "@ModNext") {
            sectionTag = i;
            device.clear();
        } else if (l.startsWith(" MName=")) {
            int end = i;
            while (lines.at(end) != "@Device") ++end;
            moduleOwners = range(i, end) + QSet<int>{sectionTag};
            items["Modul " + l.mid(7)] = {lines.mid(i, end - i + 1), moduleOwners};
            i = end;
        } else if (l.startsWith(" DNam=")) {
            device = "Gerät " + l.mid(6);
            items[device] = {{l}, moduleOwners + QSet<int>{i}};
        } else if (!device.isEmpty() && l.startsWith(' ')) {
            items[device].lines << l;
            items[device].owners << i;
            if (l.startsWith(" DONam=")) refersTo[device] = l.mid(7);
        } else if (l.startsWith('@')) {
            sectionTag = i;
            device.clear();
        } else {
            items["Zeile " + l] = {{l}, {sectionTag, i}};
        }
    }
    // An item that names an object goes with it: a device bound to a lost object is free.
    for (auto it = refersTo.cbegin(); it != refersTo.cend(); ++it)
        if (objectStart.contains(*it)) items[it.key()].owners << objectStart.value(*it);
    return items;
}

// The fixture with a second device in the first module, so that a device has one before it.
void buildFixtureWithTwoDevices() {
    buildFixture();
    TPSObj& uhr = *ObjectList.Objects(ObjectList.IndexOf("Uhr"));
    uhr.HdwTyp = 2;
    PDevice second = addDevice(ModuleList.Objects(0), uhr, "Uhr_Bad");
    second->DID = 2005;
    second->DAdr = TDeviceAddress{4, 3, {9, 8, 7, 6}};
    ModuleList.Objects(0)->MAnzDev = 2;
}

// Every line that starts an item or a section of a real saved project, damaged in turn in each
// byte of its tag or key: the items below it may be skipped (and are reported), but every other
// item comes back byte for byte, after the load and in the next save. A device's name line
// damaged must not hand its keys to the device before it, a module's not to the module before,
// an object's neither its transmission list nor its placements to the object before.
TEST_F(ProjectFileTest, EveryDamagedStartLineLeavesEveryOtherItemAsItWas) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QMap<QString, FileItem> before = itemsOf(clean);
    ASSERT_TRUE(before.contains("Gerät Uhr_Bad"));
    const QString f = path("Schaden.SPG");

    for (int i = 0; i < clean.size(); ++i) {
        const QString& line = clean.at(i);
        // The end line damaged reads as a file cut short, which is refused as a whole.
        const bool start = (line.startsWith('@') && line != "@E") || line.startsWith(" MName=") ||
                           line.startsWith(" DNam=");
        if (!start) continue;
        const qsizetype eq = line.indexOf(u'=');
        const qsizetype last = eq < 0 ? line.size() - 1 : eq;
        for (qsizetype at = line.startsWith('@') ? 0 : 1; at <= last; ++at) {
            for (const QChar b : {QChar(u'X'), QChar(u'é')}) {
                QStringList damaged = clean;
                damaged[i][at] = damaged[i][at] == b ? QChar(u'Y') : b;
                SCOPED_TRACE(damaged.at(i).toStdString());
                ResetProject();
                ResetSettings();
                DataDir = dir + "/";
                TestPort().Boxes.clear();
                QByteArray bytes = "@V=TLK20\r\n";
                for (const QString& l : damaged) bytes += ToAnsi(l) + "\r\n";
                writeBytes(f, bytes);
                if (!LoadProject(f)) {
                    ADD_FAILURE() << "refused";
                    continue;
                }
                EXPECT_FALSE(errors().isEmpty());
                const QMap<QString, FileItem> after = itemsOf(plainLines(BuildProjectBytes(0x80)));
                for (auto it = before.cbegin(); it != before.cend(); ++it) {
                    if (it->owners.contains(i)) continue;
                    EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString();
                    if (after.contains(it.key()))
                        EXPECT_EQ(after.value(it.key()).lines, it->lines) << it.key().toStdString();
                }
                for (const QString& id : after.keys())
                    EXPECT_TRUE(before.contains(id)) << id.toStdString();
            }
        }
    }
}

// Each object's order number set to another object's, as one damaged byte can: the load says so,
// every device stays with the object its "DONam=" names, and the next save writes every other
// item as it was; an object with a device takes its device's number back.
TEST_F(ProjectFileTest, ARepeatedOrderNumberIsReportedAndDevicesStayWithTheirObjects) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QMap<QString, FileItem> before = itemsOf(clean);
    QMap<QString, int> numberLine;  // object -> the line of its order number
    QMap<QString, QString> deviceObject;
    QString object;
    for (int i = 0; i < clean.size(); ++i) {
        if (clean[i].startsWith("@Object=")) object = clean[i].mid(8);
        if (clean[i].startsWith(" OrdNo=")) numberLine[object] = i;
    }
    for (const auto& row : DeviceList) deviceObject[row.key] = row.item->ObjHandle->ObjName;
    const QString f = path("Nummer.SPG");
    for (auto damaged = numberLine.cbegin(); damaged != numberLine.cend(); ++damaged) {
        for (auto other = numberLine.cbegin(); other != numberLine.cend(); ++other) {
            if (other == damaged) continue;
            QStringList lines = clean;
            lines[*damaged] = clean[*other];
            SCOPED_TRACE((damaged.key() + " takes " + clean[*other]).toStdString());
            ResetProject();
            ResetSettings();
            DataDir = dir + "/";
            TestPort().Boxes.clear();
            QByteArray bytes = "@V=TLK20\r\n";
            for (const QString& l : lines) bytes += ToAnsi(l) + "\r\n";
            writeBytes(f, bytes);
            ASSERT_TRUE(LoadProject(f));
            ASSERT_EQ(errors().size(), 1);
            EXPECT_TRUE(errors()[0].startsWith("In der Datei " + f +
                                               " passen Ordnungsnummern nicht zu den Geräten"))
                << errors()[0].toStdString();
            for (const auto& row : DeviceList) {
                EXPECT_EQ(row.item->ObjHandle->ObjName, deviceObject.value(row.key));
                EXPECT_TRUE(row.item->ObjHandle->DevHandle == row.item);
            }
            const bool hasDevice = deviceObject.values().contains(damaged.key());
            const QMap<QString, FileItem> after = itemsOf(plainLines(BuildProjectBytes(0x80)));
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (it.key() == "Objekt " + damaged.key() && !hasDevice) continue;
                EXPECT_EQ(after.value(it.key()).lines, it->lines) << it.key().toStdString();
            }
        }
    }
}

// Numbers several objects hold are named after loading where a device carries the number (the
// device binds by its object's name then), and only there: counted as the binding left them.
TEST_F(ProjectFileTest, ANumberSeveralObjectsHoldIsNamedWhereADeviceCarriesIt) {
    const PPSModul module = addModule("Modul", 2005);
    struct Held {
        const char* object;
        uint16_t number;
        bool device;
    };
    for (const Held h : {Held{"A", 7, true}, Held{"B", 7, false}, Held{"C", 8, false},
                         Held{"D", 8, false}, Held{"E", 9, true}, Held{"F", 10, true}}) {
        TPSObj& o = makeObject(h.object);
        o.OrdNo = h.number;
        if (h.device) addDevice(module, o, QString(h.object) + "_Kanal");
    }
    ObjectList.Objects(ObjectList.IndexOf("F"))->OrdNo = 9;  // F's device says 10
    module->MAnzDev = 3;
    const QString f = path("Geteilt.SPG");
    ASSERT_TRUE(SaveProject(f));
    ResetProject();
    TestPort().Boxes.clear();
    ASSERT_TRUE(LoadProject(f));
    ASSERT_EQ(errors().size(), 1);
    const QString box = errors()[0];
    EXPECT_TRUE(box.contains("Die Nummer 7 tragen mehrere Objekte: A, B.")) << box.toStdString();
    EXPECT_FALSE(box.contains("Die Nummer 8")) << box.toStdString();
    // F takes its device's number back: 9 is E's alone after the binding.
    EXPECT_TRUE(box.contains("Objekt F trug die Nummer 9; es erhält wieder die Nummer 10"))
        << box.toStdString();
    EXPECT_FALSE(box.contains("Die Nummer 9")) << box.toStdString();
}

// A program line from a file written by hand may be longer than the writer's limit. The load
// names it as the editors do and keeps it whole; a save asks before it cuts, and "No" writes
// nothing, so that the user can shorten the line.
TEST_F(ProjectFileTest, AHandWrittenLongProgramLineIsNamedAtLoadAndCutOnlyWhenTheUserSaysSo) {
    const QString longLine = "Text:=\"" + QString(1500, u'x') + '"';
    const QByteArray file =
        "@V=TLK20\r\n@Object=Lang\r\n *Pgm=x:=1\r\n *Pgm=" + longLine.toLatin1() +
        "\r\n@C\r\n@E\r\n";
    const QString named =
        "Makro Lang: Zeile 2 ist um 484 Zeichen zu lang: eine Makrozeile darf höchstens 1024 "
        "Zeichen lang sein.";
    struct Case {
        int answer;
        bool saved;
    };
    for (const Case c : {Case{IdNo, false}, Case{IdYes, true}}) {
        SCOPED_TRACE(c.answer);
        ResetProject();
        ResetMessageLog();
        DataDir = dir + "/";
        const QString f = path("Hand.SPG");
        writeBytes(f, file);
        ASSERT_TRUE(LoadProject(f));
        EXPECT_EQ(errors(),
                  QStringList{"Die Datei " + f +
                              " enthält Makrozeilen, die länger sind, als eine Projektdatei sie "
                              "speichern kann:\r" +
                              named +
                              "\rBitte kürzen Sie diese Zeilen vor dem nächsten Speichern; "
                              "sonst werden sie dabei gekürzt."});
        ASSERT_EQ(ObjectList.Objects(0)->Pgm.value(1), "-" + longLine);

        TestPort().Reset();
        TestPort().AnswerBox = [&c](const TBoxRequest&) { return c.answer; };
        EXPECT_EQ(SaveProject(f), c.saved);
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors()[0].contains(named)) << errors()[0].toStdString();
        EXPECT_EQ(ObjectList.Objects(0)->Pgm.value(1), "-" + longLine);
        const QStringList written = plainLines(readProjectBytes(f));
        if (c.saved) {
            EXPECT_TRUE(written.contains(" *Pgm=" + longLine.left(1024)));
            EXPECT_TRUE(QFileInfo::exists(path("Hand.SPB")));
        } else {
            EXPECT_EQ(readProjectBytes(f), file);
            EXPECT_FALSE(QFileInfo::exists(path("Hand.SPB")));
        }
        TestPort().Reset();
        QFile::remove(path("Hand.SPB"));
    }
}
}  // namespace

namespace {
// Other damage than one byte of a start line: any line of a saved project deleted, doubled, cut
// in half or with two bytes changed. Only the items that line belongs to may change (a device
// takes its kind from its object, so it goes with the object's lines), and no item appears that
// the file did not hold.
TEST_F(ProjectFileTest, ADeletedDoubledCutOrTwiceDamagedLineChangesOnlyItsOwnItem) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    QMap<QString, FileItem> before = itemsOf(clean);
    for (auto it = before.begin(); it != before.end(); ++it)
        for (const QString& l : it->lines)
            if (l.startsWith(" DONam=")) it->owners += before.value("Objekt " + l.mid(7)).owners;
    const QString f = path("Schaden.SPG");
    struct Damage {
        const char* name;
        QStringList (*apply)(QStringList, int);
        bool sameLines;  // no line of other content: every item found must have been there
    };
    static constexpr Damage kDamages[] = {
        {"gelöscht", [](QStringList l, int i) { return l.removeAt(i), l; }, true},
        {"doppelt", [](QStringList l, int i) { return l.insert(i, l.at(i)), l; }, true},
        {"halbiert", [](QStringList l, int i) { return l[i].truncate(l.at(i).size() / 2), l; },
         false},
        {"zwei Bytes",
         [](QStringList l, int i) {
             for (int at : {1, 2})
                 if (at < l.at(i).size()) l[i][at] = l.at(i).at(at) == u'X' ? u'Y' : u'X';
             return l;
         },
         false},
    };
    for (int i = 0; i + 1 < clean.size(); ++i) {
        for (const Damage& d : kDamages) {
            const QStringList damaged = d.apply(clean, i);
            if (damaged == clean) continue;
            SCOPED_TRACE((QString::fromUtf8(d.name) + ": " + clean.at(i)).toStdString());
            ResetProject();
            ResetSettings();
            DataDir = dir + "/";
            TestPort().Boxes.clear();
            QByteArray bytes = "@V=TLK20\r\n";
            for (const QString& l : damaged) bytes += ToAnsi(l) + "\r\n";
            writeBytes(f, bytes);
            if (!LoadProject(f)) continue;  // refused as a whole: nothing moved
            const QMap<QString, FileItem> after = itemsOf(plainLines(BuildProjectBytes(0x80)));
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (!it->owners.contains(i))
                    EXPECT_EQ(after.value(it.key()).lines, it->lines) << it.key().toStdString();
            if (d.sameLines)
                for (const QString& id : after.keys())
                    EXPECT_TRUE(before.contains(id)) << id.toStdString();
        }
    }
}

// "Speichern unter" with a line the file cannot hold whole: after "No" the project keeps its
// name and file, so that the next "Speichern" does not write under a name the user never saw
// take effect.
TEST_F(ProjectFileTest, ASaveAsRefusedForALongLineKeepsTheProjectFile) {
    makeObject("Lang").Pgm = {"-x:=\"" + QString(1100, u'x') + '"'};
    ProjectFile = path("Alt.SPG");
    ProjectName = "Alt";
    TestPort().AnswerFile = [this](const TFileRequest&) { return path("Neu.SPG"); };
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(ProjectFile, path("Alt.SPG"));
    EXPECT_EQ(ProjectName, "Alt");
    EXPECT_FALSE(QFileInfo::exists(path("Neu.SPG")));
}
}  // namespace

namespace {
// What a load made of the project, one entry per item: name, display name, letter, type, start
// value, placements and program lines of each object; name, id, count and devices of each module.
QString loadedItems() {
    QStringList out;
    for (int i = 0; i < ObjectList.Count(); ++i) {
        if (const PPSObj o = ObjectList.Objects(i); o.Alive())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(o->ObjName, o->OBez)
                       .arg(int(static_cast<uint8_t>(o->OArt)))
                       .arg(o->Typ, o->StartVal)
                       .arg(o->Plan.size())
                       .arg(o->Pgm.size());
    }
    for (int i = 0; i < ModuleList.Count(); ++i) {
        if (const PPSModul m = ModuleList.Objects(i); m.Alive()) {
            QStringList devices;
            for (const PDevice& d : m->Devices) devices << d->DNam;
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(m->MName)
                       .arg(m->MID)
                       .arg(m->MAnzDev)
                       .arg(devices.join(','));
        }
    }
    return out.join(" / ");
}

// One line of a small project replaced by a variant of it: a trailing blank, tab or Windows
// letter, lower case, its last character lost, given twice, left out, or (key lines) another
// value. Tags as the writer writes them, one-letter values and shared type texts are each read
// by a way of their own; whatever the way, the load gives what these rows say, loading the same
// file a second time too.
TEST_F(ProjectFileTest, UnusualTagAndKeyLinesLoadAsTheRowsSay) {
    const QList<QByteArray> clean = {
        "@V=TLK20",      "@Object=A",  " OBez=Erstes",    " OArt=Z",    " Typ=Raumregler",
        " StartVal=5",   "@Plan",      " Keller;1;2;3;4", "@C",         "@Object=B",
        " OBez=Zweites", " OArt=U",    " Typ=Schalter",   " *Pgm=x:=1", "@C",
        "@Module",       " MName=M1",  " MAnzDev=2",      " MID=2005",  "@Device",
        " DNam=M1_1",    " DNam=M1_2", "@ModNext",        "@C",         "@E"};
    const QString asClean = QStringLiteral(
        "A|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2");
    const auto variant = [](const QByteArray& l, QByteArrayView how) -> QList<QByteArray> {
        const QByteArray key = l.left(l.indexOf('=') + 1);
        if (how == "blank") return {l + " "};
        if (how == "tab") return {l + "\t"};
        if (how == "win") return {l + "\x80"};
        if (how == "lower") return {l.toLower()};
        if (how == "chop") return {l.chopped(1)};
        if (how == "twice") return {l, l};
        if (how == "del") return {};
        if (how == "empty") return {key};
        if (how == "semi") return {key + ";"};
        if (how == "e9") return {key + "\xE9"};
        if (how == "80") return {key + "\x80"};
        return {key + how.toByteArray()};  // a number
    };
    struct Case {
        int line;  // in `clean`
        const char* how;
        bool loads;
        int logged;         // lines in the message log
        const char* items;  // empty: as the clean file
    };
    const Case cases[] = {
        {1, "blank", true, 1,
         "A_|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {1, "tab", true, 1,
         "A	|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / "
         "M1|2005|2|M1_1,M1_2"},
        {1, "win", true, 1,
         "A€|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {1, "lower", true, 6, "B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {1, "chop", true, 1,
         "|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {1, "twice", true, 2, ""},
        {3, "empty", true, 1,
         "A|Erstes|32|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {3, "e9", true, 1,
         "A|Erstes|233|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {3, "80", true, 1,
         "A|Erstes|128|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {3, "semi", true, 1,
         "A|Erstes|32|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {4, "blank", true, 1, ""},
        {4, "win", true, 1,
         "A|Erstes|90|Raumregler€|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {4, "twice", true, 1, ""},
        {4, "semi", true, 1,
         "A|Erstes|90||5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {5, "e9", true, 1,
         "A|Erstes|90|TQW25k-Raumregler|é|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {5, "80", true, 1,
         "A|Erstes|90|TQW25k-Raumregler|€|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {5, "0", true, 1,
         "A|Erstes|90|TQW25k-Raumregler|0|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|2|M1_1,M1_2"},
        {6, "blank", true, 1, ""},
        // A damaged "@Plan": the placement line under it says what it is and stays.
        {6, "lower", true, 2, ""},
        {6, "chop", true, 2, ""},
        {8, "blank", true, 1, ""},
        {8, "tab", true, 1, ""},
        {8, "win", true, 2, ""},
        {8, "lower", true, 2, ""},
        {8, "@Plan", true, 1, ""},
        {17, "win", false, 0,
         "A|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|0|0|"},
        {17, "0", true, 1, ""},
        {17, "-1", true, 1,
         "A|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|-1|M1_1,M1_2"},
        {17, "65535", true, 1,
         "A|Erstes|90|TQW25k-Raumregler|5|1|0 / B|Zweites|85|Schalter||0|1 / M1|2005|-1|M1_1,M1_2"},
        {19, "blank", true, 1, ""},
        {19, "lower", true, 2, ""},
        {22, "blank", true, 1, ""},
        {22, "chop", true, 2, ""},
        {24, "blank", true, 1, ""},
        {24, "del", false, 0, ""},
    };
    const QString f = path("P.SPG");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1 %2").arg(c.line).arg(c.how).toStdString());
        QList<QByteArray> lines = clean;
        lines.removeAt(c.line);
        const QList<QByteArray> replaced = variant(clean[c.line], c.how);
        for (qsizetype j = 0; j < replaced.size(); ++j) lines.insert(c.line + j, replaced[j]);
        writeBytes(f, lines.join("\r\n") + "\r\n");
        for (int load = 0; load < 2; ++load) {
            ResetProject();
            ResetMessageLog();
            EXPECT_EQ(LoadProject(f), c.loads);
            EXPECT_EQ(MessageLines().size(), c.logged) << MessageLines().join("\n").toStdString();
            EXPECT_EQ(loadedItems(), *c.items ? QString::fromUtf8(c.items) : asClean);
        }
    }
}
}  // namespace

namespace {
// Characters Windows-1252 has no byte for are written as one "?" each, a character beyond 16 bits
// too (not one per half of its pair), and the log names every value so changed, once; a value the
// encoding keeps is not named.
TEST_F(ProjectFileTest, CharactersTheFileCannotHoldAreOneQuestionMarkAndLogged) {
    struct Case {
        QString typed;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("Bad \U0001F600 oben"), QStringLiteral("Bad ? oben")},
        {QStringLiteral("\U0001F600\U0001F601"), QStringLiteral("??")},
        {QStringLiteral("Ω und €"), QStringLiteral("? und €")},
        {QStringLiteral("Zeichen \uFEFF"), QStringLiteral("Zeichen ?")},
        {QString(QChar(0xD83D)) + u'x', QStringLiteral("?x")},  // a half without its pair
        {QStringLiteral("größer €"), QStringLiteral("größer €")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ResetProject();
        ResetMessageLog();
        TPSObj& o = makeObject("Lampe");
        o.OBez = c.typed;
        o.Pgm = {"-x:=\"" + c.typed + '"'};
        const QString f = path("Z.SPG");
        ASSERT_TRUE(SaveProject(f));
        const QStringList lines = plainLines(readProjectBytes(f));
        EXPECT_TRUE(lines.contains(" OBez=" + c.written)) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(" *Pgm=x:=\"" + c.written + '"'))
            << lines.join('|').toStdString();
        QStringList logged;
        for (const QString& line : MessageLines()) logged << line.mid(line.indexOf(" >") + 2);
        const QString head = "Projektdatei " + f +
                             ": Zeichen ohne Entsprechung in Windows-1252 als \"?\" gespeichert: ";
        if (c.typed == c.written)
            EXPECT_EQ(logged, QStringList());
        else
            EXPECT_EQ(logged,
                      (QStringList{head + "OBez=" + c.typed, head + "*Pgm=x:=\"" + c.typed + '"'}));
    }
}
}  // namespace

namespace {
struct Slots {
    QString password[4];
    int32_t mask[4];
    bool operator==(const Slots&) const = default;
};
Slots currentSlots() {
    Slots s;
    for (int i = 0; i < 4; ++i) {
        s.password[i] = EinstData.UserPassword[i];
        s.mask[i] = EinstData.UserMask[i];
    }
    return s;
}
std::ostream& operator<<(std::ostream& os, const Slots& s) {
    for (int i = 0; i < 4; ++i) os << s.password[i].toStdString() << '/' << s.mask[i] << ' ';
    return os;
}

// One damaged byte (three of its bits in turn) in the key of any password line of a saved
// (scrambled) project: the line is told as a damaged password line, every slot is read as saved,
// and a save and a second load keep every slot. A flip into a line end splits the line (another
// face, in the table below).
TEST_F(ProjectFileTest, ADamagedPasswordKeyKeepsEverySlot) {
    buildFixture();
    EinstData.UserPassword[1] = "Gast";
    EinstData.UserMask[1] = 16;
    const Slots saved = currentSlots();
    const QByteArray good = BuildProjectBytes(0xA5);
    const QList<QByteArray> lines = ProjectFormat::SplitLines(good);
    const QString f = path("Kennwort.SPG");
    const int block = plainLines(good).indexOf("@XTPA=geheim") + 1;  // after the header
    ASSERT_GT(block, 0);
    for (int line = block; line < block + 8; ++line) {
        qsizetype start = 0;
        for (int k = 0; k < line; ++k) start += lines[k].size() + 2;
        for (int at = 0; at < 6; ++at) {
            for (const int bit : {at % 8, (at + 3) % 8, (at + 6) % 8}) {
                QByteArray bytes = good;
                bytes[start + at] = static_cast<char>(bytes[start + at] ^ (1 << bit));
                const QStringList plain = plainLines(bytes);
                if (plain.size() != plainLines(good).size()) continue;  // a line end: split
                SCOPED_TRACE(QStringLiteral("line %1 byte %2 bit %3: %4")
                                 .arg(line + 1)
                                 .arg(at)
                                 .arg(bit)
                                 .arg(plain.value(line - 1).left(6))
                                 .toStdString());
                ResetProject();
                ResetSettings();
                DataDir = dir + "/";
                TestPort().Boxes.clear();
                writeBytes(f, bytes);
                ASSERT_TRUE(LoadProject(f));
                EXPECT_EQ(currentSlots(), saved);
                ASSERT_EQ(errors().size(), 1) << errors().join('\n').toStdString();
                EXPECT_TRUE(errors()[0].startsWith("In der Datei " + f +
                                                   " sind Kennwortzeilen beschädigt:\rZeile " +
                                                   QString::number(line + 1) + " ("))
                    << errors()[0].toStdString();
                EXPECT_FALSE(errors()[0].contains("geheim")) << errors()[0].toStdString();
                ASSERT_TRUE(roundTrip("Kennwort.SPG"));
                EXPECT_EQ(currentSlots(), saved);
            }
        }
    }
}

// Password lines damaged in other ways: each is told, the protection that can be read stays
// (a mask that cannot be read locks everything), and a save keeps every slot as loaded, also
// when the master password itself is lost.
TEST_F(ProjectFileTest, DamagedPasswordLinesAreToldAndNoSaveDropsASlot) {
    buildFixture();
    ASSERT_TRUE(SaveProject(path("Haus.SPG")));
    const QStringList clean = plainLines(readProjectBytes(path("Haus.SPG")));
    const int a = clean.indexOf("@XTPA=geheim");
    ASSERT_GE(a, 0);
    constexpr int32_t kAll = 0x0FFFFFFF;
    struct Case {
        const char* name;
        int line;  // from slot A's password line
        QStringList replacement;
        Slots loaded;
        QString told;  // the damaged line as the box lists it
    };
    const Slots fixture{{"geheim", "", "", "Zweit"}, {7, 0, 0, -1}};
    const Case cases[] = {
        {"mask unreadable",
         1,
         {"@XTCA=7x"},
         {{"geheim", "", "", "Zweit"}, {kAll, 0, 0, -1}},
         "Zeile %1 (@XTCA=…): die Sperre von „Normal“ ist unlesbar; sie sperrt nun alles."},
        {"mask empty",
         7,
         {"@XTCD="},
         {{"geheim", "", "", "Zweit"}, {7, 0, 0, kAll}},
         "Zeile %1 (@XTCD=…): die Sperre von „Kennwort 3“ ist unlesbar; sie sperrt nun alles."},
        {"slot letter of another slot",
         0,
         {"@XTPB=geheim"},
         fixture,
         "Zeile %1 (@XTPB=…) wurde als Kennwort von „Normal“ gelesen."},
        {"kind letter of the other kind",
         0,
         {"@XTCA=geheim"},
         fixture,
         "Zeile %1 (@XTCA=…) wurde als Kennwort von „Normal“ gelesen."},
        {"its @ turned into a line end",
         0,
         {"", "XTPA=geheim"},
         fixture,
         "Zeile %1 (XTPA=…) wurde als Kennwort von „Normal“ gelesen."},
        {"master password lost",
         0,
         {},
         {{kUnreadablePassword, "", "", "Zweit"}, {kAll, 0, 0, -1}},
         "Die Zeile @XTPA=… fehlt: das Kennwort von „Normal“ ist unlesbar; der Kennwortschutz "
         "bleibt und sperrt nun alles."},
        {"a slot's key unreadable",
         6,
         {"@XT"},
         {{"geheim", "", "", ""}, {7, 0, 0, -1}},
         "Zeile %1 (@XT…) ist unlesbar und wurde übersprungen."},
    };
    const QString f = path("K.SPG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = clean;
        lines.removeAt(a + c.line);
        for (int i = 0; i < c.replacement.size(); ++i)
            lines.insert(a + c.line + i, c.replacement[i]);
        writeBytes(f, ToAnsi("@V=TLK20\r\n" + lines.join("\r\n") + "\r\n"));
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        TestPort().Boxes.clear();
        ASSERT_TRUE(LoadProject(f));
        EXPECT_EQ(currentSlots(), c.loaded);
        const QStringList told =
            errors().filter(QRegularExpression("^In der Datei .* sind Kennwortzeilen beschädigt"));
        if (c.told.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        } else {
            ASSERT_EQ(told.size(), 1) << errors().join('\n').toStdString();
            const int lineNo = a + 2 + c.line + (c.replacement.size() > 1 ? 1 : 0);
            EXPECT_EQ(told[0].section(u'\r', 1, 1),
                      c.told.contains(u"%1") ? c.told.arg(lineNo) : c.told);
        }
        ASSERT_TRUE(roundTrip("K.SPG"));
        EXPECT_EQ(currentSlots(), c.loaded);
    }
}
}  // namespace

namespace {
// Lines written only while another line's value is set: a damaged flag line must not make the
// next save drop the lines that hang on it.
TEST_F(ProjectFileTest, ADamagedFlagLineKeepsTheLinesWrittenUnderIt) {
    buildFixture();
    ASSERT_TRUE(SaveProject(path("Haus.SPG")));
    const QStringList clean = plainLines(readProjectBytes(path("Haus.SPG")));
    const int flag = clean.indexOf(" ExtTrans=1");
    ASSERT_GT(flag, 0);
    for (const char* damaged : {" ExtTrans=0", " ExtTrans=", " ExtTranX=1", " \x01xtTrans=1"}) {
        SCOPED_TRACE(damaged);
        QStringList lines = clean;
        lines[flag] = QString::fromLatin1(damaged);
        writeBytes(path("E.SPG"), ToAnsi("@V=TLK20\r\n" + lines.join("\r\n") + "\r\n"));
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        ASSERT_TRUE(LoadProject(path("E.SPG")));
        ASSERT_TRUE(roundTrip("E.SPG"));
        const TPSObj& licht = *ObjectList.Objects(ObjectList.IndexOf("Licht_Bad"));
        EXPECT_TRUE(licht.ExtTrans);
        EXPECT_EQ(licht.ExtTransList, (QStringList{"LAN;1;2", "zweite Zeile"}));
    }
}
}  // namespace

namespace {
// One damaged line of a saved project, in each way a damaged byte has been seen to change a line:
// a device's key turned into a tag or a module's key, a section tag damaged, a line split by a
// byte that became a line end, a name turned into the next item's, a device's object turned into
// another object that has its own device. The line's own items may change; every other item
// comes back as it was, after the load and in the next save.
TEST_F(ProjectFileTest, OneDamagedLineLosesAtMostItsOwnItem) {
    buildFixtureWithTwoDevices();
    // A module without devices before the others: the file says little for it.
    PPSModul flur = CreateModule();
    flur->MName = "Flur";
    flur->MID = 2005;
    flur->MTyp = "RZ64W11";
    ModuleList.Insert(0, flur->MName, flur);
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QMap<QString, FileItem> before = itemsOf(clean);
    struct Case {
        const char* face;
        const char* line;  // the first line of the file with this text
        QStringList damaged;
        QStringList own;             // the items the damaged line belongs to
        const char* told = nullptr;  // a text the boxes must show, naming what was lost
    };
    const Case cases[] = {
        {"a: a device key turned into a tag", " DAdr2=5", {"@DAdr2=5"}, {"Gerät Licht_Bad"}},
        {"a: a device key turned into a bare tag", " DSndS=1", {"@"}, {"Gerät Licht_Bad"}},
        {"a: a device key turned into a module key",
         " DZInfo=x",
         {" \x01ZInfo=x"},
         {"Gerät Licht_Bad"}},
        {"a: a device key turned into another module key",
         " DID=2005",
         {" MID=2005"},
         {"Gerät Licht_Bad"}},
        {"b: @ModNext damaged", "@ModNext", {"@ModNexX"}, {}},
        {"b: @ModNext without its @", "@ModNext", {" ModNext"}, {}},
        {"b: @Module damaged", "@Module", {"@ModulX"}, {}},
        {"b: @Device damaged", "@Device", {"@DeviXe"}, {}},
        {"c: a device name split", " DNam=Uhr_Bad", {" DNa", "m=Uhr_Bad"}, {"Gerät Uhr_Bad"}},
        {"c: a device key split", " DAdrT=3", {" DAd", "T=3"}, {"Gerät Licht_Bad"}},
        {"c: a module key split", " MSysT=2", {" MSy", "T=2"}, {"Modul Bad"}},
        {"d: a device name turned into a later one's",
         " DNam=Licht_Bad",
         {" DNam=Heizung"},
         {"Gerät Licht_Bad"}},
        {"e: a device's object turned into one with its own device",
         " DONam=Licht_Bad",
         {" DONam=Uhr"},
         {"Gerät Licht_Bad"}},
        // Two objects of one name: the one the rest of the file agrees with stays, whichever
        // comes first. A lost object takes its device along, and the main object it was.
        {"d: an object's name turned into an earlier one's",
         "@Object=Licht_Bad",
         {"@Object=Heizung"},
         {"Objekt Licht_Bad", "Gerät Licht_Bad"},
         "Nr. 150"},
        {"d: an object's name turned into a later one's",
         "@Object=Heizung",
         {"@Object=Uhr"},
         {"Objekt Heizung", "Gerät Heizung", "Objekt Licht_Bad"},
         "Nr. 140"},
        {"d: an object's name turned into a later one's that has no device",
         "@Object=Uhr",
         {"@Object=*INIT"},
         {"Objekt Uhr", "Gerät Uhr_Bad"},
         "Nr. 160"},
        {"d: an object's name turned into a later one's display name",
         "@Object=Heizung",
         {"@Object=Licht Bad"},
         {"Objekt Heizung", "Gerät Heizung", "Objekt Licht_Bad"},
         "Nr. 140"},
        // Two modules of one name: the one whose keys and devices agree with the file stays,
        // with its devices, whichever comes first.
        {"d: a module's name turned into a later one's",
         " MName=Flur",
         {" MName=Bad"},
         {"Modul Flur"},
         "Zwei Module heißen Bad"},
        {"d: a module's name turned into an earlier one's",
         " MName=Heizkreis",
         {" MName=Bad"},
         {"Modul Heizkreis", "Gerät Heizung"},
         "Zwei Module heißen Bad"},
        // Two views of one name: the one whose picture is named as the view stays.
        {"d: a view's name turned into a later one's",
         " View=Wohnen;wohnen.bmp;16777215",
         {" View=Keller;wohnen.bmp;16777215"},
         {"Zeile  View=Wohnen;wohnen.bmp;16777215"},
         "„/bilder/keller.jpg“ aus Zeile 4 bleibt"},
        {"d: a view's name turned into an earlier one's",
         " View=Keller;/bilder/keller.jpg;255",
         {" View=Wohnen;/bilder/keller.jpg;255"},
         {"Zeile  View=Keller;/bilder/keller.jpg;255"},
         "„/bilder/keller.jpg“ aus Zeile 4 wurde übersprungen"},
    };
    const QString f = path("Schaden.SPG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const int at = clean.indexOf(QString::fromLatin1(c.line));
        ASSERT_GE(at, 0);
        QStringList lines = clean;
        lines.removeAt(at);
        for (int i = 0; i < c.damaged.size(); ++i) lines.insert(at + i, c.damaged[i]);
        writeBytes(f, ToAnsi("@V=TLK20\r\n" + lines.join("\r\n") + "\r\n"));
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        TestPort().Boxes.clear();
        ASSERT_TRUE(LoadProject(f));
        EXPECT_FALSE(errors().isEmpty());
        if (c.told) {
            EXPECT_TRUE(errors().join('\n').contains(QString::fromUtf8(c.told)))
                << errors().join('\n').toStdString();
        }
        for (int pass = 0; pass < 2; ++pass) {  // the load, then the load of its save
            SCOPED_TRACE(pass == 0 ? "load" : "save and load");
            if (pass == 1) ASSERT_TRUE(roundTrip("Schaden.SPG"));
            const QMap<QString, FileItem> after = itemsOf(plainLines(BuildProjectBytes(0x80)));
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (c.own.contains(it.key())) continue;
                EXPECT_EQ(after.value(it.key()).lines, it->lines) << it.key().toStdString();
            }
            for (const QString& id : after.keys())
                EXPECT_TRUE(before.contains(id)) << id.toStdString();
            for (const auto& row : DeviceList)
                if (const TPSObj* o = row.item->ObjHandle.Get())
                    EXPECT_TRUE(o->DevHandle == row.item) << row.key.toStdString();
        }
    }
}
}  // namespace

namespace {
// A scan over the module section of a saved project, where a module's keys and its devices' keys
// follow one another without a tag between: each line damaged in the ways a damaged byte has been
// seen to change a line (its first byte into "@", a blank or a line end; its key's first letter
// into a control character or a line end; its "=" into a letter or a line end). A load the file's
// rules refuse as a whole moves nothing; any other load keeps every item the damaged line does
// not belong to as it was, and binds no device to an object that has another.
TEST_F(ProjectFileTest, EveryModuleLineDamagedLosesAtMostItsOwnItem) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0xA5));
    QMap<QString, FileItem> before = itemsOf(clean);
    // A device's own lines, and those of the object it names, are its own; nothing else.
    QMap<QString, QSet<int>> own;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        own[it.key()] = {};
        for (int i = 0; i < clean.size(); ++i)
            if (it->lines.contains(clean[i]) && it->owners.contains(i)) own[it.key()] << i;
        for (const QString& l : it->lines)
            if (l.startsWith(" DONam=")) own[it.key()] += before.value("Objekt " + l.mid(7)).owners;
    }
    // A module whose name line is damaged is lost with its devices: there is no module to
    // hold them. Whether a device's data words are written follows its module's type.
    int moduleName = -1;
    int moduleType = -1;
    for (int i = 0; i < clean.size(); ++i) {
        if (clean[i].startsWith(" MName=")) moduleName = i;
        if (clean[i].startsWith(" MID=")) moduleType = i;
        if (clean[i].startsWith(" DNam=")) own["Gerät " + clean[i].mid(6)] << moduleName;
        if (clean[i].startsWith(" Data0=")) {
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (it.key().startsWith("Gerät ") && it->owners.contains(i))
                    own[it.key()] << moduleType;
        }
    }
    const int first = clean.indexOf("@Module");
    const int last = clean.indexOf("@C", first);
    ASSERT_GT(first, 0);
    const QString f = path("Modul.SPG");
    for (int line = first; line <= last; ++line) {
        const QString& l = clean[line];
        const qsizetype eq = l.indexOf(u'=');
        QList<QPair<qsizetype, QChar>> damages = {{0, u'@'}, {0, u' '}, {0, u'\n'}};
        if (l.size() > 1)
            damages << QPair<qsizetype, QChar>{1, QChar(1)} << QPair<qsizetype, QChar>{1, u'\n'};
        if (eq > 0)
            damages << QPair<qsizetype, QChar>{eq, u'X'} << QPair<qsizetype, QChar>{eq, u'\n'};
        for (const auto& [at, by] : damages) {
            QStringList lines = clean;
            if (lines[line][at] == by) continue;
            lines[line][at] = by;
            SCOPED_TRACE(
                QStringLiteral("line %1: %2").arg(line + 2).arg(lines[line]).toStdString());
            ResetProject();
            ResetSettings();
            DataDir = dir + "/";
            TestPort().Boxes.clear();
            writeBytes(f, ToAnsi("@V=TLK20\r\n" + lines.join("\r\n") + "\r\n"));
            if (!LoadProject(f)) continue;
            const QMap<QString, FileItem> after = itemsOf(plainLines(BuildProjectBytes(0xA5)));
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (!own.value(it.key()).contains(line))
                    EXPECT_EQ(after.value(it.key()).lines, it->lines) << it.key().toStdString();
            for (const auto& row : DeviceList)
                if (const TPSObj* o = row.item->ObjHandle.Get())
                    EXPECT_TRUE(o->DevHandle == row.item) << row.key.toStdString();
        }
    }
}
}  // namespace

namespace {
// A saved project changed by hand or by damage, loaded: the items its next save holds, by kind
// and name (itemsOf), or nothing when the load refused the file.
std::optional<QMap<QString, FileItem>> loadChanged(const QString& f, const QStringList& lines) {
    ResetProject();
    ResetSettings();
    ResetMessageLog();
    DataDir = QFileInfo(f).path() + "/";
    TestPort().Boxes.clear();
    QFile out(f);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
    out.write(ToAnsi("@V=TLK20\r\n" + lines.join("\r\n") + "\r\n"));
    out.close();
    if (!LoadProject(f)) return std::nullopt;
    return itemsOf(plainLines(BuildProjectBytes(0x80)));
}

// Every device bound to an object is that object's device.
QStringList bindingsCrossed() {
    QStringList crossed;
    for (const auto& row : DeviceList)
        if (const TPSObj* o = row.item->ObjHandle.Get(); o && !(o->DevHandle == row.item))
            crossed << row.key;
    return crossed;
}

// The key a line of a block gives ("DAdr2"), empty for a line without one.
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return line.startsWith(u' ') && eq > 1 ? line.mid(1, eq - 1) : QString();
}

// The blocks of a saved file whose start line `isStart` names, each the key lines after it up
// to the next start or tag, put in another order by `order`; lines of one key (a macro's lines)
// stay together and in their order.
QStringList reorderBlocks(QStringList lines, bool (*isStart)(const QString&),
                          void (*order)(QList<QStringList>&)) {
    for (int i = 0; i < lines.size(); ++i) {
        if (!isStart(lines[i])) continue;
        int end = i + 1;
        while (end < lines.size() && lines[end].startsWith(u' ') && !isStart(lines[end])) ++end;
        QList<QStringList> groups;
        for (int j = i + 1; j < end; ++j) {
            if (groups.isEmpty() || keyOf(groups.back().back()) != keyOf(lines[j]))
                groups.append(QStringList());
            groups.back() << lines[j];
        }
        order(groups);
        QStringList block;
        for (const QStringList& g : std::as_const(groups)) block << g;
        for (int j = 0; j < block.size(); ++j) lines[i + 1 + j] = block[j];
        i = end - 1;
    }
    return lines;
}

bool isObjectStart(const QString& l) { return l.startsWith("@Object="); }
bool isModuleStart(const QString& l) { return l.startsWith(" MName="); }
bool isDeviceStart(const QString& l) { return l.startsWith(" DNam="); }

void reversed(QList<QStringList>& groups) { std::reverse(groups.begin(), groups.end()); }
// The address keys right after the name, as a hand-made file gives them.
void addressFirst(QList<QStringList>& groups) {
    std::stable_partition(groups.begin(), groups.end(), [](const QStringList& g) {
        const QString key = keyOf(g.front());
        return key.startsWith("DAdr") || key == "DLtg" || key == "DSndS";
    });
}
// " DONam=" before " DOrdNo=".
void objectNameFirst(QList<QStringList>& groups) {
    std::stable_partition(groups.begin(), groups.end(),
                          [](const QStringList& g) { return keyOf(g.front()) == "DONam"; });
}
// The first key last.
void firstLast(QList<QStringList>& groups) {
    if (!groups.isEmpty()) groups.append(groups.takeFirst());
}

// The keys of a block stand in any order: a device's, an object's or a module's block whose keys
// a hand or another program put in another order loads as saved, tells nothing, binds every
// device to its own object, and saves the same again.
TEST_F(ProjectFileTest, TheKeysOfEveryBlockAreReadInAnyOrder) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QMap<QString, FileItem> before = itemsOf(clean);
    struct Face {
        const char* name;
        bool (*isStart)(const QString&);
        void (*order)(QList<QStringList>&);
    };
    const Face faces[] = {
        {"device: the address right after DNam=", isDeviceStart, addressFirst},
        {"device: keys reversed", isDeviceStart, reversed},
        {"device: DONam= before DOrdNo=", isDeviceStart, objectNameFirst},
        {"device: the first key last", isDeviceStart, firstLast},
        {"object: keys reversed", isObjectStart, reversed},
        {"object: the first key last", isObjectStart, firstLast},
        {"module: keys reversed", isModuleStart, reversed},
        {"module: the first key last", isModuleStart, firstLast},
    };
    const QString f = path("Ordnung.SPG");
    for (const Face& face : faces) {
        SCOPED_TRACE(face.name);
        const QStringList lines = reorderBlocks(clean, face.isStart, face.order);
        ASSERT_NE(lines, clean);
        const auto loaded = loadChanged(f, lines);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(errors(), QStringList());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(loaded->value(it.key()).lines, it->lines) << it.key().toStdString();
        EXPECT_EQ(bindingsCrossed(), QStringList());
        ASSERT_TRUE(roundTrip("Ordnung.SPG"));
        EXPECT_EQ(plainLines(BuildProjectBytes(0x80)), clean);
        EXPECT_EQ(errors(), QStringList());
    }
}

// The small file the report gave: two channels whose " DONam=" stands before " DOrdNo=" keep
// their order numbers and addresses, and stay with their objects.
TEST_F(ProjectFileTest, ChannelsThatNameTheirObjectFirstKeepTheirNumbersAndAddresses) {
    QByteArray file = "@V=TLK20\r\n@InitSt\r\n";
    for (int n : {1, 2, 3})
        file += QStringLiteral("@Object=Kanal_%1\r\n OBez=Kanal %1\r\n ObjNr=%2\r\n OrdNo=%3\r\n"
                               " HdwTyp=1\r\n@C\r\n")
                    .arg(n)
                    .arg(200 + n)
                    .arg(100 + n)
                    .toLatin1();
    file += "@Module\r\n MName=Aktor\r\n MID=2005\r\n MAnzDev=3\r\n@Device\r\n"
            " DNam=Kanal_1\r\n DOrdNo=101\r\n DONam=Kanal_1\r\n DAdrT=3\r\n DAdr2=1\r\n"
            " DNam=Kanal_2\r\n DONam=Kanal_2\r\n DOrdNo=102\r\n DAdrT=3\r\n DAdr2=2\r\n"
            " DNam=Kanal_3\r\n DAdr2=3\r\n DAdrT=3\r\n DONam=Kanal_3\r\n DOrdNo=103\r\n"
            "@ModNext\r\n@C\r\n@E\r\n";
    const QString f = path("Kanal.SPG");
    writeBytes(f, file);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "load" : "save and load");
        if (pass == 1) ASSERT_TRUE(roundTrip("Kanal.SPG"));
        ASSERT_TRUE(pass == 1 || LoadProject(f));
        EXPECT_EQ(errors(), QStringList());
        ASSERT_EQ(DeviceList.Count(), 3);
        for (int n : {1, 2, 3}) {
            const PDevice d = DeviceList.Objects(DeviceList.IndexOf(QStringLiteral("Kanal_%1").arg(n)));
            EXPECT_EQ(d->DOrdNo, 100 + n);
            EXPECT_EQ(d->DAdr.Bytes[1], n);
            ASSERT_TRUE(d->ObjHandle.Alive());
            EXPECT_EQ(d->ObjHandle->ObjName, QStringLiteral("Kanal_%1").arg(n));
            EXPECT_TRUE(d->ObjHandle->DevHandle == d);
        }
    }
}
}  // namespace

namespace {
// The lines of `clean` with line `at` and the one after it joined, as a lost line end leaves them.
QStringList joinedAt(QStringList lines, int at) {
    lines[at] += lines.takeAt(at + 1);
    return lines;
}

// A line end lost between two lines whose first cannot hold the second (a number, a flag, a code
// name, a view after its colour, a tag, a row of a list): both are read, the join is told in the
// box of damaged lines, every item stays, and the save writes the two lines apart. A text (a
// display name, a start value, a macro line) is never split: the line it seems to hold is told.
TEST_F(ProjectFileTest, ALineThatHoldsTheNextOneIsReadAsTheTwoLinesItWas) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QMap<QString, FileItem> before = itemsOf(clean);
    const char* const split[] = {
        " View=Wohnen;",   // a view and the next view
        "@InitSt",         // a tag and a view
        "@Object=Uhr",     // an object's name and its first key
        " ObjNr=150",      // numbers
        " OrdNo=1",
        " ACode=",         // a number and a macro line
        "@Plan",           // a tag and a placement
        " MName=Bad",      // a module's name and its type
        " MID=2005",
        " DNam=Licht_Bad",  // a device's name and its kind
        " DOrdNo=1",
        " DONam=Licht_Bad",  // a device's object and its address form
        " DSndS=1",
        " AnwSim=",        // a row and the next tag
        " DebVars=",       // the last row and the end
        "@C",              // an object's end and the next object
    };
    const QString f = path("Naht.SPG");
    // The first line of the clean file that starts as given; -1 when none does.
    const auto lineStartingWith = [&clean](const char* start) {
        for (int i = 0; i < clean.size(); ++i)
            if (clean[i].startsWith(QString::fromUtf8(start))) return i;
        return -1;
    };
    for (const char* line : split) {
        const int at = lineStartingWith(line);
        ASSERT_GE(at, 0) << line;
        SCOPED_TRACE((clean[at] + clean[at + 1]).toStdString());
        const auto loaded = loadChanged(f, joinedAt(clean, at));
        ASSERT_TRUE(loaded);
        ASSERT_EQ(errors().size(), 1) << errors().join('\n').toStdString();
        EXPECT_TRUE(errors()[0].contains(QStringLiteral("Zeile %1 enthält zwei Zeilen").arg(at + 2)))
            << errors()[0].toStdString();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(loaded->value(it.key()).lines, it->lines) << it.key().toStdString();
        EXPECT_EQ(plainLines(BuildProjectBytes(0x80)), clean);
        EXPECT_EQ(bindingsCrossed(), QStringList());
    }

    // Texts: told, the other items kept.
    const char* const told[] = {" OBez=Licht im Bad", " StartVal=aus", " *Pgm=WENN"};
    for (const char* line : told) {
        const int at = lineStartingWith(line);
        ASSERT_GE(at, 0) << line;
        SCOPED_TRACE((clean[at] + clean[at + 1]).toStdString());
        const auto loaded = loadChanged(f, joinedAt(clean, at));
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(errors().join('\n').contains(
            QStringLiteral("Zeile %1 („%2=“) enthält wohl auch die nächste Zeile")
                .arg(at + 2)
                .arg(keyOf(clean[at]))))
            << errors().join('\n').toStdString();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != "Objekt Licht_Bad")
                EXPECT_EQ(loaded->value(it.key()).lines, it->lines) << it.key().toStdString();
    }
}

// A line end lost before an object's "@C" leaves a text of the object ending in "@C" and the
// object without its "@C" line. Where what follows belongs to no object (the next object, the
// modules, a list, the end), the text is read as it was written, the join is told, and the save
// writes the two lines again. A text the user ended in "@C" is followed by a line of its object,
// its "@C" at the latest, whatever stands between: it stays as typed, without a word, as does such
// a text of a module or device, whose section ends in a "@C" of its own.
TEST_F(ProjectFileTest, ATextThatHoldsItsObjectsClosingLineIsReadWithoutIt) {
    struct Case {
        const char* face;
        QStringList lines;  // what follows "@Object=A"; "@E" follows them
        const char* texts;  // display name | macro | notes | transmission list of A, as loaded
        int told;           // the line the box names; 0: no box
    };
    const Case cases[] = {
        {"a note, then the next object", {" *Noti=Wartung@C", "@Object=B", "@C"}, "A||Wartung|", 3},
        {"a macro line, then the modules",
         {" *Pgm=A:=1@C", "@Module", " MName=M", "@Device", "@ModNext", "@C"}, "A|-A:=1||", 3},
        {"a display name and blanks, then a list",
         {" OBez=Decke  @C", "@DebVars", " DebVars=A.x"}, "Decke|||", 3},
        {"a transmission entry, then the end",
         {" ExtTrans=1", "@ExtTransList", " LAN;1@C"}, "A|||LAN;1", 5},
        {"the user's note, then the object's end",
         {" *Noti=Wartung@C", "@C", "@Object=B", "@C"}, "A||Wartung@C|", 0},
        {"the user's macro line, then more of them",
         {" *Pgm=x@C", " *Pgm=y@C", "@C"}, "A|-x@C,-y@C||", 0},
        {"the user's note, then the placements",
         {" *Noti=Notiz@C", "@Plan", "@C"}, "A||Notiz@C|", 0},
        {"the user's note, then the transmission list",
         {" *Noti=Notiz@C", " ExtTrans=1", "@ExtTransList", " LAN@C", "@Plan", "@C"},
         "A||Notiz@C|LAN@C", 0},
        {"the user's texts of a module and a device",
         {"@C", "@Module", " MName=M", " SerNo=S-1@C", "@Device", " DNam=D", " DONam=",
          " DOrt=Keller@C", "@ModNext", "@C"},
         "A|||", 0},
    };
    const auto textsOfA = [] {
        const int at = ObjectList.IndexOf("A");
        if (at < 0) return QStringLiteral("(A fehlt)");
        const TPSObj& o = *ObjectList.Objects(at);
        return QStringList{o.OBez, o.Pgm.join(u','), o.Noti.join(u','), o.ExtTransList.join(u',')}
            .join(u'|');
    };
    const QString f = path("Schluss.SPG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        ASSERT_TRUE(loadChanged(f, QStringList{"@Object=A"} + c.lines + QStringList{"@E"}));
        EXPECT_EQ(textsOfA(), QString::fromUtf8(c.texts));
        if (c.told) {
            ASSERT_EQ(errors().size(), 1) << errors().join('\n').toStdString();
            EXPECT_TRUE(errors()[0].contains(QStringLiteral("Zeile %1 („").arg(c.told)))
                << errors()[0].toStdString();
            EXPECT_TRUE(errors()[0].contains(QStringLiteral("endet auf „@C“")))
                << errors()[0].toStdString();
        } else {
            EXPECT_EQ(errors(), QStringList());
        }
        // The save writes the object's "@C" on a line of its own, and the text without it.
        TestPort().Boxes.clear();
        ASSERT_TRUE(roundTrip("Schluss.SPG"));
        EXPECT_EQ(errors(), QStringList());
        EXPECT_EQ(textsOfA(), QString::fromUtf8(c.texts));
    }
}

// A line of a block deleted: the load tells which key the block lacks, and a module whose type
// line is lost tells that its devices' data words will not be saved.
TEST_F(ProjectFileTest, ADeletedKeyLineIsToldWithWhatItCosts) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QString f = path("Fehlt.SPG");
    struct Case {
        const char* line;
        const char* told;
    };
    const Case cases[] = {
        {" MID=2005", "Gerät Licht_Bad: seine Datenwörter passen nicht zum Typ 0 seines Moduls Bad"},
        {" MID=2005", "Modul Bad (ab Zeile"},
        {" ObjNr=150", "die Zeile „ObjNr=“ fehlt"},
        {" OrdNo=3", "Objekt Uhr (ab Zeile"},
        {" DOrdNo=1", "Gerät Licht_Bad (ab Zeile"},
        {" DAdrA=3", "die Zeile „DAdrA=“ fehlt"},
        {" MTyp=RZ64W11", "die Zeile „MTyp=“ fehlt"},
        {" OBez=Licht im Bad", "die Zeile „OBez=“ fehlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int at = [&] {
            for (int i = 0; i < clean.size(); ++i)
                if (clean[i].startsWith(QString::fromUtf8(c.line))) return i;
            return -1;
        }();
        ASSERT_GE(at, 0);
        QStringList lines = clean;
        lines.removeAt(at);
        ASSERT_TRUE(loadChanged(f, lines));
        EXPECT_TRUE(errors().join('\n').contains(QString::fromUtf8(c.told)))
            << errors().join('\n').toStdString();
    }
}

// The lines under a damaged section tag say what they are: view lines after a damaged
// "@InitSt" are views, rows after a damaged list tag are rows of their list, placements after a
// damaged "@Plan" are the object's. The tag's second byte changed, the tag split, deleted,
// joined with the next line or replaced by another tag: every item comes back.
TEST_F(ProjectFileTest, LinesUnderADamagedSectionTagAreReadAsWhatTheySay) {
    buildFixtureWithTwoDevices();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    const QMap<QString, FileItem> before = itemsOf(clean);
    struct Face {
        const char* name;
        QStringList (*apply)(QStringList, int);
    };
    const Face faces[] = {
        {"second byte", [](QStringList l, int i) { return l[i][1] = u'X', l; }},
        {"split",
         [](QStringList l, int i) {
             const QString tag = l.at(i);
             l[i] = tag.left(3);
             l.insert(i + 1, tag.mid(3));
             return l;
         }},
        {"deleted", [](QStringList l, int i) { return l.removeAt(i), l; }},
        {"joined", [](QStringList l, int i) { return joinedAt(l, i); }},

    };
    const QString f = path("Abschnitt.SPG");
    for (const char* tag :
         {"@InitSt", "@Plan", "@UsrBMPDefs", "@AnwSimStr", "@MakroTimes", "@Debug", "@DebVars"}) {
        const int at = clean.indexOf(QString::fromLatin1(tag));
        ASSERT_GE(at, 0) << tag;
        for (const Face& face : faces) {
            SCOPED_TRACE((QString::fromLatin1(tag) + ": " + face.name).toStdString());
            if (QByteArrayView(face.name) == "first byte" && QByteArrayView(tag) != "@InitSt")
                continue;  // a tag without its "@" is a line of free text in a list
            const auto loaded = loadChanged(f, face.apply(clean, at));
            ASSERT_TRUE(loaded);
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                EXPECT_EQ(loaded->value(it.key()).lines, it->lines) << it.key().toStdString();
            ASSERT_TRUE(roundTrip("Abschnitt.SPG"));
            EXPECT_EQ(plainLines(BuildProjectBytes(0x80)), clean);
        }
    }
}
}  // namespace

namespace {
// The fixture with a module of six channels, each with its object placed on a view, a third
// view and more rows in the lists: a project of a few dozen items.
void buildScanFixture() {
    buildFixtureWithTwoDevices();
    auto garten = std::make_shared<TViewInfo>();
    garten->Name = "Garten";
    garten->Picture = "garten.png";
    garten->Color = 65280;
    ViewList.AddObject(garten->Name, garten);
    PPSModul aktor = addModule("Aktor", 2005);
    for (int n = 1; n <= 6; ++n) {
        TPSObj& o = makeObject(QStringLiteral("Kanal_%1").arg(n));
        o.ObjNr = static_cast<uint16_t>(200 + n);
        o.OrdNo = static_cast<uint16_t>(100 + n);
        o.HdwTyp = 1;
        o.Pgm = {QStringLiteral("-Kanal_%1:=1").arg(n)};
        o.Plan = {TPlan{n % 2 ? "Wohnen" : "Garten", int16_t(10 * n), 5, 30, 30}};
        PDevice d = addDevice(aktor, o, o.ObjName);
        d->DID = 2005;
        d->DAdrT = 3;
        d->DAdr = TDeviceAddress{4, 3, {10, uint8_t(n), 0, 0}};
        d->Data0 = n;
        d->Data1 = -n;
    }
    aktor->MAnzDev = 6;
    AnwSimList.Add("2;18:00;22:00;Kanal_1;");
    MakroTimeList.Add("Täglich;22:00:00;Kanal_2");
    DebVarList.Add("Kanal_3");
}

// A line as the scan's list shows it: a password line by its key only.
QString withoutPassword(const QString& line) {
    return line.startsWith("@XT") ? line.left(6) + "…" : line;
}

// One face of damage applied to line `i` of a saved file; the lines it changed, for the owners.
struct ScanFace {
    const char* name;
    // The damaged file, or nothing when the face does not apply to the line.
    std::optional<QStringList> (*apply)(const QStringList&, int);
    bool joinsNext;     // the line after it is damaged too
    bool costsAreTold;  // every item it changes is told (a value changed into another value
                        // cannot be told; an item it loses always is)
    bool onlyWhereSeen = false;  // ... where the file shows it: a flag, a list row or a
                                 // placement deleted leaves a file as it would be without it
};

std::optional<QStringList> lineDeleted(const QStringList& l, int i) {
    QStringList out = l;
    out.removeAt(i);
    return out;
}
std::optional<QStringList> lineJoined(const QStringList& l, int i) {
    if (i + 1 >= l.size()) return std::nullopt;
    return joinedAt(l, i);
}
std::optional<QStringList> lineSplit(const QStringList& l, int i) {
    if (l[i].size() < 2) return std::nullopt;
    QStringList out = l;
    out[i] = l[i].left(l[i].size() / 2);
    out.insert(i + 1, l[i].mid(l[i].size() / 2));
    return out;
}
std::optional<QStringList> byteFlipped(const QStringList& l, int i) {
    QStringList out = l;
    const qsizetype at = l[i].size() / 2;
    out[i][at] = QChar(l[i][at].unicode() ^ 0x01);
    return out;
}
std::optional<QStringList> equalsChanged(const QStringList& l, int i) {
    const qsizetype eq = l[i].indexOf(u'=');
    if (eq < 0) return std::nullopt;
    QStringList out = l;
    out[i][eq] = u'X';
    return out;
}
std::optional<QStringList> letterChanged(const QStringList& l, int i) {
    if (l[i].size() < 2) return std::nullopt;
    QStringList out = l;
    out[i][1] = l[i][1] == u'X' ? u'Y' : u'X';
    return out;
}
// A name line's name turned into the previous or the next name of its kind.
std::optional<QStringList> namedAs(const QStringList& l, int i, int step) {
    static const QStringList kinds = {"@Object=", " MName=", " DNam=", " View="};
    for (const QString& kind : kinds) {
        if (!l[i].startsWith(kind)) continue;
        const auto nameOf = [&kind](const QString& line) {
            const QString rest = line.mid(kind.size());
            return kind == " View=" ? rest.section(u';', 0, 0) : rest;
        };
        for (int j = i + step; j >= 0 && j < l.size(); j += step) {
            if (!l[j].startsWith(kind)) continue;
            QStringList out = l;
            out[i] = kind + nameOf(l[j]) + l[i].mid(kind.size() + nameOf(l[i]).size());
            return out;
        }
        return std::nullopt;
    }
    return std::nullopt;
}
std::optional<QStringList> namedAsPrevious(const QStringList& l, int i) { return namedAs(l, i, -1); }
std::optional<QStringList> namedAsNext(const QStringList& l, int i) { return namedAs(l, i, 1); }

// Every line of a saved project of a few dozen items damaged in each face a damaged file has
// shown: deleted, joined with the next, split by a line end, a byte flipped, its "=" or its first
// letter changed, its name turned into the previous or the next item's. Each copy is loaded,
// saved and loaded again: no item the damaged line does not belong to is lost or changed, no
// device is bound to an object that has another, whatever the damage costs is told in a box,
// each box once, and no box or log line shows a password. A load refused as a whole (the file's
// end lost, a number that does not read) moves nothing and keeps the file. The failures are
// listed by face, line and item.
TEST_F(ProjectFileTest, EveryLineOfASavedProjectDamagedInEveryFaceCostsAtMostItsOwnItems) {
    buildScanFixture();
    const QStringList clean = plainLines(BuildProjectBytes(0x80));
    QMap<QString, FileItem> before = itemsOf(clean);
    ASSERT_GE(before.size(), 36);
    // A device goes with the object it names: its kind is that object's.
    for (auto it = before.begin(); it != before.end(); ++it)
        for (const QString& l : it->lines)
            if (l.startsWith(" DONam=")) it->owners += before.value("Objekt " + l.mid(7)).owners;
    const ScanFace faces[] = {
        {"gelöscht", lineDeleted, false, true, true},
        {"mit der nächsten verbunden", lineJoined, true, true},
        {"geteilt", lineSplit, false, false},
        {"Byte gekippt", byteFlipped, false, false},
        {"„=“ geändert", equalsChanged, false, false},
        {"Buchstabe geändert", letterChanged, false, false},
        {"Name des vorigen", namedAsPrevious, false, false},
        {"Name des nächsten", namedAsNext, false, false},
    };
    // The keys the writer writes in every block of its kind, and the lines that start
    // something: without one of these the file shows that a line is missing. A flag, an address
    // byte, a list row, a view or a placement deleted leaves a file as it would be without it.
    static const QMap<QString, QStringList> kAlways = {
        {"Objekt",
         {"OBez", "OArt", "OTypInfo", "OZustInfo", "Typ", "StartVal", "SpCtrl", "OEdtPg",
          "InternObj", "ObjIDNr", "ObjNr", "PermTicks", "Bestg", "OSysVars", "DimS", "GgeDirRB",
          "RGBoxI", "WRTBoxI", "OrdNo", "PnlViewIdx", "ACode"}},
        {"Modul",
         {"MName", "MTyp", "MResNam", "MAnzDev", "MTabIdx", "MID", "MIDSTR", "MMod", "MSysT",
          "MAdr1", "ZInfo", "SerNo"}},
        {"Gerät",
         {"DNam", "DArt", "DOrdNo", "DForm", "DID", "DTyp", "DBez", "DOrt", "DZInfo", "DONam",
          "DAdrT", "DAdrA", "DLtg"}},
    };
    const auto leavesATrace = [&](int i) {
        const QString& l = clean[i];
        if (l.startsWith(u'@')) return true;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it->lines.contains(l) && it->owners.contains(i))
                return kAlways.value(it.key().section(u' ', 0, 0)).contains(keyOf(l));
        return false;
    };
    // Free text without a key (an entry of a transmission list): two of them joined read as one.
    static const QRegularExpression kPlacement(";-?\\d+;-?\\d+;-?\\d+;-?\\d+$");
    const auto freeText = [&](int i) {
        return i < clean.size() && clean[i].startsWith(u' ') && keyOf(clean[i]).isEmpty() &&
               !kPlacement.match(clean[i]).hasMatch();
    };
    const QString f = path("Scan.SPG");
    QStringList failures;
    int copies = 0;
    int refused = 0;
    for (const ScanFace& face : faces) {
        for (int i = 0; i < clean.size(); ++i) {
            const auto damaged = face.apply(clean, i);
            if (!damaged || *damaged == clean) continue;
            ++copies;
            const QString where = QStringLiteral("%1 | Zeile %2 „%3“")
                                      .arg(QString::fromUtf8(face.name))
                                      .arg(i + 2)
                                      .arg(withoutPassword(clean[i]));
            const auto owned = [&](const FileItem& item) {
                return item.owners.contains(i) || (face.joinsNext && item.owners.contains(i + 1));
            };
            const auto loaded = loadChanged(f, *damaged);
            if (!loaded) {
                ++refused;
                if (QFileInfo(f).size() != ToAnsi("@V=TLK20\r\n" + damaged->join("\r\n") + "\r\n")
                                               .size())
                    failures << where + " | die abgelehnte Datei wurde verändert";
                continue;
            }
            for (int pass = 0; pass < 2; ++pass) {
                // A load whose save holds every item as it was loads again as the clean file.
                if (pass == 1 && *loaded == before && errors().isEmpty()) break;
                const QString when = pass == 0 ? "Laden" : "Speichern und Laden";
                if (pass == 1) {
                    // The save as SaveProject writes it, loaded again.
                    const QByteArray saved = BuildProjectBytes(0x80);
                    ResetProject();
                    ResetSettings();
                    DataDir = dir + "/";
                    TestPort().Boxes.clear();
                    writeBytes(f, saved);
                    if (!LoadProject(f)) {
                        failures << where + " | " + when + ": abgelehnt";
                        break;
                    }
                }
                const QStringList boxes = errors();
                const QMap<QString, FileItem> after =
                    pass == 0 ? *loaded : itemsOf(plainLines(BuildProjectBytes(0x80)));
                // An item lost is told; with a face whose every cost shows, any change is.
                bool changed = !face.costsAreTold && after.size() < before.size();
                for (auto it = before.cbegin(); it != before.cend(); ++it) {
                    const bool same = after.value(it.key()).lines == it->lines;
                    if (same) continue;
                    if (!owned(*it))
                        failures << where + " | " + when + ": " + it.key() +
                                        (after.contains(it.key()) ? " verändert" : " verloren");
                    else if (face.costsAreTold && (!face.onlyWhereSeen || leavesATrace(i)) &&
                             !(face.joinsNext && freeText(i) && freeText(i + 1)))
                        changed = true;
                }
                if (pass == 0 && changed && boxes.isEmpty())
                    failures << where + " | " + when + ": nichts gemeldet";
                if (QSet<QString>(boxes.begin(), boxes.end()).size() != boxes.size())
                    failures << where + " | " + when + ": ein Kasten doppelt";
                for (const QString& text : boxes + MessageLines())
                    if (text.contains("geheim") || text.contains("Zweit"))
                        failures << where + " | " + when + ": Kennwort gezeigt: " + text;
                if (const QStringList crossed = bindingsCrossed(); !crossed.isEmpty())
                    failures << where + " | " + when + ": Gerät bei fremdem Objekt: " +
                                    crossed.join(", ");
            }
        }
    }
    EXPECT_GT(copies, 1000);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " Fehler in " << copies
                                    << " Kopien (" << refused << " abgelehnt):\n"
                                    << failures.join('\n').toStdString();
}
}  // namespace
