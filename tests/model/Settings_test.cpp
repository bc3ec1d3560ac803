#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "model/IniFile.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/RegistryEx.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"

namespace {

QSettings rawStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Talverk", "Vesmaro");
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        ResetModelGlobals();
        InitSystemDefaults();
        QSettings s = rawStore();
        s.clear();
        s.sync();
        SetProgramDir(programDir.path());
    }
    void TearDown() override { ResetModelGlobals(); }

    void writeSeed(const QByteArray& text) {
        QFile f(IniSeedFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray seedBytes() {
        QFile f(IniSeedFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir programDir;
};

// A damaged settings file: a line that cannot be read (an unclosed quote, junk, random bytes)
// is passed over alone, logged and told once; the lines around it count; and the damaged file
// is kept beside the new one before it is written over.
TEST_F(SettingsStore, DamagedFileKeepsItsReadableLinesAndACopy) {
    QByteArray random(4096, Qt::Uninitialized);
    uint32_t seed = 12345;
    for (char& c : random) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    struct Case {
        const char* what;
        QByteArray bytes;
        int contid;  // what the readable lines give
        QString dirdat;
    };
    const Case cases[] = {
        {"unclosed quote", "[INITALL]\nCOMNAM=\"/dev/pts/1\nCONTID=125\nDIRDAT=\"/srv/daten\"\n",
         125, "/srv/daten"},
        {"junk line", "[INITALL]\nCONTID=10\n\x01\x02 kaputt\nDIRDAT=/srv/x\n", 10, "/srv/x"},
        {"random bytes", random, 2, ""},
        {"quote in a name", "[INITALL]\nCOM\"NAM=/dev/pts/1\nCONTID=125\nDIRDAT=\"/srv/daten\"\n",
         125, "/srv/daten"},
        {"quote in a section line",
         "[INITALL]\nCONTID=125\n[EM\"AIL]\nMailUser=haus\n[INITALL]\nDIRDAT=/srv/daten\n", 125,
         "/srv/daten"},
        // Its line end lost, a section line joins the value before it: what stood under it
        // must not count for the section above.
        {"section line joined to the value before",
         "[INITALL]\nCONTID=125\nDIRDAT=\"/srv/daten\"=[EMAIL]\nCONTID=77\nMailUser=haus\n", 125,
         ""},
        {"backslash at a line end",
         "[INITALL]\nCOMNAM=/dev/pts/1\\\r\nCONTID=125\nDIRDAT=/srv/daten\\\nX=1\n", 125, ""},
    };
    const QString file = rawStore().fileName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetModelGlobals();
        TestPort().Boxes.clear();
        QFile::remove(file + ".beschaedigt");
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        LoadSettings();
        EXPECT_EQ(ESInfo.CONTID, c.contid);
        EXPECT_EQ(EinstData.DIRDAT, c.dirdat);
        EXPECT_TRUE(ESInfo.COMNAM.isEmpty());
        ASSERT_EQ(TestPort().Boxes.size(), 1);
        EXPECT_TRUE(TestPort().Boxes[0].text.startsWith("Die Einstellungsdatei " + file +
                                                        " ist beschädigt"));
        EXPECT_FALSE(MessageLines().filter("übergangen").isEmpty());
        QFile copy(file + ".beschaedigt");
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.bytes);
        EXPECT_EQ(copy.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        // Written once whole, the file reads cleanly: no second word.
        ASSERT_TRUE(SaveSettings());
        TestPort().Boxes.clear();
        ResetModelGlobals();
        LoadSettings();
        EXPECT_TRUE(TestPort().Boxes.isEmpty());
        EXPECT_EQ(ESInfo.CONTID, c.contid);
    }
}

// A value of a settings file as the program wrote it: its line (from 0), the line of its section,
// and what the store reads for it.
struct StoredValue {
    int line;
    int sectionLine;
    QString section, name, text;
};

// The values of a clean settings file in `clean`, read through the store.
QList<StoredValue> storedValues(const QByteArray& clean, QStringList& sections) {
    QList<StoredValue> stored;
    const TRegistryEx reg;
    EXPECT_TRUE(reg.UnreadLines().isEmpty());
    int sectionLine = -1;
    const QList<QByteArray> lines = clean.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith('[')) {
            sectionLine = i;
            sections << QString::fromLatin1(line.mid(1, line.indexOf(']') - 1));
        } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
            TRegistryEx r;
            EXPECT_TRUE(r.OpenKey(sections.last(), false));
            const QString name = QString::fromLatin1(line.left(eq));
            stored.append({i, sectionLine, sections.last(), name, r.ReadRaw(name).value_or("")});
        }
    }
    return stored;
}

// Writes the settings file so that the settings library reads it anew.
void writeSettingsFile(const QString& file, const QByteArray& bytes) {
    static int stamp = 0;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.flush();
    // The library keeps a file it has read while size and time stay the same.
    ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000 + ++stamp),
                              QFileDevice::FileModificationTime));
}

// Settings files the program must read whole, with nothing reported: as older versions wrote
// them (values without quotes, brackets in a value), as an editor saves them (a byte order mark,
// CRLF) and with a section twice.
TEST_F(SettingsStore, OlderAndEditedFilesReadWhole) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"byte order mark",
         "\xEF\xBB\xBF[INITALL]\r\nCONTID=125\r\nDIRDAT=\"/srv/daten\"\r\n"
         "[EMAIL]\r\nSubOK=\"[Licht an]\"\r\nMailUser=haus\r\n"},
        {"older unquoted values",
         "[INITALL]\nCONTID=125\nDIRDAT=/srv/daten\n"
         "[EMAIL]\nSubOK=[Licht an]\nMailUser=haus\n"},
        {"one letter before brackets",
         "[INITALL]\nCONTID=125\nDIRDAT=/srv/daten\n"
         "[EMAIL]\nSubOK=X[Licht an]\nMailUser=haus\n"},
        {"a word before brackets",
         "[INITALL]\nCONTID=125\nDIRDAT=/srv/daten\n"
         "[EMAIL]\nSubOK=a [Licht an]\nMailUser=haus\n"},
        {"comments with brackets",
         "; Einstellungen [alt]\n[INITALL]\n# Zentrale [USB]\nCONTID=125\nDIRDAT=/srv/daten\n"
         "[EMAIL]\n; siehe [Hilfe] unten\nSubOK=\"[Licht an]\"\nMailUser=haus\n"},
        {"a section twice",
         "[EMAIL]\nSubOK=\"[Licht an]\"\n[INITALL]\nCONTID=125\n"
         "[EMAIL]\nMailUser=haus\n[INITALL]\nDIRDAT=/srv/daten\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(QFileInfo(rawStore().fileName()).absolutePath());
        writeSettingsFile(rawStore().fileName(), c.bytes);
        TRegistryEx reg;
        EXPECT_EQ(reg.UnreadLines(), QStringList());
        EXPECT_TRUE(reg.OpenKey("INITALL", false));
        EXPECT_EQ(reg.ReadRaw("CONTID").value_or("(fehlt)"), "125");
        EXPECT_EQ(reg.ReadRaw("DIRDAT").value_or("(fehlt)"), "/srv/daten");
        EXPECT_TRUE(reg.OpenKey("EMAIL", false));
        EXPECT_TRUE(reg.ReadRaw("SubOK").value_or("").endsWith("[Licht an]"));
        EXPECT_EQ(reg.ReadRaw("MailUser").value_or("(fehlt)"), "haus");
    }
}

TEST_F(SettingsStore, SeedWithAByteOrderMarkOrCommentsWithBracketsIsReadWhole) {
    for (const QByteArray& seed : {
             QByteArray("\xEF\xBB\xBF[INITALL]\r\nFIRSTRUN=1\r\nCONTID=125\r\n"),
             QByteArray("[INITALL]\r\nFIRSTRUN=1\r\n; Zentrale [USB]\r\nCONTID=125\r\n"),
         }) {
        SCOPED_TRACE(seed.toStdString());
        ESInfo.CONTID = 0;
        ClearMessages();
        writeSeed(seed);
        ASSERT_TRUE(LoadIniSeed());
        EXPECT_EQ(ESInfo.CONTID, 125);
        EXPECT_TRUE(MessageLines().filter("übergangen").isEmpty());
    }
}

void fillSomeSettings() {
    EinstData.DIRDAT = "/srv/meine daten";
    EinstData.IRTRANSDEVS = "tv [10.0.0.7];radio [10.0.0.8];";
    ESInfo.COMNAM = "/dev/ttyUSB0";
    AstroData.PLZ = "Bad \"Ort\"";
    MailData.MailPassw = "ge;heim=\\";
    MailData.SubOK = "Licht an";
    USBDevNam = "Zentrale [USB]";
}

