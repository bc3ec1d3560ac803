#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <set>
#include <utility>

#include "ScriptedUserPort.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/NameKey.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"

namespace {

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModelGlobals(); }
    void TearDown() override { ResetModelGlobals(); }

    QStringList boxes() const { return TestPort().BoxTexts(); }

    // A module with one device per name, each device bound to a new object of that name and
    // listed in `DeviceList` under `deviceKey` (the name itself when empty).
    PPSModul addModule(const QString& name, const QStringList& channels,
                       const QString& deviceKey = QString()) {
        PPSModul m = CreateModule();
        m->MName = name;
        for (const QString& ch : channels) {
            PPSObj o = CreateObject(ch);
            PDevice d = CreateDevice();
            d->DNam = o->ObjName;
            d->ObjHandle = o;
            d->ModHandle = m;
            o->DevHandle = d;
            m->Devices << d;
            DeviceList.AddObject(deviceKey.isEmpty() ? d->DNam : deviceKey, d);
        }
        m->MAnzDev = static_cast<int16_t>(channels.size());
        ModuleList.AddObject(name, m);
        return m;
    }
};

TEST_F(ItemsTest, CreatedObjectCarriesItsDefaults) {
    PPSObj h = CreateObject("Licht Flur");
    ASSERT_TRUE(h.Alive());
    const TPSObj& o = *h;
    EXPECT_TRUE(o.Handle == h);
    EXPECT_EQ(o.ObjName, "Licht_Flur");
    EXPECT_EQ(o.OBez, "Licht Flur");
    EXPECT_EQ(ObjectList.Strings(0), "Licht Flur");  // the key stays as passed
    EXPECT_TRUE(ObjectList.Objects(0) == h);
    EXPECT_EQ(o.OArt, 'U');
    EXPECT_EQ(o.Typ, "Makro");
    EXPECT_EQ(o.ACode, 254);
    EXPECT_EQ(o.PermTicks, 10);
    EXPECT_TRUE(o.Used && o.Activ && o.Visi && o.AutoSize);
    EXPECT_FALSE(o.InputExec || o.Beep || o.ExeRec || o.Hist || o.ExtTrans || o.AutoVisu);
    EXPECT_EQ(o.GgeFrom, 0);
    EXPECT_EQ(o.GgeTo, 100);
    EXPECT_EQ(o.GgeCol, 2);
    EXPECT_EQ(o.WRTBoxI, 1);
    EXPECT_EQ(o.NoPicMode, 2);
    EXPECT_EQ(o.PnlViewIdx, 1);
    EXPECT_EQ(o.ObjTypO, 0);
    EXPECT_EQ(o.ObjNr, 1);
    EXPECT_FALSE(o.TimT.has_value());
    EXPECT_TRUE(o.Pgm.isEmpty() && o.Plan.isEmpty() && o.Code.isEmpty());
    EXPECT_TRUE(o.DevHandle.IsNil() && o.MainObjHandle.IsNil());
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_TRUE(boxes().isEmpty());

    TPSObj fresh;
    InitPSObj(fresh);
    EXPECT_EQ(fresh.OArt, ' ');  // only creation makes it a state object
}

TEST_F(ItemsTest, StartAndEndMacrosGetTheirTriggerClass) {
    struct Case {
        const char* name;
        int acode;
    };
    const Case cases[] = {{"*INIT", 255}, {"*END", 255}, {"*init", 254}, {"*ENDE", 254}};
    for (const Case& c : cases) {
        ResetModelGlobals();  // "*init" beside "*INIT" would be a taken name
        EXPECT_EQ(CreateObject(c.name)->ACode, c.acode) << c.name;
    }
}

TEST_F(ItemsTest, ObjectNumbersFollowTheHighest) {
    PPSObj a = CreateObject("A");
    PPSObj b = CreateObject("B");
    EXPECT_EQ(a->ObjNr, 1);
    EXPECT_EQ(b->ObjNr, 2);
    b->ObjNr = 150;
    a->ObjNr = 1;
    EXPECT_EQ(CreateObject("C")->ObjNr, 151);  // gaps below are not reused
}

