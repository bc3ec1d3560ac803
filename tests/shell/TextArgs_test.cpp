// What the main window tells about a project and its macros: a "%1", "%2" ... in a file or object
// name is shown as it stands, never taken for a place of the message's own numbers.
#include <QFile>
#include <QToolButton>

#include "ShellFixture.h"
#include "model/ProjectMarks.h"
#include "model/Text1252.h"

namespace {

class TextArgsShell : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MainF->show();
    }
};

// A menu line that does not compile is named in a box with its object, in the name's code form.
TEST_F(TextArgsShell, TheCompileErrorBoxNamesTheObjectAsItIs) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"A%2", "A%2"},
        {"Bad %3 Licht", "Bad_%3_Licht"},
        {"%1", "%1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TearDown();
        SetUp();
        started();
        PPSObj a = CreateObject(QString::fromUtf8(c.given));
        a->Pgm = QStringList{"-**eins", "-**zwei", "-&Unbekannt:=1"};
        EXPECT_FALSE(MainF->StartExecution());
        ASSERT_EQ(TestPort().Boxes.size(), 1);
        const QString text = TestPort().Boxes.first().text;
        EXPECT_TRUE(text.startsWith("Fehler im Makro " + QString::fromUtf8(c.shown) +
                                    " Zeile 3 - Programm kann nicht ausgeführt werden.\n"
                                    "Fehlercode -"))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("\nAnweisung: Unbekannt:=1 ")) << text.toStdString();
    }
}

// A project opened with the tool button whose name holds markers: the box on its skipped line
// names the file as it is.
TEST_F(TextArgsShell, OpeningAProjectNamesItsFileAsItIsInTheSkippedLinesBox) {
    for (const char* name : {"Haus%3.SPG", "%1 %2.SPG"}) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        started();
        const QString path = DataDir + QString::fromUtf8(name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("@V=TLK20\r\n@Object=A\r\n OBeq=x\r\n@C\r\n@E\r\n");
        }
        TestPort().AnswerFile = [&](const TFileRequest&) { return path; };
        MainF->OpenTBtn->click();
        EXPECT_EQ(TestPort().BoxTexts(),
                  QStringList{"Die Datei " + path +
                              " enthält eine unbekannte Zeile; sie wurde übersprungen:\r"
                              "Zeile 3: OBeq=x"});
    }
}

}  // namespace
