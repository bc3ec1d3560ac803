// The statement handlers family by family: statement → the calls on the recorded services, the
// fields and values of objects, and the run-time errors the box reports.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "HandlerFixture.h"
#include "engine/Handlers.h"

namespace {

TEST_F(HandlerTest, ServiceStatementsCallTheirServices) {
    struct Case {
        const char* line;
        const char* text;  // value of M.t
        QStringList calls;
    };
    const Case cases[] = {
        {"SENDEMAIL(t)", "a@b.de,Licht<<brennt noch", {"mail a@b.de,Licht|brennt noch"}},
        {"SENDEMAIL(t)", "", {}},
        {"STARTWIN(t)",
         "/opt/app/run.sh -o /tmp/out",
         {"start /opt/app/run.sh [-o|/tmp/out] in /opt/app"}},
        {"STARTWIN(t)", ",/opt/app, run.sh ,", {"start /opt/app/run.sh [] in /opt/app"}},
        {"STARTWIN(t)", "$(touch x) ;rm", {"start $(touch [x)|;rm] in "}},
        {"STARTWIN(t)", "C:\\Tools\\calc.exe \"a b\"", {"start /Tools/calc.exe [a b] in /Tools"}},
        {"VERBINDUNGSAUFBAU(t)", "Heim", {"dial Heim"}},
        {"VERBINDUNGSENDE", "", {"hangup"}},
        {"PLAYER.SPIELE(t)", "lied.mp3", {"player 0 lied.mp3 0"}},
        {"PLAYER.SICHTBAR", "", {"player 2  0"}},
        {"PLAYER.START", "", {}},  // only while the player is there
        {"PLAYLIST.OEFFNEN(t)", "liste.m3u", {"player 10 liste.m3u 0"}},
        {"PLAYLIST.VOR", "", {}},
    };
    for (const Case& c : cases) {
        macros.calls.clear();
        build({c.line});
        setText("t", c.text);
        runM();
        EXPECT_EQ(macros.calls, c.calls) << c.line << " " << c.text;
        EXPECT_TRUE(boxes.isEmpty()) << c.line;
    }
}

TEST_F(HandlerTest, PlayerCommandsNeedTheirPlayerAndReadNumbers) {
    macros.player = true;
    build({"PLAYER.START", "PLAYER.SETZEPOS(n)", "PLAYLIST.INDEX(n)", "PLAYLIST.ZURUECK"});
    setNumber("M.N", 42);
    runM();
    EXPECT_EQ(macros.calls,
              QStringList({"player 4  0", "player 7  42", "player 9  42", "player 15  0"}));
}

TEST_F(HandlerTest, FailingServicesAreLoggedAndTheMacroGoesOn) {
    macros.succeed = false;
    EinstData.SPEECHOUT = true;
    build({"PLAYER.SPIELE(t)", "SPRACHAUSGABE(t)", "Text:=\"weiter\""});
    setText("t", "kaputt.wav");
    runM();
    const QString log = MessageLines().join("\n");
    EXPECT_TRUE(log.contains("Die Datei kaputt.wav\rist fehlerhaft oder nicht vorhanden"));
    EXPECT_TRUE(log.contains("Fehler bei der Initialisierung der Sprachausgabe"));
    EXPECT_EQ(text("TEXT.TEXT"), "weiter");
}

TEST_F(HandlerTest, SpeechOnlyWhileSwitchedOnAndHangUpLogsTheEntry) {
    build({"SPRACHAUSGABE(t)", "VERBINDUNGSENDE"});
    setText("t", "Hallo");
    runM();
    EXPECT_EQ(macros.calls, QStringList({"hangup"}));
    EXPECT_TRUE(MessageLines().join("\n").contains("Verbindung zu Provider getrennt"));
    EinstData.SPEECHOUT = true;
    macros.calls.clear();
    runM();
    EXPECT_EQ(macros.calls, QStringList({"speak Hallo", "hangup"}));
}

TEST_F(HandlerTest, TextStatementsReportBadOperands) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"SENDEMAIL(n)", "2013 - wrong type of variable"},
        {"STARTWIN(n)", "2013 - wrong type of variable"},
        {"SPRACHAUSGABE(x)", "2013 - wrong type of variable"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        build({c.line});
        runM();
        ASSERT_EQ(boxes.size(), 1) << c.line;
        EXPECT_TRUE(boxes[0].contains(c.error)) << c.line << boxes[0].toStdString();
        EXPECT_TRUE(macros.calls.isEmpty());
    }
}

