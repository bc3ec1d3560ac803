// THdwInterfF: the interface settings window. The USB central unit, the default house code of
// the RZ64 receivers, the thermostat central code, the LAN and WLAN central units with their
// editor, the LAN server, and whether the program connects to hardware at all.
#pragma once

#include <QDialog>
#include <map>
#include <memory>

#include "view/FormParts.h"
#include "view/ViewGlobals.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSpinBox;
class QGroupBox;
class TConfirmLogSwitch;
class TSimpleClient;
class TZBKSpezInp;

// The converter models this configuration offers: the two USB units and the serial converter.
inline const QStringList kConverterModels{QStringLiteral("ZVK 620 PC"),
                                          QStringLiteral("ZVK 640 PC"), QStringLiteral("TAV-X4")};
// The position of the serial converter in that list.
constexpr int kSerialConverterEntry = 2;
// The message for a serial port that cannot be used, naming the port and the cause.
QString PortRefusedText(const QString& port, const QString& cause);
// The highest LAN unit index the editor offers.
int OfferedLanIndexes();
// A unit name or address that the global-definitions file could not read back.
bool LanUnitFieldRefused(const QString& text);
// The firmware version as shown: version / 100 with two decimals and "." ("1.40").
QString FirmwareText(int version);

class THdwInterfF : public TEntryPanelDialog {
    Q_OBJECT
public:
    explicit THdwInterfF(QWidget* parent = nullptr);  // FormCreate

    // The run's confirmation log, which the thermostat page shows and switches; null: no run
    // engine, the log shows off and the switch does nothing.
    TConfirmLogSwitch* ConfirmLog = nullptr;

    QLabel* Label7;
    TZBKSpezInp* HauscodeEdt;
    QFrame* StePnl;
    QComboBox* ComPortCB;
    QFrame* USBInfoPnl;
    QLabel* AnzDevLb;
    QListWidget* USBDevLB;
    QPushButton* SelectUSBDevBtn;
    QPushButton* AutoDetectBtn;
    QFrame* InterfPnl;
    QLabel* InterfNamLb;
    QLabel* SoftVersionLb;
    QSpinBox* ZentrCodeEdt;
    QLabel* TQWLogLb;
    QLabel* USBInterfLb;
    QComboBox* ConvertCB;
    QCheckBox* USBNotUsedCB;
    QPushButton* ResetBtn;
    QFrame* WLANPnl;
    QLabel* Label5;
    QListWidget* WLANListBox;
    QFrame* WLANBtnPnl;
    QPushButton* CheckAllClientsBtn;
    QPushButton* CheckClientBtn;
    QPushButton* NewWLIFBtn;
    QPushButton* ChgWLIFBtn;
    QPushButton* DelWLIFBtn;
    QPushButton* ResetAllBtn;
    QPushButton* ResetWLBtn;
    QPushButton* WLANHostBtn;
    QPushButton* StartWLANBtn;
    QFrame* WLIFInpPnl;
    QLineEdit* WLIFIPAdrEdt;
    QComboBox* LANIdxCB;
    QSpinBox* ZentrCodeWL;
    QComboBox* LANTypCB;
    QLabel* LSerNrLb;
    QLineEdit* WLIFNameEdt;
    QLineEdit* WLIFPasswEdt;
    QPushButton* WLIFPnlOKBtn;
    QPushButton* CancelBtn;
    QCheckBox* CodeLANCB;
    QGroupBox* MainInterfRB;
    QButtonGroup* MainInterfGroup;
    QCheckBox* ExternCB;
    QPushButton* CloseBtn;

    // The LAN host settings window (the transport's dialog), opened by "LAN Def.".
    std::function<void()> ShowLanHost;

    void FormShow();
    void FormActivate();
    void FormClose();
    void AutoDetectBtnClick();
    void SelectUSBDevBtnClick();
    void ConvertCBChange();
    void ComPortCBExit();
    void InterfPnlDblClick();
    void USBInterfLbDblClick();
    void ZentrCodeEdtExit();
    void ZentrCodeEdtDblClick();
    void HauscodeEdtEnter();
    void HauscodeEdtExit();
    void ResetBtnClick();
    void ResetAllBtnClick();
    void ResetWLBtnClick();
    void USBNotUsedCBClick();
    void MainInterfRBClick();
    void Label5DblClick();
    void CodeLANCBClick();
    void WLANHostBtnClick();
    void StartWLANBtnClick();
    void CheckAllClientsBtnClick();
    void CheckClientBtnClick();
    void NewWLIFBtnClick();
    void ChgWLIFBtnClick();
    void WLIFPnlOKBtnClick();
    void CancelBtnClick();
    void DelWLIFBtnClick();
    void WLANListBoxClickCheck(QListWidgetItem* item);
    void ExternCBClick();
    void ShowLanUnits();
    void UpdateRunState();
    void UpdateMainInterface();
    void ShowInterfaceInfo();

    // The unit of a line of the unit list.
    std::shared_ptr<TSimpleClient> UnitOf(QListWidgetItem* item) const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's parts, built in this order by the constructor: the local unit's group (its
    // port panels inside), the LAN units' panel with its unit editor, the choice of the
    // configuration interface.
    QGroupBox* buildLocalUnitBox();
    void buildPortPanels();
    void buildLanUnitsPanel();
    void buildUnitEditor();
    void buildMainInterfaceChoice();
    // The local unit's name, firmware and central code, probing the stored converter between
    // runs; "Keine Schnittstelle aktiv" when nothing answers.
    void showLocalInterface();
    // What a run hides of the window, or shows again.
    void showRunState();
    void fillUnitList();
    void setMark(QListWidgetItem* item, bool on);
    void takeListIntoWLIFList();
    QListWidgetItem* selectedLine() const;
    // The unit of the selected line; with none selected "Kein Eintrag ausgewählt" is shown and
    // the answer is null.
    std::shared_ptr<TSimpleClient> chosenUnit() const;
    void fillIndexList();
    bool localUnitOpen() const;
    bool serialChosen() const;
    void fillPortList();
    void findSerialConverter();
    void findUsbUnit();
    std::map<QListWidgetItem*, std::shared_ptr<TSimpleClient>> units_;
    bool settingMarks_ = false;
    bool houseCodeEntered_ = false;
    int shownCode_ = -1;    // the central code the editor showed
    bool editing_ = false;  // a unit is changed (not new)
};
