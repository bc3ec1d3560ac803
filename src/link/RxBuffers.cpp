// Cutting frames out of the USB stream and entries out of the LAN buffer, with resynchronisation
// on the start byte and nothing read beyond what the buffer holds.
#include "link/RxBuffers.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstring>

#include "link/Frames.h"

namespace {
// Drops the bytes before the first start byte; all of them when there is none.
int resync(uint8_t* buf, int& count) {
    if (count == 0 || buf[0] == kFrameStart) return 0;
    const void* hit = std::memchr(buf, kFrameStart, static_cast<size_t>(count));
    const int drop = hit ? static_cast<int>(static_cast<const uint8_t*>(hit) - buf) : count;
    std::memmove(buf, buf + drop, static_cast<size_t>(count - drop));
    count -= drop;
    return drop;
}
}  // namespace

int TUsbRxBuffer::Append(std::span<const uint8_t> bytes) {
    const int n = std::min<int>(static_cast<int>(bytes.size()), kSize - count_);
    std::memcpy(buf_.data() + count_, bytes.data(), static_cast<size_t>(n));
    count_ += n;
    return n;
}

void TUsbRxBuffer::dropFront(int n) {
    std::memmove(buf_.data(), buf_.data() + n, static_cast<size_t>(count_ - n));
    count_ -= n;
}

int TUsbRxBuffer::Cut(std::span<uint8_t> out, TCutReport& report, bool quiet, bool silent) {
    if (count_ < kMinHeld) return -1;
    // A frame the unit cannot send proves nothing, also where it lies inside another.
    const auto sumOf = [](QByteArrayView frame) {
        const int L = static_cast<uint8_t>(frame[1]);
        return L < kMinLength || L >= kMaxLength ? TFrameSum::Fails : PlainFrameSum(frame);
    };
    for (;;) {
        report.noiseDropped += resync(buf_.data(), count_);
        if (count_ < 2 || buf_[0] != kFrameStart) return -1;
        const int L = buf_[1];
        if (L < kMinLength || L >= kMaxLength) {
            // No frame has this length: the start byte was noise. Only it goes, and the search
            // goes on behind it, where the next frame may already wait (a length byte of 1 would
            // otherwise take the next frame's start byte as its body).
            report.oversize = true;
            report.badLength = L;
            dropFront(1);
            continue;
        }
        if (count_ < L + 2) {
            if (!silent) return -1;
            // The line has been silent for longer than any frame takes: this one will not
            // complete, its start byte was stray, and the frames it reached into are cut now
            // rather than held until the unit sends again (or lost when it goes).
            dropFront(1);
            ++report.noiseDropped;
            continue;
        }
        const QByteArrayView held(buf_.data(), count_);
        switch (JudgeFrame(held, L + 2, quiet, sumOf)) {
            case TFrameVerdict::Wait:
                return -1;
            case TFrameVerdict::Stray:
                // An unchecked frame that is no frame: its start byte was stray, and the bytes
                // it had taken are searched again.
                dropFront(1);
                ++report.noiseDropped;
                continue;
            case TFrameVerdict::Failed:
                // Delivered as failed, but only its start byte is spent: a stray start byte
                // makes a "frame" of the good frames behind it, which the next cut finds again.
                // What comes before the next start byte is noise and goes now, not as stale
                // bytes later.
                std::memcpy(out.data(), buf_.data() + 2,
                            static_cast<size_t>(std::min<int>(L, out.size())));
                dropFront(1);
                report.noiseDropped += resync(buf_.data(), count_);
                return L;
            case TFrameVerdict::Take:
                break;
        }
        std::memcpy(out.data(), buf_.data() + 2, static_cast<size_t>(std::min<int>(L, out.size())));
        dropFront(L + 2);
        // A few bytes after a frame are the rest of something broken, not the start of the next.
        if (count_ >= 1 && count_ <= kTailDrop) {
            report.tailDropped += count_;
            count_ = 0;
        }
        return L;
    }
}

void TLanRxBuffer::purge() {
    head_ = 0;
    count_ = 0;
    entries_ = 0;
}

