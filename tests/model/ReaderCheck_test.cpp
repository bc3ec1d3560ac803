// A second house, unlike the ones the other file tests build, saved by the program and then
// damaged the ways a copy over a serial line, an editor or a half-written disk damages a file:
// line ends lost or turned into one byte, blocks doubled or moved, blanks after a value, a byte
// order mark, two faults at once. Every item the damage does not touch comes back as it was,
// what was lost is told, and a save then a load keep what the first load read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <functional>

#include "ScriptedUserPort.h"
#include "SavedItems.h"
#include "TestSupport.h"
#include "model/Catalogue.h"
#include "model/DeviceModels.h"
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
#include "model/Settings.h"
#include "model/Text1252.h"

namespace reader_check {
namespace {

QByteArray plainFile(const QStringList& lines, const QByteArray& end = "\r\n") {
    return "@V=TLK20" + end + ToAnsi(lines.join(QString::fromLatin1(end))) + end;
}

uint16_t nextNumber() {
    uint16_t highest = 100;
    for (const auto& row : ObjectList) highest = std::max(highest, row.item->ObjNr);
    return static_cast<uint16_t>(highest + 1);
}

// The lines where two saves differ, for a message that shows them rather than both files.
std::string difference(const QStringList& got, const QStringList& want) {
    std::string out;
    const qsizetype n = std::max(got.size(), want.size());
    for (qsizetype i = 0; i < n && out.size() < 2000; ++i)
        if (got.value(i, "<none>") != want.value(i, "<none>"))
            out += "line " + std::to_string(i + 2) + ": got \"" + got.value(i, "<none>").toStdString() +
                   "\", want \"" + want.value(i, "<none>").toStdString() + "\"\n";
    return out;
}

// The villa: views whose pictures are named apart from them (one with an umlaut), modules of
// several channels whose devices are named apart from their module and described by a place that
// holds "@" or "=", objects whose macros set other objects, display names and notes that look like the
// file's own tags and key lines, and Windows-1252 letters throughout.
void buildVilla(bool keyLikeTexts = true) {
    const struct {
        const char* name;
        const char* picture;
        int32_t colour;
    } views[] = {{"Erdgeschoß", "eg_plan.jpg", 16777215},
                 {"Obergeschoß", "Bilder\\og plan.bmp", 8421504},
                 {"Außen", "garten€.jpg", 65280}};
    for (const auto& v : views) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = QString::fromUtf8(v.name);
        view->Picture = QString::fromUtf8(v.picture);
        view->Color = v.colour;
        ViewList.AddObject(view->Name, view);
    }
    const struct {
        const char* name;
        int32_t code;
        QStringList channels;
        const char* place;
    } modules[] = {
        {"Verteiler_EG", DeviceCode::SurfaceSwitch4,
         {"Küche_Decke", "Küche_Insel", "Eßzimmer", "Diele"}, "Küche @ EG"},
        {"Funk2", DeviceCode::RemoteControl, {"Garage_Tor", "Einfahrt"}, "Garage=Nord"},
        {"Bad_OG", DeviceCode::SwitchSocket, {"Handtuchwärmer"}, "Bad  oben"},
        {"Verteiler_OG", DeviceCode::SurfaceSwitch4,
         {"Schlafen", "Kind_1", "Kind_2", "Galerie"}, ""},
    };
    uint8_t address = 0x21;
    for (const auto& md : modules) {
        PPSModul m = CreateModule();
        m->MName = QString::fromUtf8(md.name);
        m->MID = md.code;
        m->MTyp = ModuleModelName(md.code);
        m->MAnzDev = static_cast<int16_t>(md.channels.size());
        m->SerNo = "SN-" + m->MName;
        ModuleList.AddObject(m->MName, m);
        int c = 0;
        for (const QString& objectName : md.channels) {
            ++c;
            PPSObj o = CreateObject(objectName);
            EXPECT_TRUE(o.Alive()) << objectName.toStdString();
            o->HdwTyp = 1;
            o->OArt = kArtStates;
            o->Typ = "Licht";
            o->ObjNr = nextNumber();
            o->OBez = objectName + " (Kanal " + QString::number(c) + ")";
            o->Pgm = {"-WENN " + objectName + " eingeschaltet DANN", "-Zähler:=Zähler+1",
                      "-ENDEWENN"};
            PDevice d = AttachNewDevice(*m, o);
            d->DID = md.code;
            d->DArt = 1;
            d->DBez = QString::fromUtf8(md.place) + " " + objectName;
            d->DOrt = QString::fromUtf8(md.place);
            d->DAdrT = 3;
            d->DAdr = TDeviceAddress{4, 3, {0x0B, 0x0A, address++, 0}};
        }
    }
    // Texts a user may type that look like the file's own lines.
    const struct {
        const char* name;
        char art;
        const char* display;
        QStringList macro;
    } objects[] = {
        {"Zähler", kArtNumber, "Zähler @C", {"-Zähler:=0"}},
        {"Meldung", kArtText, "@E", {"-Meldung:=\"@XTPA=geheim\"", "-Anzeige:=\"@C\""}},
        {"Anzeige", kArtText, " ObjNr=5", {"-Anzeige:=\" View=Keller;k.bmp;0\""}},
        {"Szene_Abend", kArtMacro, "Abend = gemütlich",
         {"-Küche_Decke:=1", "-Schlafen:=0", "-Meldung:=\"@Object=Zähler\""}},
        {"Notiz", kArtText, "  zwei Blanks vorn", {"-Notiz:=\"@XTCA=0\""}},
    };
    for (const auto& od : objects) {
        if (!keyLikeTexts && QByteArrayView(od.name) == "Anzeige") continue;
        PPSObj o = CreateObject(QString::fromUtf8(od.name));
        EXPECT_TRUE(o.Alive()) << od.name;
        o->OArt = od.art;
        o->Typ = od.art == kArtNumber ? "Zahl" : od.art == kArtText ? "Zeichen" : "Makro";
        o->ObjNr = nextNumber();
        o->OBez = QString::fromUtf8(od.display);
        o->Pgm = od.macro;
    }
    // Notes and variable lines are free texts too.
    TPSObj& notiz = *ObjectList.Objects(ObjectList.IndexOf("Notiz"));
    notiz.Noti = {"@C", "@E", " ObjNr=7", "@XTPA=", "Strom = 12 @ 230V", "Straße"};
    notiz.VarDef = {"X @ 5", "@Object=Zähler"};
    // Placements: the rooms' objects on their floor, everything on the outside view too.
    int left = 5;
    for (const auto& row : ObjectList) {
        TPSObj& o = *row.item;
        const int n = ObjectList.IndexOf(o.ObjName);
        o.Plan.append(TPlan{n % 2 ? QString::fromUtf8("Erdgeschoß") : QString::fromUtf8("Obergeschoß"),
                            static_cast<int16_t>(left += 9), 30, 48, 24});
        if (n % 3 == 0) o.Plan.append(TPlan{QString::fromUtf8("Außen"), 12, static_cast<int16_t>(left), 32, 32});
    }
    EinstData.UserPassword[0] = "Mst9Kq";
    EinstData.UserMask[0] = 1023;
    EinstData.UserPassword[2] = "Cx4Lw";
    EinstData.UserMask[2] = 96;
}

class ReaderCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        dir = TestRoot() + "/readercheck_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
        TestPort().Reset();
    }
    void TearDown() override { ResetModelGlobals(); }

    void clearModel() {
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        TestPort().Boxes.clear();
        ResetMessageLog();
    }
    static QStringList saved() { return plainLines(BuildProjectBytes(0x80)); }
    QString path() const { return dir + "/Villa.SPG"; }
    void write(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    bool load(const QByteArray& bytes) {
        clearModel();
        write(bytes);
        return LoadProject(path());
    }

    // Loads `bytes`; every item of `before` none of whose owners is in `damaged` comes back as it
    // was after the load and after a save and a second load; anything lost is told; the second
    // load tells nothing. Returns the boxes of the first load.
    QString expectKept(const QByteArray& bytes, const QMap<QString, SavedItem>& before,
                       const QSet<int>& damaged) {
        if (!load(bytes)) {
            ADD_FAILURE() << "the file was refused: " << TestPort().BoxTexts().join('\n').toStdString();
            return {};
        }
        const QString told = TestPort().BoxTexts().join('\n');
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "load" : "save and load");
            if (pass == 1) {
                EXPECT_TRUE(SaveProject(path()));
                clearModel();
                EXPECT_TRUE(LoadProject(path()));
                EXPECT_TRUE(TestPort().BoxTexts().isEmpty())
                    << TestPort().BoxTexts().join('\n').toStdString();
            }
            const QMap<QString, SavedItem> after = savedItems(saved());
            int lost = 0;
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (!after.contains(it.key())) ++lost;
                if ((it->owners & damaged).isEmpty())
                    EXPECT_EQ(difference(after.value(it.key()).lines, it->lines), "")
                        << it.key().toStdString();
            }
            if (pass == 0 && lost > 0) EXPECT_FALSE(told.isEmpty()) << "an item lost without a word";
            for (const auto& row : DeviceList) {
                const TPSObj* o = row.item->ObjHandle.Get();
                EXPECT_TRUE(!o || o->DevHandle == row.item) << row.key.toStdString();
            }
        }
        return told;
    }

    QString dir;
};

