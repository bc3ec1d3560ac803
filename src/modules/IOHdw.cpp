// TIOHdwF, the address-learning wait: its acceptance rule for received telegrams, the window that
// polls the transport, and the exchange with the central unit around one learning.
#include "modules/IOHdw.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "link/AddressLearning.h"
#include "model/Catalogue.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ModuleEdit.h"
#include "model/SimpleClient.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/ModalOwner.h"
#include "view/Named.h"

namespace {

constexpr int kCodeRz64Sender = 1;
constexpr int kFirstKwdCode = 16;
constexpr int kLastKwdCode = 30;
constexpr int kFlagBit = 0x80;
constexpr int kPollMs = 50;
constexpr int kFamilyCodes = 64;

// The family codes whose telegrams the wait looks at for this device: taken, asked about, or
// only sounded. While a run reads the receive stream, only these reach the wait.
uint64_t LearnFamilyCodes(int32_t targetType) {
    uint64_t codes = 0;
    for (int code = 0; code < kFamilyCodes; ++code)
        for (int flag : {0, kFlagBit}) {
            const TLearnVerdict v = CheckLearnTelegram(code | flag, targetType);
            if (v.Sound || v.Action != LearnAction::Ignore) codes |= uint64_t{1} << code;
        }
    return codes;
}

}  // namespace

int SensorTypeOfCode(int code) {
    const int type = code + 535;
    if (type == DeviceCode::ContactSensor) return DeviceCode::DoorWindowContact;
    if (type == 558 || type == 559) return DeviceCode::GasSensor;
    return type;
}

TLearnVerdict CheckLearnTelegram(int familyCode, int32_t targetType) {
    TLearnVerdict v;
    const int code = familyCode & 0x3F;
    if (code == kCodeRz64Sender) {
        if (HasDeviceTrait(targetType, DeviceTrait::LearnsSender)) {
            v.Action = LearnAction::Take;
            v.Sound = true;
        }
        return v;
    }
    if (code < kFirstKwdCode || code > kLastKwdCode) return v;
    v.Sound = true;
    v.ReceivedType = SensorTypeOfCode(code);
    // Without the flag the sensor only reports; its address is taken from a learning telegram.
    if ((familyCode & kFlagBit) == 0) return v;
    v.Action = v.ReceivedType == targetType ? LearnAction::Take : LearnAction::AskType;
    return v;
}

QString OtherSensorTypeQuestion(int32_t targetType, int receivedType) {
    return QStringLiteral("Die empfangene Meldung kommt nicht vom Typ ") +
           ModuleModelName(targetType) + QStringLiteral(" sondern vom Typ ") +
           ModuleModelName(receivedType) +
           QStringLiteral(".\n Soll dieser eingestellt und die Adresse vergeben werden?");
}

// ---- The window --------------------------------------------------------------------------------

TIOHdwF::TIOHdwF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IOHdwF"));
    setWindowTitle(QStringLiteral("Adresse empfangen"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);

    Panel1 = namedPanel(this, "Panel1");
    MsgTxt = named(new QLabel(Panel1), "MsgTxt");
    MsgTxt->setAlignment(Qt::AlignCenter);
    MsgTxt->setMinimumWidth(280);
    MsgTxt->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(MsgTxt);

    // The one button stands alone, under the middle of the message.
    auto* buttons = new TButtonRow(
        this,
        {{QDialogButtonBox::RejectRole, QString::fromUtf8(kLearnButtonCaption), "OKBtn", &OKBtn}});
    buttons->setCenterButtons(true);
    OKBtn->setAutoDefault(false);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(kPollMs);

    Stack(new QVBoxLayout(this), {Panel1, buttons});

    ConnectClicks(this, {{OKBtn, &TIOHdwF::OKBtnClick}});
    connect(Timer1, &QTimer::timeout, this, &TIOHdwF::Timer1Timer);
}

void TIOHdwF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TIOHdwF::FormActivate() {
    Done = false;
    Result = kLearnWaiting;
    // No time-out: the wait lasts until a telegram is taken or the button is pressed.
    if (Mode != kLearnModeAddress) return;
    if (TAddressLearning* learning = AddressLearning()) {
        const int32_t target = Device.Alive() ? Device->DID : 0;
        learning->BeginLease({ExpectedSource, LearnFamilyCodes(target)});
    }
    Timer1->start();
}

