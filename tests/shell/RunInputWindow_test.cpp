// The run form's input window: the common input dialog asked without waiting during a run, its
// answer set into the variable, Cancel setting nothing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "link/LinkTestSupport.h"
#include "model/Catalogue.h"
#include "model/Items.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Owned.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "shell/Eingabe.h"
#include "shell/RunInputWindow.h"
#include "view/ExtInpEdt.h"
#include "engine/IntRunEngine.h"
#include "view/Intrun.h"

namespace {

class RunInput : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetEngineGlobals();
        ResetSettings();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        EinstData.AUTOVIEW = true;
        PPSObj note = CreateObject("Notiz");
        note->Typ = "Zeichen";
        note->OArt = 'S';
        note->OBez = "Notiz";
        count = CreateObject("Anzahl").Get();
        count->Typ = "Zahl";
        count->OArt = 'Z';
        count->OBez = "Anzahl";
        count->VarDef.clear();
        level = CreateObject("Pegel").Get();
        level->Typ = "Zahl";
        level->OArt = 'Z';
        level->OBez = "Pegel";
        level->VarDef.clear();
        dev = CreateDevice();
        dev->DForm = 2;
        level->DevHandle = dev;
        input.Adopt(new TEingabeF);
        form.InputPort = new TRunInputWindow(form);
        TCompileErrorRecord error;
        ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning);
        sym = note->Run.OwnSym;
    }
    void TearDown() override {
        if (ExecRunning) engine.Control->StopExecution();
        level->DevHandle = PDevice();
        FreeDevice(dev);
        input.Free();
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
    }
    TOwned<TEingabeF> input{EingabeF};
    TSteppedClock clock{EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 1)};
    TIntRun engine{SymbolTable};
    TIntRunF form{engine};
    int sym = -1;
    TPSObj* count = nullptr;
    TPSObj* level = nullptr;
    PDevice dev;
    int32_t whole(const TPSObj* o) {
        double r = 0;
        int32_t n = 0;
        engine.Macros->GetVarValue(o->Run.OwnSym, r, n);
        return n;
    }
};

TEST_F(RunInput, OkSetsTheTextAndCancelNothing) {
    form.RunInput->InputVar("Notiz", sym);
    ASSERT_NE(EingabeF, nullptr);
    EXPECT_TRUE(EingabeF->isVisible());
    EXPECT_FALSE(EingabeF->isModal());
    EingabeF->EingFeld->clear();
    typeText(EingabeF->EingFeld, "Hallo");
    QTest::mouseClick(EingabeF->OKBtn, Qt::LeftButton);
    EXPECT_EQ(engine.Macros->GetVarText(sym), "Hallo");
    EXPECT_FALSE(EingabeF->isVisible());

    form.RunInput->InputVar("Notiz", sym);
    EXPECT_EQ(EingabeF->EingFeld->text(), "Hallo");
    typeText(EingabeF->EingFeld, "xx");
    QTest::mouseClick(EingabeF->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(engine.Macros->GetVarText(sym), "Hallo");
    EXPECT_FALSE(EingabeF->isVisible());

    // The end of the run closes an open dialog without applying it.
    form.RunInput->InputVar("Notiz", sym);
    engine.Control->StopExecution();
    EXPECT_FALSE(EingabeF->isVisible());
}

// A whole number is typed with a decimal point and rounded; a device counting in tenths shows
// them with a comma, and confirming that text unchanged keeps the value.
TEST_F(RunInput, WholeNumbersTakeADecimalPointAndTenthsTheirComma) {
    form.RunInput->InputVar("Anzahl", count->Run.OwnSym);
    ASSERT_NE(EingabeF, nullptr);
    EingabeF->EingFeld->clear();
    typeText(EingabeF->EingFeld, "12.7");
    EXPECT_EQ(EingabeF->EingFeld->text(), "12.7");
    QTest::mouseClick(EingabeF->OKBtn, Qt::LeftButton);
    EXPECT_EQ(whole(count), 13);

    engine.Macros->SetVarValue(level->Run.OwnSym, 215, 215, kQueueAndSend);
    form.RunInput->InputVar("Pegel", level->Run.OwnSym);
    EXPECT_EQ(EingabeF->EingFeld->text(), "21,5");
    QTest::mouseClick(EingabeF->OKBtn, Qt::LeftButton);
    EXPECT_EQ(whole(level), 215);
}

// A second request while the dialog is still open takes it over: its prompt, text and kind
// show, and OK sets the second variable alone.
TEST_F(RunInput, SecondRequestWhileOpenShowsItsOwnText) {
    engine.Macros->SetVarString(sym, "Hallo");
    engine.Macros->SetVarValue(count->Run.OwnSym, 5, 5, kQueueAndSend);
    form.RunInput->InputVar("Notiz", sym);
    ASSERT_TRUE(EingabeF->isVisible());
    form.RunInput->InputVar("Anzahl", count->Run.OwnSym);
    EXPECT_EQ(EingabeF->BezLb->text(), "Anzahl");
    EXPECT_EQ(EingabeF->EingFeld->text(), "5");
    EingabeF->EingFeld->clear();
    typeText(EingabeF->EingFeld, "8");
    QTest::mouseClick(EingabeF->OKBtn, Qt::LeftButton);
    EXPECT_EQ(whole(count), 8);
    EXPECT_EQ(engine.Macros->GetVarText(sym), "Hallo");
}

}  // namespace