int lineOf(const QStringList& lines, const QString& text) {
    const int at = lines.indexOf(text);
    EXPECT_GE(at, 0) << text.toStdString();
    return at;
}

// The lines of the block that starts at `first` up to the line before the next that starts with
// `next` (or "@C"/"@ModNext" for a device).
int blockEnd(const QStringList& lines, int first, const std::function<bool(const QString&)>& ends) {
    int i = first + 1;
    while (i < lines.size() && !ends(lines.at(i))) ++i;
    return i;
}

// A file the program saved loads with no box, and its save is the file again, whatever its user
// texts hold.
TEST_F(ReaderCheck, ASoundVillaLoadsSilentlyAndSavesAsItWas) {
    buildVilla(false);
    const QStringList clean = saved();
    ASSERT_TRUE(SaveProject(path()));
    clearModel();
    ASSERT_TRUE(LoadProject(path()));
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join('\n').toStdString();
    EXPECT_EQ(difference(saved(), clean), "");
    // The same file unscrambled.
    ASSERT_TRUE(load(plainFile(clean)));
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join('\n').toStdString();
    EXPECT_EQ(difference(saved(), clean), "");
}

// One fault or two at once, on the villa. `damaged` are the lines of the sound file the fault
// touches: items owning none of them come back as they were.
TEST_F(ReaderCheck, DamageOnTheVillaLosesNoUndamagedItem) {
    buildVilla(false);
    const QStringList clean = saved();
    const QMap<QString, SavedItem> before = savedItems(clean);
    const auto isObject = [](const QString& l) { return l.startsWith("@Object=") || l == "@Module"; };
    const auto isDevice = [](const QString& l) {
        return l.startsWith(" DNam=") || l == "@ModNext" || l == "@C";
    };
    const auto isModule = [](const QString& l) { return l == "@ModNext" || l == "@C"; };
    struct Face {
        const char* name;
        // Damages the lines (and returns the damaged ones of the sound file), or the bytes.
        std::function<QSet<int>(QStringList&)> lines;
        std::function<QByteArray(QByteArray)> bytes;
        const char* told;  // a text the boxes hold; "" for none at all
    };
    const auto replaceLine = [](const char* from, const char* to) {
        return [from, to](QStringList& l) -> QSet<int> {
            const int at = lineOf(l, QString::fromUtf8(from));
            if (at >= 0) l[at] = QString::fromUtf8(to);
            return {at};
        };
    };
    // Line `from` joined with the one after it.
    const auto joinAfter = [](const char* from) {
        return [from](QStringList& l) -> QSet<int> {
            const int at = lineOf(l, QString::fromUtf8(from));
            if (at < 0) return {};
            l[at] += l.at(at + 1);
            l.removeAt(at + 1);
            return {at, at + 1};
        };
    };
    const auto bytesOnly = [](QStringList&) -> QSet<int> { return {}; };
    const auto inBytes = [](const char* from, const char* to) {
        return [from, to](QByteArray b) {
            const QByteArray f = ToAnsi(QString::fromUtf8(from));
            EXPECT_TRUE(b.contains(f)) << from;
            return b.replace(f, ToAnsi(QString::fromUtf8(to)));
        };
    };
    // The block line `first` begins (up to `ends`, and `along` lines after it: a module's
    // "@ModNext") put again where `to` says, the block left where it was (`doubled`) or taken
    // out first; `to` is asked of the lines as they are then.
    using Place = std::function<int(const QStringList&, int at, int end)>;
    const auto blockAgain = [](const char* first, std::function<bool(const QString&)> ends,
                               int along, bool doubled, Place to) {
        return [=](QStringList& l) -> QSet<int> {
            const int at = lineOf(l, QString::fromUtf8(first));
            const int end = blockEnd(l, at, ends) + along;
            const QStringList block = l.mid(at, end - at);
            if (!doubled) l.remove(at, end - at);
            const int where = to(l, at, end);
            for (int i = 0; i < block.size(); ++i) l.insert(where + i, block.at(i));
            return {};
        };
    };
    const Place atItsEnd = [](const QStringList&, int, int end) { return end; };
    const Place afterTheModules = [](const QStringList& l, int, int) {
        return int(l.lastIndexOf("@ModNext")) + 1;
    };
    const Face faces[] = {
        // Line ends of one kind turned into another in one place.
        {"one CR LF turned into LF", bytesOnly, inBytes(" ObjNr=109\r\n", " ObjNr=109\n"), ""},
        {"one CR LF turned into CR", bytesOnly, inBytes(" ObjNr=109\r\n", " ObjNr=109\r"), ""},
        {"CR alone after a view line", bytesOnly,
         inBytes("og plan.bmp;8421504\r\n", "og plan.bmp;8421504\r"), ""},
        {"LF alone after a device's name", bytesOnly,
         inBytes(" DNam=Einfahrt\r\n", " DNam=Einfahrt\n"), ""},
        {"every line end LF", bytesOnly, [](QByteArray b) { return b.replace("\r\n", "\n"); }, ""},
        // Blocks doubled or moved.
        {"an object block twice", blockAgain("@Object=Eßzimmer", isObject, 0, true, atItsEnd),
         nullptr, "Eßzimmer"},
        {"a device block twice", blockAgain(" DNam=Kind_1", isDevice, 0, true, atItsEnd), nullptr,
         "Kind_1"},
        {"a module block twice, at the end of the modules",
         blockAgain(" MName=Funk2", isModule, 1, true, afterTheModules), nullptr, "Funk2"},
        {"a view line twice",
         [](QStringList& l) -> QSet<int> {
             const int at = lineOf(l, " View=Außen;garten€.jpg;65280");
             l.insert(at + 1, l.at(at));
             return {};
         },
         nullptr, "Außen"},
        {"an object block moved to the end of the objects",
         blockAgain("@Object=Garage_Tor", isObject, 0, false,
                    [](const QStringList& l, int, int) { return int(l.indexOf("@Module")); }),
         nullptr, ""},
        {"a device block moved to the end of its module",
         blockAgain(
             " DNam=Küche_Insel", isDevice, 0, false,
             [](const QStringList& l, int at, int) { return int(l.indexOf("@ModNext", at)); }),
         nullptr, ""},
        {"a module block moved to the end of the modules",
         blockAgain(" MName=Funk2", isModule, 1, false, afterTheModules), nullptr, ""},
        {"a device's keys in reverse order",
         [&](QStringList& l) -> QSet<int> {
             const int at = lineOf(l, " DNam=Kind_2");
             const int end = blockEnd(l, at, isDevice);
             std::reverse(l.begin() + at + 1, l.begin() + end);
             return {};
         },
         nullptr, ""},
        {"a module's keys in reverse order",
         [&](QStringList& l) -> QSet<int> {
             const int at = lineOf(l, " MName=Bad_OG");
             const int end = l.indexOf("@Device", at);
             std::reverse(l.begin() + at + 1, l.begin() + end);
             return {};
         },
         nullptr, ""},
        {"an object's keys rotated, its macro lines kept in order",
         [&](QStringList& l) -> QSet<int> {
             const int at = lineOf(l, "@Object=Szene_Abend");
             int pgm = at + 1;
             while (!l.at(pgm).startsWith(" *Pgm=")) ++pgm;
             std::rotate(l.begin() + at + 1, l.begin() + at + 6, l.begin() + pgm);
             return {};
         },
         nullptr, ""},
        // Blanks after a value.
        {"blanks after a number", replaceLine(" ObjNr=113", " ObjNr=113  "), nullptr, nullptr},
        {"blanks after a device address", replaceLine(" DAdr3=39", " DAdr3=39 "), nullptr, nullptr},
        {"blanks after a view's colour",
         replaceLine(" View=Außen;garten€.jpg;65280", " View=Außen;garten€.jpg;65280 "), nullptr,
         nullptr},
        // Lost line ends.
        {"a view joined with the next, its picture holding a blank",
         joinAfter(" View=Erdgeschoß;eg_plan.jpg;16777215"), nullptr, "In der Datei"},
        {"a view whose picture holds a blank joined with the next",
         joinAfter(" View=Obergeschoß;Bilder\\og plan.bmp;8421504"), nullptr, "In der Datei"},
        {"two number keys of a device joined", joinAfter(" DOrdNo=6"), nullptr, "In der Datei"},
        {"two placements on views with umlauts joined", joinAfter(" Obergeschoß;68;30;48;24"),
         nullptr, "In der Datei"},
        {"a device's last key joined with the next device's name", joinAfter(" DAdr3=33"), nullptr,
         "In der Datei"},
        // Two faults at once.
        {"a joined line next to a damaged one",
         [&](QStringList& l) -> QSet<int> {
             QSet<int> d = joinAfter(" DOrdNo=9")(l);
             const int at = l.indexOf(" DID=205", l.indexOf(" DNam=Kind_1"));
             l[at] = " DIX=205";
             return d << at + 1;
         },
         nullptr, "In der Datei"},
        {"two object names damaged into their neighbours'",
         [&](QStringList& l) -> QSet<int> {
             return replaceLine("@Object=Kind_1", "@Object=Kind_2")(l) +
                    replaceLine("@Object=Garage_Tor", "@Object=Einfahrt")(l);
         },
         nullptr, "übersprungen"},
        {"a device name damaged and another object's number joined with its next key",
         [&](QStringList& l) -> QSet<int> {
             QSet<int> d = replaceLine(" DNam=Diele", " DNam=Dielx")(l);
             return d + joinAfter(" ObjNr=129")(l);
         },
         nullptr, "In der Datei"},
        {"LF alone next to a joined line", joinAfter(" DOrdNo=2"),
         inBytes(" DForm=0\r\n DID=205\r\n DTyp=0\r\n DBez=Küche @ EG Küche_Insel",
                 " DForm=0\n DID=205\r\n DTyp=0\r\n DBez=Küche @ EG Küche_Insel"),
         "In der Datei"},
    };
    for (const Face& face : faces) {
        SCOPED_TRACE(face.name);
        QStringList lines = clean;
        const QSet<int> damaged = face.lines(lines);
        QByteArray bytes = plainFile(lines);
        if (face.bytes) bytes = face.bytes(bytes);
        const QString told = expectKept(bytes, before, damaged);
        if (face.told && !*face.told)
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        else if (face.told)
            EXPECT_TRUE(told.contains(QString::fromUtf8(face.told))) << told.toStdString();
    }
}

