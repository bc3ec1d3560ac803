// The program's windows that are made when they are used (the long-lived ones are the top-level
// windows after the start-up): each as the program makes it, a module dialog for a module of its
// type, for tests that walk every window.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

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

using TWindowMaker = std::function<std::unique_ptr<QWidget>()>;

// Builds one maker for each window made on use. Each call of a maker creates a new window, and the
// caller owns it through the returned pointer. Module dialogs get a catalogue module of their code
// before they are set up.
inline std::vector<TWindowMaker> WindowsMadeOnUse() {
    // Adds a catalogue module built from the row found for the code and names it "M" followed by
    // the code, so code 201 gives "M201".
    const auto module = [](int32_t code) {
        return AddCatalogModule(FindModuleRow(code), QStringLiteral("M%1").arg(code));
    };
    // The dialog type cannot be deduced from the code argument, so callers name it explicitly
    // through operator()<Dialog>. The module is set before SetupForType, which gets the same code
    // with false as its first argument.
    const auto moduleDialog = [module]<class Dialog>(int32_t code) {
        auto d = std::make_unique<Dialog>();
        d->SetModule(module(code));
        d->SetupForType(false, code);
        return std::unique_ptr<QWidget>(std::move(d));
    };
    // The module makers capture moduleDialog and module by value, so they stay usable after this
    // function returns.
    return {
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
            // This dialog is set up through Setup(false) instead of SetupForType, so it is built
            // here rather than through moduleDialog, though still with a module of its code set
            // first.
            auto d = std::make_unique<TMTX90ModulF>();
            d->SetModule(module(707));
            d->Setup(false);
            return std::unique_ptr<QWidget>(std::move(d));
        },
    };
}
