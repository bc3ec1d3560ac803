// TIRDeviceDefF: "Infrarot-Gerät anlegen", the creation of an infrared device module with a
// preset set of keys (power and volume, the digits, recorder keys).
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "model/Items.h"
#include "modules/IRModul.h"

class QCheckBox;
class TExtInpEdt;
class QPushButton;
class QStatusBar;

// The keys of the ticked sets, in the order power and volume, digits, recorder.
QList<TStateObj> IRPresetKeys(bool powerVolume, bool digits, bool recorder);
// The name proposed for a new infrared module: "IRGeraet", else "IRGeraet" + 1 ... 1000, the
// first that `ModuleList` does not hold (1000 when all are).
QString ProposeIRModuleName();
// Makes an object name unique against `DeviceList` and `ObjectList`: blanks become "_", then
// "001", "002", ... are appended in place of the previous attempt.
void MakeUniqueIRName(QString& name);
// Creates the module under `name` with its one device and object carrying `keys`; nil (after the
// box) when a module of that name exists or the object cannot be made; nothing stays then.
PPSModul CreateIRDeviceModule(const QString& name, const QList<TStateObj>& keys);

class TIRDeviceDefF : public QDialog {
    Q_OBJECT
public:
    explicit TIRDeviceDefF(QWidget* parent = nullptr);  // FormCreate

    QString DefaultName;
    // The module made by the last "Gerät erstellen"; nil before.
    PPSModul Created;

    TExtInpEdt* ModNamEdt;
    QCheckBox* PowVolCB;
    QCheckBox* ButtonsCB;
    QCheckBox* RecorderCB;
    QPushButton* CreateDeviceBtn;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;
    // Tells why a typed character is missing from the name.
    QStatusBar* StatusBar;

    void CreateDeviceBtnClick();
    void HelpBtnClick();
};
