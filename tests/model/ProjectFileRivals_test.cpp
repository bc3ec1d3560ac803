// Two items of one name in a saved project, as a damaged name line makes them: a house built the
// way the program builds one (one-channel actors named as their device and object, channels of a
// module numbered after it, views with placements), each name line damaged into the name of the
// item before or after it, or flipped bit by bit; every item the damaged line does not belong to
// comes back as it was, after the load and after a save and a second load.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include "ScriptedUserPort.h"
#include "SavedItems.h"
#include "TestSupport.h"
#include "model/Catalogue.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/Text1252.h"

namespace {

void writeHouse(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray plainHouse(const QStringList& lines) {
    return "@V=TLK20\r\n" + ToAnsi(lines.join("\r\n")) + "\r\n";
}

// Object numbers from 101 on, as a project gives them (the reader renumbers those below 100).
uint16_t nextHouseNumber() {
    uint16_t highest = 100;
    for (const auto& row : ObjectList) highest = std::max(highest, row.item->ObjNr);
    return static_cast<uint16_t>(highest + 1);
}

void addHouseView(const QString& name, const QString& picture, int32_t colour) {
    auto view = std::make_shared<TViewInfo>();
    view->Name = name;
    view->Picture = picture;
    view->Color = colour;
    ViewList.AddObject(name, view);
}

// A module as the catalogue makes it: its model, its count, a device per channel bound to an
// object of the channel's name (the module's name, numbered when it has more than one channel,
// or the name from `named` the user gave it instead), radio addresses counted on from `address`.
PPSModul addHouseModule(const QString& name, int32_t code, int channels, uint8_t& address,
                        const QStringList& named = {}) {
    PPSModul m = CreateModule();
    m->MName = name;
    m->MID = code;
    m->MTyp = ModuleModelName(code);
    m->MAnzDev = static_cast<int16_t>(channels);
    ModuleList.AddObject(name, m);
    for (int c = 1; c <= channels; ++c) {
        const QString objectName = !named.isEmpty()  ? named.value(c - 1)
                                   : channels > 1 ? name + QString::number(c)
                                                  : name;
        PPSObj o = CreateObject(objectName);
        EXPECT_TRUE(o.Alive()) << objectName.toStdString();
        o->HdwTyp = 1;
        o->OArt = 'U';
        o->Typ = "Licht";
        o->ObjNr = nextHouseNumber();
        o->Pgm = {"-WENN " + objectName + " eingeschaltet DANN", "-ENDEWENN"};
        PDevice d = AttachNewDevice(*m, o);
        d->DID = code;
        d->DArt = 1;
        d->DBez = objectName;
        d->DAdrT = 3;
        d->DAdr = TDeviceAddress{4, 3, {0x0A, 0x0B, address++, 0}};
    }
    return m;
}

// The house: three views, of which only the last is named as its picture; one-channel actors
// whose names differ in one bit, a four-channel switch and a two-key remote; plain objects
// numbered in a row, each naming itself in its macro; placements on the views in their order.
void buildHouse() {
    addHouseView("Raum0", "grundriss_eg.jpg", 16777215);
    addHouseView("Raum1", "plan_ug.jpg", 255);
    addHouseView("Raum3", "Raum3.bmp", 65280);
    uint8_t address = 5;
    addHouseModule("Licht0", DeviceCode::SwitchSocket, 1, address);
    addHouseModule("Licht1", DeviceCode::SwitchSocket, 1, address);
    addHouseModule("Licht3", DeviceCode::FlushSwitch, 1, address);
    addHouseModule("Schalter", DeviceCode::SurfaceSwitch4, 4, address);
    addHouseModule("Taster", DeviceCode::RemoteControl, 2, address);
    for (int n = 10; n <= 17; ++n) {
        const QString name = QStringLiteral("Obj%1").arg(n);
        PPSObj o = CreateObject(name);
        o->OArt = 'Z';
        o->Typ = "Zahl";
        o->ObjNr = nextHouseNumber();
        o->Pgm = {"-" + name + ":=" + name + "+1"};
    }
    // One whose display name the user changed and whose macro names only others.
    TPSObj& counter = *ObjectList.Objects(ObjectList.IndexOf("Obj15"));
    counter.OBez = "Zählerstand";
    counter.Pgm = {"-Obj10:=Obj11"};
    // A module whose channel objects the user renamed afterwards: its devices keep the names
    // they were made with, and only their descriptions carry them too.
    PPSModul keller = addHouseModule("Keller", DeviceCode::RemoteControl, 2, address);
    for (const PDevice& d : keller->Devices) {
        const QString renamed = d->DNam == "Keller1" ? "Kellerlampe" : "Kellertuer";
        const int at = ObjectList.IndexOfObject(d->ObjHandle);
        d->ObjHandle->ObjName = renamed;
        d->ObjHandle->OBez = renamed;
        d->ObjHandle->Pgm.replaceInStrings(d->DNam, renamed);
        ObjectList.SetString(at, renamed);
    }
    PPSObj init = CreateObject("*INIT");
    init->OArt = ' ';
    init->ObjNr = nextHouseNumber();
    init->Pgm = {"-Licht0:=0"};
    // Placements go view by view, as a user places the objects of one room after the other;
    // the first object stands on both floors and the others on the outside view too, so that
    // the placements, read object by object, name the views first in the order they stand.
    int left = 10;
    for (const QString& view : {QStringLiteral("Raum0"), QStringLiteral("Raum1"),
                                QStringLiteral("Raum3")}) {
        for (const auto& row : ObjectList) {
            TPSObj& o = *row.item;
            if (o.ObjName.startsWith('*')) continue;
            const int n = ObjectList.IndexOf(o.ObjName);
            const bool placed = n == 0 ? view != "Raum3"
                                       : (view == "Raum0") == (n % 2 == 0) || view == "Raum3";
            if (placed) o.Plan.append(TPlan{view, static_cast<int16_t>(left += 7), 20, 40, 30});
        }
    }
}

class ProjectFileRivals : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        dir = TestRoot() + "/rivals_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
    }
    void TearDown() override { ResetModelGlobals(); }

