// The run view among the program's windows: closing the module selection builds a running view
// again, so that changed modules show at once.
#include "ShellFixture.h"
#include "model/ProjectMarks.h"
#include "modules/ModulAusw.h"

namespace {

class RunViewHooks : public ShellTest {};

TEST_F(RunViewHooks, ClosingTheModuleSelectionRebuildsTheRunningView) {
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Haus";
    ViewList.AddObject(view->Name, view);
    PPSObj o = CreateObject("Zahlfeld");
    o->Typ = "Zahl";
    o->OArt = kArtNumber;
    o->Plan << TPlan{"Haus", 10, 10, 100, 40};
    EinstData.AUTOVIEW = true;
    ASSERT_TRUE(MainF->StartExecution());
    const int index = ObjectList.IndexOf("Zahlfeld");
    QWidget* before = IntRunF->RunView->ControlOf(index);
    ASSERT_NE(before, nullptr);
    // A new placement made while the selection was open shows after it closes.
    o->Plan[0].Left = 60;
    TModulAuswF* selection = ModulAuswF;
    ASSERT_NE(selection, nullptr);
    selection->show();
    selection->reject();
    QWidget* after = IntRunF->RunView->ControlOf(index);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->pos(), QPoint(60, 10));
}

}  // namespace