TEST_F(ItemsTest, TakenNamesAreRefusedInAnyCaseAndSpelling) {
    CreateObject("LICHT_1");
    PPSObj renamed = CreateObject("Alt");
    renamed->ObjName = "Neu";  // renamed, list not yet re-keyed
    CreateObject("Küche");
    CreateObject("Straße");
    MarkProjectUnchanged();
    TestPort().Boxes.clear();

    struct Case {
        const char* name;
        bool refused;
    };
    const Case cases[] = {
        {"Licht 1", true},                                     // same code name as LICHT_1
        {"licht_1", true}, {"alt", true},      {"NEU", true},  // key or code name
        {"KÜCHE", true},                                       // national letters fold too
        {"STRASSE", true}, {"Licht 2", false},
    };
    for (const Case& c : cases) {
        const int before = ObjectList.Count();
        PPSObj h = CreateObject(QString::fromUtf8(c.name));
        EXPECT_EQ(h.IsNil(), c.refused) << c.name;
        EXPECT_EQ(ObjectList.Count(), before + (c.refused ? 0 : 1)) << c.name;
    }
    EXPECT_EQ(boxes(), QStringList({
                           "Es gibt schon ein Objekt mit diesem Namen: Licht 1",
                           "Es gibt schon ein Objekt mit diesem Namen: licht_1",
                           "Es gibt schon ein Objekt mit diesem Namen: alt",
                           "Es gibt schon ein Objekt mit diesem Namen: NEU",
                           QString::fromUtf8("Es gibt schon ein Objekt mit diesem Namen: KÜCHE"),
                           "Es gibt schon ein Objekt mit diesem Namen: STRASSE",
                       }));
}

TEST_F(ItemsTest, RefusalChangesNothing) {
    CreateObject("Lampe");
    MarkProjectUnchanged();
    EXPECT_TRUE(CreateObject("lampe").IsNil());
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_EQ(ObjectList.Count(), 1);
}

TEST_F(ItemsTest, DeletingAModuleLeavesNoDanglingHandle) {
    PPSModul m = addModule("Schalter", {"Licht", "Ofen"});
    PDevice shared = m->Devices[0];
    // A second object bound to the same device, as a project file with a doubled order number
    // leaves it.
    PPSObj second = CreateObject("Zweitlicht");
    second->DevHandle = shared;
    PPSObj licht = shared->ObjHandle;
    PPSObj ofen = m->Devices[1]->ObjHandle;
    MakroTimeList.Add("Täglich;08:00:00;Licht");
    MakroTimeList.Add("Täglich;09:00:00;Andere");

    DeleteModule("schalter");

    EXPECT_FALSE(m.Alive());
    EXPECT_FALSE(shared.Alive());
    EXPECT_FALSE(licht.Alive());
    EXPECT_FALSE(ofen.Alive());
    ASSERT_TRUE(second.Alive());
    EXPECT_EQ(second->DevHandle.Get(), nullptr);  // reads as "no device", never freed memory
    EXPECT_FALSE(second->DevHandle.IsNil());
    EXPECT_THROW(shared->DNam, StaleHandleError);
    EXPECT_EQ(ObjectList.Keys(), QStringList({"Zweitlicht"}));
    EXPECT_EQ(DeviceList.Count(), 0);
    EXPECT_EQ(ModuleList.Count(), 0);
    EXPECT_EQ(MakroTimeList.Keys(), QStringList({"Täglich;09:00:00;Andere"}));
    // A second delete of the same (now unknown) name does nothing.
    DeleteModule("Schalter");
}