// Damage at every position of a settings file as the program writes it: whatever byte is put
// in, every value on another line still reads as it was, in its own section. Only the values
// under a damaged section line may be missing (they belong to no known section then).
TEST_F(SettingsStore, DamageAnywhereLosesOnlyTheDamagedLine) {
    fillSomeSettings();
    ASSERT_TRUE(SaveSettings());
    const QString file = rawStore().fileName();
    // Every section line and blank line of the file, and a few values of each kind (quotes,
    // escapes, ";", "[", blanks, numbers, empty): the whole file takes too long for every byte.
    const QList<QByteArray> kept = {
        "GEOLANG=", "PLZ=",         "NAME=",   "MailPassw=", "SubOK=", "MailUser=", "WIDTH=",
        "DIRDAT=",  "IRTRANSDEVS=", "COMNAM=", "MAIN=",      "RATE=",  "STDHC="};
    QByteArray clean;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n')) {
            const bool keep = line.isEmpty() || line.startsWith('[') ||
                              std::any_of(kept.begin(), kept.end(),
                                          [&](const QByteArray& k) { return line.startsWith(k); });
            if (keep) clean += line + '\n';
        }
        clean.chop(1);
    }
    writeSettingsFile(file, clean);
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    ASSERT_EQ(stored.size(), kept.size());

    for (const char damage : {'"', '\\', '\r', ';', '['}) {
        for (qsizetype at = 0; at <= clean.size(); ++at) {
            QByteArray bytes = clean;
            bytes.insert(at, damage);
            const int damagedLine = static_cast<int>(clean.left(at).count('\n'));
            writeSettingsFile(file, bytes);
            TRegistryEx reg;
            for (const StoredValue& v : stored) {
                if (v.line == damagedLine) continue;
                SCOPED_TRACE(QStringLiteral("byte %1 at %2: %3\\%4")
                                 .arg(int(damage))
                                 .arg(at)
                                 .arg(v.section, v.name)
                                 .toStdString());
                const bool mayBeGone = v.sectionLine == damagedLine;
                std::optional<QString> text;
                if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
                if (!mayBeGone || text) {
                    ASSERT_EQ(text.value_or("(fehlt)"), v.text);
                }
                // Never read as a value of the section before its own.
                const qsizetype own = sections.indexOf(v.section);
                if (own > 0 && reg.OpenKey(sections[own - 1], false)) {
                    ASSERT_FALSE(reg.ReadRaw(v.name)) << sections[own - 1].toStdString();
                }
            }
        }
    }
}

// Every section line of a whole settings file damaged at every position, by every kind of
// damage (a byte put in, changed or taken out; a byte with its top bit set, "=", a quote, a
// letter, ";", a carriage return; the line end lost, so that the line joins the next): a value
// below it is read in its own section as it was, or it is missing from every section and its
// line is among the lines reported. It never counts for another section.
TEST_F(SettingsStore, DamagedSectionLinesNeverMoveTheirValues) {
    fillSomeSettings();
    ASSERT_TRUE(SaveSettings());
    const QString file = rawStore().fileName();
    QByteArray clean;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        clean = f.readAll();
    }
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    ASSERT_GT(stored.size(), 60);
    ASSERT_EQ(sections.size(), 8);
    // Where a name stands in one section only, finding it in another shows a moved value.
    QMultiHash<QString, QString> sectionsOf;
    for (const StoredValue& v : stored) sectionsOf.insert(v.name.toUpper(), v.section);

    struct Damage {
        qsizetype at;
        int removed;     // bytes taken out at `at`
        QByteArray put;  // bytes put in their place
    };
    QList<Damage> damages;
    qsizetype lineStart = 0;
    for (const QByteArray& line : clean.split('\n')) {
        const qsizetype lineEnd = lineStart + line.size();  // its "\n"
        if (line.startsWith('[')) {
            for (qsizetype at = lineStart; at <= lineEnd && at < clean.size(); ++at) {
                damages.append({at, 1, {}});
                for (const char b : {'\xC9', '=', '"', 'X', ';', '\r'}) {
                    damages.append({at, 1, QByteArray(1, b)});
                    damages.append({at, 0, QByteArray(1, b)});
                }
            }
        }
        lineStart = lineEnd + 1;
    }

    QList<qsizetype> lineStarts = {0};
    for (qsizetype nl = clean.indexOf('\n'); nl >= 0; nl = clean.indexOf('\n', nl + 1))
        lineStarts << nl + 1;
    for (const Damage& d : damages) {
        QByteArray bytes = clean;
        bytes.replace(d.at, d.removed, d.put);
        writeSettingsFile(file, bytes);
        const int damagedLine = static_cast<int>(clean.left(d.at).count('\n'));
        // The line end of the section line taken out or changed: the next line joins it.
        const bool joined = d.removed == 1 && clean.at(d.at) == '\n';
        TRegistryEx reg;
        QSet<int> reported;  // line numbers from 1 in the damaged file
        for (const QString& line : reg.UnreadLines())
            reported.insert(line.section(u':', 0, 0).toInt());
        for (const StoredValue& v : stored) {
            if (v.line == damagedLine || (joined && v.line == damagedLine + 1)) continue;
            SCOPED_TRACE(QStringLiteral("%1 byte(s) at %2 become \"%3\": %4\\%5")
                             .arg(d.removed)
                             .arg(d.at)
                             .arg(QString::fromLatin1(d.put.toPercentEncoding()), v.section, v.name)
                             .toStdString());
            std::optional<QString> text;
            if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
            if (text) {
                ASSERT_EQ(*text, v.text);
            } else {
                // Missing only below the damaged section line, and then reported.
                ASSERT_EQ(v.sectionLine, damagedLine);
                const int lineNo = v.line + 1 - (joined ? 1 : 0);
                ASSERT_TRUE(reported.contains(lineNo)) << "line " << lineNo << " not reported";
            }
            if (sectionsOf.count(v.name.toUpper()) != 1) continue;
            for (const QString& other : sections) {
                if (other == v.section || !reg.OpenKey(other, false)) continue;
                ASSERT_FALSE(reg.ReadRaw(v.name)) << "read under " << other.toStdString();
            }
        }
    }
}

TEST_F(SettingsStore, EmptyStoreGivesDefaultsAndWritesRelease) {
    LoadSettings();

    EXPECT_EQ(EinstData.WLHOSTPT, -1);
    EXPECT_EQ(EinstData.IRTRANSPT, 21000);
    EXPECT_EQ(EinstData.IRTRANSPTE, 20999);
    EXPECT_EQ(ESInfo.CONTID, 2);
    EXPECT_TRUE(EinstData.HIDEUNOBJ);
    EXPECT_TRUE(EinstData.SHOWHINT);
    EXPECT_TRUE(EinstData.MAINF);
    EXPECT_TRUE(EinstData.CODELAN);
    EXPECT_TRUE(EinstData.EXECTOOLW);
    EXPECT_FALSE(EinstData.WRITEMSGFILE);
    EXPECT_EQ(EinstData.MWTOP, -1);
    EXPECT_EQ(USBIndex, -1);
    EXPECT_EQ(EinstData.MAIN, 0);
    EXPECT_DOUBLE_EQ(AstroData.GeoLangDeg, 10.5);
    EXPECT_DOUBLE_EQ(AstroData.GeoBreitDeg, 51.5);
    EXPECT_EQ(MailData.POPPort, 110);
    EXPECT_EQ(MailData.SMTPPort, 25);
    EXPECT_TRUE(MailData.SMTPAuthD);
    EXPECT_EQ(ExeWin.WIDTH, 540);
    EXPECT_EQ(ExeWin.HEIGHT, 380);
    EXPECT_EQ(ExeWin.TOP, 100);
    EXPECT_EQ(ExeWin.LEFT, 100);
    EXPECT_EQ(EinstData.EditFontName, "Courier New");
    EXPECT_EQ(EinstData.EditFontSize, 10);
    EXPECT_EQ(SpeechData.VOLUME, 100);
    EXPECT_EQ(SpeechData.RATE, 1);
    EXPECT_EQ(K8055TIC, 5);
    // Absent house code: a fresh random one below 32000, never 0.
    EXPECT_GT(EinstData.STDHC, 0);
    EXPECT_LT(EinstData.STDHC, 32000);
    // Both fetch times "0": the window ends at 23:59.
    EXPECT_DOUBLE_EQ(MailData.StZt, 0);
    EXPECT_DOUBLE_EQ(MailData.EndZt, 0.999306);
    // The default folders lie in the user's data folder, never in the program's (a new build or
    // a read-only install would lose or refuse the user's files there).
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/";
    EXPECT_EQ(DataDir, user + "SPG/");
    EXPECT_EQ(BmpDir, user + "BMP/");
    EXPECT_FALSE(DataDir.startsWith(ProgramDir));
    EXPECT_TRUE(ProjectFile.isEmpty());

    QSettings s = rawStore();
    EXPECT_TRUE(s.childGroups().contains("INITALL"));
    EXPECT_EQ(s.value("INITALL/REL").toString(), "2.0 / 100108");
    EXPECT_TRUE(IniSeedFileName().endsWith("/ZVK6XXPC.INI"));
}

