// The small windows that close with a row of buttons, on a real (virtual) X display,
// photographed into the folder given as the first argument: the sun times, the LAN host, the
// message windows, the time editors, the related objects, the input and password windows,
// the countdown, the further interfaces, the object choice, the macro editor, the interface
// dialog, the infrared settings and the room controller's window.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <functional>

#include "editing/Editor.h"
#include "editing/RelObj.h"
#include "editing/SelectObj.h"
#include "link/IRTrans.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "model/TimeSlots.h"
#include "shell/Cancel.h"
#include "shell/Eingabe.h"
#include "shell/NoBreakMess.h"
#include "shell/Password.h"
#include "shell/Security.h"
#include "view/AnwSim.h"
#include "view/Astro1.h"
#include "view/CommCon.h"
#include "view/HdwInterf.h"
#include "view/IRTrans.h"
#include "view/MakroTimes.h"
#include "view/MsgList.h"
#include "view/ShowInfo.h"
#include "view/ShowMes.h"
#include "view/TQWWin.h"

#include "Shots.h"

namespace {

// The small windows are photographed one after another and put away again.
void shootSmall(QWidget& w, const QString& folder, const QString& name) {
    shoot(w, folder, name, 50);
    w.hide();
}

// A room controller whose device has reported everything once.
struct Thermostat : TTQWWinHost {
    PPSObj obj = PPSObj::Make(std::make_unique<TPSObj>());
    PDevice device = CreateDevice();

    Thermostat() {
        obj->OBez = QStringLiteral("Bad");
        device->Data = std::make_shared<TTQWData>();
        TTQWData* rec = device->TQWData();
        obj->DevHandle = device;
        ResetTQWData(*rec);
        rec->ComfortTemp = 22;
        rec->LoweringTemp = 17;
        rec->WindowTemp = 12;
        rec->ActualTemp = 20.5f;
        rec->ComfortState = rec->LoweringState = rec->WindowTempState = 1;
        rec->SetTempState = rec->ModeState = 1;
        for (int i = 0; i < 28; ++i) rec->WeekSlots[i] = {static_cast<int16_t>(36 + i), 1};
    }
    ~Thermostat() override {
        FreeDevice(device);
        obj.Free();
    }
    double ThermostatValue(const TPSObj&) override { return 21.0; }
    void RequestTQWStatus(const PPSObj&) override {}
};

template <class Form>
void shootNew(const QString& folder, const QString& name,
              const std::function<void(Form&)>& prepare = {}) {
    Form form;
    if (prepare) prepare(form);
    shootSmall(form, folder, name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: row_screens <folder>\n");
        return 2;
    }
    const TScreenHome home;
    QApplication app(argc, argv);
    const QString folder = PictureFolder(argv[1]);
    BuildModuleCatalog();
    FillBaseTypeList();
    for (int i = 1; i <= 3; ++i) CreateObject(QStringLiteral("Raum%1").arg(i));

    shootNew<TAstro1F>(folder, QStringLiteral("Astro1"));
    shootNew<TLanHostF>(folder, QStringLiteral("LanHost"), [](TLanHostF& f) {
        f.LocalAddresses = [] {
            return QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20")};
        };
    });
    {
        TShowMesF mes;
        mes.ShowMes(QStringLiteral("Bitte bestätigen"), 1, false, 0);
        shootSmall(mes, folder, QStringLiteral("ShowMes-OK"));
        mes.ShowMes(QStringLiteral("Schnittstelle gefunden"), 0, false, 3000);
        shootSmall(mes, folder, QStringLiteral("ShowMes-ohne-OK"));
    }
    shootNew<TShowInfoF>(folder, QStringLiteral("ShowInfo"));
    shootNew<TAnwSimF>(folder, QStringLiteral("AnwSim"));
    shootNew<TMakroTimesF>(folder, QStringLiteral("MakroTimes"));
    shootNew<TRelObjF>(folder, QStringLiteral("RelObj"));
    shootNew<TEingabeF>(folder, QStringLiteral("Eingabe"));
    shootNew<TNoBreakMessF>(folder, QStringLiteral("NoBreakMess"));
    shootNew<TSecurityF>(folder, QStringLiteral("Security"));
    shootNew<TPasswordF>(folder, QStringLiteral("Password"));
    shootNew<TCancelF>(folder, QStringLiteral("Cancel"));
    shootNew<TMsgListF>(folder, QStringLiteral("MsgList"));
    shootNew<TAllInterfacesF>(folder, QStringLiteral("AllInterfaces"));
    shootNew<TSelectObjF>(folder, QStringLiteral("SelectObj"));
    shootNew<TEditorF>(folder, QStringLiteral("Editor"));
    shootNew<THdwInterfF>(folder, QStringLiteral("HdwInterf"));
    // The LAN unit editor, open as the new-unit button opens it.
    shootNew<THdwInterfF>(folder, QStringLiteral("HdwInterfLanUnit"), [](THdwInterfF& f) {
        f.findChild<QWidget*>(QStringLiteral("WLANPnl"))->show();
        f.findChild<QWidget*>(QStringLiteral("WLIFInpPnl"))->show();
    });
    {
        TIRTransLink link;
        TIRTRansConF ir(link);
        shootSmall(ir, folder, QStringLiteral("IRTrans"));
        // The module editor, open as the new-module button opens it.
        ir.findChild<QWidget*>(QStringLiteral("EditPnl"))->show();
        shootSmall(ir, folder, QStringLiteral("IRTransModule"));
    }
    {
        Thermostat t;
        TTQWWinF window(t);
        window.LoadFromObject(t.obj);
        shootSmall(window, folder, QStringLiteral("TQWWin"));
        window.show();
        window.ShowMoreBtnClick();
        shootSmall(window, folder, QStringLiteral("TQWWin-mehr"));
    }
    std::fprintf(stderr, failures ? "%d failure(s)\n" : "passed\n", failures);
    return failures ? 1 : 0;
}