// Handles stay where they were made however many items come after them: a freed one keeps
// reading as none, a live one keeps its item, and no two items ever share a handle.
TEST_F(ItemsTest, HandlesHoldThroughThousandsOfLaterItems) {
    PDevice early = CreateDevice();
    PDevice freed = CreateDevice();
    early->DNam = "Früh";
    freed.Free();
    std::vector<PDevice> later;
    for (int i = 0; i < 5000; ++i) {
        later.push_back(CreateDevice());
        later.back()->DOrdNo = static_cast<int16_t>(i);
        if (i % 3 == 0) later.back().Free();
    }
    EXPECT_EQ(early->DNam, "Früh");
    EXPECT_FALSE(freed.Alive());
    std::set<const void*> identities{early.Identity(), freed.Identity()};
    for (int i = 0; i < 5000; ++i) {
        identities.insert(later[i].Identity());
        EXPECT_EQ(later[i].Alive(), i % 3 != 0);
        if (i % 3 != 0) EXPECT_EQ(later[i]->DOrdNo, i);
    }
    EXPECT_EQ(identities.size(), 5002u);
}

TEST_F(ItemsTest, FreeingRemovesRowsByIdentityNotByKey) {
    // A loaded device keeps its `DNam` row key while `DONam` renamed it; another module's device
    // is listed under exactly that new name.
    PPSModul first = addModule("Erster", {"Licht"}, "AlterName");
    first->Devices[0]->DNam = "Gemeinsam";
    addModule("Zweiter", {"Gemeinsam"});
    PPSObj otherObj = ObjectList.Objects(ObjectList.IndexOf("Gemeinsam"));
    PDevice otherDev = DeviceList.Objects(DeviceList.IndexOf("Gemeinsam"));
    // An object listed under its unconverted name.
    PPSModul third = addModule("Dritter", {"Flur Licht"});
    ASSERT_EQ(ObjectList.IndexOf("Flur Licht"), 2);

    DeleteModule("Erster");
    DeleteModule("Dritter");

    EXPECT_EQ(DeviceList.Keys(), QStringList({"Gemeinsam"}));
    EXPECT_TRUE(DeviceList.Objects(0) == otherDev);
    EXPECT_EQ(ObjectList.Keys(), QStringList({"Gemeinsam"}));
    EXPECT_TRUE(ObjectList.Objects(0) == otherObj);
    EXPECT_TRUE(otherObj.Alive() && otherDev.Alive());
    EXPECT_FALSE(third.Alive());
}

TEST_F(ItemsTest, ProgramEndFreesEveryItem) {
    PPSModul m = addModule("M", {"A"});
    PPSObj loose = CreateObject("Frei");
    PDevice orphan = CreateDevice();
    DeviceList.AddObject("Waise", orphan);
    orphan->Data = std::make_shared<TTQWData>();
    TypDefList.AddObject("Typ", std::make_shared<TStrObj>(TStrObj{"Typ;1Z:aus", 2}));

    FreeProjectLists();

    EXPECT_FALSE(m.Alive() || loose.Alive() || orphan.Alive());
    EXPECT_EQ(ObjectList.Count() + DeviceList.Count() + ModuleList.Count() + TypDefList.Count(), 0);
}

TEST_F(ItemsTest, DataBlockIsSharedAndTyped) {
    PDevice a = CreateDevice();
    PDevice b = CreateDevice();
    auto rec = std::make_shared<TTQWData>();
    a->Data = rec;
    b->Data = rec;
    std::weak_ptr<TTQWData> watch = rec;
    rec.reset();
    EXPECT_EQ(a->TQWData(), b->TQWData());
    EXPECT_EQ(a->RainData(), nullptr);
    FreeDevice(a);
    EXPECT_FALSE(watch.expired());  // still held by the other device
    FreeDevice(b);
    EXPECT_TRUE(watch.expired());
}

TEST_F(ItemsTest, FindAddressOwnerSkipsTheEditedDeviceAndLanDevices) {
    PPSModul m = addModule("M", {"Erster", "Zweiter", "Lan"});
    const TDeviceAddress addr{4, 3, {1, 2, 3, 0}};
    m->Devices[0]->DAdr = addr;
    m->Devices[1]->DAdr = addr;
    m->Devices[2]->DAdr = TDeviceAddress{1001, 3, {9, 9, 9, 0}};

    struct Case {
        TDeviceAddress address;
        int own;  // index of the edited device, -1 none
        const char* expected;
    };
    const Case cases[] = {
        {{0, 2, {1, 2, 3, 0}}, -1, "Erster"},  // Type and Count of the argument do not matter
        {addr, 0, "Zweiter"},                  // never the edited device
        {{4, 3, {9, 9, 9, 0}}, -1, "vorher"},  // a LAN unit's device is not found
        {{4, 3, {1, 2, 4, 0}}, -1, "vorher"},
    };
    for (const Case& c : cases) {
        QString name = "vorher";
        FindAddressOwner(c.address, c.own < 0 ? PDevice() : m->Devices[c.own], name);
        EXPECT_EQ(name, c.expected);
    }
}

