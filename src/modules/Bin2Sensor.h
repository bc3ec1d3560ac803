// TBin2SensorF: "KWD Sensor", the dialog of an alarm sensor module (water 553, smoke 554,
// door/window 555 and 556, gas 557): names, notes, symbol, address and interface, and the two
// sections of the object's macro that run on an alarm and on the OK message.
#pragma once

#include "modules/ModuleDialog.h"

class TBin2SensorF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TBin2SensorF(QWidget* parent = nullptr);  // FormCreate

    QPushButton* NewBattBtn;
    TRadioGroup* PnlSelect;
    QPushButton* MakroAlarmBtn;
    QPushButton* MakroAEBtn;
    QFrame* ABMakroExistsPnl;
    QFrame* AEMakroExistsPnl;
    QPushButton* MakroBtn;

    void SetupForType(bool readOnly, int16_t typeCode);
    void LoadData() override;
    // The module's name, then the channel; false when something could not be stored (the box
    // said why): the channel is not stored then.
    bool StoreData() override;

    void NewBattBtnClick();
    void PnlSelectClick();
    void MakroAlarmBtnClick();
    void MakroAEBtnClick();
    void MakroBtnClick();

private:
    // The alarm ("AB") or OK ("AE") section in the menu editor.
    void editSection(const QString& kind);
    // Each marker shows exactly when its section's header is among the program lines.
    void showMarkers();
};
