// PHP blocks of macros run by the real PHP host library (built beside the tests): values go in
// and come back as data, errors and endless loops end the script and not the run, and the library
// is loaded only for runs that have scripts.
#include <QCoreApplication>
#include <QFile>

#include "HandlerFixture.h"
#include "RunFixture.h"
#include "engine/InitPHP.h"

namespace {

class PhpTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        SetProgramDir(QCoreApplication::applicationDirPath());
        ASSERT_EQ(LoadPhpLibrary(), 1) << "libphp4App.so beside the tests";
    }
    void TearDown() override {
        FreePhpLibrary();
        HandlerTest::TearDown();
    }
    // Compiles the macro of "M" and runs it with the real services.
    void runScript(const QStringList& lines) {
        build(lines);
        engine->Macro = DefaultMacroServices();
        runM();
    }
};

TEST_F(PhpTest, ScriptComputesFromObjectValuesAndSetsObjects) {
    TPSObj* temp = add("Temp", "Zahl", 'Z');
    temp->StartVal = "0,0";
    temp->VarDef << Var("Soll", "Zahl", "0,0");
    runScript({"<?PHP", "$Temp=$V_Temp_Soll*2+0.25;", "if ($Temp > 40) { $Lampe=\"an\"; }",
               "echo \"Temp ist \", $Temp;", "?>"});
    // Before the values are set the script sees zeros: nothing switches.
    EXPECT_EQ(text("LAMPE.LAMPE"), "aus");
    setNumber("TEMP.SOLL", 20.5);
    runM();
    double r = 0;
    int32_t i = 0;
    engine->Macros->GetVarValue(sym("TEMP.TEMP"), r, i);
    EXPECT_DOUBLE_EQ(r, 41.25);
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
    EXPECT_EQ(lampe->Run.SendReq, 1);
    EXPECT_EQ(text("M.SCRIPTOUTPUT"), "Temp ist 41.25");
    EXPECT_TRUE(services.statusTexts.isEmpty()) << services.statusTexts.join("|").toStdString();
}

TEST_F(PhpTest, ValuesArriveAndReturnUnchanged) {
    const QString values[] = {
        "x\";echo \"pwned", "<?php echo 1; ?>", "C:\\Pfad\\n\\\"",
        "$Lampe ${x} {$y}", "Grüße ' \" \\\\",
    };
    for (const QString& value : values) {
        runScript({"<?PHP", "echo strlen($Text), \"|\", $Text;", "$Text=$Text;", "?>"});
        engine->Macros->SetVarString(sym("TEXT.TEXT"), value);
        runM();
        EXPECT_EQ(text("TEXT.TEXT"), value) << value.toStdString();
        EXPECT_EQ(text("M.SCRIPTOUTPUT"), QString::number(value.toUtf8().size()) + "|" + value)
            << value.toStdString();
        EXPECT_FALSE(text("M.SCRIPTOUTPUT").contains("pwned1")) << value.toStdString();
    }
}

TEST_F(PhpTest, BrokenScriptsReportAndTheMacroGoesOn) {
    struct Case {
        QStringList script;
        const char* shown;  // part of the status text
    };
    const Case cases[] = {
        {{"<?PHP", "$Lampe = ;", "?>"}, "syntax error"},
        {{"<?PHP", "throw new Exception(\"kaputt\");", "?>"}, "kaputt"},
        {{"<?PHP", "undefined_function_xy();", "?>"}, "undefined_function_xy"},
        {{"<?PHP", "while (true) { $Lampe = 1; }", "?>"}, "Maximum execution time"},
    };
    for (const Case& c : cases) {
        services.statusTexts.clear();
        QStringList lines = c.script;
        lines << "Text:=\"weiter\"";
        engine.reset();
        runScript(lines);
        ASSERT_FALSE(services.statusTexts.isEmpty()) << c.shown;
        EXPECT_TRUE(services.statusTexts.last().startsWith("Script-Error in Makro M: "));
        EXPECT_TRUE(services.statusTexts.last().contains(c.shown))
            << services.statusTexts.last().toStdString();
        EXPECT_EQ(text("LAMPE.LAMPE"), "aus") << c.shown;
        EXPECT_EQ(text("TEXT.TEXT"), "weiter") << c.shown;
        // The next script runs in a fresh request.
        services.statusTexts.clear();
        runScript({"<?PHP", "echo 6*7;", "?>"});
        EXPECT_EQ(text("M.SCRIPTOUTPUT"), "42") << c.shown;
        EXPECT_TRUE(services.statusTexts.isEmpty()) << c.shown;
    }
}

TEST_F(PhpTest, WithoutLibraryTheStatementReportsItsError) {
    FreePhpLibrary();
    runScript({"<?PHP", "$Lampe=1;", "?>"});
    ASSERT_FALSE(services.statusTexts.isEmpty());
    EXPECT_EQ(services.statusTexts.last(),
              "Error executing PHP-Script in M: PHP-Schnittstelle libphp4App.so nicht geladen");
    EXPECT_EQ(text("LAMPE.LAMPE"), "aus");
}

// A folder with or without a copy of the host, for the library's look-up by absolute path.
TEST(PhpLibrary, LoadedOnlyWhenCompleteFromTheProgramFolder) {
    const QString real = QCoreApplication::applicationDirPath() + "/libphp4App.so";
    QTemporaryDir empty, broken, copy;
    QFile bad(broken.filePath("libphp4App.so"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("kein ELF");
    bad.close();
    ASSERT_TRUE(QFile::copy(real, copy.filePath("libphp4App.so")));
    const struct {
        QString folder;
        int result;
    } cases[] = {{empty.path(), -1}, {broken.path(), -1}, {copy.path(), 1}};
    for (const auto& c : cases) {
        SetProgramDir(c.folder);
        EXPECT_EQ(LoadPhpLibrary(), c.result) << c.folder.toStdString();
        EXPECT_EQ(PhpLibraryLoaded(), c.result == 1);
        EXPECT_EQ(FreePhpLibrary(), 0);
    }
    ResetSettings();
}

class PhpRunTest : public RunTest {};

TEST_F(PhpRunTest, RunsLoadTheLibraryOnlyForScripts) {
    QTemporaryDir empty;
    SetProgramDir(empty.path());
    // Without scripts a missing library goes unnoticed.
    add("Ohne", "Makro", ' ', {"Spur:=\"x\""});
    ASSERT_EQ(start(), -1);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(PhpLibraryLoaded());
    engine->Control->StopExecution();
    // With a script it is missed once, at the start, and the run starts all the same.
    add("Mit", "Makro", ' ', {"<?PHP", "echo 1;", "?>"});
    ASSERT_EQ(start(), -1);
    EXPECT_EQ(boxes, QStringList({"PHP-Schnittstelle php4App.dll nicht gefunden.\r"
                                  "PHP-Scripts können nicht ausgeführt werden."}));
    engine->Control->StopExecution();
    // From the program folder it is loaded for each run and released at its end, twice over.
    boxes.clear();
    SetProgramDir(QCoreApplication::applicationDirPath());
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(start(), -1);
        EXPECT_TRUE(PhpLibraryLoaded()) << run;
        engine->Control->StopExecution();
        EXPECT_FALSE(PhpLibraryLoaded()) << run;
    }
    EXPECT_TRUE(boxes.isEmpty());
}

}  // namespace