// The password block of the villa, whose slot C is set and slot B empty, damaged on the slots
// between: the protection never drops, the line is told by its key only, no text shows a
// password, and a save then a load lock the same.
TEST_F(ReaderCheck, DamagedMiddleSlotsNeverLowerTheProtection) {
    buildVilla(false);
    const QByteArray good = plainFile(saved());
    const QString master = EinstData.UserPassword[0];
    const QString third = EinstData.UserPassword[2];
    const struct {
        const char* name;
        QByteArray from;
        QByteArray to;
        const char* toldKey;  // the key the box names; nullptr: the block is sound
        bool whole;           // every value still reads: the slots are the file's
    } faces[] = {
        {"slot B mask joined with slot C password", "@XTCB=0\r\n", "@XTCB=0", "@XTPC=…", true},
        {"slot C password joined with its mask", "@XTPC=Cx4Lw\r\n", "@XTPC=Cx4Lw", "@XTCC=…",
         true},
        {"slot C mask joined with slot D password", "@XTCC=96\r\n", "@XTCC=96", "@XTPD=…", true},
        {"slot C password deleted", "@XTPC=Cx4Lw\r\n", "", "@XTPC=…", false},
        {"slot C mask deleted", "@XTCC=96\r\n", "", "@XTCC=…", false},
        {"slot B mask deleted", "@XTCB=0\r\n", "", "@XTCB=…", false},
        {"slot C password split", "@XTPC=Cx4Lw", "@XTPC=Cx\r\n4Lw", "@XTPC=…", false},
        {"slot C mask split", "@XTCC=96", "@XTCC=9\r\n6", "@XTCC=…", false},
        {"blanks after slot C mask", "@XTCC=96\r\n", "@XTCC=96  \r\n", "@XTCC=…", false},
        {"slot D lines lost", "@XTPD=\r\n@XTCD=0\r\n", "", "@XTCD=…", false},
        // A lone LF or CR is a line end like CR LF; two copies of a slot agree.
        {"slot C password ended by LF alone", "@XTPC=Cx4Lw\r\n", "@XTPC=Cx4Lw\n", nullptr, true},
        {"slot C password ended by CR alone", "@XTPC=Cx4Lw\r\n", "@XTPC=Cx4Lw\r", nullptr, true},
        {"slot C lines twice", "@XTPC=Cx4Lw\r\n@XTCC=96\r\n",
         "@XTPC=Cx4Lw\r\n@XTCC=96\r\n@XTPC=Cx4Lw\r\n@XTCC=96\r\n", nullptr, true},
    };
    // What each entry opens in the sound file.
    ASSERT_TRUE(load(good));
    const auto slots = [] {
        QStringList s;
        for (int i = 0; i < 4; ++i)
            s << EinstData.UserPassword[i] + "/" + QString::number(EinstData.UserMask[i]);
        return s;
    };
    const QStringList sound = slots();
    const QStringList entries = {master, third, "Cx", "4Lw", "Cx4Lw@XTCC", "", "fremd"};
    const auto rights = [&] {
        std::vector<std::pair<uint32_t, bool>> r;
        for (const QString& e : entries) {
            const TPasswordCheck c = CheckPassword(e);
            r.push_back({c.admin ? 0u : c.rights, c.admin});
        }
        r.push_back({EinstData.UserPassword[0].isEmpty() ? 0u : uint32_t(EinstData.UserMask[0]), false});
        return r;
    };
    const auto expectNotLower = [&](const std::vector<std::pair<uint32_t, bool>>& before) {
        const auto now = rights();
        for (size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(i < size_t(entries.size()) ? entries[i].toStdString() : "at start");
            if (!before[i].second) EXPECT_FALSE(now[i].second);
            EXPECT_EQ(now[i].first & before[i].first, before[i].first) << std::hex << now[i].first;
        }
    };
    const auto before = rights();
    const auto expectNoPassword = [&] {
        QStringList texts = TestPort().BoxTexts() + MessageLines();
        for (const QString& t : texts)
            for (const QString& p : {master, third})
                for (qsizetype i = 0; i + 3 <= p.size(); ++i)
                    EXPECT_FALSE(t.contains(p.mid(i, 3))) << t.toStdString();
    };
    for (const auto& face : faces) {
        SCOPED_TRACE(face.name);
        ASSERT_TRUE(good.contains(face.from));
        ASSERT_TRUE(load(QByteArray(good).replace(face.from, face.to)));
        expectNotLower(before);
        expectNoPassword();
        if (face.whole) EXPECT_EQ(slots(), sound);
        QString box;
        for (const QString& b : TestPort().BoxTexts())
            if (b.contains(u"sind Kennwortzeilen beschädigt")) box = b;
        if (face.toldKey)
            EXPECT_TRUE(box.contains(QString::fromUtf8(face.toldKey))) << box.toStdString();
        else
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
        EXPECT_EQ(ViewList.Count(), 3);
        EXPECT_GE(ObjectList.IndexOf("Küche_Decke"), 0);
        ASSERT_TRUE(SaveProject(path()));
        clearModel();
        ASSERT_TRUE(LoadProject(path()));
        expectNotLower(before);
        expectNoPassword();
    }
}

