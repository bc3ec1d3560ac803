// The values of the project file's lines as the reader takes them: a line's bytes decoded from
// Windows-1252 (a fast path for lines without the letters Latin-1 lacks), "name=value" split on
// the bytes, numbers, colours and fields read without a text where they can be, and a key row's
// value stored into its item as the row says (ReadContext shares the texts many items hold); and
// the reasons a load stops at a line. The line kinds and sections are in ProjectFileReader.cpp;
// nothing outside the project file's units includes this header.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/Convert.h"
#include "model/EnumRows.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/ProjectFileKeys.h"
#include "model/ProjectFormat.h"
#include "model/ProjectText.h"
#include "model/Text1252.h"
#include "resources/StringTable.h"

namespace ProjectFileDetail {

using ProjectFormat::Header;

// Windows-1252 differs from Latin-1 only in 80h..9Fh; most lines have none of those and take the
// fast conversion. The bytes are looked at sixteen at a time where the processor can, else eight
// at a time: a byte lies in 80h..9Fh when its top bit is set and its two bits below are clear.
inline bool hasWindowsLetters(QByteArrayView bytes) {
    constexpr quint64 kTop = 0x8080808080808080ull;
    constexpr quint64 kNext = 0x6060606060606060ull;
    const auto any = [](quint64 w) { return (w & ~((w & kNext) + kNext) & kTop) != 0; };
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    // The bytes a whole block does not cover are looked at in one more block that ends with the
    // text, some bytes a second time: no byte-by-byte tail for the short texts most lines are.
#if defined(__SSE2__)
    if (n >= 16) {
        // As signed bytes, 80h..9Fh are -128..-97: the bytes below -96, sixteen at a time.
        const __m128i bound = _mm_set1_epi8(-96);
        const auto anyIn = [&bound](const char* at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            return _mm_movemask_epi8(_mm_cmplt_epi8(v, bound)) != 0;
        };
        for (qsizetype i = 0; i + 16 <= n; i += 16)
            if (anyIn(p + i)) return true;
        return anyIn(p + n - 16);
    }
#endif
    if (n >= 8) {
        quint64 w;
        for (qsizetype i = 0; i + 8 <= n; i += 8) {
            memcpy(&w, p + i, 8);
            if (any(w)) return true;
        }
        memcpy(&w, p + n - 8, 8);
        return any(w);
    }
    if (n >= 4) {
        quint32 first;
        quint32 last;
        memcpy(&first, p, 4);
        memcpy(&last, p + n - 4, 4);
        return any(first | quint64{last} << 32);
    }
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b >= 0x80 && b <= 0x9F) return true;
    }
    return false;
}

inline QString decodeLine(QByteArrayView bytes) {
    if (hasWindowsLetters(bytes)) return FromAnsi(bytes);
    return QString::fromLatin1(bytes);
}

