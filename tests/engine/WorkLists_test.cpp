// The work lists of the object tick and the send pass against the walks they stand in for: the
// index set against an ordered set, and random runs played twice, once on the lists as the flags'
// writers leave them and once with every object listed before each tick (the walk over the whole
// list), compared frame by frame, redraw by redraw and flag by flag.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <type_traits>

#include "TransferFixture.h"
#include "engine/RunTick.h"
#include "model/Items.h"
#include "model/WorkLists.h"

namespace {

// A flag standing outside a run record would list whatever index the bytes before it hold.
static_assert(!std::is_default_constructible_v<TSendReqFlag>);
static_assert(!std::is_copy_constructible_v<TSendReqFlag>);
static_assert(!std::is_default_constructible_v<TChangedFlag>);
static_assert(!std::is_copy_constructible_v<TChangedFlag>);
static_assert(std::is_default_constructible_v<TPSObjRun> &&
              std::is_copy_constructible_v<TPSObjRun>);

TEST(IndexSet, TakesTheMarksInAscendingOrderAsAnOrderedSetDoes) {
    std::mt19937 rng(7);
    // Sizes around one word, one summary word (4,096 indexes) and several.
    for (const int size : {70, 4200, 20000}) {
        TIndexSet set;
        std::set<int> reference;
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        for (int step = 0; step < 4000; ++step) {
            const int i = pick(size);
            switch (pick(4)) {
                case 0:
                case 1:
                    set.Mark(i);
                    reference.insert(i);
                    break;
                case 2:
                    set.Unmark(i);
                    reference.erase(i);
                    break;
                default: {
                    const auto it = reference.lower_bound(i);
                    ASSERT_EQ(set.NextFrom(i), it == reference.end() ? -1 : *it)
                        << "size " << size << " step " << step << " from " << i;
                    ASSERT_EQ(set.Contains(i), reference.count(i) == 1);
                }
            }
        }
        std::vector<int> walked;
        for (int i = set.NextFrom(0); i >= 0; i = set.NextFrom(i + 1)) walked.push_back(i);
        EXPECT_EQ(walked, std::vector<int>(reference.begin(), reference.end()));
        EXPECT_EQ(set.Empty(), reference.empty());
        set.Clear();
        EXPECT_EQ(set.NextFrom(0), -1);
    }
}

// A flag lists its object when it is raised. Written again while it is set, as every change of a
// counter on a waiting object writes it, it leaves the list as it is: a pass that let go of the
// object meanwhile (one it cannot serve while the flag stays set) is not handed it again.
TEST(WorkFlag, ListsItsObjectWhenRaisedNotWhenWrittenAgain) {
    TRunWorkLists lists;
    TRunWorkLists* const before = InstalledWorkLists();
    InstallWorkLists(&lists);
    TPSObjRun run;
    run.ObjIndex = 5;
    run.Changed = 1;
    run.SendReq = 1;
    EXPECT_TRUE(lists.ObjectTick.Contains(5));
    EXPECT_TRUE(lists.SendPass.Contains(5));
    lists.ObjectTick.Unmark(5);
    lists.SendPass.Unmark(5);
    run.Changed = 1;
    run.SendReq = 2;
    EXPECT_FALSE(lists.ObjectTick.Contains(5));
    EXPECT_FALSE(lists.SendPass.Contains(5));
    run.Changed = 0;
    run.SendReq = 0;
    EXPECT_FALSE(lists.ObjectTick.Contains(5));
    EXPECT_FALSE(lists.SendPass.Contains(5));
    run.Changed = 1;
    run.SendReq = 1;
    EXPECT_TRUE(lists.ObjectTick.Contains(5));
    EXPECT_TRUE(lists.SendPass.Contains(5));
    InstallWorkLists(before);
}

// The lists are the engine's: a raised flag lands on the lists of the engine that lives, and once
// that engine is gone a flag raised meets no list of it (a freed one would be written here).
TEST(WorkFlag, ListsOnTheLiveEngineOnly) {
    TPSObjRun run;
    run.ObjIndex = 3;
    auto engine = std::make_unique<TIntRun>(SymbolTable);
    run.Changed = 1;
    run.SendReq = 1;
    EXPECT_TRUE(engine->WorkLists.ObjectTick.Contains(3));
    EXPECT_TRUE(engine->WorkLists.SendPass.Contains(3));
    run.Changed = 0;
    run.SendReq = 0;
    engine.reset();
    run.Changed = 1;
    run.SendReq = 1;
    EXPECT_EQ(InstalledWorkLists(), nullptr);
}

// Records the redraws in their order.
struct RecordingView : TRunViewPort {
    std::string redraws;
    void RedrawObject(int objIndex) override { redraws += std::to_string(objIndex) + ' '; }
};

class WorkListRun : public TransferTest {
protected:
    // A random project: actors, dimmers, one-shot signals and a room controller bound to radio
    // devices, sensors, unbound numbers, macros that switch, wait, time and resend, unused and
    // inactive objects.
    void buildProject(std::mt19937& rng) {
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const int count = 20 + pick(40);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("O%1").arg(i);
            const std::array<uint8_t, 4> adr{0x12, static_cast<uint8_t>(i), 0x56, 0};
            TPSObj* o = nullptr;
            switch (pick(9)) {
                case 0:
                case 1:
                    o = bound(name, "Licht", 'U', 201, adr, 1);
                    break;
                case 2:
                    o = bound(name, "Zahl", 'Z', 221, adr, 1);
                    break;
                case 3:
                    o = bound(name, "Zahl", 'U', 218, adr, 1);
                    break;
                case 4:
                    o = bound(name, "Licht", 'U', 401, adr, 2);
                    break;
                case 5:
                    o = add(name, "Zahl", 'Z');
                    break;
                case 6:
                    if (!thermostat) {
                        o = bound(name, "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
                        thermostat = true;
                    } else {
                        o = add(name, "Zahl", 'Z');
                    }
                    break;
                default:
                    macros << name;
                    o = add(name, "Makro", ' ', {});
            }
            o->Used = pick(12) != 0;
            o->Activ = pick(10) != 0;
            o->AutoVisu = pick(8) == 0;
            o->SndZuw = pick(4) == 0;
            if (o->Typ != u"Makro") values << name;
        }
        // The macros' lines name the objects, so they are written once all exist.
        for (const QString& m : macros) {
            QStringList lines;
            for (int k = 1 + pick(3); k > 0 && !values.isEmpty(); --k) {
                const QString target = values[pick(static_cast<int>(values.size()))];
                switch (pick(8)) {
                    case 0:
                        lines << "-" + target + " einschalten für " + QString::number(1 + pick(4)) +
                                     " Sekunden";
                        break;
                    case 1:
                        lines << "-warte " + QString::number(1 + pick(3)) + " Sekunden";
                        break;
                    case 2:
                        lines << "-SENDEWERT(" + target + ")";
                        break;
                    case 3:
                        lines << "-" + target + " umschalten";
                        break;
                    case 4:
                        lines << "-DEAKTIVIEREN(" + target + ")";
                        break;
                    case 5:
                        lines << "-AKTIVIEREN(" + target + ")";
                        break;
                    default:
                        lines << "-" + target + ":=" + QString::number(pick(3));
                }
            }
            obj(m)->Pgm = lines;
        }
    }