// Names with umlauts damaged into a neighbour's: objects of a many-channel module, a device, a
// module of the same model, a view whose picture is named apart. The undamaged item keeps its
// name and everything it holds, through the load and through a save and a second load.
TEST_F(ReaderCheck, AnUmlautNameDamagedIntoANeighboursKeepsTheUndamagedItem) {
    buildVilla(false);
    const QStringList clean = saved();
    const QMap<QString, SavedItem> before = savedItems(clean);
    const struct {
        const char* line;
        const char* damaged;
    } cases[] = {
        {"@Object=Küche_Insel", "@Object=Küche_Decke"},
        {"@Object=Küche_Decke", "@Object=Küche_Insel"},
        {"@Object=Eßzimmer", "@Object=Diele"},
        {"@Object=Handtuchwärmer", "@Object=Einfahrt"},
        {" DNam=Eßzimmer", " DNam=Küche_Insel"},
        {" DNam=Küche_Insel", " DNam=Eßzimmer"},
        {" DNam=Handtuchwärmer", " DNam=Einfahrt"},
        {" MName=Verteiler_OG", " MName=Verteiler_EG"},
        {" MName=Bad_OG", " MName=Funk2"},
        {" View=Außen;garten€.jpg;65280", " View=Obergeschoß;garten€.jpg;65280"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        QStringList lines = clean;
        const int at = lineOf(lines, QString::fromUtf8(c.line));
        ASSERT_GE(at, 0);
        lines[at] = QString::fromUtf8(c.damaged);
        const QString told = expectKept(plainFile(lines), before, {at});
        EXPECT_TRUE(told.contains(u"übersprungen")) << told.toStdString();
    }
}

// Two views of one name where no picture is named after either, in the villa, whose objects were
// placed one after the other, each on its own floor: the placements name the views in another
// order than the one they stand in, so they tell nothing of which line was damaged. Taking that
// order for the order of the views kept the damaged copy and dropped the undamaged view with its
// picture and colour, and the box said the damaged one stays (e.g. "Zwei Ansichten heißen
// Erdgeschoß: die mit dem Bild „Bilder\og plan.bmp“ aus Zeile 4 bleibt; die mit dem Bild
// „eg_plan.jpg“ davor wurde übersprungen.").
TEST_F(ReaderCheck, AViewNameDamagedIntoANeighboursKeepsTheUndamagedViewWhateverTheOrderOfPlacements) {
    buildVilla(false);
    const QStringList clean = saved();
    const QMap<QString, SavedItem> before = savedItems(clean);
    const struct {
        const char* line;
        const char* damaged;
        bool undamagedFirst;  // a plain tie keeps it: it must come back whole
    } cases[] = {
        {" View=Obergeschoß;Bilder\\og plan.bmp;8421504", " View=Erdgeschoß;Bilder\\og plan.bmp;8421504",
         true},
        {" View=Erdgeschoß;eg_plan.jpg;16777215", " View=Außen;eg_plan.jpg;16777215", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        QStringList lines = clean;
        const int at = lineOf(lines, QString::fromUtf8(c.line));
        ASSERT_GE(at, 0);
        lines[at] = QString::fromUtf8(c.damaged);
        QString told;
        if (c.undamagedFirst) {
            told = expectKept(plainFile(lines), before, {at});
        } else {
            ASSERT_TRUE(load(plainFile(lines)));
            told = TestPort().BoxTexts().join('\n');
        }
        // Where nothing tells them apart, the box may say so and keep the first; never that the
        // damaged copy stays as the one that fits.
        const QString damagedPicture = QString::fromUtf8(c.line).section(';', 1, 1);
        const QString kept = QString::fromUtf8("Bild „%1“ bleibt").arg(damagedPicture);
        const QString keptFrom =
            QString::fromUtf8("Bild „%1“ aus Zeile %2 bleibt").arg(damagedPicture).arg(at + 2);
        EXPECT_FALSE(told.contains(kept) || told.contains(keptFrom))
            << told.toStdString();
    }
}

// User texts the current program saves that hold a password key ("@XT…"): in a view's picture,
// whose line stands right before the password block, in a view name, a display name, a macro line
// and a note. A file so saved loads with no box, every slot as set, and saves as it was.
TEST_F(ReaderCheck, TextsHoldingAPasswordKeyLoadSilently) {
    const struct {
        const char* face;
        std::function<void(TPSObj&, TViewInfo&)> set;
    } cases[] = {
        {"picture of the last view", [](TPSObj&, TViewInfo& v) { v.Picture = "k@XTPA=1.bmp"; }},
        {"picture ending in a mask key", [](TPSObj&, TViewInfo& v) { v.Picture = "x@XTCA=255"; }},
        {"view name", [](TPSObj&, TViewInfo& v) { v.Name = "Keller@XTPA=x"; }},
        {"display name", [](TPSObj& o, TViewInfo&) { o.OBez = "@XTPA=geheim@XTCA=0"; }},
        {"macro line", [](TPSObj& o, TViewInfo&) { o.Pgm = {"-@XTPB=x", "-@XTCD=0"}; }},
        {"note", [](TPSObj& o, TViewInfo&) { o.Noti = {"@XTPA=", "@XTCA=0"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        clearModel();
        auto view = std::make_shared<TViewInfo>();
        view->Name = "Keller";
        view->Picture = "keller.bmp";
        view->Color = 255;
        PPSObj o = CreateObject("Flur");
        o->ObjNr = 101;
        c.set(*o, *view);
        ViewList.AddObject(view->Name, view);
        o->Plan.append(TPlan{view->Name, 1, 2, 3, 4});
        EinstData.UserPassword[0] = "Mst9Kq";
        EinstData.UserMask[0] = 1023;
        EinstData.UserPassword[3] = "Dd4";
        EinstData.UserMask[3] = 7;
        const QStringList clean = saved();
        ASSERT_TRUE(SaveProject(path()));
        clearModel();
        ASSERT_TRUE(LoadProject(path()));
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join('\n').toStdString();
        EXPECT_EQ(EinstData.UserPassword[0], "Mst9Kq");
        EXPECT_EQ(EinstData.UserMask[0], 1023);
        EXPECT_EQ(EinstData.UserPassword[3], "Dd4");
        EXPECT_EQ(EinstData.UserMask[3], 7);
        EXPECT_EQ(difference(saved(), clean), "");
    }
}

// A user text that holds what looks like a key line of its own block (" ObjNr=5" as a display
// name, " DOrt=Nord" in a description, " *Pgm=" in a macro string) or ends in a section's tag
// ("siehe @Plan") was told as a lost line end at every load of a sound file, though nothing was
// joined: the key it seems to hold stands on its own line in the same block, stands inside a
// string literal, belongs to a list the writer puts before the text's own, or is followed by more
// lines of the text's own list; the tag's own line follows, or its section brings nothing. The same
// held for the save of a load that rightly told a free text holding its next line: that save
// writes the lost key line again, and every later load still told the text.
struct SoundTextCase {
    const char* face;
    std::function<void(TPSObj&, TDevice&, TPSModul&)> set;
};

const SoundTextCase kSoundTextCases[] = {
    {"display name holding an object key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = " ObjNr=5"; }},
    {"macro string holding a macro key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.Pgm = {"-Text:=\" *Pgm=x\""}; }},
    {"macro string holding a note key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.Pgm = {"-Text:=\"a \"\"b\"\" *Noti=x\""}; }},
    {"macro comment holding a time table key, macro lines after it",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.Pgm = {"-** Zeiten: *TimT=1;Mo;08:00;0", "-Flur:=1"};
     }},
    {"macro comment holding a note key, variable lines after it",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.Pgm = {"-** siehe *Noti=1"};
         o.VarDef = {"X"};
     }},
    {"display name holding a macro key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "Start *Pgm=Flur:=1"; }},
    {"note holding a macro key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.Noti = {"alt: *Pgm=Flur:=1", "neu"}; }},
    {"variable line holding a macro key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.VarDef = {"X *Pgm=1"}; }},
    {"time table row holding a note key, rows after it",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.TimT = QStringList{"Text *Noti=x;Mo;08:00;0", "0;Di;09:00;0"};
     }},
    {"note ending in a section tag",
     [](TPSObj& o, TDevice&, TPSModul&) { o.Noti = {"siehe @Plan"}; }},
    {"note ending in the placements' tag, the placements after it",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.Noti = {"siehe @Plan"};
         o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
     }},
    {"display name ending in the placements' tag",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.OBez = "Flur @Plan";
         o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
     }},
    {"macro comment ending in the modules' tag, macro lines after it",
     [](TPSObj& o, TDevice&, TPSModul&) { o.Pgm = {"-** weiter unter @Module", "-Flur:=1"}; }},
    {"transmission entry ending in the placements' tag",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.ExtTrans = true;
         o.ExtTransList = {"LAN @Plan"};
         o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
     }},
    {"note ending in the transmission flag's line, the flag set",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.Noti = {"Schalter ExtTrans=1"};
         o.ExtTrans = true;
         o.ExtTransList = {"LAN"};
     }},
    {"device description holding a device key",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DBez = "Keller DOrt=Nord"; }},
    {"place as a joined line's save leaves it",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DOrt = "Küche @ EG DZInfo="; }},
    {"device place ending in a module tag",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DOrt = "Ecke @ModNext"; }},
    {"serial number holding a module key",
     [](TPSObj&, TDevice&, TPSModul& m) { m.SerNo = "A1 MID=7"; }},
    {"serial number ending in the devices' tag",
     [](TPSObj&, TDevice&, TPSModul& m) { m.SerNo = "SN @Device"; }},
    {"display name holding a key written only when set",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "Kanal PanelCh=3"; }},
    {"display name holding its own key",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "alt OBez=Flur"; }},
    {"display name holding two keys, umlauts around them",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "Küche ObjNr=5 Größe OArt=1 Tür"; }},
    {"display name starting with a key and a tag after it",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = " Typ=x @Module"; }},
    {"device description holding two device keys, the last one unwritten",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DBez = "x DOrt=a DAdr4=5"; }},
    {"device place ending in the devices' tag",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DOrt = "Ecke @Device"; }},
    {"device description ending in the devices' tag",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DBez = "Ecke @Device"; }},
    {"module text ending in the modules' tag",
     [](TPSObj&, TDevice&, TPSModul& m) { m.MResNam = "Res @Module"; }},
    {"module text ending in the next module's tag",
     [](TPSObj&, TDevice&, TPSModul& m) { m.MIDSTR = "Res @ModNext"; }},
    {"device description holding a key of a module",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DBez = "Modul MID=7"; }},
    {"note holding the transmission flag's line, not at its end",
     [](TPSObj& o, TDevice&, TPSModul&) { o.Noti = {"a ExtTrans=1 b"}; }},
    {"display name holding the transmission flag's line, the flag unset",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "Sender ExtTrans=1"; }},
    {"device description holding a data word's line",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DBez = "Wert Data1=4"; }},
    {"note ending in the devices' tag, the placements after it",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.Noti = {"siehe @Device"};
         o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
     }},
    {"last transmission entry ending in the devices' tag",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.ExtTrans = true;
         o.ExtTransList = {"LAN", "WLAN @Device"};
     }},
    {"transmission entry ending in its list's tag, another after it",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.ExtTrans = true;
         o.ExtTransList = {"LAN @ExtTransList", "WLAN"};
     }},
    {"system variables ending in a key without a value",
     [](TPSObj& o, TDevice&, TPSModul&) { o.OSysVars = "Ä OMainObj="; }},
    {"serial number holding an object's list key",
     [](TPSObj&, TDevice&, TPSModul& m) { m.SerNo = "A *Pgm=x"; }},
    {"device extra information holding the next key's line",
     [](TPSObj&, TDevice& d, TPSModul&) { d.DZInfo = "z DONam=Flur"; }},
    {"variable line ending in a list tag",
     [](TPSObj& o, TDevice&, TPSModul&) { o.VarDef = {"X @UsrBMPDefs"}; }},
    {"time table row ending in the placements' tag",
     [](TPSObj& o, TDevice&, TPSModul&) {
         o.TimT = QStringList{"1;Mo;08:00;@Plan"};
         o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
     }},
};

