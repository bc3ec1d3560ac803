// The send loop: every changed output object of a run becomes its telegram to its device, with
// the send statistics and the output log line.
#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <vector>

class TIntRun;
class TPSObj;
class TDevice;

class TSendLoop {
public:
    explicit TSendLoop(TIntRun& run);
    virtual ~TSendLoop() = default;
    TSendLoop(const TSendLoop&) = delete;
    TSendLoop& operator=(const TSendLoop&) = delete;

    // Every changed output object into its telegram (the tick).
    virtual void SendPendingTelegrams();
    // False for a radio device whose address was never set (all bytes 0, the form of a new
    // device): it is sent nothing, which is logged once per run.
    bool DeviceAddressed(const TDevice& dev);
    // Forgets the devices logged without address (the run start).
    void ResetSendState();

protected:
    TIntRun& run_;

private:
    // The data bytes of the object's telegram (`BuildSendData`), with the changes it names made
    // to the object; the number of extension bytes E, negative when nothing is to be sent.
    int buildSendData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data);
    QSet<QString> unaddressedLogged_;  // devices without address logged in this run
};
