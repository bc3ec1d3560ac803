#include <gtest/gtest.h>

#include <QDir>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/BackgroundRelease.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"

namespace {

class ProjectMaintTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModelGlobals(); }
    void TearDown() override { ResetModelGlobals(); }
    static TPSObj& object(const QString& name) {
        const int at = ObjectList.IndexOf(name);
        EXPECT_GE(at, 0) << name.toStdString();
        return *ObjectList.Objects(at);
    }
};

TEST_F(ProjectMaintTest, RenamingAnObjectRenamesItsReferences) {
    struct Case {
        const char* line;
        const char* renamed;
    };
    // line                              after renaming Lampe to Licht
    const Case cases[] = {
        {"-Lampe:=Lampe+1", "-Licht:=Licht+1"},
        {"-Lampenschirm:=1", "-Lampenschirm:=1"},
        {"-LAMPE:=1", "-Licht:=1"},
        {"-STARTE(Lampe,Lampe)", "-STARTE(Licht,Licht)"},
        {"Lampe:=1", "Lampe:=1"},  // the marker position is never part of a name
        {"-&WENN Lampe eingeschaltet DANN   ", "-&WENN Licht eingeschaltet DANN"},
        {"-Lampe", "-Licht"},
        {"-xLampe:=1  ", "-xLampe:=1"},  // contains the name: written back without trailing blanks
        {"-Tisch:=1  ", "-Tisch:=1  "},  // does not: untouched
    };
    TPSObj& o = *CreateObject("Makro");
    for (const Case& c : cases) o.Pgm << c.line;
    AnwSimList.Add("1;08:00;09:00;Lampe;");
    AnwSimList.Add("1;08:00;09:00;Lampen;");
    MakroTimeList.Add("Täglich;06:30:00;Lampe");
    MakroTimeList.Add("Täglich;06:30:00;lampe");

    RenameObjectRefs("Lampe", "Licht");
    for (int i = 0; i < o.Pgm.size(); ++i) EXPECT_EQ(o.Pgm[i], cases[i].renamed) << cases[i].line;
    EXPECT_EQ(AnwSimList.Keys(), (QStringList{"1;08:00;09:00;Licht;", "1;08:00;09:00;Lampen;"}));
    // Names are one in any letter case, as in macro text and at run time.
    EXPECT_EQ(MakroTimeList.Keys(),
              (QStringList{"Täglich;06:30:00;Licht", "Täglich;06:30:00;Licht"}));
}

// The lists that name an object hold its name in either form: the code name (written by a rename,
// an older project) or the display name with blanks (chosen in a window). Each follows a rename
// and goes with a delete in both forms, and a chain of renames never hands a row to the object
// that took the old name.
TEST_F(ProjectMaintTest, RowsNamingAnObjectFollowItsRenameAndDeleteInEitherForm) {
    PPSObj flur = CreateObject("Licht_im_Flur");
    PPSObj wand1 = CreateObject("Wand_1");
    PPSObj wand2 = CreateObject("Wand_2");
    const auto fill = [] {
        MakroTimeList.Clear();
        AnwSimList.Clear();
        DebugEntries.clear();
        for (const char* name : {"Licht im Flur", "Licht_im_Flur", "Wand 2", "Wand_1"}) {
            MakroTimeList.Add(QStringLiteral("Täglich;06:30:00;") + name);
            AnwSimList.Add(QStringLiteral("Täglich;18:00:00;;") + name + "; einschalten;;");
            DebugEntries << name;
        }
    };
    const auto names = [] {
        QStringList times, presence;
        for (const QString& line : MakroTimeList.Keys()) times << GetField(3, line);
        for (const QString& line : AnwSimList.Keys()) presence << GetField(4, line);
        EXPECT_EQ(times, presence);
        EXPECT_EQ(times, DebugEntries);
        return times;
    };

    fill();
    ASSERT_TRUE(RenameObject(*flur, "Flur_Decke"));
    EXPECT_EQ(names(), (QStringList{"Flur_Decke", "Flur_Decke", "Wand 2", "Wand_1"}));

    // Wand_2 becomes Wand_3, then Wand_1 takes the name Wand_2: one by one, and as one.
    fill();
    ASSERT_TRUE(RenameObject(*wand2, "Wand_3"));
    ASSERT_TRUE(RenameObject(*wand1, "Wand_2"));
    EXPECT_EQ(names(), (QStringList{"Licht im Flur", "Licht_im_Flur", "Wand_3", "Wand_2"}));
    fill();
    ASSERT_TRUE(RenameObjectRefs({{"Wand_2", "Wand_3"}, {"Wand_1", "Wand_2"}}));
    EXPECT_EQ(names(), (QStringList{"Licht im Flur", "Licht_im_Flur", "Wand_3", "Wand_2"}));

    ASSERT_TRUE(RenameObject(*flur, "Licht_im_Flur"));
    fill();
    DeleteObject(flur);
    EXPECT_EQ(names(), (QStringList{"Wand 2", "Wand_1"}));
    // The entry of the object now named Wand_2 taken out of the list: "Wand 2" goes with it.
    EXPECT_EQ(RemoveObjectEntry("Wand_2;"), 1);
    EXPECT_EQ(names(), (QStringList{"Wand_1"}));
}

