// The receive dispatch's index of a run's object list: the objects bound to a source address and
// the object of an exchange id, found without walking every object for every telegram.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "model/StrList.h"

// A command telegram from `source` is for this object: bound for the run, at its first or its
// second address.
bool BoundToAddress(const TPSObj& obj, const TDeviceAddress& source);

// The plain walks the index answers for: every object bound to `source`, ascending, and the
// first object with the exchange id (-1 for none).
std::vector<int> ScanObjectsAtAddress(const TStrList<PPSObj>& list, const TDeviceAddress& source);
int ScanExchangeId(const TStrList<PPSObj>& list, uint16_t id);

// Gives the walks' answers from tables made in one walk. Addresses are bound and exchange ids
// given by the compile at every run start, which starts a new generation of the symbol table; rows
// come and go with the list's version. When either moves, the tables are made again. Each hit is
// checked against the object as it is. A lookup that finds nothing asks the walk, once per address
// while the tables stand.
class TReceiveIndex {
public:
    // `out` receives what ScanObjectsAtAddress gives.
    void ObjectsAtAddress(const TStrList<PPSObj>& list, uint64_t symbolGeneration,
                          const TDeviceAddress& source, std::vector<int>& out);
    // What ScanExchangeId gives.
    int ExchangeObject(const TStrList<PPSObj>& list, uint64_t symbolGeneration, uint16_t id);
    // True while the tables were made from the list as it is.
    bool Current(const TStrList<PPSObj>& list, uint64_t symbolGeneration) const {
        return built_ && list.Version() == listVersion_ && list.Count() == listCount_ &&
               symbolGeneration == symbolGeneration_;
    }

private:
    struct Span {
        uint32_t first = 0, count = 0;
    };
    void sync(const TStrList<PPSObj>& list, uint64_t symbolGeneration);

    bool built_ = false;
    uint64_t listVersion_ = 0;
    int listCount_ = 0;
    uint64_t symbolGeneration_ = 0;
    // Address key -> a run of `objects_`, ascending object indexes.
    std::unordered_map<uint64_t, Span> byAddress_;
    std::vector<int> objects_;
    std::unordered_map<uint16_t, int> byExchangeId_;
    // Addresses whose walk found no object since the tables were made; a bounded number, so that
    // noise from many strangers cannot grow it.
    std::unordered_set<uint64_t> untaken_;
    static constexpr size_t kUntakenRemembered = 4096;
    std::unordered_set<uint16_t> untakenIds_;  // the same for exchange ids
};