TEST_F(HandlerTest, MailFetchAndSendRequestsReachTheEngine) {
    build({"SENDEMAIL(t)", "HOLEMAIL"});
    setText("t", "x@y.de,Hallo");
    runM();
    EXPECT_TRUE(engine->Tick->SendPending());
    EXPECT_TRUE(engine->Tick->FetchRequested());
}

TEST_F(HandlerTest, ObjectStatementsSetTheirFields) {
    // Each statement on a lamp whose field holds the opposite value first.
    using Field = uint8_t TPSObjRun::*;
    struct Case {
        const char* line;
        Field field;
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {
        {"SICHTBAR(Lampe)", &TPSObjRun::RunVisi, 0, 1},
        {"UNSICHTBAR(Lampe)", &TPSObjRun::RunVisi, 1, 0},
        {"AKTIVIEREN(Lampe)", &TPSObjRun::RunActiv, 0, 1},
        {"DEAKTIVIEREN(Lampe)", &TPSObjRun::RunActiv, 1, 0},
        {"NOSEND(Lampe)", &TPSObjRun::SendReq, 1, 0},
        {"NOSEND(Lampe)", &TPSObjRun::ChangedNoSend, 0, 1},
        {"ERLEDIGT(Lampe)", &TPSObjRun::Switched, 1, 0},
        {"SENDEWERT(Lampe)", &TPSObjRun::SendReq, 0, 1},
        {"STEUERN(Lampe)", &TPSObjRun::SendReq, 0, 0},
    };
    for (const Case& c : cases) {
        build({c.line});
        lampe->Run.*c.field = c.before;
        runM();
        EXPECT_EQ(lampe->Run.*c.field, c.after) << c.line;
    }
    for (const auto& [line, lock] :
         {std::pair{"EINGABESPERREN(Lampe)", 2}, std::pair{"EINGABEFREIGEBEN(Lampe)", 0}}) {
        build({line});
        lampe->OBSInpRG = static_cast<int16_t>(2 - lock);
        runM();
        EXPECT_EQ(lampe->OBSInpRG, lock) << line;
    }
}

TEST_F(HandlerTest, SendingStatementsWaitForAnInterface) {
    ESInfo.InterfaceFound = false;
    build({"SENDEWERT(Lampe)", "ABFRAGE(Lampe)", "FEHLERBEHANDLUNG(M)"});
    lampe->Run.SendReq = 0;
    runM();
    EXPECT_EQ(lampe->Run.SendReq, 0);
    EXPECT_TRUE(engine->Macros->ActionBuffer.empty());
    EXPECT_EQ(engine->ErrorMacroIdx, -1);

    ESInfo.InterfaceFound = true;
    runM();
    EXPECT_EQ(lampe->Run.SendReq, 1);
    ASSERT_EQ(engine->Macros->ActionBuffer.size(), 1u);
    EXPECT_EQ(engine->Macros->ActionBuffer[0].Type, kActionStatusQuery);
    EXPECT_EQ(engine->Macros->ActionBuffer[0].ObjIndex, index(lampe));
    EXPECT_EQ(engine->ErrorMacroIdx, index(macro));
}

TEST_F(HandlerTest, PositionsColoursAndSlatsMoveThroughVariables) {
    build({"SETZEPOSITION(Lampe,n,x)", "HOLEPOSITION(Rollo,n,r)", "LAMELLENSTELLEN(Lampe,x)",
           "BALKENFARBE(Lampe,t)", "BALKENFARBE(Rollo,u)"});
    setNumber("M.N", 120);
    setNumber("M.X", -7);
    setText("t", "Hellgrün");
    setText("u", "Lila");
    rollo->Run.PosX = 33;
    rollo->Run.PosY = 250;
    rollo->Run.BarColor = 2;
    runM();
    EXPECT_EQ(lampe->Run.PosX, 120);
    EXPECT_EQ(lampe->Run.PosY, -7);
    EXPECT_EQ(lampe->Run.RedrawReq, 1);
    EXPECT_EQ(intOf("M.N"), 33);
    double r = 0;
    int32_t i = 0;
    engine->Macros->GetVarValue(sym("M.R"), r, i);
    EXPECT_EQ(r, 250.0);  // the exact real, whatever the declared decimals
    EXPECT_EQ(lampe->Run.LamPos, -7);
    EXPECT_EQ(lampe->Run.TqwSendReq, 1);
    EXPECT_EQ(lampe->Run.BarColor, 10);
    EXPECT_EQ(rollo->Run.BarColor, 2);  // an unknown colour changes nothing
    EXPECT_TRUE(view.calls.contains(QString("bar %1").arg(index(lampe))));
}

TEST_F(HandlerTest, SlatsNeedAnIntegerVariable) {
    build({"LAMELLENSTELLEN(Lampe,r)"});
    lampe->Run.LamPos = -1;
    runM();
    EXPECT_EQ(lampe->Run.LamPos, -1);
    EXPECT_EQ(lampe->Run.TqwSendReq, 0);
}

TEST_F(HandlerTest, ObjectsBeyondTheRunListGiveTheStatementsError) {
    const struct {
        const char* line;
        const char* code;
    } cases[] = {
        {"SICHTBAR(Letzte)", "-2211"},       {"UNSICHTBAR(Letzte)", "-2211"},
        {"NOSEND(Letzte)", "-2212"},         {"AKTIVIEREN(Letzte)", "-2213"},
        {"EINGABESPERREN(Letzte)", "-2215"}, {"ERLEDIGT(Letzte)", "-2223"},
    };
    add("Letzte", "Licht", 'U');
    for (const auto& c : cases) {
        build({c.line});
        engine->RunObjectList.Delete(engine->RunObjectList.Count() - 1);
        boxes.clear();
        // Cancel in the box keeps the code for a look after the macro.
        boxAnswer = IdCancel;
        runM();
        EXPECT_EQ(boxes.size(), 1) << c.line;
        boxAnswer = IdOk;
        engine->Macros->AbortMacro = false;
        engine->EndRequested = false;
        EXPECT_EQ(QString::number(engine->Macros->RunErrorCode), c.code) << c.line;
        engine->Macros->RunErrorCode = 0;
    }
}

TEST_F(HandlerTest, StartAndOldValue) {
    build({"STARTE(Lampe)", "SETZEALTENWERT(Dimmer1)"});
    setNumber("DIMMER1.DIMMER1", 5);
    setNumber("DIMMER1.DIMMER1", 9);
    dimmer->Run.SendReq = 0;
    runM();
    EXPECT_EQ(engine->Macros->RunQueue, std::vector<int16_t>({static_cast<int16_t>(index(lampe))}));
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 5);
    EXPECT_EQ(dimmer->Run.Switched, 1);
    EXPECT_EQ(dimmer->Run.Changed, 1);
    EXPECT_EQ(dimmer->Run.SendReq, 1);
}