// A view's placements follow its rename and go with its delete, whichever form a placement holds.
TEST_F(ProjectMaintTest, PlacementsFollowTheirViewInEitherForm) {
    PPSObj lamp = CreateObject("Lampe");
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Erd_geschoss";
    for (const char* name : {"Erd geschoss", "Erd_geschoss", "Keller"}) lamp->Plan << TPlan{name};
    RenameView(*view, "Unten");
    EXPECT_EQ(lamp->Plan[0].View, "Unten");
    EXPECT_EQ(lamp->Plan[1].View, "Unten");
    EXPECT_EQ(lamp->Plan[2].View, "Keller");
    lamp->Plan[0].View = "Kel ler";
    lamp->Plan[2].View = "Kel_ler";
    DeleteViewPlacements("Kel_ler");
    EXPECT_EQ(lamp->Plan[0].View, "");
    EXPECT_EQ(lamp->Plan[2].View, "");
    EXPECT_EQ(lamp->Plan[1].View, "Unten");
}

TEST_F(ProjectMaintTest, NewProjectAndDefaultObject) {
    CreateObject("Alt");
    EinstData.UserPassword[0] = "geheim";
    UserRights = 5;
    ProjectFile = "Alt.SPG";
    ProjectName = "Alt";
    EXPECT_FALSE(NewProject());  // the test port cancels every text input
    EXPECT_EQ(ObjectList.Count(), 1);
    EXPECT_EQ(ProjectFile, "Alt.SPG");
    EXPECT_EQ(ProjectName, "Alt");

    struct Preview : TProjectWindowPort {
        int cleared = 0;
        void ClearPreview() override { ++cleared; }
        Preview() { InstallProjectWindowPort(this); }
        ~Preview() override { InstallProjectWindowPort(nullptr); }
    } preview;
    int& previews = preview.cleared;
    for (const char* typed : {"   ", "Villa"}) {
        TestPort().AnswerText = [typed](const TTextRequest& r) -> std::optional<QString> {
            EXPECT_EQ(r.prompt, "Projektname:");
            return QString(typed);
        };
        ASSERT_TRUE(NewProject());
        EXPECT_EQ(ProjectFile, QString(typed).trimmed().isEmpty() ? "NEU.SPG" : "Villa.SPG");
        ASSERT_EQ(ObjectList.Count(), 1);
        const TPSObj& uhr = object("Uhr");
        EXPECT_EQ(uhr.Pgm, QStringList{"-Uhr:=UHRZEIT"});
        EXPECT_EQ(uhr.Typ, "Zeichen");
        EXPECT_EQ(uhr.OArt, 'S');
        EXPECT_FALSE(uhr.AutoSize);
        EXPECT_EQ(uhr.ACode, 2);
        EXPECT_EQ(uhr.OBSInpRG, 2);
        EXPECT_EQ(uhr.InternObj, 2);
        EXPECT_TRUE(ProjectIsChanged());
        EXPECT_TRUE(EinstData.UserPassword[0].isEmpty());
        EXPECT_EQ(UserRights, 0u);
    }
    EXPECT_EQ(previews, 2);
}