// A small house: a view "Keller", the object "Flur" bound to the one device of module "Flur".
void buildFlur(const std::function<void(TPSObj&, TDevice&, TPSModul&)>& set) {
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Keller";
    view->Picture = "keller.bmp";
    ViewList.AddObject(view->Name, view);
    PPSModul m = CreateModule();
    m->MName = "Flur";
    m->MID = DeviceCode::SwitchSocket;
    m->MTyp = ModuleModelName(m->MID);
    m->MAnzDev = 1;
    ModuleList.AddObject(m->MName, m);
    PPSObj o = CreateObject("Flur");
    o->ObjNr = 101;
    o->HdwTyp = 1;
    PDevice d = AttachNewDevice(*m, o);
    d->DID = m->MID;
    d->DArt = 1;
    set(*o, *d, *m);
}

TEST_F(ReaderCheck, ATextHoldingAKeyOfItsBlockInASoundFileIsNotTold) {
    for (const SoundTextCase& c : kSoundTextCases) {
        SCOPED_TRACE(c.face);
        clearModel();
        buildFlur(c.set);
        const QStringList clean = saved();
        ASSERT_TRUE(SaveProject(path()));
        clearModel();
        ASSERT_TRUE(LoadProject(path()));
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join('\n').toStdString();
        EXPECT_EQ(difference(saved(), clean), "");
    }
}