    // One random thing done through the program's own writers of the flags.
    void act(std::mt19937& rng) {
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        TPSObj* o = obj(values[pick(static_cast<int>(values.size()))]);
        switch (pick(11)) {
            case 0:
            case 1:
                engine->Macros->SetVarValue(o->Run.OwnSym, pick(3), pick(3), kQueueAndSend);
                break;
            case 2:
                engine->Macros->SetVarValue(o->Run.OwnSym, pick(3), pick(3), kNoQueueNoSend);
                break;
            case 3:
                if (!macros.isEmpty())
                    engine->Macros->QueueObjectRun(
                        obj(macros[pick(static_cast<int>(macros.size()))])->Run.ObjIndex);
                break;
            case 4:
                // A device reports the state of the object's address.
                rx(radioFrame(1, 0xA0, {o->RunAdr.Bytes[0], o->RunAdr.Bytes[1], o->RunAdr.Bytes[2]},
                              {pick(2) ? 17 : 20}));
                break;
            case 5:
                o->Run.Dimming = 1;
                o->Run.ForUntil = Now();
                break;
            case 6:
                o->Run.QueryPending = 1;
                o->Run.LastContact = Now();
                break;
            case 7:
                o->Run.RedrawReq = 1;
                break;
            case 8:
                // The interface goes and comes back: what waits meanwhile is sent after.
                ESInfo.InterfaceFound = !ESInfo.InterfaceFound;
                break;
            case 9:
                engine->Paused = !engine->Paused;
                break;
            default:
                if (o->ModType == 301) o->Run.TqwSendReq = 1;
        }
    }