// Dimming --------------------------------------------------------------------------------------

TEST_F(HandlerTest, DimmersRiseFallAndStop) {
    struct Case {
        const char* line;
        int value;     // the dimmer's value before
        bool dimming;  // moving before
        int speed;     // M.N
        int valueAfter;
        int dimS;  // -1000: unchanged
        int dimReq;
        bool dimmingAfter;
    };
    const Case cases[] = {
        {"RAUFDIMMEN(Dimmer1)", 0, false, 0, 16, -4, 1, false},
        {"RAUFDIMMEN(Dimmer1)(n)", 3, false, 3, 16, 8, 1, false},
        {"RAUFDIMMEN(Dimmer1)", 16, false, 0, 16, -1000, 0, false},  // at the top, resting
        {"RUNTERDIMMEN(Dimmer1)", 9, false, 0, 0, -4, 1, false},
        {"RUNTERDIMMEN(Dimmer1)", 0, false, 0, 0, -4, 1, false},
    };
    for (const Case& c : cases) {
        build({c.line});
        setNumber("DIMMER1.DIMMER1", c.value);
        setNumber("M.N", c.speed);
        dimmer->Run.Dimming = c.dimming;
        dimmer->DimS = -1000;
        dimmer->Run.DimReq = 0;
        runM();
        EXPECT_EQ(intOf("DIMMER1.DIMMER1"), c.valueAfter) << c.line << " " << c.value;
        EXPECT_EQ(dimmer->DimS, c.dimS) << c.line << " " << c.value;
        EXPECT_EQ(dimmer->Run.DimReq, c.dimReq) << c.line << " " << c.value;
        EXPECT_EQ(dimmer->Run.Dimming != 0, c.dimmingAfter) << c.line;
    }
}

