// TIRCodeLearning: a key's code learnt from the first datagram a transceiver sends, through the
// program's infrared link, so that windows never read the link themselves.
#include "link/IRLearning.h"

#include "link/IRModuleList.h"
#include "link/IRTrans.h"
#include "model/Globals.h"

std::optional<TIRReceipt> ParseIRReceipt(const QString& receiveText) {
    const qsizetype at = receiveText.indexOf(u'@');
    if (at < 0) return std::nullopt;
    QString entry = receiveText.mid(at + 1);
    const qsizetype end = entry.indexOf(u';');
    if (end < 0) return std::nullopt;
    entry.truncate(end);
    const qsizetype c1 = entry.indexOf(u',');
    const qsizetype c2 = c1 < 0 ? -1 : entry.indexOf(u',', c1 + 1);
    if (c2 < 0) return std::nullopt;
    TIRReceipt r{entry.left(c1), entry.mid(c1 + 1, c2 - c1 - 1), entry.mid(c2 + 1)};
    if (r.Address.isEmpty() || r.Name.isEmpty() || IRFieldRefused(r.Name) ||
        IRFieldRefused(r.Code) || IRFieldRefused(r.Address))
        return std::nullopt;
    return r;
}

bool IRAddressListed(const QString& list, const QString& address) {
    for (const QString& entry : IRModulesFromSetting(list))
        if (IRModuleAddress(entry) == address) return true;
    return false;
}

TIRCodeLearning::Result TIRCodeLearning::Learn(const Wait& wait) {
    TIRTransLink* link = IRTransLink;
    if (!link) return {Outcome::NoLink, std::nullopt};
    // A run under the hardware switch may have ended the server this use started.
    if ((!serverStarted_ || !link->Active()) && !link->StartServer())
        return {Outcome::ServerFailed, std::nullopt};
    serverStarted_ = true;
    link->ClearReceiveText();
    // The run's poll leaves the text to the learning while it waits.
    struct Lease {
        TIRTransLink& link;
        explicit Lease(TIRTransLink& l) : link(l) { link.SetLearning(true); }
        ~Lease() { link.SetLearning(false); }
    };
    bool got = false;
    {
        const Lease lease(*link);
        got = wait([link] { return link->ReceiveWaiting(); });
    }
    const QList<TIRReceived> received = link->TakeReceived();
    if (!got || received.isEmpty()) return {Outcome::NothingReceived, std::nullopt};
    const TIRReceived& first = received.first();
    if (first.Text.contains(u';')) return {Outcome::Received, std::nullopt};
    return {Outcome::Received, ParseIRReceipt(u'@' + first.Sender + u',' + first.Text + u';')};
}

void TIRCodeLearning::End() {
    if (serverStarted_ && !ExecRunning && IRTransLink) IRTransLink->StopServer();
    serverStarted_ = false;
}
