// The project's edits: each changes what it names and nothing beside it, sets the modified flag
// and is told to the observers; saving clears the flag.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/ModuleEdit.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"

namespace {

class RecordingObserver : public TProjectObserver {
public:
    void ProjectEdited(TProjectEdit edit, const QString& name) override {
        seen.emplace_back(edit, name);
    }
    std::vector<std::pair<TProjectEdit, QString>> seen;
};

class ProjectEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        AddProjectObserver(&observer);
    }
    void TearDown() override { ResetModelGlobals(); }
    static TPlan placement(const QString& view, int width) {
        TPlan p;
        p.View = view;
        p.Width = width;
        p.Height = width;
        p.Left = 7;
        return p;
    }
    RecordingObserver observer;
};

// Every edit sets the flag and is told once, with the name the item has afterwards; saving
// clears the flag and is told too.
TEST_F(ProjectEditsTest, EachEditMarksTheProjectAndIsTold) {
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Keller";
    const PPSObj lamp = CreateObject("Lampe");
    const PPSObj gone = CreateObject("Alt");
    const PPSModul module = CreateModule();
    module->MName = "Schalter";
    ModuleList.AddObject("Schalter", module);
    struct Case {
        const char* what;
        std::function<void()> edit;
        TProjectEdit told;
        QString name;
    };
    const Case cases[] = {
        {"mark", [] { MarkProjectChanged(); }, TProjectEdit::Changed, ""},
        {"apply", [&] { ApplyObjectEdit(*lamp, TPSObj()); }, TProjectEdit::ObjectEdited, "Lampe"},
        {"rename", [&] { RenameObject(*lamp, "Licht"); }, TProjectEdit::ObjectRenamed, "Licht"},
        {"delete", [&] { DeleteObject(gone); }, TProjectEdit::ObjectDeleted, "Alt"},
        {"module name", [&] { RenameModule(*module, "Taster"); }, TProjectEdit::ModuleRenamed,
         "Taster"},
        {"module", [&] { DeleteModule(module); }, TProjectEdit::ModuleDeleted, "Taster"},
        {"modules", [] { DeleteAllModules(); }, TProjectEdit::ModuleDeleted, ""},
        {"view", [&] { RenameView(*view, "Garten"); }, TProjectEdit::ViewRenamed, "Garten"},
        {"unplace", [] { DeleteViewPlacements("Garten"); }, TProjectEdit::ViewDeleted, "Garten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkProjectUnchanged();
        observer.seen.clear();
        c.edit();
        EXPECT_TRUE(ProjectIsChanged());
        ASSERT_EQ(observer.seen.size(), 1u);
        EXPECT_EQ(observer.seen[0].first, c.told);
        EXPECT_EQ(observer.seen[0].second, c.name);
    }
    observer.seen.clear();
    MarkProjectUnchanged();
    EXPECT_FALSE(ProjectIsChanged());
    ASSERT_EQ(observer.seen.size(), 1u);
    EXPECT_EQ(observer.seen[0].first, TProjectEdit::Unchanged);

    // A removed observer hears nothing more; taking a failed change back tells nobody.
    RemoveProjectObserver(&observer);
    observer.seen.clear();
    MarkProjectChanged();
    AddProjectObserver(&observer);
    RestoreProjectChanged(false);
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_TRUE(observer.seen.empty());
}

// What the windows store whole (the view editor's placements, the grids' rows, the passwords, the
// settings window's views) marks the project only when a save would write something else: each
// store is made once as the project already holds it, then once changed.
TEST_F(ProjectEditsTest, AStoreMarksTheProjectOnlyWhenItChangedSomething) {
    auto keller = std::make_shared<TViewInfo>();
    keller->Name = "Keller";
    auto garten = std::make_shared<TViewInfo>();
    garten->Name = "Garten";
    ViewList.AddObject("Keller", keller);
    ViewList.AddObject("Garten", garten);
    const PPSObj lamp = CreateObject("Lampe");
    lamp->Plan = {placement("Garten", 40), placement("Keller", 30)};
    MakroTimeList.Add("Täglich;06:30:00;Lampe");
    AnwSimList.Add("1;08:00;09:00;Lampe;");
    EinstData.UserPassword[0] = "chef";
    EinstData.UserMask[0] = 3;
    const auto moved = [&](int left) {
        return std::vector<TPlacementBounds>{{lamp, 1, left, 0, 30, 30}};
    };
    struct Case {
        const char* what;
        std::function<void()> same;
        std::function<void()> changed;
        TProjectEdit told;
        QString name;
    };
    const Case cases[] = {
        {"placements", [&] { StorePlacements("Keller", moved(7)); },
         [&] { StorePlacements("Keller", moved(9)); }, TProjectEdit::ViewPlacements, "Keller"},
        {"taken off", [&] { TakeObjectsOffView("Dach", {lamp}); },
         [&] { TakeObjectsOffView("Keller", {lamp}); }, TProjectEdit::ViewPlacements, "Keller"},
        {"macro times", [] { ReplaceMakroTimeRows({"Täglich;06:30:00;Lampe"}); },
         [] { ReplaceMakroTimeRows({"Täglich;07:30:00;Lampe"}); }, TProjectEdit::RowsReplaced,
         "MakroTimes"},
        {"presence", [] { ReplaceAnwSimRows({"1;08:00;09:00;Lampe;"}); },
         [] { ReplaceAnwSimRows({}); }, TProjectEdit::RowsReplaced, "AnwSim"},
        {"password", [] { SetPasswordSlot(0, "chef", 3); }, [] { SetPasswordSlot(2, "gast", 1); },
         TProjectEdit::PasswordsSet, ""},
        {"views",
         [&] {
             SetViewOrder({keller, garten});
         },
         [&] {
             SetViewOrder({garten, keller});
         },
         TProjectEdit::Changed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkProjectUnchanged();
        observer.seen.clear();
        c.same();
        EXPECT_FALSE(ProjectIsChanged());
        EXPECT_TRUE(observer.seen.empty());
        c.changed();
        EXPECT_TRUE(ProjectIsChanged());
        ASSERT_EQ(observer.seen.size(), 1u);
        EXPECT_EQ(observer.seen[0].first, c.told);
        EXPECT_EQ(observer.seen[0].second, c.name);
    }
    EXPECT_EQ(lamp->Plan[1].View, "");
    EXPECT_EQ(lamp->Plan[1].Left, 9);
    EXPECT_EQ(ViewList.Strings(0), "Garten");

    // A slot is saved without a master password too: setting it marks the project, clearing
    // it again marks it, and clearing slots that are empty already marks nothing.
    for (int slot = 0; slot < 4; ++slot) {
        EinstData.UserPassword[slot].clear();
        EinstData.UserMask[slot] = 0;
    }
    MarkProjectUnchanged();
    SetPasswordSlot(1, "gast", 1);
    EXPECT_TRUE(ProjectIsChanged());
    MarkProjectUnchanged();
    ClearPasswords();
    EXPECT_TRUE(ProjectIsChanged());
    MarkProjectUnchanged();
    ClearPasswords();
    EXPECT_FALSE(ProjectIsChanged());
}

// A value set back to what it was by the same operation, with no other edit in between, leaves
// the flag as it was; another edit or a save in between keeps the project marked.
TEST_F(ProjectEditsTest, AValueSetBackLeavesTheFlagAsItWas) {
    CreateObject("Lampe");
    auto flur = std::make_shared<TViewInfo>();
    flur->Name = "Flur";
    flur->Color = 0xFFFFFF;
    ViewList.AddObject("Flur", flur);
    EinstData.UserPassword[0] = "chef";
    struct Case {
        const char* what;
        std::function<void()> change, back;
    };
    const Case cases[] = {
        {"traced objects", [] { AddDebugEntry("Lampe"); }, [] { DeleteDebugEntry(0); }},
        {"watches",
         [] {
             SetDebugWatches({"Lampe:", "Zahl:"});
         },
         [] { SetDebugWatches({"Lampe:"}); }},
        {"passwords", [] { SetPasswordSlot(1, "gast", 4); }, [] { SetPasswordSlot(1, "", 0); }},
        {"view colour", [&] { SetViewColor(*flur, 0xFF); }, [&] { SetViewColor(*flur, 0xFFFFFF); }},
        {"macro times", [] { ReplaceMakroTimeRows({"Täglich;06:30:00;Lampe"}); },
         [] { ReplaceMakroTimeRows({}); }},
    };
    const std::pair<const char*, std::function<void()>> between[] = {
        {"nothing", [] {}},
        {"another edit", [&] { SetViewPicture(*flur, "bild.bmp", true); }},
        {"a save", [] { MarkProjectUnchanged(); }},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < std::size(between); ++i) {
            SCOPED_TRACE(std::string(c.what) + ", " + between[i].first);
            SetDebugWatches({"Lampe:"});
            SetViewPicture(*flur, "", false);
            MarkProjectUnchanged();
            observer.seen.clear();
            c.change();
            EXPECT_TRUE(ProjectIsChanged());
            between[i].second();
            c.back();
            EXPECT_EQ(ProjectIsChanged(), i != 0);
            // The list changed each time: the observers hear of it.
            EXPECT_GE(observer.seen.size(), 2u);
        }
        // Marked before: set back, still marked.
        MarkProjectChanged();
        c.change();
        c.back();
        EXPECT_TRUE(ProjectIsChanged()) << c.what;
    }
}

// The editor's copy carries what the editor offers; the object keeps its identity, its device,
// where it is placed and what the run holds in it.
TEST_F(ProjectEditsTest, ApplyingAnObjectEditTakesOnlyTheEditedFields) {
    const PPSObj h = CreateObject("Lampe");
    TPSObj& live = *h;
    live.Plan = {placement("Keller", 20), placement("Garten", 20)};
    live.Plan[0].RunLeft = 99;
    live.Run.SendReq = 1;
    live.Extern = 1;
    const uint16_t number = live.ObjNr;

    TPSObj copy = live;
    copy.ObjName = "Anders";
    copy.ObjNr = 500;
    copy.Run.SendReq = 0;
    copy.Extern = 0;
    copy.Typ = "Licht";
    copy.OArt = kArtStates;
    copy.OBez = "Stehlampe";
    copy.Pgm = {"-Lampe:=1"};
    copy.TimT = QStringList{"1;Mo;08:00;"};
    copy.GgeTo = 500;
    copy.ACode = kACodeEveryMinute;
    copy.Plan[0].Width = 48;
    copy.Plan[0].Left = 300;
    copy.Plan[0].RunLeft = 0;
    copy.Plan[1].Height = 32;

    ApplyObjectEdit(live, copy);
    EXPECT_EQ(live.Typ, "Licht");
    EXPECT_EQ(live.OArt, kArtStates);
    EXPECT_EQ(live.OBez, "Stehlampe");
    EXPECT_EQ(live.Pgm, QStringList{"-Lampe:=1"});
    EXPECT_EQ(live.TimT, QStringList{"1;Mo;08:00;"});
    EXPECT_EQ(live.GgeTo, 500);
    EXPECT_EQ(live.ACode, kACodeEveryMinute);
    EXPECT_EQ(live.Plan[0].Width, 48);
    EXPECT_EQ(live.Plan[1].Height, 32);
    // Not the editor's to change.
    EXPECT_EQ(live.ObjName, "Lampe");
    EXPECT_EQ(live.ObjNr, number);
    EXPECT_EQ(live.Run.SendReq, 1);
    EXPECT_EQ(live.Extern, 1);
    EXPECT_EQ(live.Plan[0].Left, 7);
    EXPECT_EQ(live.Plan[0].RunLeft, 99);
    EXPECT_EQ(live.Plan[0].View, "Keller");
}

// Renaming and deleting keep the list, the references and the placements in step.
TEST_F(ProjectEditsTest, RenamesAndDeletionsFollowEveryReference) {
    const PPSObj lamp = CreateObject("Lampe");
    lamp->Plan = {placement("Keller", 20)};
    const PPSObj macro = CreateObject("Abend");
    macro->Pgm = {"-Lampe:=1"};
    macro->Plan = {placement("Keller", 20), placement("Garten", 20)};
    MakroTimeList.Add("Täglich;06:30:00;Lampe");

    RenameObject(*lamp, "Licht");
    EXPECT_EQ(lamp->ObjName, "Licht");
    EXPECT_EQ(ObjectList.IndexOf("Lampe"), -1);
    EXPECT_EQ(ObjectList.Objects(ObjectList.IndexOf("Licht")), lamp);
    EXPECT_TRUE(ObjectNameTaken("Licht"));
    EXPECT_FALSE(ObjectNameTaken("Lampe"));
    EXPECT_EQ(macro->Pgm, QStringList{"-Licht:=1"});
    EXPECT_EQ(MakroTimeList.Keys(), QStringList{"Täglich;06:30:00;Licht"});

    TViewInfo keller;
    keller.Name = "Keller";
    RenameView(keller, "Flur");
    EXPECT_EQ(keller.Name, "Flur");
    EXPECT_EQ(lamp->Plan[0].View, "Flur");
    EXPECT_EQ(macro->Plan[0].View, "Flur");
    EXPECT_EQ(macro->Plan[1].View, "Garten");

    DeleteViewPlacements("Flur");
    EXPECT_TRUE(lamp->Plan[0].View.isEmpty());
    EXPECT_EQ(macro->Plan[1].View, "Garten");

    // A module is found by its record, not by a key that may still be an older name.
    const PPSModul module = CreateModule();
    module->MName = "Schalter";
    ModuleList.AddObject("Alt", module);
    RenameModule(*module, "Taster");
    EXPECT_EQ(module->MName, "Taster");
    EXPECT_EQ(ModuleList.Keys(), QStringList{"Taster"});

    DeleteObject(lamp);
    EXPECT_FALSE(lamp.Alive());
    EXPECT_EQ(ObjectList.Count(), 1);
    EXPECT_FALSE(ObjectNameTaken("Licht"));
}

}  // namespace