TEST_F(ProjectMaintTest, ClearingFreesEveryItemAndEndsWithStaleKeys) {
    PPSModul m = CreateModule();
    m->MName = "Umbenannt";
    ModuleList.AddObject("AlterName", m);  // a key that no longer finds its module
    PPSObj o = CreateObject("Lampe");
    PDevice d = CreateDevice();
    d->ObjHandle = o;
    o->DevHandle = d;
    m->Devices << d;
    DeviceList.AddObject("Lampe", d);
    PDevice loose = CreateDevice();
    DeviceList.AddObject("Lose", loose);
    auto view = std::make_shared<TViewInfo>();
    ViewList.AddObject("V", view);
    AnwSimList.Add("x");
    MakroTimeList.Add("y");
    DebVarList.Add("z");
    DebugEntries << "Lampe";
    MarkProjectChanged();

    ResetProject();
    EXPECT_TRUE(ModuleList.IsEmpty());
    EXPECT_TRUE(ObjectList.IsEmpty());
    EXPECT_TRUE(DeviceList.IsEmpty());
    EXPECT_TRUE(ViewList.IsEmpty());
    EXPECT_TRUE(AnwSimList.IsEmpty() && MakroTimeList.IsEmpty() && DebVarList.IsEmpty());
    EXPECT_TRUE(DebugEntries.isEmpty());
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_FALSE(o.Alive());
    EXPECT_FALSE(d.Alive());
    EXPECT_FALSE(loose.Alive());
    EXPECT_FALSE(m.Alive());
}

// Emptying takes the items out of the model at once and gives their memory back on a worker:
// an item reached twice is released once, and the texts the items shared with what lives on
// (a type text, a view's name) stay whole while the worker drops its counts.
TEST_F(ProjectMaintTest, EmptyingReleasesEachItemOnceAndLeavesSharedTextsWhole) {
    const QString typ = QString("Schalter mit langem Namen").repeated(4);
    const QString viewName = QString("Ansicht im Erdgeschoss").repeated(3);
    ViewList.AddObject(viewName, std::make_shared<TViewInfo>());
    std::vector<PPSObj> objects;
    std::vector<PDevice> devices;
    PPSModul module;
    for (int i = 0; i < 400; ++i) {
        PPSObj o = CreateObject(QString("Objekt_%1").arg(i));
        o->Typ = typ;
        o->Pgm << QString("-Zeile %1").arg(i);
        o->Plan << TPlan{viewName, i, i, 10, 10};
        if (i % 4 == 0) {
            module = CreateModule();
            ModuleList.AddObject(QString("Modul%1").arg(i), module);
        }
        PDevice d = CreateDevice();
        d->ObjHandle = o;
        o->DevHandle = d;
        module->Devices << d;
        DeviceList.AddObject(o->ObjName, d);
        objects.push_back(o);
        devices.push_back(d);
    }
    ObjectList.AddObject("Doppelt", objects[7]);   // one object under two rows
    module->Devices << devices[3];                 // one device in two modules
    PPSObj unlisted = CreateObject("Ungelistet");  // bound to a device, its row gone
    ObjectList.Delete(ObjectList.IndexOf("Ungelistet"));
    devices[5]->ObjHandle = unlisted;

    ClearProject();
    for (const PPSObj& o : objects) EXPECT_FALSE(o.Alive());
    for (const PDevice& d : devices) EXPECT_FALSE(d.Alive());
    EXPECT_FALSE(unlisted.Alive());
    EXPECT_FALSE(module.Alive());
    // The model is usable at once, the name index included, while the worker still releases.
    PPSObj again = CreateObject("Objekt_7");
    ASSERT_TRUE(again.Alive());
    for (int i = 0; i < 2000; ++i) {
        again->Typ = typ;
        again->OBez = viewName;
        again->Typ.clear();
    }
    WaitForReleases();
    EXPECT_EQ(typ, QString("Schalter mit langem Namen").repeated(4));
    EXPECT_EQ(ViewList.Strings(0), QString("Ansicht im Erdgeschoss").repeated(3));
    EXPECT_EQ(again->ObjNr, 1);
}

