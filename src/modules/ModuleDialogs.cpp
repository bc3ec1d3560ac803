// The pieces every module dialog shares (name check, LAN index, address warning, input reports)
// and the dispatch from the module selection's "Bearbeiten" to the dialog of the module's family.
#include "modules/ModuleDialogs.h"

#include <QComboBox>

#include "link/Frames.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "modules/BinAktor.h"
#include "modules/AnalogSensor.h"
#include "modules/Bin2Sensor.h"
#include "modules/BinSensor.h"
#include "modules/IRModul.h"
#include "modules/K8055.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"
#include "view/ClockInpE.h"
#include "view/ExtInpEdt.h"
#include "view/ZBKSpezInp.h"

QString CodeNameOfField(const QString& text) {
    return TrimTrailingBlanks(BlanksToUnderscores(text));
}

bool CheckObjectName(TExtInpEdt* edit, const TPSObj* current, const QString& loadedName,
                     const QString& invalidText) {
    if (edit->text().isEmpty()) {
        edit->setText(TrimTrailingBlanks(UnderscoresToBlanks(loadedName)));
        return true;
    }
    if (!edit->IsValid()) {
        ShowErrorBox(invalidText);
        edit->setFocus();
        return false;
    }
    const int at = ObjectList.IndexOf(CodeNameOfField(edit->text()));
    if (at >= 0 && ObjectList.Objects(at).Get() != current) {
        ShowErrorBox(QString::fromUtf8(kDuplicateObjectNameText));
        edit->selectAll();
        edit->setFocus();
        return false;
    }
    return true;
}

void FillLanIndexBox(QComboBox* box) {
    box->clear();
    for (int i = 0; i <= MaxInterfaceIdx; ++i) box->addItem(QString::number(i));
}

void SelectLanIndex(QComboBox* box, int32_t interfaceType) {
    if (interfaceType <= kTargetLanRadio) {
        box->setCurrentIndex(0);
        return;
    }
    const QString number = QString::number(interfaceType - kTargetLanRadio);
    int at = box->findText(number);
    if (at < 0) {
        box->addItem(number);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

int LanIndexOf(const QComboBox* box) {
    return box->currentIndex() > 0 ? box->currentText().toInt() : 0;
}

int32_t LanInterfaceOf(const QComboBox* box) {
    const int n = LanIndexOf(box);
    return n > 0 ? kTargetLanRadio + n : kTargetRadio;
}

void WarnAddressInUse(const TDeviceAddress& address, const PDevice& own) {
    QString owner;
    FindAddressOwner(address, own, owner);
    if (owner.isEmpty()) return;
    AskUser(QString::fromUtf8(kAddressTakenText).arg(owner), QString(), BoxButtons::Ok,
            BoxIcon::Warning);
}

QString InputReportText(int message, int lParam) {
    if (lParam == 0) return {};
    switch (message) {
        case WM_ADDRINPUTCHECK:
            return QString::fromUtf8(kOnlyDigits1To4Text);
        case WM_TIMEINPUTCHECK:
            return QString::fromUtf8(kTimeCorrectedText);
        case WM_TEXTINPUTCHECK:
            return QString::fromUtf8(lParam == kInputTooLong ? kNameTooLongText
                                                             : kObjectNameCharsText);
        default:
            return {};
    }
}

bool OpenModuleDialog(ModuleDialog dialog, QWidget* owner, const PPSModul& module,
                      int32_t typeCode) {
    switch (dialog) {
        case ModuleDialog::Actor: {
            TBinAktorF f(owner);
            f.Module = module;
            f.SetupForType(false, typeCode);
            f.exec();
            return true;
        }
        case ModuleDialog::Sender: {
            TBinSensorF f(owner);
            f.Module = module;
            f.SetupForType(false, typeCode);
            f.exec();
            return true;
        }
        case ModuleDialog::AnalogSensor: {
            TAnalogSensorF f(owner);
            f.Module = module;
            f.SetupForType(false, static_cast<int16_t>(typeCode));
            f.exec();
            return true;
        }
        case ModuleDialog::AlarmSensor: {
            TBin2SensorF f(owner);
            f.Module = module;
            f.SetupForType(false, static_cast<int16_t>(typeCode));
            f.exec();
            return true;
        }
        case ModuleDialog::ResidualCurrent: {
            TKWDFITF f(owner);
            f.Module = module;
            f.SetupForType(false, static_cast<int16_t>(typeCode));
            f.exec();
            return true;
        }
        case ModuleDialog::WeatherSensor: {
            TMTX90ModulF f(owner);
            f.Module = module;
            f.Setup(false);
            f.exec();
            return true;
        }
        case ModuleDialog::K8055: {
            TK8055F f(owner);
            f.Module = module;
            f.exec();
            return true;
        }
        case ModuleDialog::Infrared: {
            TIRModulF f(owner);
            f.Module = module;
            f.SetupForType(false, static_cast<int16_t>(typeCode));
            f.exec();
            return true;
        }
        default:
            return false;
    }
}
