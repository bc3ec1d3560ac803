// The view's reset beside the program's owner of long-lived objects: each object has one owner.
#include "ShellFixture.h"
#include "view/Intrun.h"
#include "view/ViewGlobals.h"
#include "view/ViewReset.h"

using ViewReset = ShellTest;

// A test may reset the view alone while the program's windows live: the run window stays the
// owner's, which frees it once (under the address sanitizer a second free aborts the test).
TEST_F(ViewReset, AloneLeavesTheRunWindowToItsOwner) {
    TIntRunF* runWindow = IntRunF;
    ASSERT_NE(runWindow, nullptr);
    ResetViewGlobals();
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_EQ(IntRunF, runWindow);
    FreeProgramWindows();
    EXPECT_EQ(IntRunF, nullptr);
}
