// A small project whose macros run single statements, with every service and window side of the
// engine replaced by recorders: what a statement did is read from the objects, the values, the
// files in a temporary data folder and the recorded calls.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "EngineFixture.h"
#include "engine/MacroServices.h"
#include "engine/MailServices.h"
#include "engine/RunPorts.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/DateTime.h"
#include "model/Settings.h"

// Mail and dial-up record into the same list, so that a test sees the order of all calls.
struct RecordingMacroServices : TMacroServices, TMailServices {
    // One list shared by mail, dial-up, speech, player, wave, PHP and program start, so a test
    // sees the order of all calls; tests clear it themselves between cases.
    QStringList calls;
    // What every recording call returns; false drives the handlers' failure paths, which log and
    // go on.
    bool succeed = true;
    // Answer of PlayerPresent; with false, the player statements the tests run record nothing.
    bool player = false;
    // Returned as the dial-up entry name, and so named in the hang-up log line.
    QString entry = "Provider";
    // Handed back unchanged by RunPhp; phpSource and phpShared keep the last call's arguments for
    // checks.
    TPhpOutcome php;
    QString phpSource;
    QStringList phpShared;

    bool QueueMail(const QString& m) override {
        // Character 7 in the mail text is recorded as "|", so "Licht<<brennt noch" in the tests
        // shows up as "Licht|brennt noch".
        calls << "mail " + QString(m).replace(QChar(7), "|");
        return succeed;
    }
    bool StartDialUp(const QString& e) override {
        calls << "dial " + e;
        return succeed;
    }
    bool HangUpDialUp() override {
        calls << "hangup";
        return succeed;
    }
    QString DialUpEntryName() override { return entry; }
    bool Speak(const QString& t) override {
        calls << "speak " + t;
        return succeed;
    }
    bool PlayerPresent() override { return player; }
    bool PlayerCommand(TPlayerCommand c, const QString& t, int32_t v) override {
        // Command number, text and value joined by blanks: an empty text gives two blanks, as in
        // "player 4  0".
        calls << QString("player %1 %2 %3").arg(static_cast<int>(c)).arg(t).arg(v);
        return succeed;
    }
    bool PlayWave(const QString& p) override {
        // Only the file name, so the temporary folder's path does not enter the expected lines.
        calls << "wave " + QFileInfo(p).fileName();
        return succeed;
    }
    TPhpOutcome RunPhp(const QString& source, const QStringList& shared, int) override {
        phpSource = source;
        phpShared = shared;
        calls << "php";
        return php;
    }
    bool StartProgram(const QString& p, const QStringList& a, const QString& f) override {
        calls << "start " + p + " [" + a.join("|") + "] in " + f;
        // The call is always recorded first; realStart then chooses between a real start through
        // the base class and the recorded answer.
        return realStart ? TMacroServices::StartProgram(p, a, f) : succeed;
    }
    bool realStart = false;  // programs are started for real, and the call recorded
};

struct RecordingRunView : TRunViewPort {
    QStringList calls;
    void RedrawObject(int i) override { calls << QString("redraw %1").arg(i); }
    void ShowView(const QString& n, bool) override { calls << "view " + n; }
    void ShowRunWindow(bool show) override { calls << QString("window %1").arg(show); }
    // Records ExeWin.FULL as it stands when the call arrives.
    void ToggleFullScreen() override { calls << QString("fullscreen %1").arg(ExeWin.FULL); }
    void InputVar(const QString& c, int) override { calls << "input " + c; }
    void BarColorChanged(int i) override { calls << QString("bar %1").arg(i); }
};

struct RecordingRunShell : TRunStateObserver {
    int viewButton = 0;
    // Only WindowShown is counted; every other change is ignored.
    void RunStateChanged(TRunChange change) override {
        if (change == TRunChange::WindowShown) ++viewButton;
    }
};

class HandlerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Runs after the base reset, so settings and link state start fresh for each test.
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        ASSERT_TRUE(data.isValid());
        DataDir = data.path();
        ESInfo.InterfaceFound = true;
        ExecRunning = true;  // values as texts exist only during a run
        // A fixed clock that advance moves; ResetClock in TearDown undoes it.
        SetFixedNow(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0));
        lampe = add("Lampe", "Licht", 'U');
        // State 1 reads "aus" and state 2 reads "an", the texts that expanded lines show for the
        // lamp.
        lampe->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
        lampe->HdwTyp = 1;
        dimmer = add("Dimmer1", "Zahl", 'Z');
        rollo = add("Rollo", "Zahl", 'Z');
        add("Text", "Zeichen", 'S');
        macro = add("M");
        macro->VarDef << Var("t", "Zeichen", "") << Var("u", "Zeichen", "") << Var("n", "Zahl", "0")
                      << Var("x", "Zahl", "0") << Var("r", "Zahl", "0,00");
    }
    void TearDown() override {
        // Unregistered before the base TearDown drops the engine; the engine is null when build
        // never ran.
        if (engine) engine->StopObserving(&shell);
        ResetClock();
        ExecRunning = false;
        EngineTest::TearDown();
    }
    // Compiles with `lines` as the macro of "M" and installs the recorders.
    void build(const QStringList& lines) {
        macro->Pgm.clear();
        for (const QString& l : lines) macro->Pgm << "-" + l;
        compile();
        // Installed after compile, because compile makes a new engine each time.
        engine->Macro = &macros;
        engine->Mail = &macros;
        engine->View = &view;
        engine->Observe(&shell);
        dimmer->ModType = 222;
        rollo->ModType = 2017;
    }
    void runM() { run("M"); }
    void setText(const char* var, const QString& value) {
        // "t" becomes the symbol "M.t", one of the macro's own variables.
        engine->Macros->SetVarString(sym(QString("M.") + var), value);
    }
    void setNumber(const QString& name, double v) {
        // Sets the rounded integer and the exact real together, with no queueing and no send
        // request.
        engine->Macros->SetVarValue(sym(name), RoundToInt32(v), v, kNoQueueNoSend);
    }
    int intOf(const QString& name) {
        double r = 0;
        int32_t i = 0;
        engine->Macros->GetVarValue(sym(name), r, i);
        return i;
    }
    // Milliseconds become a fraction of a day; 2000 ms moves Now by 2000 / kMSecsPerDay.
    void advance(double ms) { SetFixedNow(Now() + ms / kMSecsPerDay); }
    int index(const TPSObj* o) { return engine->RunObjectList.IndexOfObject(o->Handle); }

    QTemporaryDir data;
    RecordingMacroServices macros;
    RecordingRunView view;
    RecordingRunShell shell;
    TPSObj *lampe, *dimmer, *rollo, *macro;
};
