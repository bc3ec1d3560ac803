// TAddressLearning: the receive lease of an address learning and the transport's calls around it,
// so that windows learn addresses without reading the receive stream or reaching the transport.
#include "link/AddressLearning.h"

#include "link/CommCon.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "model/SimpleClient.h"

namespace {
// Spacing between repeated start commands in `SendStartCommands`, in milliseconds.
constexpr int kStartCommandSpacingMs = 150;
// A use's probe lets window messages through (the countdown's cancel button): a second click
// meanwhile must not use the port in the middle of the probe.
bool reaching = false;
constexpr int kFamilyCodeMask = 0x3F;
}  // namespace

bool TLearnFamily::Contains(const TReceivedTelegram& t) const {
    // The family code's low six bits pick one bit of `Families`: code 5 counts only when bit 5 is
    // set, so one mask covers up to 64 codes, all from the single `Source`.
    return t.Source.Type == Source && (Families >> (t.FamilyCode & kFamilyCodeMask) & 1U) != 0;
}

TAddressLearning::TAddressLearning(TCommConF& comm) : comm_(comm) {}

void TAddressLearning::BeginLease(const TLearnFamily& family) {
    lease_ = family;
    // What an earlier lease held is dropped, so telegrams of another family never reach this
    // learning.
    held_.clear();
}

void TAddressLearning::EndLease() {
    lease_.reset();
    held_.clear();
}

bool TAddressLearning::Offer(const TReceivedTelegram& t) {
    // Without a lease, or for another source or family, the dispatch keeps the telegram and
    // handles it itself.
    if (!lease_ || !lease_->Contains(t)) return false;
    held_.push_back(t);
    return true;
}

std::optional<TReceivedTelegram> TAddressLearning::NextTelegram() {
    // Asked on every call rather than remembered, so a reader set or cleared between calls is
    // honoured at once.
    const bool runReads = reader_ && reader_->ReadsStream();
    if (held_.empty()) {
        if (!runReads) {
            TReceivedTelegram t;
            if (comm_.ReceiveTelegram(t) > 0) return t;
            return std::nullopt;
        }
        // The run reads now and hands lease telegrams back through `Offer`, which fills `held_`;
        // when none came, nothing is returned rather than reading the stream beside the run.
        reader_->ReadStreamNow();
        if (held_.empty()) return std::nullopt;
    }
    TReceivedTelegram t = held_.front();
    held_.pop_front();
    return t;
}

bool TAddressLearning::SendStartCommands(int target, int count, bool stopOnFailure) {
    bool firstSent = false;
    for (int i = 0; i < count; ++i) {
        // The pause goes only between commands: a count of 3 waits 2 × 150 ms, a count of 1 not at
        // all.
        if (i > 0) LinkSleep(kStartCommandSpacingMs);
        const bool sent = comm_.SendCommand(target, kCmdStart);
        // Only the first write decides the result; later failed writes change nothing, and with
        // `stopOnFailure` a failed first write ends the loop at once.
        if (i == 0) {
            firstSent = sent;
            if (!sent && stopOnFailure) return false;
        }
    }
    return firstSent;
}

bool TAddressLearning::SendCommand(int target, uint8_t command) {
    return comm_.SendCommand(target, command);
}

void TAddressLearning::PurgeLocalUnit() {
    if (UsbActive) comm_.PurgeUsb();
}

int TAddressLearning::SendSetAddress(const TDeviceAddress& target, int kind, int len,
                                     uint8_t data) {
    // The use lives to the end of this call: it may open the port for the frame and then closes
    // what it opened. A busy use gives -1 without writing.
    const TLocalInterfaceUse local(this, target.Type);
    if (local.Busy()) return -1;
    return comm_.SendTelegram(target, kind, len, std::span<const uint8_t>(&data, 1));
}

TLocalInterfaceUse::TLocalInterfaceUse(TAddressLearning* learning, int target) {
    // A null learning or a LAN target leaves every flag false, so `Open` then only reports whether
    // an interface is open.
    if (!learning || !IsLocalUnitTarget(target)) return;
    comm_ = &learning->comm_;
    // Set around the probe, so a use made by a click handled during it sees `busy_` and leaves the
    // port alone.
    busy_ = reaching;
    // Nothing is probed when an interface is open, a run holds it, or nothing stored can be
    // reached.
    if (busy_ || LocalInterfaceOpen() || ExecRunning || !comm_->LocalInterfaceReachable()) return;
    reaching = true;
    failed_ = !comm_->ReachLocalInterface();
    reaching = false;
    // Only a serial port opened by this probe is marked for closing; when the probe opened USB,
    // `ComActive` is false and nothing is closed later.
    closeAfter_ = !failed_ && ComActive;
}

TLocalInterfaceUse::~TLocalInterfaceUse() {
    // A run that started meanwhile now holds the port, so it stays open.
    if (closeAfter_ && ComActive && !ExecRunning) comm_->CloseCom();
}

bool TLocalInterfaceUse::Open() const {
    return !busy_ && LocalInterfaceOpen();
}

TAddressLearning* AddressLearning() {
    return CommConF ? &CommConF->Learning() : nullptr;
}

bool LocalInterfaceOpen() {
    return UsbActive || ComActive;
}

bool LocalInterfaceReachable() {
    if (LocalInterfaceOpen()) return true;
    return CommConF && !ExecRunning && CommConF->LocalInterfaceReachable();
}

bool IsLocalUnitTarget(int target) {
    return target == 0 || target == kTargetRadio || target == kTargetLocalUnit;
}

std::vector<int> ConnectedLanUnits() {
    std::vector<int> units;
    for (int i = 0; i < WLIFList.Count(); ++i) {
        const TSimpleClient* c = WLIFList.Objects(i).get();
        // Null entries, clients not connected and indices outside 1..`kLanUnits` are skipped.
        if (c && c->Connected && c->Index >= 1 && c->Index <= kLanUnits) units.push_back(c->Index);
    }
    return units;
}
