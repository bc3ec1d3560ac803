// The thermostat traffic of a run: telegrams to the room controllers within their interface's
// transmit credit, the pending queues, the reports and confirmations they answer with, and the
// 33-second pacing timer.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <span>

#include "engine/RunFaces.h"
#include "link/Frames.h"
#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/Items.h"

class TMacroMachine;
class TEngineServices;
class THistorySink;

class TThermostatTraffic : public TThermostatReports,
                           public TThermostatSends,
                           public TThermostatControl {
public:
    // The parts of the run that the thermostat traffic reaches.
    struct Run {
        const TStrList<PPSObj>& RunObjectList;
        TMacroMachine* Macros;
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
    ~TThermostatTraffic() override = default;
    TThermostatTraffic(const TThermostatTraffic&) = delete;
    TThermostatTraffic& operator=(const TThermostatTraffic&) = delete;

    // When the pacing timer last ran (set at the run start).
    TDateTime PacingTime = 0;

    // The 33-s timer: queue, credit requests, give-up, time-outs.
    void Timer4Timer() override;
    void RequestTQWStatus(const PPSObj& obj) override;
    // A thermostat telegram (code and value pairs) to the room controller of the object.
    void SendTQWTelegram(const PPSObj& obj, const QByteArray& data);
    // Thermostat telegrams of the local interface wait for transmit credit.
    bool ThermostatDataWaiting() override;
    // Pending thermostat queues of all 17 interfaces.
    void ResetThermostatTraffic() override;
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
};
