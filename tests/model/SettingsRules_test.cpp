// The settings window's and the password window's rules without a window: view names, place
// lines, coordinates, folders, listed objects, macro names and what a password unlocks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "TestSupport.h"
#include "model/Astro1.h"
#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/Password.h"
#include "model/Settings.h"

namespace {

// Each case runs CheckViewName with the list and the index of the view being renamed. The expected
// name is what gets stored: the ends are trimmed and inner blanks become "_", so "Ober geschoss  "
// gives "Ober_geschoss". Because of that, "Dach Boden" clashes with the stored "Dach_Boden".
TEST(ViewNames, CheckedAgainstTheListAndStoredWithUnderscores) {
    const QStringList names = {"Erdgeschoss", "Keller", "Dach_Boden"};
    struct Case {
        const char* typed;
        // Index in names of the view being renamed, or -1 for a new view; at 1 "Keller" meets
        // itself, at 0 it clashes.
        int self;
        const char* name;
        QString error;
    } cases[] = {
        {"Ober geschoss  ", -1, "Ober_geschoss", ""},
        {"   ", -1, "", kNoViewName},
        {"", -1, "", kNoViewName},
        {"erdgeschoss", -1, "", kViewExists},  // letter case does not make another view
        {"Dach Boden", -1, "", kViewExists},   // blanks and "_" are one
        {"Keller", 1, "Keller", ""},           // renaming a view to its own name
        {"Keller", 0, "", kViewExists},
        {"Bad;Flur", -1, "", kViewNameBadChar},
        {"Bad \"1\"", -1, "", kViewNameBadChar},
    };
    for (const Case& c : cases) {
        // Every refused case also expects an empty name, so a refused entry never yields a name to
        // store.
        const TViewNameCheck r = CheckViewName(QString::fromUtf8(c.typed), names, c.self);
        EXPECT_EQ(r.error, c.error) << c.typed;
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.typed;
    }
}

// PlaceItem puts 62 blanks after the name whatever its length, for both "Bonn" and "X". It cuts
// the tail from the first ";" to 32 characters, so "X;" plus 40 digits gives 1 + 62 + 32 = 95.
TEST(PlaceData, ItemsKeepTheNameAsFieldOneAndTheNumbersBehind) {
    const QString item = PlaceItem("Bonn;7.125;50.733");
    EXPECT_EQ(item, "Bonn" + QString(62, ' ') + ";7.125;50.733");
    EXPECT_EQ(PlaceNameOf(item), "Bonn");
    // Only 32 characters from the first ";" on.
    EXPECT_EQ(PlaceItem("X;" + QString(40, '1')).size(), 1 + 62 + 32);
}

// Longitude must lie in -180..180 and latitude in -90..90, both edges included, as the "Rand" line
// shows.
TEST(PlaceData, CoordinatesReadTheSameWithPointOrCommaWhateverTheLocale) {
    struct Case {
        const char* line;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {"Bonn;7.125;50.733", std::make_pair(7.125, 50.733)},
        {"Bonn;7,125;50,733", std::make_pair(7.125, 50.733)},
        {"Ort;10;51.5", std::make_pair(10.0, 51.5)},
        {"Ort;1.000,5;51", std::nullopt},  // no group separators
        {"Ort;7.1;", std::nullopt},        // both or nothing
        {"Ort;x;51", std::nullopt},
        {"Ort", std::nullopt},
        // Beyond the earth, or no number at all: refused like a line that does not read.
        {"Irgendwo;1e300;50", std::nullopt},
        {"Ort;180.5;50", std::nullopt},
        {"Ort;10;-90,1", std::nullopt},
        {"Ort;nan;50", std::nullopt},
        {"Ort;10;inf", std::nullopt},
        {"Ort;;50", std::nullopt},
        {"Rand;-180;90", std::make_pair(-180.0, 90.0)},
    };
    // The cases run under a comma locale and a point locale, so a reading that followed the
    // default locale would fail one of the passes.
    for (const char* locale : {"de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case& c : cases)
            EXPECT_EQ(PlaceCoordinates(PlaceItem(c.line)), c.expected) << c.line << " " << locale;
    }
    // The default locale is process-wide; it is set back so that later tests do not read numbers
    // under "en_US".
    QLocale::setDefault(QLocale::c());
}

// Only two or three letters pass, in either case; a digit, "/" or "." makes the code invalid.
TEST(PlaceData, CountryCodesAreTwoOrThreeLetters) {
    for (const char* ok : {"DE", "at", "CHE"}) EXPECT_TRUE(ValidCountryCode(ok)) << ok;
    for (const char* bad : {"", "D", "DEUT", "../", "D1", "D/"})
        EXPECT_FALSE(ValidCountryCode(bad)) << bad;
}

// The two fields are read separately: "515" is refused as a latitude above 90, not shifted to
// 51.5.
TEST(SunPlace, BothCoordinatesReadAndInRangeOrNothing) {
    struct Case {
        const char* lon;
        const char* lat;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {"7,125", "50,733", std::make_pair(7.125, 50.733)},
        {"7.125", "50.733", std::make_pair(7.125, 50.733)},
        {"-180", "90", std::make_pair(-180.0, 90.0)},
        {"7", "515", std::nullopt},  // a latitude typed in tenths
        {"181", "50", std::nullopt},
        {"7", "abc", std::nullopt},
        {"", "50", std::nullopt},
        {"1e300", "50", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSunPlace(c.lon, c.lat), c.expected) << c.lon << " " << c.lat;
}

// StoredFolder trims blanks, turns backslashes into "/" and adds one closing "/". Letter case is
// kept, and a bare root of "/" or "\" stores nothing.
TEST(Folders, StoredAsTypedWithAClosingSlash) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"/home/u/bilder", "/home/u/bilder/"},
        {"/home/u/Bilder/", "/home/u/Bilder/"},
        {" C:\\Daten\\SPG ", "C:/Daten/SPG/"},
        {"", ""},
        {"/", ""},
        {"\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredFolder(c.typed), c.stored) << c.typed;
}

// SameFolder resolves ".." and a closing slash before comparing, but letter case still counts; an
// empty path never matches.
TEST(Folders, ComparedAsCanonicalPathsWithLetterCase) {
    const QString root = TestRoot() + "/folders";
    QDir().mkpath(root + "/Bilder");
    EXPECT_TRUE(SameFolder(root + "/Bilder", root + "/Bilder/"));
    EXPECT_TRUE(SameFolder(root + "/x/../Bilder", root + "/Bilder"));
    EXPECT_FALSE(SameFolder(root + "/bilder", root + "/Bilder"));
    EXPECT_FALSE(SameFolder(root + "/Bilder", ""));
    // An existing folder without write permission is refused; one not there yet is not checked.
    QDir().mkpath(root + "/locked");
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::ExeOwner);
    // A superuser may write despite the cleared bit, so the refusal is checked only where the bit
    // truly takes effect.
    if (!QFileInfo(root + "/locked").isWritable()) {  // root may write anywhere
        EXPECT_FALSE(FolderWritable(root + "/locked/"));
    }
    // Removing the file first keeps a leftover from an earlier run out of the result; a plain file
    // at the path is then refused as a folder.
    QFile::remove(root + "/plain");
    QFile plain(root + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_FALSE(FolderWritable(root + "/plain/"));
    EXPECT_TRUE(FolderWritable(root + "/Bilder/"));
    // A folder not created yet, and an empty path, are both accepted.
    EXPECT_TRUE(FolderWritable(root + "/later/"));
    EXPECT_TRUE(FolderWritable(""));
}

// A used object is always listed. An unused one is dropped for ModType 402 or 410 even with
// hideUnused off, and for ModType 0 only when hideUnused is on.
TEST(ObjectLists, UnusedObjectsAndMultiKeySenders) {
    struct Case {
        bool used;
        int32_t modType;
        bool hideUnused;
        bool listed;
    } cases[] = {
        {true, 402, false, true},  {false, 402, false, false}, {false, 410, false, false},
        {false, 411, false, true}, {false, 0, false, true},    {false, 0, true, false},
        {true, 0, true, true},
    };
    for (const Case& c : cases) {
        TPSObj o;
        o.Used = c.used;
        o.ModType = c.modType;
        EXPECT_EQ(ListedAsObject(o, c.hideUnused), c.listed)
            << c.used << " " << c.modType << " " << c.hideUnused;
    }
}

// A macro must be used and have InternObj 0. Art ' ', 'B' and 'M' are listed without program
// lines, while 'U' is listed only with them.
TEST(ObjectLists, MacrosAreUsedNonInternalObjectsWithLinesOrOfAMacroKind) {
    struct Case {
        char art;
        bool lines;
        uint8_t intern;
        bool used;
        bool listed;
    } cases[] = {
        {' ', false, 0, true, true},  {'B', false, 0, true, true}, {'M', false, 0, true, true},
        {'U', false, 0, true, false}, {'U', true, 0, true, true},  {' ', true, 2, true, false},
        {' ', true, 0, false, false},
    };
    for (const Case& c : cases) {
        TPSObj o;
        o.OArt = c.art;
        o.InternObj = c.intern;
        o.Used = c.used;
        // One program line is enough to count as having lines.
        if (c.lines) o.Pgm << "-&X:=1";
        EXPECT_EQ(ListedAsMacro(o), c.listed) << c.art << " " << c.lines;
    }
}

// Only the whole words "init" and "end", in any letter case, become upper case with a leading "*";
// "Initial" stays as it is. Blanks become "_".
TEST(ObjectNames, StartStopMacrosMarked) {
    EXPECT_EQ(NewMacroCodeName("init"), "*INIT");
    EXPECT_EQ(NewMacroCodeName("End"), "*END");
    EXPECT_EQ(NewMacroCodeName("Licht aus"), "Licht_aus");
    EXPECT_EQ(NewMacroCodeName("Initial"), "Initial");
}

// CheckPassword reads the global EinstData, so this first check must run before slot 0 holds a
// master password.
TEST(Passwords, MasterSlotsAndWrongEntries) {
    EXPECT_TRUE(CheckPassword("irgendwas").admin);  // no master: the administrator sets one up
    EinstData.UserPassword[0] = "Chef";
    EinstData.UserPassword[1] = "gast";
    // Slots 1 and 3 share "gast"; the expected 0x84 rather than 0x10 | 0x84 = 0x94 shows that
    // masks are not combined.
    EinstData.UserMask[1] = 0x10;
    EinstData.UserPassword[3] = "gast";
    EinstData.UserMask[3] = 0x84;
    struct Case {
        const char* entry;
        bool admin;
        bool wrong;
        uint32_t rights;
    } cases[] = {
        {"Chef", true, false, 0},
        {"chef", false, true, Rights::Everything},  // letter case counts
        {"gast", false, false, 0x84},               // the last matching slot wins
        {"nix", false, true, Rights::Everything},
    };
    for (const Case& c : cases) {
        const TPasswordCheck r = CheckPassword(c.entry);
        EXPECT_EQ(r.admin, c.admin) << c.entry;
        EXPECT_EQ(r.wrong, c.wrong) << c.entry;
        // Rights are compared only for non-admin results.
        if (!c.admin) {
            EXPECT_EQ(r.rights, c.rights) << c.entry;
        }
    }
    // StoredPassword trims the entry and keeps at most ten characters: "geheim12345" has eleven
    // and becomes "geheim1234".
    EXPECT_EQ(StoredPassword("  geheim12345  "), "geheim1234");
}

}  // namespace