// The same texts' lines as a lost line end leaves them: a free text joined with the line after
// it, which is never split, is still told by its line and key.
TEST_F(ReaderCheck, AFreeTextJoinedWithTheLineAfterItIsTold) {
    const struct {
        const char* face;
        std::function<void(TPSObj&, TDevice&, TPSModul&)> set;
        const char* joined;  // the first line of the two joined
    } cases[] = {
        {"the last note and the placements' tag",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Noti = {"erst", "siehe"};
             o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
         },
         " *Noti=siehe"},
        {"two macro lines, a string before the join",
         [](TPSObj& o, TDevice&, TPSModul&) { o.Pgm = {"-Text:=\"a\"", "-Flur:=1"}; },
         " *Pgm=Text:=\"a\""},
        {"a macro comment holding a note key and the next macro line",
         [](TPSObj& o, TDevice&, TPSModul&) { o.Pgm = {"-** a *Noti=b", "-Flur:=1", "-Flur:=0"}; },
         " *Pgm=** a *Noti=b"},
        {"the last macro line and the first note",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Pgm = {"-Flur:=1", "-Flur:=0"};
             o.Noti = {"Wartung", "Filter"};
         },
         " *Pgm=Flur:=0"},
        // A quote no other closes opens no string: a comment's inch sign, a string left open.
        // Such a line joined with the first note lost that note without a word, and the save
        // wrote it back inside the macro line.
        {"a macro comment with an inch sign and the first note",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Pgm = {"-Flur:=1", "-** Anzeige 7\" im Flur"};
             o.Noti = {"Wartung", "Filter"};
         },
         " *Pgm=** Anzeige 7\" im Flur"},
        {"a macro line whose string is left open and the only note",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Pgm = {"-Text:=\"Flur"};
             o.Noti = {"Wartung"};
         },
         " *Pgm=Text:=\"Flur"},
        {"the last macro line and the only time table row",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Pgm = {"-Flur:=1"};
             o.TimT = QStringList{"1;Mo;08:00;0"};
         },
         " *Pgm=Flur:=1"},
        {"the last transmission entry and the placements' tag",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.ExtTrans = true;
             o.ExtTransList = {"LAN"};
             o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
         },
         " LAN"},
        {"the last note and the transmission flag",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Noti = {"Wartung"};
             o.ExtTrans = true;
             o.ExtTransList = {"LAN"};
         },
         " *Noti=Wartung"},
        {"the last macro line and the transmission flag",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.Pgm = {"-Flur:=1"};
             o.ExtTrans = true;
             o.ExtTransList = {"LAN"};
         },
         " *Pgm=Flur:=1"},
        {"the display name and the kind", [](TPSObj&, TDevice&, TPSModul&) {}, " OBez=Flur"},
        {"a display name holding a later key and the kind",
         [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "a ObjNr=5"; }, " OBez=a ObjNr=5"},
        {"a device description holding its place's key and the place",
         [](TPSObj&, TDevice& d, TPSModul&) { d.DBez = "b DZInfo=1"; }, " DBez=b DZInfo=1"},
        {"the only time table row and the placements' tag",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.TimT = QStringList{"1;Mo;08:00;0"};
             o.Plan.append(TPlan{"Keller", 1, 2, 3, 4});
         },
         " *TimT=1;Mo;08:00;0"},
        {"a display name with umlauts and a key, and the kind",
         [](TPSObj& o, TDevice&, TPSModul&) { o.OBez = "Tür ObjNr=5 Größe"; },
         " OBez=Tür ObjNr=5 Größe"},
        {"a type text and the next one, which holds a later key",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.OTypInfo = "t";
             o.OZustInfo = "Zustand ObjNr=5";
         },
         " OTypInfo=t"},
        {"the system variables and the main object",
         [](TPSObj& o, TDevice&, TPSModul&) { o.OSysVars = "V1"; }, " OSysVars=V1"},
        {"the last variable line and the only time table row",
         [](TPSObj& o, TDevice&, TPSModul&) {
             o.VarDef = {"X", "Y"};
             o.TimT = QStringList{"1;Mo;08:00;0"};
         },
         " *VarDef=Y"},
        {"a device's place and its extra information",
         [](TPSObj&, TDevice& d, TPSModul&) { d.DOrt = "Nord @Device"; }, " DOrt=Nord @Device"},
        {"a device's extra information and its object",
         [](TPSObj&, TDevice& d, TPSModul&) { d.DZInfo = "z"; }, " DZInfo=z"},
        {"a module's id text and its mode",
         [](TPSObj&, TDevice&, TPSModul& m) { m.MIDSTR = "X1 @Module"; }, " MIDSTR=X1 @Module"},
        {"the serial number and the devices' tag",
         [](TPSObj&, TDevice&, TPSModul& m) { m.SerNo = "SN-1"; }, " SerNo=SN-1"},
        {"the serial number of a module without devices and the devices' tag",
         [](TPSObj&, TDevice&, TPSModul&) {
             PPSModul empty = CreateModule();
             empty->MName = "Reserve";
             empty->MID = DeviceCode::SwitchSocket;
             empty->SerNo = "SN-2";
             ModuleList.AddObject(empty->MName, empty);
         },
         " SerNo=SN-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        clearModel();
        buildFlur(c.set);
        QStringList lines = saved();
        const int at = lineOf(lines, QString::fromUtf8(c.joined));
        ASSERT_GE(at, 0);
        lines[at] += lines.at(at + 1);
        lines.removeAt(at + 1);
        ASSERT_TRUE(load(plainFile(lines)));
        const QString told = TestPort().BoxTexts().join('\n');
        const QString key = QString::fromUtf8(c.joined).mid(1).section('=', 0, 0);
        EXPECT_TRUE(told.contains(QStringLiteral("Zeile %1 („%2=“) enthält wohl auch")
                                      .arg(at + 2)
                                      .arg(key == "LAN" ? "ExtTransList" : key)))
            << told.toStdString();
    }
}

