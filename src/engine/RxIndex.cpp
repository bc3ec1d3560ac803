// The address and exchange-id index of the receive dispatch, and the walks it stands in for and
// is checked against.
#include "engine/RxIndex.h"

#include <algorithm>

namespace {

// Type and the four bytes: what SameDeviceAddress compares.
uint64_t AddressKey(const TDeviceAddress& a) {
    const uint32_t bytes =
        static_cast<uint32_t>(a.Bytes[0]) | static_cast<uint32_t>(a.Bytes[1]) << 8 |
        static_cast<uint32_t>(a.Bytes[2]) << 16 | static_cast<uint32_t>(a.Bytes[3]) << 24;
    return static_cast<uint64_t>(static_cast<uint32_t>(a.Type)) << 32 | bytes;
}

}  // namespace

bool BoundToAddress(const TPSObj& obj, const TDeviceAddress& source) {
    return obj.Extern == 1 &&
           (SameDeviceAddress(obj.RunAdr2, source) || SameDeviceAddress(obj.RunAdr, source));
}

std::vector<int> ScanObjectsAtAddress(const TStrList<PPSObj>& list, const TDeviceAddress& source) {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TPSObj* obj = list.Objects(i).Get();
        if (obj && BoundToAddress(*obj, source)) out.push_back(i);
    }
    return out;
}

int ScanExchangeId(const TStrList<PPSObj>& list, uint16_t id) {
    for (int i = 0; i < list.Count(); ++i) {
        const TPSObj* obj = list.Objects(i).Get();
        if (obj && obj->Run.ExchangeId == id) return i;
    }
    return -1;
}

void TReceiveIndex::ObjectsAtAddress(const TStrList<PPSObj>& list, uint64_t symbolGeneration,
                                     const TDeviceAddress& source, std::vector<int>& out) {
    out.clear();
    sync(list, symbolGeneration);
    // Every hit is checked again: an object freed or bound elsewhere since is not reached.
    if (const auto it = byAddress_.find(AddressKey(source)); it != byAddress_.end()) {
        const Span s = it->second;
        for (uint32_t k = s.first; k < s.first + s.count; ++k) {
            const TPSObj* obj = list.Objects(objects_[k]).Get();
            if (obj && BoundToAddress(*obj, source)) out.push_back(objects_[k]);
        }
    }
    if (!out.empty()) return;
    // A telegram nobody takes: the walk makes sure of it once per address, so that an object
    // bound by hand during a run is not missed, and the address's next telegrams are answered
    // without one.
    const uint64_t key = AddressKey(source);
    if (untaken_.contains(key)) return;
    out = ScanObjectsAtAddress(list, source);
    if (out.empty() && untaken_.size() < kUntakenRemembered) untaken_.insert(key);
}

int TReceiveIndex::ExchangeObject(const TStrList<PPSObj>& list, uint64_t symbolGeneration,
                                  uint16_t id) {
    sync(list, symbolGeneration);
    const auto it = byExchangeId_.find(id);
    if (it != byExchangeId_.end()) {
        if (const TPSObj* obj = list.Objects(it->second).Get(); obj && obj->Run.ExchangeId == id)
            return it->second;
        // The first object of the id was freed since: a later one may have it.
        return ScanExchangeId(list, id);
    }
    // An id no object had: walked once, as an address is.
    if (untakenIds_.contains(id)) return -1;
    const int found = ScanExchangeId(list, id);
    if (found < 0) untakenIds_.insert(id);
    return found;
}

void TReceiveIndex::sync(const TStrList<PPSObj>& list, uint64_t symbolGeneration) {
    if (Current(list, symbolGeneration)) return;
    std::vector<std::pair<uint64_t, int>> keyed;
    keyed.reserve(static_cast<size_t>(list.Count()));
    byExchangeId_.clear();
    untaken_.clear();
    untakenIds_.clear();
    for (int i = 0; i < list.Count(); ++i) {
        // Looked at without counting as reached: the object index of the model need not see it.
        const TPSObj* obj = list.Objects(i).Peek();
        if (!obj) continue;
        byExchangeId_.try_emplace(obj->Run.ExchangeId, i);
        if (obj->Extern != 1) continue;
        const uint64_t first = AddressKey(obj->RunAdr), second = AddressKey(obj->RunAdr2);
        keyed.emplace_back(first, i);
        if (second != first) keyed.emplace_back(second, i);
    }
    // Stable: the objects of one address stay in list order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    objects_.clear();
    objects_.reserve(keyed.size());
    byAddress_.clear();
    byAddress_.reserve(keyed.size());
    for (const auto& [key, i] : keyed) {
        Span& s = byAddress_.try_emplace(key, Span{static_cast<uint32_t>(objects_.size()), 0})
                      .first->second;
        ++s.count;
        objects_.push_back(i);
    }
    listVersion_ = list.Version();
    listCount_ = list.Count();
    symbolGeneration_ = symbolGeneration;
    built_ = true;
}