    // What the run shows after a tick: the frames, the redraws, the run queue and every object's
    // flags and value.
    std::string observe() {
        std::string seen = hexOf(port->Written()) + " | " + view.redraws + "| ";
        port->ClearWritten();
        view.redraws.clear();
        for (int16_t i : engine->Macros->RunQueue) seen += std::to_string(i) + ' ';
        for (int i = 0; i < engine->RunObjectList.Count(); ++i) {
            const TPSObj* o = engine->RunObject(i);
            const TPSObjRun& r = o->Run;
            for (int flag : {+r.SendReq, +r.TqwSendReq, +r.Changed, +r.ChangedNoSend, +r.RedrawReq,
                             +r.Waiting, +r.Resume, +r.ForActive, +r.MoveTimer, +r.Dimming,
                             +r.AutoResetReq, +r.QueryPending, +r.CError})
                seen += static_cast<char>('0' + flag);
            if (o->Typ != u"Makro") seen += engine->Macros->GetVarText(r.OwnSym).toStdString();
            seen += ' ';
        }
        return seen;
    }

    // The run of the seed, each tick's observations in turn; `walk`: every object listed before
    // each tick, as the walk over the whole list visits them all.
    std::vector<std::string> play(uint32_t seed, bool walk) {
        std::mt19937 rng(seed);
        buildProject(rng);
        compileRun();
        engine->View = &view;
        openUsb();
        ESInfo.InterfaceFound = true;
        engine->Thermostats->SetCreditValid(0, true);
        std::vector<std::string> ticks;
        for (int step = 0; step < 120; ++step) {
            for (int k = std::uniform_int_distribution<int>(0, 3)(rng); k > 0; --k) act(rng);
            clock->Advance(std::uniform_int_distribution<int>(0, 900)(rng));
            if (walk) {
                for (int i = 0; i < engine->RunObjectList.Count(); ++i) {
                    engine->WorkLists.ObjectTick.Mark(i);
                    engine->WorkLists.SendPass.Mark(i);
                }
            }
            engine->Tick->Timer2Timer();
            ticks.push_back(observe());
        }
        engine->View = DefaultRunView();
        return ticks;
    }
    // A fresh fixture between the two plays of a seed.
    void again() {
        TearDown();
        macros.clear();
        values.clear();
        thermostat = false;
        SetUp();
    }

    RecordingView view;
    QStringList macros, values;
    bool thermostat = false;
};

TEST_F(WorkListRun, SendsRedrawsAndTimersAsTheWalkDoes) {
    int ticksWithActorFrames = 0;
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        const std::vector<std::string> walked = play(seed, true);
        again();
        const std::vector<std::string> listed = play(seed, false);
        again();
        ASSERT_EQ(walked.size(), listed.size());
        for (size_t t = 0; t < walked.size(); ++t) {
            ASSERT_EQ(listed[t], walked[t]) << "seed " << seed << " tick " << t;
            // A radio telegram to an object's device (the clock telegram goes to the unit).
            ticksWithActorFrames += walked[t].find(" 02 01 01 12 ") != std::string::npos;
        }
    }
    // The runs compared sent something: what is compared is not only the redraws.
    EXPECT_GT(ticksWithActorFrames, 100);
}

}  // namespace
