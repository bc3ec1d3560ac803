// TIRCodeLearning: what a window needs of the infrared link to learn a key's code: the link's
// server started for the learning, the receive text left to the learning while it waits (a run's
// poll would otherwise take the key), and the code of the first datagram that arrives.
#pragma once

#include <QString>
#include <functional>
#include <optional>

// The first entry of a transceiver receive text "@" address "," name "," code ";": anything
// after its ";" (repeats of a held key) is not part of it. No value for a text without such an
// entry, or whose name or code holds ";", "[" or "]".
struct TIRReceipt {
    QString Address;
    QString Name;
    QString Code;
};
std::optional<TIRReceipt> ParseIRReceipt(const QString& receiveText);
// True when `address` is that of an entry ("name [address]") of the ";"-list.
bool IRAddressListed(const QString& list, const QString& address);

class TIRCodeLearning {
public:
    enum class Outcome {
        NoLink,           // the program has no infrared link: nothing happens
        ServerFailed,     // the link's server could not be started
        NothingReceived,  // the wait ended without a datagram
        Received,         // a datagram came; `Receipt` holds its code when a key can take it
    };
    struct Result {
        Outcome Kind = Outcome::NoLink;
        std::optional<TIRReceipt> Receipt;
    };
    // The window's wait: it asks `arrived` until it is true (then true) or the user cancels
    // (then false).
    using Wait = std::function<bool(const std::function<bool()>& arrived)>;

    TIRCodeLearning() = default;
    TIRCodeLearning(const TIRCodeLearning&) = delete;
    TIRCodeLearning& operator=(const TIRCodeLearning&) = delete;

    // One learning: the server is started unless this use started it before; the receive text is
    // emptied and left to the learning during `wait`. Only the first datagram counts: a ";" a
    // transceiver sent is part of its code, never the end of an entry, and such a code could not
    // stand in a key's ";"-list.
    Result Learn(const Wait& wait);
    // The server this use started ends with it; during a run the link goes on serving the run's
    // infrared objects.
    void End();
    // This use has started the link's server.
    bool ServerStarted() const { return serverStarted_; }

private:
    bool serverStarted_ = false;
};
