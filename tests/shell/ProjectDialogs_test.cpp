#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "shell/DesktopUserPort.h"

namespace {

// The project's file dialogs as the program shows them: through the real user port.
class ProjectDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        dir = TestRoot() + "/dialogs";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
    }
    void TearDown() override { ResetModelGlobals(); }

    QString dir;
    TDesktopUserPort desktop;
    TUserPortSwap swap{&desktop};
};

TEST_F(ProjectDialogs, SaveDialogStartsInTheDataFolder) {
    // A new project is named without a folder; the dialog offers it in the data folder, not in
    // whatever folder the program was started from.
    struct Case {
        const char* name;
        QString proposed;
        QString folder;  // where the dialog opens
    };
    QDir().mkpath(dir + "/anderswo");
    const Case cases[] = {
        {"bare name", "Neubau.SPG", dir},
        {"name with folder", dir + "/anderswo/Villa.SPG", dir + "/anderswo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFile = c.proposed;
        QString opened;
        QStringList selected;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            opened = dlg->directory().absolutePath();
            selected = dlg->selectedFiles();
            dlg->reject();
        });
        EXPECT_FALSE(SaveProjectAs());
        EXPECT_EQ(opened, QDir(c.folder).absolutePath());
        EXPECT_EQ(selected.value(0),
                  QDir(c.folder).absoluteFilePath(QFileInfo(c.proposed).fileName()));
    }
}

}  // namespace
