// TBinAktorF: the dialog of a module whose devices receive commands (switch actors, dimmers,
// shutters, the four-channel switch, the room controller, the alarm dialer). Per channel it edits
// the object's name, the device's address, location and interface, notes, symbol, timer table and
// shutter run times, and it sends the address-setting telegram to a receiver in learn mode.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "modules/ModuleDialog.h"

class QMenu;
class QSpinBox;
class QTableWidget;
class TClockInpE;
class TEActPanel;
class TObjDefTimePage;
class TZBKSpezInp;

// What the set-up changes for a type code: the value column's heading and list, and which parts
// are shown.
struct TActorTypeSetup {
    QString ValueHeading;       // empty: unchanged ("Wert")
    QStringList Values;         // the value list; shutters add their state texts
    bool Channels = true;       // the channel box is shown
    bool ModuleName = true;     // the module-name field is shown
    bool ChannelPanel = false;  // the four-channel picture panel
    bool TimerTable = true;
    bool ThreeColumns = false;  // no duration column
    bool ShutterTimes = false;
    bool Dimmer = false;
    bool RoomController = false;
    bool AlarmDialer = false;
};
TActorTypeSetup ActorTypeSetup(int32_t typeCode);

// The shutter run times in a type-info text: "1V:B" and "2V:B" added with 30 s when missing, the
// intermediate states (keys 3Z: ... up to 15) with 5, 10, 15 ... s where their "V:" is missing.
struct TShutterTimes {
    QStringList States;     // the texts of the intermediate states, from state 3 on
    int TotalSeconds = 20;  // the number after "B" in "1V:", 20 when it cannot be read
};
TShutterTimes EnsureShutterRunTimes(QString& typeInfo);
// The seconds of a state's "nV:B..." key, when readable.
std::optional<int> ShutterStateSeconds(const QString& typeInfo, int state);

// The target of "Einstellen": the address typed (kind 3, Type 4 or 1000 + the LAN index), or the
// alarm dialer's one byte; none when the text gives no three-byte address.
std::optional<TDeviceAddress> SetAddressTarget(const QString& addressText, int lanIndex,
                                               bool alarmDialer, int alarmByte);

class TBinAktorF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TBinAktorF(QWidget* parent = nullptr);
    ~TBinAktorF() override;

    // The module part.
    QFrame* ModulPnl;
    QFrame* ModulPictPnl;
    QFrame* ChannelPnl;
    QSpinBox* AktChannelSE;
    QFrame* RolloPnl;
    QSpinBox* GesLaufSE;
    QComboBox* RolloZustCB;
    QSpinBox* ZustLaufSE;
    // The device part.
    QFrame* Panel1;
    TZBKSpezInp* AdresseEdt;
    QSpinBox* AdrBit8SE;
    QLabel* LANIdxLb;
    QPushButton* SendAdrBtn;
    TRadioGroup* DimmerDarstRG;
    QFrame* DarstPnl;
    QCheckBox* TrackbarViewCB;
    TRadioGroup* PnlSelect;
    // The object part.
    QFrame* Panel5;
    // The timer table (the grid and its cell editors of the object editor's time page).
    TObjDefTimePage* TimePage;
    QTableWidget* SteGrid;
    QComboBox* ValCB;
    QComboBox* TagCB;
    TClockInpE* ClockEdt;
    TClockInpE* DauerEdt;
    QPushButton* DelBtn;
    QPushButton* DelAllBtn;
    // The time cell's popup: "Sonnenaufgang" and "Sonnenuntergang".
    QMenu* PopupTime;
    QPushButton* MakroBtn;

    // The channel picture panel of the four-channel switch, when there is one.
    TEActPanel* ChannelPanel = nullptr;

    void SetupForType(bool readOnly, int32_t typeCode);
    void LoadData() override;
    // The channel shown into its object and device.
    void StoreChannel();
    // The name and the address of the channel shown.
    bool CheckData() override;
    // The module's name (or, without its field, the object's), the channel, and the project
    // marked changed.
    bool StoreData() override;
    bool CheckObjectName() override;
    // The address field reads as a whole address of the device's kind (an empty field only where
    // the device had none); otherwise its box, the focus back to it, and false.
    bool CheckAddress();
    void LoadShutterTimes();
    void StoreStateRunTime();
    void HideCellEditors();

    void AktChannelSEChange();
    bool ObjNamEdtExit() override;
    // False when it warned of an address another object has.
    bool AdresseEdtExit();
    void SendAdrBtnClick();
    void GetSymBtnClick() override;
    void TrackbarViewCBClick();
    void PnlSelectClick();
    void RolloZustCBChange();
    void SunriseClick();
    void SunsetClick();
    void MakroBtnClick();
    // The reports of the program's own controls (2224 panel, 2934 address, 2935 time, 2936 name).
    void ControlMessage(int message, int wParam, int lParam);

    // The channel shown (1-based; -1 before the first) and the device index.
    int CurrentChannel() const { return channel_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's parts, built in this order by the constructor (the object part between the
    // module part and the device part is the shared names form); `FormCreate` then fills the
    // lists and connects the handlers.
    void buildModulePart();
    void buildShutterPanel();
    void buildDevicePart();
    void layoutDevicePart();
    void buildTimerTable();
    void FormCreate();
    TDevice* device() const;
    void applyProtection();
    int channelCount() const;
    // The timer table has no row that would be lost on storing (else it was told, and false).
    bool timeTableComplete();

    QLabel* modNamLb_ = nullptr;  // the caption of `ModNamEdt`, hidden with it
    int devIndex_ = 0;
    int channel_ = -1;
    int curState_ = -1;
    bool alarmDialer_ = false;
    bool changing_ = false;
};
