// The module dialogs on a real (virtual) X display: each dialog is opened on a small project as
// the module selection opens it and written as a picture into the folder given as the first
// argument, so that captions, labels and buttons can be looked at.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "editing/EditMakro.h"
#include "editing/ObjDef.h"
#include "model/Catalogue.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "modules/AnalogSensor.h"
#include "modules/BSHModulDef.h"
#include "modules/Bin2Sensor.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"
#include "modules/K8055.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"
#include "modules/ModuleCreation.h"
#include "modules/SelPicture.h"
#include "view/RadioGroup.h"

namespace {

// Each picture that is not written, and a channel button that opens no object editor, adds one
// here; main returns 1 when it is not zero.
int failures = 0;

// Grabs the widget itself rather than the screen, so windows of their own such as drop-down lists
// are left out; the wait of 150 ms lets layout and painting finish first, and the hide puts the
// dialog away before the next one is shown.
void shoot(QWidget& w, const QDir& folder, const QString& name) {
    w.show();
    QTest::qWait(150);
    if (!w.grab().save(folder.filePath(name + QStringLiteral(".png")))) {
        std::fprintf(stderr, "FAILED: %s not written\n", qPrintable(name));
        ++failures;
    }
    w.hide();
}

// A server that answers nothing: the dialog shows its appliance types.
struct SilentServer : IBSHComObj {
    void RequestDevices(int32_t, int32_t, QObject*) override {}
    // The empty list means the dialog gets no appliances from the server.
    QString GetDeviceList() override { return QString(); }
    void ShowComWindow() override {}
    void HideComWindow() override {}
    void SetNotifyWindow(QObject*) override {}
    int32_t SendToAppliance(const QString&, const QString&) override { return 0; }
    int32_t GetTypeSysVars(int32_t, QString&) override { return 0; }
    int32_t OpenServiceWindow(int, int, int32_t, const QString&) override { return 0; }
};

// The board is made by hand rather than from the catalogue, with the first address byte set to 1,
// and is added to ModuleList under its name.
PPSModul k8055Module() {
    PPSModul m = CreateModule();
    m->MName = QStringLiteral("Werkbank");
    m->MID = DeviceCode::UsbBoard;
    m->MAdr.Bytes[0] = 1;
    ModuleList.AddObject(m->MName, m);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    // The model and settings are reset before the catalogues and word lists are built, so the
    // dialogs below start from these alone.
    ResetModelGlobals();
    ResetSettings();
    BuildModuleCatalog();
    BuildBSHModuleDefs();
    InitStatementWords();
    FillBaseTypeList();

    {
        TK8055F form;
        form.SetModule(k8055Module());
        shoot(form, folder, QStringLiteral("K8055F"));
    }
    {
        // A board with its channels, and the object editor that its first channel button opens
        // above it.
        TK8055F form;
        form.SetModule(
            AddCatalogModule(FindModuleRow(DeviceCode::UsbBoard), QStringLiteral("Karte")));
        form.show();
        QTest::qWait(150);
        bool editorShown = false;
        // The click below does not return until the object editor it opens is closed. The timer is
        // set before the click so that it runs while the editor is open: it photographs the active
        // modal widget and rejects it, which lets the click return. If no TObjDefF is modal by
        // then, editorShown stays false and a failure is counted.
        QTimer::singleShot(150, [&] {
            auto* editor = qobject_cast<TObjDefF*>(QApplication::activeModalWidget());
            if (!editor) return;
            editorShown =
                editor->grab().save(folder.filePath(QStringLiteral("K8055F-ObjDefF.png")));
            editor->reject();
        });
        form.ChannelBtns.first()->click();
        if (!editorShown) {
            std::fprintf(stderr, "FAILED: the channel button showed no object editor\n");
            ++failures;
        }
        shoot(form, folder, QStringLiteral("K8055F-Karte"));
    }
    {
        TIRDeviceDefF form;
        form.ButtonsCB->setChecked(true);
        shoot(form, folder, QStringLiteral("IRDeviceDefF"));
    }
    {
        const PPSModul tv =
            CreateIRDeviceModule(QStringLiteral("Fernseher"), IRPresetKeys(true, true, false));
        // The first device gets a name with an address in brackets, ended by a semicolon.
        tv->Devices[0]->DZInfo = QStringLiteral("Wohnzimmer [192.168.1.40];");
        TIRModulF form;
        form.SetModule(tv);
        // As with the other module dialogs here, the module is set first and SetupForType comes
        // after it.
        form.SetupForType(false, kIRModuleType);
        shoot(form, folder, QStringLiteral("IRModulF"));
    }
    {
        TSelPictureF form;
        shoot(form, folder, QStringLiteral("SelPictureF"));
    }
    {
        SilentServer server;
        TBSHModulDefF form(server);
        shoot(form, folder, QStringLiteral("BSHModulDefF"));
    }
    {
        const PPSModul m = AddCatalogModule(FindModuleRow(551), QStringLiteral("Bad"));
        TPSObj& o = *m->Devices[0]->ObjHandle;
        // Lines for a section of the first device object's program are appended, so the dialog
        // opens on an object that already has a program.
        o.Pgm << SectionLines(o.ObjName, 3, QString(), QStringLiteral("-10,0"),
                              QStringLiteral("5,0"), {QStringLiteral("Heizung einschalten")});
        TAnalogSensorF form;
        form.SetModule(m);
        form.SetupForType(false, 551);
        shoot(form, folder, QStringLiteral("AnalogSensorF"));
    }
    {
        const PPSModul m = AddCatalogModule(FindModuleRow(557), QStringLiteral("Gas"));
        TPSObj& o = *m->Devices[0]->ObjHandle;
        o.Pgm << SectionLines(o.ObjName, 2, QStringLiteral("AB"), QString(), QString(),
                              {QStringLiteral("Heizung ausschalten")});
        TBin2SensorF form;
        form.SetModule(m);
        form.SetupForType(false, 557);
        shoot(form, folder, QStringLiteral("Bin2SensorF"));
    }
    {
        TKWDFITF form;
        form.SetModule(AddCatalogModule(FindModuleRow(565), QStringLiteral("FI")));
        form.SetupForType(false, 565);
        shoot(form, folder, QStringLiteral("KWDFITF"));
    }
    {
        TMTX90ModulF form;
        form.SetModule(AddCatalogModule(FindModuleRow(707), QStringLiteral("Wetter")));
        // This dialog is prepared with Setup(false) rather than SetupForType.
        form.Setup(false);
        shoot(form, folder, QStringLiteral("MTX90ModulF"));
        // The second picture is of the first page after the second button (index 1) of the
        // TempDarst group is clicked.
        form.PageControl1->setCurrentIndex(0);
        form.findChild<TRadioGroup*>(QStringLiteral("TempDarst"))->Button(1)->click();
        shoot(form, folder, QStringLiteral("MTX90ModulF-Temperatur"));
    }
    // Zero only when every picture was written and the object editor was shown.
    return failures == 0 ? 0 : 1;
}