TEST_F(SettingsStore, EverySectionRoundTrips) {
    EinstData.DIRBMP = "/srv/bilder";
    EinstData.DIRDAT = "/srv/daten";
    EinstData.PAINTPATH = "/usr/bin/gimp";
    EinstData.IRTRANSDEVS = "tv,radio;C:\\ir\\codes";
    EinstData.WLHOSTIP = "192.168.1.10";
    EinstData.WLHOSTPT = 9099;
    EinstData.IRTRANSHOSTIP = "10.0.0.5";
    EinstData.IRTRANSPT = 21001;
    EinstData.IRTRANSPTE = 21002;
    ESInfo.COMNAM = "/dev/ttyUSB0";
    ESInfo.CONTID = 125;
    EinstData.STARTLASTPGM = true;
    EinstData.HIDEUNOBJ = false;
    EinstData.SHOWHINT = false;
    EinstData.WRITEMSGFILE = true;
    EinstData.CODELAN = false;
    EinstData.TIMEAC = true;
    EinstData.IWTOP = 11;
    EinstData.PWLEFT = 66;
    OperatingHours = 1234;
    USBIndex = 2;
    USBDevNam = "ZVK 640 PC";
    EinstData.MAIN = 1;
    AstroData.PLZ = "Bonn";
    AstroData.GeoLangDeg = 7.1;
    AstroData.GeoBreitDeg = 50.7;
    AstroData.SUNRISEK = 30;
    AstroData.SUNSETK = -15;
    AstroData.SUNRISEZ1 = "06:00:00";
    AstroData.SUNSETZ2 = "21:30:00";
    MailData.RASCon = "T-Online";
    MailData.MailUser = "haus";
    MailData.MailPassw = "geheim";
    MailData.POP3 = "pop.example.org";
    MailData.POPPort = 995;
    MailData.SMTP = "smtp.example.org";
    MailData.SMTPPort = 587;
    MailData.SMTPAcc = "haus-smtp";
    MailData.SMTPPassw = "noch geheimer";
    MailData.MailAdr = "haus@example.org";
    MailData.SndAdrOK = "ich@example.org";
    MailData.SubOK = "Befehl";
    MailData.ConMode = 1;
    MailData.RCVMail = true;
    MailData.SMTPAuth = true;
    MailData.SMTPAuthD = false;
    MailData.Days = 127;
    MailData.Interv = 15;
    MailData.ConTO = 60;
    MailData.StZt = 0.25;
    MailData.EndZt = 0.75;
    ExeWin = TExeWin{800, 600, 20, 30, 0, true};
    EinstData.EditFontName = "DejaVu Sans Mono";
    EinstData.EditFontSize = 12;
    EinstData.EditFontColor = 0x0000FF;
    SpeechData = TSpeechData{2, 80, 3};
    EinstData.STDHC = 0x1234;
    K8055TIC = 7;
    ProjectFile = programDir.filePath("Haus.SPG");
    QFile(ProjectFile).open(QIODevice::WriteOnly);

    ASSERT_TRUE(SaveSettings());
    ResetSettings();
    ProjectFile.clear();
    LoadSettings();

    EXPECT_EQ(EinstData.DIRBMP, "/srv/bilder");
    EXPECT_EQ(BmpDir, "/srv/bilder/");
    EXPECT_EQ(DataDir, "/srv/daten/");
    EXPECT_EQ(EinstData.PAINTPATH, "/usr/bin/gimp");
    EXPECT_EQ(EinstData.IRTRANSDEVS, "tv,radio;C:\\ir\\codes");
    EXPECT_EQ(EinstData.WLHOSTIP, "192.168.1.10");
    EXPECT_EQ(EinstData.WLHOSTPT, 9099);
    EXPECT_EQ(EinstData.IRTRANSHOSTIP, "10.0.0.5");
    EXPECT_EQ(EinstData.IRTRANSPT, 21001);
    EXPECT_EQ(EinstData.IRTRANSPTE, 21002);
    EXPECT_EQ(ESInfo.COMNAM, "/dev/ttyUSB0");
    EXPECT_EQ(ESInfo.CONTID, 125);
    EXPECT_TRUE(EinstData.STARTLASTPGM);
    EXPECT_FALSE(EinstData.HIDEUNOBJ);
    EXPECT_FALSE(EinstData.SHOWHINT);
    EXPECT_TRUE(EinstData.WRITEMSGFILE);
    EXPECT_FALSE(EinstData.CODELAN);
    EXPECT_TRUE(EinstData.TIMEAC);
    EXPECT_EQ(EinstData.IWTOP, 11);
    EXPECT_EQ(EinstData.PWLEFT, 66);
    EXPECT_EQ(OperatingHours, 1234);
    EXPECT_EQ(USBIndex, 2);
    EXPECT_EQ(USBDevNam, "ZVK 640 PC");
    EXPECT_EQ(EinstData.MAIN, 1);
    EXPECT_EQ(AstroData.PLZ, "Bonn");
    EXPECT_DOUBLE_EQ(AstroData.GeoLangDeg, 7.1);
    EXPECT_DOUBLE_EQ(AstroData.GeoBreitDeg, 50.7);
    EXPECT_EQ(AstroData.SUNRISEK, 30);
    EXPECT_EQ(AstroData.SUNSETK, -15);
    EXPECT_EQ(AstroData.SUNRISEZ1, "06:00:00");
    EXPECT_EQ(AstroData.SUNRISEZ2, "");
    EXPECT_EQ(AstroData.SUNSETZ2, "21:30:00");
    EXPECT_EQ(MailData.RASCon, "T-Online");
    EXPECT_EQ(MailData.MailUser, "haus");
    EXPECT_EQ(MailData.MailPassw, "geheim");
    EXPECT_EQ(MailData.POP3, "pop.example.org");
    EXPECT_EQ(MailData.POPPort, 995);
    EXPECT_EQ(MailData.SMTP, "smtp.example.org");
    EXPECT_EQ(MailData.SMTPPort, 587);
    EXPECT_EQ(MailData.SMTPAcc, "haus-smtp");
    EXPECT_EQ(MailData.SMTPPassw, "noch geheimer");
    EXPECT_EQ(MailData.MailAdr, "haus@example.org");
    EXPECT_EQ(MailData.SndAdrOK, "ich@example.org");
    EXPECT_EQ(MailData.SubOK, "Befehl");
    EXPECT_EQ(MailData.ConMode, 1);
    EXPECT_TRUE(MailData.RCVMail);
    EXPECT_TRUE(MailData.SMTPAuth);
    EXPECT_FALSE(MailData.SMTPAuthD);
    EXPECT_EQ(MailData.Days, 127);
    EXPECT_EQ(MailData.Interv, 15);
    EXPECT_EQ(MailData.ConTO, 60);
    EXPECT_DOUBLE_EQ(MailData.StZt, 0.25);
    EXPECT_DOUBLE_EQ(MailData.EndZt, 0.75);
    EXPECT_EQ(ExeWin.WIDTH, 800);
    EXPECT_EQ(ExeWin.HEIGHT, 600);
    EXPECT_EQ(ExeWin.TOP, 20);
    EXPECT_EQ(ExeWin.LEFT, 30);
    EXPECT_TRUE(ExeWin.FULL);
    EXPECT_EQ(EinstData.EditFontName, "DejaVu Sans Mono");
    EXPECT_EQ(EinstData.EditFontSize, 12);
    EXPECT_EQ(EinstData.EditFontColor, 0x0000FF);
    EXPECT_EQ(SpeechData.SPKIDX, 2);
    EXPECT_EQ(SpeechData.VOLUME, 80);
    EXPECT_EQ(SpeechData.RATE, 3);
    EXPECT_EQ(EinstData.STDHC, 0x1234);
    EXPECT_EQ(K8055TIC, 7);
    EXPECT_EQ(ProjectFile, programDir.filePath("Haus.SPG"));

    // Stored forms: tenths of a degree, integers for booleans, no plain password.
    QSettings s = rawStore();
    EXPECT_EQ(s.value("ASTRO/GEOLANG").toString(), "71");
    EXPECT_EQ(s.value("INITALL/SHOWHINT").toString(), "0");
    EXPECT_EQ(s.value("INITALL/FIRSTRUN").toString(), "0");
    EXPECT_FALSE(s.value("EMAIL/MailPassw").toString().contains("geheim"));
    EXPECT_FALSE(s.contains("EXEWIN/STATE"));
}

