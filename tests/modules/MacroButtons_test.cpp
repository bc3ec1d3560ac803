// Every module dialog's macro button, pressed as a user does: the object editor comes up on its
// "Makro" page and what is typed next goes into the macro text, whatever page the editor was
// last closed on.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/EditingGlobals.h"
#include "editing/ObjDef.h"
#include "editing/ObjDefPages.h"
#include "modules/AnalogSensor.h"
#include "modules/Bin2Sensor.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "model/Owned.h"
#include "modules/IOHdw.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"
#include "modules/ModuleCreation.h"

namespace {

// A module dialog opened on a new module of its kind, and its button that opens the macro.
struct OpenDialog {
    std::unique_ptr<QDialog> form;
    QPushButton* button;
};

template <class F>
OpenDialog withTypeCode(int32_t code, QPushButton* F::* button) {
    const PPSModul m = AddCatalogModule(FindModuleRow(code), QStringLiteral("Flur"));
    auto* form = new F;
    form->SetModule(m);
    form->SetupForType(false, code);
    return {std::unique_ptr<QDialog>(form), form->*button};
}

class MacroButtonTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        addressWait.Adopt(new TIOHdwF);
    }
    void TearDown() override {
        addressWait.Free();
        ModuleFixture::TearDown();
    }
    TOwned<TIOHdwF> addressWait{IOHdwF};
};

TEST_F(MacroButtonTest, EveryMacroButtonOpensTheMacroPageWithItsTextTakingTheKeys) {
    struct Case {
        const char* dialog;
        std::function<OpenDialog()> open;
    };
    const Case cases[] = {
        {"Schaltaktor", [] { return withTypeCode(201, &TBinAktorF::MakroBtn); }},
        {"Dimmer", [] { return withTypeCode(221, &TBinAktorF::MakroBtn); }},
        {"Rollladen", [] { return withTypeCode(251, &TBinAktorF::MakroBtn); }},
        {"Raumregler", [] { return withTypeCode(301, &TBinAktorF::MakroBtn); }},
        {"Temperatursensor", [] { return withTypeCode(552, &TAnalogSensorF::MakroBtn); }},
        {"Wassermelder", [] { return withTypeCode(553, &TBin2SensorF::MakroBtn); }},
        {"FI-Schutzschalter", [] { return withTypeCode(565, &TKWDFITF::MakroBtn); }},
        {"Wandsender", [] { return withTypeCode(402, &TBinSensorF::WorkMakro); }},
        {"Wettersensor",
         [] {
             const PPSModul m = AddCatalogModule(FindModuleRow(707), QStringLiteral("Wetter"));
             auto* form = new TMTX90ModulF;
             form->SetModule(m);
             form->Setup(false);
             return OpenDialog{std::unique_ptr<QDialog>(form), form->TempMakroBtn};
         }},
        {"Infrarotgerät",
         [] {
             const PPSModul m = CreateIRDeviceModule(QStringLiteral("Fernseher"),
                                                     IRPresetKeys(true, false, false));
             auto* form = new TIRModulF;
             form->SetModule(m);
             form->SetupForType(false, kIRModuleType);
             return OpenDialog{std::unique_ptr<QDialog>(form), form->MakroBtn};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // The editor was last closed on its general page, whose type list took the keys before.
        LastObjDefPage = 0;
        OpenDialog d = c.open();
        d.form->show();
        // A button on a page of tabs is pressed with its page shown, as the user would.
        for (QWidget* w = d.button; w->parentWidget(); w = w->parentWidget())
            if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
                pages->setCurrentWidget(w);
        ASSERT_TRUE(d.button->isVisible());
        QString page, typed;
        bool memoFocused = false, driven = false;
        OnModal<TObjDefF>([&](TObjDefF& e) {
            driven = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(&e));
            page = e.PageControl->tabText(e.PageControl->currentIndex());
            QWidget* focus = QApplication::focusWidget();
            memoFocused = focus == e.MakroPg->AnwMBox;
            if (focus) QTest::keyClicks(focus, QStringLiteral("Lampe einschalten"));
            typed = e.MakroPg->AnwMBox->toPlainText();
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QTest::mouseClick(d.button, Qt::LeftButton);
        EXPECT_TRUE(driven);
        EXPECT_EQ(page, "Makro");
        EXPECT_TRUE(memoFocused);
        EXPECT_TRUE(typed.contains(QStringLiteral("Lampe einschalten"))) << typed.toStdString();
    }
}

}  // namespace
