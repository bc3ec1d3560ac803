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
    // write's result as the transport's `SendTelegram` gives it.
    int SendSetAddress(const TDeviceAddress& target, int kind, int len, uint8_t data);

private:
    TCommConF& comm_;
    TReceiveStreamReader* reader_ = nullptr;
    std::optional<TLearnFamily> lease_;
    std::deque<TReceivedTelegram> held_;
};

// The learning service of the program's transport, or null while there is none.
TAddressLearning* AddressLearning();
// The interfaces that can deliver a telegram: the local central unit's (the USB unit or the
// serial converter is open), and the numbers of the LAN units connected now, in `WLIFList`
// order.
bool LocalInterfaceOpen();
std::vector<int> ConnectedLanUnits();
