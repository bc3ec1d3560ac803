// The program's windows as main() makes them, in a temporary program folder with an empty
// settings store and an empty data folder, no USB unit, a stepped clock that the start-up pauses
// move on, and the scripted user port.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "editing/ObjectEditorDoor.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "link/LinkTestSupport.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "shell/Main.h"
#include "shell/ProgramMain.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellReset.h"
#include "view/Intrun.h"

// The program's windows with the entries a test sets in place of their own.
struct TTestWindows : TProgramWindows {
    std::function<void(QWidget*, const QString&, const QString&)> showReferences;
    std::function<void()> showSettings, openPresenceEditor;
    std::function<void(int, const QString&)> saveRestoreValues;

    bool ShowReferences(QWidget* owner, const QString& caption, const QString& name) override {
        if (!showReferences) return TProgramWindows::ShowReferences(owner, caption, name);
        showReferences(owner, caption, name);
        return true;
    }
    void ShowSettings() override {
        if (!showSettings) return TProgramWindows::ShowSettings();
        showSettings();
    }
    void OpenPresenceEditor() override {
        if (!openPresenceEditor) return TProgramWindows::OpenPresenceEditor();
        openPresenceEditor();
    }
    bool SaveRestoreValues(int mode, const QString& names) override {
        if (!saveRestoreValues) return false;
        saveRestoreValues(mode, names);
        return true;
    }
};

// The object editor in place of the real one, once a test says what it does.
struct TTestObjectEditor : TObjectEditorPort {
    std::function<TObjectEditorResult(QWidget*, TPSObj&, const TObjectEditorStart&)> show;
    TObjectEditorResult ShowEditor(QWidget* owner, const TObjectEditTarget& target,
                                   const TObjectEditorStart& start) override {
        return show(owner, target.Object(), start);
    }
};

class ShellTest : public ::testing::Test {
protected:
    TTestWindows windows;
    TTestObjectEditor objectEditor;

    // What the object editor does from now on, wherever it is opened from (after the check of the
    // user's rights, which stays the program's).
    void fakeObjectEditor(
        std::function<TObjectEditorResult(QWidget*, TPSObj&, const TObjectEditorStart&)> show) {
        objectEditor.show = std::move(show);
        InstallObjectEditorPort(&objectEditor);
    }

    void SetUp() override {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Talverk", "Vesmaro").clear();
        ResetSettings();
        ResetLinkGlobals();
        ResetEngineGlobals();
        ClearMessages();
        InitProgramData();
        dir = TestRoot() + "/program";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        SetProgramDir(dir);
        // The data folder is the user's, which outlives a test: each test begins with it empty,
        // and made, as the program's first start makes it (a project is saved before start-up).
        QDir(UserDataFolder()).removeRecursively();
        QDir().mkpath(DataDir);
        auto port = std::make_unique<TFakeFtdiPort>();
        port->devices.clear();
        SetFtdiPort(std::move(port));
        clock = std::make_unique<TSteppedClock>(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0));
        CreateProgramWindows();
        // The tests run the start-up themselves (startUp()): the timer's own first tick would
        // run it in the middle of a test that takes longer than a second under load, and load
        // the settings over what the test has set.
        MainF->RecTimer->setInterval(24 * 60 * 60 * 1000);
        windows = TTestWindows();
        InstallProgramWindows(&windows);
        MainF->Pause = [this](int ms) {
            pauses << ms;
            clock->Advance(ms);
        };
        MainF->PollSleep = [this](int ms) { clock->Advance(ms); };
    }
    void TearDown() override {
        InstallObjectEditorPort(nullptr);
        if (ExecRunning && ProgramEngine()) ProgramEngine()->Control->StopExecution();
        FreeProgramWindows();
        clock.reset();
        SetFtdiPort(nullptr);
        ResetShellGlobals();
        ResetLinkGlobals();
        ResetEngineGlobals();
        ResetModelGlobals();
    }

    // A project of text objects saved as `name` in the data folder and named as the last
    // project in the settings store, with the settings as they are now; the model and the
    // settings are back at their start afterwards.
    QString storeLastProject(const QString& name, const QStringList& objects) {
        for (const QString& o : objects) {
            PPSObj h = CreateObject(o);
            h->Typ = "Zeichen";
            h->OArt = kArtText;
        }
        const QString path = DataDir + name;
        EXPECT_TRUE(SaveProject(path));
        ResetProject();
        ProjectFile = path;
        EXPECT_TRUE(SaveSettings());
        ProjectFile.clear();
        ResetSettings();
        SetProgramDir(dir);
        return path;
    }

    // The start-up as the first tick of RecTimer runs it.
    void startUp() {
        ASSERT_EQ(MainF->StartState, 0);
        MainF->RecTimerTimer();
    }
    // Started with the stored project (or "NEU" without one), the automatic start not set: the
    // start-up and the tick after it, what they asked and showed forgotten.
    void started() {
        startUp();
        MainF->RecTimerTimer();
        TestPort().Reset();
    }

    QString dir;
    QList<int> pauses;
    std::unique_ptr<TSteppedClock> clock;
};