TEST_F(ProjectMaintTest, RekeyingAndRunTimeAddress) {
    PPSObj o = CreateObject("Temp Keller");
    o->ObjName = "Keller_Temp";
    RekeyObjectList();
    EXPECT_EQ(ObjectList.Strings(0), "Keller_Temp");

    PDevice d = CreateDevice();
    d->DNam = "neu";
    DeviceList.AddObject("alt", d);
    RekeyDeviceList();
    EXPECT_EQ(DeviceList.Strings(0), "neu");

    d->DAdr = TDeviceAddress{4, 3, {1, 2, 3, 0}};
    d->DID = 2005;
    d->DTimeout = d->DBattery = true;
    o->DevHandle = d;
    o->Typ = "TempSensor";
    o->HdwTyp = 2;
    BindObjectAddress(*o);
    EXPECT_EQ(o->Extern, 1);
    EXPECT_EQ(o->ModType, 2005);
    EXPECT_EQ(o->SensorKind, 1);
    EXPECT_TRUE(SameDeviceAddress(o->RunAdr, d->DAdr));
    EXPECT_TRUE(SameDeviceAddress(o->RunAdr2, d->DAdr));
    EXPECT_FALSE(d->DTimeout || d->DBattery);

    o->HdwTyp = 0;
    d->DBattery = true;
    BindObjectAddress(*o);
    EXPECT_EQ(o->Extern, 0);
    EXPECT_FALSE(d->DBattery);
}

TEST_F(ProjectMaintTest, RunTimeAddressFollowsTheCurrentType) {
    // An object retyped during a session must not keep the sensor kind of an earlier run.
    struct Case {
        const char* typ;
        int hdwTyp;
        bool device;
        int sensorKind;
    };
    // type            HdwTyp device  SensorKind after binding
    const Case cases[] = {
        {"TempSensor", 2, true, 1}, {"Schalter", 2, true, 0},      {"Feuchtesensor", 2, true, 2},
        {"TempSensor", 0, true, 0}, {"Feuchtesensor", 2, true, 2}, {"TempSensor", 2, false, 0},
    };
    PPSObj o = CreateObject("Fuehler");
    PDevice d = CreateDevice();
    for (const Case& c : cases) {
        o->Typ = c.typ;
        o->HdwTyp = static_cast<int16_t>(c.hdwTyp);
        o->DevHandle = c.device ? d : PDevice();
        BindObjectAddress(*o);
        EXPECT_EQ(o->SensorKind, c.sensorKind) << c.typ << " " << c.hdwTyp << " " << c.device;
    }
}

TEST_F(ProjectMaintTest, TakenNamesInRequestsAreReported) {
    CreateObject("Vorhanden");
    CreateObject("Licht 1");
    struct Case {
        int (*request)(const QString&);
        const char* text;
        const char* box;  // nullptr: refused without a box
    };
    const Case cases[] = {
        {&CreateModuleFromRequest, "Bad;Object=A,;Object=VORHANDEN,",
         "Es gibt schon ein Objekt mit diesem Namen: VORHANDEN"},
        {&CreateModuleFromRequest, "Bad;Object=Neu_Licht,;Object=Neu Licht,",
         "Es gibt schon ein Objekt mit diesem Namen: Neu Licht"},
        {&CreateObjectFromRequest, "LICHT_1;Exec=1",
         "Es gibt schon ein Objekt mit diesem Namen: LICHT_1"},
        {&CreateObjectFromRequest, "vorhanden;Exec=1", nullptr},  // the list has it: no box
        {&CreateObjectFromRequest, "Neu;", nullptr},
    };
    for (const Case& c : cases) {
        TestPort().Boxes.clear();
        EXPECT_EQ(c.request(c.text), 0) << c.text;
        const QStringList shown = TestPort().BoxTexts();
        EXPECT_EQ(shown, c.box ? QStringList{c.box} : QStringList()) << c.text;
        EXPECT_EQ(ObjectList.Count(), 2) << c.text;
        EXPECT_TRUE(ModuleList.IsEmpty()) << c.text;
    }
}

