// The reassembly buffers of the receive side: the USB byte stream, cut into frames on the GUI
// thread, and the LAN buffer of whole entries that the LAN connection threads fill.
#pragma once

#include <QByteArrayView>
#include <QMutex>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Why bytes were dropped while cutting a frame; the transport logs and beeps for them.
struct TCutReport {
    int noiseDropped = 0;     // bytes before a start byte, or a buffer without one
    int tailDropped = 0;      // 1 to the limit bytes left after a frame
    bool oversize = false;    // a length byte outside what the source can send: that frame goes
    int badLength = 0;        // that length byte
    int overflowDropped = 0;  // bytes of entries thrown away because the buffer was full
    int overflowEntries = 0;  // the telegrams among them (LAN entries)
};

// The USB stream: 2048 bytes, cut frame by frame. Bytes before a start byte are dropped, a frame
// is cut only when it is complete. A length byte below 2, or of 20 or more, cannot be a frame: its
// start byte is dropped at once and the search goes on, so that the frames behind it are still
// cut. A frame whose checksum fails is delivered (the parse reports it) with only its start byte
// spent.
class TUsbRxBuffer {
public:
    static constexpr int kSize = 2048;
    static constexpr int kAppendBelow = 1921;  // more is read only while fewer bytes are held
    static constexpr int kOverflow = 2032;     // queue + held bytes from here purge everything
    static constexpr int kMinLength = 2;       // a length byte below this is impossible
    static constexpr int kMaxLength = 20;      // a length byte from here is impossible on USB
    static constexpr int kTailDrop = 11;       // up to this many bytes after a frame are dropped
    static constexpr int kMinHeld = 6;         // fewer held bytes are never cut

    int Count() const { return count_; }
    void Clear() { count_ = 0; }
    // Appends as much as fits; the number of bytes taken.
    int Append(std::span<const uint8_t> bytes);
    // Cuts the next frame: copies its L bytes after the length byte to `out` (room for 255) and
    // answers L, or -1 when no whole frame is held (or the stream was purged, see the report).
    // An unchecked frame (checksum byte 0) counts only where a frame boundary follows it (see
    // JudgeFrame); `quiet` says that no more bytes are on their way, so that one at the end of
    // the held bytes is cut. `silent` says the line has been quiet for longer than any frame
    // takes to arrive: a frame still incomplete then began at a stray start byte, which alone
    // goes, and the bytes behind it are cut.
    int Cut(std::span<uint8_t> out, TCutReport& report, bool quiet = true, bool silent = false);

private:
    void dropFront(int n);
    std::array<uint8_t, kSize> buf_{};
    int count_ = 0;
};

// The LAN buffer: entries 0x81, L, source id (high, low), checksum, payload (L - 2 bytes) and two
// spare bytes, L + 5 bytes in all. Only entries the reader delivers are stored (L from
// kMinLength to kMaxLength), so one frame never costs the entries behind it. One mutex guards it
// for the connection threads that append and the GUI thread that takes entries. It grows as a burst
// from many units needs, up to a bound that a run can drain before the units' next burst.
class TLanRxBuffer {
public:
    static constexpr int kSize = 1 << 20;  // bytes held at most: some 65,000 entries
    static constexpr int kMinLength = 3;
    static constexpr int kMaxLength = 20;  // the longest frame a LAN unit may send, unscrambled
    static constexpr int kTailDrop = 7;
    static constexpr int kEntryExtra = 5;
    // A rest of up to kTailDrop bytes after an entry is dropped: it must never be a whole entry.
    static_assert(kMinLength + kEntryExtra > kTailDrop);

    // Appends one entry for a frame of length byte L from `sourceId`; `frameBody` holds the L
    // bytes after the length byte (type, checksum, payload). A buffer that would overflow is
    // emptied first. False, storing nothing, for a body shorter than kMinLength or longer than
    // kMaxLength bytes: the reader would not deliver it.
    bool AppendFrame(int sourceId, QByteArrayView frameBody);
    // Takes the next entry: copies the source id's low byte, the checksum and the payload (L
    // bytes) to `out` and answers L with `sourceId` set; -1 when nothing whole is held. An entry
    // of a length the reader cannot deliver (or `out` cannot hold) is skipped alone and reported;
    // a broken buffer is emptied. `beep` tells the caller to sound the error.
    int Take(std::span<uint8_t> out, int& sourceId, TCutReport& report, bool& beep);
    bool Empty() const;
    int Count() const;
    void Clear();
    // The lock, for the LAN server's table of connections which shares it.
    QMutex& Lock() { return lock_; }

private:
    void makeRoom(int bytes);
    void takeFront(int bytes);  // one entry of `bytes` taken from the front
    void purge();

    mutable QMutex lock_;
    std::vector<uint8_t> buf_;  // the held bytes are buf_[head_] to buf_[head_ + count_ - 1]
    int head_ = 0;
    int count_ = 0;
    int entries_ = 0;  // entries held, for the count of a loss
    // Entries thrown away by a full buffer and not yet reported by Take, and their bytes.
    int overflowDropped_ = 0;
    int overflowEntries_ = 0;
};
