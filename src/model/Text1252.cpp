// Conversion between QString and the 8-bit Windows-1252 text of files and telegrams. The five
// byte values that Windows-1252 leaves undefined map to the C1 control of the same number, so
// every byte survives a round trip (the macro compiler's token bytes rely on that).
#include "model/Text1252.h"

#include <array>

namespace {
// 0x80..0x9F; zero marks the undefined bytes, which map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QString FromAnsi(QByteArrayView bytes) {
    // One character per byte, written in place: the compiler names every symbol through here.
    QString out(bytes.size(), Qt::Uninitialized);
    auto* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0 ? kHigh[b - 0x80]
                                                              : static_cast<char16_t>(b);
    }
    return out;
}

void ToAnsiInto(const QString& text, QByteArray& out) {
    // Never more bytes than characters (a surrogate pair gives one "?"): written straight into
    // the buffer, which keeps its room between calls.
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    out.resize(n);
    char* d = out.data();
    qsizetype k = 0;
    // Most texts are ASCII and Latin-1 throughout: one byte per character, no look-up.
    while (k < n && (in[k] < 0x80 || (in[k] >= 0xA0 && in[k] <= 0xFF))) {
        d[k] = static_cast<char>(in[k]);
        ++k;
    }
    qsizetype w = k;
    for (; k < n; ++k) {
        char16_t u = in[k];
        // A character beyond 16 bits is one "?", not one per half of its surrogate pair.
        if (QChar::isHighSurrogate(u) && k + 1 < n && QChar::isLowSurrogate(in[k + 1])) ++k;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            d[w++] = static_cast<char>(u);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if ((kHigh[i] != 0 && kHigh[i] == u) || (kHigh[i] == 0 && u == 0x80 + i)) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        d[w++] = mapped;
    }
    out.truncate(w);
}

bool IsAnsiText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) continue;
        bool found = false;
        for (int i = 0; i < 32 && !found; ++i)
            found = (kHigh[i] != 0 && kHigh[i] == u) || (kHigh[i] == 0 && u == 0x80 + i);
        if (!found) return false;
    }
    return true;
}

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    ToAnsiInto(text, out);
    return out;
}
