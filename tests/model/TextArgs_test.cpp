// Messages that name what the user chose or the file holds: a "%1", "%2" ... inside a file name,
// an item's name or a line of the file is shown as it stands, never taken for a place of the
// message's own numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"

namespace {

class TextArgs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        // The folder, too, holds markers: the path is shown whole.
        dir = TestRoot() + "/text %2args_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
    }
    void TearDown() override { ResetModelGlobals(); }

    // Loads `bytes` from a file of that name; the boxes shown and the lines logged (without
    // their time stamps).
    void load(const QString& file, const QByteArray& bytes) {
        ResetProject();
        ResetMessageLog();
        TestPort().Boxes.clear();
        path = dir + "/" + file;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(LoadProject(path));
        boxes = TestPort().BoxTexts();
        logged.clear();
        for (const QString& line : MessageLines()) logged << line.mid(line.indexOf(" >") + 2);
    }
    QString dir;
    QString path;
    QStringList boxes;
    QStringList logged;
};

// Skipped lines are logged and counted with the file's name, whatever markers the name holds.
TEST_F(TextArgs, SkippedLinesNameTheProjectFileAsItIs) {
    struct Case {
        const char* file;
        QByteArray bytes;
        QString box;         // %F: the file's path
        QStringList logged;  // each with the file's path for %F
    };
    const Case cases[] = {
        {"Haus%3.SPG",
         "@V=TLK20\r\n@Object=A\r\n OBeq=x\r\n@C\r\n@E\r\n",
         "Die Datei %F enthält eine unbekannte Zeile; sie wurde übersprungen:\rZeile 3: OBeq=x",
         {"Projektdatei %F: Zeile 3 übersprungen: OBeq=x"}},
        {"%1%2.SPG",
         "@V=TLK20\r\n@Object=A\r\n OBeq=%3\r\n Ozz=%1\r\n@C\r\n@E\r\n",
         "Die Datei %F enthält 2 unbekannte Zeilen; sie wurden übersprungen.\r"
         "Die erste ist Zeile 3: OBeq=%3",
         {"Projektdatei %F: Zeile 3 übersprungen: OBeq=%3",
          "Projektdatei %F: Zeile 4 übersprungen: Ozz=%1"}},
        {"Bad %4 Licht.SPG",
         "@V=TLK20\r\n@Object=A\r\n OBeq=x\r\n Ozz=y\r\n@C\r\n@E\r\n",
         "Die Datei %F enthält 2 unbekannte Zeilen; sie wurden übersprungen.\r"
         "Die erste ist Zeile 3: OBeq=x",
         {"Projektdatei %F: Zeile 3 übersprungen: OBeq=x",
          "Projektdatei %F: Zeile 4 übersprungen: Ozz=y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load(QString::fromUtf8(c.file), c.bytes);
        const auto named = [&](QString text) { return text.replace("%F", path); };
        EXPECT_EQ(boxes, QStringList{named(c.box)});
        QStringList expected;
        for (const QString& line : c.logged) expected << named(line);
        EXPECT_EQ(logged, expected);
    }
}

// Two items of one name: the note names them, their texts and lines as the file gives them. Each
// file says which of the two it holds (a macro naming an object by a display name no object has,
// a placement on a view the file lacks), so that the note is the one of a choice made.
TEST_F(TextArgs, NotesOnTwoItemsOfOneNameShowTheirNamesAsTheyAre) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString note;
    };
    const Case cases[] = {
        {"objects, code name",
         "@V=TLK20\r\n@Object=A%2\r\n OBez=Erstes %6\r\n ObjNr=7\r\n@C\r\n"
         "@Object=A%2\r\n OBez=Zweites %1\r\n ObjNr=8\r\n *Pgm=Zweites_%1:=1\r\n@C\r\n@E\r\n",
         "Zwei Objekte heißen A%2: das aus Zeile 2 (Nr. 7, „Erstes %6“) passt zum Rest der Datei "
         "und bleibt; das aus Zeile 6 (Nr. 8, „Zweites %1“) wurde übersprungen."},
        {"objects, display name",
         "@V=TLK20\r\n@Object=Bad %3 Licht\r\n OBez=x\r\n ObjNr=7\r\n@C\r\n"
         "@Object=Bad %3 Licht\r\n OBez=y\r\n ObjNr=8\r\n *Pgm=y:=1\r\n@C\r\n@E\r\n",
         "Zwei Objekte heißen Bad_%3_Licht: das aus Zeile 2 (Nr. 7, „x“) passt zum Rest der Datei "
         "und bleibt; das aus Zeile 6 (Nr. 8, „y“) wurde übersprungen."},
        {"modules",
         "@V=TLK20\r\n@Module\r\n MName=M%5\r\n MID=2005\r\n@ModNext\r\n"
         "@Module\r\n MName=M%5\r\n MID=707\r\n@ModNext\r\n@C\r\n@E\r\n",
         "Zwei Module heißen M%5: das aus Zeile 3 (Typ 2005, Geräte: 0) passt zum Rest der Datei "
         "und bleibt; das aus Zeile 7 (Typ 707, Geräte: 0) wurde mit seinen Geräten "
         "übersprungen."},
        {"views, the first kept",
         "@V=TLK20\r\n@InitSt\r\n View=Raum %4;a.bmp;1\r\n View=Raum %4;b%1.bmp;1\r\n"
         "@Object=X\r\n@Plan\r\n Raum %4;1;2;3;4\r\n Keller;1;2;3;4\r\n@C\r\n@E\r\n",
         "Zwei Ansichten heißen Raum %4: die mit dem Bild „a.bmp“ bleibt; die mit dem Bild "
         "„b%1.bmp“ aus Zeile 4 wurde übersprungen."},
        {"views, the second named after the view",
         "@V=TLK20\r\n@InitSt\r\n View=Raum %4;a%3.bmp;1\r\n View=Raum %4;Raum %4.bmp;1\r\n"
         "@E\r\n",
         "Zwei Ansichten heißen Raum %4: die mit dem Bild „Raum %4.bmp“ aus Zeile 4 bleibt; die "
         "mit dem Bild „a%3.bmp“ davor wurde übersprungen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("Rivalen %1.SPG", c.bytes);
        EXPECT_TRUE(logged.contains("Projektdatei " + path + ": " + c.note))
            << logged.join(u'\n').toStdString();
        EXPECT_EQ(boxes.filter(c.note).size(), 1) << boxes.join(u'\n').toStdString();
    }
}

// A settings file damaged in a line that holds markers: the box quotes the line and names the
// copy kept, each as it is.
TEST_F(TextArgs, TheDamagedSettingsBoxQuotesTheLineAsItIs) {
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Talverk", "Vesmaro").fileName();
    for (const char* line : {"COMNAM=\"/dev/%4", "COMNAM=\"%3%2%1"}) {
        SCOPED_TRACE(line);
        ResetModelGlobals();
        InitSystemDefaults();
        ResetMessageLog();
        TestPort().Boxes.clear();
        QFile::remove(file + ".beschaedigt");
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("[INITALL]\n") + line + "\nCONTID=125\n");
        }
        LoadSettings();
        EXPECT_EQ(TestPort().BoxTexts(),
                  QStringList{"Die Einstellungsdatei " + file +
                              " ist beschädigt: 1 Zeilen konnten nicht gelesen werden, die erste "
                              "ist Zeile 2: " +
                              QString::fromUtf8(line) +
                              ".\rDie übrigen Einstellungen gelten; die alte Datei bleibt als " +
                              file + ".beschaedigt erhalten."});
    }
    QFile::remove(file);
    QFile::remove(file + ".beschaedigt");
}

}  // namespace