// A program line as the object keeps it: "-" and the decoded value, in one text.
inline QString programLine(QByteArrayView value) {
    if (value == ";") return QStringLiteral("-");
    if (hasWindowsLetters(value)) return u'-' + FromAnsi(value);
    // Made at its size and filled: every byte of such a line is its own character.
    QString line(value.size() + 1, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(line.data());
    to[0] = u'-';
    for (qsizetype i = 0; i < value.size(); ++i) to[i + 1] = static_cast<unsigned char>(value[i]);
    return line;
}

// Why a load stopped at a line, shown below the line.
enum class LineFault : uint8_t { NotANumber, NoObject, NoModule, NoDevice, CutShort, Count };
struct LineFaultText {
    LineFault fault;
    const char* text;
};
// clang-format off
inline constexpr LineFaultText kLineFaults[] = {
    {LineFault::NotANumber, "Der Wert ist keine ganze Zahl."},
    {LineFault::NoObject,   "Die Zeile gehört zu keinem Objekt: davor fehlt ein gültiges "
                            "\"@Object=\"."},
    {LineFault::NoModule,   "Die Zeile gehört zu keinem Modul: davor fehlt \"MName=\"."},
    {LineFault::NoDevice,   "Die Zeile gehört zu keinem Gerät: davor fehlt \"DNam=\"."},
    {LineFault::CutShort,   "Die Datei endet vorzeitig: die Schlusszeile \"@E\" fehlt (Datei "
                            "unvollständig)."},
};
// clang-format on
static_assert(OneRowPerEnumerator(kLineFaults, &LineFaultText::fault));

// A line that cannot be read; the message names it and says why.
struct LineError {
    LineFault fault;
    const char* reason() const { return kLineFaults[static_cast<size_t>(fault)].text; }
};

// "name=value" as the named-value rule reads it: leading blanks and control characters before
// the name do not count, a blank before "=" does; the value loses trailing blanks and control
// characters, and a value of exactly ";" is empty. One split for all keys of a section.
// The split is made on the line's bytes, which stand one for one for its characters, so that a
// key line costs one text: its value.
inline bool splitNamed(QByteArrayView line, QByteArrayView& name, QByteArrayView& value) {
    const auto* at = static_cast<const char*>(memchr(line.data(), '=', line.size()));
    if (!at) return false;
    const qsizetype eq = at - line.data();
    const auto code = [&](qsizetype i) { return static_cast<unsigned char>(line[i]); };
    qsizetype start = 0;
    while (start < eq && code(start) <= 32) ++start;
    name = line.sliced(start, eq - start);
    qsizetype end = line.size();
    while (end > eq + 1 && code(end - 1) <= 32) --end;
    value = line.sliced(eq + 1, end - eq - 1);
    return true;
}

// The ASCII characters, each a text of one that needs no memory of its own.
inline constexpr auto kAsciiChars = [] {
    std::array<char16_t, 128> chars{};
    for (size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char16_t>(i);
    return chars;
}();

// The value of a key line as splitNamed cut it. Most flags and letters are a single ASCII
// character ("1", "0", "Z"): their text points into kAsciiChars instead of being allocated.
inline QString valueText(QByteArrayView value) {
    if (value == ";") return QString();
    if (value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80)
        return QString::fromRawData(
            reinterpret_cast<const QChar*>(&kAsciiChars[static_cast<unsigned char>(value[0])]), 1);
    return decodeLine(value);
}

inline int toInt(const QString& value) {
    int n = 0;
    if (!TryStrToInt(value, n)) throw LineError{LineFault::NotANumber};
    return n;
}
// The value of bytes that are plain decimal digits, perhaps after "-", as the number rule reads
// them; nothing for any other form (blanks, "+", hexadecimal, more than nine digits), which the
// caller reads as text. Nearly every number in a file has this form.
inline std::optional<int> plainDecimal(QByteArrayView bytes) {
    const qsizetype sign = !bytes.isEmpty() && bytes[0] == '-' ? 1 : 0;
    const qsizetype digits = bytes.size() - sign;
    if (digits < 1 || digits > 9) return std::nullopt;
    int n = 0;
    for (qsizetype i = sign; i < bytes.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(bytes[i]) - unsigned{'0'};
        if (digit > 9) return std::nullopt;
        n = n * 10 + static_cast<int>(digit);
    }
    return sign ? -n : n;
}

// The same from a key line's value as splitNamed cut it.
inline int toInt(QByteArrayView value) {
    if (const auto n = plainDecimal(value)) return *n;
    return toInt(valueText(value));
}

// A view colour: the value of the leading digits, with the sign the writer gives the system
// colours (negative numbers); 0 without any digits.
inline int32_t colourNumber(QStringView text) {
    const bool negative = text.startsWith(u'-');
    quint32 n = 0;
    for (QChar c : text.mid(negative ? 1 : 0)) {
        if (c < u'0' || c > u'9') break;
        n = n * 10 + static_cast<quint32>(c.unicode() - u'0');
    }
    return static_cast<int32_t>(negative ? 0u - n : n);
}

// A line of free text followed by `tail` more fields ("name;picture;colour", "view;left;top;
// width;height"). The fields are counted from the right, so the first one holds whatever the
// user typed, ";" and an unpaired quote included, exactly as the writer put it there. Empty
// when the line has fewer separators; the caller then reads it field by field. The line is a
// text, or the bytes of a line without Windows letters, where each byte is its character.
template <int N, typename View>
std::optional<std::array<View, N>> splitFromRight(View line) {
    std::array<View, N> fields;
    qsizetype end = line.size();
    for (int i = N - 1; i > 0; --i) {
        qsizetype sep = end - 1;
        while (sep >= 0 && line[sep] != u';') --sep;
        if (sep < 0) return std::nullopt;
        fields[i] = line.sliced(sep + 1, end - sep - 1);
        end = sep;
    }
    fields[0] = line.first(end);
    return fields;
}

// The fields as splitFromRight gives them, or else field by field, quotes honoured. The views
// point into `line` or into `store`.
template <int N>
std::array<QStringView, N> fieldsOf(QStringView line, QStringList& store) {
    if (auto fields = splitFromRight<N>(line)) return *fields;
    std::array<QStringView, N> fields;
    const QString whole = line.toString();
    for (int n = 1; n <= N; ++n) store << GetField(n, whole);
    for (int n = 0; n < N; ++n) fields[n] = store.at(n);
    return fields;
}

// A placement value: a 16-bit number, 0 for anything that is not one.
inline int16_t int16OrZero(QStringView text) {
    int n = 0;
    if (!TryStrToInt(text, n) || n < INT16_MIN || n > INT16_MAX) return 0;
    return static_cast<int16_t>(n);
}
// The same from the bytes of a line without Windows letters.
inline int16_t int16OrZero(QByteArrayView bytes) {
    // A placement's fields are a few plain digits nearly always.
    if (!bytes.isEmpty() && bytes.size() <= 4) {
        int n = 0;
        qsizetype i = 0;
        for (; i < bytes.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(bytes[i]) - unsigned{'0'};
            if (digit > 9) break;
            n = n * 10 + static_cast<int>(digit);
        }
        if (i == bytes.size()) return static_cast<int16_t>(n);
    }
    const auto n = plainDecimal(bytes);
    if (!n) return int16OrZero(QStringView(QString::fromLatin1(bytes)));
    return *n < INT16_MIN || *n > INT16_MAX ? 0 : static_cast<int16_t>(*n);
}

// A view name read from a placement line, as text or as the bytes of a line without Windows
// letters.
inline bool sameText(const QString& text, QStringView read) {
    return text == read;
}
inline bool sameText(const QString& text, QByteArrayView read) {
    // Compared in place: asked of every placement, whose view name is a few letters.
    if (text.size() != read.size()) return false;
    // Every letter is looked at, without a branch each: most names compared are equal.
    const QChar* letters = text.constData();
    unsigned differ = 0;
    for (qsizetype i = 0; i < read.size(); ++i)
        differ |= letters[i].unicode() ^ static_cast<unsigned char>(read[i]);
    return differ == 0;
}
inline QString textOf(QStringView read) {
    return read.toString();
}
inline QString textOf(QByteArrayView read) {
    return QString::fromLatin1(read);
}

// The current name of a type name that earlier versions wrote; nothing for any other name.
inline std::optional<QString> renamedType(QStringView typ) {
    if (typ == u"Raumregler") return LoadStr(ProjectText::P_RoomController);
    if (typ == u"KWDFSensor") return QStringLiteral("Feuchtesensor");
    if (typ == u"KWDTSensor") return QStringLiteral("TempSensor");
    return std::nullopt;
}

// What reading a row needs beyond the item: the file's version, the devices saved as bound to
// nothing, and the texts read so far that items share.
struct ReadContext {
    const Header& header;
    QSet<const TDevice*>& unbound;
    QHash<const TDevice*, QString>& named;  // the object each bound device names
    QMultiHash<size_t, QString> shared;
    QString scratch;  // the last value decoded by `decoded`, its room kept from line to line

    // A key line's value as text, decoded into `scratch`: valid up to the next call.
    QStringView decoded(QByteArrayView value) {
        if (value == ";") return {};
        if (hasWindowsLetters(value)) {
            scratch = FromAnsi(value);
        } else {
            scratch.resize(value.size());
            char16_t* to = reinterpret_cast<char16_t*>(scratch.data());
            for (qsizetype i = 0; i < value.size(); ++i)
                to[i] = static_cast<unsigned char>(value[i]);
        }
        return scratch;
    }

    // The text as read before, when it was: one copy for all the items that hold it.
    QString share(QStringView text, const QString* whole = nullptr) {
        const size_t hash = qHash(text);
        for (auto it = shared.constFind(hash); it != shared.cend() && it.key() == hash; ++it)
            if (*it == text) return *it;
        const QString copy = whole ? *whole : text.toString();
        shared.insert(hash, copy);
        return copy;
    }
    QString share(const QString& text) { return share(QStringView(text), &text); }
};

// Stores a number key's value, as its row says.
template <typename Item>
void readNumber(Item& item, const Key<Item>& k, int n, const ReadContext& c) {
    const bool old = c.header.version == 110;
    if (k.quirk == Quirk::OldTenth && old) n /= 10;
    if constexpr (std::is_same_v<Item, TPSObj>) {
        if (k.quirk == Quirk::OldDimmerBox && old && item.Typ == LoadStr(ProjectText::P_Dimmer))
            n = 2;
    }
    setNumber(item, k.field, n);
}

// Reads one key line's value into the item, as its row says.
template <typename Item>
void readKey(Item& item, const Key<Item>& k, const QString& value, ReadContext& c) {
    const bool old = c.header.version == 110;
    const auto flag = [&]() -> bool& { return fieldOf<Item, bool>(item, k.field); };
    switch (k.form) {
        case Form::Name:  // the section made the item
            return;
        case Form::Text:
            fieldOf<Item, QString>(item, k.field) = value;
            return;
        case Form::SharedText: {
            const auto renamed = k.quirk == Quirk::OldTypeName ? renamedType(value) : std::nullopt;
            fieldOf<Item, QString>(item, k.field) = c.share(renamed ? *renamed : value);
            return;
        }
        case Form::Char: {
            const char16_t first = value.isEmpty() ? u' ' : value.at(0).unicode();
            fieldOf<Item, char>(item, k.field) =
                first < 0x80 ? static_cast<char>(first)
                             : static_cast<char>(ToAnsi(value.left(1)).at(0));
            return;
        }
        case Form::Number:
        case Form::Unsigned16:
            readNumber(item, k, toInt(value), c);
            return;
        case Form::SetBy1:
        case Form::ExtTrans:
            flag() = flag() || value == u"1";
            return;
        case Form::ClearedBy0:
            flag() = flag() && value != u"0";
            return;
        case Form::ClearedBy1:
            flag() = flag() && value != u"1";
            return;
        case Form::SetUnless0:
            if constexpr (std::is_same_v<Item, TPSObj>) {
                if (k.quirk == Quirk::OldReceiveFlag && old && !c.header.endsInP) {
                    item.ExeRec = value != u"0";
                    return;
                }
            }
            flag() = value != u"0";
            return;
        case Form::Is1:
            flag() = value == u"1";
            return;
        case Form::Lines:
            fieldOf<Item, QStringList>(item, k.field).append(value);
            return;
        case Form::ProgramLines:
            fieldOf<Item, QStringList>(item, k.field).append(u'-' + value);
            return;
        case Form::TimeTable: {
            auto& table = fieldOf<Item, std::optional<QStringList>>(item, k.field);
            if (!table) table.emplace();
            table->append(value);
            return;
        }
        case Form::MainObject:
            fieldOf<Item, QString>(item, k.field) = value;  // bound after the last line
            return;
        case Form::BoundObject:
            // The device keeps its own name: the object's name only says what the device was
            // bound to, and an empty one that it was bound to nothing. Taking it as the name
            // would give every unbound channel the same empty name, and the next load would
            // fold them into one.
            if constexpr (std::is_same_v<Item, TDevice>) {
                if (value.isEmpty()) {
                    c.unbound.insert(&item);
                    c.named.remove(&item);
                } else {
                    c.unbound.remove(&item);
                    c.named.insert(&item, value);
                }
            }
            return;
    }
}

// Adds the name to the names of a list; false when the list has it already, in any case.
inline bool addedNew(QSet<TListKey>& names, const QString& name) {
    const qsizetype before = names.size();
    names.insert(TListKey(name));
    return names.size() != before;
}

// A key line's value as its row reads it, kept as bytes until the key is known: a number is
// read from them without a text, and a shared text is looked up by its decoded value, so that
// only a text not read before is copied.
template <typename Item>
void readValue(Item& item, const Key<Item>& k, QByteArrayView value, ReadContext& c) {
    if (k.form == Form::Number || k.form == Form::Unsigned16) {
        readNumber(item, k, toInt(value), c);
    } else if (k.form == Form::SharedText) {
        const QStringView text = c.decoded(value);
        const auto renamed = k.quirk == Quirk::OldTypeName ? renamedType(text) : std::nullopt;
        fieldOf<Item, QString>(item, k.field) = renamed ? c.share(*renamed) : c.share(text);
    } else {
        readKey(item, k, valueText(value), c);
    }
}

// Whether a key line (without its first character) is the line of the key `key`, as splitNamed
// reads it: leading blanks and control characters do not count. Asked of every line of the
// module section: it looks at the line's first bytes only.
inline bool startsWithName(QByteArrayView line, QByteArrayView key) {
    qsizetype start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
    // Compared in place: a call into the library for a few bytes would cost more than they do.
    const qsizetype n = key.size();
    return line.size() - start > n && line[start + n] == '=' &&
           memcmp(line.data() + start, key.data(), static_cast<size_t>(n)) == 0;
}

}  // namespace ProjectFileDetail
