// The receive dispatch's index against the walks it stands in for: random lists of bound objects
// on a few shared addresses, changed between lookups as runs and projects change them.
#include <gtest/gtest.h>

#include <random>

#include "engine/RxIndex.h"

namespace {

// Few addresses, so that objects share them; two interfaces with the same bytes, and bytes that
// differ only in the fourth.
TDeviceAddress PoolAddress(int n) {
    const int32_t type = n % 5 == 4 ? 1002 : 4;
    return {type, 3, {0x12, static_cast<uint8_t>(n % 4), 0x56, static_cast<uint8_t>(n % 3 == 2)}};
}
constexpr int kPool = 12;

class RandomRun {
public:
    explicit RandomRun(uint32_t seed) : rng_(seed) {}

    // One change of the list or its objects; the generation moves with every change of an
    // address or an exchange id, as the compile that makes them starts a new one.
    void Change() {
        switch (pick(8)) {
            case 0:
            case 1:
                list.Insert(pick(list.Count() + 1), QStringLiteral("o"), made());
                break;
            case 2:
                if (list.Count() > 0) list.Delete(pick(list.Count()));
                break;
            case 3:
                if (list.Count() > 0) std::as_const(list).Objects(pick(list.Count())).Free();
                break;
            case 4:
                list.Insert(pick(list.Count() + 1), QStringLiteral("nil"), PPSObj{});
                break;
            case 5:
                for (int k = 0; k < 3 && list.Count() > 0; ++k)
                    if (TPSObj* o = std::as_const(list).Objects(pick(list.Count())).Get()) bind(*o);
                ++generation;
                break;
            case 6:
                if (list.Count() > 1) {
                    const int a = pick(list.Count()), b = pick(list.Count());
                    PPSObj moved = std::as_const(list).Objects(a);
                    list.SetObject(a, std::as_const(list).Objects(b));
                    list.SetObject(b, moved);
                }
                break;
            default:
                ++generation;  // a compile that binds nothing new
        }
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    TStrList<PPSObj> list;
    uint64_t generation = 1;

private:
    PPSObj made() {
        PPSObj h = PPSObj::Make(std::make_unique<TPSObj>());
        bind(*h);
        return h;
    }
    void bind(TPSObj& o) {
        o.Extern = pick(4) == 0 ? 0 : 1;
        o.RunAdr = PoolAddress(pick(kPool));
        // Mostly the same address twice, as a run binds it; now and then a second one.
        o.RunAdr2 = pick(3) == 0 ? PoolAddress(pick(kPool)) : o.RunAdr;
        o.Run.ExchangeId = static_cast<uint16_t>(0x40 + pick(6));
    }
    std::mt19937 rng_;
};

TEST(ReceiveIndex, AnswersAsTheWalksDo) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        RandomRun run(seed);
        TReceiveIndex index;
        std::vector<int> found;
        for (int step = 0; step < 150; ++step) {
            run.Change();
            // Several telegrams between changes, so that most lookups reuse the tables.
            for (int q = 0; q < 4; ++q) {
                const TDeviceAddress a = PoolAddress(run.pick(kPool + 2));
                index.ObjectsAtAddress(run.list, run.generation, a, found);
                ASSERT_EQ(found, ScanObjectsAtAddress(run.list, a))
                    << "seed " << seed << " step " << step;
                const uint16_t id = static_cast<uint16_t>(0x40 + run.pick(7));
                ASSERT_EQ(index.ExchangeObject(run.list, run.generation, id),
                          ScanExchangeId(run.list, id))
                    << "seed " << seed << " step " << step;
            }
        }
    }
}

}  // namespace