TEST_F(ProjectMaintTest, CreateModuleRequest) {
    CreateObject("Vorhanden");
    struct Case {
        const char* request;
        int result;
    };
    // Every refusal leaves the project as it was.
    const Case refused[] = {
        {" ;Object=Licht_Bad,", 0},                             // no module name
        {"Bad;Object=Licht_Bad,;Object=vorhanden,", 0},         // second channel taken
        {"Bad;Object=Licht Bad,;Object=Licht_Bad,", 0},         // same code name twice
        {"Bad;Object=Bad\nLicht,", 0},                          // line end in a name
        {"Bad;Object=1Licht,", 0},                              // not a name a user could type
        {"Bad;Object=Küche,", 0},                               // national letter
        {"Bad;Object=A123456789012345678901234567890123,", 0},  // longer than a typed name
        {"Ba\rd;Object=Licht,", 0},                             // line end in the module name
        {"Bad;Object=Licht_Bad,ObjTyp=Sch\nalter,", 0},         // line end in the type
        {"Bad;Object=Licht_Bad,ObjTyp=Licht\x7f,", 0},          // DEL in the type
        {"Ba\u0085d;Object=Licht,", 0},                         // C1 control in the module name
        {"Bad;Object=Licht_Bad,Exec=1\t1,", 0},                 // tab in any key of a channel
    };
    for (const Case& c : refused) {
        EXPECT_EQ(CreateModuleFromRequest(c.request), c.result) << c.request;
        EXPECT_EQ(ObjectList.Count(), 1) << c.request;
        EXPECT_TRUE(ModuleList.IsEmpty()) << c.request;
    }
    EXPECT_THROW(CreateModuleFromRequest("Bad;Object=A,;Object=B,Hardware=x,"), EConvertError);
    EXPECT_EQ(ObjectList.Count(), 1);

    InitModulDefs();
    FillBaseTypeList();
    ASSERT_EQ(
        CreateModuleFromRequest("Bad;Object=Licht_Bad,ObjTyp=Schalter,ObjKind=U,Hardware=1,Exec=1,;"
                                " Object=Zaehler,ObjKind=Z1,Exec=0 ;ObjTyp=Licht,;;Object=Danach,"),
        1);
    ASSERT_EQ(ModuleList.Count(), 1);
    const TPSModul& m = *ModuleList.Objects(0);
    EXPECT_EQ(m.MName, "Bad");
    EXPECT_EQ(m.MDesc, "Bad");
    EXPECT_EQ(m.MAnzDev, 2);  // the field without "Object=" makes nothing; an empty field ends
    ASSERT_EQ(m.Devices.size(), 2);
    const TPSObj& licht = object("Licht_Bad");
    EXPECT_EQ(licht.Typ, "Schalter");
    EXPECT_FALSE(licht.OTypInfo.isEmpty());
    EXPECT_EQ(licht.OTypInfo, GetTypeInfo("Schalter"));
    EXPECT_EQ(licht.OZustInfo, PictureInfoByType("Schalter"));
    EXPECT_EQ(licht.OArt, 'U');
    EXPECT_EQ(licht.ObjTypO, 1);
    EXPECT_EQ(licht.HdwTyp, 1);
    EXPECT_TRUE(licht.ExeRec);
    const TDevice& dev = *licht.DevHandle;
    EXPECT_EQ(dev.DNam, "Licht_Bad");
    EXPECT_TRUE(dev.ObjHandle == licht.Handle);
    EXPECT_TRUE(dev.ModHandle == m.Handle);
    EXPECT_EQ(dev.DOrdNo, licht.OrdNo);
    const TPSObj& zaehler = object("Zaehler");
    EXPECT_EQ(zaehler.OArt, 'Z');
    EXPECT_EQ(zaehler.ObjTypO, 91);
    EXPECT_FALSE(zaehler.ExeRec);
    EXPECT_NE(zaehler.OrdNo, licht.OrdNo);
    EXPECT_EQ(ObjectList.IndexOf("Danach"), -1);
    EXPECT_TRUE(DeviceList.IsEmpty());  // devices reach it through save and load
}

