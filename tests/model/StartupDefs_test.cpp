/*
 * Tests the program's start-up state: build constants and flags, filled name and module tables,
 * start routines that must not run twice, the order of day choices, and the creation or reuse of
 * the presence simulation object. Each test begins with ResetModelGlobals followed by
 * InitProgramData and ends with another reset, so no global state carries from one test to the
 * next. Tests that create objects of a type call FillBaseTypeList first.
 */
#include <gtest/gtest.h>

#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"

namespace {

class StartupDefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before InitProgramData, otherwise the start routines could see the
        // state an earlier test left behind and skip their work.
        ResetModelGlobals();
        InitProgramData();
    }
    void TearDown() override { ResetModelGlobals(); }
};

TEST_F(StartupDefsTest, SystemDefaultsAndBuildConfiguration) {
    EXPECT_EQ(TitleText, "ZVK6XXPC");
    EXPECT_EQ(BaseName, "ZVK6XXPC");
    EXPECT_EQ(ImplNumber, 2);
    EXPECT_EQ(VersionNumber, 20);
    EXPECT_EQ(ReleaseNumber, 100108);
    EXPECT_EQ(VersionText(), "2.0");
    EXPECT_EQ(ReleaseText(), "2.0 / 100108");
    EXPECT_EQ(MaxInterfaceIdx, 15);
    EXPECT_FALSE(ExecRunning);
    EXPECT_TRUE(ScrambleFiles);
    EXPECT_TRUE(LanIndexChoice);
    EXPECT_TRUE(LanActive);
    EXPECT_FALSE(ApplianceActive);
    EXPECT_TRUE(BundleBuild);
}

TEST_F(StartupDefsTest, TablesAreFilledInOrder) {
    EXPECT_EQ(WeekdayNames[0], "Sonntag");
    EXPECT_EQ(StatementPhrases[12], "endewenn");
    EXPECT_EQ(ModuleTable[41].ModelName, "TQW25k");
    EXPECT_EQ(BSHModuleTable[3].ModelName, "Trockner");
}

TEST_F(StartupDefsTest, StartRoutinesRunOnlyOnce) {
    // A central unit may report its own maximum; starting again must not take it back.
    MaxInterfaceIdx = 20;
    InitGlobalDefs();
    EXPECT_EQ(MaxInterfaceIdx, 20);
    // The object is created between the first start and the second, so a count of 1 afterwards can
    // only mean InitProgramData kept ObjectList as it was.
    ASSERT_TRUE(CreateObject("Licht").Alive());
    InitProgramData();
    EXPECT_EQ(MaxInterfaceIdx, 20);
    EXPECT_EQ(ObjectList.Count(), 1);  // the lists are not emptied a second time
    // Still ten entries, so the second start neither emptied the day list nor appended to it
    // again.
    EXPECT_EQ(DayNameList.Count(), 10);
}

TEST_F(StartupDefsTest, DayChoicesStartWithMonday) {
    const QStringList expected = {"Montag",         "Dienstag",       "Mittwoch", "Donnerstag",
                                  "Freitag",        "Samstag",        "Sonntag",  "Täglich",
                                  "Montag-Freitag", "Samstag/Sonntag"};
    EXPECT_EQ(DayNameList.Keys(), expected);
}

TEST_F(StartupDefsTest, PresenceSimulationObjectIsCreatedOnce) {
    FillBaseTypeList();
    // Marking the project unchanged first lets the later check show that EnsureAnwSimObject itself
    // marked it changed.
    MarkProjectUnchanged();
    EnsureAnwSimObject();
    ASSERT_TRUE(AnwSimObject.Alive());
    const TPSObj& o = *AnwSimObject;
    EXPECT_EQ(o.ObjName, "Anwesenheitssimulation");
    EXPECT_EQ(o.Typ, "Schalter");
    EXPECT_EQ(o.OTypInfo, "Schalter;1Z:aus;1V:B0;2Z:an;2V:B1");
    EXPECT_EQ(o.OArt, 'U');
    EXPECT_EQ(o.ObjTypO, 1);
    EXPECT_EQ(o.ACode, 0);
    EXPECT_EQ(o.InternObj, 1);
    EXPECT_TRUE(ProjectIsChanged());

    const PPSObj first = AnwSimObject;
    // The handle is cleared, so the second call has to find the object already in ObjectList by
    // name rather than create a second one.
    AnwSimObject = PPSObj();
    EnsureAnwSimObject();
    EXPECT_EQ(AnwSimObject, first);
    EXPECT_EQ(ObjectList.Count(), 1);
}

TEST_F(StartupDefsTest, ExistingPresenceSimulationObjectIsKept) {
    FillBaseTypeList();
    // The name differs from the one EnsureAnwSimObject uses only in letter case, and it is still
    // found; the changed type and the unchanged project show the found object is not rewritten.
    const PPSObj mine = CreateObject("ANWESENHEITSSIMULATION");
    ASSERT_TRUE(mine.Alive());
    mine->Typ = "Licht";
    MarkProjectUnchanged();
    EnsureAnwSimObject();
    EXPECT_EQ(AnwSimObject, mine);
    EXPECT_EQ(ObjectList.Count(), 1);
    EXPECT_EQ(mine->Typ, "Licht");
    EXPECT_FALSE(ProjectIsChanged());
}

}  // namespace