void TIOHdwF::Timer1Timer() {
    if (TAddressLearning* learning = AddressLearning()) {
        // Without a run, telegrams arriving during the wait are consumed here, accepted or not;
        // during a run the run keeps all but those of the device's family.
        if (const std::optional<TReceivedTelegram> t = learning->NextTelegram()) {
            Received = *t;
            if (t->Source.Type == ExpectedSource) CheckReceivedType();
        }
    }
    if (Done) {
        Done = false;
        Timer1->stop();
        accept();
    }
}

void TIOHdwF::CheckReceivedType() {
    const int32_t target = Device.Alive() ? Device->DID : 0;
    const TLearnVerdict v = CheckLearnTelegram(Received.FamilyCode, target);
    if (v.Sound) MessageBeep(kBeepExclamation);
    if (v.Action == LearnAction::Ignore) return;
    if (v.Action == LearnAction::AskType) {
        // The question is asked inside the poll: no further poll may start meanwhile.
        Timer1->stop();
        const int answer = AskUser(OtherSensorTypeQuestion(target, v.ReceivedType), QString(),
                                   BoxButtons::YesNo, BoxIcon::Warning);
        if (answer != IdYes) {
            if (isVisible() && Result == kLearnWaiting) Timer1->start();
            return;
        }
    }
    TakenAddress = Received.Source;
    Done = true;
    Result = kLearnTaken;
}

void TIOHdwF::OKBtnClick() {
    if (CancelAllowed != 1) return;
    Timer1->stop();
    Result = kLearnEnded;
    reject();
}

void TIOHdwF::done(int result) {
    Timer1->stop();
    if (TAddressLearning* learning = AddressLearning()) learning->EndLease();
    QDialog::done(result);
}

// ---- One learning ----------------------------------------------------------------------------

int LearnTarget(int lanIndex) {
    return lanIndex > 0 ? kTargetLanRadio + lanIndex : kTargetRadio;
}

bool AddressInterfaceReachable() {
    if (LocalInterfaceReachable()) return true;
    for (int i = 0; i < WLIFList.Count(); ++i) {
        const TSimpleClient* c = WLIFList.Objects(i).get();
        if (c && c->Connected) return true;
    }
    return false;
}

std::optional<TDeviceAddress> LearnDeviceAddress(const TLearnRequest& request) {
    TIOHdwF* wait = IOHdwF;
    if (!wait) return std::nullopt;
    // The probe between runs lets window messages through: the second click of a double click
    // must not start a learning inside the first one, which would take its key and its reply.
    static bool underWay = false;
    if (underWay) {
        MessageBeep(kBeepHand);
        return std::nullopt;
    }
    underWay = true;
    const struct Done {
        ~Done() { underWay = false; }
    } done;
    // A dialog asks for its copy of the device: the wait tells the live one.
    wait->Device = LiveDeviceOf(request.Device);
    wait->OKBtn->setText(QString::fromUtf8(kLearnButtonCaption));
    wait->MsgTxt->setText(request.Prompt);
    wait->CancelAllowed = 1;
    wait->Mode = kLearnModeAddress;
    const int target = LearnTarget(request.LanIndex);
    wait->ExpectedSource = target;

    TAddressLearning* learning = AddressLearning();
    if (!learning) {
        if (request.CheckStart) ShowErrorBox(QString::fromUtf8(kLearnPortError));
        return std::nullopt;
    }
    // Between runs the converter's port is closed: it is probed for this learning and closed
    // again after the stop command.
    const TLocalInterfaceUse local(learning, target);
    if (local.ProbeFailed()) {
        ShowErrorBox(QString::fromUtf8(kLearnPortError));
        return std::nullopt;
    }
    if (target == kTargetRadio) learning->PurgeLocalUnit();
    const bool started =
        learning->SendStartCommands(target, request.StartCommands, request.CheckStart);
    if (request.StartCommands > 0 && !started && request.CheckStart) {
        ShowErrorBox(QString::fromUtf8(kLearnPortError));
        return std::nullopt;
    }

    std::optional<TDeviceAddress> taken;
    wait->Result = kLearnWaiting;
    // The title-bar close leaves the result waiting: the wait is shown again.
    while (wait->Result != kLearnEnded) {
        ExecOwnedBy(*wait);
        if (wait->Result == kLearnTaken) {
            taken = wait->TakenAddress;
            wait->Result = kLearnEnded;
        }
    }
    wait->Device = PDevice();
    learning->SendCommand(target, kCmdStop);
    return taken;
}
