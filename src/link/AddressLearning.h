// TAddressLearning: what a window needs of the transport to learn a device's address: the next
// telegram of a family through a receive lease that the run's receive dispatch honours, the start
// and stop commands around a learning, the set-address frame, and which interfaces can deliver.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "link/Frames.h"
#include "model/DevAddr.h"

class TCommConF;

// The reader of the receive stream while a run is active: the run engine installs itself on the
// transport it talks through, so that a learning never reads the stream beside it.
class TReceiveStreamReader {
public:
    virtual ~TReceiveStreamReader() = default;
    // True while the reader takes the telegrams waiting at the transport.
    virtual bool ReadsStream() const = 0;
    // Takes what is waiting now; telegrams of a held lease come back through `Offer`.
    virtual void ReadStreamNow() = 0;
};

// The telegrams one learning waits for: from one source (4 the local central unit's radio,
// 1000 + n LAN unit n) whose family code (its low six bits) is one of `Families` (bit = code).
struct TLearnFamily {
    int Source = 0;
    uint64_t Families = 0;
    bool Contains(const TReceivedTelegram& t) const;
};

class TAddressLearning {
public:
    explicit TAddressLearning(TCommConF& comm);
    TAddressLearning(const TAddressLearning&) = delete;
    TAddressLearning& operator=(const TAddressLearning&) = delete;

    // The run engine while it talks through this transport (not owned; nullptr: none).
    void SetStreamReader(TReceiveStreamReader* reader) { reader_ = reader; }
    TReceiveStreamReader* StreamReader() const { return reader_; }

    // The receive lease: while it is held, the run's dispatch hands the telegrams of the family
    // to the learning instead of handling them. Ending it drops what the learning did not take.
    void BeginLease(const TLearnFamily& family);
    void EndLease();
    bool LeaseHeld() const { return lease_.has_value(); }
    // From the run's dispatch, for every telegram it took: true when a lease holds its family;
    // the telegram is then kept for the learning and the dispatch leaves it alone.
    bool Offer(const TReceivedTelegram& t);
    // The learning's next telegram, or none: one the run's dispatch handed over first. While a
    // run reads the stream, the run is asked to read now and only telegrams of the lease come
    // back; otherwise the learning takes the next telegram of the stream itself, whatever it is.
    std::optional<TReceivedTelegram> NextTelegram();

    // Command 150 to the target `count` times, 150 ms apart; with `stopOnFailure` nothing more
    // goes after a first command that could not be written. True when the first was written.
    bool SendStartCommands(int target, int count, bool stopOnFailure);
    bool SendCommand(int target, uint8_t command);
    // The local unit's USB buffers emptied before a learning through it (when it is open).
    void PurgeLocalUnit();
    // The set-address frame to a device: the telegram kind of its type code, one data byte. The
    // write's result as the transport's `SendTelegram` gives it. Between runs the local unit's
    // interface is reached for it on demand.
    int SendSetAddress(const TDeviceAddress& target, int kind, int len, uint8_t data);

private:
    friend class TLocalInterfaceUse;
    TCommConF& comm_;
    TReceiveStreamReader* reader_ = nullptr;
    std::optional<TLearnFamily> lease_;
    std::deque<TReceivedTelegram> held_;
};

// One use of the local central unit's interface between runs (a learning, "Einstellen", the
// interface dialog): the port of the serial converter is closed between runs, so the stored
// converter is probed on demand with keep-open, as a run start does; a port this use opened is
// closed again when it ends while still no run holds it, so the line stays free between runs.
// During a run the run's own start has reached the interface: nothing is probed. A target above
// the local unit's (a LAN unit) needs nothing.
class TLocalInterfaceUse {
public:
    TLocalInterfaceUse(TAddressLearning* learning, int target);
    ~TLocalInterfaceUse();
    TLocalInterfaceUse(const TLocalInterfaceUse&) = delete;
    TLocalInterfaceUse& operator=(const TLocalInterfaceUse&) = delete;
    // The local unit's interface is open for the use.
    bool Open() const;
    // Another use's probe is under way (this one came from a click it let through): the port is
    // not this use's, and the caller does nothing with it.
    bool Busy() const { return busy_; }
    // A stored interface was probed for this use and did not answer: the caller says so.
    bool ProbeFailed() const { return failed_; }

private:
    TCommConF* comm_ = nullptr;
    bool failed_ = false;
    bool closeAfter_ = false;
    bool busy_ = false;
};

// The learning service of the program's transport, or null while there is none.
TAddressLearning* AddressLearning();
// The interfaces that can deliver a telegram: the local central unit's (the USB unit or the
// serial converter is open), and the numbers of the LAN units connected now, in `WLIFList`
// order.
bool LocalInterfaceOpen();
// The local unit's interface is open, or (between runs) a stored one can be probed on demand.
bool LocalInterfaceReachable();
// The target is the local central unit's (4 its radio, 201 or 0 the unit), not a LAN unit's.
bool IsLocalUnitTarget(int target);
std::vector<int> ConnectedLanUnits();
