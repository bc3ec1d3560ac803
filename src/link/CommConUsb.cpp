// The transport's USB central unit: finding it among the FTDI devices by its description,
// opening it with the line set-up and the receive thread, closing, purging and writing frames.
#include <QStringList>

#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "link/LinkUser.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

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

int TCommConF::FindUsbDevice(QString& descriptions) {
    USBIndex = -1;
    USBDevNam.clear();
    if (UsbActive) {
        ftdiThread_->Suspend();
        if (FtdiClose() != kFtOk)
            LinkUser().ErrorBox(LinkText::UsbError103);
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

bool TCommConF::OpenUsb() {
    if (FtdiOpen(USBDevNam, USBIndex) != kFtOk) {
        UsbActive = false;
        return false;
    }
    UsbActive = true;
    PurgeUsb();
    // A unit whose line cannot be set up would talk garbage: it is not used at all.
    if (FtdiSetBaudRate() != kFtOk || FtdiSetDataCharacteristics() != kFtOk ||
        FtdiSetFlowControl() != kFtOk) {
        FtdiClose();
        UsbActive = false;
        return false;
    }
    ftdiThread_->Resume();
    ESInfo.PortOpen = true;
    return true;
}

void TCommConF::CloseUsb() {
    if (!UsbActive) return;
    ftdiThread_->Suspend();
    UsbActive = false;
    FtdiClose();
    usbRx_.Clear();
    FtdiRxQueue().Clear();
    if (!lan_ || lan_->ConnectedCount() == 0) ESInfo.PortOpen = false;
}

void TCommConF::PurgeUsb() {
    if (!UsbActive) return;
    FtdiPurgeRx();
    FtdiReset();
    usbRx_.Clear();
}

void TCommConF::AutoDetectUsb() {
    if (EinstData.USEUSB) return;
    const int devices = FtdiDeviceCount();
    if (devices < 0) LogEvent(LinkText::NoFtdiLibrary);
    if (devices > 0) {
        if (!USBDevNam.isEmpty()) {
            if (!UsbActive) OpenUsb();
            if (UsbActive) TQWCentralCode = static_cast<int16_t>(QueryStatus(0));
        }
        if (!UsbActive) {
            QString list = kUsbDeviceDescriptions;
            const int r = FindUsbDevice(list);
            // Several units are left for the interface dialog to choose from.
            if (r >= 0 && r < kSeveralMatches) {
                USBDevNam = list;
                USBIndex = static_cast<int16_t>(r);
                if (OpenUsb()) {
                    TQWCentralCode = static_cast<int16_t>(QueryStatus(0));
                    if (TQWCentralCode >= 0)
                        LinkUser().ShowMessage(LinkText::InterfaceFound.arg(list), kFoundTicks);
                }
                LinkSleep(kFoundPauseMs);
            }
        }
    }
    if (UsbActive) ESInfo.InterfaceFound = true;
}

int TCommConF::SendUsbFrame(QByteArrayView frame) {
    const int n = static_cast<int>(frame.size());
    FtdiGetModemStatus();
    if (usbGone()) return -3;
    if (!ctsOn()) {
        LinkSleep(20);
        TLinkDeadline deadline(kCtsWaitDays);
        for (;;) {
            FtdiGetModemStatus();
            if (usbGone()) return -3;
            if (ctsOn()) break;
            if (deadline.Passed()) return -3;
            LinkSleep(kCtsPollMs);
        }
    }
    const int written = FtdiWrite(reinterpret_cast<const uint8_t*>(frame.data()), n);
    usbGone();
    return written == n ? n : -23;
}