TEST_F(ItemsTest, KeyAssignmentText) {
    struct Case {
        QStringList lines;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "frei"},
        {{QString::fromUtf8("-&Makro ausführen Licht_an")}, "Licht_an"},
        {{QString::fromUtf8("-&Makro ausführen Licht_an"), "-Licht:=1"}, "ja"},
        {{"-Licht:=1"}, "ja"},
    };
    for (const Case& c : cases) {
        TPSObj o;
        o.Pgm = c.lines;
        EXPECT_EQ(KeyAssignmentText(o), c.expected) << c.lines.join('|').toStdString();
    }
}

TEST_F(ItemsTest, NameAndNumberHelpers) {
    struct Case {
        QString got;
        const char* expected;
    };
    const Case cases[] = {
        {BlanksToUnderscores("Licht im Flur_2"), "Licht_im_Flur_2"},
        {UnderscoresToBlanks("Licht_im_Flur"), "Licht im Flur"},
        {StripExtension("Haus.alt.SPG"), "Haus"},
        {StripExtension("Haus"), "Haus"},
        {IntToZeroPadded(7, 2), "07"},
        {IntToZeroPadded(5, 3), "005"},
        {IntToZeroPadded(123, 2), "123"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(ItemsTest, FreeNumbers) {
    const int ordNos[] = {0, 1, 3, 4};
    int i = 0;
    for (int n : ordNos) CreateObject(QString("O%1").arg(i++))->OrdNo = static_cast<uint16_t>(n);
    EXPECT_EQ(NewObjectIndex(), 5);
    ObjectList.Objects(3)->OrdNo = 9;
    EXPECT_EQ(NewObjectIndex(), 4);
}

TEST_F(ItemsTest, AddressComparison) {
    const TDeviceAddress a{4, 3, {1, 2, 3, 0}};
    EXPECT_TRUE(SameDeviceAddress(a, TDeviceAddress{4, 2, {1, 2, 3, 0}}));  // Count ignored
    EXPECT_FALSE(SameDeviceAddress(a, TDeviceAddress{1001, 3, {1, 2, 3, 0}}));
    EXPECT_FALSE(SameDeviceAddress(a, TDeviceAddress{4, 3, {1, 2, 3, 4}}));
    EXPECT_TRUE(DeviceAddressIs(TDeviceAddress{4, 1, {7, 0, 0, 0}}, 7));
    EXPECT_TRUE(DeviceAddressIs(TDeviceAddress{4, 1, {7, 0, 0, 0}}, 263));  // 8 bits of n
    EXPECT_FALSE(DeviceAddressIs(a, 1));
}

// The optional beep sounds only while the setting asks for it, with the kind the caller names.
TEST_F(ItemsTest, SoundBeepFollowsTheSetting) {
    const QList<unsigned>& heard = TestPort().Beeps;
    const bool saved = EinstData.SOUNDBEEP;
    EinstData.SOUNDBEEP = false;
    SoundBeep(kBeepHand);
    EinstData.SOUNDBEEP = true;
    SoundBeep(kBeepHand);
    SoundBeep(kBeepDefault);
    EinstData.SOUNDBEEP = saved;
    EXPECT_EQ(heard, QList<unsigned>({kBeepHand, kBeepDefault}));
}

}  // namespace

namespace {
// One identity for object names wherever two are compared: blanks as "_", upper case with "ß" as
// "SS"; list keys compare by case alone.
TEST(NameIdentity, KeysOfNames) {
    struct Case {
        const char* a;
        const char* b;
        bool sameName;
        bool sameListKey;
    };
    const Case cases[] = {
        {"Licht 1", "LICHT_1", true, false}, {"Küche", "KÜCHE", true, true},
        {"Straße", "STRASSE", true, false},  {"Licht1", "Licht 1", false, false},
        {"Ofen", "ofen", true, true},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(SameName(a, b), c.sameName) << c.a << " " << c.b;
        EXPECT_EQ(SameListKey(a, b), c.sameListKey) << c.a << " " << c.b;
        EXPECT_EQ(ListKey(a) == ListKey(b), c.sameListKey) << c.a << " " << c.b;
    }
}
}  // namespace

// CreateObject, ObjectNameTaken and NextObjectNumber answer from an index; whatever happens to
// the list and its objects in between, they answer as a look at every row and object would.
namespace {
bool takenByScan(const QString& name) {
    const QString wanted = NameKey(name);
    for (const auto& row : std::as_const(ObjectList)) {
        if (NameKey(row.key) == wanted) return true;
        // Peek: the reference look must not mark what it reads.
        if (const TPSObj* o = row.item.Peek(); o && NameKey(o->ObjName) == wanted) return true;
    }
    return false;
}

uint16_t nextNumberByScan() {
    uint16_t highest = 0;
    for (const auto& row : std::as_const(ObjectList))
        if (const TPSObj* o = row.item.Peek()) highest = std::max(highest, o->ObjNr);
    return static_cast<uint16_t>(highest + 1);
}

TEST_F(ItemsTest, NamesAndNumbersFollowEveryChangeOfTheListAndItsObjects) {
    QRandomGenerator rng(1412);
    const QStringList names{"Licht", "licht", "Licht_Bad", "Licht Bad", "Küche", "KÜCHE", "Straße",
                            "STRASSE", "Tor", "Pumpe", "Uhr", "A", "B", "Alt"};
    std::vector<PPSObj> held;  // handles kept aside, as dialogs and fixtures keep them
    const auto any = [&](const auto& list) { return list.at(rng.bounded(int(list.size()))); };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        switch (rng.bounded(9)) {
            case 0:
            case 1: {  // create; a taken name is refused with its box
                const QString name = any(names) + (rng.bounded(3) ? QString() : QString::number(step));
                const bool taken = takenByScan(name);
                const uint16_t next = nextNumberByScan();
                PPSObj h = CreateObject(name);
                ASSERT_EQ(h.Alive(), !taken) << name.toStdString();
                if (h.Alive()) {
                    EXPECT_EQ(h->ObjNr, next);
                    held.push_back(h);
                }
                break;
            }
            case 2:  // renumbered through a kept handle
                if (!held.empty())
                    if (TPSObj* o = any(held).Get()) o->ObjNr = uint16_t(rng.bounded(400));
                break;
            case 3:  // renamed through a kept handle, the list not yet re-keyed
                if (!held.empty())
                    if (TPSObj* o = any(held).Get()) o->ObjName = any(names) + "_x";
                break;
            case 4:  // a row removed without freeing its object
                if (ObjectList.Count() > 0) ObjectList.Delete(rng.bounded(ObjectList.Count()));
                break;
            case 5:  // an object freed while its row stays
                if (!held.empty()) FreePSObj(any(held));
                break;
            case 6:  // re-keyed
                if (ObjectList.Count() > 0)
                    ObjectList.SetString(rng.bounded(ObjectList.Count()), any(names) + "_k");
                break;
            case 7:  // renumbered through the list
                if (ObjectList.Count() > 0)
                    if (TPSObj* o = ObjectList.Objects(rng.bounded(ObjectList.Count())).Get())
                        o->ObjNr = uint16_t(100 + rng.bounded(50));
                break;
            default:
                if (rng.bounded(40) == 0) ObjectList.Clear();
                break;
        }
        for (const QString& name : names) ASSERT_EQ(ObjectNameTaken(name), takenByScan(name)) << name.toStdString();
        ASSERT_EQ(NextObjectNumber(), nextNumberByScan());
    }
}
}  // namespace
