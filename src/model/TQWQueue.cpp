// The thermostat sent-queue: appending a sent telegram, clearing an interface, dropping entries
// older than 70 minutes and removing one entry with the later ones moving up.
#include "model/TQWQueue.h"

#include <algorithm>

void ClearTQWQueue(TQWSentTables& sent, int iface) {
    if (!ValidTQWInterface(iface)) return;
    for (TQWSentEntry& e : sent.Table[iface]) {
        e.Adr.Type = 0;
        e.DataBytes.fill(0);
    }
    sent.Count[iface] = 0;
}

void DeleteTQWQueueEntry(TQWSentTables& sent, int iface, int pos) {
    // Entries beyond the count are free already; counting one down would drop the newest entry.
    if (!ValidTQWInterface(iface) || pos < 0 || pos >= sent.Count[iface]) return;
    auto& slots = sent.Table[iface];
    slots[pos].Adr.Type = 0;
    for (int i = pos; i < kTQWSlots - 1; ++i) slots[i] = slots[i + 1];
    slots[kTQWSlots - 1] = TQWSentEntry{};
    if (sent.Count[iface] > 0) --sent.Count[iface];
}

void ExpireTQWQueue(TQWSentTables& sent, int iface) {
    if (!ValidTQWInterface(iface)) return;
    const TDateTime now = Now();
    int pos = 0;
    while (pos < sent.Count[iface]) {
        const TQWSentEntry& e = sent.Table[iface][pos];
        if (e.Adr.Type > 0 && WholeMinutesBetween(now, e.SentAt) > kTQWMaxAgeMinutes)
            DeleteTQWQueueEntry(sent, iface, pos);  // the next entry moves into this position
        else
            ++pos;
    }
}

bool AppendTQWQueueEntry(TQWSentTables& sent, int iface, const TDeviceAddress& adr,
                         std::span<const uint8_t> data, TDateTime sentAt) {
    if (!ValidTQWInterface(iface) || sent.Count[iface] >= kTQWSlots) return false;
    TQWSentEntry& e = sent.Table[iface][sent.Count[iface]];
    e = TQWSentEntry{};
    e.Adr = adr;
    e.SentAt = sentAt;
    e.DataLen = static_cast<uint8_t>(std::min<size_t>(data.size(), kTQWDataBytes));
    std::copy_n(data.begin(), e.DataLen, e.DataBytes.begin());
    ++sent.Count[iface];
    return true;
}

void ResetTQWQueues(TQWSentTables& sent) {
    for (int i = 0; i < kTQWInterfaces; ++i) ClearTQWQueue(sent, i);
}
