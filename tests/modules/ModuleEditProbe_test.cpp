// Module dialogs opened from the module selection, edited and closed with OK: one changed field
// is told once, a channel renamed takes the macros naming it along, a second dialog keeps what
// the first stored, and an object deleted while the dialog is open is not brought back.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMarks.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"

namespace {

// Each notification is stored as "kind:name", so a test can compare the whole sequence, duplicates
// included, with one QStringList.
struct CountingObserver : TProjectObserver {
    QStringList told;
    void ProjectEdited(TProjectEdit edit, const QString& name) override {
        told << QString::number(static_cast<int>(edit)) + ":" + name;
    }
};

class ModuleEditProbe : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        InstallModuleSelectionPort(nullptr);
        // The observer is registered after the base SetUp has reset the model, so it only hears of
        // edits made by the test itself.
        AddProjectObserver(&observer);
    }
    void TearDown() override {
        RemoveProjectObserver(&observer);
        // The selection window is destroyed before ModuleFixture::TearDown resets the model
        // globals, and the observer is removed before that.
        window.reset();
        ModuleFixture::TearDown();
    }
    // Opens the selection window on the first call and reuses it afterwards, then selects the
    // named module and clicks edit. The callback runs on the modal dialog and must close it. If it
    // doesn't, a failure is recorded and the dialog is rejected so the click can return; `driven`
    // proves that a modal dialog was shown at all.
    void edit(const QString& name, const std::function<void(QDialog&)>& leave) {
        if (!window) {
            window = std::make_unique<TModulAuswF>();
            window->show();
        }
        // The list is refilled on every call, so modules renamed by an earlier edit are found
        // under their current names.
        window->FillModulbox();
        const auto found = window->Modulbox->findItems(name, Qt::MatchExactly);
        // A failed ASSERT here returns from edit only, so the dialog is never opened and the test
        // goes on.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        window->Modulbox->setCurrentItem(found.first());
        bool driven = false;
        OnModal<QDialog>([&](QDialog& d) {
            driven = true;
            leave(d);
            if (d.isVisible()) {
                ADD_FAILURE() << "still open: " << d.objectName().toStdString();
                // Calling QDialog::done qualified skips any override of done in the dialog class.
                d.QDialog::done(QDialog::Rejected);
            }
        });
        QTest::mouseClick(window->EditModulBtn, Qt::LeftButton);
        EXPECT_TRUE(driven) << name.toStdString();
    }
    // Adds the catalogue rows with these codes under fixed names, plus one IR device module, and
    // asserts that every catalogue module came out alive.
    static void addFamilies() {
        const std::pair<int32_t, const char*> families[] = {
            {201, "Licht"},   {402, "Wand"},   {551, "Fuehler"}, {553, "Tuer"},
            {565, "Trenner"}, {707, "Wetter"}, {1071, "Karte"},
        };
        for (const auto& [code, name] : families)
            ASSERT_TRUE(AddCatalogModule(FindModuleRow(code), QString::fromUtf8(name)).Alive());
        CreateIRDeviceModule("Fernseher", IRPresetKeys(true, false, false));
    }
    CountingObserver observer;
    std::unique_ptr<TModulAuswF> window;
};

// These are the six modules edited by the deletion test; Wetter and Karte are added but never
// edited.
const char* const kNames[] = {"Licht", "Wand", "Fuehler", "Tuer", "Trenner", "Fernseher"};