TEST_F(HandlerTest, StoppingADimmerSetsTheLevelReached) {
    struct Case {
        const char* line;
        int from, to;
        int dimS;
        int ms;
        int level;  // -1: the value stays
    };
    const Case cases[] = {
        {"STOPPDIMMER(Dimmer1)", 0, 16, 20, 2000, 7},  // round(16*4*2/20) + 1
        {"STOPPDIMMER(Dimmer1)", 16, 0, 20, 2000, 9},  // round(16 - 6.4) - 1
        {"STOPPDIMMER(Dimmer1)", 0, 16, 20, 0, 1},     // not yet moved: one step up
        {"STOPPDIMMER(Dimmer1)", 0, 16, 4, 9000, -1},  // past the top: nothing set
        {"RAUFDIMMEN(Dimmer1)", 0, 16, 20, 2000, 7},   // moving at the top: stopped
        {"RUNTERDIMMEN(Dimmer1)", 16, 0, 20, 2000, 9},
    };
    for (const Case& c : cases) {
        build({c.line});
        setNumber("DIMMER1.DIMMER1", c.from);
        setNumber("DIMMER1.DIMMER1", c.to);
        dimmer->Run.Dimming = 1;
        dimmer->DimS = static_cast<int16_t>(c.dimS);
        dimmer->Run.ForUntil = Now();
        advance(c.ms);
        runM();
        EXPECT_EQ(intOf("DIMMER1.DIMMER1"), c.level < 0 ? c.to : c.level) << c.line << c.ms;
        EXPECT_EQ(dimmer->Run.Dimming, 0) << c.line;
    }
}

TEST_F(HandlerTest, ShuttersMoveAndStopWithinTheirRange) {
    build({"RAUFDIMMEN(Rollo)"});
    runM();
    EXPECT_EQ(intOf("ROLLO.ROLLO"), 252);
    EXPECT_EQ(rollo->Run.Dimming, 1);
    EXPECT_EQ(rollo->Run.ForUntil, Now());

    struct Case {
        int from, direction, seconds, dimS, position;
    };
    const Case cases[] = {
        {40, 252, 10, 50, 57},   // 40 + round(100/50*10) - 3
        {40, 253, 10, 50, 23},   // 40 - 20 + 3
        {90, 252, 60, 50, 100},  // limited to GgeTo
        {5, 253, 60, 50, 0},     // limited to GgeFrom
        {300, 253, 0, 0, 100},   // o limited first; DimS 0 counts as 1
    };
    for (const Case& c : cases) {
        build({"STOPPDIMMER(Rollo)"});
        setNumber("ROLLO.ROLLO", c.from);
        setNumber("ROLLO.ROLLO", c.direction);
        rollo->Run.Dimming = 1;
        rollo->DimS = static_cast<int16_t>(c.dimS);
        rollo->Run.ForUntil = Now();
        advance(c.seconds * 1000.0);
        runM();
        EXPECT_EQ(intOf("ROLLO.ROLLO"), c.position) << c.from << " " << c.direction;
    }
}

TEST_F(HandlerTest, DimmenFollowsTheStateOfTheMacrosOwnObject) {
    TPSObj* taster = add("Taster", "Dimmwahl", 'U');
    taster->OTypInfo = "Dimmwahl;1Z:0;2Z:1;3Z:2;4Z:3;5Z:4;6Z:5;7Z:6";
    taster->Pgm = {"-DIMMEN(Dimmer1)"};
    const struct {
        int state;
        int value;
    } cases[] = {{0, 0}, {1, 100}, {2, 16}, {3, 254}, {4, 0}, {5, 254}, {6, 77}};
    for (const auto& c : cases) {
        build({});
        setNumber("DIMMER1.DIMMER1", 77);
        setNumber("TASTER.TASTER", c.state);
        run("Taster");
        EXPECT_EQ(intOf("DIMMER1.DIMMER1"), c.value) << c.state;
    }
    // An object without a state of its own dims nothing.
    add("Zaehler", "Zahl", 'Z')->Pgm = {"-DIMMEN(Dimmer1)"};
    build({});
    setNumber("DIMMER1.DIMMER1", 77);
    setNumber("ZAEHLER.ZAEHLER", 1);
    run("Zaehler");
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 77);
}

// Views, display, input, sounds -------------------------------------------------------------------