TEST_F(SettingsStore, ValueNamesMatchWithoutCase) {
    {
        TRegistryEx reg;
        reg.OpenKey("EMAIL", true);
        reg.WriteString("MailUser", "haus");
        EXPECT_EQ(reg.ReadRaw("MaiLUser").value_or("absent"), "haus");
        EXPECT_EQ(ReadStringDef(reg, "MAILUSER", "absent"), "haus");
    }
    // A store written by another tool with other spellings, sections included.
    {
        QSettings s = rawStore();
        s.clear();
        s.setValue("email/MAILUSER", "anders");
        s.setValue("Initall/wlhostpt", "9099");
        s.sync();
    }
    LoadSettings();
    EXPECT_EQ(MailData.MailUser, "anders");
    EXPECT_EQ(EinstData.WLHOSTPT, 9099);

    // Saving leaves one value under the writer's spelling.
    SaveSettings();
    QSettings s = rawStore();
    EXPECT_FALSE(s.contains("email/MAILUSER"));
    EXPECT_EQ(s.value("email/MailUser").toString(), "anders");
}

TEST_F(SettingsStore, DefaultsAndEmptiesLeaveNoValues) {
    MailData.POPPort = 110;
    MailData.SMTPPort = 25;
    MailData.RASCon.clear();
    USBIndex = -1;
    USBDevNam.clear();
    EinstData.PAINTPATH.clear();
    K8055TIC = 5;
    AstroData.SUNRISEZ1 = "  :  :  ";
    AstroData.SUNSETZ1 = "   ";
    // Stale values from an earlier save must go.
    {
        QSettings s = rawStore();
        for (const char* key :
             {"EMAIL/POPPort", "EMAIL/RASCon", "INTERFACES/USBIndex", "INITALL/PAINTPATH",
              "ZVKSPEC/K8055TIC", "ASTRO/SUNRISEZ1", "INITALL/LOADFILE"})
            s.setValue(key, "1");
    }
    struct Case {
        const char* project;
        bool kept;
    } cases[] = {{"", false}, {"-", false}, {"NEU.SPG", false}, {"/srv/Haus.SPG", true}};
    for (const Case& c : cases) {
        ProjectFile = c.project;
        ASSERT_TRUE(SaveSettings());
        QSettings s = rawStore();
        EXPECT_EQ(s.contains("INITALL/LOADFILE"), c.kept) << c.project;
    }
    QSettings s = rawStore();
    for (const char* key : {"EMAIL/POPPort", "EMAIL/SMTPPort", "EMAIL/RASCon",
                            "INTERFACES/USBIndex", "INTERFACES/USBDevNam", "INITALL/PAINTPATH",
                            "ZVKSPEC/K8055TIC", "ASTRO/SUNRISEZ1", "ASTRO/SUNSETZ1"})
        EXPECT_FALSE(s.contains(key)) << key;
}

TEST_F(SettingsStore, FoldersAndLastProject) {
    struct Case {
        QString stored;
        QString expected;
    } cases[] = {{"\\", UserDataFolder() + "BMP/"},
                 {"/", UserDataFolder() + "BMP/"},
                 {"   ", UserDataFolder() + "BMP/"},
                 {"/srv/bilder/", "/srv/bilder/"}};
    for (const Case& c : cases) {
        QSettings(rawStore()).setValue("INITALL/DIRBMP", c.stored);
        LoadSettings();
        EXPECT_EQ(BmpDir, c.expected) << c.stored.toStdString();
    }

    // The last project: as stored, else in the data folder, else none.
    QSettings(rawStore()).setValue("INITALL/DIRDAT", programDir.path());
    QFile(programDir.filePath("Haus.SPG")).open(QIODevice::WriteOnly);
    struct Load {
        QString stored;
        QString expected;
    } loads[] = {{programDir.filePath("Haus.SPG"), programDir.filePath("Haus.SPG")},
                 {"Haus.SPG", programDir.filePath("Haus.SPG")},
                 {"Weg.SPG", ""},
                 {"/", ""},
                 {programDir.path(), ""}};
    for (const Load& l : loads) {
        ProjectFile.clear();
        QSettings(rawStore()).setValue("INITALL/LOADFILE", l.stored);
        LoadSettings();
        EXPECT_EQ(ProjectFile, l.expected) << l.stored.toStdString();
    }
    // A project named on the command line wins.
    ProjectFile = "Anderes.SPG";
    LoadSettings();
    EXPECT_EQ(ProjectFile, "Anderes.SPG");
}

TEST_F(SettingsStore, BadValueTakesItsDefaultAndLoadingGoesOn) {
    {
        QSettings s = rawStore();
        s.setValue("INITALL/WLHOSTPT", "neun");
        s.setValue("INITALL/IRTRANSPT", "4711");
        s.setValue("EMAIL/StZt", "0.5");  // written under a "." locale
        s.setValue("EMAIL/EndZt", "spät");
        s.setValue("EXEWIN/WIDTH", "1000");
        // A place beyond the earth: each coordinate out of range takes its default.
        s.setValue("ASTRO/GEOLANG", "-1801");
        s.setValue("ASTRO/GEOBREIT", "2147483647");
    }
    LoadSettings();
    EXPECT_EQ(EinstData.WLHOSTPT, -1);
    EXPECT_EQ(EinstData.IRTRANSPT, 4711);
    EXPECT_EQ(ExeWin.WIDTH, 1000);
    EXPECT_DOUBLE_EQ(MailData.StZt, 0.5);
    EXPECT_DOUBLE_EQ(MailData.EndZt, 0);  // not a number: the value stays as it was
    EXPECT_EQ(AstroData.GeoLangDeg, 10.5);
    EXPECT_EQ(AstroData.GeoBreitDeg, 51.5);
    const QStringList log = MessageLines();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].contains("WLHOSTPT")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains("ASTRO\\GEOLANG: \"-1801\"")) << log[1].toStdString();
    EXPECT_TRUE(log[2].contains("ASTRO\\GEOBREIT")) << log[2].toStdString();
    // The edges of the earth are kept.
    {
        QSettings s = rawStore();
        s.setValue("ASTRO/GEOLANG", "-1800");
        s.setValue("ASTRO/GEOBREIT", "900");
    }
    LoadSettings();
    EXPECT_EQ(AstroData.GeoLangDeg, -180);
    EXPECT_EQ(AstroData.GeoBreitDeg, 90);
}