TEST_F(ProjectMaintTest, CreateModuleRequestRefusesATakenModuleName) {
    ASSERT_GT(CreateModuleFromRequest("Bad;Object=Licht_Bad,"), 0);
    EXPECT_EQ(CreateModuleFromRequest("BAD;Object=Licht_Bad_Zwei,"), 0);
    EXPECT_EQ(ModuleList.Count(), 1);
    EXPECT_EQ(ObjectList.IndexOf("Licht_Bad_Zwei"), -1);
}

// A client's text that the project file cannot hold is refused whole: "Ωmega" and "Σmega" would
// both be saved as "?mega", and the next load would drop the second module with its devices.
// What the file holds ("€", umlauts) is made and comes back from a save and a load as sent.
TEST_F(ProjectMaintTest, CreateRequestsRefuseTextsTheProjectFileCannotHold) {
    struct Case {
        const char* request;
        std::optional<int> (*send)(const QString&);
    };
    const auto sendModule = [](const QString& r) {
        return HandleAutomationRequest("*CREATEMODULE", r);
    };
    const auto sendObject = [](const QString& r) {
        return HandleAutomationRequest("*CREATEOBJECT", r);
    };
    const Case refused[] = {
        {"Ωmega;Object=A,", sendModule},
        {"Σmega;Object=B,", sendModule},
        {"Bad;Object=C,ObjTyp=Licht Ω,", sendModule},
        {"Bad;Object=D,;Object=E,ObjKind=Z😀,", sendModule},
        {"F;Desc=Bad Ω oben", sendObject},
        {"G;ObjTyp=Σchalter", sendObject},
        {"H;Desc=\U0001F600", sendObject},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(c.send(QString::fromUtf8(c.request)), 0) << c.request;
        EXPECT_TRUE(ModuleList.IsEmpty()) << c.request;
        EXPECT_TRUE(ObjectList.IsEmpty()) << c.request;
    }

    ASSERT_EQ(sendModule(QString::fromUtf8("Küche €;Object=K,ObjTyp=Licht €,")), 1);
    ASSERT_EQ(sendObject(QString::fromUtf8("L;Desc=Bad € oben")), 1);
    const QString dir = TestRoot() + "/maint_unstorable";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    ASSERT_TRUE(SaveProject(dir + "/A.SPG"));
    ResetProject();
    ASSERT_TRUE(LoadProject(dir + "/A.SPG"));
    ASSERT_EQ(ModuleList.Count(), 1);
    EXPECT_EQ(ModuleList.Objects(0)->MName, QString::fromUtf8("Küche €"));
    EXPECT_EQ(object("K").Typ, QString::fromUtf8("Licht €"));
    EXPECT_EQ(object("L").OBez, QString::fromUtf8("Bad € oben"));
}

