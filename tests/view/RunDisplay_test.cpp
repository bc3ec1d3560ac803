// DISPLAY in a macro of a running project: the run window is hidden and shown again, and full
// screen follows the value, on the real run window.
#include <gtest/gtest.h>

#include <QApplication>

#include "ScriptedUserPort.h"
#include "ViewTestReset.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "link/LinkGlobals.h"
#include "link/LinkTestSupport.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "engine/IntRunEngine.h"
#include "view/Intrun.h"

namespace {

TEST(RunDisplay, MacrosHideShowAndSwitchFullScreen) {
    ResetForViewTest();
    EinstData.AUTOVIEW = true;
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Haus";
    ViewList.AddObject(view->Name, view);
    PPSObj m = CreateObject("Anzeige");
    // Each variable definition is one string of three fields, each padded to 20 characters: name,
    // type and start value.
    m->VarDef << QString("n").leftJustified(20) + QString("Zahl").leftJustified(20) +
                     QString("0").leftJustified(20);
    m->Pgm = QStringList{"-DISPLAY(n)"};
    // A stepped clock fixes the time the run sees, so the run does not depend on when the test
    // runs.
    TSteppedClock clock{EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 1)};
    {
        // The engine and its window live in this block, so both are destroyed before the globals
        // are reset below.
        TIntRun engine{SymbolTable};
        TIntRunF form{engine};
        TCompileErrorRecord error;
        ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning) << error.Code;
        form.show();
        const int n = SymbolTable.IndexOf("ANZEIGE.N");
        // Sets the variable without queueing or sending, then runs the macro and lets Qt handle
        // the resulting show, hide and resize events.
        auto display = [&](int value) {
            engine.Macros->SetVarValue(n, value, value, kNoQueueNoSend);
            engine.Macros->RunMacro(m);
            QApplication::processEvents();
        };
        // The value selects the action: 0 hides the run window, 1 shows it, 3 turns full screen
        // on, with the menu hidden, and 2 turns it off again.
        display(0);
        EXPECT_FALSE(form.isVisible());
        display(1);
        EXPECT_TRUE(form.isVisible());
        display(3);
        EXPECT_TRUE(ExeWin.FULL);
        EXPECT_TRUE(form.RunView->MainMenu1->isHidden());
        display(2);
        EXPECT_FALSE(ExeWin.FULL);
        EXPECT_FALSE(form.RunView->MainMenu1->isHidden());
        engine.Control->StopExecution();
    }
    ResetEngineGlobals();
    ResetModelGlobals();
    ResetSettings();
}

}  // namespace
