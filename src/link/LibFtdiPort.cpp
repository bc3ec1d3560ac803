// The USB chip of the central unit on libftdi1: devices are listed by FTDI's vendor id and told
// apart by their product description, as the unit models carry them.
#include <libftdi1/ftdi.h>

#include <QElapsedTimer>
#include <QThread>
#include <vector>

#include "link/FtdiPort.h"

namespace {

constexpr int kReadTimeoutMs = 100;  // one bulk read; the chip answers every latency period

class TLibFtdiPort final : public TFtdiPort {
public:
    TLibFtdiPort() : ctx_(ftdi_new()) {
        if (ctx_) ctx_->usb_read_timeout = kReadTimeoutMs;
    }
    ~TLibFtdiPort() override {
        if (!ctx_) return;
        if (open_) ftdi_usb_close(ctx_);
        ftdi_free(ctx_);
    }

    int DeviceCount(int& count) override {
        count = 0;
        std::vector<QString> names;
        const int st = list(names);
        count = static_cast<int>(names.size());
        return st;
    }

    int DeviceDescription(int index, QString& description) override {
        std::vector<QString> names;
        const int st = list(names);
        if (st != kFtOk) return st;
        if (index < 0 || index >= static_cast<int>(names.size())) return kFtDeviceNotFound;
        description = names[index];
        return kFtOk;
    }

    int Open(const QString& description, int preferredIndex) override {
        if (!ctx_) return kFtInsufficientResources;
        if (open_) return kFtOk;
        ftdi_device_list* devs = nullptr;
        const int n = ftdi_usb_find_all(ctx_, &devs, 0, 0);
        if (n < 0) return kFtIoError;
        libusb_device* chosen = nullptr;
        int i = 0;
        for (ftdi_device_list* d = devs; d; d = d->next, ++i) {
            if (describe(d->dev) != description) continue;
            if (!chosen || i == preferredIndex) chosen = d->dev;
        }
        int st = kFtDeviceNotFound;
        if (chosen) st = ftdi_usb_open_dev(ctx_, chosen) == 0 ? kFtOk : kFtIoError;
        ftdi_list_free(&devs);
        open_ = st == kFtOk;
        return st;
    }

    int Close() override {
        if (!open_) return kFtInvalidHandle;
        open_ = false;
        return ftdi_usb_close(ctx_) == 0 ? kFtOk : kFtIoError;
    }
    int Reset() override { return call(ftdi_usb_reset(ctx_)); }
    int PurgeRx() override { return call(ftdi_tciflush(ctx_)); }
    int PurgeTx() override { return call(ftdi_tcoflush(ctx_)); }
    int SetBaudRate(int baud) override {
        if (!open_) return kFtInvalidHandle;
        const int r = ftdi_set_baudrate(ctx_, baud);
        return r == -1 ? kFtInvalidParameter : call(r);
    }
    int SetDataCharacteristics(int wordLength, int stopBits, int parity) override {
        if (!open_) return kFtInvalidHandle;
        if ((wordLength != 7 && wordLength != 8) || stopBits < 0 || stopBits > 2 || parity < 0 ||
            parity > 4)
            return kFtInvalidParameter;
        return call(ftdi_set_line_property(ctx_, static_cast<ftdi_bits_type>(wordLength),
                                           static_cast<ftdi_stopbits_type>(stopBits),
                                           static_cast<ftdi_parity_type>(parity)));
    }
    int SetFlowControl(int mode, uint8_t xon, uint8_t xoff) override {
        if (!open_) return kFtInvalidHandle;
        if (mode == 0x400) return call(ftdi_setflowctrl_xonxoff(ctx_, xon, xoff));
        return call(ftdi_setflowctrl(ctx_, mode));
    }
    int GetModemStatus(uint32_t& status) override {
        if (!open_) return kFtInvalidHandle;
        unsigned short s = 0;
        const int st = call(ftdi_poll_modem_status(ctx_, &s));
        if (st == kFtOk) status = s & 0xFF;  // the line bits: CTS 0x10, DSR 0x20, RI 0x40, DCD 0x80
        return st;
    }
    int Read(uint8_t* buffer, int max, int timeoutMs, int& got) override {
        got = 0;
        if (!open_) return kFtInvalidHandle;
        QElapsedTimer t;
        t.start();
        for (;;) {
            const int r = ftdi_read_data(ctx_, buffer, max);
            if (r < 0) return kFtIoError;
            if (r > 0) {
                got = r;
                return kFtOk;
            }
            if (t.elapsed() >= timeoutMs) return kFtOk;
            QThread::msleep(2);
        }
    }
    int Write(const uint8_t* buffer, int count, int& written) override {
        written = 0;
        if (!open_) return kFtInvalidHandle;
        const int r = ftdi_write_data(ctx_, buffer, count);
        if (r < 0) return kFtIoError;
        written = r;
        return kFtOk;
    }

private:
    int call(int result) const {
        if (!open_) return kFtInvalidHandle;
        return result == 0 ? kFtOk : kFtIoError;
    }

    QString describe(libusb_device* dev) {
        char desc[128] = {};
        if (ftdi_usb_get_strings(ctx_, dev, nullptr, 0, desc, sizeof desc, nullptr, 0) < 0)
            return {};
        return QString::fromLatin1(desc);
    }

    int list(std::vector<QString>& names) {
        if (!ctx_) return kFtInsufficientResources;
        ftdi_device_list* devs = nullptr;
        const int n = ftdi_usb_find_all(ctx_, &devs, 0, 0);
        if (n < 0) return kFtIoError;
        for (ftdi_device_list* d = devs; d; d = d->next) names.push_back(describe(d->dev));
        ftdi_list_free(&devs);
        return kFtOk;
    }

    ftdi_context* ctx_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<TFtdiPort> CreateLibFtdiPort() {
    return std::make_unique<TLibFtdiPort>();
}
