// The windows that show the project's lists follow edits made elsewhere through the project's
// edit port: the module selection and the view editor's object choice, with no window calling
// another to refill it.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/SelectObj.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "modules/BinAktor.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"
#include "view/ExtInpEdt.h"

namespace {

// The entries of a list, and whether each still leads to a module of the project.
struct Listed {
    QStringList names;
    bool allAlive = true;
};
Listed listed(const QListWidget* list) {
    Listed out;
    for (int i = 0; i < list->count(); ++i) {
        out.names << list->item(i)->text();
        out.allAlive = out.allAlive && list->item(i)->data(Qt::UserRole).value<PPSModul>().Alive();
    }
    return out;
}

QStringList offered(const TSelectObjF& choice) {
    QStringList out;
    for (int i = 0; i < choice.LayObjLB->count(); ++i) out << choice.LayObjLB->item(i)->text();
    return out;
}

// Two switch actors, "Flur" and "Keller" (each with its object of the same name), a view
// "Wohnen" with nothing on it, and both windows open.
class ListsFollowEdits : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        InstallModuleSelectionPort(nullptr);
        selection = std::make_unique<TModulAuswF>();
        choice = std::make_unique<TSelectObjF>();
        startProject();
        selection->show();
        choice->ListViewName = QStringLiteral("Wohnen");
        choice->show();
    }
    void TearDown() override {
        choice.reset();
        selection.reset();
        ModuleFixture::TearDown();
    }
    void startProject() {
        ResetProject();
        auto view = std::make_shared<TViewInfo>();
        view->Name = QStringLiteral("Wohnen");
        ViewList.AddObject(view->Name, view);
        AddCatalogModule(0, QStringLiteral("Flur"));
        AddCatalogModule(0, QStringLiteral("Keller"));
        selection->FillModulbox();
        MarkProjectUnchanged();
    }
    static PPSModul module(const QString& name) {
        return ModuleList.Objects(ModuleList.IndexOf(name));
    }
    static TPSObj& object(const QString& name) {
        return *ObjectList.Objects(ObjectList.IndexOf(name));
    }

    std::unique_ptr<TModulAuswF> selection;
    std::unique_ptr<TSelectObjF> choice;
};

// Each edit reaches the module list at once, whether the window is shown or hidden; a project
// opened anew leaves no entry that leads to a freed module, although its names are the same.
TEST_F(ListsFollowEdits, TheModuleSelectionFollowsEditsMadeElsewhere) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
    struct Case {
        const char* name;
        std::function<void()> edit;
        QStringList modules;
    };
    const Case cases[] = {
        {"a client's module",
         [] { HandleAutomationRequest("*CREATEMODULE", "Bad;Object=Licht_Bad,"); },
         {"Bad", "Flur", "Keller"}},
        {"renamed",
         [] { RenameModule(*module("Keller"), "Abstellraum"); },
         {"Abstellraum", "Flur"}},
        {"deleted", [] { DeleteModule(module("Keller")); }, {"Flur"}},
        {"all deleted", [] { DeleteAllModules(); }, {}},
        {"the same project opened again",
         [&file] {
             ASSERT_TRUE(SaveProject(file));
             ResetProject();
             ASSERT_TRUE(LoadProject(file));
         },
         {"Flur", "Keller"}},
    };
    for (const bool shown : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", shown" : ", hidden"));
            startProject();
            selection->setVisible(shown);
            c.edit();
            const Listed now = listed(selection->Modulbox);
            EXPECT_EQ(now.names, c.modules);
            EXPECT_TRUE(now.allAlive);
        }
    }
}

// While shown, the object choice offers what the project holds after each edit; an edit that
// changes nothing it offers leaves its entries (and where the user scrolled them) alone.
TEST_F(ListsFollowEdits, TheObjectChoiceFollowsEditsWhileShown) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        QStringList offered;
    };
    const Case cases[] = {
        {"object renamed", [] { RenameObject(object("Keller"), "Vorrat"); }, {"Flur", "Vorrat"}},
        {"object deleted", [] { DeleteObject(object("Keller").Handle); }, {"Flur"}},
        {"module deleted", [] { DeleteModule(module("Flur")); }, {"Keller"}},
        {"placed on the view",
         [] {
             object("Flur").Plan.append(TPlan{"Wohnen", 10, 20, 32, 32});
             MarkProjectChanged();
         },
         {"Keller"}},
        {"a client's object",
         [] { HandleAutomationRequest("*CREATEOBJECT", "Anbau;Desc=Anbau"); },
         {"Anbau", "Flur", "Keller"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startProject();
        choice->FillObjectList();
        c.edit();
        EXPECT_EQ(offered(*choice), c.offered);
    }

    startProject();
    choice->FillObjectList();
    const QListWidgetItem* first = choice->LayObjLB->item(0);
    MarkProjectChanged();
    EXPECT_EQ(choice->LayObjLB->item(0), first);
}

// A switch actor renamed in its dialog: the module selection lists its new name, and the open
// object choice offers its object by the new name.
TEST_F(ListsFollowEdits, ARenameInTheModuleDialogReachesBothLists) {
    choice->FillObjectList();
    selection->Modulbox->setCurrentItem(
        selection->Modulbox->findItems(QStringLiteral("Keller"), Qt::MatchExactly).value(0));
    OnModal<TBinAktorF>([](TBinAktorF& d) {
        d.ObjNamEdt->setText(QStringLiteral("Vorrat"));  // the module of one channel follows
        d.OKBtn->click();
    });
    selection->EditModulBtn->click();
    EXPECT_EQ(listed(selection->Modulbox).names, (QStringList{"Flur", "Vorrat"}));
    EXPECT_EQ(offered(*choice), (QStringList{"Flur", "Vorrat"}));
}

}  // namespace
