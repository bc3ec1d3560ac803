// The telegram frame: the bytes of every frame build and unit request, the decoding of received
// frames by source, the USB and LAN reassembly buffers, and a seeded fuzz over damaged streams.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include "LinkTestSupport.h"
#include "link/Frames.h"
#include "link/RxBuffers.h"

namespace {

TDeviceAddress addr(int type, std::initializer_list<int> bytes) {
    TDeviceAddress a;
    a.Type = type;
    int i = 0;
    for (int b : bytes) a.Bytes[i++] = static_cast<uint8_t>(b);
    a.Count = i;
    return a;
}

struct FrameCase {
    const char* what;
    int type;
    std::initializer_list<int> address;
    int kind;
    int len;
    const char* data;
    const char* frame;  // empty: nothing is built
};

TEST(TelegramFrame, EveryBuildGivesItsBytes) {
    const FrameCase cases[] = {
        {"status request to the local unit", 201, {5}, 900, 5, "07", "81 05 C9 0D 05 01 07"},
        {"same request to LAN unit 2", 3002, {5}, 900, 5, "07", "81 05 C9 0D 05 01 07"},
        {"same request as radio", 4, {5}, 900, 5, "07", "81 05 04 0D 05 01 07"},
        {"minute clock, kind 1", 201, {2}, 1, 6, "1F 00", "81 06 C9 22 02 01 1F 00"},
        {"switch on sends 0x11",
         4,
         {0x11, 0x22, 0x33},
         201,
         6,
         "01 05",
         "81 0A 04 80 02 01 01 11 22 33 11 05"},
        {"switch with another byte",
         4,
         {0x11, 0x22, 0x33},
         201,
         6,
         "02 05",
         "81 0A 04 71 02 01 01 11 22 33 02 05"},
        {"awning repeats d3",
         4,
         {0x11, 0x22},
         565,
         10,
         "A1 A2 A3 A4 A5 A6",
         "81 0E 04 B3 02 01 04 11 22 A1 A2 A3 A4 A4 A5 A6"},
        {"thermostat 301", 4, {0x03, 0x05}, 301, 6, "41 2C", "81 09 04 FB 02 01 83 03 05 41 2C"},
        {"thermostat 302", 4, {0x03, 0x05}, 302, 6, "41 2C", "81 09 04 7B 02 01 03 03 05 41 2C"},
        {"alarm dialer", 4, {0x10}, 711, 5, "02", "81 0A 04 01 02 01 08 79 10 00 E2 8B"},
        {"missing data bytes are 0",
         4,
         {1, 2, 3},
         250,
         6,
         "",
         "81 0A 04 0A 02 01 01 01 02 03 00 00"},
        {"kind outside the table", 4, {1, 2, 3}, 999, 6, "01 02", ""},
        {"length below 1", 201, {2}, 900, 0, "1F", ""},
        // Below 4 the frame is as long as the table says: the fixed bytes are cut off.
        {"unit frame of length 3", 201, {5}, 900, 3, "07", "81 03 C9 05 05"},
        {"radio frame of length 2", 4, {0x11, 0x22, 0x33}, 250, 2, "07", "81 06 04 15 02 01 01 11"},
    };
    for (const FrameCase& c : cases) {
        const QByteArray data = hex(c.data);
        const QByteArray f = BuildTelegramFrame(
            addr(c.type, c.address), c.kind, c.len,
            std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        EXPECT_EQ(hexOf(f), hexOf(hex(c.frame))) << c.what;
    }
}

// Whatever the length argument, a frame's length byte tells exactly how many bytes follow it, and
// the frame has the table's length; a length that the byte cannot hold builds nothing.
TEST(TelegramFrame, LengthByteMatchesTheFrameForAnyLength) {
    struct Build {
        int kind;
        int extra;  // L = n + extra
    };
    const Build builds[] = {{900, 0}, {250, 4}, {201, 4}, {565, 4}, {301, 3}, {302, 3}, {711, 5}};
    const QByteArray data(300, '\x5A');
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    for (const Build& b : builds) {
        for (int n = 1; n <= 300; ++n) {
            const QByteArray f = BuildTelegramFrame(addr(4, {1, 2, 3}), b.kind, n, bytes);
            SCOPED_TRACE(testing::Message() << "kind " << b.kind << ", n " << n);
            if (n + b.extra > 255) {
                ASSERT_TRUE(f.isEmpty());
                continue;
            }
            ASSERT_EQ(f.size(), n + b.extra + 2);
            ASSERT_EQ(static_cast<uint8_t>(f[1]), n + b.extra);
            if (f.size() > 4) {
                ASSERT_EQ(static_cast<uint8_t>(f[3]), FrameChecksum(QByteArrayView(f).sliced(4)));
            }
        }
    }
}

TEST(TelegramFrame, UnitRequests) {
    EXPECT_EQ(hexOf(BuildUnitCommandFrame(kCmdCreditQuery)), "81 05 04 4F C9 01 85");
    EXPECT_EQ(hexOf(BuildUnitCommandFrame(kCmdStart)), "81 06 04 62 C9 01 96 02");
    EXPECT_EQ(hexOf(BuildEepromReadFrame(0x10, 1)), "81 08 04 A9 C9 01 84 4A 10 01");
    const uint8_t d[] = {0x07, 0x08};
    // Before firmware 121 the fixed key guards the write, from 121 on the unit's own key.
    EXPECT_EQ(hexOf(BuildEepromWriteFrame(0x20, d, 120, 0x3C)),
              "81 0A 04 20 C9 01 83 A2 20 02 07 08");
    EXPECT_EQ(hexOf(BuildEepromWriteFrame(0x20, d, 121, 0x3C)),
              "81 0A 04 B9 C9 01 83 3B 20 02 07 08");
    // 2024-03-02 was a Saturday.
    const auto dt = DateTimeTelegramData(EncodeDate(2024, 3, 2) + EncodeTime(13, 4, 5));
    EXPECT_EQ(hexOf(QByteArrayView(reinterpret_cast<const char*>(dt.data()), 8)),
              "20 18 03 02 0D 04 05 06");
}

TEST(TelegramFrame, FirmwareVersionAndInterfaces) {
    const std::pair<int, int> versions[] = {{57, 750}, {121, 121}, {123, 321},
                                            {5, 500},  {12, 12},   {0, 0}};
    for (auto [b, v] : versions) EXPECT_EQ(FirmwareVersionFromByte(b), v) << b;
    const std::pair<int, std::optional<int>> ifaces[] = {
        {4, 0},     {201, 0},   {71, 0},   {1000, 0},  {1001, 1},  {1016, 16},
        {1017, {}}, {1020, {}}, {3002, 2}, {3016, 16}, {3017, {}}, {2500, {}},
    };
    for (auto [type, iface] : ifaces) EXPECT_EQ(InterfaceOfType(type), iface) << type;
}

// Radio telegrams come and go through the local unit (4) and the LAN units' range 1001 to 2000.
TEST(TelegramFrame, RadioTypesEndAt2000) {
    const std::pair<int, bool> types[] = {{4, true},     {201, false},  {1000, false},
                                          {1001, true},  {2000, true},  {2001, false},
                                          {3001, false}, {4000, false}, {0, false}};
    for (auto [type, radio] : types) EXPECT_EQ(IsRadioType(type), radio) << type;
    // A radio telegram from the last type of the range is taken apart as one.
    const QByteArray body = hex("04 00 01 01 A0 01 12 34 56 00 11");
    EXPECT_EQ(ParseFrame(2000, body).Source.Count, 3);
    EXPECT_EQ(ParseFrame(2001, body).Source.Count, 1);
}

struct ParseCase {
    const char* what;
    int sourceId;
    const char* body;  // the bytes after the length byte
    int result;
    int routingType, routingByte;
    int sourceType, sourceCount;
    const char* sourceBytes;
    int kind, family;
    const char* payload;
};

TEST(FrameParser, DecodesBySource) {
    const ParseCase cases[] = {
        {"switch sender, command byte masked", 0, "04 55 01 01 05 01 11 22 33 00 E7", 11, 4, 1, 4,
         3, "11 22 33 00", 1, 1, "05 07"},
        {"level sensor LVM7", 0, "04 0C 01 01 05 01 A5 CE AA 00 E7", 11, 4, 1, 4, 3, "A5 CE AA 00",
         1, 801, "05 E7"},
        {"thermostat: two-byte address", 0, "04 00 01 09 20 01 03 05 07 09 0A 0B", 12, 4, 1, 4, 3,
         "03 05 00 00", 1, 9, "20 07 0A 0B"},
        {"thermostat with battery bit", 0, "04 00 01 49 20 01 03 05 07 09 0A 0B", 12, 4, 1, 4, 3,
         "03 05 00 00", 1, 0x49, "20 07 0A 0B"},
        {"family 0x29 reads as a thermostat", 0, "04 00 01 29 20 01 03 05 07 09 0A 0B", 12, 4, 1, 4,
         3, "03 05 00 00", 1, 0x29, "20 07 0A 0B"},
        {"thermostat report 0x83", 0, "04 00 83 09 20 01 03 05 07 09 0A 0B", 12, 4, 1, 4, 3,
         "03 05 00 00", 0x83, 9, "20 07 09 0A"},
        {"KWD sensor", 0, "04 00 40 23 10 01 41 42 43 44 45", 11, 4, 1, 4, 4, "FF FF FF 00", 0x40,
         0x23, "41 42 43 44 45"},
        {"residual-current channel", 0, "04 00 40 27 10 01 41 42 43 44 45", 11, 4, 1, 4, 4,
         "FF FF FF 02", 0x40, 0x27, "41 42 43 44 45"},
        {"no payload for kind 0x40", 0, "04 00 40 01 10 01 41 42 43 44 45", 11, 4, 1, 4, 3,
         "41 42 43 00", 0x40, 1, ""},
        {"status reply of the local unit", 0, "C9 00 01 02 1F 01 39 00 00 2A 00 77", 12, 201, 1,
         201, 1, "02 00 00 00", 0, 0, "1F 01 39 00 00 2A 00 77"},
        {"status reply of LAN unit 2", 3002, "BA 00 01 02 1F 04 39 00 00 2A 00 77", 12, 3002, 1,
         3002, 1, "02 00 00 00", 0, 0, "1F 04 39 00 00 2A 00 77"},
        {"radio through LAN unit 3", 1003, "EB 00 01 01 05 01 11 22 33 00 07", 11, 1003, 1, 1003, 3,
         "11 22 33 00", 1, 1, "05 07"},
        {"wrong checksum", 0, "04 55 01 01 05 01 11 22 33 00 07", -2, 4, 1, 4, 3, "11 22 33 00", 1,
         1, "05 07"},
        {"unknown source: no decoding", 0, "33 00 01 02 03", 5, 0x33, 0, 0x33, 0, "00 00 00 00", 0,
         0, ""},
        {"frame cut short decodes from zeros", 0, "04 00 01", 3, 4, 0, 4, 3, "00 00 00 00", 1, 0,
         "00"},
    };
    for (const ParseCase& c : cases) {
        const TReceivedTelegram t = ParseFrame(c.sourceId, hex(c.body));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.Result, c.result);
        EXPECT_EQ(t.Routing.Type, c.routingType);
        EXPECT_EQ(t.Routing.Bytes[0], c.routingByte);
        EXPECT_EQ(t.Source.Type, c.sourceType);
        EXPECT_EQ(t.Source.Count, c.sourceCount);
        EXPECT_EQ(hexOf(QByteArrayView(reinterpret_cast<const char*>(t.Source.Bytes.data()), 4)),
                  hexOf(hex(c.sourceBytes)));
        EXPECT_EQ(t.KindByte, c.kind);
        EXPECT_EQ(t.FamilyCode, c.family);
        EXPECT_EQ(
            hexOf(QByteArrayView(reinterpret_cast<const char*>(t.Payload.data()), t.PayloadLen)),
            hexOf(hex(c.payload)));
    }
}

// Feeds `stream` to the USB buffer in the given chunk sizes and collects every cut frame body.
QList<QByteArray> cutAll(TUsbRxBuffer& buf, const QByteArray& stream, int chunk,
                         TCutReport& report) {
    QList<QByteArray> frames;
    std::array<uint8_t, 256> out{};
    int pos = 0;
    while (pos < stream.size()) {
        const int n = std::min<int>(chunk, stream.size() - pos);
        pos += buf.Append(std::span(reinterpret_cast<const uint8_t*>(stream.data()) + pos, n));
        for (int L; (L = buf.Cut(out, report)) >= 0;)
            frames << QByteArray(reinterpret_cast<const char*>(out.data()), L);
    }
    return frames;
}

TEST(UsbStream, CutsResynchronisesAndDrops) {
    struct Case {
        const char* what;
        const char* stream;
        const char* frames;  // bodies joined by "|"
        int noise, tail;
        bool oversize;
    };
    const Case cases[] = {
        {"noise before a frame", "00 81 06 04 00 01 02 03 04", "04 00 01 02 03 04", 1, 0, false},
        {"frame and 5 bytes of the next", "81 05 C9 00 01 02 03 81 06 04 00 01", "C9 00 01 02 03",
         0, 5, false},
        {"two whole frames", "81 05 C9 00 01 02 03 81 0D 04 00 01 02 03 04 05 06 07 08 09 0A 0B",
         "C9 00 01 02 03|04 00 01 02 03 04 05 06 07 08 09 0A 0B", 0, 0, false},
        {"no start byte at all", "01 02 03 04 05 06 07", "", 7, 0, false},
        {"length 20 drops only its start byte", "81 14 81 06 04 00 01 02 03 04",
         "04 00 01 02 03 04", 1, 0, true},
        {"length 255 before two frames",
         "81 FF 81 05 C9 00 01 02 03 81 0D 04 00 01 02 03 04 05 06 07 08 09 0A 0B",
         "C9 00 01 02 03|04 00 01 02 03 04 05 06 07 08 09 0A 0B", 1, 0, true},
        {"length 20 and nothing after it", "81 14 04 00 01 02 03 04 05 06 07 08 09 0A 0B 0C", "",
         15, 0, true},
        {"cut-off end waits", "81 0A 04 00 01 02", "", 0, 0, false},
        // The stray frame's checksum (05) fails: it is delivered as such, and only its start
        // byte is spent, so the two frames it overlaps are cut after it.
        {"stray start byte and length 6 before two frames",
         "81 06 81 05 C9 00 01 02 03 81 0D 04 00 01 02 03 04 05 06 07 08 09 0A 0B",
         "81 05 C9 00 01 02|C9 00 01 02 03|04 00 01 02 03 04 05 06 07 08 09 0A 0B", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUsbRxBuffer buf;
        TCutReport r;
        const QList<QByteArray> got = cutAll(buf, hex(c.stream), 4096, r);
        std::vector<std::string> texts;
        for (const QByteArray& f : got) texts.push_back(hexOf(f));
        std::vector<std::string> want;
        for (const QByteArray& part : QByteArray(c.frames).split('|'))
            if (!part.isEmpty()) want.push_back(hexOf(hex(part.constData())));
        EXPECT_EQ(texts, want);
        EXPECT_EQ(r.noiseDropped, c.noise);
        EXPECT_EQ(r.tailDropped, c.tail);
        EXPECT_EQ(r.oversize, c.oversize);
    }
    // A frame cut off is completed by the next read.
    TUsbRxBuffer buf;
    TCutReport r;
    std::array<uint8_t, 256> out{};
    const QByteArray whole = sealed("81 0A 04 00 01 02 03 04 05 06 07 08") + hex("09 0A");
    const QByteArray a = whole.left(6), b = whole.mid(6);
    buf.Append(std::span(reinterpret_cast<const uint8_t*>(a.data()), a.size()));
    EXPECT_EQ(buf.Cut(out, r), -1);
    buf.Append(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
    EXPECT_EQ(buf.Cut(out, r), 10);
    EXPECT_EQ(out[9], 0x08);
}

TEST(LanBuffer, EntriesAreCutWholeOrNotAtAll) {
    TLanRxBuffer lan;
    EXPECT_TRUE(lan.AppendFrame(3002, hex("C9 22 01 02 1F 04 39 00")));
    EXPECT_TRUE(lan.AppendFrame(1001, hex("04 00 01 01 05 01 11 22 33 00 07")));
    std::array<uint8_t, 256> out{};
    int src = 0;
    TCutReport r;
    bool beep = false;
    ASSERT_EQ(lan.Take(out, src, r, beep), 8);
    EXPECT_EQ(src, 3002);
    EXPECT_EQ(out[0], 0xBA);  // the source id's low byte stands where the frame type stood
    EXPECT_EQ(out[1], 0x22);
    ASSERT_EQ(lan.Take(out, src, r, beep), 11);
    EXPECT_EQ(src, 1001);
    EXPECT_TRUE(lan.Empty());

    // A unit's longest frame (20) is delivered between the others; a longer or shorter one is
    // never stored.
    const QByteArray longest = hex("04 00 01 01 05 01 11 22 33 00 07 00 00 00 00 00 00 00 00 00");
    ASSERT_EQ(longest.size(), TLanRxBuffer::kMaxLength);
    EXPECT_TRUE(lan.AppendFrame(1001, hex("04 00 01 01 05 01 11 22 33 00 07")));
    EXPECT_TRUE(lan.AppendFrame(1001, longest));
    EXPECT_FALSE(lan.AppendFrame(1001, longest + '\0'));
    EXPECT_FALSE(lan.AppendFrame(1001, hex("04 00")));
    EXPECT_TRUE(lan.AppendFrame(1002, hex("04 00 01 01 05 01 11 22 33 00 07")));
    for (const auto& [L, source] : {std::pair{11, 1001}, {20, 1001}, {11, 1002}}) {
        EXPECT_EQ(lan.Take(out, src, r, beep), L);
        EXPECT_EQ(src, source);
    }
    EXPECT_FALSE(r.oversize);
    EXPECT_TRUE(lan.Empty());

    // A reader whose room is too small for one entry skips that entry alone, with a beep and
    // the length for the log line.
    lan.AppendFrame(1001, longest);
    lan.AppendFrame(1002, hex("04 00 01 01 05 01 11 22 33 00 07"));
    std::array<uint8_t, 16> small{};
    EXPECT_EQ(lan.Take(small, src, r, beep), 11);
    EXPECT_EQ(src, 1002);
    EXPECT_TRUE(beep);
    EXPECT_TRUE(r.oversize);
    EXPECT_EQ(r.badLength, 20);
    EXPECT_TRUE(lan.Empty());

    // A body longer than a length byte can say is refused: stored, its tail would be read as
    // entries of its own.
    QByteArray tooLong(270, '\0');
    tooLong.replace(30, 12, sealed("81 0A 04 00 01 01 05 01 11 22 33 00").mid(2));
    EXPECT_FALSE(lan.AppendFrame(1001, tooLong));
    EXPECT_TRUE(lan.Empty());
}

// Units that send faster than the GUI thread takes fill the buffer: the entries it throws away
// are reported once by the next take, so that every frame is either delivered or logged.
TEST(LanBuffer, EntriesThrownAwayByAFullBufferAreReported) {
    TLanRxBuffer lan;
    const QByteArray body = hex("04 00 01 01 05 01 11 22 33 00 07");  // 16 bytes an entry
    const int fit = TLanRxBuffer::kSize / (body.size() + TLanRxBuffer::kEntryExtra);
    for (int i = 0; i < fit + 1; ++i) ASSERT_TRUE(lan.AppendFrame(1001, body));
    std::array<uint8_t, 256> out{};
    int src = 0;
    TCutReport r;
    bool beep = false;
    EXPECT_EQ(lan.Take(out, src, r, beep), 11);
    EXPECT_EQ(r.overflowDropped, fit * (body.size() + TLanRxBuffer::kEntryExtra));
    EXPECT_EQ(r.overflowEntries, fit);
    TCutReport again;
    lan.Take(out, src, again, beep);
    EXPECT_EQ(again.overflowDropped, 0);
}

// Random streams of frames, noise and damage, cut in random chunks: nothing is read beyond what
// was fed (the sanitizers watch), every frame delivered is a stretch of the stream that began with
// a start byte, and every clean frame that arrived whole and alone is delivered unchanged.
TEST(FrameFuzz, RandomAndMutatedStreams) {
    QRandomGenerator rng(20240301);
    QElapsedTimer budget;
    budget.start();
    int delivered = 0, rounds = 0;
    while (budget.elapsed() < 3000 && rounds < 40000) {
        ++rounds;
        QByteArray stream;
        const int frames = rng.bounded(1, 40);
        for (int i = 0; i < frames; ++i) {
            switch (rng.bounded(4)) {
                case 0: {  // pure noise
                    const int n = rng.bounded(1, 30);
                    for (int k = 0; k < n; ++k) stream.append(char(rng.bounded(256)));
                    break;
                }
                default: {  // a frame, sometimes damaged
                    const int L = rng.bounded(2, 24);
                    QByteArray f(L + 2, '\0');
                    f[0] = char(kFrameStart);
                    f[1] = char(L);
                    for (int k = 2; k < f.size(); ++k) f[k] = char(rng.bounded(256));
                    SealFrame(f);
                    if (rng.bounded(5) == 0) f[rng.bounded(f.size())] = char(rng.bounded(256));
                    if (rng.bounded(8) == 0) f.truncate(rng.bounded(f.size()));
                    stream += f;
                }
            }
        }
        TUsbRxBuffer usb;
        TCutReport report;
        const QList<QByteArray> got = cutAll(usb, stream, rng.bounded(1, 64), report);
        for (const QByteArray& body : got) {
            ASSERT_LT(body.size(), TUsbRxBuffer::kMaxLength);
            QByteArray whole;
            whole.append(char(kFrameStart));
            whole.append(char(body.size()));
            whole += body;
            ASSERT_TRUE(stream.contains(whole));
            const TReceivedTelegram t = ParseFrame(0, body);
            ASSERT_TRUE(t.Result == body.size() || t.Result == -2);
            ASSERT_LE(t.PayloadLen, kPayloadRoom);
            ++delivered;
        }
        // The same stream through the LAN buffer, entry by entry, and straight into the parser.
        TLanRxBuffer lan;
        for (int pos = 0; pos + 2 < stream.size(); pos += 7)
            lan.AppendFrame(1000 + rng.bounded(1, 40), stream.mid(pos, rng.bounded(0, 30)));
        std::array<uint8_t, 256> out{};
        int src = 0;
        bool beep = false;
        while (!lan.Empty()) {
            const int L = lan.Take(out, src, report, beep);
            if (L > 0)
                ParseFrame(src, QByteArrayView(reinterpret_cast<const char*>(out.data()), L));
        }
        ParseFrame(rng.bounded(5000), stream.left(300));
    }
    EXPECT_GT(delivered, 0);
}

// The judge of unchecked frames against a slow, obvious statement of its rule over whole streams,
// and against what the streams were made of. The streams are good frames (some holding 0x81
// bytes, some sent unchecked) with strays put before checked ones: a lone start byte, a start byte
// and a length, a header claiming "unchecked", and one whose bytes then sum to 0. A reader built
// on the judge takes them in random chunks and hears the line fall quiet only at the end.

// One delivered frame: taken (the frame whole) or failed (its bytes as far as they reached).
struct Delivered {
    bool taken;
    QByteArray frame;
    bool operator==(const Delivered&) const = default;
};

uint8_t at(const QByteArray& s, qsizetype i) {
    return static_cast<uint8_t>(s[i]);
}

// Whether a frame begins at `p` of `s`, lies in it whole and carries a checksum byte that is not
// 0 and equals the sum of its payload.
bool checkedFrameAt(const QByteArray& s, qsizetype p) {
    if (p + 1 >= s.size() || at(s, p) != kFrameStart) return false;
    const qsizetype n = at(s, p + 1) + 2;
    if (n < 4 || p + n > s.size() || at(s, p + 3) == 0) return false;
    unsigned sum = 0;
    for (qsizetype k = p + 4; k < p + n; ++k) sum += at(s, k);
    return (sum & 0xFF) == at(s, p + 3);
}

// The rule, read off the whole stream at once: a frame with a checksum byte other than 0 is taken
// when its sum holds and fails otherwise; one with 0 is taken only when no start byte inside it
// begins a checked frame (within it or reaching past its end) and a start byte, or the end of the
// stream, follows it. A start byte whose length is below 2 or whose frame the stream does not
// hold whole is passed over.
std::vector<Delivered> referenceReading(const QByteArray& s) {
    std::vector<Delivered> out;
    qsizetype i = 0;
    while (i < s.size()) {
        if (at(s, i) != kFrameStart || i + 1 >= s.size()) {
            ++i;
            continue;
        }
        const qsizetype n = at(s, i + 1) + 2;
        if (n < 4 || i + n > s.size()) {
            ++i;
            continue;
        }
        const QByteArray f = s.mid(i, n);
        unsigned sum = 0;
        for (qsizetype k = 4; k < n; ++k) sum += at(f, k);
        bool take = false;
        if (at(f, 3) != 0) {
            take = (sum & 0xFF) == at(f, 3);
            if (!take) out.push_back({false, f});
        } else {
            bool proven = false;
            for (qsizetype p = i + 1; p < i + n; ++p) proven = proven || checkedFrameAt(s, p);
            take = !proven && (i + n == s.size() || at(s, i + n) == kFrameStart);
        }
        if (take) {
            out.push_back({true, f});
            i += n;
        } else {
            ++i;
        }
    }
    return out;
}

// A reader on the shared judge, fed in chunks; the line is quiet only once all is fed.
std::vector<Delivered> judgedReading(const QByteArray& s, QRandomGenerator& rng) {
    std::vector<Delivered> out;
    QByteArray held;
    qsizetype fed = 0;
    for (;;) {
        const bool quiet = fed == s.size();
        bool needMore = false;
        while (!needMore) {
            const qsizetype start = held.indexOf(static_cast<char>(kFrameStart));
            held.remove(0, start < 0 ? held.size() : start);
            if (held.size() < 2) break;
            const int n = at(held, 1) + 2;
            if (n < 4 || (quiet && held.size() < n)) {
                held.remove(0, 1);
                continue;
            }
            if (held.size() < n) break;
            switch (JudgeFrame(held, n, quiet, PlainFrameSum)) {
                case TFrameVerdict::Take:
                    out.push_back({true, held.left(n)});
                    held.remove(0, n);
                    break;
                case TFrameVerdict::Failed:
                    out.push_back({false, held.left(n)});
                    held.remove(0, 1);
                    break;
                case TFrameVerdict::Stray:
                    held.remove(0, 1);
                    break;
                case TFrameVerdict::Wait:
                    EXPECT_FALSE(quiet) << "the judge waits on a quiet line";
                    needMore = true;
                    break;
            }
        }
        if (quiet) return out;
        const qsizetype chunk = std::min<qsizetype>(rng.bounded(1, 40), s.size() - fed);
        held += s.mid(fed, chunk);
        fed += chunk;
    }
}

TEST(FrameJudge, StraysAmongGoodFramesAgainstTheRuleAndTheSender) {
    QRandomGenerator rng(81);
    int rounds = 0, zeroSumStrays = 0, strayEndsOnAStartByte = 0, byChance = 0;
    for (; rounds < 4000; ++rounds) {
        QByteArray stream;
        std::vector<qsizetype> goodStarts;
        std::vector<QByteArray> goods;
        struct Stray {
            qsizetype at;
            int length, form;
        };
        std::vector<Stray> strays;
        const int frames = rng.bounded(1, 12);
        for (int i = 0; i < frames; ++i) {
            const int L = rng.bounded(2, 30);
            QByteArray f(L + 2, '\0');
            f[0] = char(kFrameStart);
            f[1] = char(L);
            f[2] = char(rng.bounded(2) ? 0x04 : 0xC9);
            for (int k = 4; k < f.size(); ++k)
                f[k] = char(rng.bounded(6) == 0 ? kFrameStart : rng.bounded(256));
            SealFrame(f);
            // A unit may send a frame unchecked where it stands on its own; a stray goes only
            // before a checked one.
            const bool unchecked = at(f, 3) == 0 || rng.bounded(8) == 0;
            if (unchecked) f[3] = 0;
            if (!unchecked && !goods.empty() && rng.bounded(2) == 0) {
                const int form = rng.bounded(4);
                const int Ls = rng.bounded(2, 60);
                QByteArray stray = hex("81");
                if (form >= 1) stray += char(Ls);
                if (form >= 2) stray += hex("04 00");
                if (form == 3) stray += '\0';  // made up below, once the stream is whole
                // A header that is a whole frame of its own is no stray.
                if (form < 2 || Ls + 2 > stray.size()) {
                    strays.push_back({stream.size(), Ls, form});
                    stream += stray;
                }
            }
            goodStarts.push_back(stream.size());
            goods.push_back(f);
            stream += f;
        }
        // A zero-sum stray's byte after its header makes up for the bytes it takes as its body;
        // from the last one back, as an earlier one's body may hold a later one.
        for (auto st = strays.rbegin(); st != strays.rend(); ++st) {
            const qsizetype end = st->at + st->length + 2;
            strayEndsOnAStartByte +=
                st->form >= 2 && end < stream.size() && at(stream, end) == kFrameStart &&
                std::find(goodStarts.begin(), goodStarts.end(), end) == goodStarts.end();
            if (st->form != 3) continue;
            unsigned sum = 0;
            for (qsizetype k = st->at + 5; k < std::min(end, stream.size()); ++k)
                sum += at(stream, k);
            stream[st->at + 4] = char((256 - (sum & 0xFF)) & 0xFF);
            zeroSumStrays += end <= stream.size();
        }
        const std::vector<Delivered> reference = referenceReading(stream);
        ASSERT_EQ(judgedReading(stream, rng), reference) << hexOf(stream);

        // Against the sender: every good frame taken, in order, and nothing else, unless a
        // stretch that is no good frame passes a non-zero checksum by chance (no judge can
        // tell), or a unit's own unchecked frame is what a stray ends in.
        bool chance = false;
        for (qsizetype p = 0; p < stream.size(); ++p)
            if (std::find(goodStarts.begin(), goodStarts.end(), p) == goodStarts.end())
                chance = chance || checkedFrameAt(stream, p);
        std::vector<QByteArray> taken;
        for (const Delivered& d : reference)
            if (d.taken) taken.push_back(d.frame);
        byChance += chance;
        if (!chance) {
            ASSERT_EQ(taken, goods) << hexOf(stream);
        }
    }
    // The streams reach the faces the rule is about, and coincidences stay rare.
    EXPECT_GT(zeroSumStrays, 1000);
    EXPECT_GT(strayEndsOnAStartByte, 100);
    EXPECT_LT(byChance, rounds / 10);
    RecordProperty("zeroSumStrays", zeroSumStrays);
    RecordProperty("strayEndsOnAStartByte", strayEndsOnAStartByte);
    RecordProperty("byChance", byChance);
}

TEST(FrameFuzz, CleanFramesInAnyChunkingArriveUnchanged) {
    QRandomGenerator rng(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray stream;
        QList<QByteArray> sent;
        for (int i = 0; i < 30; ++i) {
            // Frames of 12 bytes or more leave no short tail that the cut would drop.
            const int L = rng.bounded(10, 20);
            QByteArray f(L + 2, '\0');
            f[0] = char(kFrameStart);
            f[1] = char(L);
            for (int k = 2; k < f.size(); ++k) f[k] = char(rng.bounded(256));
            SealFrame(f);
            sent << f.mid(2);
            stream += f;
        }
        TUsbRxBuffer usb;
        TCutReport report;
        // Whole frames per read, as the unit delivers them after the short wait.
        QList<QByteArray> got;
        std::array<uint8_t, 256> out{};
        int pos = 0;
        for (const QByteArray& body : sent) {
            const QByteArray f = stream.mid(pos, body.size() + 2);
            pos += f.size();
            usb.Append(std::span(reinterpret_cast<const uint8_t*>(f.data()), f.size()));
            for (int L; (L = usb.Cut(out, report)) >= 0;)
                got << QByteArray(reinterpret_cast<const char*>(out.data()), L);
        }
        ASSERT_EQ(got, sent) << round;
        ASSERT_EQ(report.noiseDropped + report.tailDropped, 0);
    }
}

}  // namespace
