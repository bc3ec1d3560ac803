// Captions with an underlined letter lead somewhere: a label whose text marks a letter with "&"
// has a buddy (without one Qt shows the "&" and the letter does nothing), and Alt with the letter
// puts the cursor into that field. Checked over the program's long-lived windows as main() makes
// them and over the windows made on use.
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "ShellFixture.h"
#include "editing/Editor.h"
#include "editing/MakroSelectFile.h"
#include "editing/MakroWait.h"
#include "editing/NewObj.h"
#include "editing/ObjAction.h"
#include "editing/ObjDef.h"
#include "editing/SelectMakro.h"
#include "editing/SendEMail.h"
#include "editing/TypDef.h"
#include "editing/WennBed.h"
#include "model/Catalogue.h"
#include "model/ModelReset.h"
#include "modules/AnalogSensor.h"
#include "modules/Bin2Sensor.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/IRDeviceDef.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"
#include "modules/ModuleCreation.h"
#include "shell/InfoStd.h"
#include "shell/Password.h"
#include "shell/Security.h"
#include "view/AnwSim.h"
#include "view/Astro1.h"
#include "view/MakroTimes.h"
#include "view/SpeechDef.h"

namespace {

// True when the text marks a letter with "&" ("&&" is an ampersand of its own).
bool marksLetter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&') continue;
        if (text.at(i + 1) != u'&' && !text.at(i + 1).isSpace()) return true;
        ++i;
    }
    return false;
}

// The labels of a window that mark a letter.
QList<QLabel*> markedLabels(QWidget& window) {
    QList<QLabel*> labels;
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->textFormat() != Qt::RichText && marksLetter(l->text())) labels << l;
    return labels;
}

// Every marked label of the window has a buddy, and Alt with its letter focuses that buddy.
void expectCaptionsLeadToFields(QWidget& window, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    const QList<QLabel*> labels = markedLabels(window);
    for (QLabel* l : labels)
        EXPECT_NE(l->buddy(), nullptr) << "\"" << l->text().toStdString() << "\" has no field";
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QLabel* l : labels) {
        QWidget* field = l->buddy();
        if (!field || !field->isVisibleTo(&window) || !field->isEnabled()) continue;
        // Start from anywhere else, so that the focus must move.
        window.setFocus();
        QTest::keySequence(&window, QKeySequence::mnemonic(l->text()));
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == field || (focused && field->isAncestorOf(focused)))
            << "Alt for \"" << l->text().toStdString() << "\" focused "
            << (focused ? focused->objectName().toStdString() : std::string("nothing"));
    }
    window.hide();
}

class LabelBuddies : public ShellTest {};

TEST_F(LabelBuddies, FindAndReplaceCaptionsFocusTheirFields) {
    struct Case {
        bool withReplace;
        QStringList fields;  // in the order of their captions
    };
    const Case cases[] = {
        {false, {"FindText"}},
        {true, {"FindText", "ReplaceText"}},
    };
    for (const Case& c : cases) {
        TFindReplaceDialog dialog(c.withReplace, nullptr);
        const QList<QLabel*> labels = markedLabels(dialog);
        ASSERT_EQ(labels.size(), c.fields.size());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            ASSERT_NE(labels[i]->buddy(), nullptr) << labels[i]->text().toStdString();
            EXPECT_EQ(labels[i]->buddy()->objectName(), c.fields[i]);
        }
        expectCaptionsLeadToFields(dialog, dialog.objectName());
    }
}

TEST_F(LabelBuddies, EveryWindowsMarkedCaptionsLeadToFields) {
    startUp();
    // The long-lived windows as the program made them, with all their pages.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !markedLabels(*w).isEmpty())
            expectCaptionsLeadToFields(*w, w->objectName());

    // The windows made on use.
    const auto module = [](int32_t code) {
        return AddCatalogModule(FindModuleRow(code), QStringLiteral("M%1").arg(code));
    };
    const auto moduleDialog = [module]<class Dialog>(int32_t code) {
        auto d = std::make_unique<Dialog>();
        d->SetModule(module(code));
        d->SetupForType(false, code);
        return std::unique_ptr<QWidget>(std::move(d));
    };
    const std::function<std::unique_ptr<QWidget>()> made[] = {
        [] { return std::make_unique<TEditorF>(); },
        [] { return std::make_unique<TObjDefF>(); },
        [] { return std::make_unique<TNewObjF>(); },
        [] { return std::make_unique<TTypDefF>(); },
        [] { return std::make_unique<TObjActionF>(); },
        [] { return std::make_unique<TWennBedF>(); },
        [] { return std::make_unique<TSendEmailF>(); },
        [] { return std::make_unique<TSelectMakroF>(); },
        [] { return std::make_unique<TMakroWaitF>(); },
        [] { return std::make_unique<TMakroSelectFileF>(); },
        [] { return std::make_unique<TInfoStdF>(); },
        [] { return std::make_unique<TPasswordF>(); },
        [] { return std::make_unique<TSecurityF>(); },
        [] { return std::make_unique<TAnwSimF>(); },
        [] { return std::make_unique<TAstro1F>(); },
        [] { return std::make_unique<TMakroTimesF>(); },
        [] { return std::make_unique<TSpeechDefF>(); },
        [] { return std::make_unique<TIRDeviceDefF>(); },
        [=] { return moduleDialog.operator()<TBinAktorF>(201); },
        [=] { return moduleDialog.operator()<TBinAktorF>(301); },
        [=] { return moduleDialog.operator()<TBinSensorF>(402); },
        [=] { return moduleDialog.operator()<TAnalogSensorF>(551); },
        [=] { return moduleDialog.operator()<TBin2SensorF>(553); },
        [=] { return moduleDialog.operator()<TKWDFITF>(565); },
        [=] {
            auto d = std::make_unique<TMTX90ModulF>();
            d->SetModule(module(707));
            d->Setup(false);
            return std::unique_ptr<QWidget>(std::move(d));
        },
    };
    for (const auto& make : made) {
        const std::unique_ptr<QWidget> w = make();
        expectCaptionsLeadToFields(*w, w->objectName());
    }
}

}  // namespace
