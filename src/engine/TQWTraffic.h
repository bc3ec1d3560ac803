// The thermostat traffic of a run: telegrams to the room controllers within their interface's
// transmit credit, the pending queues, the reports and confirmations they answer with, and the
// 33-second pacing timer. It alone holds the thermostat state: per interface the credit, the
// telegrams waiting for it and those sent and not yet confirmed.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/RunFaces.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/Frames.h"
#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/Items.h"
#include "model/TQWQueue.h"

class TValueFace;
class TEngineServices;
class THistorySink;

class TThermostatTraffic : public TThermostatSentSink,
                           public TThermostatReports,
                           public TThermostatSends,
                           public TThermostatControl {
public:
    // The parts of the run that the thermostat traffic reaches.
    struct Run {
        const TStrList<PPSObj>& RunObjectList;
        TValueFace* Macros;
        TReceiveFace* Receive;
        TSendFace* Send;
        const TRunTransport& Link;
        TEngineServices* const& Services;
        THistorySink* const& History;
        const bool& HistoryOpen;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        TCommConF* Transport() const { return Link.Transport(); }
    };
    explicit TThermostatTraffic(const Run& run);
    ~TThermostatTraffic() override;
    TThermostatTraffic(const TThermostatTraffic&) = delete;
    TThermostatTraffic& operator=(const TThermostatTraffic&) = delete;

    // When the pacing timer last ran (set at the run start).
    TDateTime PacingTime = 0;
    // The interface dialog's switch: confirmations of thermostat telegrams are logged.
    bool ConfirmLog = false;

    // The transport's thermostat telegrams are booked here from now on (the run's transport).
    void BookSendsOf(TCommConF* comm);
    // A telegram the transport handed over: it uses up credit and waits for its confirmation; a
    // full sent table records nothing and warns.
    void ThermostatSent(int iface, const TQWLastSentRec& sent) override;

    // The credit of an interface (0 the local unit, n LAN unit n), and whether it is known.
    int32_t Credit(int iface) const { return credit_.at(iface); }
    bool CreditValid(int iface) const { return creditValid_.at(iface); }
    // A credit reply of the unit sets both.
    void SetCredit(int iface, int32_t credit) override;
    void SetCreditValid(int iface, bool valid) override;
    // The unit was asked for its credit (command 133) now.
    void NoteCreditRequest(int iface) override;
    // When the units' time account was last reset (command 135).
    TDateTime AccountResetTime() const override { return accountResetTime_; }
    void NoteAccountReset(TDateTime at) override { accountResetTime_ = at; }
    // Telegrams sent and not yet confirmed, per interface.
    const TQWSentTables& Sent() const { return sent_; }
    // Telegrams waiting for credit, per interface: appended at the end and taken from the end
    // (the newest first).
    std::vector<TQWPendingEntry>& Pending(int iface) { return pending_.at(iface); }
    // The next pass of the 33-s timer acts, whenever the last one did.
    void ForgetTimerAction() { timerLastAction_ = 0; }

    // The 33-s timer: queue, credit requests, give-up, time-outs. Inside a macro its pass waits
    // for `RunDeferredTimer`.
    void Timer4Timer() override;
    void RunDeferredTimer() override;
    void RequestTQWStatus(const PPSObj& obj) override;
    // A thermostat telegram (code and value pairs) to the room controller of the object.
    void SendTQWTelegram(const PPSObj& obj, const QByteArray& data);
    // Thermostat telegrams of the local interface wait for transmit credit.
    bool ThermostatDataWaiting() override;
    // The run start at `now`: every interface with the start credit, asked for it now, nothing
    // pending and nothing sent.
    void ResetThermostatTraffic(TDateTime now) override;
    void StartPacing(TDateTime now) override { PacingTime = now; }
    // Sends a thermostat telegram of up to 11 data bytes within the interface's credit, or
    // queues it.
    void SendTQWTelegram(const TDeviceAddress& adr, std::span<const uint8_t> data) override;
    // A telegram of `dataLen` bytes to `adr` would be written at once, not queued: its interface
    // is there and has the credit for it.
    bool SendsAtOnce(const TDeviceAddress& adr, int dataLen) const override;
    void SendTQWPending(TPSObj& obj) override;
    // `part`: 2 the mode, 3 the comfort temperature (and lowering when that is changed too), 4 lowering.
    void BuildTQWData(TPSObj& obj, int part);
    // A report (160) or a confirmation (131) of a room controller.
    void DecodeTQWMessage(int objIndex, const TReceivedTelegram& t) override;
    void ConfirmTQWTelegram(const TDeviceAddress& adr, uint8_t code, uint8_t value,
                            uint8_t credit);
    // The room controller refused the last telegram of its interface: it waits again.
    void RequeueRefusedTQW(int objIndex, int iface) override;
    void ApplyTQWWeekProgram(int objIndex, TTQWData& rec);

protected:
    const Run run_;

private:
    bool hasCredit(int iface, int len) const;
    void queuePending(int iface, const TQWPendingEntry& e, bool older);

    QPointer<TCommConF> booked_;  // the transport whose sends are booked here
    std::array<int32_t, kTQWInterfaces> credit_{};
    std::array<bool, kTQWInterfaces> creditValid_{};
    std::array<TDateTime, kTQWInterfaces> creditAsked_{};
    // The last telegram booked, handed over or confirmed per interface.
    std::array<TQWLastSentRec, kTQWInterfaces> lastSent_{};
    std::array<TDateTime, kTQWInterfaces> lastSendTime_{};
    std::array<std::vector<TQWPendingEntry>, kTQWInterfaces> pending_;
    TQWSentTables sent_;
    TDateTime accountResetTime_ = 0;
    TDateTime timerLastAction_ = 0;
    bool timerDeferred_ = false;  // a pass fell inside a macro
};
