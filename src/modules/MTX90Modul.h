// TMTX90ModulF: "Wetterstation MTX90", the dialog of a weather-sensor module (707): the module's
// sensor address (one of two) and interface, and on five pages the names, descriptions, display
// and history switches of its temperature, humidity, wind, rain-sensor and rain-amount objects,
// the rain sensor's symbol and the rain gauge's millilitres per count.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "model/Items.h"
#include "modules/ModuleDialog.h"

class QSpinBox;
class QTabWidget;
class TBarPanel;

constexpr int kWeatherPages = 5;

// The weather-sensor table slot of a fourth address byte (1 or 2); none for any other byte.
std::optional<int> WeatherSlotOfByte(int byte);

class TMTX90ModulF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TMTX90ModulF(QWidget* parent = nullptr);  // FormCreate

    // One page: the controls of one channel object and what was loaded of it.
    struct Page {
        QWidget* Sheet = nullptr;
        TExtInpEdt* ObjNamEdt = nullptr;
        QLineEdit* ObjBezEdt = nullptr;
        QCheckBox* HistCB = nullptr;
        TRadioGroup* Display = nullptr;   // "Darstellungsart", or the rain sensor's frame choice
        TBarPanel* Bar = nullptr;         // none on the rain sensor's page
        QPushButton* MakroBtn = nullptr;  // none on the rain amount's page
        PPSObj Obj;
        QString OldName;
    };
    std::array<Page, kWeatherPages> Pages;
    bool LoadedRainHist = false;

    QComboBox* AdressCB;
    QTabWidget* PageControl1;
    // Named shortcuts of the page controls.
    TExtInpEdt* TempObjNamEdt;
    TExtInpEdt* FeuchteObjNamEdt;
    TExtInpEdt* WindGObjNamEdt;
    TExtInpEdt* RegenSObjNamEdt;
    TExtInpEdt* RegenMObjNamEdt;
    QCheckBox* HistTempCB;
    QCheckBox* HistFeuchteCB;
    QCheckBox* HistWindCB;
    QCheckBox* HistRegenCB;
    QCheckBox* HistRegenmengeCB;
    TBarPanel* TempPnl;
    TBarPanel* FeuchtePnl;
    TBarPanel* WindGPnl;
    TBarPanel* RegenMPnl;
    QPushButton* TempMakroBtn;
    QPushButton* FeuchtMakroBtn;
    QPushButton* WindGMakroBtn;
    QPushButton* RegenSMakroBtn;
    TRadioGroup* RegenSPnlSelect;
    QSpinBox* MLJeTropfenCB;

    void Setup(bool readOnly);
    void LoadData() override;
    // False when something could not be stored (the box said why); nothing is stored then.
    bool StoreData() override;
    void EditSensorMacro(int channel);

    void SetPanels();
    // The symbol of the rain sensor's object.
    void GetSymBtnClick() override;
    void DelSymBtnClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDevice* channelDevice(int channel) const;
    bool checkName(int page);
};
