// The presence-simulation rows: devices, actions and durations they allow, and the lines the
// editor's grid gives.
#include "engine/AnwSim.h"

#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/NameKey.h"
#include "model/SortOrder.h"

namespace {
// A row's device in either form of its name.
const TPSObj* objectNamed(const QString& name) {
    // An empty name matches no object. Otherwise the first `ObjectList` row whose object matches
    // under `SameName` is returned, so if two rows match, the earlier one wins.
    if (name.isEmpty()) return nullptr;
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get(); o && SameName(o->ObjName, name)) return o;
    return nullptr;
}

// Zero stands for an object whose device handle yields no device.
int32_t deviceTypeOf(const TPSObj& o) {
    const TDevice* d = o.DevHandle.Get();
    return d ? d->DID : 0;
}
}  // namespace

QStringList PresenceDevices() {
    QStringList r;
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        // Only objects with hardware type 1 are taken, and those whose device code
        // `IsRoomController` accepts are skipped. `SortGerman` then reorders the names, so the
        // result follows that sort rather than the order of the rows.
        if (o && o->HdwTyp == 1 && !IsRoomController(deviceTypeOf(*o))) r << o->ObjName;
    }
    SortGerman(r);
    return r;
}

QStringList PresenceActions(const QString& deviceName) {
    const TPSObj* o = objectNamed(deviceName);
    if (!o) return {};
    // Switch types 1 and 2 and shutter type 20 get two words each, each with a leading blank. Type
    // 51 gets eighteen entries: "Stufe0" to "Stufe16", then "an".
    switch (o->ObjTypO) {
        case 1:
        case 2:
            return {QStringLiteral(" einschalten"), QStringLiteral(" ausschalten")};
        case 20:
            return {QStringLiteral(" öffnen"), QStringLiteral(" schliessen")};
        case 51: {
            QStringList steps;
            for (int i = 0; i <= 16; ++i) steps << QStringLiteral("Stufe") + QString::number(i);
            steps << QStringLiteral("an");
            return steps;
        }
        default:
            return {};
    }
}

// An unknown name gives false, so such a row is treated as one that can have a duration.
bool PresenceWithoutDuration(const QString& deviceName) {
    const TPSObj* o = objectNamed(deviceName);
    if (!o) return false;
    const int32_t type = deviceTypeOf(*o);
    return type == DeviceCode::AwningShutterControl || type == DeviceCode::ShutterControl;
}

QStringList AnwSimLines(const QList<QStringList>& rows) {
    QStringList lines;
    // Each row is a copy, so padding it leaves the caller's rows unchanged. Short rows are padded
    // to seven cells before the checks, and cells past the seventh are dropped. Example:
    // {"Mo","08:00","","Lampe"," einschalten"} becomes "Mo;08:00;;Lampe; einschalten;;".
    for (QStringList cells : rows) {
        while (cells.size() < 7) cells << QString();
        if (cells.at(0).isEmpty() || cells.at(1).isEmpty() || cells.at(3).isEmpty() ||
            cells.at(4).isEmpty())
            continue;
        lines << cells.mid(0, 7).join(u';');
    }
    return lines;
}
