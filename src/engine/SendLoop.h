// The send loop: every changed output object of a run becomes its telegram to its device, with
// the send statistics and the output log line.
#pragma once

#include <QSet>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "engine/RunFaces.h"

class TMacroMachine;
class TRunTick;
class TEngineServices;
class TRunNotifier;
enum class TRunChange;

class TSendLoop : public TSendFace {
public:
    // The parts of the run that the send loop reaches.
    struct Run {
        const TStrList<PPSObj>& RunObjectList;
        TMacroMachine* Macros;
        TThermostatSends* Thermostats;
        TIOLog* Control;
        const TRunTick* Tick;
        const TRunTransport& Link;
        TEngineServices* const& Services;
        TRunNotifier& RunState;
        const bool& Paused;
        const bool& IOLogOpen;
        int32_t& ObjErrorCount;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        TCommConF* Transport() const { return Link.Transport(); }
    };
    explicit TSendLoop(const Run& run);
    ~TSendLoop() override;
    TSendLoop(const TSendLoop&) = delete;
    TSendLoop& operator=(const TSendLoop&) = delete;

    // Every changed output object into its telegram (the tick). A radio frame whose spacing has
    // not passed ends the pass; a timer starts the next one when it has.
    void SendPendingTelegrams() override;
    // False for a radio device whose address was never set (all bytes 0, the form of a new
    // device): it is sent nothing, which is logged once per run.
    bool DeviceAddressed(const TDevice& dev) override;
    // A pass waits for the radio spacing to pass.
    bool WaitingForSpacing() const { return spacingTimer_.isActive(); }
    // Forgets the devices logged without address and a pass waiting for the spacing (the run
    // start).
    void ResetSendState() override;

protected:
    const Run run_;

private:
    // The data bytes of the object's telegram (`BuildSendData`), with the changes it names made
    // to the object; the number of extension bytes E, negative when nothing is to be sent.
    int buildSendData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data);
    // True when the object's frame may not go yet; the timer then waits for the spacing.
    bool holdForSpacing(TCommConF& comm, const TPSObj& obj);
    // A room controller's telegram would be written now rather than queued for credit.
    bool thermostatWrites(const TPSObj& obj) const;
    // The pass started by the timer, under the conditions of the tick's own pass.
    void spacedPass();
    QSet<QString> unaddressedLogged_;  // devices without address logged in this run
    QTimer spacingTimer_;
};
