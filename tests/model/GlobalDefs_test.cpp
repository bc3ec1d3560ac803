/*
 * Exercises the saving and loading of user type definitions and LAN units through SaveGlobalDefs
 * and LoadGlobalDefs, each test in its own folder with a program and a data subfolder under the
 * test root. The fixture's restart clears the model and sets the folders again, so a load after it
 * sees only what the file holds. The tests check the written bytes (header, shifted lines,
 * owner-only permissions), the reader's tolerance of plain, hand-written or marked files, and how
 * a copy found in the program folder is taken over once.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "model/GlobalDefs.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ProjectFormat.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"

namespace {

// A file that cannot be opened reads as an empty array, so a missing file fails the comparison
// instead of stopping the test.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The definition is listed under the text before its first ";", so "Tor;1Z:zu;..." is keyed "Tor".
void addDef(TStrObjList& list, const QString& text, uint8_t kind) {
    auto def = std::make_shared<TStrObj>();
    def->Text = text;
    def->Kind = kind;
    list.AddObject(text.section(u';', 0, 0), def);
}

// The unit is listed under the key LanUnitKey builds from it; after a load that key reads as
// index, name, bracketed address and type, without the password.
void addUnit(int index, const QString& name, const QString& ip, const QString& type,
             const QString& password) {
    auto unit = std::make_shared<TSimpleClient>();
    unit->Index = static_cast<int16_t>(index);
    unit->Name = name;
    unit->IPAddress = ip;
    unit->Info = type;
    unit->Password = password;
    WLIFList.AddObject(LanUnitKey(*unit), unit);
}

class GlobalDefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A folder per test, removed first so files of an earlier run cannot leak into this one.
        root = TestRoot() + "/gld_" + name;
        QDir(root).removeRecursively();
        QDir().mkpath(root + "/prog");
        QDir().mkpath(root + "/data");
        restart();
    }
    // The program started afresh in the same installation: the model at its start state, the
    // folders and the build's defaults as before.
    void restart() {
        ResetModelGlobals();
        InitSystemDefaults();
        SetProgramDir(root + "/prog");
        // The trailing "/" is needed because dataFile appends the base name directly.
        DataDir = root + "/data/";
        ScrambleFiles = true;
    }
    void TearDown() override { ResetModelGlobals(); }
    QString dataFile() const { return DataDir + BaseName + ".GLD"; }
    QString root;
};

TEST_F(GlobalDefsTest, UserTypesAndLanUnitsSurviveSaveAndLoad) {
    addDef(TypDefList, "Schalter;1Z:aus;1V:0;2Z:an;2V:1", 1);
    addDef(TypDefList, "Tor;1Z:zu;1V:0;2Z:offen;2V:1", 2);
    addDef(TypDefBList, "Tor;1B:Btor_zu.bmp;2B:Btor_auf.bmp", 2);
    addUnit(3, "Garage", "192.168.1.40", "WLAN", "pa&ss wört");
    addUnit(1, "Keller", "10.0.0.2", "LAN", "");
    SaveGlobalDefs();

    const QByteArray file = readBytes(dataFile());
    EXPECT_TRUE(file.startsWith(".@V=TKVS200\r\n"));
    // With ScrambleFiles on, the header stays readable while a unit's name must not appear
    // anywhere in the bytes.
    EXPECT_FALSE(file.contains("Garage"));
    // The file holds unit passwords, so group and others get no read permission.
    EXPECT_EQ(QFile::permissions(dataFile()) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    restart();
    // "Schalter" is listed before the load, so a count of 2 shows the file added "Tor" alone.
    addDef(TypDefList, "Schalter;1Z:aus;1V:0;2Z:an;2V:1", 1);
    LoadGlobalDefs();
    ASSERT_EQ(TypDefList.Count(), 2);  // the built-in type is not written, so not doubled
    EXPECT_EQ(TypDefList.Strings(1), "Tor");
    EXPECT_EQ(TypDefList.Objects(1)->Kind, 2);
    EXPECT_EQ(TypDefBList.Objects(0)->Text, "Tor;1B:Btor_zu.bmp;2B:Btor_auf.bmp");
    ASSERT_EQ(WLIFList.Count(), 2);
    // Unit 3 was added before unit 1 and still comes first: the list keeps its saved order, not
    // index order.
    EXPECT_EQ(WLIFList.Strings(0), "3:Garage [ 192.168.1.40 ],WLAN");
    const TSimpleClient& g = *WLIFList.Objects(0);
    EXPECT_EQ(g.Index, 3);
    EXPECT_EQ(g.Name, "Garage");
    EXPECT_EQ(g.IPAddress, "192.168.1.40");
    EXPECT_EQ(g.Info, "WLAN");
    EXPECT_EQ(g.Password, "pa&ss wört");
    // The connection state is not stored; a loaded unit starts unconnected.
    EXPECT_FALSE(g.Connected);
    EXPECT_EQ(WLIFList.Objects(1)->Password, "");
}

TEST_F(GlobalDefsTest, EmptyInstallationWritesTwoLines) {
    SaveGlobalDefs();
    QByteArray line = "@TypDefs";
    // ShiftGlobalDefsLine changes the array in place; with no units the file holds only the header
    // and this shifted section line.
    ShiftGlobalDefsLine(line, +1);
    EXPECT_EQ(readBytes(dataFile()), ".@V=TKVS200\r\n" + line + "\r\n");
}

TEST_F(GlobalDefsTest, ShiftNeverWritesALineEnd) {
    QByteArray all;
    // Every byte a line may hold, tab and 32 to 255: no shifted byte may become CR or LF, or the
    // reader would split the line, and shifting back by -1 must restore each one.
    for (int b = 0; b < 256; ++b)
        if (b == 9 || b >= 32) all += static_cast<char>(b);
    QByteArray shifted = all;
    ShiftGlobalDefsLine(shifted, +1);
    EXPECT_FALSE(shifted.contains('\n'));
    EXPECT_FALSE(shifted.contains('\r'));
    ShiftGlobalDefsLine(shifted, -1);
    EXPECT_EQ(shifted, all);
}

TEST_F(GlobalDefsTest, ReaderTolerances) {
    QFile f(dataFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A plain file: its header matches nothing, bad units are skipped and the rest is read.
    f.write(ToAnsi(QStringLiteral(
        "@V=TKVS200\r\n@TypDefs\r\n   TypDef=Tor;1Z:zu\r\nTypDef=Tor;1Z:doppelt\r\n"
        "@WLIFList\r\n WLIF=x:Kaputt [ 1.2.3.4 ],LAN&pw\r\n WLIF=ohne Doppelpunkt\r\n"
        " WLIF=4:Ohne Klammern,LAN&pw\r\n WLIF=5:[ 1.1.1.1 ],LAN&a&b\r\n"
        " WLIF=6:Haus [ 2.2.2.2 ]\r\n WLIF=7:Garage[192.0.2.2],LAN&pw\r\n")));
    f.close();
    LoadGlobalDefs();
    // Only the first "Tor" line is kept; the later one of the same name is dropped.
    ASSERT_EQ(TypDefList.Count(), 1);
    EXPECT_EQ(TypDefList.Objects(0)->Text, "Tor;1Z:zu");
    // Of seven unit lines three survive: those with "x" as index, without a colon and without
    // brackets are skipped; unit 5 keeps an empty name and splits its password at the first "&"
    // only, giving "a&b"; unit 6 has no type.
    ASSERT_EQ(WLIFList.Count(), 3);
    const TSimpleClient& noName = *WLIFList.Objects(0);
    EXPECT_EQ(noName.Name, "");
    EXPECT_EQ(noName.IPAddress, "1.1.1.1");
    EXPECT_EQ(noName.Password, "a&b");
    EXPECT_EQ(WLIFList.Strings(0), "5:[ 1.1.1.1 ],LAN");
    EXPECT_EQ(WLIFList.Objects(1)->Name, "Haus");
    EXPECT_EQ(WLIFList.Objects(1)->Info, "");
    // Written by hand without the blanks: nothing of the name or address is lost.
    EXPECT_EQ(WLIFList.Objects(2)->Name, "Garage");
    EXPECT_EQ(WLIFList.Objects(2)->IPAddress, "192.0.2.2");
    EXPECT_EQ(WLIFList.Objects(2)->Info, "LAN");
}

// A byte order mark before the header of a plain file, as an editor puts there: the file is read
// as plain, its lines as UTF-8 where they are valid and as Windows-1252 otherwise.
TEST_F(GlobalDefsTest, AByteOrderMarkBeforeThePlainHeaderLosesNothing) {
    const QString body = QString::fromUtf8(
        "@TypDefs\r\n TypDef=Tür;1Z:zu;1V:0\r\n@WLIFList\r\n WLIF=2:Gäste [ 1.2.3.4 "
        "],LAN&wört\r\n");
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        restart();
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The header after the mark lacks the leading "." of a written file, so the file is read
        // as plain.
        f.write("\xEF\xBB\xBF@V=TKVS200\r\n" + (utf8 ? body.toUtf8() : ToAnsi(body)));
        f.close();
        LoadGlobalDefs();
        ASSERT_EQ(TypDefList.Count(), 1);
        EXPECT_EQ(TypDefList.Objects(0)->Text, QString::fromUtf8("Tür;1Z:zu;1V:0"));
        ASSERT_EQ(WLIFList.Count(), 1);
        EXPECT_EQ(WLIFList.Objects(0)->Name, QString::fromUtf8("Gäste"));
        EXPECT_EQ(WLIFList.Objects(0)->Password, QString::fromUtf8("wört"));
    }
}

// A unit line without a unit type: its password stays out of the key, so that no save adds an
// "&" to it and the unit reads back the same after any number of saves.
TEST_F(GlobalDefsTest, PasswordWithoutUnitTypeStaysOutOfTheKey) {
    QFile f(dataFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("@V=TKVS200\r\n@WLIFList\r\n WLIF=6:Haus [ 2.2.2.2 ]&geheim\r\n");
    f.close();
    // Restart after each save, so every round's load reads only what the previous save wrote.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        LoadGlobalDefs();
        ASSERT_EQ(WLIFList.Count(), 1);
        EXPECT_EQ(WLIFList.Strings(0), "6:Haus [ 2.2.2.2 ]");
        EXPECT_EQ(WLIFList.Objects(0)->Password, "geheim");
        EXPECT_EQ(WLIFList.Objects(0)->Info, "");
        SaveGlobalDefs();
        restart();
    }
}

TEST_F(GlobalDefsTest, ProgramFolderCopyIsReadOnce) {
    addDef(TypDefList, "Vorgabe;1Z:a", 2);
    SaveGlobalDefs();
    // The file is moved away, so the data folder holds no definitions file when the load runs.
    ASSERT_TRUE(QFile::rename(dataFile(), ProgramDir + BaseName + ".GLD"));
    restart();
    LoadGlobalDefs();
    EXPECT_EQ(TypDefList.IndexOf("Vorgabe"), 0);
    EXPECT_FALSE(QFile::exists(ProgramDir + BaseName + ".GLD"));
    // From the next exit on the definitions live in the data folder.
    SaveGlobalDefs();
    restart();
    LoadGlobalDefs();
    EXPECT_EQ(TypDefList.IndexOf("Vorgabe"), 0);
}

TEST_F(GlobalDefsTest, ReadOnlyProgramFolderCopyDoesNotOverrideTheUsersFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    addDef(TypDefList, "Eigen;1Z:a", 2);
    SaveGlobalDefs();
    restart();
    addDef(TypDefList, "Vorgabe;1Z:a", 2);
    const QString copy = ProgramDir + BaseName + ".GLD";
    // The "Vorgabe" file is written through another data folder and then moved into the program
    // folder.
    DataDir = root + "/other/";
    QDir().mkpath(DataDir);
    SaveGlobalDefs();
    ASSERT_TRUE(QFile::rename(dataFile(), copy));
    DataDir = root + "/data/";
    // A read-only program folder keeps the copy from being removed there.
    QFile::setPermissions(root + "/prog", QFile::ReadOwner | QFile::ExeOwner);
    restart();
    LoadGlobalDefs();
    // Write permission comes back before the checks, so the next SetUp can still remove the
    // folder.
    QFile::setPermissions(root + "/prog", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(TypDefList.IndexOf("Eigen"), 0);
    EXPECT_EQ(TypDefList.IndexOf("Vorgabe"), -1);
    EXPECT_TRUE(QFile::exists(copy));
}

}  // namespace
