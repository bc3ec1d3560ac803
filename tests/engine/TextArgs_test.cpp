// Messages of a run that name a macro or a file: a "%1", "%2" ... in the name is shown as it
// stands, never taken for a place of the message's own numbers.
#include <QDir>
#include <QFile>

#include "CompilerFixture.h"
#include "HandlerFixture.h"
#include "engine/ValueStore.h"

namespace {

class TextArgsCompile : public CompilerTest {};

// The compiler's general error names the macro whose code is too long, in the name's code form.
TEST_F(TextArgsCompile, ACodeTooLongNamesTheMacroAsItIs) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Keller%2", "Keller%2"},
        {"Keller %2 unten", "Keller_%2_unten"},
        {"%1%2", "%1%2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TearDown();
        SetUp();
        TPSObj* macro = add(QString::fromUtf8(c.given), "Makro", ' ');
        for (int i = 0; i < 8000; ++i) macro->Pgm << "-Zahl1:=Zahl1+1";
        TMacroCompiler fresh;
        fresh.CompileMacros(1);
        EXPECT_EQ(fresh.ErrorCode, -911);
        EXPECT_EQ(TestPort().BoxTexts(),
                  QStringList{"Allgemeiner Fehler - 911\rDer Code von Makro " +
                              QString::fromUtf8(c.shown) +
                              " ist zu lang: ein Makro fasst höchstens 65535 Bytes Code."});
    }
}

class TextArgsStore : public HandlerTest {};

// A macro's LADEN from a damaged store in a data folder whose name holds markers: the log names
// the file.
TEST_F(TextArgsStore, ADamagedStoreIsNamedByItsWholePath) {
    build({"LADEN(t)"});
    setText("t", "Lampe");
    for (const char* folder : {"Werte %2", "%1", "a%2b%1"}) {
        SCOPED_TRACE(folder);
        DataDir = data.path() + "/" + QString::fromUtf8(folder);
        ASSERT_TRUE(QDir().mkpath(DataDir));
        {
            QFile f(ValueStorePath(false));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, '\x07'));
        }
        ClearMessages();
        runM();
        EXPECT_TRUE(MessageLines().join("\n").contains(
            "Datei " + ValueStorePath(false) + " beschädigt: 100 Bytes am Ende nicht gelesen"))
            << MessageLines().join("\n").toStdString();
    }
}

}  // namespace
