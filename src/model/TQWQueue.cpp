// The thermostat sent-queue: appending a sent telegram, clearing an interface, dropping entries
// older than 70 minutes and removing one entry with the later ones moving up.
#include "model/TQWQueue.h"

#include <algorithm>

std::array<std::array<TQWSentEntry, kTQWSlots>, kTQWInterfaces> TQWSentTable;
std::array<int16_t, kTQWInterfaces> TQWSentCount{};

void ClearTQWQueue(int iface) {
    if (!ValidTQWInterface(iface)) return;
    for (TQWSentEntry& e : TQWSentTable[iface]) {
        e.Adr.Type = 0;
        e.DataBytes.fill(0);
    }
    TQWSentCount[iface] = 0;
}

void DeleteTQWQueueEntry(int iface, int pos) {
    // Entries beyond the count are free already; counting one down would drop the newest entry.
    if (!ValidTQWInterface(iface) || pos < 0 || pos >= TQWSentCount[iface]) return;
    auto& slots = TQWSentTable[iface];
    slots[pos].Adr.Type = 0;
    for (int i = pos; i < kTQWSlots - 1; ++i) slots[i] = slots[i + 1];
    slots[kTQWSlots - 1] = TQWSentEntry{};
    if (TQWSentCount[iface] > 0) --TQWSentCount[iface];
}

void ExpireTQWQueue(int iface) {
    if (!ValidTQWInterface(iface)) return;
    const TDateTime now = Now();
    int pos = 0;
    while (pos < TQWSentCount[iface]) {
        const TQWSentEntry& e = TQWSentTable[iface][pos];
        if (e.Adr.Type > 0 && WholeMinutesBetween(now, e.SentAt) > kTQWMaxAgeMinutes)
            DeleteTQWQueueEntry(iface, pos);  // the next entry moves into this position
        else
            ++pos;
    }
}

bool AppendTQWQueueEntry(int iface, const TDeviceAddress& adr, std::span<const uint8_t> data,
                         TDateTime sentAt) {
    if (!ValidTQWInterface(iface) || TQWSentCount[iface] >= kTQWSlots) return false;
    TQWSentEntry& e = TQWSentTable[iface][TQWSentCount[iface]];
    e = TQWSentEntry{};
    e.Adr = adr;
    e.SentAt = sentAt;
    e.DataLen = static_cast<uint8_t>(std::min<size_t>(data.size(), kTQWDataBytes));
    std::copy_n(data.begin(), e.DataLen, e.DataBytes.begin());
    ++TQWSentCount[iface];
    return true;
}

void ResetTQWQueues() {
    for (int i = 0; i < kTQWInterfaces; ++i) ClearTQWQueue(i);
}