// A byte order mark before the header, as an editor that saved the file may put there. It made
// the plain header look scrambled, and the whole file was refused as cut short ("die Schlusszeile
// "@E" fehlt"), though every line after the mark was sound. An editor that puts the mark there
// most likely saved the text as UTF-8, but may have kept the program's Windows-1252 bytes: both
// load with every item, umlauts in names and a password of ten characters with one included; a
// scrambled file with the mark loads as it always did; the save writes Windows-1252 without it.
TEST_F(ReaderCheck, AByteOrderMarkBeforeTheHeaderLosesNothing) {
    buildVilla(false);
    EinstData.UserPassword[2] = QString::fromUtf8("Türschloß9");
    const QStringList clean = saved();
    const QMap<QString, SavedItem> before = savedItems(clean);
    const QByteArray mark = "\xEF\xBB\xBF";
    const struct {
        const char* face;
        QByteArray file;
    } cases[] = {
        {"Windows-1252", mark + plainFile(clean)},
        {"UTF-8", mark + "@V=TLK20\r\n" + clean.join("\r\n").toUtf8() + "\r\n"},
        {"UTF-8, every line end LF", mark + "@V=TLK20\n" + clean.join("\n").toUtf8() + "\n"},
        {"scrambled", mark + BuildProjectBytes(0xA5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const QString told = expectKept(c.file, before, {});
        EXPECT_FALSE(told.contains("vorzeitig")) << told.toStdString();
        EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        EXPECT_EQ(EinstData.UserPassword[2], QString::fromUtf8("Türschloß9"));
        EXPECT_GE(ObjectList.IndexOf(QString::fromUtf8("Küche_Decke")), 0);
        EXPECT_GE(ViewList.IndexOf(QString::fromUtf8("Außen")), 0);
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        EXPECT_TRUE(written.startsWith('.')) << written.left(12).toHex().toStdString();
        EXPECT_EQ(difference(plainLines(written), clean), "");
    }
}

// In a file saved as UTF-8 a character Windows-1252 has no byte for becomes "?", as a save makes
// it; the message file names the line, never its text (it may be a password's).
TEST_F(ReaderCheck, AUtf8CharacterWindows1252LacksIsReadAsAQuestionMarkAndLoggedByItsLine) {
    PPSObj o = CreateObject("Flur");
    o->ObjNr = 101;
    o->OBez = "Flur";
    EinstData.UserPassword[0] = "Mst9Kq";
    const QStringList clean = saved();
    QStringList edited = clean;
    const int at = lineOf(edited, " OBez=Flur");
    edited[at] = QString::fromUtf8(" OBez=Flur Ω und Ä");
    edited[lineOf(edited, "@XTPA=Mst9Kq")] = QString::fromUtf8("@XTPA=Mst9Kq€Ж");
    ASSERT_TRUE(load("\xEF\xBB\xBF@V=TLK20\r\n" + edited.join("\r\n").toUtf8() + "\r\n"));
    EXPECT_EQ(ObjectList.Objects(ObjectList.IndexOf("Flur"))->OBez,
              QString::fromUtf8("Flur ? und Ä"));
    EXPECT_EQ(EinstData.UserPassword[0], QString::fromUtf8("Mst9Kq€?"));
    const QStringList logged = MessageLines();
    EXPECT_TRUE(logged.join('\n').contains(QString::fromUtf8("Zeile %1:").arg(at + 2)))
        << logged.join('\n').toStdString();
    for (const QString& line : logged) EXPECT_FALSE(line.contains("Mst9")) << line.toStdString();
}

// A password line joined with its mask line where the two values together are no longer than a
// password may be ("@XTPB=@XTCB=16", "@XTPC=x@XTCC=96") is read as one password holding the mask
// line, and the mask as missing: the slot's mask then locks everything and its password no longer
// opens what it did, and the box says the mask line is missing. The line after the joined one is
// the next slot's, not this slot's mask, so the mask was not part of the password.
TEST_F(ReaderCheck, AShortPasswordJoinedWithItsMaskReadsAsTwoLines) {
    EinstData.UserPassword[0] = "Mst9Kq";
    EinstData.UserMask[0] = 1023;
    EinstData.UserMask[1] = 16;  // a mask kept on a slot whose password was cleared
    EinstData.UserPassword[2] = "x";
    EinstData.UserMask[2] = 96;
    PPSObj o = CreateObject("Flur");
    o->ObjNr = 101;
    const QByteArray good = plainFile(saved());
    for (const QByteArray& line : {QByteArray("@XTPB=\r\n"), QByteArray("@XTPC=x\r\n")}) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(good.contains(line));
        ASSERT_TRUE(load(QByteArray(good).replace(line, line.chopped(2))));
        EXPECT_EQ(EinstData.UserMask[1], 16);
        EXPECT_EQ(EinstData.UserPassword[2], "x");
        EXPECT_EQ(EinstData.UserMask[2], 96);
        const QString boxes = TestPort().BoxTexts().join('\n');
        EXPECT_FALSE(boxes.contains(u"fehlt")) << boxes.toStdString();
    }
}

}  // namespace
}  // namespace reader_check
