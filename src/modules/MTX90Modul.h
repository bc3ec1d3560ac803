// TMTX90ModulF: "Wetterstation MTX90", the dialog of a weather-sensor module (707): the module's
// sensor address (one of two) and interface, and on five pages the names, descriptions, display
// and history switches of its temperature, humidity, wind, rain-sensor and rain-amount objects,
// the rain sensor's symbol and the rain gauge's millilitres per count.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "model/Items.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QSpinBox;
class QTabWidget;
class TBarPanel;
class TExtInpEdt;
class TImage;
class TRadioGroup;

constexpr int kWeatherPages = 5;

// The weather-sensor table slot of a fourth address byte (1 or 2); none for any other byte.
std::optional<int> WeatherSlotOfByte(int byte);

class TMTX90ModulF : public QDialog {
    Q_OBJECT
public:
    explicit TMTX90ModulF(QWidget* parent = nullptr);  // FormCreate

    PPSModul Module;

    // One page: the controls of one channel object and what was loaded of it.
    struct Page {
        QWidget* Sheet = nullptr;
        TExtInpEdt* ObjNamEdt = nullptr;
        QLineEdit* ObjBezEdt = nullptr;
        QCheckBox* HistCB = nullptr;
        TRadioGroup* Display = nullptr;  // "Darstellungsart", or the rain sensor's frame choice
        TBarPanel* Bar = nullptr;        // none on the rain sensor's page
        QPushButton* MakroBtn = nullptr;  // none on the rain amount's page
        PPSObj Obj;
        QString OldName;
    };
    std::array<Page, kWeatherPages> Pages;
    bool LoadedRainHist = false;

    QLabel* BezLb;
    QLineEdit* ModNamEdt;
    QComboBox* LANIdxCB;
    QComboBox* AdressCB;
    TImage* Image1;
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
    TImage* Image2;
    QPushButton* GetSymBtn;
    QPushButton* DelSymBtn;
    QSpinBox* MLJeTropfenCB;
    QPushButton* OKBtn;
    // Tells why a typed character is missing from a channel's name.
    QStatusBar* StatusBar;
    QPushButton* HelpBtn;

    void Setup(bool readOnly);
    void LoadData();
    // False when something could not be stored (the box said why); nothing is stored then.
    bool StoreData();
    void EditSensorMacro(int channel);

    void OKBtnClick();
    // Escape and the window's close button close as "&Schließen" does, with its checks.
    void reject() override;
    void SetPanels();
    void GetSymBtnClick();
    void DelSymBtnClick();
    void HelpBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDevice* channelDevice(int channel) const;
    bool checkName(int page);
};
