// The battery-warning and time-out lines of the message list, from the objects' bound devices.
#include "engine/MsgList.h"

#include "model/Convert.h"
#include "model/Globals.h"

namespace {
// A device without a module gives an empty name.
QString moduleName(const TDevice& device) {
    const TPSModul* module = device.ModHandle.Get();
    return module ? module->MName : QString();
}
}  // namespace

QStringList BatteryWarningLines() {
    QStringList lines;
    for (const auto& row : ObjectList) {
        const TPSObj* obj = row.item.Get();
        const TDevice* device = obj ? obj->DevHandle.Get() : nullptr;
        // Objects without a device, or whose device has no battery warning, add nothing.
        if (!device || !device->DBattery) continue;
        // A module with several warned channels is named once.
        const QString line = QStringLiteral(" Batterie-Warnung von ") + moduleName(*device);
        if (!lines.contains(line)) lines << line;
    }
    return lines;
}

QStringList TimeoutLines(TDateTime now) {
    QStringList lines;
    for (const auto& row : ObjectList) {
        const TPSObj* obj = row.item.Get();
        const TDevice* device = obj ? obj->DevHandle.Get() : nullptr;
        if (!device || !device->DTimeout) continue;
        // Example: last contact 10:00 and now 11:02 is 62 whole minutes, so it is skipped; at
        // 11:03 (63) it is listed. Unlike the battery lines, each timed-out object gives its own
        // line, with no deduplication.
        if (WholeMinutesBetween(obj->Run.LastContact, now) <= 62) continue;
        lines << moduleName(*device) + QStringLiteral(", letzte Meldung ") + QStringLiteral(": ") +
                     DateTimeToStr(obj->Run.LastContact);
    }
    return lines;
}