TEST_F(ProjectMaintTest, CreateAndDeleteObjectRequests) {
    const char* refused[] = {
        "Zaehler",                                   // nothing after the name
        "Zaehler;",                                  //
        "Zaehler;Desc=a\nb",                         // line end in the display name
        "Zaehler;ObjTyp=Licht\nSchalter",            // line end in the type
        "Zaehler;Desc=a\x1b,ObjTyp=Licht",           // escape in the display name
        "Zaehler;Desc=a\u009bb",                     // C1 control in the display name
        "Zae hler!;Desc=x",                          // not a name a user could type
        "Z12345678901234567890123456789012;Exec=1",  // 33 characters: longer than a typed name
    };
    for (const char* r : refused) EXPECT_EQ(CreateObjectFromRequest(r), 0) << r;
    EXPECT_TRUE(ObjectList.IsEmpty());
    EXPECT_THROW(CreateObjectFromRequest("Zaehler;Hardware=eins"), EConvertError);
    EXPECT_TRUE(ObjectList.IsEmpty());

    ASSERT_EQ(CreateObjectFromRequest(
                  "Zaehler;Desc=Zähler Keller,ObjKind=Z1,Exec=1,SendAll=1,Hardware=2"),
              1);
    const TPSObj& z = object("Zaehler");
    EXPECT_EQ(z.OBez, "Zähler Keller");
    EXPECT_EQ(z.OArt, 'Z');
    EXPECT_EQ(z.StartVal, "0,0");
    EXPECT_TRUE(z.ExeRec);
    EXPECT_TRUE(z.SndZuw);
    EXPECT_EQ(z.HdwTyp, 2);
    EXPECT_FALSE(z.DevHandle.Alive());
    EXPECT_EQ(CreateObjectFromRequest("ZAEHLER;Desc=x"), 0);
    ASSERT_EQ(CreateObjectFromRequest("Text Feld;ObjKind=S"), 1);
    EXPECT_EQ(CreateObjectFromRequest("Z1234567890123456789012345678901;Exec=1"), 1);  // 32 fit
    EXPECT_EQ(object("Text Feld").ObjName, "Text_Feld");
    EXPECT_EQ(object("Text Feld").OArt, 'S');
    EXPECT_EQ(object("Text Feld").ObjTypO, 30);

    EXPECT_EQ(RemoveObjectEntry("Zaehler;"), 1);
    EXPECT_EQ(ObjectList.IndexOf("Zaehler"), -1);
    EXPECT_EQ(RemoveObjectEntry("Zaehler;"), 0);

    // Through the automation names: refused while a run is active.
    EXPECT_EQ(HandleAutomationRequest("Licht", "x"), std::nullopt);
    ExecRunning = true;
    EXPECT_EQ(HandleAutomationRequest("*CREATEOBJECT", "Neu;Exec=1"), -1);
    EXPECT_EQ(ObjectList.IndexOf("Neu"), -1);
    ExecRunning = false;
    EXPECT_EQ(HandleAutomationRequest("*CREATEOBJECT", "Neu;Exec=1"), 1);
    EXPECT_EQ(HandleAutomationRequest("*DELETEOBJECT", "Neu"), 1);
}

// A client's request that made or removed something is told to the project's observers once, so
// that the windows showing the lists follow it, and marks the project, so that the close offers to
// save it; a request refused, or a name that is no request, is told nothing and marks nothing.
TEST_F(ProjectMaintTest, AClientsRequestIsToldToTheObservers) {
    struct Counting : TProjectObserver {
        void ProjectEdited(TProjectEdit edit, const QString&) override {
            if (edit == TProjectEdit::ClientEdit) ++told;
        }
        int told = 0;
    } observer;
    AddProjectObserver(&observer);
    struct Case {
        QString name, request;
        bool told;
    };
    const Case cases[] = {
        {"*CREATEOBJECT", "Neu;Exec=1", true},
        {"*CREATEOBJECT", "Neu;Exec=1", false},  // the name is taken
        {"*DELETEOBJECT", "Neu", true},
        {"*DELETEOBJECT", "Neu", false},  // nothing of that name left
        {"*CREATEMODULE", "Bad;Object=Licht_Bad,", true},
        {"*CREATEMODULE", "Bad;Object=Licht_Bad2,", false},  // the module name is taken
        {"*CREATEMODULE", "Leer", true},                     // a module without channels
        {"Licht", "x", false},
    };
    const auto tells = [&observer](const QString& name, const QString& request) {
        observer.told = 0;
        HandleAutomationRequest(name, request);
        return observer.told == 1;
    };
    for (const Case& c : cases) {
        MarkProjectUnchanged();
        EXPECT_EQ(tells(c.name, c.request), c.told) << (c.name + u' ' + c.request).toStdString();
        EXPECT_EQ(ProjectIsChanged(), c.told) << (c.name + u' ' + c.request).toStdString();
    }
    ExecRunning = true;  // refused while a run is active
    EXPECT_FALSE(tells("*CREATEMODULE", "Keller;Object=Licht_Keller,"));
    ExecRunning = false;

    MarkProjectUnchanged();
    EXPECT_TRUE(tells("*DELETEOBJECT", "Licht_Bad"));
    EXPECT_TRUE(ProjectIsChanged());
    RemoveProjectObserver(&observer);
}