TEST_F(HandlerTest, ViewAndDisplayStatementsReachTheWindows) {
    struct Case {
        int n;
        QStringList calls;
        int viewButton;
    };
    const Case cases[] = {
        {0, {"window 0"}, 1},     {1, {"window 1"}, 1}, {2, {"fullscreen 0"}, 0},
        {3, {"fullscreen 1"}, 0}, {4, {}, 0},
    };
    for (const Case& c : cases) {
        build({"DISPLAY(n)"});
        setNumber("M.N", c.n);
        view.calls.clear();
        shell.viewButton = 0;
        runM();
        EXPECT_EQ(view.calls, c.calls) << c.n;
        EXPECT_EQ(shell.viewButton, c.viewButton) << c.n;
    }
    build({"ANSICHT(t)", "ANSICHT(n)", "EINGABE(u,n)"});
    setText("t", "Keller");
    setText("u", "Wie viel?");
    view.calls.clear();
    runM();
    EXPECT_EQ(view.calls, QStringList({"view Keller", "input Wie viel?"}));
}

TEST_F(HandlerTest, PlayTakesExistingWaveFilesOnly) {
    QFile wave(data.filePath("klingel.WAV"));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.close();
    QFile other(data.filePath("musik.mp3"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    build({"PLAY(t)"});
    for (const QString& f :
         {data.filePath("klingel.WAV"), data.filePath("musik.mp3"), data.filePath("fehlt.wav")}) {
        setText("t", f);
        runM();
    }
    EXPECT_EQ(macros.calls, QStringList({"wave klingel.WAV"}));
}

TEST_F(HandlerTest, StartUhrTakesTheClock) {
    macro->VarDef << Var("c", "Zeit", "");
    build({"STARTUHR(c)"});
    runM();
    EXPECT_EQ(engine->Macros->GetVarAsTime(sym("M.C")), Now());
}

// Text files ------------------------------------------------------------------------------------

TEST_F(HandlerTest, WriteFileAppendsExpandedLinesInTheDataFolder) {
    build({"SCHREIBEDATEI(t,u)"});
    setText("t", "log.txt");
    setText("u", "Lampe ist %<Lampe>");
    setNumber("LAMPE.LAMPE", 1);
    runM();
    setNumber("LAMPE.LAMPE", 0);
    runM();
    QFile f(data.filePath("log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Lampe ist an\r\nLampe ist aus\r\n"));
}

TEST_F(HandlerTest, WriteFileNamesStayWhereTheyBelong) {
    struct Case {
        const char* name;
        QString path;  // empty: refused
    };
    const QString dir = data.path();
    const Case cases[] = {
        {"a.txt", dir + "/a.txt"},
        {"sub\\b.txt", dir + "/sub/b.txt"},
        {"/tmp/c.txt", "/tmp/c.txt"},
        {"C:\\Logs\\d.txt", "/Logs/d.txt"},
        {"../e.txt", ""},
        {"sub/../../f.txt", ""},
        {"..\\g.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MacroFilePath(c.name), c.path) << c.name;

    build({"SCHREIBEDATEI(t,u)"});
    setText("t", "../entkommen.txt");
    setText("u", "x");
    runM();
    EXPECT_FALSE(QFile::exists(QDir(dir).absoluteFilePath("../entkommen.txt")));
    EXPECT_TRUE(MessageLines().join("\n").contains("entkommen.txt"));
}

// PHP
// ----------------------------------------------------------------------------------------------

TEST_F(HandlerTest, ScriptSharesValuesEscapedAndWritesResultsBack) {
    TPSObj* zahl = add("Wert", "Zahl", 'Z');
    zahl->VarDef << Var("k", "Zahl", "0,0");
    build({"<?PHP", "$Text=$Text.\"!\";", "$Lampe=1;", "?>"});
    setText("t", "");
    engine->Macros->SetVarString(sym("TEXT.TEXT"), "x\";echo \"pwned$y\\");
    macros.php = {1, {"neu", "an"}, "fertig"};
    runM();
    ASSERT_EQ(macros.calls, QStringList({"php"}));
    EXPECT_TRUE(macros.phpSource.startsWith("<? ")) << macros.phpSource.toStdString();
    EXPECT_TRUE(macros.phpSource.contains("$Text=\"x\\\";echo \\\"pwned\\$y\\\\\";\r\n"))
        << macros.phpSource.toStdString();
    EXPECT_TRUE(macros.phpSource.endsWith(" ?>\r\n"));
    EXPECT_EQ(text("TEXT.TEXT"), "neu");
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
    EXPECT_EQ(lampe->Run.SendReq, 1);
    EXPECT_EQ(text("M.SCRIPTOUTPUT"), "fertig");
}

TEST_F(HandlerTest, ScriptResultsComeBackWithTheirDecimals) {
    // The script sees reals with "." and gives them back so; texts keep every ".".
    TPSObj* temp = add("Temp", "Zahl", 'Z');
    temp->StartVal = "0,0";
    temp->VarDef << Var("Soll", "Zahl", "0,0");
    build({"<?PHP", "$Temp=$Temp+1;", "$Temp.Soll=$Temp.Soll+1;", "$Text=\"v1.2\";", "?>"});
    setNumber("TEMP.TEMP", 20.5);
    setNumber("TEMP.SOLL", 18.5);
    macros.php = {1, {"21.5", "19.5", "v1.2"}, ""};
    runM();
    EXPECT_TRUE(macros.phpSource.contains("$Temp=\"20.5\";")) << macros.phpSource.toStdString();
    double r = 0;
    int32_t i = 0;
    engine->Macros->GetVarValue(sym("TEMP.TEMP"), r, i);
    EXPECT_EQ(r, 21.5);
    engine->Macros->GetVarValue(sym("TEMP.SOLL"), r, i);
    EXPECT_EQ(r, 19.5);
    EXPECT_EQ(text("TEXT.TEXT"), "v1.2");
}

TEST_F(HandlerTest, FailedScriptShowsItsOutputWithoutTags) {
    build({"<?PHP", "$Lampe=1;", "?>"});
    macros.php = {0, {}, "<b>Parse error</b><br>Zeile 1"};
    runM();
    ASSERT_FALSE(services.statusTexts.isEmpty());
    EXPECT_EQ(services.statusTexts.last(), "Script-Error in Makro M: Parse error\r\nZeile 1");
    EXPECT_EQ(text("LAMPE.LAMPE"), "aus");
    EXPECT_TRUE(MessageLines().join("\n").contains("Script-Error in Makro M"));
}

TEST(HandlerHelpers, StripHtml) {
    EXPECT_EQ(StripHtml("a<br>b<p>c<i>d</i>"), "a\r\nb\r\ncd");
    EXPECT_EQ(StripHtml("keine"), "keine");
}

}  // namespace

namespace {

// The real program start: a detached process with an argument list, so that shell syntax in a
// command stays text.
TEST(ProgramStart, ArgumentsReachTheProgramLiterally) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TProgramStart start = SplitStartCommand("/usr/bin/touch $(touch x) ;y");
    ASSERT_TRUE(DefaultMacroServices()->StartProgram(start.Program, start.Arguments, dir.path()));
    const QString made = dir.filePath("$(touch");
    for (int i = 0; i < 500 && !QFile::exists(dir.filePath(";y")); ++i) QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_TRUE(QFile::exists(dir.filePath("x)")));
    EXPECT_TRUE(QFile::exists(dir.filePath(";y")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

// A program whose path holds blanks is that program, with or without arguments after it; it is
// never its path's first word started with the rest as arguments.
TEST(ProgramStart, APathWithBlanksStaysOneProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Meine Programme"));
    const QString script = dir.filePath("Meine Programme/licht an.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch \"$1\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // A decoy where the first word of the path points.
    QFile(dir.filePath("Meine")).open(QIODevice::WriteOnly);
    const QString marker = dir.filePath("an gegangen");
    struct Case {
        QString text;
        QStringList arguments;
    };
    const Case cases[] = {
        {script, {}},
        {"  " + script + "  ", {}},
        {script + " \"" + marker + "\"", {marker}},
        {script + " -x  y", {"-x", "y"}},
    };
    for (const Case& c : cases) {
        const TProgramStart start = SplitStartCommand(c.text);
        EXPECT_EQ(start.Program, script) << c.text.toStdString();
        EXPECT_EQ(start.Arguments, c.arguments) << c.text.toStdString();
        EXPECT_EQ(start.Folder, dir.filePath("Meine Programme"));
    }
    const TProgramStart start = SplitStartCommand(cases[2].text);
    ASSERT_TRUE(DefaultMacroServices()->StartProgram(start.Program, start.Arguments, start.Folder));
    for (int i = 0; i < 500 && !QFile::exists(marker); ++i) QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
}

}  // namespace
