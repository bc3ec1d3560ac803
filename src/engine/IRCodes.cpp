// Infrared codes in and out: the receive text of the transceiver link matched to the infrared
// input objects, and the commands of infrared output objects sent to their transceivers.
#include "engine/IRCodes.h"

#include "engine/RunFaces.h"
#include "engine/ValueSink.h"
#include "link/IRTrans.h"
#include "model/Items.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

bool IROutputOn = false;

namespace {
constexpr int kInputBit = 2;

const TDevice* infraredDevice(const TPSObj& obj) {
    const TDevice* dev = obj.DevHandle.Get();
    return dev && dev->DID == kInfraredSystem ? dev : nullptr;
}
}  // namespace

std::optional<int> IRStateOfCommand(const QString& typeInfo, const QString& command) {
    const QString wanted = u'S' + command;
    for (const QString& field : typeInfo.split(u';')) {
        const qsizetype key = field.indexOf(QStringLiteral("V:"));
        if (key <= 0) continue;
        bool ok = false;
        const int n = field.left(key).toInt(&ok);
        if (ok && n >= 1 && field.mid(key + 2) == wanted) return n;
    }
    return std::nullopt;
}

std::optional<QString> IRCommandOfState(const QString& typeInfo, int state) {
    const QString key = QString::number(state) + QStringLiteral("V:");
    for (const QString& field : typeInfo.split(u';'))
        if (field.startsWith(key)) return field.mid(key.size() + 1);
    return std::nullopt;
}

std::vector<std::pair<QString, QString>> IRTransceiversOf(const QString& dzInfo) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& field : dzInfo.split(u';')) {
        if (!field.contains(QStringLiteral(" ["))) continue;
        out.emplace_back(field.left(field.indexOf(QStringLiteral(" ["))).trimmed(),
                         IRModuleAddress(field.trimmed()));
    }
    return out;
}

bool IRDeviceListens(const QString& dzInfo, const QString& remote, const QString& address) {
    const QString wanted = IRModuleEntry(remote, address);
    for (const QString& field : dzInfo.split(u';'))
        if (field.trimmed() == wanted) return true;
    return false;
}

void ProcessIRInput(const TStrList<PPSObj>& objects, TValueSink& values, bool heldOff) {
    if (!IRTransLink || IRTransLink->Learning()) return;
    // Under the hardware switch a learning during the run may start the server; what it receives
    // beyond its own key is no input of the run.
    if (heldOff) {
        IRTransLink->ClearReceiveText();
        return;
    }
    // Datagram by datagram, not split at the ";" of the text: a transceiver's text holding
    // ";@<address>," would otherwise pass for a key of another transceiver.
    const QList<TIRReceived> entries = IRTransLink->TakeReceived();
    try {
        for (const TIRReceived& entry : entries) MatchIRInput(objects, values, entry);
    } catch (...) {
        // A faulty entry abandons the rest of this text, as the transceivers send it again.
    }
}

void MatchIRInput(const TStrList<PPSObj>& objects, TValueSink& values, const TIRReceived& entry) {
    const qsizetype comma = entry.Text.indexOf(u',');
    if (comma < 0) return;
    const QString& address = entry.Sender;
    const QString remote = entry.Text.left(comma);
    const QString command = entry.Text.mid(comma + 1);
    for (int i = 0; i < objects.Count(); ++i) {
        TPSObj* obj = RunObjectAt(objects, i);
        const TDevice* dev = obj ? infraredDevice(*obj) : nullptr;
        if (!dev || (dev->DArt & kInputBit) == 0) continue;
        if (!IRDeviceListens(dev->DZInfo, remote, address)) continue;
        const std::optional<int> state = IRStateOfCommand(obj->OTypInfo, command);
        if (!state) continue;
        values.SetVarValue(obj->Run.OwnSym, *state - 1, *state - 1, kNoQueueNoSend);
        if (obj->ExeRec) values.QueueObjectRun(i);
    }
}

void SendIRCommand(TValueFace& values, TPSObj& obj) {
    const TDevice* dev = obj.DevHandle.Get();
    if (!IROutputOn || !dev || !IRTransLink) return;
    double r = 0;
    int32_t f = 0;
    values.GetVarValue(obj.Run.OwnSym, r, f);
    const std::optional<QString> command = IRCommandOfState(obj.OTypInfo, f + 1);
    if (!command) return;
    for (const auto& [remote, address] : IRTransceiversOf(dev->DZInfo))
        IRTransLink->SendText(address, QStringLiteral("snd ") + remote + u',' + *command);
}

bool RunLinkInUse() {
    return ESInfo.InterfaceFound || IROutputOn;
}

void StartInfraredRun(const TStrList<PPSObj>& objects, bool& heldOff) {
    IROutputOn = false;
    heldOff = false;
    bool any = false;
    for (int i = 0; i < objects.Count() && !any; ++i)
        if (const TPSObj* obj = RunObjectAt(objects, i)) any = infraredDevice(*obj) != nullptr;
    if (!any) return;
    // The transceivers are hardware on the network like the LAN units, which the switch keeps
    // off as well; the user must not look for why the keys do nothing.
    if (EinstData.CONHDW) {
        heldOff = true;
        LogEvent(QStringLiteral(" Keine Verbindung mit Hardware: Infrarot aus"));
        // A learning may have left the server running, with keys it received: neither reaches
        // the run.
        if (IRTransLink) {
            IRTransLink->StopServer();
            IRTransLink->ClearReceiveText();
        }
        return;
    }
    if (!IRTransLink) return;
    if (IRTransLink->StartServer()) ESInfo.PortOpen = true;
    IROutputOn = true;
}

void EndInfraredRun(bool& heldOff) {
    IROutputOn = false;
    heldOff = false;
    if (IRTransLink) IRTransLink->StopServer();
}