namespace {

// A rename makes every line that names the object longer by the difference of the names: a line
// the project file could not hold whole is refused before anything changes.
TEST_F(ProjectEditsTest, ARenameThatWouldMakeAMacroLineTooLongChangesNothing) {
    const PPSObj lamp = CreateObject("Lampe");
    const PPSObj other = CreateObject("Abend");
    // The marker and 1019 characters: "Lampe" can grow by 5 before the line is 1025 long.
    const QString longLine = "-Text:=\"" + QString(1001, u'x') + "\"; Lampe:=1";
    ASSERT_EQ(longLine.size(), 1020);
    const PPSObj macro = CreateObject("Nacht");
    macro->Pgm = {"-Lampe:=0", longLine};
    other->Pgm = {"-Lampe:=1"};
    MakroTimeList.Add("Täglich;06:30:00;Lampe");
    struct Case {
        const char* newName;
        bool renamed;
    };
    const Case cases[] = {{"Lampe_Flur", true}, {"Lampe_Flur1", false}, {"Licht", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        const QString before = lamp->ObjName;
        const QStringList lines = macro->Pgm;
        const QString refusal = RenameRefusal(before, c.newName);
        EXPECT_EQ(RenameObject(*lamp, c.newName), c.renamed);
        if (c.renamed) {
            EXPECT_TRUE(refusal.isEmpty());
            EXPECT_EQ(lamp->ObjName, c.newName);
            EXPECT_EQ(other->Pgm, QStringList{"-" + QString(c.newName) + ":=1"});
            EXPECT_LE(macro->Pgm.at(1).size(), 1 + kMaxProgramLine);
            continue;
        }
        EXPECT_EQ(refusal,
                  "Der neue Name macht eine Zeile des Makros Nacht zu lang.\r"
                  "Zeile 2 ist um 1 Zeichen zu lang: eine Makrozeile darf höchstens "
                  "1024 Zeichen lang sein.");
        EXPECT_EQ(lamp->ObjName, before);
        EXPECT_EQ(macro->Pgm, lines);
        EXPECT_EQ(other->Pgm, QStringList{"-" + before + ":=1"});
        EXPECT_EQ(MakroTimeList.Keys(), QStringList{"Täglich;06:30:00;" + before});
        EXPECT_EQ(ObjectList.IndexOf(c.newName), -1);
    }
}

}  // namespace

namespace {

// A line already beyond the limit (a project file edited by hand is read whole) is no reason to
// refuse a rename that leaves it as it is or makes it no longer: the writer would cut it all the
// same. Only a rename that makes such a line longer still is refused.
TEST_F(ProjectEditsTest, ALineAlreadyTooLongRefusesOnlyARenameThatLengthensIt) {
    const PPSObj lamp = CreateObject("Lampe");
    const PPSObj fan = CreateObject("Luefter");
    const PPSObj macro = CreateObject("Nacht");
    macro->Pgm = {"-Lampe:=1", "-Text:=\"" + QString(2000, u'x') + "\"; Luefter:=1"};
    struct Case {
        PPSObj obj;
        const char* newName;
        bool renamed;
    };
    const Case cases[] = {
        {lamp, "Lampe_im_Flur", true},  // the long line does not name it
        {fan, "Geblaes", true},         // same length
        {fan, "Geb", true},             // shorter
        {fan, "Geblaese_Keller", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        const QString before = c.obj->ObjName;
        EXPECT_EQ(RenameObject(*c.obj, c.newName), c.renamed);
        EXPECT_EQ(c.obj->ObjName, c.renamed ? QString(c.newName) : before);
    }
    EXPECT_EQ(macro->Pgm.at(0), "-Lampe_im_Flur:=1");
    EXPECT_TRUE(macro->Pgm.at(1).endsWith("\"; Geb:=1"));
}

// A module dialog's copy: nothing reaches the project before it is applied; applying it takes
// only what the copy changed, keeps what others changed meanwhile, and tells it once; an
// unchanged copy marks nothing.
TEST_F(ProjectEditsTest, AModuleEditAppliesOnlyWhatTheCopyChanged) {
    const PPSObj lamp = CreateObject("Lampe");
    const PDevice device = CreateDevice();
    device->DNam = "Lampe";
    device->ObjHandle = lamp;
    lamp->DevHandle = device;
    DeviceList.AddObject("Lampe", device);
    const PPSModul module = CreateModule();
    module->MName = "Schalter";
    module->Devices = {device};
    device->ModHandle = module;
    ModuleList.AddObject("Schalter", module);
    MarkProjectUnchanged();
    observer.seen.clear();

    TModuleEdit edit(module);
    EXPECT_FALSE(ApplyModuleEdit(edit));
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_TRUE(observer.seen.empty());

    TDevice& d = *edit.Copy()->Devices[0];
    TPSObj& o = *d.ObjHandle;
    EXPECT_EQ(LiveObjectOf(o), lamp);
    EXPECT_FALSE(o.Handle == lamp);
    o.ObjName = "Licht";
    d.DNam = "Licht";
    o.OBez = "Stehlampe";
    d.DAdr.Bytes = {1, 2, 3, 0};
    edit.Copy()->MName = "Taster";
    // Meanwhile another window changes a field the dialog left alone.
    lamp->Pgm = {"-Lampe:=1"};
    EXPECT_EQ(lamp->OBez, "Lampe");
    EXPECT_EQ(module->MName, "Schalter");
    EXPECT_FALSE(ProjectIsChanged());

    EXPECT_TRUE(ApplyModuleEdit(edit));
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_EQ(lamp->ObjName, "Licht");
    EXPECT_EQ(lamp->OBez, "Stehlampe");
    EXPECT_EQ(lamp->Pgm, QStringList{"-Licht:=1"});  // the rename reached the macro
    EXPECT_EQ(device->DNam, "Licht");
    EXPECT_EQ(device->DAdr.Bytes, (std::array<uint8_t, 4>{1, 2, 3, 0}));
    EXPECT_EQ(module->MName, "Taster");
    EXPECT_EQ(ObjectList.Keys(), QStringList{"Licht"});
    EXPECT_EQ(DeviceList.Keys(), QStringList{"Licht"});
    EXPECT_EQ(ModuleList.Keys(), QStringList{"Taster"});
    EXPECT_EQ(observer.seen, (std::vector<std::pair<TProjectEdit, QString>>{
                                 {TProjectEdit::ObjectRenamed, "Licht"},
                                 {TProjectEdit::ModuleRenamed, "Taster"},
                                 {TProjectEdit::ModuleEdited, "Taster"}}));

    // Applied once: a second apply finds nothing new.
    MarkProjectUnchanged();
    observer.seen.clear();
    EXPECT_FALSE(ApplyModuleEdit(edit));
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_TRUE(observer.seen.empty());
}

// The object editor's OK on a module dialog's copy stores into that copy alone, neither marked nor
// told, and reaches the project with the module edit; a live object, or another edit's copy,
// takes nothing: an edit stored there would never be marked, and would go unsaved. Nor does a
// copy take a live object's edit: marked and told at the editor's close, the project would count
// as changed by a dialog the user may still cancel.
TEST_F(ProjectEditsTest, AnObjectEditIsStoredOnlyInACopyOfItsOwnModuleEdit) {
    const auto boundModule = [](const QString& name) {
        const PPSObj object = CreateObject(name);
        const PDevice device = CreateDevice();
        device->DNam = name;
        device->ObjHandle = object;
        object->DevHandle = device;
        DeviceList.AddObject(name, device);
        const PPSModul module = CreateModule();
        module->MName = name;
        module->Devices = {device};
        device->ModHandle = module;
        ModuleList.AddObject(name, module);
        return module;
    };
    const PPSModul switchModule = boundModule("Lampe");
    const PPSModul otherModule = boundModule("Pumpe");
    const PPSObj lamp = switchModule->Devices[0]->ObjHandle;
    const PPSObj pump = otherModule->Devices[0]->ObjHandle;
    TModuleEdit edit(switchModule);
    const TModuleEdit other(otherModule);
    TPSObj& lampCopy = *edit.CopyObject(lamp);
    TPSObj& pumpCopy = *other.CopyObject(pump);
    MarkProjectUnchanged();
    observer.seen.clear();

    const auto toCopy = [&edit](TPSObj& obj, const TPSObj& edited) {
        return ApplyObjectEditToCopy(edit, obj, edited);
    };
    const auto toLive = [](TPSObj& obj, const TPSObj& edited) {
        return ApplyObjectEdit(obj, edited);
    };
    struct Case {
        const char* name;
        std::function<bool(TPSObj&, const TPSObj&)> apply;
        TPSObj& target;
        bool stored;
    };
    const Case cases[] = {
        {"a copy of the edit", toCopy, lampCopy, true},
        {"the live object of that copy", toCopy, *lamp, false},
        {"another edit's copy", toCopy, pumpCopy, false},
        {"the edit's copy as a live object", toLive, lampCopy, false},
        {"another edit's copy as a live object", toLive, pumpCopy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPSObj edited = c.target;
        // A text no target holds yet, so a stored edit always shows.
        edited.OBez = c.stored ? "Stehlampe" : "Fremd";
        const QString before = c.target.OBez;
        EXPECT_EQ(c.apply(c.target, edited), c.stored);
        EXPECT_EQ(c.target.OBez, c.stored ? QString("Stehlampe") : before);
        EXPECT_FALSE(ProjectIsChanged());
        EXPECT_TRUE(observer.seen.empty());
    }
    EXPECT_TRUE(ApplyModuleEdit(edit));
    EXPECT_EQ(lamp->OBez, "Stehlampe");
    EXPECT_TRUE(ProjectIsChanged());
}

// An object the program makes for the user with fields of its own is told once, when it is
// whole: an observer looking at it then finds its kind and type, not a bare object.
TEST_F(ProjectEditsTest, MadeObjectsAreToldOnceWhole) {
    struct Case {
        const char* name;
        std::function<PPSObj()> make;
        char kind;
        const char* typ;
    };
    const Case cases[] = {
        {"Abend", [] { return CreateMacro("Abend"); }, kArtMacro, "Makro"},
        {"Aufgang", [] { return CreateSunTimeDisplay("Aufgang", true); }, kArtText, "Zeichen"},
        {"Tor_Zu",
         [] {
             return CreateObjectWhole("Tor_Zu", [](TPSObj& o) {
                 o.OArt = kArtButton;
                 o.Typ = "Knopf";
             });
         },
         kArtButton, "Knopf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkProjectUnchanged();
        std::vector<std::pair<char, QString>> seenThen;
        struct Looker : TProjectObserver {
            const char* name;
            std::vector<std::pair<char, QString>>& seen;
            Looker(const char* n, std::vector<std::pair<char, QString>>& s) : name(n), seen(s) {}
            void ProjectEdited(TProjectEdit, const QString&) override {
                const int at = ObjectList.IndexOf(name);
                if (at < 0)
                    seen.emplace_back('?', "(not listed)");
                else
                    seen.emplace_back(ObjectList.Objects(at)->OArt, ObjectList.Objects(at)->Typ);
            }
        } looker(c.name, seenThen);
        AddProjectObserver(&looker);
        const PPSObj made = c.make();
        RemoveProjectObserver(&looker);
        ASSERT_TRUE(made.Alive());
        EXPECT_TRUE(ProjectIsChanged());
        EXPECT_EQ(seenThen, (std::vector<std::pair<char, QString>>{{c.kind, c.typ}}));
    }
    // A taken name: nothing is made, filled or told.
    MarkProjectUnchanged();
    observer.seen.clear();
    bool filled = false;
    EXPECT_FALSE(CreateObjectWhole("abend", [&filled](TPSObj&) { filled = true; }).Alive());
    EXPECT_FALSE(filled);
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_TRUE(observer.seen.empty());
}

// A new module's device is bound both ways and listed under its object's code name, unmarked
// until the module is announced; a module refused whole takes the device's row with it.
TEST_F(ProjectEditsTest, ANewModulesDeviceIsBoundAndListedUntilTheModuleIsRefused) {
    MarkProjectUnchanged();
    observer.seen.clear();
    const PPSModul module = CreateModule();
    module->MName = "Flur Licht";
    PDevice device;
    PPSObj object;
    const bool added = AddModuleWhole("Flur Licht", module, [&] {
        object = CreateObject("Flur Licht");
        device = AttachNewDevice(*module, object);
        EXPECT_EQ(device->DNam, "Flur_Licht");
        EXPECT_EQ(device->ObjHandle, object);
        EXPECT_EQ(device->ModHandle, module);
        EXPECT_EQ(object->DevHandle, device);
        EXPECT_EQ(object->OrdNo, 1);
        EXPECT_EQ(device->DOrdNo, 1);
        EXPECT_EQ(module->Devices, QList<PDevice>{device});
        EXPECT_EQ(DeviceList.IndexOfObject(device), DeviceList.IndexOf("Flur_Licht"));
        EXPECT_TRUE(device->DBez.isEmpty());
        return false;
    });
    EXPECT_FALSE(added);
    EXPECT_FALSE(device.Alive());
    EXPECT_FALSE(object.Alive());
    EXPECT_EQ(DeviceList.Count(), 0);
    EXPECT_EQ(ModuleList.Count(), 0);
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_TRUE(observer.seen.empty());

    // Made whole: its objects are told with the module, once.
    const PPSModul made = CreateModule();
    made->MName = "Keller";
    EXPECT_TRUE(AddModuleWhole("Keller", made, [&made] {
        AttachNewDevice(*made, CreateObject("Keller"));
        return true;
    }));
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_EQ(DeviceList.Keys(), QStringList{"Keller"});
    EXPECT_EQ(
        observer.seen,
        (std::vector<std::pair<TProjectEdit, QString>>{{TProjectEdit::ModuleAdded, "Keller"}}));
}

}  // namespace