    void clearModel() {
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        TestPort().Boxes.clear();
    }
    // The lines the model gives now, as a save writes them.
    static QStringList saved() { return plainLines(BuildProjectBytes(0x80)); }

    // Loads `lines` as a file, then saves and loads that again: every item of `before` whose
    // owners do not hold line `damaged` must come back as it was both times, and anything lost
    // must have been told. False when the file was refused as a whole (nothing to compare).
    bool loadsKeepingTheRest(const QStringList& lines, const QMap<QString, SavedItem>& before,
                             const QSet<int>& damaged) {
        const QString f = dir + "/Haus.SPG";
        clearModel();
        writeHouse(f, plainHouse(lines));
        if (!LoadProject(f)) return false;
        const QStringList told = TestPort().BoxTexts();
        // A load that told nothing read the file as it stands; its save is the file again.
        for (int pass = 0; pass < (told.isEmpty() ? 1 : 2); ++pass) {
            SCOPED_TRACE(pass == 0 ? "load" : "save and load");
            if (pass == 1) {
                EXPECT_TRUE(SaveProject(f));
                clearModel();
                EXPECT_TRUE(LoadProject(f));
            }
            const QMap<QString, SavedItem> after = savedItems(saved());
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if ((it->owners & damaged).isEmpty()) {
                    EXPECT_EQ(after.value(it.key()).lines, it->lines) << it.key().toStdString();
                }
            }
            // A damaged name may leave its item under another name; an item gone is told.
            if (pass == 0 && after.size() < before.size()) {
                EXPECT_FALSE(told.isEmpty()) << "an item lost without a word";
            }
            for (const auto& row : DeviceList) {
                const TPSObj* o = row.item->ObjHandle.Get();
                EXPECT_TRUE(!o || o->DevHandle == row.item) << row.key.toStdString();
            }
        }
        return true;
    }

    QString dir;
};

