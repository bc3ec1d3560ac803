// The transport's USB central unit: finding it among the FTDI devices by its description,
// opening it with the line set-up and the receive thread, closing, purging, writing and reading.
#include "link/CommConUsb.h"

#include <QStringList>

#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {
constexpr double kCtsWaitDays = 1e-5;  // 0.864 s
constexpr int kCtsPollMs = 5;
constexpr int kFoundTicks = 15;
constexpr int kFoundPauseMs = 500;
constexpr int kSeveralMatches = 1000;

bool ctsOn() {
    return (FtdiModemStatus & kModemCts) != 0;
}
}  // namespace

TUsbUnit::TUsbUnit(TCommConF& con, std::function<void()> onData)
    : con_(con), thread_(std::make_unique<TFTDIThread>(std::move(onData))) {}

TUsbUnit::~TUsbUnit() = default;

void TUsbUnit::StopReading() {
    thread_->Suspend();
}

int TUsbUnit::TakeReadError() {
    return thread_->TakeReadError();
}

int TUsbUnit::Find(QString& descriptions) {
    USBIndex = -1;
    USBDevNam.clear();
    if (UsbActive) {
        thread_->Suspend();
        if (FtdiClose() != kFtOk)
            ShowErrorBox(LinkText::UsbError103);
        else
            UsbActive = false;
    }
    const int fields = FieldCount(descriptions);
    const int devices = fields > 0 ? FtdiDeviceCount() : 0;
    if (fields < 1 || devices < 1) {
        descriptions.clear();
        return -1;
    }
    QStringList found;
    int result = -1;
    for (int f = 1; f <= fields; ++f) {
        const QString wanted = GetField(f, descriptions);
        if (wanted.isEmpty()) continue;
        for (int i = 0; i < devices; ++i) {
            if (FtdiDeviceDescription(i) != wanted) continue;
            found << wanted;
            result = found.size() == 1 ? i : kSeveralMatches + found.size();
        }
    }
    descriptions = found.join(QLatin1Char(';'));
    return result;
}

bool TUsbUnit::Open() {
    if (FtdiOpen(USBDevNam, USBIndex) != kFtOk) {
        UsbActive = false;
        return false;
    }
    UsbActive = true;
    Purge();
    // A unit whose line cannot be set up would talk garbage: it is not used at all.
    if (FtdiSetBaudRate() != kFtOk || FtdiSetDataCharacteristics() != kFtOk ||
        FtdiSetFlowControl() != kFtOk) {
        FtdiClose();
        UsbActive = false;
        return false;
    }
    thread_->Resume();
    ESInfo.PortOpen = true;
    return true;
}

void TUsbUnit::Close() {
    if (!UsbActive) return;
    thread_->Suspend();
    UsbActive = false;
    FtdiClose();
    rx_.Clear();
    FtdiRxQueue().Clear();
    if (!con_.LanLink() || con_.LanLink()->ConnectedCount() == 0) ESInfo.PortOpen = false;
}

void TUsbUnit::Purge() {
    if (!UsbActive) return;
    FtdiPurgeRx();
    FtdiReset();
    rx_.Clear();
}

void TUsbUnit::AutoDetect() {
    if (EinstData.USEUSB) return;
    const int devices = FtdiDeviceCount();
    if (devices < 0) LogEvent(LinkText::NoFtdiLibrary);
    if (devices > 0) {
        if (!USBDevNam.isEmpty()) {
            if (!UsbActive) Open();
            if (UsbActive) con_.SetThermostatCentralCode(static_cast<int16_t>(con_.QueryStatus(0)));
        }
        if (!UsbActive) {
            QString list = kUsbDeviceDescriptions;
            const int r = Find(list);
            // Several units are left for the interface dialog to choose from.
            if (r >= 0 && r < kSeveralMatches) {
                USBDevNam = list;
                USBIndex = static_cast<int16_t>(r);
                if (Open()) {
                    con_.SetThermostatCentralCode(static_cast<int16_t>(con_.QueryStatus(0)));
                    if (con_.ThermostatCentralCode() >= 0)
                        ShowTimedMessage(LinkText::InterfaceFound.arg(list), kFoundTicks);
                }
                LinkSleep(kFoundPauseMs);
            }
        }
    }
    if (UsbActive) ESInfo.InterfaceFound = true;
}