TEST_F(SettingsStore, SettingsFileIsReadableByItsOwnerOnly) {
    {
        QSettings s = rawStore();
        s.setValue("INITALL/DIRBMP", "x");
        s.sync();
        QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    MailData.MailPassw = "geheim";
    ASSERT_TRUE(SaveSettings());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(rawStore().fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStore, LoadingRegistersTheAutomationServerWhenMissing) {
    QFile::remove(AutomationServiceFileName());
    ProgramPath = "/opt/vesmaro arvent/VesmaroArvent";
    LoadSettings();
    QFile f(AutomationServiceFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Name=VesmaroArvent.ObjDataCom\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/vesmaro arvent/VesmaroArvent\" -AUTOMATION\n"));
    f.close();

    // An existing registration is left as it is.
    ProgramPath = "/anderswo/VesmaroArvent";
    LoadSettings();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    EXPECT_TRUE(UnregisterAutomationServer());
    EXPECT_FALSE(QFile::exists(AutomationServiceFileName()));
    ProgramPath.clear();
}

TEST_F(SettingsStore, MailPageOfTheSettingsDialog) {
    MailData.StZt = 0.1;
    MailData.EndZt = 0.2;
    struct Case {
        const char* start;
        const char* end;
        double stZt;
        double endZt;
    } cases[] = {
        {"06:00:00", "22:30:00", 0.25, EncodeTime(22, 30, 0)},
        {"07:00:00", "kaputt", EncodeTime(7, 0, 0), EncodeTime(22, 30, 0)},
        {"", "08:00:00", EncodeTime(7, 0, 0), EncodeTime(22, 30, 0)},
    };
    for (const Case& c : cases) {
        TEmailPage page;
        page.receive = true;
        page.days[0] = page.days[6] = true;  // Sonntag, Samstag
        page.interval = 30;
        page.start = c.start;
        page.end = c.end;
        ApplyEmailPage(page);
        EXPECT_TRUE(MailData.RCVMail);
        EXPECT_EQ(MailData.Days, 65);
        EXPECT_EQ(MailData.Interv, 30);
        EXPECT_DOUBLE_EQ(MailData.StZt, c.stZt) << c.start;
        EXPECT_DOUBLE_EQ(MailData.EndZt, c.endZt) << c.end;
    }
}

TEST(MailPassword, StoredForm) {
    const QChar marker(254);
    EXPECT_EQ(ScrambleMailPassword(""), QString(marker));
    EXPECT_EQ(UnscrambleMailPassword(QString(marker)), "");
    // Stored without the marker (typed into the store by hand): taken as it is.
    EXPECT_EQ(UnscrambleMailPassword("klartext"), "klartext");
    for (const QString& pw :
         {QString("geheim"), QString("P@ss w0rd!~"), QString("äöüß€"), QString("tab\there")}) {
        const QString stored = ScrambleMailPassword(pw);
        EXPECT_EQ(stored.front(), marker);
        EXPECT_NE(stored.mid(1), pw);
        EXPECT_EQ(UnscrambleMailPassword(stored), pw) << pw.toStdString();
    }
    // Control characters stay as they are.
    EXPECT_EQ(ScrambleMailPassword("\t").mid(1), "\t");
}

// ----- First-run seed file -----

TEST_F(SettingsStore, SeedIsReadOnceAndKeepsTextsAsWritten) {
    writeSeed(
        "; Vorgaben des Installateurs\r\n"
        "[INITALL]\r\n"
        "FIRSTRUN=1\r\n"
        "DIRDAT=C:\\Daten\\Haus,alt\r\n"
        "WLHOSTPT=9099\r\n"
        "IRTRANSPT=keine Zahl\r\n"
        "SHOWHINT=0\r\n"
        "HIDEUNOBJ=0\r\n"
        "IRTRANSDEVS=\"tv,radio\"\r\n"
        "[email]\r\n"
        "mailpassw=klar\r\n"
        "[RZ64]\r\n"
        "STDHC=4660\r\n"
        "[K8055]\r\n"
        "ATAKT=9\r\n");
    EinstData.HIDEUNOBJ = true;

    ASSERT_TRUE(LoadIniSeed());
    EXPECT_EQ(EinstData.DIRDAT, "C:\\Daten\\Haus,alt");
    EXPECT_EQ(EinstData.WLHOSTPT, 9099);
    EXPECT_EQ(EinstData.IRTRANSPT, 21000);
    EXPECT_FALSE(EinstData.SHOWHINT);
    EXPECT_TRUE(EinstData.HIDEUNOBJ);  // not taken from the seed
    EXPECT_EQ(EinstData.IRTRANSDEVS, "tv,radio");
    EXPECT_EQ(MailData.MailPassw, "klar");
    EXPECT_EQ(EinstData.STDHC, 4660);
    EXPECT_EQ(K8055TIC, 9);
    // Nothing reaches the store before the next save.
    EXPECT_FALSE(rawStore().childGroups().contains("INITALL"));

    // Only FIRSTRUN is gone; every other byte stays.
    const QByteArray after = seedBytes();
    EXPECT_FALSE(after.contains("FIRSTRUN"));
    EXPECT_TRUE(after.startsWith("; Vorgaben des Installateurs\r\n[INITALL]\r\nDIRDAT=C:\\Daten"));
    EXPECT_TRUE(after.endsWith("ATAKT=9\r\n"));

    // The second start uses the store.
    EXPECT_FALSE(LoadIniSeed());
}

TEST_F(SettingsStore, SeedWithoutFirstRunOrMissingIsNotRead) {
    EXPECT_FALSE(LoadIniSeed());
    writeSeed("[INITALL]\r\nWLHOSTPT=9099\r\n[OTHER]\r\nFIRSTRUN=1\r\n");
    EXPECT_FALSE(LoadIniSeed());
    EXPECT_EQ(EinstData.WLHOSTPT, -1);
}

TEST_F(SettingsStore, UnchangeableSeedNeverOverridesTheUsersSettings) {
    writeSeed("[INITALL]\r\nFIRSTRUN=1\r\nWLHOSTPT=9099\r\n");
    TIniFile::SimulateReadOnlyFiles(true);

    // First start: applied, and the store remembers it at once.
    ASSERT_TRUE(LoadIniSeed());
    EXPECT_EQ(EinstData.WLHOSTPT, 9099);
    EXPECT_TRUE(seedBytes().contains("FIRSTRUN"));
    EXPECT_EQ(MessageLines().size(), 1);

    // The user changes the setting; every later start keeps it.
    EinstData.WLHOSTPT = 21;
    SaveSettings();
    ResetSettings();
    EXPECT_FALSE(LoadIniSeed());
    LoadSettings();
    EXPECT_EQ(EinstData.WLHOSTPT, 21);
}

// The seed file's section lines damaged at every position (a byte put in, changed or taken out;
// a byte with its top bit set, "=", a quote, ";", a carriage return; the line end lost): a key
// below one reads in its own section as written, or in none and its line is reported. It
// never counts for another section.
TEST(IniFile, DamagedSectionLinesNeverMoveTheirKeys) {
    QTemporaryDir dir;
    const QString name = dir.filePath("seed.ini");
    const QByteArray clean =
        "[INITALL]\r\nFIRSTRUN=1\r\nCOMNAM=/dev/ttyS0\r\n"
        "[INTERFACES]\r\nMAIN=1\r\nUSBDevNam=Zentrale [USB]\r\n"
        "[EMAIL]\r\nMailUser=haus\r\nSubOK= Licht an\r\n"
        "[RZ64]\r\nSTDHC=4660\r\n";
    struct Key {
        int line;  // from 0
        QString section, key, value;
    };
    const QList<Key> keys = {
        {1, "INITALL", "FIRSTRUN", "1"},  {2, "INITALL", "COMNAM", "/dev/ttyS0"},
        {4, "INTERFACES", "MAIN", "1"},   {5, "INTERFACES", "USBDevNam", "Zentrale [USB]"},
        {7, "EMAIL", "MailUser", "haus"}, {8, "EMAIL", "SubOK", "Licht an"},
        {10, "RZ64", "STDHC", "4660"},
    };
    const QList<int> sectionLines = {0, 3, 6, 9};
    const QList<QByteArray> lines = clean.split('\n');
    qsizetype lineStart = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype lineEnd = lineStart + lines[i].size();  // its "\n"
        for (qsizetype at = lineStart; sectionLines.contains(i) && at <= lineEnd; ++at) {
            for (const char b : {'\xC9', '=', '"', ';', '\r', '\0'}) {
                for (int removed : {0, 1}) {
                    QByteArray bytes = clean;
                    if (b == '\0' && removed == 0) continue;
                    bytes.replace(at, removed, b == '\0' ? QByteArray() : QByteArray(1, b));
                    {
                        QFile f(name);
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                        f.write(bytes);
                    }
                    TIniFile ini;
                    ASSERT_TRUE(ini.Load(name, {"INITALL", "INTERFACES", "EMAIL", "RZ64"}));
                    QSet<int> reported;
                    for (const QString& line : ini.UnreadLines())
                        reported.insert(line.section(u':', 0, 0).toInt());
                    const bool joined = removed == 1 && at == lineEnd;
                    for (const Key& k : keys) {
                        if (joined && k.line == i + 1) continue;
                        SCOPED_TRACE(QStringLiteral("%1 byte(s) at %2 become %3: %4\\%5")
                                         .arg(removed)
                                         .arg(at)
                                         .arg(int(static_cast<uint8_t>(b)))
                                         .arg(k.section, k.key)
                                         .toStdString());
                        const std::optional<QString> v = ini.Value(k.section, k.key);
                        if (v) {
                            EXPECT_EQ(*v, k.value);
                        } else {
                            EXPECT_TRUE(k.line > i && k.line <= i + 2)
                                << "missing although its section line is whole";
                            EXPECT_TRUE(reported.contains(k.line + 1 - (joined ? 1 : 0)))
                                << "missing and not reported";
                        }
                        for (const char* other : {"INITALL", "INTERFACES", "EMAIL", "RZ64"}) {
                            if (k.section != other) {
                                EXPECT_FALSE(ini.KeyExists(other, k.key));
                            }
                        }
                    }
                }
            }
        }
        lineStart = lineEnd + 1;
    }
}

TEST_F(SettingsStore, SeedKeysBelowADamagedSectionLineAreLoggedNotTaken) {
    writeSeed("[INITALL]\r\nFIRSTRUN=1\r\nCONTID=125\r\n[EXEWIN=\r\nCONTID=77\r\n");
    ASSERT_TRUE(LoadIniSeed());
    EXPECT_EQ(ESInfo.CONTID, 125);
    const QString seed = IniSeedFileName();
    EXPECT_EQ(MessageLines().filter("übergangen").size(), 2);
    EXPECT_FALSE(
        MessageLines().filter("Startdatei " + seed + ": Zeile 4: [EXEWIN= übergangen").isEmpty());
    EXPECT_FALSE(
        MessageLines().filter("Startdatei " + seed + ": Zeile 5: CONTID= übergangen").isEmpty());
}

