// TIOHdwF: the wait for one radio telegram from a device whose address is to be learnt. The user
// presses a key on the device, the device sends, and the wait takes the sender's address. One
// window made at program start (`IOHdwF`) serves every wait; `LearnDeviceAddress` runs the whole
// exchange with the central unit around it.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "link/Frames.h"
#include "model/DevAddr.h"
#include "model/Items.h"
#include "modules/ModulesGlobals.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The wait's results.
constexpr int kLearnWaiting = -1;  // still waiting (also after the title-bar close)
constexpr int kLearnTaken = 1;     // an address was taken
constexpr int kLearnEnded = 9;     // ended by the button (or by the caller after taking)
// The only mode of the wait: learn an address.
constexpr int kLearnModeAddress = 2;

// What the wait does with a telegram from the expected interface.
enum class LearnAction {
    Ignore,   // not for this device: the wait goes on
    Take,     // the sender's address is the learnt one
    AskType,  // a sensor of another type: taken only when the user agrees
};
struct TLearnVerdict {
    LearnAction Action = LearnAction::Ignore;
    bool Sound = false;    // the exclamation sound is played (every sensor telegram)
    int ReceivedType = 0;  // the sensor type code a KWD telegram stands for (551 to 565)
};
// The acceptance rule on the telegram's family code (code = low six bits, flag = bit 7) for a
// device of type code `targetType`: RZ64 sender telegrams (code 1) only for the senders that learn;
// KWD sensor telegrams (codes 16 to 30) only with the flag, of the device's type or confirmed.
TLearnVerdict CheckLearnTelegram(int familyCode, int32_t targetType);
// The sensor type code of a KWD code: code + 535, with 556 counted as 555 and 558, 559 as 557.
int SensorTypeOfCode(int code);
// The question when a sensor of another type answers.
QString OtherSensorTypeQuestion(int32_t targetType, int receivedType);

class TIOHdwF : public QDialog {
    Q_OBJECT
public:
    explicit TIOHdwF(QWidget* parent = nullptr);

    // The wait state: set by the caller before showing, read by it afterwards.
    PDevice Device;  // whose address is learnt; its `DID` decides
    int Mode = kLearnModeAddress;
    int ExpectedSource = kTargetRadio;  // 4 the local central unit, 1000 + n LAN unit n
    int CancelAllowed = 1;              // 1: `OKBtn` ends the wait
    int Result = kLearnWaiting;
    TReceivedTelegram Received;   // the last telegram taken from the transport
    TDeviceAddress TakenAddress;  // the sender's address of the accepted telegram
    bool Done = false;

    QFrame* Panel1;
    QLabel* MsgTxt;
    QPushButton* OKBtn;
    QTimer* Timer1;

    void FormActivate();
    void Timer1Timer();
    void OKBtnClick();
    void CheckReceivedType();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // FormClose: every way of closing stops the timer
};

// One address learning as the module dialogs run it.
struct TLearnRequest {
    PDevice Device;
    QString Prompt;
    // 0 the local central unit (its USB buffers purged first when it is open), n LAN unit n.
    int LanIndex = 0;
    // Command 150 is sent this often, 150 ms apart (the disconnector's dialog sends it once).
    int StartCommands = 2;
    // A failed first command 150 ends the learning with "Fehler bei Kommunikation mit der
    // angegebenen Schnittstelle" (the sender dialog); otherwise the result is not looked at. A
    // stored converter that does not answer its probe ends every learning with that message.
    bool CheckStart = true;
};
constexpr char kLearnPortError[] = "Fehler bei Kommunikation mit der angegebenen Schnittstelle";
constexpr char kLearnButtonCaption[] = "Abbrechen";
// The target of a LAN index: 4, or 1000 + n.
int LearnTarget(int lanIndex);
// Commands 150, the wait shown until it took an address or the user ended it, command 151. The
// address taken (Type and bytes as the telegram's sender address), or none.
std::optional<TDeviceAddress> LearnDeviceAddress(const TLearnRequest& request);
// True when some interface could deliver an address: the USB central unit or the converter is
// open or (between runs) can be probed, or a LAN central unit is connected.
bool AddressInterfaceReachable();
