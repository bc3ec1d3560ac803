// The USB chip of the central unit on libftdi1: devices are listed by FTDI's vendor id and told
// apart by their product description, as the unit models carry them.
#include <libftdi1/ftdi.h>

#include <QElapsedTimer>
#include <QThread>
#include <mutex>
#include <vector>

#include "link/FtdiPort.h"

namespace {

constexpr int kReadTimeoutMs = 100;  // one bulk read; the chip answers every latency period

// The reader thread reads while the GUI thread writes, polls the modem lines and purges. One
// libftdi context is not safe for that (a purge resets the read buffer that a read is copying
// from), so every call on the context holds the lock; a read holds it for one bulk transfer only.
class TLibFtdiPort final : public TFtdiPort {
public:
    TLibFtdiPort() : ctx_(ftdi_new()) {
        if (ctx_) ctx_->usb_read_timeout = kReadTimeoutMs;
    }
    ~TLibFtdiPort() override {
        std::lock_guard lock(lock_);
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
        std::lock_guard lock(lock_);
        if (!ctx_) return kFtInsufficientResources;
        if (open_) return kFtOk;
        ftdi_device_list* devs = nullptr;
        const int n = ftdi_usb_find_all(ctx_, &devs, 0, 0);
        if (n < 0) return kFtIoError;
        libusb_device* chosen = nullptr;
        int i = 0;
        for (ftdi_device_list* d = devs; d; d = d->next, ++i) {
            if (describe(ctx_, d->dev) != description) continue;
            if (!chosen || i == preferredIndex) chosen = d->dev;
        }
        int st = kFtDeviceNotFound;
        if (chosen) st = ftdi_usb_open_dev(ctx_, chosen) == 0 ? kFtOk : kFtIoError;
        ftdi_list_free(&devs);
        open_ = st == kFtOk;
        return st;
    }

    int Close() override {
        std::lock_guard lock(lock_);
        if (!open_) return kFtInvalidHandle;
        open_ = false;
        return ftdi_usb_close(ctx_) == 0 ? kFtOk : kFtIoError;
    }
    int Reset() override { return callOpen(ftdi_usb_reset); }
    int PurgeRx() override { return callOpen(ftdi_tciflush); }
    int PurgeTx() override { return callOpen(ftdi_tcoflush); }
    int SetBaudRate(int baud) override {
        std::lock_guard lock(lock_);
        if (!open_) return kFtInvalidHandle;
        const int r = ftdi_set_baudrate(ctx_, baud);
        return r == -1 ? kFtInvalidParameter : call(r);
    }
    int SetDataCharacteristics(int wordLength, int stopBits, int parity) override {
        std::lock_guard lock(lock_);
        if (!open_) return kFtInvalidHandle;
        if ((wordLength != 7 && wordLength != 8) || stopBits < 0 || stopBits > 2 || parity < 0 ||
            parity > 4)
            return kFtInvalidParameter;
        return call(ftdi_set_line_property(ctx_, static_cast<ftdi_bits_type>(wordLength),
                                           static_cast<ftdi_stopbits_type>(stopBits),
                                           static_cast<ftdi_parity_type>(parity)));
    }
    int SetFlowControl(int mode, uint8_t xon, uint8_t xoff) override {
        std::lock_guard lock(lock_);
        if (!open_) return kFtInvalidHandle;
        if (mode == 0x400) return call(ftdi_setflowctrl_xonxoff(ctx_, xon, xoff));
        return call(ftdi_setflowctrl(ctx_, mode));
    }
    int GetModemStatus(uint32_t& status) override {
        std::lock_guard lock(lock_);
        if (!open_) return kFtInvalidHandle;
        unsigned short s = 0;
        const int st = call(ftdi_poll_modem_status(ctx_, &s));
        if (st == kFtOk) status = s & 0xFF;  // the line bits: CTS 0x10, DSR 0x20, RI 0x40, DCD 0x80
        return st;
    }
    int Read(uint8_t* buffer, int max, int timeoutMs, int& got) override {
        got = 0;
        QElapsedTimer t;
        t.start();
        for (;;) {
            int r = 0;
            {
                std::lock_guard lock(lock_);
                if (!open_) return kFtInvalidHandle;
                r = ftdi_read_data(ctx_, buffer, max);
            }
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
        std::lock_guard lock(lock_);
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

    static QString describe(ftdi_context* ctx, libusb_device* dev) {
        char desc[128] = {};
        if (ftdi_usb_get_strings(ctx, dev, nullptr, 0, desc, sizeof desc, nullptr, 0) < 0)
            return {};
        return QString::fromLatin1(desc);
    }

    // Reading a device's strings opens and closes the context's device handle, so the list is
    // made on a context of its own: the open unit's handle is never touched by it.
    static int list(std::vector<QString>& names) {
        ftdi_context* c = ftdi_new();
        if (!c) return kFtInsufficientResources;
        ftdi_device_list* devs = nullptr;
        const int n = ftdi_usb_find_all(c, &devs, 0, 0);
        if (n >= 0) {
            for (ftdi_device_list* d = devs; d; d = d->next) names.push_back(describe(c, d->dev));
            ftdi_list_free(&devs);
        }
        ftdi_free(c);
        return n < 0 ? kFtIoError : kFtOk;
    }

    int callOpen(int (*fn)(ftdi_context*)) {
        std::lock_guard lock(lock_);
        if (!open_) return kFtInvalidHandle;
        return call(fn(ctx_));
    }

    std::mutex lock_;
    ftdi_context* ctx_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<TFtdiPort> CreateLibFtdiPort() {
    return std::make_unique<TLibFtdiPort>();
}
