// The password lines of a saved project, each damaged as a lost or flipped line end, a deleted
// line or a split one damages it: the protection in effect after the load is never lower than the
// file's, every damaged line is told by its key and no box or log line shows password text, a
// save and a second load lock the same; and a new project or a load never keeps the slots of the
// project before.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/ProjectFile.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/Text1252.h"

namespace {

constexpr int32_t kLocksAll = 0x0FFFFFFF;

// Passwords no message text holds any part of.
const QString kMaster = QStringLiteral("Qz7Kx2Wp");
const QString kGuest = QStringLiteral("Gm4Tr8");
const QString kSecond = QStringLiteral("Zw5Hn1");

struct SlotState {
    QString password[4];
    int32_t mask[4];
    bool operator==(const SlotState&) const = default;
};
SlotState slotState() {
    SlotState s;
    for (int i = 0; i < 4; ++i) {
        s.password[i] = EinstData.UserPassword[i];
        s.mask[i] = EinstData.UserMask[i];
    }
    return s;
}
std::ostream& operator<<(std::ostream& os, const SlotState& s) {
    for (int i = 0; i < 4; ++i)
        os << (s.password[i] == kUnreadablePassword ? std::string("<unlesbar>")
                                                    : s.password[i].toStdString())
           << '/' << s.mask[i] << ' ';
    return os;
}

// What a project's slots let in: the mask start-up puts in effect, and what each entry of the
// password window gives (a tried entry that opens the security dialog gives 0 and `admin`).
struct Protection {
    uint32_t atStart = 0;
    struct Entry {
        uint32_t rights;
        bool admin;
    };
    std::vector<Entry> entries;
};
// Entries tried: the passwords, the parts of them a damaged line could leave, and a stranger's.
const QStringList kEntries = {kMaster,      kGuest,       kSecond,      "Qz7K", "x2Wp",
                              "Qz7Kx2Wp@X", "Zw5Hn1@XTC", "Gm4Tr8@XTC", "25",   "fremd"};
Protection protectionNow() {
    Protection p;
    p.atStart = EinstData.UserPassword[0].isEmpty() ? 0u : uint32_t(EinstData.UserMask[0]);
    for (const QString& entry : kEntries) {
        const TPasswordCheck c = CheckPassword(entry);
        p.entries.push_back({c.admin ? 0u : c.rights, c.admin});
    }
    return p;
}
// Whether `after` locks at least what `before` does, for every entry and at start.
void expectNotLower(const Protection& after, const Protection& before) {
    EXPECT_EQ(after.atStart & before.atStart, before.atStart) << std::hex << after.atStart;
    for (size_t i = 0; i < kEntries.size(); ++i) {
        SCOPED_TRACE(kEntries[int(i)].toStdString());
        if (!before.entries[i].admin) EXPECT_FALSE(after.entries[i].admin);
        EXPECT_EQ(after.entries[i].rights & before.entries[i].rights, before.entries[i].rights);
    }
}

class ProjectFilePasswordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        dir = TestRoot() + "/passwords_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
        TestPort().Reset();
    }
    void TearDown() override { ResetModelGlobals(); }
    QString path(const QString& file) const { return dir + "/" + file; }

    // Two views, slots A, B and D set, two objects: saved, and the file's lines unscrambled.
    static void buildProject(bool views = true) {
        for (const char* v : {"Wohnen;wohnen.bmp;16777215", "Keller;keller.bmp;255"}) {
            if (!views) break;
            auto view = std::make_shared<TViewInfo>();
            const QStringList f = QString::fromLatin1(v).split(u';');
            view->Name = f[0];
            view->Picture = f[1];
            view->Color = f[2].toInt();
            ViewList.AddObject(view->Name, view);
        }
        EinstData.UserPassword[0] = kMaster;
        EinstData.UserMask[0] = 255;
        EinstData.UserPassword[1] = kGuest;
        EinstData.UserMask[1] = 16;
        EinstData.UserPassword[3] = kSecond;
        EinstData.UserMask[3] = 192;
        int number = 120;
        for (const char* name : {"Heizung", "Licht"}) {
            PPSObj h = CreateObject(name);
            h->ObjNr = number++;
            h->Typ = "Zeichen";
            h->OArt = kArtText;
        }
    }
    // The saved file as plain text (header without scrambling), lines ended by CR LF.
    QByteArray savedPlain() {
        EXPECT_TRUE(SaveProject(path("Haus.SPG")));
        QFile f(path("Haus.SPG"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = ProjectFormat::SplitLines(f.readAll());
        const ProjectFormat::Header h = ProjectFormat::ParseHeader(lines.value(0));
        QByteArray out = "@V=TLK20\r\n";
        for (int i = 1; i < lines.size(); ++i) {
            ProjectFormat::UnscrambleProjectLine(lines[i], h);
            out += lines[i] + "\r\n";
        }
        return out;
    }
    bool load(const QByteArray& bytes) {
        QFile f(path("Schaden.SPG"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(bytes);
        f.close();
        ResetProject();
        ResetSettings();
        DataDir = dir + "/";
        TestPort().Boxes.clear();
        ResetMessageLog();
        return LoadProject(path("Schaden.SPG"));
    }
    QString dir;
};

// A plain file as the program writes it, scrambled: each line with the key of the header.
QByteArray scrambled(const QByteArray& plain) {
    const unsigned char key = 0xC3;
    QByteArray out = ProjectFormat::BuildHeader(key) + "\r\n";
    const QList<QByteArray> lines = ProjectFormat::SplitLines(plain);
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        ProjectFormat::ScrambleBytes(line.data(), line.size(), key);
        out += line + "\r\n";
    }
    return out;
}

// Every box and log line of the load, none holding three characters of a password in a row.
void expectNoPasswordText() {
    QStringList texts = TestPort().BoxTexts();
    texts += MessageLines();
    for (const QString& text : texts)
        for (const QString& password : {kMaster, kGuest, kSecond})
            for (qsizetype i = 0; i + 3 <= password.size(); ++i)
                EXPECT_FALSE(text.contains(password.mid(i, 3))) << text.toStdString();
}

QString passwordBox() {
    for (const QString& box : TestPort().BoxTexts())
        if (box.contains(u"sind Kennwortzeilen beschädigt")) return box;
    return QString();
}

// Each face of one damaged password line: the protection never drops below the file's, the line
// is told by its key, no text shows a password, the other items stay, and a save then a load
// lock the same. Where every value could still be read whole, the slots are exactly the file's.
TEST_F(ProjectFilePasswordsTest, EachDamagedPasswordLineKeepsOrRaisesTheProtection) {
    buildProject();
    const SlotState saved = slotState();
    const Protection before = protectionNow();
    const QByteArray good = savedPlain();
    const QByteArray a = "@XTPA=" + kMaster.toLatin1();
    const QByteArray d = "@XTPD=" + kSecond.toLatin1();
    const auto replaced = [&](QByteArray from, QByteArray to) {
        return [from, to](QByteArray f) {
            EXPECT_TRUE(f.contains(from)) << from.toStdString();
            return f.replace(from, to);
        };
    };
    struct Face {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
        const char* toldKey;  // the key the box names the damaged line by
        bool whole;           // every value can still be read: the slots are the file's
        int views = 2;
    };
    const Face faces[] = {
        {"master password line deleted", replaced(a + "\r\n", ""), "@XTPA=…", false},
        {"last view line joined with the master password", replaced("255\r\n" + a, "255" + a),
         "@XTPA=…", true},
        {"master mask deleted", replaced("@XTCA=255\r\n", ""), "@XTCA=…", false},
        {"master password joined with its mask", replaced(a + "\r\n", a), "@XTCA=…", true},
        {"slot D password deleted", replaced(d + "\r\n", ""), "@XTPD=…", false},
        {"slot D mask deleted", replaced("@XTCD=192\r\n", ""), "@XTCD=…", false},
        {"slot D password joined with its mask", replaced(d + "\r\n", d), "@XTCD=…", true},
        {"slot C mask joined with slot D password", replaced("@XTCC=0\r\n", "@XTCC=0"), "@XTPD=…",
         true},
        {"slot B mask joined with slot C password", replaced("@XTCB=16\r\n", "@XTCB=16"), "@XTPC=…",
         true},
        {"line feed after the master password flipped to 0x0B", replaced(a + "\r\n", a + "\r\x0B"),
         "@XTCA=…", true},
        {"carriage return after the master password flipped to 0x0B",
         replaced(a + "\r\n", a + "\x0B\n"), "@XTPA=…", false},
        {"master password split by a line end", replaced(a, "@XTPA=Qz7K\r\nx2Wp"), "@XTPA=…",
         false},
        {"slot B password split by a line end", replaced("@XTPB=Gm4Tr8", "@XTPB=Gm\r\n4Tr8"),
         "@XTPB=…", false},
        {"master mask split by a line end", replaced("@XTCA=255", "@XTCA=25\r\n5"), "@XTCA=…",
         false},
        {"master password line split within its key", replaced(a, "@XTP\r\nA=Qz7Kx2Wp"), "@XTPA=…",
         true},
        {"an empty line after the master password", replaced(a + "\r\n", a + "\r\n\r\n"), "@XTPA=…",
         false},
        {"the @ of the master mask turned into a line end",
         replaced("\r\n@XTCA=255", "\r\n\r\nXTCA=255"), "XTCA=…", true},
        {"last mask joined with the first object", replaced("@XTCD=192\r\n", "@XTCD=192"),
         "@Object=…", true},
        {"no views, and their tag joined with the master password",
         [&](QByteArray f) {
             f = replaced(" View=Wohnen;wohnen.bmp;16777215\r\n", "")(f);
             f = replaced(" View=Keller;keller.bmp;255\r\n", "")(f);
             return replaced("@InitSt\r\n", "@InitSt")(f);
         },
         "@XTPA=…", true, 0},
    };
    for (const Face& face : faces)
        for (const bool scramble : {false, true}) {
            SCOPED_TRACE(face.name);
            SCOPED_TRACE(scramble ? "scrambled" : "plain");
            const QByteArray damaged = face.damage(good);
            ASSERT_TRUE(load(scramble ? scrambled(damaged) : damaged));
            const SlotState loaded = slotState();
            if (face.whole) EXPECT_EQ(loaded, saved);
            expectNotLower(protectionNow(), before);
            const QString box = passwordBox();
            EXPECT_TRUE(box.contains(QString::fromUtf8(face.toldKey))) << box.toStdString();
            expectNoPasswordText();
            // The lines beside the password block stay.
            ASSERT_EQ(ViewList.Count(), face.views);
            if (face.views == 2) EXPECT_EQ(ViewList.Objects(1)->Color, 255);
            EXPECT_GE(ObjectList.IndexOf("Heizung"), 0);
            EXPECT_GE(ObjectList.IndexOf("Licht"), 0);

            ASSERT_TRUE(SaveProject(path("Wieder.SPG")));
            ResetProject();
            ResetSettings();
            DataDir = dir + "/";
            ASSERT_TRUE(LoadProject(path("Wieder.SPG")));
            EXPECT_EQ(slotState(), loaded);
            expectNotLower(protectionNow(), before);
            expectNoPasswordText();
        }
}

// A password line no longer than a password with a key in it is either a password joined with the
// line after it (a lost line end) or a password the user chose so: the line after it tells. Joined,
// both lines are read and the join is told; chosen, the password stays whole and nothing is told.
// Each case saves its slots, joins the line named (none: the file stays sound), and loads.
TEST_F(ProjectFilePasswordsTest, APasswordHoldingAKeyIsSplitOnlyWhereTheNextLineSaysItWasJoined) {
    struct Case {
        const char* name;
        const char* passwords[4];
        int32_t masks[4];
        const char* joined;  // the line whose line end is lost; "" for none
        const char* alsoJoined = "";  // a second one
    };
    const Case cases[] = {
        {"master password with its mask", {"a", "", "", ""}, {255, 0, 0, 0}, "@XTPA=a"},
        {"empty slot B password with its mask", {"Mst9", "", "", ""}, {255, 16, 0, 0}, "@XTPB="},
        {"slot C password with its mask", {"Mst9", "", "x", ""}, {255, 0, 96, 0}, "@XTPC=x"},
        {"last password with its mask, the object after", {"Mst9", "", "", "Dd"}, {255, 0, 0, 7},
         "@XTPD=Dd"},
        {"the two lines exactly a password long", {"Mst9", "", "xy", ""}, {255, 0, 96, 0},
         "@XTPC=xy"},
        {"the two lines one longer than a password", {"Mst9", "", "xyz", ""}, {255, 0, 96, 0},
         "@XTPC=xyz"},
        {"slot B mask with slot C password", {"Mst9", "Gm", "x", ""}, {255, 16, 96, 0},
         "@XTCB=16"},
        {"a password the user typed with its mask line in it", {"Mst9", "", "x@XTCC=96", ""},
         {255, 0, 96, 0}, ""},
        {"a password with its mask line in it joined with its mask", {"Mst9", "", "x@XTCC=96", ""},
         {255, 0, 96, 0}, "@XTPC=x@XTCC=96"},
        {"a password with its mask line in it, its mask joined with the next password",
         {"Mst9", "", "x@XTCC=96", "Dd"}, {255, 0, 96, 7}, "@XTCC=96"},
        {"a short password, its mask and the next password on one line", {"Mst9", "", "x", "Dd"},
         {255, 0, 96, 7}, "@XTPC=x", "@XTCC=96"},
        {"the same with the mask line in the password", {"Mst9", "", "x@XTCC=96", "Dd"},
         {255, 0, 96, 7}, "@XTPC=x@XTCC=96", "@XTCC=96"},
        {"an empty slot B password typed as its mask line", {"@XTCB=16", "@XTCB=16", "", ""},
         {255, 16, 0, 0}, ""},
        {"a master password that names the next slot's line", {"@XTPB=", "", "", ""},
         {255, 0, 0, 0}, ""},
    };
    for (const Case& c : cases)
        for (const bool scramble : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(scramble ? "scrambled" : "plain");
            ResetProject();
            ResetSettings();
            DataDir = dir + "/";
            for (int i = 0; i < 4; ++i) {
                EinstData.UserPassword[i] = QString::fromLatin1(c.passwords[i]);
                EinstData.UserMask[i] = c.masks[i];
            }
            PPSObj o = CreateObject("Heizung");
            o->ObjNr = 120;
            const SlotState saved = slotState();
            QByteArray file = savedPlain();
            for (const char* line : {c.joined, c.alsoJoined}) {
                if (!*line) continue;
                const QByteArray joined = QByteArray(line) + "\r\n";
                ASSERT_TRUE(file.contains(joined)) << file.toStdString();
                file.replace(file.indexOf(joined, file.indexOf("@XT")), joined.size(),
                             joined.chopped(2));
            }
            ASSERT_TRUE(load(scramble ? scrambled(file) : file));
            EXPECT_EQ(slotState(), saved);
            EXPECT_GE(ObjectList.IndexOf("Heizung"), 0);
            const QString boxes = TestPort().BoxTexts().join('\n');
            if (*c.joined)
                EXPECT_TRUE(passwordBox().contains(u"enthielt auch die nächste Zeile"))
                    << boxes.toStdString();
            else
                EXPECT_TRUE(boxes.isEmpty()) << boxes.toStdString();
            EXPECT_FALSE(boxes.contains(u"fehlt")) << boxes.toStdString();
            EXPECT_FALSE(boxes.contains(u"unlesbar")) << boxes.toStdString();
            ASSERT_TRUE(SaveProject(path("Wieder.SPG")));
            ResetProject();
            ResetSettings();
            DataDir = dir + "/";
            TestPort().Boxes.clear();
            ASSERT_TRUE(LoadProject(path("Wieder.SPG")));
            EXPECT_EQ(slotState(), saved);
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty())
                << TestPort().BoxTexts().join('\n').toStdString();
        }
}

// A master password that cannot be read keeps the project protected: nobody's entry opens the
// security dialog, and the mask start-up puts in effect locks everything.
TEST_F(ProjectFilePasswordsTest, AnUnreadableMasterPasswordLocksEverythingAtStart) {
    buildProject();
    const QByteArray good = savedPlain();
    for (const QByteArray& damaged :
         {QByteArray(good).replace("@XTPA=" + kMaster.toLatin1() + "\r\n", ""),
          QByteArray(good).replace("@XTPA=Qz7K", "@XTPA=Qz7K\r\n")}) {
        ASSERT_TRUE(load(damaged));
        EXPECT_FALSE(EinstData.UserPassword[0].isEmpty());
        EXPECT_EQ(EinstData.UserMask[0], kLocksAll);
        for (const QString& entry : kEntries) EXPECT_FALSE(CheckPassword(entry).admin);
        // The slots that were read whole still give their masks.
        EXPECT_EQ(CheckPassword(kGuest).rights, 16u);
        EXPECT_EQ(CheckPassword(kSecond).rights, 192u);
    }
}

// The damaged lines are saved back as they were read while no password changes; a changed one
// writes the slots as they now are.
TEST_F(ProjectFilePasswordsTest, DamagedLinesAreSavedAsReadUntilAPasswordChanges) {
    buildProject();
    const QByteArray good = savedPlain();
    const QByteArray damaged = QByteArray(good).replace("@XTCA=255", "@XTCA=25\r\n5");
    ASSERT_TRUE(load(damaged));
    ASSERT_EQ(EinstData.UserMask[0], kLocksAll);
    EXPECT_EQ(QString::fromLatin1(savedPlain()), QString::fromLatin1(damaged));
    EinstData.UserMask[1] = 48;
    const QByteArray changed = savedPlain();
    EXPECT_TRUE(changed.contains("@XTCA=268435455\r\n@XTPB=Gm4Tr8\r\n@XTCB=48\r\n"));
}

// A project carries only its own passwords: a new project, and a project loaded after one with
// passwords, start with every slot empty, and saving them writes none of the old slots.
TEST_F(ProjectFilePasswordsTest, NeitherANewProjectNorALoadKeepsTheSlotsOfTheProjectBefore) {
    buildProject();
    ASSERT_TRUE(SaveProject(path("Alt.SPG")));
    const auto expectNoSlot = [] {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(EinstData.UserPassword[i].isEmpty()) << i;
            EXPECT_EQ(EinstData.UserMask[i], 0) << i;
        }
    };
    // "Projekt > Neu": the name asked is given.
    TestPort().AnswerText = [](const TTextRequest&) { return std::optional<QString>("Neubau"); };
    ASSERT_TRUE(NewProject());
    expectNoSlot();
    // A project that stores no passwords, loaded after one that did.
    ASSERT_TRUE(SaveProject(path("Ohne.SPG")));
    ASSERT_TRUE(LoadProject(path("Alt.SPG")));
    ASSERT_EQ(EinstData.UserPassword[1], kGuest);
    ResetProject();
    ASSERT_TRUE(LoadProject(path("Ohne.SPG")));
    expectNoSlot();
    // A new master password set there saves no slot of the project before.
    EinstData.UserPassword[0] = "neu";
    ASSERT_TRUE(SaveProject(path("Ohne.SPG")));
    QFile f(path("Ohne.SPG"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = ProjectFormat::SplitLines(f.readAll());
    const ProjectFormat::Header h = ProjectFormat::ParseHeader(lines.value(0));
    QStringList passwordLines;
    for (int i = 1; i < lines.size(); ++i) {
        ProjectFormat::UnscrambleProjectLine(lines[i], h);
        if (lines[i].startsWith("@XT")) passwordLines << QString::fromLatin1(lines[i]);
    }
    EXPECT_EQ(passwordLines, (QStringList{"@XTPA=neu", "@XTCA=0", "@XTPB=", "@XTCB=0",
                                          "@XTPC=", "@XTCC=0", "@XTPD=", "@XTCD=0"}));
}

}  // namespace