// The FI-Trenner's description names its module as well: that rename is told of its own.
TEST_F(ModuleEditProbe, AChangedDescriptionIsToldOnce) {
    addFamilies();
    for (const char* n : {"Licht", "Wand", "Fuehler", "Tuer", "Fernseher"}) {
        SCOPED_TRACE(n);
        // The change mark and the observer's record are reset for each module, so each pass sees
        // only its own edit.
        MarkProjectUnchanged();
        observer.told.clear();
        edit(n, [](QDialog& d) {
            d.findChild<QLineEdit*>("ObjBezEdt")->setText("Neue Bezeichnung");
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_TRUE(ProjectIsChanged());
        EXPECT_EQ(observer.told,
                  QStringList{QString::number(static_cast<int>(TProjectEdit::ModuleEdited)) + ":" +
                              QString::fromUtf8(n)});
        const TPSModul& m = *ModuleList.Objects(ModuleList.IndexOf(n));
        EXPECT_EQ(m.Devices[0]->ObjHandle->OBez, "Neue Bezeichnung");
    }
}

TEST_F(ModuleEditProbe, ChannelRenameCarriesIntoMacros) {
    addFamilies();
    for (const char* n : {"Licht", "Wand", "Fuehler", "Fernseher"}) {
        SCOPED_TRACE(n);
        QString old;
        // A first, rejected dialog only reads the channel's current object name.
        edit(n, [&](QDialog& d) { old = d.findChild<QLineEdit*>("ObjNamEdt")->text(); d.reject(); });
        // Spaces become underscores to match the object name, so "Neu Licht" typed below is
        // expected as "Neu_Licht".
        old.replace(' ', '_');
        PPSObj macro = CreateMacro(QStringLiteral("M_") + n);
        ObjectList.AddObject(macro->ObjName, macro);
        // The macro names the channel by object name, so the rename must rewrite this line.
        macro->Pgm = {"-&" + old + ":=1"};
        MarkProjectUnchanged();
        observer.told.clear();
        edit(n, [&](QDialog& d) {
            d.findChild<QLineEdit*>("ObjNamEdt")->setText(QStringLiteral("Neu ") + n);
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_EQ(macro->Pgm, QStringList{"-&Neu_" + QString(n) + ":=1"});
        EXPECT_GE(ObjectList.IndexOf("Neu_" + QString(n)), 0);
        EXPECT_TRUE(ProjectIsChanged());
        expectNoDanglingHandles();
    }
}

TEST_F(ModuleEditProbe, ObjectDeletedWhileOpen) {
    addFamilies();
    for (const char* n : kNames) {
        SCOPED_TRACE(n);
        // The handle is taken before the dialog opens and deleted inside the callback before OK.
        // The checks below make sure that OK neither revives the object nor re-adds its name.
        const PPSObj gone = ModuleList.Objects(ModuleList.IndexOf(n))->Devices[0]->ObjHandle;
        const QString name = gone->ObjName;
        edit(n, [&](QDialog& d) {
            d.findChild<QLineEdit*>("ObjBezEdt")->setText("X");
            DeleteObject(gone);
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_FALSE(gone.Alive());
        EXPECT_LT(ObjectList.IndexOf(name), 0);
    }
}

TEST_F(ModuleEditProbe, TwoEditsInSequenceBothStay) {
    addFamilies();
    for (const char* n : {"Licht", "Wand", "Fuehler", "Fernseher"}) {
        SCOPED_TRACE(n);
        QString objName;
        edit(n, [&](QDialog& d) {
            // The name is read while the dialog is open, before the edit is stored.
            objName = ModuleList.Objects(ModuleList.IndexOf(n))->Devices[0]->ObjHandle->ObjName;
            d.findChild<QLineEdit*>("ObjBezEdt")->setText("Erste");
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        edit(n, [&](QDialog& d) {
            // The second dialog must show the description stored by the first.
            EXPECT_EQ(d.findChild<QLineEdit*>("ObjBezEdt")->text(), "Erste");
            auto* place = d.findChild<QLineEdit*>("StandortEdt");
            // A failure here returns from the lambda only, and edit then records the dialog as
            // still open and rejects it.
            ASSERT_TRUE(place);
            place->setText(QStringLiteral("Zweit"));
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        // Both edits must survive: the first on the object, the second on its device.
        EXPECT_EQ(object(objName).OBez, "Erste");
        EXPECT_EQ(object(objName).DevHandle->DOrt, "Zweit");
        expectNoDanglingHandles();
    }
}

}  // namespace
