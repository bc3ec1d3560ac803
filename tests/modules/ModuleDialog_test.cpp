// The button row of the module-dialog skeleton: a button box takes its buttons to the end of the
// focus chain in the order it shows them; the module dialogs' rows keep the focus order the
// dialogs always had.
#include <QPushButton>
#include <functional>
#include <memory>

#include "ModuleFixture.h"
#include "modules/AnalogSensor.h"
#include "modules/BinAktor.h"
#include "modules/K8055.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"

namespace {

bool tabStop(QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window());
}

QWidget* nextTabStop(QWidget* w) {
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if (tabStop(n)) return n;
    return nullptr;
}

QWidget* previousTabStop(QWidget* w) {
    for (QWidget* p = w->previousInFocusChain(); p && p != w; p = p->previousInFocusChain())
        if (tabStop(p)) return p;
    return nullptr;
}

struct ModuleRowCase {
    const char* dialog;
    std::function<std::unique_ptr<TModuleDialog>()> make;
    const char* before;                // the tab stop ahead of the row: the field made before it
    std::vector<const char*> buttons;  // the row's buttons in the order they were made
};

class ModuleDialogRowTest : public ModuleFixture {};

TEST_F(ModuleDialogRowTest, TabReachesTheRowWhereAndAsItsButtonsWereMade) {
    const ModuleRowCase cases[] = {
        {"KWDFITF", [] { return std::make_unique<TKWDFITF>(); }, "Memo1", {"OKBtn", "HelpBtn"}},
        {"AnalogSensorF",
         [] { return std::make_unique<TAnalogSensorF>(); },
         "Memo1",
         {"OKBtn", "HelpBtn"}},
        {"MTX90ModulF",
         [] { return std::make_unique<TMTX90ModulF>(); },
         "DelSymBtn",
         {"OKBtn", "HelpBtn"}},
        {"BinAktorF",
         [] { return std::make_unique<TBinAktorF>(); },
         "DelBtn",
         {"MakroBtn", "OKBtn", "HelpBtn"}},
        {"K8055F", [] { return std::make_unique<TK8055F>(); }, "AI2Btn", {"OKBtn", "BitBtn1"}},
    };
    for (const ModuleRowCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        const std::unique_ptr<TModuleDialog> d = c.make();
        QList<QPushButton*> row;
        for (const char* name : c.buttons)
            row << d->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_FALSE(row.contains(nullptr));
        QWidget* before = previousTabStop(row.first());
        ASSERT_TRUE(before);
        EXPECT_EQ(before->objectName(), QString::fromLatin1(c.before));
        for (int i = 1; i < row.size(); ++i) EXPECT_EQ(nextTabStop(row[i - 1]), row[i]);
    }
}

}  // namespace
