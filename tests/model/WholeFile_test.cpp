#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <cerrno>
#include <functional>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/GlobalDefs.h"
#include "model/Globals.h"
#include "model/IniFile.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/RainCounters.h"
#include "model/RegistryEx.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/WholeFile.h"

namespace {

QByteArray readWhole(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool logged(const QString& part) {
    for (const QString& line : MessageLines())
        if (line.contains(part)) return true;
    return false;
}

// Runs `body` in a child process whose files cannot grow beyond `limit` bytes: the kernel then
// refuses writes as a full disk does, after part of them went through. The result is the child's
// exit code (body's result), -1 when it did not end in time.
int inChildWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body());
    }
    int status = 0;
    for (int tick = 0; tick < 1200; ++tick) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(50'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = TestRoot() + "/wholefile_" + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        ResetMessageLog();
    }
    void TearDown() override { SetWholeFileFault({}); }
    // Files of the folder, hidden temp files included.
    QStringList files() const {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString dir;
};

TEST_F(WholeFileTest, AFailingStepLeavesTheOldFileAndNoTempFile) {
    const QString path = dir + "/Haus.SPG";
    struct Case {
        WriteStep step;
        const char* logged;
    };
    const Case cases[] = {
        {WriteStep::Create, "Anlegen"},    {WriteStep::Write, "Schreiben"},
        {WriteStep::Sync, "Sichern"},      {WriteStep::Close, "Schließen"},
        {WriteStep::Rename, "Umbenennen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        writeWhole(path, "alt");
        ResetMessageLog();
        SetWholeFileFault(
            [&](WriteStep step, const QString&) { return step == c.step ? ENOSPC : 0; });
        EXPECT_FALSE(WriteWholeFile(path, QByteArray(100000, 'n')));
        EXPECT_EQ(readWhole(path), "alt");
        EXPECT_EQ(files(), QStringList{"Haus.SPG"});
        EXPECT_TRUE(logged("Datei " + path + " nicht geschrieben (" + c.logged + "): "))
            << MessageLines().join("\n").toStdString();
    }
    SetWholeFileFault({});
    EXPECT_TRUE(WriteWholeFile(path, "neu"));
    EXPECT_EQ(readWhole(path), "neu");
    EXPECT_EQ(files(), QStringList{"Haus.SPG"});
}

// Temp files that a killed write left of the same target are removed at its next write; a temp
// file of this moment, another file's and files of other names stay.
TEST_F(WholeFileTest, StaleTempFilesOfTheTargetAreRemoved) {
    const QString path = dir + "/Haus.SPG";
    const QStringList names = {".Haus.SPG.a1b2c", ".Haus.SPG.frisch", ".Haus.SPG.zz9",
                               ".Hof.SPG.a1b2c",  ".Haus.SPG.ABC",    "Haus.SPG.a1b2c"};
    for (const QString& n : names) writeWhole(dir + "/" + n, "rest");
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (const QString& n : names) {
        if (n == ".Haus.SPG.zz9") continue;  // written just now, perhaps by a write still running
        QFile f(dir + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(WriteWholeFile(path, "neu"));
    EXPECT_EQ(files(), (QStringList{".Haus.SPG.ABC", ".Haus.SPG.frisch", ".Haus.SPG.zz9",
                                    ".Hof.SPG.a1b2c", "Haus.SPG", "Haus.SPG.a1b2c"}));
}

TEST_F(WholeFileTest, AFullFileSystemIsNoSuccess) {
    // Smaller than a buffered writer's buffer: everything goes to the disk at the flush.
    const QString path = dir + "/a.txt";
    writeWhole(path, "alt");
    const int rc = inChildWithFileLimit(
        4096, [&] { return WriteWholeFile(path, QByteArray(8000, 'x')) ? 1 : 0; });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readWhole(path), "alt");
    EXPECT_EQ(files(), QStringList{"a.txt"});
}

TEST_F(WholeFileTest, ModeOfTheWrittenFile) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case {
        const char* name;
        mode_t old;  // 0: no old file
        FileMode mode;
        mode_t expected;
    };
    const Case cases[] = {
        {"new, default", 0, FileMode::KeepOld, 0666 & ~mask},
        {"old mode kept", 0640, FileMode::KeepOld, 0640},
        {"read-only backup replaced by a normal one", 0444, FileMode::Default, 0666 & ~mask},
        {"owner only", 0644, FileMode::OwnerOnly, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/m.txt";
        QFile::remove(path);
        if (c.old) {
            writeWhole(path, "alt");
            ::chmod(QFile::encodeName(path).constData(), c.old);
        }
        ASSERT_TRUE(WriteWholeFile(path, "neu", c.mode));
        EXPECT_EQ(modeOf(path), c.expected);
        EXPECT_EQ(readWhole(path), "neu");
    }
    // A link is followed: the file it names is replaced, the link stays.
    writeWhole(dir + "/ziel.txt", "alt");
    ASSERT_TRUE(QFile::link(dir + "/ziel.txt", dir + "/link.txt"));
    ASSERT_TRUE(WriteWholeFile(dir + "/link.txt", "neu"));
    EXPECT_TRUE(QFileInfo(dir + "/link.txt").isSymLink());
    EXPECT_EQ(readWhole(dir + "/ziel.txt"), "neu");
}

// Every file the program writes, on a full disk: the old file (and the project's backup) stay
// as they were, and the user is told what the program says for that file.
class FullDisk : public WholeFileTest {
protected:
    void SetUp() override {
        WholeFileTest::SetUp();
        ResetModelGlobals();
        InitSystemDefaults();
        ScrambleFiles = true;
        SetProgramDir(dir + "/programm");
        QDir().mkpath(dir + "/programm");
        DataDir = dir + "/";
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Talverk", "Vesmaro");
        store.clear();
        store.sync();
    }
    void TearDown() override {
        WholeFileTest::TearDown();
        ResetModelGlobals();
        ResetRainRecords();
    }
    QStringList boxes() const { return TestPort().BoxTexts(); }

    // One file of the program: how to give it an old content and a larger new one, how the
    // program writes it, and what the user then sees and finds.
    struct Row {
        const char* name;
        std::function<void()> prepare;    // old file(s) on disk, a larger model in memory
        std::function<bool()> save;       // the program's own call; true: it claimed success
        std::function<QString()> target;  // the file whose write is to fail
        std::function<QString()> box;     // what the user is told, the cause below (empty: nothing)
        QStringList kept;                 // files whose bytes must stay as they were
        QString log;                      // a line the log must show
    };
    QList<Row> rows() {
        QList<Row> r;
        r.append({"project",
                  [this] {
                      CreateObject("Licht");
                      ASSERT_TRUE(SaveProject(dir + "/Haus.SPG"));
                      ASSERT_TRUE(SaveProject(dir + "/Haus.SPG"));  // makes the backup
                      for (int i = 0; i < 40; ++i) CreateObject(QString("Lampe_%1").arg(i));
                  },
                  [this] { return SaveProject(dir + "/Haus.SPG"); },
                  [this] { return dir + "/Haus.SPG"; },
                  [this] { return "Fehler beim Speichern der Datei: \r" + dir + "/Haus.SPG"; },
                  {"Haus.SPG", "Haus.SPB"},
                  "nicht geschrieben"});
        r.append(
            {"definitions",
             [this] {
                 SaveGlobalDefs();
                 for (int i = 0; i < 40; ++i) {
                     auto def = std::make_shared<TStrObj>();
                     def->Text = QString("Typ%1;Gruppe;1:aus>0;2:an>1").arg(i);
                     def->Kind = 2;
                     TypDefList.AddObject(QString("Typ%1").arg(i), def);
                 }
             },
             [] {
                 SaveGlobalDefs();
                 return false;  // says nothing of its own
             },
             [this] { return DataDir + BaseName + ".GLD"; },
             [this] { return "Fehler beim Schreiben der Datei " + DataDir + BaseName + ".GLD"; },
             {QString(BaseName + ".GLD")},
             "nicht geschrieben"});
        r.append({"counter file",
                  [this] {
                      auto rec = std::make_shared<RainCounters>();
                      rec->ObjDay = CreateObject("Regen");
                      rain = rec;
                      RainRecords[0] = rec;
                      rec->Total = 5;
                      SaveRainCounters();
                      rec->Total = 6;
                  },
                  [] {
                      SaveRainCounters();
                      return false;
                  },
                  [this] { return dir + "/Regen.SAV"; },
                  [this] { return "Fehler beim Schreiben der Datei " + dir + "/Regen.SAV"; },
                  {"Regen.SAV"},
                  "nicht geschrieben"});
        r.append({"seed file",
                  [this] {
                      writeWhole(IniSeedFileName(), "[INITALL]\r\nFIRSTRUN=1\r\nIRTRANSDEVS=" +
                                                        QByteArray(200, 'x') + "\r\n");
                  },
                  [] {
                      LoadIniSeed();  // true: the seed was read, whatever became of the file
                      return false;
                  },
                  [] { return IniSeedFileName(); },
                  [] { return QString(); },
                  {QDir(dir).relativeFilePath(IniSeedFileName())},
                  "konnte nicht geändert werden"});
        r.append({"settings",
                  [] {
                      ASSERT_TRUE(SaveSettings());
                      MailData.MailUser = QString(200, 'u');
                  },
                  [] { return SaveSettings(); },
                  [] { return TRegistryEx().FileName(); },
                  [] { return "Fehler beim Schreiben der Datei " + TRegistryEx().FileName(); },
                  {},
                  "nicht geschrieben"});
        return r;
    }
    std::shared_ptr<RainCounters> rain;
};

TEST_F(FullDisk, EveryFileKeepsItsOldContentAndTheUserIsTold) {
    enum class How { Seam, Limit };
    for (How how : {How::Seam, How::Limit}) {
        const QList<Row> table = rows();
        for (const Row& row : table) {
            SCOPED_TRACE(std::string(row.name) + (how == How::Seam ? " (seam)" : " (file limit)"));
            TearDown();
            SetUp();
            row.prepare();
            QStringList kept = row.kept;
            const QString settingsFile = TRegistryEx().FileName();
            if (kept.isEmpty()) kept << QDir(dir).relativeFilePath(settingsFile);
            QList<QByteArray> before;
            for (const QString& f : kept) before << readWhole(QDir(dir).filePath(f));
            for (const QByteArray& b : before)
                ASSERT_FALSE(b.isEmpty()) << kept.join(",").toStdString();
            TestPort().Reset();
            ResetMessageLog();
            const QString target = row.target();
            // The child reports what the user saw: 0 all as expected, 1 a success reported,
            // 2 the wrong box, 3 no log line.
            // The box names the real cause: the full disk, or the file size limit.
            const QString cause =
                how == How::Seam ? "\rUrsache: Auf dem Gerät ist kein Speicherplatz mehr verfügbar"
                                 : "\rUrsache: Datei zu groß";
            const auto attempt = [&] {
                if (row.save()) return 1;
                const QStringList expected =
                    row.box().isEmpty() ? QStringList() : QStringList{row.box() + cause};
                if (boxes() != expected) {
                    fprintf(stderr, "boxes: %s\n", boxes().join(" | ").toLocal8Bit().constData());
                    return 2;
                }
                return logged(row.log) ? 0 : 3;
            };
            if (how == How::Seam) {
                SetWholeFileFault([target](WriteStep step, const QString& path) {
                    return step == WriteStep::Write && path == target ? ENOSPC : 0;
                });
                EXPECT_EQ(attempt(), 0);
                SetWholeFileFault({});
            } else {
                // Small enough that every new content is refused part-way.
                EXPECT_EQ(inChildWithFileLimit(100, attempt), 0);
            }
            for (int i = 0; i < kept.size(); ++i)
                EXPECT_EQ(readWhole(QDir(dir).filePath(kept[i])), before[i])
                    << kept[i].toStdString();
            for (const QString& f : files()) EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
        }
    }
}

// Whatever step fails, the box says what failed and the real cause below it: a read-only data
// folder or a full disk is a failed save, not a wrong name; only a cause in the name itself or
// its folders blames the name.
TEST_F(FullDisk, AFailedSaveNamesItsCause) {
    const QString project = dir + "/Haus.SPG";
    CreateObject("Licht");
    ASSERT_TRUE(SaveProject(project));
    ASSERT_TRUE(SaveProject(project));
    const QString save = "Fehler beim Speichern der Datei: \r";
    const QString name = "Fehlerhafter Verzeichnis- oder Dateiname: \r";
    struct Case {
        const char* name;
        WriteStep step;
        QString target;
        int error;
        QString what;
        const char* cause;
    };
    const Case cases[] = {
        {"read-only folder", WriteStep::Create, project, EROFS, save, "Dateisystem ist nur lesbar"},
        {"no permission", WriteStep::Rename, project, EACCES, save, "Keine Berechtigung"},
        {"quota", WriteStep::Sync, project, EDQUOT, save,
         "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
        {"backup on a full disk", WriteStep::Write, dir + "/Haus.SPB", ENOSPC, save,
         "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
        {"name too long", WriteStep::Create, project, ENAMETOOLONG, name, "Dateiname zu lang"},
        {"folder is a file", WriteStep::Create, project, ENOTDIR, name, "Ist kein Verzeichnis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPort().Reset();
        // A file system without second names: the backup is a copy, whose write can fail.
        SetWholeFileFault([&c](WriteStep step, const QString& path) {
            if (step == WriteStep::Link) return EPERM;
            return step == c.step && path == c.target ? c.error : 0;
        });
        EXPECT_FALSE(SaveProject(project));
        SetWholeFileFault({});
        EXPECT_EQ(boxes(),
                  QStringList{c.what + c.target + "\rUrsache: " + QString::fromUtf8(c.cause)});
    }
}

// A large project goes to the disk in chunks, and so does its backup where it is a copy: a write
// refused after some chunks went through leaves the project and its backup as they were, and the
// next save writes every chunk in order.
TEST_F(FullDisk, ALargeProjectRefusedPartWayKeepsItsFilesAndLoadsWholeLater) {
    const QString project = dir + "/Haus.SPG";
    const QString backup = dir + "/Haus.SPB";
    for (int i = 0; i < 3000; ++i) CreateObject(QString("Lampe_%1").arg(i));
    ASSERT_TRUE(SaveProject(project));
    ASSERT_TRUE(SaveProject(project));
    ASSERT_GT(readWhole(project).size(), 3 * 256 * 1024) << "the project must span chunks";
    for (int i = 0; i < 100; ++i) CreateObject(QString("Rollo_%1").arg(i));
    for (const QString& target : {project, backup}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray oldProject = readWhole(project);
        const QByteArray oldBackup = readWhole(backup);
        int writes = 0;
        SetWholeFileFault([&](WriteStep step, const QString& path) {
            if (step == WriteStep::Link) return EXDEV;  // the backup on another file system
            return step == WriteStep::Write && path == target && ++writes == 3 ? ENOSPC : 0;
        });
        EXPECT_FALSE(SaveProject(project));
        SetWholeFileFault({});
        EXPECT_EQ(writes, 3);
        EXPECT_EQ(readWhole(project), oldProject);
        EXPECT_EQ(readWhole(backup), oldBackup);
        for (const QString& f : files()) EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
    }
    TestPort().Reset();
    const QByteArray saved = BuildProjectBytes(0);
    const int count = ObjectList.Count();
    ASSERT_TRUE(SaveProject(project));
    ResetProject();
    ASSERT_TRUE(LoadProject(project));
    EXPECT_EQ(ObjectList.Count(), count);
    // Loading numbers the objects anew; every other line comes back as it was written.
    const auto lines = [](const QByteArray& bytes) {
        QList<QByteArray> kept = bytes.split('\n');
        kept.removeFirst();  // the header's filler is random
        kept.removeIf([](const QByteArray& l) {
            return l.startsWith(" ObjNr=") || l.startsWith(" ObjIDNr=");
        });
        return kept;
    };
    EXPECT_EQ(lines(BuildProjectBytes(0)), lines(saved));
}

TEST_F(FullDisk, ABackupOfAReadOnlyProjectNeverBlocksTheNextSave) {
    const QString project = dir + "/Haus.SPG";
    CreateObject("Licht");
    ASSERT_TRUE(SaveProject(project));
    ::chmod(QFile::encodeName(project).constData(), 0444);
    if (::geteuid() != 0) {
        // The user's read-only file is refused, and no backup is made of it.
        EXPECT_FALSE(SaveProject(project));
        EXPECT_FALSE(QFile::exists(dir + "/Haus.SPB"));
    }
    // An older version left a read-only backup behind.
    writeWhole(dir + "/Haus.SPB", "alt");
    ::chmod(QFile::encodeName(dir + "/Haus.SPB").constData(), 0444);
    ::chmod(QFile::encodeName(project).constData(), 0644);
    const QByteArray first = readWhole(project);
    CreateObject("Lampe");
    ASSERT_TRUE(SaveProject(project));
    EXPECT_EQ(readWhole(dir + "/Haus.SPB"), first);
    EXPECT_EQ(modeOf(dir + "/Haus.SPB"), 0644);  // the project's own bits
    ASSERT_TRUE(SaveProject(project));
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The backup is the old file itself under a second name where the file system allows: nothing
// is copied, so a full disk does not stop the save; elsewhere it is a copy. Either way the backup
// holds the project as it was before the save, and a save that fails keeps both files.
TEST_F(FullDisk, TheBackupIsTheOldFileUnderASecondNameOrACopy) {
    const QString project = dir + "/Haus.SPG";
    const QString backup = dir + "/Haus.SPB";
    CreateObject("Licht");
    ASSERT_TRUE(SaveProject(project));
    struct Case {
        const char* name;
        int linkError;  // what the file system says to a second name
        bool sameFile;
    };
    const Case cases[] = {{"second name", 0, true},
                          {"no second names", EPERM, false},
                          {"backup on another file system", EXDEV, false}};
    int lamps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPort().Reset();
        const QByteArray before = readWhole(project);
        const ino_t oldFile = inodeOf(project);
        CreateObject(QString("Lampe_%1").arg(++lamps));
        // The disk is full: only a copy would need room for the backup.
        SetWholeFileFault([&c, &backup](WriteStep step, const QString& path) {
            if (step == WriteStep::Link) return c.linkError;
            return step == WriteStep::Write && path == backup ? ENOSPC : 0;
        });
        EXPECT_EQ(SaveProject(project), c.sameFile);
        SetWholeFileFault({});
        if (c.sameFile) {
            EXPECT_EQ(readWhole(backup), before);
            EXPECT_EQ(inodeOf(backup), oldFile);
            EXPECT_NE(inodeOf(project), oldFile);
            EXPECT_TRUE(boxes().isEmpty());
        } else {
            EXPECT_EQ(readWhole(project), before);
            EXPECT_EQ(inodeOf(project), oldFile);
            SetWholeFileFault([&c](WriteStep step, const QString&) {
                return step == WriteStep::Link ? c.linkError : 0;
            });
            ASSERT_TRUE(SaveProject(project));
            SetWholeFileFault({});
            EXPECT_EQ(readWhole(backup), before);
            EXPECT_NE(inodeOf(backup), oldFile);
        }
        for (const QString& f : files()) EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
    }

    // A save whose last step fails leaves the project as it was; the next one still keeps the
    // version before it as the backup, not the file it replaces in place.
    const QByteArray before = readWhole(project);
    CreateObject("Rollo");
    SetWholeFileFault([&project](WriteStep step, const QString& path) {
        return step == WriteStep::Rename && path == project ? EACCES : 0;
    });
    EXPECT_FALSE(SaveProject(project));
    SetWholeFileFault({});
    EXPECT_EQ(readWhole(project), before);
    ASSERT_TRUE(SaveProject(project));
    const QByteArray saved = readWhole(project);
    EXPECT_EQ(readWhole(backup), before);
    ASSERT_TRUE(SaveProject(project));
    EXPECT_EQ(readWhole(backup), saved);

    // A project behind a symbolic link: the linked file is replaced, the backup stands beside
    // the link.
    QDir().mkpath(dir + "/ablage");
    const QString linked = dir + "/ablage/Villa.SPG";
    ASSERT_TRUE(SaveProject(linked));
    ASSERT_TRUE(QFile::link(linked, dir + "/Villa.SPG"));
    const QByteArray first = readWhole(linked);
    CreateObject("Markise");
    ASSERT_TRUE(SaveProject(dir + "/Villa.SPG"));
    EXPECT_TRUE(QFileInfo(dir + "/Villa.SPG").isSymLink());
    EXPECT_EQ(readWhole(dir + "/Villa.SPB"), first);
    EXPECT_NE(readWhole(linked), first);
    EXPECT_FALSE(QFileInfo::exists(dir + "/ablage/Villa.SPB"));

    // A project without its owner's write bit (only the superuser may save it) gets a backup the
    // owner may write: a copy, as a second name would keep the bits.
    if (::geteuid() == 0) {
        ::chmod(QFile::encodeName(project).constData(), 0444);
        const ino_t oldFile = inodeOf(project);
        ASSERT_TRUE(SaveProject(project));
        EXPECT_EQ(modeOf(backup), 0644);
        EXPECT_NE(inodeOf(backup), oldFile);
    }
}

void appendTo(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes);
}

// The backup is a second name of the old file only where nothing else can change that file: a
// project the user gave a name of its own elsewhere gets a copy, and a backup that already is the
// project's file (a save whose last step failed leaves it so) stays, without a temp name left.
TEST_F(FullDisk, ABackupNeverChangesThroughAnotherNameNorLeavesATempName) {
    const QString project = dir + "/Haus.SPG";
    const QString backup = dir + "/Haus.SPB";
    const auto noTemps = [this] {
        for (const QString& f : files()) EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
    };
    CreateObject("Licht");
    ASSERT_TRUE(SaveProject(project));
    ASSERT_TRUE(SaveProject(project));

    const QByteArray before = readWhole(project);
    CreateObject("Rollo");
    SetWholeFileFault([&project](WriteStep step, const QString& path) {
        return step == WriteStep::Rename && path == project ? EACCES : 0;
    });
    EXPECT_FALSE(SaveProject(project));
    SetWholeFileFault({});
    ASSERT_TRUE(SaveProject(project));
    EXPECT_EQ(readWhole(backup), before);
    noTemps();

    QDir().mkpath(dir + "/ablage");
    const QString other = dir + "/ablage/Haus.SPG";
    ASSERT_EQ(::link(QFile::encodeName(project).constData(), QFile::encodeName(other).constData()),
              0);
    const QByteArray saved = readWhole(project);
    CreateObject("Markise");
    ASSERT_TRUE(SaveProject(project));
    appendTo(other, "@E\r\n");  // another program writes that name in place
    EXPECT_EQ(readWhole(other), saved + "@E\r\n");
    EXPECT_EQ(readWhole(backup), saved);
    noTemps();
}

// A backup's temp name is a second name of the old file and has that file's time, however old:
// a backup that another instance of the program is making at this moment keeps its temp name.
// Once the file has no other name left (that save was killed, and the project since replaced),
// the temp goes at the next write.
TEST_F(WholeFileTest, ATempNameOfABackupBeingMadeIsNotTakenForAStaleOne) {
    const QString project = dir + "/Haus.SPG";
    const QString backup = dir + "/Haus.SPB";
    const QString temp = dir + "/.Haus.SPB.k3x9q";
    writeWhole(project, "alt");
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600),
                                  QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(::link(QFile::encodeName(project).constData(), QFile::encodeName(temp).constData()),
              0);
    ASSERT_TRUE(BackupWholeFile(project, backup));
    EXPECT_TRUE(QFileInfo::exists(temp));
    EXPECT_EQ(readWhole(backup), "alt");

    ASSERT_TRUE(WriteWholeFile(project, "neu"));
    ASSERT_TRUE(BackupWholeFile(project, backup));
    EXPECT_EQ(readWhole(backup), "neu");
    EXPECT_EQ(files(), (QStringList{"Haus.SPB", "Haus.SPG"}));
}

// The backup where the project or the backup name is a link into another file system (a copy
// there), and where the backup's name cannot be replaced (a folder of that name): the backup
// holds the project as it was before the save, or the save is refused and both stay.
TEST_F(FullDisk, TheBackupThroughLinksAndAFolderInItsWay) {
    const QString other = QStringLiteral("/dev/shm/arvent_") + QString::number(::getpid());
    const bool otherFileSystem = QDir().mkpath(other);
    struct Case {
        const char* name;
        bool needsOther;
        std::function<void()> prepare;  // after a first save of Haus.SPG (or its link)
        QString project;                // the name saved
        QString backup;                 // where the backup's bytes are found
        bool saved;
    };
    const Case cases[] = {
        {"project linked into another file system", true,
         [&] { ASSERT_TRUE(QFile::link(other + "/Haus.SPG", dir + "/Haus.SPG")); },
         dir + "/Haus.SPG", dir + "/Haus.SPB", true},
        {"backup linked into another file system", true,
         [&] {
             writeWhole(other + "/Haus.SPB", "alt");
             ASSERT_TRUE(QFile::link(other + "/Haus.SPB", dir + "/Haus.SPB"));
         },
         dir + "/Haus.SPG", other + "/Haus.SPB", true},
        {"a folder named as the backup", false, [&] { QDir().mkpath(dir + "/Haus.SPB"); },
         dir + "/Haus.SPG", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsOther && !otherFileSystem) continue;
        TearDown();
        SetUp();
        QDir(other).removeRecursively();
        QDir().mkpath(other);
        CreateObject("Licht");
        // A linked project is first saved where the link points.
        const QString first =
            c.needsOther && c.backup.startsWith(dir) ? other + "/Haus.SPG" : c.project;
        ASSERT_TRUE(SaveProject(first));
        c.prepare();
        const QByteArray before = readWhole(c.project);
        CreateObject("Lampe");
        EXPECT_EQ(SaveProject(c.project), c.saved);
        if (c.saved) {
            EXPECT_EQ(readWhole(c.backup), before);
            EXPECT_NE(readWhole(c.project), before);
        } else {
            EXPECT_EQ(readWhole(c.project), before);
            EXPECT_TRUE(QFileInfo(dir + "/Haus.SPB").isDir());
        }
        for (const QString& f : files()) EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
        for (const QString& f : QDir(other).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
        EXPECT_TRUE(QFileInfo(dir + "/Haus.SPG").isSymLink() == (c.project != first));
    }
    QDir(other).removeRecursively();
}

// A user (not the superuser, whom no permission stops) with a private project: its backup stays
// private, a full disk does not stop the save (the backup needs no room), and a read-only folder
// refuses it with the cause, the project and its backup as they were.
TEST_F(FullDisk, AUsersPrivateProjectOnAFullDiskAndInAReadOnlyFolder) {
    const QString home = QStringLiteral("/tmp/arvent_user_") + QString::number(::getpid());
    QDir(home).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(home));
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 4242, 4242), 0);
    const QString project = home + "/Haus.SPG";
    const QString backup = home + "/Haus.SPB";
    // The child reports the first check that failed, 0 when all held.
    const int rc = inChildWithFileLimit(RLIM_INFINITY, [&] {
        if (root && (::setgid(4242) != 0 || ::setuid(4242) != 0)) return 90;
        if (!SaveProject(project)) return 1;
        ::chmod(QFile::encodeName(project).constData(), 0600);
        const QByteArray first = readWhole(project);
        CreateObject("Licht");
        if (!SaveProject(project)) return 2;
        if (readWhole(backup) != first || modeOf(backup) != 0600 || modeOf(project) != 0600)
            return 3;
        const QByteArray second = readWhole(project);
        CreateObject("Lampe");
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = static_cast<rlim_t>(BuildProjectBytes(0).size()) + 64;
        setrlimit(RLIMIT_FSIZE, &r);
        if (!SaveProject(project)) return 4;
        if (readWhole(backup) != second) return 5;
        const QByteArray third = readWhole(project);
        ::chmod(QFile::encodeName(home).constData(), 0555);
        TestPort().Reset();
        CreateObject("Rollo");
        if (SaveProject(project)) return 6;
        if (boxes() != QStringList{"Fehler beim Speichern der Datei: \r" + project +
                                   "\rUrsache: Keine Berechtigung"})
            return 7;
        if (readWhole(project) != third || readWhole(backup) != second) return 8;
        const QStringList left = QDir(home).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return left == QStringList{"Haus.SPB", "Haus.SPG"} ? 0 : 9;
    });
    EXPECT_EQ(rc, 0);
    QDir(home).removeRecursively();
}

// The backup keeps the project's permission bits: a private project (it may hold passwords) has
// a private backup; the owner may always write it, so that it never blocks the next save.
TEST_F(FullDisk, TheBackupKeepsTheProjectsPermissions) {
    const QString project = dir + "/Haus.SPG";
    CreateObject("Licht");
    struct Case {
        mode_t project, backup;
    };
    const Case cases[] = {{0600, 0600}, {0640, 0640}, {0604, 0604}, {0660, 0660}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        QFile::remove(dir + "/Haus.SPB");
        ASSERT_TRUE(SaveProject(project));
        ::chmod(QFile::encodeName(project).constData(), c.project);
        ASSERT_TRUE(SaveProject(project));
        EXPECT_EQ(modeOf(dir + "/Haus.SPB"), c.backup);
        EXPECT_EQ(modeOf(project), c.project);
    }
}

// A line of "Msgfile.txt" that the disk takes only in part is taken back out: the file ends
// with the last whole line, and the next line starts on a line of its own.
TEST_F(FullDisk, ALogLineThatFailsIsTakenBackOut) {
    EinstData.WRITEMSGFILE = true;
    LogMessage("erste Zeile");
    CloseMsgFile();
    const QString file = dir + "/Msgfile.txt";
    const QByteArray before = readWhole(file);
    ASSERT_EQ(before, "erste Zeile\r\n");
    const int rc = inChildWithFileLimit(before.size() + 20, [] {
        LogMessage(QString(500, u'x'));
        return MessageLines().last().startsWith("Fehler beim Schreiben der Datei") ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readWhole(file), before);
    LogMessage("zweite Zeile");
    CloseMsgFile();
    EXPECT_EQ(readWhole(file), before + "zweite Zeile\r\n");
}

}  // namespace