int TUsbUnit::SendUsbFrame(QByteArrayView frame) {
    const int n = static_cast<int>(frame.size());
    FtdiGetModemStatus();
    if (Gone()) return -3;
    if (!ctsOn()) {
        LinkSleep(20);
        TLinkDeadline deadline(kCtsWaitDays);
        for (;;) {
            FtdiGetModemStatus();
            if (Gone()) return -3;
            if (ctsOn()) break;
            if (deadline.Passed()) return -3;
            LinkSleep(kCtsPollMs);
        }
    }
    const int written = FtdiWrite(reinterpret_cast<const uint8_t*>(frame.data()), n);
    Gone();
    return written == n ? n : -23;
}

int TUsbUnit::ReadUsbFrame(std::span<uint8_t> out) {
    const TDateTime now = Now();
    if (now - lastRead_ > 1e-5 && rx_.Count() > 0 && FtdiQueueLength() == 0) {
        // Nothing has come since these bytes: a whole frame among them waited only for the line
        // to fall silent (an unchecked one at the end), and is no stale byte.
        TCutReport report;
        const int L = rx_.Cut(out, report, true, false);
        if (report.oversize) MessageBeep(kBeepHand);
        LogCutDrops(report, "USB");
        if (L > 0) {
            lastRead_ = now;
            return L;
        }
    }
    if (now - lastRead_ > 1e-5) {
        // Bytes older than 0.864 s belong to nothing that can still complete.
        if (rx_.Count() > 0) {
            LogEvent(LinkText::DropStale.arg(QStringLiteral("USB"), QString::number(rx_.Count())));
            MessageBeep(kBeepHand);
        }
        rx_.Clear();
    }
    lastRead_ = now;

    if (const int q = FtdiQueueLength(); q > 0 && rx_.Count() < TUsbRxBuffer::kAppendBelow) {
        if (q + rx_.Count() >= TUsbRxBuffer::kOverflow) {
            LogEvent(LinkText::DropOverflow.arg(QStringLiteral("USB"),
                                                QString::number(q + rx_.Count())));
            Purge();
            MessageBeep(kBeepHand);
        } else {
            std::array<uint8_t, TUsbRxBuffer::kSize> chunk;
            const int got = FtdiRead(chunk.data(), q);
            rx_.Append(std::span<const uint8_t>(chunk.data(), got));
            if (got > 0) {
                quiet_.Restart();
                strayWait_.Restart();
            }
        }
    }
    // A short frame may still be on its way: up to 90 ms for at least 11 bytes. The GUI thread
    // is not held for it; the next poll looks again.
    if (rx_.Count() > 0 && rx_.Count() < 11) {
        if (!shortWaiting_) {
            shortWaiting_ = true;
            shortWait_.Restart();
        }
        if (!shortWait_.Passed()) return -1;
    }
    shortWaiting_ = false;

    TCutReport report;
    // The line's silence counts from when the bytes came from the chip, not from this poll.
    const bool drained = FtdiQueueLength() == 0;
    const int64_t silentMs = FtdiRxQueue().MsSinceLastPush();
    const bool quiet = drained && (quiet_.Passed() || silentMs >= kLineQuietMs);
    const bool silent = drained && (strayWait_.Passed() || silentMs >= kStrayWaitMs);
    const int L = rx_.Cut(out, report, quiet, silent);
    // A length no frame has costs its start byte only: the frames behind it are kept.
    if (report.oversize) MessageBeep(kBeepHand);
    LogCutDrops(report, "USB");
    return L;
}

bool TUsbUnit::ClearToSend() {
    FtdiGetModemStatus();
    if (Gone()) return true;
    return ctsOn();
}

bool TUsbUnit::Gone() {
    if (FtdiTakeUnitGone().isEmpty() || !UsbActive) return false;
    con_.InterfaceLost(true, USBDevNam);
    return true;
}
