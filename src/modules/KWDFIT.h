// TKWDFITF: "KWD FI-Trenner", the dialog of a residual-current disconnector module (565): names
// (the description is also the module's name), notes, symbol, address and interface, the
// switch-off delay, and the object's macro that runs on a fault trip.
#pragma once

#include "modules/ModuleDialog.h"

class QSpinBox;

class TKWDFITF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TKWDFITF(QWidget* parent = nullptr);  // FormCreate

    QSpinBox* PowerDownSecsSE;
    QPushButton* MakroBtn;
    QPushButton* RcvAdrBtn;

    void SetupForType(bool readOnly, int16_t typeCode);
    void LoadData() override;
    // False when something could not be stored (the box said why); nothing is stored then.
    bool StoreData() override;

    void ObjBezEdtExit();
    void RcvAdrBtnClick();
    void MakroBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