void TLanRxBuffer::takeFront(int bytes) {
    head_ += bytes;
    count_ -= bytes;
    if (entries_ > 0) --entries_;
    if (count_ == 0) purge();
}

void TLanRxBuffer::makeRoom(int bytes) {
    const auto size = static_cast<int>(buf_.size());
    if (head_ + count_ + bytes <= size) return;
    // Taken entries leave room at the front; the held ones move there at once.
    if (head_ > 0) {
        std::memmove(buf_.data(), buf_.data() + head_, static_cast<size_t>(count_));
        head_ = 0;
    }
    // Doubling keeps the moves to a share of what was appended.
    if (count_ + bytes > size / 2 && size < kSize)
        buf_.resize(
            static_cast<size_t>(std::min(kSize, std::max({size * 2, count_ + bytes, 8192}))));
}

bool TLanRxBuffer::AppendFrame(int sourceId, QByteArrayView frameBody) {
    const int L = static_cast<int>(frameBody.size());
    // The entry's length byte must say how long it is, or its tail is read as further entries;
    // and what the reader would not deliver is not stored.
    if (L < kMinLength || L > kMaxLength) return false;
    QMutexLocker lock(&lock_);
    if (count_ + L + kEntryExtra > kSize) {
        // The GUI thread has fallen behind: what it has not taken goes, and it is told so.
        overflowDropped_ += count_;
        overflowEntries_ += entries_;
        purge();
    }
    makeRoom(L + kEntryExtra);
    uint8_t* e = buf_.data() + head_ + count_;
    e[0] = kFrameStart;
    e[1] = static_cast<uint8_t>(L);
    e[2] = static_cast<uint8_t>(sourceId >> 8);
    e[3] = static_cast<uint8_t>(sourceId);
    // The frame type is carried by the source id; the checksum and payload follow.
    std::memcpy(e + 4, frameBody.data() + 1, static_cast<size_t>(L - 1));
    e[L + 3] = 0;
    e[L + 4] = 0;
    count_ += L + kEntryExtra;
    ++entries_;
    return true;
}

int TLanRxBuffer::Take(std::span<uint8_t> out, int& sourceId, TCutReport& report, bool& beep) {
    QMutexLocker lock(&lock_);
    beep = false;
    report.overflowDropped += overflowDropped_;
    report.overflowEntries += overflowEntries_;
    overflowDropped_ = 0;
    overflowEntries_ = 0;
    if (count_ <= 5) return -1;
    const uint8_t* b = buf_.data() + head_;
    if (b[0] != kFrameStart) {
        // Bytes before the next start byte go; taking from the front costs no move.
        const void* hit = std::memchr(b, kFrameStart, static_cast<size_t>(count_));
        const int drop = hit ? static_cast<int>(static_cast<const uint8_t*>(hit) - b) : count_;
        report.noiseDropped += drop;
        head_ += drop;
        count_ -= drop;
        b += drop;
    }
    while (count_ >= 2 && b[0] == kFrameStart && b[1] + kEntryExtra <= count_) {
        const int L = b[1];
        const int entry = L + kEntryExtra;
        if (L < kMinLength || L > kMaxLength || L > static_cast<int>(out.size())) {
            // Entries are stored whole, so this one's end is known: it alone goes.
            report.oversize = true;
            report.badLength = L;
            beep = true;
            takeFront(entry);
            b = buf_.data() + head_;
            continue;
        }
        sourceId = b[2] << 8 | b[3];
        std::memcpy(out.data(), b + 3, static_cast<size_t>(L));
        takeFront(entry);
        if (count_ >= 1 && count_ <= kTailDrop) {
            report.tailDropped += count_;
            purge();
        }
        return L;
    }
    // An entry that claims more than the buffer holds: nothing of it can be trusted.
    if (count_ > 0) {
        beep = true;
        report.noiseDropped += count_;
    }
    purge();
    return -1;
}

bool TLanRxBuffer::Empty() const {
    QMutexLocker lock(&lock_);
    return count_ == 0;
}

int TLanRxBuffer::Count() const {
    QMutexLocker lock(&lock_);
    return count_;
}

void TLanRxBuffer::Clear() {
    QMutexLocker lock(&lock_);
    purge();
}
