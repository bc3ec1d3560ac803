// The windows during a WARTE of the end macro, on a real X display under a window manager: keys
// typed while the end waits reach the window that has the focus before the wait is over, as
// during a WARTE of the run; a start or a pause asked meanwhile does not disturb the end.
// Elsewhere (the offscreen platform has no real keyboard) the test is skipped.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "engine/EngineFixture.h"
#include "engine/RunControl.h"
#include "link/LinkReset.h"
#include "model/Settings.h"

namespace {

class EndMacroKeys : public EngineTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X display and xdotool (ctest Xvfb.EndMacroKeys)";
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        ASSERT_TRUE(data.isValid());
        DataDir = data.path();
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Services = &services;
    }
    void TearDown() override {
        if (engine && ExecRunning) engine->Control->StopExecution();
        EngineTest::TearDown();
    }
    QTemporaryDir data;
};

TEST_F(EndMacroKeys, KeysReachTheWindowsDuringTheEndMacrosWait) {
    add("*END", "Makro", ' ', {"warte 2 Sekunden", "n:=1"})->VarDef << Var("n", "Zahl", "0");
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);

    QLineEdit edit;
    edit.setObjectName("Eingabe");
    edit.setWindowTitle("Eingabe");
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();

    QElapsedTimer clock;
    qint64 typedAt = -1;
    int16_t startDuringWait = 0;
    bool runningAfterPause = false;
    // Inside the wait: the user types, then clicks "Start" and "Anhalten" as a menu would.
    QTimer::singleShot(300, [] {
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {QStringLiteral("type"), QStringLiteral("--delay"),
                                 QStringLiteral("30"), QStringLiteral("abc")});
    });
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (typedAt < 0 && edit.text() == QLatin1String("abc")) typedAt = clock.elapsed();
    });
    QTimer::singleShot(1000, [&] {
        TCompileErrorRecord again;
        startDuringWait = engine->Control->StartExecution(again);
        engine->Control->PauseExecution();
        runningAfterPause = ExecRunning && !engine->Paused;
    });
    look.start(20);
    clock.start();
    engine->Control->StopExecution();
    const qint64 endedAt = clock.elapsed();
    look.stop();

    EXPECT_GE(endedAt, 1800) << "the end macro waited";
    EXPECT_GE(typedAt, 0) << "the keys reached the window during the wait; now: "
                          << edit.text().toStdString();
    EXPECT_LT(typedAt, endedAt);
    // The end went on as it began: nothing started or paused, the macro ran to its end.
    EXPECT_EQ(startDuringWait, kStartWhileEnding);
    EXPECT_TRUE(runningAfterPause);
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(engine->Macros->MacroRunning, false);
    double r = 0;
    int32_t n = 0;
    engine->Macros->GetVarValue(SymbolTable.IndexOf("*END.N"), r, n);
    EXPECT_EQ(n, 1);
}

}  // namespace
