// The statement handlers family by family: statement → the calls on the recorded services, the
// fields and values of objects, and the run-time errors the box reports.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HandlerFixture.h"
#include "engine/Handlers.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"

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
    // Each statement on a lamp whose field holds the opposite value first. The flags of run work
    // are members of their own bases, so a field is reached through a function of its member.
    struct Field {
        uint8_t (*get)(const TPSObjRun&);
        void (*set)(TPSObjRun&, uint8_t);
    };
    const auto field = []<auto member>() {
        return Field{[](const TPSObjRun& r) -> uint8_t { return r.*member; },
                     [](TPSObjRun& r, uint8_t v) { r.*member = v; }};
    };
    const Field runVisi = field.operator()<&TPSObjRun::RunVisi>();
    const Field runActiv = field.operator()<&TPSObjRun::RunActiv>();
    const Field sendReq = field.operator()<&TPSObjRun::SendReq>();
    const Field changedNoSend = field.operator()<&TPSObjRun::ChangedNoSend>();
    const Field switched = field.operator()<&TPSObjRun::Switched>();
    struct Case {
        const char* line;
        Field field;
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {
        {"SICHTBAR(Lampe)", runVisi, 0, 1},    {"UNSICHTBAR(Lampe)", runVisi, 1, 0},
        {"AKTIVIEREN(Lampe)", runActiv, 0, 1}, {"DEAKTIVIEREN(Lampe)", runActiv, 1, 0},
        {"NOSEND(Lampe)", sendReq, 1, 0},      {"NOSEND(Lampe)", changedNoSend, 0, 1},
        {"ERLEDIGT(Lampe)", switched, 1, 0},   {"SENDEWERT(Lampe)", sendReq, 0, 1},
        {"STEUERN(Lampe)", sendReq, 0, 0},
    };
    for (const Case& c : cases) {
        build({c.line});
        c.field.set(lampe->Run, c.before);
        runM();
        EXPECT_EQ(c.field.get(lampe->Run), c.after) << c.line;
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

// A macro that writes a field saved with the project (the input lock, a dimming speed) marks the
// project as an edit in a window does, so that the close offers to save it; writing the value the
// field already holds marks nothing.
TEST_F(HandlerTest, SavedFieldsAMacroWritesMarkTheProject) {
    struct Case {
        const char* line;
        TPSObj* obj;
        int16_t TPSObj::*field;
        int16_t before;
        int16_t after;
    };
    const Case cases[] = {
        {"EINGABESPERREN(Lampe)", lampe, &TPSObj::OBSInpRG, 0, 2},
        {"EINGABEFREIGEBEN(Lampe)", lampe, &TPSObj::OBSInpRG, 2, 0},
        {"RAUFDIMMEN(Dimmer1)", dimmer, &TPSObj::DimS, 7, -4},
        {"Dimmer1:=9 Geschwindigkeit 5", dimmer, &TPSObj::DimS, 0, 0x1A},
    };
    for (const Case& c : cases) {
        for (const int16_t before : {c.before, c.after}) {
            build({c.line});
            setNumber("DIMMER1.DIMMER1", 0);
            setNumber("M.N", 0);
            dimmer->Run.Dimming = 0;
            c.obj->*c.field = before;
            MarkProjectUnchanged();
            runM();
            EXPECT_EQ(c.obj->*c.field, c.after) << c.line;
            EXPECT_EQ(ProjectIsChanged(), before != c.after) << c.line << " from " << before;
        }
    }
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

// A character the file's code page lacks is written as one "?" (also one beyond 16 bits), and the
// change is told once per file, not once per line: a loop over the statement must not flood the
// message log.
TEST_F(HandlerTest, WriteFileTellsACharacterItCannotHoldOncePerFile) {
    build({"SCHREIBEDATEI(t,u)"});
    setText("t", "zeichen.txt");
    const QString beyond = QString::fromUcs4(U"\U0001F600");
    const struct {
        QString line;
        QByteArray written;
    } lines[] = {
        {"Grüße 20 €",
         "Gr\xFC\xDF"
         "e 20 \x80"},
        {QString("Widerstand 5 ") + QChar(0x03A9), "Widerstand 5 ?"},
        {QChar(0xFEFF) + QString("Anfang"), "?Anfang"},
        {"Gesicht " + beyond, "Gesicht ?"},
    };
    QByteArray expected;
    for (const auto& l : lines) {
        setText("u", l.line);
        runM();
        expected += l.written + "\r\n";
    }
    QFile f(data.filePath("zeichen.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    const QStringList told = MessageLines().filter("zeichen.txt");
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told[0].contains("Widerstand 5 " + QString(QChar(0x03A9))));

    setText("t", "andere.txt");
    runM();
    EXPECT_EQ(MessageLines().filter("andere.txt").size(), 1);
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

// A pipe named as the file would hold the program until something reads it: it is refused with
// a line, at once. Should the statement wait all the same, a reader frees it after 5 s.
TEST_F(HandlerTest, WriteFileRefusesAPipe) {
    const QByteArray pipe = QFile::encodeName(data.filePath("rohr"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done) return;
        const int fd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (fd >= 0) ::close(fd);
    });
    build({"SCHREIBEDATEI(t,u)"});
    setText("t", "rohr");
    setText("u", "x");
    QElapsedTimer clock;
    clock.start();
    runM();
    const qint64 ms = clock.elapsed();
    done = true;
    reader.join();
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(MessageLines()
                  .filter("SCHREIBEDATEI: " + data.filePath("rohr") + " ist keine Datei")
                  .size(),
              1)
        << MessageLines().join("\n").toStdString();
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

// A loop over a statement that waits on the outside world times out like any other loop: the
// statement's own duration is left out, the rest of the loop counts. Every reading of the macro
// clock moves it on by one millisecond; a loop still running after a simulated minute is broken
// off, so that a loop that never times out fails here instead of hanging.
TEST_F(HandlerTest, LoopsOverWaitingStatementsTimeOut) {
    struct Case {
        const char* name;
        QStringList body;  // between "Start:" and "GEHEZU Start"
    };
    const Case cases[] = {
        {"write", {"SCHREIBEDATEI(t,u)"}},    {"failing script", {"<?PHP", "echo \"x\";", "?>"}},
        {"script", {"<?PHP", "$a=1;", "?>"}}, {"speech", {"SPRACHAUSGABE(u)"}},
        {"mail", {"SENDEMAIL(u)"}},           {"player", {"PLAYER.SPIELE(u)"}},
    };
    EinstData.SPEECHOUT = true;
    int64_t ms = 0;
    bool brokenOff = false;
    SetMacroClock([&] {
        if (++ms > 60000 && !brokenOff) {
            brokenOff = true;
            engine->Macros->AbortMacro = true;
        }
        return ms;
    });
    for (const Case& c : cases) {
        for (const bool decoded : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (decoded ? " decoded" : " bytes"));
            QStringList lines{"Start:"};
            lines << c.body << "GEHEZU Start";
            build(lines);
            engine->Macros->UseDecodedCode = decoded;
            setText("t", "schleife.txt");
            setText("u", "Zeile");
            macros.php = {std::string(c.name) == "failing script" ? 0 : 1, {}, "Fehler"};
            ms = 0;
            brokenOff = false;
            services.statusTexts.clear();
            services.beeps = 0;
            ClearMessages();
            runM();
            EXPECT_FALSE(brokenOff);
            EXPECT_EQ(services.statusTexts.filter("Zeitüberschreitung").size(), 1);
            EXPECT_TRUE(services.statusTexts.contains("Zeitüberschreitung bei Makro M"));
            EXPECT_EQ(services.beeps, 1);
            const QStringList timeOuts = MessageLines().filter("Zeitüberschreitung");
            ASSERT_EQ(timeOuts.size(), 1);
            EXPECT_TRUE(timeOuts[0].endsWith(" >Zeitüberschreitung bei Makro M"));
            // Most of the loop's time counts: it ends well before twice the limit.
            EXPECT_LT(ms, 2 * 2300);
            engine->Macros->AbortMacro = false;
        }
    }
    SetMacroClock({});
}

// What a statement takes is left out only for writing a file and a script, only its own time,
// and at most 2300 ms in all: one slow write does not time the macro out, one write slower than
// the limit twice does, a loop over slow writes still times out, also through a called macro,
// and a slow mail counts. Each write takes the case's simulated milliseconds, a mail five
// seconds; every other reading of the macro clock one millisecond.
TEST_F(HandlerTest, SlowStatementsAndTheTimeOut) {
    struct Case {
        const char* name;
        QStringList body;
        QStringList called;  // the macro "Sub"
        int64_t writeMs;
        bool timesOut;
    };
    const Case cases[] = {
        {"one slow write", {"SCHREIBEDATEI(t,u)", "n:=1"}, {}, 1500, false},
        {"one write slower than twice the limit", {"SCHREIBEDATEI(t,u)", "n:=1"}, {}, 5000, true},
        {"a loop of slow writes", {"Start:", "SCHREIBEDATEI(t,u)", "GEHEZU Start"}, {}, 1500, true},
        {"a loop calling a slow write",
         {"Start:", "AUFRUFEN(Sub)", "GEHEZU Start"},
         {"SCHREIBEDATEI(t,u)"},
         1500,
         true},
        {"one slow mail", {"SENDEMAIL(u)", "n:=1"}, {}, 0, true},
    };
    static int64_t ms, readings, writeMs;
    static TStatementHandler write, mail;
    write = StatementHandlerOf(Stmt::SchreibeDatei);
    mail = StatementHandlerOf(Stmt::SendEmail);
    SetStatementHandler(Stmt::SchreibeDatei, [](const TRunStatements::Run& r, TMacroExec& e) {
        ms += writeMs;
        write(r, e);
    });
    SetStatementHandler(Stmt::SendEmail, [](const TRunStatements::Run& r, TMacroExec& e) {
        ms += 5000;
        mail(r, e);
    });
    // A loop still running after 100,000 readings is broken off rather than hanging the suite.
    SetMacroClock([this] {
        if (++readings == 100000) engine->Macros->AbortMacro = true;
        return ++ms;
    });
    TPSObj* sub = add("Sub");
    sub->VarDef << Var("t", "Zeichen", "") << Var("u", "Zeichen", "");
    for (const Case& c : cases) {
        for (const bool decoded : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (decoded ? " decoded" : " bytes"));
            sub->Pgm.clear();
            for (const QString& l : c.called) sub->Pgm << "-" + l;
            build(c.body);
            engine->Macros->UseDecodedCode = decoded;
            setText("t", "schleife.txt");
            setText("u", "Zeile");
            engine->Macros->SetVarString(sym("Sub.t"), "aufruf.txt");
            engine->Macros->SetVarString(sym("Sub.u"), "Zeile");
            ms = readings = 0;
            writeMs = c.writeMs;
            services.statusTexts.clear();
            services.beeps = 0;
            ClearMessages();
            runM();
            EXPECT_LT(readings, 100000);
            EXPECT_EQ(services.statusTexts.filter("Zeitüberschreitung").size(), c.timesOut ? 1 : 0);
            EXPECT_EQ(MessageLines().filter("Zeitüberschreitung").size(), c.timesOut ? 1 : 0);
            EXPECT_EQ(services.beeps, c.timesOut ? 1 : 0);
            engine->Macros->AbortMacro = false;
        }
    }
    SetStatementHandler(Stmt::SchreibeDatei, write);
    SetStatementHandler(Stmt::SendEmail, mail);
    SetMacroClock({});
}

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

// Programs started for real in a temporary folder, which is also the current one. Every script
// writes who it is, its working folder and its arguments into the folder $ARVENT_MARK names, so
// that a test sees which of several look-alike files ran, and how.
class ProgramStartTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ASSERT_TRUE(root.isValid());
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.path()));
        macros.realStart = true;
    }
    void TearDown() override {
        QDir::setCurrent(oldCurrent);
        qunsetenv("ARVENT_MARK");
        HandlerTest::TearDown();
    }
    QString at(const QString& path) const { return root.path() + u'/' + path; }
    // An executable script at `path` (below the root unless absolute) that reports as `id`;
    // false when the path cannot be made (a part of it is a file).
    bool makeScript(const QString& path, const QString& id) {
        const QString full = QDir::isAbsolutePath(path) ? path : at(path);
        if (!QDir().mkpath(QFileInfo(full).path())) return false;
        QFile f(full);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("#!/bin/sh\n{ printf '%s\\n' '" + id.toUtf8() +
                "'; pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                " > \"$ARVENT_MARK/ran.tmp\"\n"
                "mv \"$ARVENT_MARK/ran.tmp\" \"$ARVENT_MARK/ran\"\n");
        f.close();
        return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    void script(const QString& path, const QString& id) {
        ASSERT_TRUE(makeScript(path, id)) << path.toStdString();
    }
    // Runs the statement the file statement dialog writes, with `text` between its quotes (a
    // quote in it doubled, as in a macro line). What ran: its id, its working folder and its
    // arguments; empty when nothing was started.
    QStringList start(const QString& text) {
        const QString marks = at(QStringLiteral("marks/%1").arg(++runs));
        EXPECT_TRUE(QDir().mkpath(marks));
        qputenv("ARVENT_MARK", marks.toUtf8());
        build({"Starte Windows-Programm (\"" + QString(text).replace("\"", "\"\"") + "\")"});
        ClearMessages();
        runM();
        if (MessageLines().join("\n").contains("STARTWIN")) return {};
        const QString ran = marks + "/ran";
        for (int i = 0; i < 1000 && !QFile::exists(ran); ++i) QThread::msleep(10);
        QFile f(ran);
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(nichts)")};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }
    QString real(const QString& folder) const { return QFileInfo(folder).canonicalFilePath(); }

    QTemporaryDir root;
    QString oldCurrent;
    int runs = 0;
};

// A chosen path starts exactly that file, whatever else its line could be read as: the decoys
// stand where its first word, its trimmed or "\"-turned form, its comma reading or its folder
// taken twice would point. A missing one starts nothing and is logged with its whole path. Typed
// commands keep their forms: the split at the first blank, the comma form, a quoted program.
TEST_F(ProgramStartTest, AChosenPathStartsExactlyItself) {
    script("Alte Programme,2019/licht.sh", "gewaehlt");
    script("Alte", "Alte");
    script("Fehlt", "Fehlt");
    ASSERT_TRUE(QDir().mkpath(at("Fehlt Programme,2019")));
    script("bin/licht.sh ", "blank");
    script("bin/licht.sh", "ohneBlank");
    script("a\\b/licht.sh", "backslash");
    script("a/b/licht.sh", "schraeg");
    script(",alt,x/licht.sh", "komma");
    script("alt/x/licht.sh", "alt");
    script("skripte/licht.sh", "skripte");
    script("skripte/skripte/licht.sh", "doppelt");
    script("Meine Programme/licht an.sh", "blanks");
    script("Meine", "Meine");
    script("Meine Programme/licht", "licht");
    script("bin/werkzeug.sh", "werkzeug");

    struct Case {
        const char* what;
        QString text;
        QStringList ran;  // id, working folder, arguments; empty: nothing starts
    };
    const QString R = real(root.path());
    const Case cases[] = {
        {"comma and blank in the folder",
         ProgramStartText(at("Alte Programme,2019/licht.sh")),
         {"gewaehlt", R + "/Alte Programme,2019"}},
        {"trailing blank", ProgramStartText(at("bin/licht.sh ")), {"blank", R + "/bin"}},
        {"backslash in a folder",
         ProgramStartText(at("a\\b/licht.sh")),
         {"backslash", R + "/a\\b"}},
        {"leading comma, relative", ProgramStartText(",alt,x/licht.sh"), {"komma", R + "/,alt,x"}},
        {"relative with a folder",
         ProgramStartText("skripte/licht.sh"),
         {"skripte", R + "/skripte"}},
        {"blanks in folder and name",
         ProgramStartText(at("Meine Programme/licht an.sh")),
         {"blanks", R + "/Meine Programme"}},
        {"typed: first blank",
         at("bin/werkzeug.sh") + " -o \"" + at("out put") + "\"",
         {"werkzeug", R + "/bin", "-o", at("out put")}},
        {"typed: quoted program",
         "\"" + at("Meine Programme/licht an.sh") + "\" an  50",
         {"blanks", R + "/Meine Programme", "an", "50"}},
        {"typed: comma form, relative", ",skripte,licht.sh,-x", {"skripte", R + "/skripte", "-x"}},
        {"typed: relative", "skripte/licht.sh an", {"skripte", R + "/skripte", "an"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(start(c.text), c.ran) << c.text.toStdString();
    }
    // A missing one starts nothing, and the log names all of it.
    const QString missing = at("Fehlt Programme,2019/licht.sh");
    EXPECT_EQ(start(ProgramStartText(missing)), QStringList());
    EXPECT_TRUE(MessageLines().join("\n").contains("STARTWIN: Programm \"" + missing +
                                                   "\" nicht gestartet"));
    EXPECT_EQ(macros.calls.last(), "start " + missing + " [] in " + at("Fehlt Programme,2019"));
    // A quote that is never closed holds no program: nothing starts, and the command is logged.
    macros.calls.clear();
    EXPECT_EQ(start('"' + at("Meine Programme/licht an.sh")), QStringList());
    EXPECT_TRUE(macros.calls.isEmpty());
    EXPECT_TRUE(MessageLines().join("\n").contains("STARTWIN: Befehl abgewiesen: \"" +
                                                   at("Meine Programme/licht an.sh")));
}

// Generated names with blanks, commas, backslashes and dots, absolute and relative, each with a
// decoy at every place a cut, a trim or a "\" turned into "/" would point: the chosen one runs,
// in its own folder, with no arguments.
TEST_F(ProgramStartTest, GeneratedNamesStartExactlyThemselves) {
    QRandomGenerator rng(59);
    const QString alphabet = QStringLiteral("ab ,\\.-;$");
    const auto name = [&] {
        QString n;
        while (n.isEmpty() || n == "." || n == "..") {
            n.clear();
            for (int k = rng.bounded(1, 7); k > 0; --k) n += alphabet[rng.bounded(alphabet.size())];
        }
        return n;
    };
    for (int round = 0; round < 40; ++round) {
        const QString base = at(QString::number(round));
        ASSERT_TRUE(QDir().mkpath(base));
        ASSERT_TRUE(QDir::setCurrent(base));
        const QString relative = name() + u'/' + name();
        const QString full = base + u'/' + relative;
        script(full, "gewaehlt");
        // Decoys: the path cut at each blank or comma, trimmed, with "/" for "\", its folder twice.
        QStringList decoys{full.trimmed(), QString(full).replace(u'\\', u'/'),
                           base + u'/' + relative.section(u'/', 0, 0) + u'/' + relative};
        for (qsizetype p = base.size() + 1; p < full.size(); ++p)
            if (full[p] == u' ' || full[p] == u',') decoys << full.left(p);
        for (const QString& d : decoys)
            if (!QFileInfo::exists(d)) makeScript(d, "falsch");
        const bool useRelative = round % 2 == 1;
        const QString text = ProgramStartText(useRelative ? relative : full);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(start(text), QStringList({"gewaehlt", real(QFileInfo(full).path())}));
    }
}

}  // namespace