// The seed file's section lines lost in every face (deleted, the brackets gone, replaced by "["
// and a key, joined with the next line): a setting under it is read as written, or it keeps its
// default and its line is logged; none is taken silently for the section before.
TEST_F(SettingsStore, SeedKeysBelowALostSectionLineAreLoggedNotTaken) {
    const QList<QByteArray> lines = {
        "[INITALL]",  "FIRSTRUN=1", "CONTID=125", "[EMAIL]",    "MailUser=haus",
        "POP3=pop",   "[EXEWIN]",   "WIDTH=640",  "HEIGHT=480", "[RZ64]",
        "STDHC=4660", "[K8055]",    "ATAKT=7",
    };
    struct Field {
        const char* key;
        std::function<bool()> asWritten;
    };
    const Field fields[] = {
        {"CONTID", [] { return ESInfo.CONTID == 125; }},
        {"MailUser", [] { return MailData.MailUser == "haus"; }},
        {"POP3", [] { return MailData.POP3 == "pop"; }},
        {"WIDTH", [] { return ExeWin.WIDTH == 640; }},
        {"HEIGHT", [] { return ExeWin.HEIGHT == 480; }},
        {"STDHC", [] { return EinstData.STDHC == 4660; }},
        {"ATAKT", [] { return K8055TIC == 7; }},
    };
    struct Face {
        const char* what;
        QList<QByteArray> (*apply)(QList<QByteArray>, int);
    };
    static constexpr Face kFaces[] = {
        {"gelöscht", [](QList<QByteArray> l, int i) { return l.removeAt(i), l; }},
        {"ohne Klammern",
         [](QList<QByteArray> l, int i) { return l[i] = l.at(i).mid(1).chopped(1), l; }},
        {"ersetzt durch [ und einen Schlüssel",
         [](QList<QByteArray> l, int i) {
             return l[i] =
                        "[\xFF\xC6\xC6"
                        "COMNAM=0",
                    l;
         }},
        {"mit der nächsten Zeile verbunden",
         [](QList<QByteArray> l, int i) { return l[i] += l.takeAt(i + 1), l; }},
    };
    for (int at = 3; at < lines.size(); ++at) {
        if (!lines[at].startsWith('[')) continue;
        for (const Face& face : kFaces) {
            SCOPED_TRACE(QString::fromUtf8(face.what).toStdString() + ": " +
                         lines[at].toStdString());
            ResetSettings();
            ClearMessages();
            writeSeed(face.apply(lines, at).join("\r\n") + "\r\n");
            ASSERT_TRUE(LoadIniSeed());
            for (const Field& f : fields) {
                if (f.asWritten()) continue;
                const QRegularExpression logged(
                    QStringLiteral("Zeile \\d+: (.*\\W)?%1=.* übergangen").arg(f.key));
                EXPECT_FALSE(MessageLines().filter(logged).isEmpty())
                    << f.key << " neither read nor logged:\n"
                    << MessageLines().join('\n').toStdString();
            }
        }
    }
}

TEST(IniFile, ReadsLikeTheWindowsProfileFunctions) {
    QTemporaryDir dir;
    const QString name = dir.filePath("t.ini");
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[Haupt]\n  Pfad = C:\\Programme\\Haus \n;Kommentar=1\nZahl=$1F\nLeer=\n"
            "Anf='a,b'\nUml=\xE4\xF6\xFC\n");
    }
    TIniFile ini;
    ASSERT_TRUE(ini.Load(name));
    EXPECT_EQ(ini.ReadString("HAUPT", "pfad", "-"), "C:\\Programme\\Haus");
    EXPECT_FALSE(ini.KeyExists("Haupt", ";Kommentar"));
    EXPECT_EQ(ini.ReadInteger("Haupt", "Zahl", 0), 31);
    EXPECT_EQ(ini.ReadString("Haupt", "Leer", "-"), "");
    EXPECT_EQ(ini.ReadString("Haupt", "Anf", "-"), "a,b");
    EXPECT_EQ(ini.ReadString("Haupt", "Uml", "-"), "äöü");
    EXPECT_EQ(ini.ReadString("Haupt", "Fehlt", "-"), "-");
    EXPECT_TRUE(ini.ReadBool("Haupt", "Zahl", false));

    ASSERT_TRUE(ini.DeleteKey("haupt", "ZAHL"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              "[Haupt]\n  Pfad = C:\\Programme\\Haus \n;Kommentar=1\nLeer=\nAnf='a,b'\n"
              "Uml=\xE4\xF6\xFC\n");
}

}  // namespace

namespace {
TEST_F(SettingsStore, StoredTextsReadBackAsWritten) {
    // The store writes its file itself (whole or not at all); the settings library must read
    // every text back exactly, whatever a user typed.
    const QString texts[] = {
        "",
        " Leerzeichen an beiden Enden ",
        "a,b, c",
        "a;b",
        "x=y",
        "\"zitiert\"",
        "Rück\\strich\\",
        "@Variant(nein)",
        "@@zwei",
        "Tab\tund\nZeile\r",
        QString(QChar(1)) + "1F" + QChar(0x7F) + "a",
        "äöü ß € 日本",
        "[INITALL] #; Kommentar",
        // A zero-width no-break space, as text pasted from a file with a byte order mark brings
        // it: at the start, after an escape, before a hexadecimal digit, twice, alone.
        QString(QChar(0xFEFF)) + "Bad",
        QString("Tab\t") + QChar(0xFEFF) + "Flur",
        QString("a") + QChar(0xFEFF) + "b" + QChar(0xFEFF) + QChar(0xFEFF),
        QString(QChar(0xFEFF)),
        // Other zero-width and special characters, and a half of a surrogate pair.
        QString("a") + QChar(0x200B) + QChar(0x200D) + QChar(0x2060) + QChar(0xFFFE) + "b",
        QString("x") + QChar(0xD800) + "y" + QChar(0xDC00),
        QString::fromUtf8("\xF0\x9F\x92\xA1 Licht"),
    };
    {
        TRegistryEx reg;
        ASSERT_TRUE(reg.OpenKey("INITALL", true));
        for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
            reg.WriteString(QString("Text%1").arg(i), texts[i]);
        ASSERT_TRUE(reg.Flush());
    }
    QSettings s = rawStore();
    TRegistryEx again;
    ASSERT_TRUE(again.OpenKey("INITALL", false));
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.value(QString("INITALL/Text%1").arg(i)).toString(), texts[i]);
        EXPECT_EQ(again.ReadRaw(QString("text%1").arg(i)), texts[i]);
    }
}
}  // namespace

