// The run form's input window: the common input dialog asked without waiting during a run, its
// answer set into the variable, Cancel setting nothing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "engine/EngineGlobals.h"
#include "link/LinkTestSupport.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "shell/Eingabe.h"
#include "shell/RunInputWindow.h"
#include "view/ExtInpEdt.h"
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
        form.InputPort = new TRunInputWindow(form);
        TCompileErrorRecord error;
        ASSERT_EQ(form.StartExecution(error), kStartRunning);
        sym = note->OwnSym;
    }
    void TearDown() override {
        if (ExecRunning) form.StopExecution();
        delete EingabeF;
        EingabeF = nullptr;
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
    }
    TSteppedClock clock{EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 1)};
    TIntRunF form;
    int sym = -1;
};

TEST_F(RunInput, OkSetsTheTextAndCancelNothing) {
    form.InputVar("Notiz", sym);
    ASSERT_NE(EingabeF, nullptr);
    EXPECT_TRUE(EingabeF->isVisible());
    EXPECT_FALSE(EingabeF->isModal());
    EingabeF->EingFeld->clear();
    typeText(EingabeF->EingFeld, "Hallo");
    QTest::mouseClick(EingabeF->OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.Engine.GetVarText(sym), "Hallo");
    EXPECT_FALSE(EingabeF->isVisible());

    form.InputVar("Notiz", sym);
    EXPECT_EQ(EingabeF->EingFeld->text(), "Hallo");
    typeText(EingabeF->EingFeld, "xx");
    QTest::mouseClick(EingabeF->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(form.Engine.GetVarText(sym), "Hallo");
    EXPECT_FALSE(EingabeF->isVisible());

    // The end of the run closes an open dialog without applying it.
    form.InputVar("Notiz", sym);
    form.StopExecution();
    EXPECT_FALSE(EingabeF->isVisible());
}

}  // namespace