// "*DELETEOBJECT" takes the object out of what a save writes, with the macro-time rows and the
// traced entry that name it in either form; the file saved then and loaded again holds none of
// them, while the rest stays.
TEST_F(ProjectMaintTest, ADeleteByAClientReachesTheSavedFile) {
    CreateObject("Licht_im_Flur")->Pgm << "-Licht_im_Flur:=1";
    CreateObject("Keller");
    MakroTimeList.Add(QString::fromUtf8("Täglich;08:00:00;Licht im Flur"));
    MakroTimeList.Add(QString::fromUtf8("Täglich;09:00:00;Licht_im_Flur"));
    MakroTimeList.Add(QString::fromUtf8("Täglich;10:00:00;Keller"));
    DebugEntries << "Licht_im_Flur" << "Keller";
    const QString dir = TestRoot() + "/maint_client_delete";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    ASSERT_TRUE(SaveProject(dir + "/A.SPG"));
    ASSERT_FALSE(ProjectIsChanged());

    EXPECT_EQ(HandleAutomationRequest("*DELETEOBJECT", "Licht_im_Flur"), 1);
    EXPECT_TRUE(ProjectIsChanged());
    ASSERT_TRUE(SaveProject(dir + "/A.SPG"));
    ResetProject();
    ASSERT_TRUE(LoadProject(dir + "/A.SPG"));
    EXPECT_EQ(ObjectList.IndexOf("Licht_im_Flur"), -1);
    EXPECT_GE(ObjectList.IndexOf("Keller"), 0);
    EXPECT_EQ(MakroTimeList.Keys(), QStringList{QString::fromUtf8("Täglich;10:00:00;Keller")});
    EXPECT_EQ(DebugEntries, QStringList{"Keller"});
}

TEST_F(ProjectMaintTest, ReferenceScanFindsWholeWordsOutsideCommentsAndQuotes) {
    struct Line {
        const char* text;
        const char* listed;  // nullptr: not a reference
        int position;        // where the editor opens the macro; -1 for a menu line
    };
    // clang-format off
    // line                             listed as                position
    const Line lines[] = {
        {"-** Rollo bleibt zu",           nullptr,                 0},
        {"-Rollo:=1",                     "Rollo:=1",              22},
        {"-&Rollo runterfahren",          "Rollo runterfahren",    -1},
        {"-Rollos:=Rollo",                "Rollos:=Rollo",         40},  // a later occurrence counts
        {"-x:=\"Rollo\"",                 nullptr,                 0},
        {"-Anzeige:=\"a\"+Rollo",          "Anzeige:=  +Rollo",     71},
        {"-Rollo.Wert:=1",                "Rollo.Wert:=1",         79},
        {"-XRollo:=1",                    nullptr,                 0},
        {"- &y:=Rollo",                   "&y:=Rollo",             109},  // guard blank not shown
        {"-Rollo:=2",                     "Rollo:=2",              116},
    };
    // clang-format on
    TPSObj& scene = *CreateObject("Szene");
    for (const Line& l : lines) scene.Pgm << l.text;
    CreateObject("Rollo")->Pgm << "-Rollo:=0";  // its own macro is never searched
    CreateObject("Andere")->Pgm << "-WENN ROLLO eingeschaltet DANN";

    const QList<ObjectReference> hits = ScanObjectReferences("rollo");
    QList<std::pair<QString, int>> got;
    for (const ObjectReference& r : hits)
        got.append({r.Object->ObjName + ": " + r.Text, r.Position});
    QList<std::pair<QString, int>> expected;
    for (const Line& l : lines)
        if (l.listed) expected.append({QString("Szene: ") + l.listed, l.position});
    expected.append({"Andere: WENN ROLLO eingeschaltet DANN", 7});
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(ScanObjectReferences("Szene").isEmpty());
}

}  // namespace