namespace {
// The bytes of the settings file as a load and a save leave it, so that another load and save
// give them again (the house code drawn, the end of the fetch window set).
QByteArray savedSettingsFile() {
    fillSomeSettings();
    EXPECT_TRUE(SaveSettings());
    LoadSettings();
    EXPECT_TRUE(SaveSettings());
    QFile f(rawStore().fileName());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The settings library reads a "#" line as a value: one with an open quote or a closing
// backslash would run over the lines after it. Such a comment is passed over and reported, every
// value after it reads as it was, and the first write keeps the old file.
TEST_F(SettingsStore, CommentLinesThatWouldRunOnArePassedOver) {
    const QByteArray clean = savedSettingsFile();
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    const QList<QByteArray> lines = clean.split('\n');
    struct Case {
        QByteArray comment;
        bool reported;
    };
    const Case cases[] = {
        {"# alt: MailUser=\"haus", true},
        {"#\"", true},
        {"# Pfad C:\\Daten\\", true},
        {"# Zeile\\\r", true},
        {"#x=\"a\" und \"b", true},
        {"; alt: MailUser=\"haus", false},  // read by the library as a comment up to its end
        {"; Pfad C:\\Daten\\", false},
        {"# Zentrale \"USB\" \\ Mitte", false},
    };
    for (const Case& c : cases) {
        // Below each section line in turn, and at the end of the file.
        for (int at = 0; at <= lines.size(); ++at) {
            if (at < lines.size() && (at == 0 || !lines[at - 1].startsWith('['))) continue;
            QList<QByteArray> damaged = lines;
            damaged.insert(at, c.comment);
            const QByteArray bytes = damaged.join('\n');
            SCOPED_TRACE(QStringLiteral("%1 at line %2")
                             .arg(QString::fromLatin1(c.comment.toPercentEncoding()))
                             .arg(at + 1)
                             .toStdString());
            writeSettingsFile(rawStore().fileName(), bytes);
            TRegistryEx reg;
            const QStringList expected = c.reported
                                             ? QStringList{QStringLiteral("%1: %2").arg(at + 1).arg(
                                                   QString::fromUtf8(c.comment.trimmed()))}
                                             : QStringList();
            ASSERT_EQ(reg.UnreadLines(), expected);
            for (const StoredValue& v : stored) {
                std::optional<QString> text;
                if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
                ASSERT_EQ(text.value_or("(fehlt)"), v.text)
                    << v.section.toStdString() << "\\" << v.name.toStdString();
            }
        }
        if (!c.reported) continue;
        // Loaded and written once: every value is still in the file, and the old one is kept.
        SCOPED_TRACE(c.comment.toStdString());
        QList<QByteArray> damaged = lines;
        damaged.insert(1, c.comment);
        const QByteArray bytes = damaged.join('\n');
        writeSettingsFile(rawStore().fileName(), bytes);
        QFile::remove(rawStore().fileName() + ".beschaedigt");
        ResetSettings();
        TestPort().Boxes.clear();
        LoadSettings();
        EXPECT_EQ(TestPort().Boxes.size(), 1);
        ASSERT_TRUE(SaveSettings());
        QFile copy(rawStore().fileName() + ".beschaedigt");
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);
        TRegistryEx reg;
        EXPECT_TRUE(reg.UnreadLines().isEmpty());
        for (const StoredValue& v : stored) {
            std::optional<QString> text;
            if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
            EXPECT_EQ(text.value_or("(fehlt)"), v.text) << v.name.toStdString();
        }
    }
}

// A section line damaged into something that looks like a value line of no section ("[", a name,
// "=" and an empty or unquoted value): its values are passed over and reported, never read into
// the section before. Every section line of a saved file in turn, several such forms.
TEST_F(SettingsStore, SectionLinesDamagedIntoValueLinesMoveNoValues) {
    const QByteArray clean = savedSettingsFile();
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    QMultiHash<QString, QString> sectionsOf;
    for (const StoredValue& v : stored) sectionsOf.insert(v.name.toUpper(), v.section);
    const QList<QByteArray> lines = clean.split('\n');
    const char* const forms[] = {"[%1=", "[%1 =", "[%1=  ", "[a0 =", "[%1=x", "[%1\t="};
    for (int at = 0; at < lines.size(); ++at) {
        if (!lines[at].startsWith('[')) continue;
        const QByteArray name = lines[at].mid(1, lines[at].indexOf(']') - 1);
        for (const char* form : forms) {
            // The name less its last letter, as "[INITAL=", and whole, as "[EMAIL =".
            for (const QByteArray& n : {name.chopped(1), name}) {
                if (QByteArray(form).contains("%1") == false && n == name) continue;
                QList<QByteArray> damaged = lines;
                damaged[at] = QByteArray(form).replace("%1", n);
                SCOPED_TRACE(damaged[at].toStdString());
                writeSettingsFile(rawStore().fileName(), damaged.join('\n'));
                TRegistryEx reg;
                QSet<int> reported;
                for (const QString& line : reg.UnreadLines())
                    reported.insert(line.section(u':', 0, 0).toInt());
                ASSERT_TRUE(reported.contains(at + 1));
                for (const StoredValue& v : stored) {
                    SCOPED_TRACE(v.section.toStdString() + "\\" + v.name.toStdString());
                    std::optional<QString> text;
                    if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
                    if (v.sectionLine == at) {
                        ASSERT_FALSE(text);
                        ASSERT_TRUE(reported.contains(v.line + 1));
                    } else {
                        ASSERT_EQ(text.value_or("(fehlt)"), v.text);
                    }
                    if (sectionsOf.count(v.name.toUpper()) != 1) continue;
                    for (const QString& other : sections) {
                        if (other == v.section || !reg.OpenKey(other, false)) continue;
                        ASSERT_FALSE(reg.ReadRaw(v.name)) << "read under " << other.toStdString();
                    }
                }
            }
        }
    }
}

// A stored number outside the range of its field is a bad value: the field keeps its default,
// one log line names the value, and it is never cut to the field's width.
TEST_F(SettingsStore, NumbersOutOfTheirFieldsRangeKeepTheDefault) {
    struct Case {
        const char* key;  // section/name
        const char* text;
        std::function<int64_t()> field;
        int64_t expected;
    };
    const Case cases[] = {
        {"EMAIL/POPPort", "70000", [] { return MailData.POPPort; }, 110},
        {"EMAIL/SMTPPort", "65561", [] { return MailData.SMTPPort; }, 25},
        {"EMAIL/SMTPPort", "0", [] { return MailData.SMTPPort; }, 25},
        {"EMAIL/SMTPPort", "-25", [] { return MailData.SMTPPort; }, 25},
        {"INITALL/IRTRANSPT", "86536", [] { return EinstData.IRTRANSPT; }, 21000},
        {"INITALL/IRTRANSPTE", "0", [] { return EinstData.IRTRANSPTE; }, 20999},
        {"INITALL/WLHOSTPT", "65536", [] { return EinstData.WLHOSTPT; }, -1},
        {"INITALL/WLHOSTPT", "0", [] { return EinstData.WLHOSTPT; }, -1},
        {"INITALL/RTG", "-60", [] { return OperatingHours; }, 0},
        {"INTERFACES/MAIN", "65537", [] { return EinstData.MAIN; }, 0},
        {"INTERFACES/USBIndex", "32768", [] { return USBIndex; }, -1},
        {"EMAIL/ConMode", "65537", [] { return MailData.ConMode; }, 0},
        {"EMAIL/Days", "-1", [] { return MailData.Days; }, 0},
        {"EMAIL/Interv", "$10000", [] { return MailData.Interv; }, 0},
        {"EMAIL/ConTO", "-30", [] { return MailData.ConTO; }, 0},
        {"EDITFONT/SIZE", "65546", [] { return EinstData.EditFontSize; }, 10},
        {"SPEECH/VOLUME", "-100", [] { return SpeechData.VOLUME; }, 100},
        {"SPEECH/RATE", "32768", [] { return SpeechData.RATE; }, 1},
        {"EXEWIN/STATE", "258", [] { return ExeWin.STATE; }, 0},
        {"ZVKSPEC/K8055TIC", "65541", [] { return K8055TIC; }, 5},
        // Wrapped, these would be house code 1 and a fetch window far beyond any day.
        {"ZVKSPEC/STDHC", "65537", [] { return EinstData.STDHC == 1 ? 1 : 0; }, 0},
        {"EMAIL/StZt", "1e300", [] { return MailData.StZt == 0 ? 0 : 1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.key, c.text).toStdString());
        ResetModelGlobals();
        ClearMessages();
        {
            QSettings s = rawStore();
            s.clear();
            s.setValue(c.key, c.text);
        }
        LoadSettings();
        EXPECT_EQ(c.field(), c.expected);
        const QString name = QString::fromLatin1(c.key).section(u'/', 1);
        EXPECT_EQ(MessageLines().filter("Ungültiger Wert").size(), 1);
        EXPECT_EQ(MessageLines().filter(name + ": \"" + c.text + "\"").size(), 1)
            << MessageLines().join('\n').toStdString();
    }
    // The edges of the ranges are taken.
    ResetModelGlobals();
    ClearMessages();
    {
        QSettings s = rawStore();
        s.clear();
        s.setValue("EMAIL/POPPort", "65535");
        s.setValue("EMAIL/SMTPPort", "1");
        s.setValue("INITALL/WLHOSTPT", "-1");
        s.setValue("INITALL/IRTRANSPT", "65535");
        s.setValue("INTERFACES/MAIN", "65535");
        s.setValue("INTERFACES/USBIndex", "-32768");
        s.setValue("EXEWIN/STATE", "255");
    }
    LoadSettings();
    EXPECT_TRUE(MessageLines().filter("Ungültiger Wert").isEmpty());
    EXPECT_EQ(MailData.POPPort, 65535);
    EXPECT_EQ(MailData.SMTPPort, 1);
    EXPECT_EQ(EinstData.WLHOSTPT, -1);
    EXPECT_EQ(EinstData.IRTRANSPT, 65535);
    EXPECT_EQ(EinstData.MAIN, 65535);
    EXPECT_EQ(USBIndex, -32768);
    EXPECT_EQ(ExeWin.STATE, 255);
}

// The place keeps the precision it was chosen with; the tenths stay in the file for older
// versions, and a place an older version changed since (its tenths no longer fit the degrees
// beside them) is taken from the tenths.
TEST_F(SettingsStore, PlaceKeepsItsPrecisionAndFollowsAnOlderVersionsChange) {
    AstroData.GeoLangDeg = 11.57549;
    AstroData.GeoBreitDeg = -48.13743;
    ASSERT_TRUE(SaveSettings());
    {
        QSettings s = rawStore();
        EXPECT_EQ(s.value("ASTRO/GEOLANG").toString(), "116");
        EXPECT_EQ(s.value("ASTRO/GEOBREIT").toString(), "-481");
    }
    AstroData = TAstroData{};
    LoadSettings();
    EXPECT_EQ(AstroData.GeoLangDeg, 11.57549);
    EXPECT_EQ(AstroData.GeoBreitDeg, -48.13743);
    {
        QSettings s = rawStore();
        s.setValue("ASTRO/GEOLANG", "71");  // set by a version that knows only the tenths
    }
    LoadSettings();
    EXPECT_EQ(AstroData.GeoLangDeg, 7.1);
    EXPECT_EQ(AstroData.GeoBreitDeg, -48.13743);
}
}  // namespace