// Each kind's name line turned into the name of the item before it and of the item after it:
// the undamaged item of that name stays with everything it holds, and the box tells which line
// stays and which went, never that a damaged copy fits the file.
TEST_F(ProjectFileRivals, ANameDamagedIntoANeighboursKeepsTheUndamagedItem) {
    buildHouse();
    const QStringList clean = saved();
    const QMap<QString, SavedItem> before = savedItems(clean);
    struct Case {
        const char* face;
        const char* line;
        const char* damaged;
        const char* told;  // what the boxes say of the two
    };
    const Case cases[] = {
        {"object into the next", "@Object=Obj12", "@Object=Obj13",
         "Zwei Objekte heißen Obj13: das aus Zeile 372 (Nr. 125, „Obj13“) passt zum Rest der "
         "Datei und bleibt; das aus Zeile 343 (Nr. 123, „Obj12“) wurde übersprungen."},
        {"object into the one before", "@Object=Obj13", "@Object=Obj12",
         "Zwei Objekte heißen Obj12: das aus Zeile 343 (Nr. 123, „Obj12“) passt zum Rest der "
         "Datei und bleibt; das aus Zeile 372 (Nr. 125, „Obj13“) wurde übersprungen."},
        {"object into the next, whose display name was changed", "@Object=Obj14",
         "@Object=Obj15",
         "Zwei Objekte heißen Obj15: das aus Zeile 430 (Nr. 129, „Zählerstand“) passt zum Rest "
         "der Datei und bleibt; das aus Zeile 401 (Nr. 127, „Obj14“) wurde übersprungen."},
        {"device into the next", " DNam=Schalter2", " DNam=Schalter3",
         "Zwei Geräte heißen Schalter3: das zweite, das wie sein Objekt heißt, bleibt; das erste "
         "nennt das Objekt Schalter2 und wurde übersprungen."},
        // The second copy is told as the lines skipped, from its name line on.
        {"device into the one before", " DNam=Schalter3", " DNam=Schalter2",
         "unbekannte Zeilen; sie wurden übersprungen.\rDie erste ist Zeile 741: DNam=Schalter2"},
        {"device into the next module's", " DNam=Licht0", " DNam=Licht1",
         "Zwei Geräte heißen Licht1: das zweite, das wie sein Objekt heißt, bleibt; das erste "
         "nennt das Objekt Licht0 und wurde übersprungen."},
        {"device into the next, its object renamed", " DNam=Keller1", " DNam=Keller2",
         "Zwei Geräte heißen Keller2: das zweite passt zum Rest der Datei und bleibt; das erste, "
         "beschrieben als „Keller1“, wurde übersprungen."},
        {"module into the next", " MName=Licht0", " MName=Licht1",
         "Zwei Module heißen Licht1: das aus Zeile 636 (Typ 201, Geräte: 1) passt zum Rest der "
         "Datei und bleibt; das aus Zeile 606 (Typ 201, Geräte: 1) wurde mit seinen Geräten "
         "übersprungen."},
        {"module into the one before", " MName=Licht1", " MName=Licht0",
         "Zwei Module heißen Licht0: das aus Zeile 606 (Typ 201, Geräte: 1) passt zum Rest der "
         "Datei und bleibt; das aus Zeile 636 (Typ 201, Geräte: 1) wurde mit seinen Geräten "
         "übersprungen."},
        {"module into a later one's of another model", " MName=Licht1", " MName=Licht3",
         "Zwei Module heißen Licht3: das aus Zeile 666 (Typ 202, Geräte: 1) passt zum Rest der "
         "Datei und bleibt; das aus Zeile 636 (Typ 201, Geräte: 1) wurde mit seinen Geräten "
         "übersprungen."},
        {"view into the next", " View=Raum0;grundriss_eg.jpg;16777215",
         " View=Raum1;grundriss_eg.jpg;16777215",
         "Zwei Ansichten heißen Raum1: die mit dem Bild „plan_ug.jpg“ aus Zeile 4 bleibt; die mit "
         "dem Bild „grundriss_eg.jpg“ davor wurde übersprungen."},
        {"view into the one before", " View=Raum1;plan_ug.jpg;255", " View=Raum0;plan_ug.jpg;255",
         "Zwei Ansichten heißen Raum0: die mit dem Bild „grundriss_eg.jpg“ bleibt; die mit dem "
         "Bild „plan_ug.jpg“ aus Zeile 4 wurde übersprungen."},
        {"view into a later one named as its picture", " View=Raum1;plan_ug.jpg;255",
         " View=Raum3;plan_ug.jpg;255",
         "Zwei Ansichten heißen Raum3: die mit dem Bild „Raum3.bmp“ aus Zeile 5 bleibt; die mit "
         "dem Bild „plan_ug.jpg“ davor wurde übersprungen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const int at = clean.indexOf(QString::fromLatin1(c.line));
        ASSERT_GE(at, 0);
        QStringList lines = clean;
        lines[at] = QString::fromLatin1(c.damaged);
        ASSERT_TRUE(loadsKeepingTheRest(lines, before, {at}));
        clearModel();
        ASSERT_TRUE(LoadProject(dir + "/Haus.SPG"));  // the save of the damaged load: no box
        clearModel();
        writeHouse(dir + "/Haus.SPG", plainHouse(lines));
        ASSERT_TRUE(LoadProject(dir + "/Haus.SPG"));
        const QString boxes = TestPort().BoxTexts().join('\n');
        EXPECT_TRUE(boxes.contains(QString::fromUtf8(c.told))) << boxes.toStdString();
    }
}

// Each view's name line turned into the name of the view before it and of the one after it, in
// houses whose pictures are named apart from the views or like them, and whose objects were
// placed in the order the views stand, in the reverse order, or floor after floor and back. A
// picture named like a view, or placements that name every view first in the order the views
// stand under one reading of the two lines only, keep the undamaged view with its picture and
// colour. Where neither tells, the first of the two lines stays, and the box says that nothing
// tells them apart; it never says that the damaged copy stays as the one that fits.
TEST_F(ProjectFileRivals, AViewNameDamagedIntoANeighboursIsToldApartOnlyByItsPictureOrPlacementsInViewOrder) {
    struct View {
        const char* name;
        const char* picture;
        int32_t colour;
    };
    struct House {
        const char* kind;
        QList<View> views;
        bool picturesNamed;  // each picture is named like its view
    };
    const House houses[] = {
        {"three views, pictures named apart",
         {{"Erdgeschoss", "grundriss_eg.jpg", 16777215},
          {"Obergeschoss", "Bilder\\plan og.bmp", 8421504},
          {"Garten", "aussen.png", 65280}},
         false},
        {"three views, pictures named like them",
         {{"Erdgeschoss", "erdgeschoss.jpg", 16777215},
          {"Obergeschoss", "Bilder\\Obergeschoss.bmp", 8421504},
          {"Garten", "/bilder/Garten.png", 65280}},
         true},
        {"two views, pictures named apart",
         {{"Erdgeschoss", "grundriss_eg.jpg", 16777215}, {"Keller", "plan_ug.jpg", 255}},
         false},
    };
    struct Placing {
        const char* kind;
        QList<QList<int>> objects;  // per object, the views it stands on, in the order placed
        bool inViewOrder;           // the placements name the views first in the order they stand
    };
    const Placing placings[] = {
        {"in the order of the views", {{0}, {0, 1}, {1}, {1, 2}, {2}}, true},
        {"in the reverse order", {{2}, {2, 1}, {1}, {1, 0}, {0}}, false},
        // The second floor first, the garden with it, then the ground floor and back.
        {"floor after floor and back", {{1, 2}, {0}, {1}, {0, 2}, {0}}, false},
    };
    for (const House& house : houses) {
        for (const Placing& placing : placings) {
            // Of two views, every order of placements agrees with one reading of the two lines:
            // only the order of the views is a fault to look for there.
            if (house.views.size() == 2 && !placing.inViewOrder) continue;
            clearModel();
            for (const View& v : house.views)
                addHouseView(QString::fromUtf8(v.name), QString::fromUtf8(v.picture), v.colour);
            int n = 0;
            for (const QList<int>& on : placing.objects) {
                PPSObj o = CreateObject(QStringLiteral("Lampe%1").arg(++n));
                o->OArt = 'Z';
                o->Typ = "Zahl";
                o->ObjNr = nextHouseNumber();
                for (const int v : on)
                    if (v < house.views.size())
                        o->Plan.append(TPlan{QString::fromUtf8(house.views[v].name),
                                             static_cast<int16_t>(10 * n), 20, 40, 30});
            }
            const QStringList clean = saved();
            const QMap<QString, SavedItem> before = savedItems(clean);
            for (qsizetype k = 0; k < house.views.size(); ++k) {
                const View& v = house.views[k];
                const QString line = QStringLiteral(" View=%1;%2;%3")
                                         .arg(QString::fromUtf8(v.name), QString::fromUtf8(v.picture))
                                         .arg(v.colour);
                const int at = clean.indexOf(line);
                ASSERT_GE(at, 0) << line.toStdString();
                for (const qsizetype into : {k - 1, k + 1}) {
                    if (into < 0 || into >= house.views.size()) continue;
                    const View& other = house.views[into];
                    SCOPED_TRACE((QString::fromUtf8(house.kind) + ", placed " + placing.kind +
                                  ": " + v.name + " -> " + other.name)
                                     .toStdString());
                    QStringList lines = clean;
                    lines[at] = " View=" + QString::fromUtf8(other.name) + line.mid(line.indexOf(';'));
                    const bool told = house.picturesNamed || placing.inViewOrder;
                    const int otherLine = clean.indexOf(QStringLiteral(" View=%1;%2;%3")
                                                            .arg(QString::fromUtf8(other.name),
                                                                 QString::fromUtf8(other.picture))
                                                            .arg(other.colour));
                    // The first of the two stays where nothing tells them apart: the undamaged
                    // view when the damage took the name of the view before.
                    if (told || into < k) {
                        ASSERT_TRUE(loadsKeepingTheRest(lines, before, {at}));
                    }
                    clearModel();
                    writeHouse(dir + "/Haus.SPG", plainHouse(lines));
                    ASSERT_TRUE(LoadProject(dir + "/Haus.SPG"));
                    const QString boxes = TestPort().BoxTexts().join('\n');
                    const QString undamaged = QString::fromUtf8(other.picture);
                    const QString damaged = QString::fromUtf8(v.picture);
                    const bool undamagedFirst = into < k;
                    const QString tie =
                        QStringLiteral("Zwei Ansichten heißen %1, und nichts in der Datei "
                                       "unterscheidet sie: die erste aus Zeile %2 (Bild „%3“) "
                                       "bleibt; die aus Zeile %4 (Bild „%5“) wurde übersprungen.")
                            .arg(QString::fromUtf8(other.name))
                            .arg(std::min(at, otherLine) + 2)
                            .arg(undamagedFirst ? undamaged : damaged)
                            .arg(std::max(at, otherLine) + 2)
                            .arg(undamagedFirst ? damaged : undamaged);
                    const QString kept =
                        undamagedFirst
                            ? QStringLiteral("die mit dem Bild „%1“ bleibt; die mit dem Bild "
                                             "„%2“ aus Zeile %3 wurde übersprungen.")
                                  .arg(undamaged, damaged)
                                  .arg(at + 2)
                            : QStringLiteral("die mit dem Bild „%1“ aus Zeile %2 bleibt; die mit "
                                             "dem Bild „%3“ davor wurde übersprungen.")
                                  .arg(undamaged)
                                  .arg(otherLine + 2)
                                  .arg(damaged);
                    EXPECT_TRUE(boxes.contains(told ? kept : tie)) << boxes.toStdString();
                    EXPECT_EQ(boxes.contains(u"nichts in der Datei unterscheidet"), !told)
                        << boxes.toStdString();
                    // The view that stays is the one the box names as staying.
                    ASSERT_EQ(ViewList.Count(), house.views.size() - 1);
                    const int named = ViewList.IndexOf(QString::fromUtf8(other.name));
                    ASSERT_GE(named, 0);
                    EXPECT_EQ(ViewList.Objects(named)->Picture,
                              told || undamagedFirst ? undamaged : damaged);
                }
            }
        }
    }
}

// Modules of several channels whose channels the user named apart from the module (after the
// room or trade they serve, or by number), each module's name line turned into the name of the
// module before it and of the one after it. However many devices the damaged copy brings, the
// module the name belongs to stays with its own devices, the damaged copy is the one told as
// skipped, and every other item comes back as it was after the load and after a second one.
TEST_F(ProjectFileRivals, AModuleNameDamagedIntoANeighboursKeepsTheModuleWithItsDevicesNamedApart) {
    struct Module {
        const char* name;
        int32_t code;
        QStringList channels;
        const char* place;  // where its devices stand, as the dialog lets the user say
    };
    struct House {
        const char* kind;
        QList<Module> modules;
    };
    const House houses[] = {
        {"channels numbered, named after the room, after the trade",
         {{"Aktor", DeviceCode::SurfaceSwitch4, {"Kanal_1", "Kanal_2", "Kanal_3", "Kanal_4"}, ""},
          {"Bad", DeviceCode::RemoteControl, {"Licht_Bad", "Spiegel_Bad"}, ""},
          {"Heizkreis", DeviceCode::SurfaceSwitch4,
           {"Heizung_EG", "Heizung_OG", "Heizung_DG", "Heizung_Keller"}, ""}}},
        {"channels named by what they switch, the room given as their place",
         {{"Garten", DeviceCode::SurfaceSwitch4, {"Pumpe", "Teich", "Weg", "Tor"}, "Garten"},
          {"Wohnen", DeviceCode::RemoteControl, {"Decke", "Stehlampe"}, "Wohnzimmer"},
          {"Flur", DeviceCode::SurfaceSwitch4, {"Spot_1", "Spot_2", "Spot_3", "Klingel"},
           "Flur oben"}}},
    };
    for (const House& house : houses) {
        clearModel();
        uint8_t address = 5;
        for (const Module& m : house.modules) {
            const PPSModul module = addHouseModule(m.name, m.code, m.channels.size(), address,
                                                   m.channels);
            for (const PDevice& d : module->Devices) d->DOrt = m.place;
        }
        const QStringList clean = saved();
        const QMap<QString, SavedItem> before = savedItems(clean);
        for (qsizetype i = 0; i < house.modules.size(); ++i) {
            const Module& m = house.modules[i];
            const int at = clean.indexOf(" MName=" + QString::fromUtf8(m.name));
            ASSERT_GE(at, 0) << m.name;
            for (const qsizetype into : {i - 1, i + 1}) {
                if (into < 0 || into >= house.modules.size()) continue;
                const QString other = QString::fromUtf8(house.modules[into].name);
                SCOPED_TRACE((QString::fromUtf8(house.kind) + ": " + m.name + " -> " + other)
                                 .toStdString());
                QStringList lines = clean;
                lines[at] = " MName=" + other;
                ASSERT_TRUE(loadsKeepingTheRest(lines, before, {at}));
                clearModel();
                writeHouse(dir + "/Haus.SPG", plainHouse(lines));
                ASSERT_TRUE(LoadProject(dir + "/Haus.SPG"));
                const QString lost = QStringLiteral(
                                         "das aus Zeile %1 (Typ %2, Geräte: %3) wurde mit "
                                         "seinen Geräten übersprungen.")
                                         .arg(at + 2)
                                         .arg(m.code)
                                         .arg(m.channels.size());
                const QString boxes = TestPort().BoxTexts().join('\n');
                EXPECT_TRUE(boxes.contains(lost)) << boxes.toStdString();
            }
        }
    }
}

// Every bit of every item's name line flipped in turn ("@Object=", " MName=", " DNam=",
// " View="), which turns "Obj12" into "Obj13" as often as into a name no item has: each copy the
// reader takes keeps every item the line does not belong to, and tells what it lost.
TEST_F(ProjectFileRivals, EveryBitOfANameLineFlippedLosesNoOtherItem) {
    buildHouse();
    const QStringList clean = saved();
    const QMap<QString, SavedItem> before = savedItems(clean);
    int copies = 0;
    for (int i = 0; i < clean.size(); ++i) {
        const QString& l = clean.at(i);
        const bool named = l.startsWith("@Object=") || l.startsWith(" MName=") ||
                           l.startsWith(" DNam=") || l.startsWith(" View=");
        if (!named) continue;
        const QByteArray bytes = ToAnsi(l);
        const qsizetype from = bytes.indexOf('=') + 1;
        for (qsizetype at = from; at < bytes.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = bytes;
                flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
                QStringList lines = clean;
                // A line end made by the flip splits the line, as it would in the file.
                lines[i] = FromAnsi(flipped);
                SCOPED_TRACE(QStringLiteral("line %1 byte %2 bit %3: %4")
                                 .arg(i + 2)
                                 .arg(at)
                                 .arg(bit)
                                 .arg(lines[i])
                                 .toStdString());
                ++copies;
                loadsKeepingTheRest(lines, before, {i});
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(copies, 0);
    RecordProperty("copies", copies);
}

}  // namespace

namespace {

// Two items of one name that nothing else in the file tells apart: the first stays, and the box
// says plainly that it stays as the first, naming both lines; it never claims that one fits.
TEST_F(ProjectFileRivals, TwoItemsNothingTellsApartKeepTheFirstAndSaySo) {
    struct Case {
        const char* kind;
        QByteArray bytes;
        const char* note;
    };
    const Case cases[] = {
        {"objects",
         "@V=TLK20\r\n@Object=Lampe\r\n OBez=Decke\r\n ObjNr=101\r\n@C\r\n"
         "@Object=Lampe\r\n OBez=Wand\r\n ObjNr=102\r\n@C\r\n@E\r\n",
         "Zwei Objekte heißen Lampe, und nichts in der Datei unterscheidet sie: das erste aus "
         "Zeile 2 (Nr. 101, „Decke“) bleibt; das aus Zeile 6 (Nr. 102, „Wand“) wurde "
         "übersprungen."},
        {"modules",
         "@V=TLK20\r\n@Module\r\n MName=Flur\r\n MID=2005\r\n@ModNext\r\n"
         "@Module\r\n MName=Flur\r\n MID=2051\r\n@ModNext\r\n@C\r\n@E\r\n",
         "Zwei Module heißen Flur, und nichts in der Datei unterscheidet sie: das erste aus "
         "Zeile 3 (Typ 2005, Geräte: 0) bleibt; das aus Zeile 7 (Typ 2051, Geräte: 0) wurde mit "
         "seinen Geräten übersprungen."},
        {"views",
         "@V=TLK20\r\n@InitSt\r\n View=Keller;a.jpg;255\r\n View=Keller;b.jpg;0\r\n@E\r\n",
         "Zwei Ansichten heißen Keller, und nichts in der Datei unterscheidet sie: die erste aus "
         "Zeile 3 (Bild „a.jpg“) bleibt; die aus Zeile 4 (Bild „b.jpg“) wurde übersprungen."},
        // Placements on a view the file lacks tell which of the two that was only when they
        // name the views in an order; these name only the missing one.
        {"views, placements on a missing view only",
         "@V=TLK20\r\n@InitSt\r\n View=Keller;a.jpg;255\r\n View=Keller;b.jpg;0\r\n"
         "@Object=Lampe\r\n@Plan\r\n Flur;1;2;3;4\r\n@C\r\n@E\r\n",
         "Zwei Ansichten heißen Keller, und nichts in der Datei unterscheidet sie: die erste aus "
         "Zeile 3 (Bild „a.jpg“) bleibt; die aus Zeile 4 (Bild „b.jpg“) wurde übersprungen."},
    };
    const QString f = dir + "/Gleich.SPG";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        clearModel();
        writeHouse(f, c.bytes);
        ASSERT_TRUE(LoadProject(f));
        const QString boxes = TestPort().BoxTexts().join('\n');
        EXPECT_TRUE(boxes.contains(QString::fromUtf8(c.note))) << boxes.toStdString();
        EXPECT_FALSE(boxes.contains("passt zum Rest")) << boxes.toStdString();
    }
    // The first of the two views stays with its picture and colour.
    ASSERT_EQ(ViewList.Count(), 1);
    EXPECT_EQ(ViewList.Objects(0)->Picture, "a.jpg");
    EXPECT_EQ(ViewList.Objects(0)->Color, 255);
}


// A view whose name line was damaged into the name of a view further on, the picture telling the
// two apart: the undamaged view stays where its own line stands among the views. The order of the
// views is the order of the view menu, and the first is the view shown at start; taking the
// damaged line's place moved the undamaged view ahead of the views between the two lines, and a
// save wrote it there.
TEST_F(ProjectFileRivals, AViewKeptOverItsDamagedCopyKeepsItsOwnPlaceAmongTheViews) {
    const struct {
        const char* face;
        const char* line;
        const char* damaged;
        QStringList order;  // the views after the load
    } cases[] = {
        {"the first into the third", " View=Raum0;grundriss_eg.jpg;16777215",
         " View=Raum3;grundriss_eg.jpg;16777215", {"Raum1", "Raum3", "Garten"}},
        {"the second into the last", " View=Raum1;plan_og.jpg;255", " View=Garten;plan_og.jpg;255",
         {"Raum0", "Raum3", "Garten"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        clearModel();
        addHouseView("Raum0", "grundriss_eg.jpg", 16777215);
        addHouseView("Raum1", "plan_og.jpg", 255);
        addHouseView("Raum3", "Raum3.bmp", 65280);
        addHouseView("Garten", "Bilder\\garten.png", 8421504);
        QStringList lines = saved();
        const int at = lines.indexOf(QString::fromLatin1(c.line));
        ASSERT_GE(at, 0);
        lines[at] = QString::fromLatin1(c.damaged);
        clearModel();
        writeHouse(dir + "/Haus.SPG", plainHouse(lines));
        ASSERT_TRUE(LoadProject(dir + "/Haus.SPG"));
        const QString boxes = TestPort().BoxTexts().join('\n');
        EXPECT_FALSE(boxes.contains(u"nichts in der Datei unterscheidet")) << boxes.toStdString();
        EXPECT_EQ(ViewList.Keys(), c.order);
        ASSERT_TRUE(SaveProject(dir + "/Haus.SPG"));
        clearModel();
        ASSERT_TRUE(LoadProject(dir + "/Haus.SPG"));
        EXPECT_EQ(ViewList.Keys(), c.order);
        const int kept = ViewList.IndexOf(c.order.last());
        ASSERT_GE(kept, 0);
        EXPECT_EQ(ViewList.Objects(kept)->Picture, "Bilder\\garten.png");
    }
}

}  // namespace