namespace {
// Any line of a saved settings file deleted, doubled, cut in half or with two bytes changed:
// a value of another line and another section reads as it was written, never replaced by a
// value of the damaged part.
TEST_F(SettingsStore, ADeletedDoubledCutOrTwiceDamagedLineLeavesOtherSectionsAsTheyWere) {
    const QByteArray clean = savedSettingsFile();
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    const QList<QByteArray> lines = clean.split('\n');
    struct Damage {
        const char* name;
        QList<QByteArray> (*apply)(QList<QByteArray>, int);
    };
    static constexpr Damage kDamages[] = {
        {"gelöscht", [](QList<QByteArray> l, int i) { return l.removeAt(i), l; }},
        {"doppelt", [](QList<QByteArray> l, int i) { return l.insert(i, l.at(i)), l; }},
        {"halbiert",
         [](QList<QByteArray> l, int i) { return l[i].truncate(l.at(i).size() / 2), l; }},
        {"zwei Bytes",
         [](QList<QByteArray> l, int i) {
             for (int at : {1, 2})
                 if (at < l.at(i).size()) l[i][at] = l.at(i).at(at) == 'X' ? 'Y' : 'X';
             return l;
         }},
    };
    for (int i = 0; i < lines.size(); ++i) {
        for (const Damage& d : kDamages) {
            const QList<QByteArray> damaged = d.apply(lines, i);
            if (damaged == lines) continue;
            SCOPED_TRACE(QString::fromUtf8(d.name).toStdString() + ": " + lines[i].toStdString());
            writeSettingsFile(rawStore().fileName(), damaged.join('\n'));
            TRegistryEx reg;
            for (const StoredValue& v : stored) {
                if (v.line == i || v.sectionLine == i) continue;
                std::optional<QString> text;
                if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
                // The section the damaged line is in may lose values after it; another never.
                const bool sameSection = i > v.sectionLine && i < v.line;
                if (sameSection && !text) continue;
                EXPECT_EQ(text.value_or("(fehlt)"), v.text)
                    << v.section.toStdString() << "\\" << v.name.toStdString();
            }
        }
    }
}
}  // namespace

namespace {
// Every face one damaged byte gives a section line of a saved settings file, each section in turn:
// gone outright, its brackets lost, replaced by "[" and a quoted value, joined with the line after
// it. A value under it reads in its own section as written, or it is missing everywhere and its
// line is reported; it never counts for the section before. The load tells the user once, and
// the first write keeps the damaged file as ".beschaedigt".
TEST_F(SettingsStore, EveryFaceOfADamagedSectionLineKeepsValuesOutOfOtherSections) {
    const QByteArray clean = savedSettingsFile();
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    QMultiHash<QString, QString> sectionsOf;
    for (const StoredValue& v : stored) sectionsOf.insert(v.name.toUpper(), v.section);
    // The names tell a lost section line: each one the program writes is known in its section.
    for (const StoredValue& v : stored)
        EXPECT_EQ(QString::fromLatin1(SettingsSectionOf(v.name)), v.section)
            << v.name.toStdString();
    const QList<QByteArray> lines = clean.split('\n');
    struct Face {
        const char* what;
        QList<QByteArray> (*apply)(QList<QByteArray>, int);
        bool joinsNext;  // the first value line is part of the damaged one
    };
    static constexpr Face kFaces[] = {
        {"gelöscht", [](QList<QByteArray> l, int i) { return l.removeAt(i), l; }, false},
        {"ohne Klammern",
         [](QList<QByteArray> l, int i) { return l[i] = l.at(i).mid(1).chopped(1), l; }, false},
        {"ohne öffnende Klammer", [](QList<QByteArray> l, int i) { return l[i].remove(0, 1), l; },
         false},
        {"ersetzt durch [ und einen Wert",
         [](QList<QByteArray> l, int i) {
             return l[i] =
                        "[\xFF\xC6\xC6"
                        "COMNAM=\"0\"",
                    l;
         },
         false},
        {"mit der nächsten Zeile verbunden",
         [](QList<QByteArray> l, int i) { return l[i] += l.takeAt(i + 1), l; }, true},
        {"über ein beschädigtes Byte verbunden",
         [](QList<QByteArray> l, int i) { return l[i] += "\xC6" + l.takeAt(i + 1), l; }, true},
        {"Name beschädigt und verbunden",
         [](QList<QByteArray> l, int i) { return l[i] = "[\xFF\xC6\xC6" + l.takeAt(i + 1), l; },
         true},
    };
    const QString file = rawStore().fileName();
    for (int at = 0; at < lines.size(); ++at) {
        if (!lines[at].startsWith('[')) continue;
        for (const Face& face : kFaces) {
            const QByteArray bytes = face.apply(lines, at).join('\n');
            SCOPED_TRACE(QString::fromUtf8(face.what).toStdString() + ": " +
                         lines[at].toStdString());
            writeSettingsFile(file, bytes);
            {
                TRegistryEx reg;
                QStringList reported;  // the texts of the lines reported
                for (const QString& line : reg.UnreadLines())
                    reported << line.section(QStringLiteral(": "), 1);
                for (const StoredValue& v : stored) {
                    if (face.joinsNext && v.line == at + 1) continue;
                    SCOPED_TRACE(v.section.toStdString() + "\\" + v.name.toStdString());
                    std::optional<QString> text;
                    if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
                    if (text) {
                        EXPECT_EQ(*text, v.text);
                    } else {
                        EXPECT_EQ(v.sectionLine, at);
                        EXPECT_FALSE(
                            reported
                                .filter(QRegularExpression(
                                    "^" + v.name + "=", QRegularExpression::CaseInsensitiveOption))
                                .isEmpty())
                            << "not reported: " << reported.join(" | ").toStdString();
                    }
                    if (sectionsOf.count(v.name.toUpper()) != 1) continue;
                    for (const QString& other : sections) {
                        if (other == v.section || !reg.OpenKey(other, false)) continue;
                        EXPECT_FALSE(reg.ReadRaw(v.name)) << "read under " << other.toStdString();
                    }
                }
            }
            // Through the program: told once at the load, kept whole at the first write.
            QFile::remove(file + ".beschaedigt");
            ResetSettings();
            TestPort().Boxes.clear();
            ClearMessages();
            LoadSettings();
            EXPECT_EQ(TestPort().Boxes.size(), 1);
            EXPECT_FALSE(MessageLines().filter("übergangen").isEmpty());
            EXPECT_TRUE(SaveSettings());
            QFile copy(file + ".beschaedigt");
            EXPECT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), bytes);
        }
    }
}

// A value name damaged into the name of another section's value ("MAINF" into "MAIN") is a
// damaged value line, not a lost section line: it goes alone, every other value reads as written.
TEST_F(SettingsStore, AValueNameDamagedIntoAnotherSectionsNameLosesOnlyItself) {
    const QByteArray clean = savedSettingsFile();
    QStringList sections;
    const QList<StoredValue> stored = storedValues(clean, sections);
    for (const auto& [from, to] : {std::pair{"MAINF=", "MAIN="}, std::pair{"MAIN=", "MAINF="}}) {
        SCOPED_TRACE(from);
        QByteArray bytes = clean;
        const qsizetype at = bytes.indexOf(QByteArray("\n") + from);
        ASSERT_GE(at, 0);
        bytes.replace(at + 1, qstrlen(from), to);
        writeSettingsFile(rawStore().fileName(), bytes);
        TRegistryEx reg;
        for (const StoredValue& v : stored) {
            if (v.name + "=" == from) continue;
            std::optional<QString> text;
            if (reg.OpenKey(v.section, false)) text = reg.ReadRaw(v.name);
            EXPECT_EQ(text.value_or("(fehlt)"), v.text)
                << v.section.toStdString() << "\\" << v.name.toStdString();
        }
    }
}
}  // namespace
