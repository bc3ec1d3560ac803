// Number and date-time texts: the program's format settings and every conversion between
// numbers or TDateTime values and their texts. Locale-free: no C library or Qt locale formatting.
#include "model/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include "resources/StringTable.h"

namespace {

// ---- Settings ------------------------------------------------------------------------------

constexpr const char16_t* kLongMonths[12] = {u"Januar",    u"Februar", u"März",     u"April",
                                             u"Mai",       u"Juni",    u"Juli",     u"August",
                                             u"September", u"Oktober", u"November", u"Dezember"};
// Abbreviated month names, January at index 0; GermanFormatSettings copies them into
// ShortMonthNames, which the "mmm" token of formatInto reads.
constexpr const char16_t* kShortMonths[12] = {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun",
                                              u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
// Weekdays start at Sunday, index 0, because formatInto picks a name with DayOfWeek minus one and
// FormatSettingsFromLocale fills index 0 with Qt's Sunday.
constexpr const char16_t* kLongDays[7] = {u"Sonntag",    u"Montag",  u"Dienstag", u"Mittwoch",
                                          u"Donnerstag", u"Freitag", u"Samstag"};
constexpr const char16_t* kShortDays[7] = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};

// Message ids of the conversion errors (rows in strings/foundation.inc).
constexpr int kInvalidInteger = 91001;
// Each id is looked up with LoadStr by raise(), so the message text must take the offending input
// as its first placeholder.
constexpr int kInvalidFloat = 91002;
constexpr int kInvalidDate = 91003;
constexpr int kInvalidTime = 91004;
constexpr int kInvalidDateTime = 91005;

// Fills the loaded message's first placeholder with the text that failed to convert and throws it;
// never returns, so callers need no value after the call.
[[noreturn]] void raise(int id, const QString& text) {
    throw EConvertError(LoadStr(id).arg(text));
}

// What `tryRead` reads from the text, or the conversion error `id` naming the text.
template <typename T, typename... Settings>
T readOrRaise(bool (*tryRead)(const QString&, T&, Settings...), int id, const QString& text,
              std::type_identity_t<Settings>... settings) {
    // Settings are deduced only from the reader's signature, since std::type_identity_t keeps the
    // trailing arguments out of deduction; a caller's FmtSettings is then passed on as the reader
    // expects.
    T v{};
    if (!tryRead(text, v, settings...)) raise(id, text);
    return v;
}

// ---- Decimal digits of a double -------------------------------------------------------------

// value = 0.d1d2d3... x 10^exponent; `digits` has no trailing zeros, and is empty for zero.
struct Decimal {
    bool negative = false;
    // ASCII digits, most significant first; a non-zero value never starts with '0' because
    // scientific output leads with a non-zero digit.
    std::string digits;
    // Example: 123.45 is digits "12345" with exponent 3, and 0.05 is "5" with exponent -1.
    int exponent = 0;
    // Zero is the only value with no digits, and stripTrailingZeros also clears its exponent and
    // sign, so -0.0 reads as a plain zero.
    bool isZero() const { return digits.empty(); }
};

// Numbers are rounded as they read: from their 15 significant digits, halves away from zero, so
// 0.15 with one decimal is 0.2 and 2.675 with two is 2.68, as a user reading them expects.
constexpr int kReadPrecision = 15;

// Keeps the no-trailing-zeros rule after every step; an all-zero result becomes the one canonical
// zero.
void stripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.exponent = 0;
        d.negative = false;
    }
}

// Locale-free digits from std::to_chars in scientific form, correctly rounded to `significant`
// digits. Example: 2.675 at 15 digits gives "2.67500000000000e+00", so digits "2675", exponent 1.
Decimal toDecimal(double v, int significant) {
    Decimal d;
    // signbit also marks -0.0 as negative; stripTrailingZeros drops that sign once the digits turn
    // out empty.
    d.negative = std::signbit(v);
    char buf[64];
    // The precision of the scientific form counts places after the point, so one less than the
    // significant digits wanted.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                             significant - 1);
    std::string text(buf, res.ptr);  // "d.ddde+xx"
    auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    // Plus one turns the d.ddd x 10^e of the text into the 0.ddd x 10^(e+1) form of Decimal.
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half up on the digit after them.
void roundAt(Decimal& d, int keep) {
    // Nothing to cut when the digits already fit.
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The whole value lies below the kept place, as 0.0006 with two decimals: exponent -3, keep -3
    // + 2 = -1, so it becomes zero.
    if (keep < 0) {
        d.digits.clear();
        stripTrailingZeros(d);
        return;
    }
    // The digits carry no sign, so rounding the magnitude half up rounds the signed value half
    // away from zero.
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        // Carries through nines. For 0.995 with two decimals: digits "995", exponent 0, keep 2;
        // "99" rounds to "00", the carry prepends '1' and exponent becomes 1, giving 1.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // Rounding can leave zeros behind: "1296" kept to three digits is "130", stored as "13".
    stripTrailingZeros(d);
}

// The digits of v with at most `precision` significant digits and, when decimals >= 0, at most
// that many decimals; one rounding step from the number as it reads.
Decimal decimalOf(double v, int precision, int decimals = -1) {
    // Reads the value at 15 digits or more, then rounds once to the places asked for. 0.15 reads
    // as "15" with exponent 0; with one decimal keep is 1, and the '5' rounds up to 0.2.
    Decimal d = toDecimal(v, std::max(precision, kReadPrecision));
    int keep = precision;
    // The exponent is the count of integer digits, so adding the decimals gives the count of
    // significant digits that survive.
    if (decimals >= 0) keep = std::min(keep, d.exponent + decimals);
    roundAt(d, keep);
    return d;
}

char digitAt(const Decimal& d, int index) {
    // Places before or beyond the stored digits read as zeros, so callers can pad without checking
    // bounds.
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// The integer digits (at least "0") with thousands separators when sep is not null.
QString integerText(const Decimal& d, QChar sep) {
    QString out;
    // A value below one has exponent <= 0 and still shows a single "0" before the point.
    int count = std::max(d.exponent, 1);
    for (int i = 0; i < count; ++i) {
        int fromRight = count - 1 - i;
        out += QLatin1Char(d.exponent <= 0 ? '0' : digitAt(d, i));
        // A separator follows each digit whose distance from the units digit is a non-zero
        // multiple of three: 1234567 becomes 1,234,567 with ',' as sep.
        if (!sep.isNull() && fromRight > 0 && fromRight % 3 == 0) out += sep;
    }
    return out;
}

// Writes exactly `decimals` places, padding with zeros; digits past them are cut, not rounded, so
// d must already be rounded to that many places.
QString fixedText(const Decimal& d, int decimals, QChar decimalSep, QChar thousandSep) {
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += integerText(d, thousandSep);
    if (decimals > 0) {
        out += decimalSep;
        // The first decimal place is the digit at index exponent, since the integer part takes the
        // first exponent digits.
        for (int i = 0; i < decimals; ++i) out += QLatin1Char(digitAt(d, d.exponent + i));
    }
    return out;
}

QString exponentText(int exponent, int minDigits, bool plusSign) {
    // Sign, then the magnitude padded with zeros to minDigits: exponent 5 with two digits and
    // plusSign gives "+05", and -3 gives "-03" either way.
    QString out = exponent < 0 ? QStringLiteral("-") : (plusSign ? QStringLiteral("+") : QString());
    QString digits = QString::number(std::abs(exponent));
    return out + QString(std::max<int>(0, minDigits - digits.size()), u'0') + digits;
}

// "d,ddd" + "E" + exponent; `mantissaDigits` < 0 means as many as there are.
QString scientificText(const Decimal& d, int mantissaDigits, int expDigits, bool plusSign,
                       QChar decimalSep) {
    QString out = d.negative ? QStringLiteral("-") : QString();
    // A negative count shows every stored digit, at least one so that zero still prints "0".
    int count = mantissaDigits < 0 ? std::max<int>(1, d.digits.size()) : mantissaDigits;
    out += QLatin1Char(digitAt(d, 0));
    if (count > 1) {
        out += decimalSep;
        for (int i = 1; i < count; ++i) out += QLatin1Char(digitAt(d, i));
    }
    // Decimal counts from 0.d and scientific notation from d.d, hence the minus one: 1234.5 is
    // "12345" with exponent 4 and prints 1.2345E3 with '.' as separator.
    return out + u'E' + exponentText(d.isZero() ? 0 : d.exponent - 1, expDigits, plusSign);
}

// Texts for NaN and the infinities, used wherever a non-finite value cannot go through the digit
// routines.
QString nonFiniteText(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Fixed form with only the decimals there are and no thousands separators, unless the integer part
// needs more than `precision` digits or the value lies below 0.0001. Example: 0.00012 has exponent
// -3 and prints 0.00012; 0.000012 has exponent -4 and prints 1.2E-5.
QString generalText(double v, int precision, int expDigits, const TFormatSettings& fs) {
    if (!std::isfinite(v)) return nonFiniteText(v);
    Decimal d = decimalOf(v, precision);
    if (d.isZero()) return QStringLiteral("0");
    if (d.exponent > precision || d.exponent < -3)
        return scientificText(d, -1, expDigits, false, fs.DecimalSeparator);
    // Digits past the integer part are the decimals: "12345" with exponent 3 prints 123.45.
    int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    return fixedText(d, decimals, fs.DecimalSeparator, QChar());
}

// ---- Format masks ---------------------------------------------------------------------------

// Splits a mask into its sections at ";" outside quoted literals.
QStringList maskSections(const QString& mask) {
    // Starts with one empty section, so a mask with no ';' gives one section and "0;" gives two,
    // the second empty.
    QStringList out{QString()};
    QChar quote;
    for (QChar c : mask) {
        // Quote characters stay in the section, since shapeOf and applySection read them again to
        // skip the literals.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            // The ';' itself belongs to no section.
            out << QString();
            continue;
        }
        out.last() += c;
    }
    return out;
}

struct MaskShape {
    int intPlaces = 0;    // "0"/"#" before the decimal point
    int intZeros = 0;     // places from the first "0" before the point to the point
    int decimals = 0;     // places after the point
    int minDecimals = 0;  // places after the point up to the last "0"
    // Set by any ',' outside quotes, wherever it stands in the section.
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
};

// Counts places as applySection later walks them. Example: "#,##0.0#" gives intPlaces 4, intZeros
// 1, decimals 2, minDecimals 1 and thousands set.
MaskShape shapeOf(const QString& s) {
    MaskShape m;
    QChar quote;
    int firstZero = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (m.hasPoint) {
                ++m.decimals;
                if (c == u'0') m.minDecimals = m.decimals;
            } else {
                // Remembers where the first "0" stands among the integer places, so the padding
                // width can be counted from there.
                if (c == u'0' && firstZero < 0) firstZero = m.intPlaces;
                ++m.intPlaces;
            }
        } else if (c == u'.') {
            m.hasPoint = true;
        } else if (c == u',') {
            m.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() &&
                   (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            m.scientific = true;
            break;  // the exponent's own zeros are no digit places
        }
    }
    // Every place from the first "0" on pads, even a later "#": "0#" pads integers to two digits.
    if (firstZero >= 0) m.intZeros = m.intPlaces - firstZero;
    return m;
}

// d arrives without sign; withSign says whether a '-' goes before the first digit place or the
// point. Digit strings are built first, then the mask is walked with literals copied, and any
// integer digits the mask has no places for are written at its first integer place.
QString applySection(const QString& s, const MaskShape& m, const Decimal& d, bool withSign,
                     const TFormatSettings& fs) {
    // Integer digits (padded to the "0" places) and the decimals to show.
    QString intDigits;
    QString decDigits;
    int exponent = 0;
    // The mantissa gets one integer digit per mask place, at least one, and the exponent drops by
    // that count. 1234.5 under "00.0E+00" reads as "123" with exponent 4, so it prints 12.3E+02
    // with '.' as separator.
    if (m.scientific) {
        int lead = std::max(m.intPlaces, 1);
        for (int i = 0; i < lead; ++i) intDigits += QLatin1Char(digitAt(d, i));
        for (int i = 0; i < m.decimals; ++i) decDigits += QLatin1Char(digitAt(d, lead + i));
        exponent = d.isZero() ? 0 : d.exponent - lead;
    } else {
        // With exponent <= 0 there are no integer digits, and only "0" places pad: 0.5 under
        // "#.##" prints ".5".
        if (d.exponent > 0)
            for (int i = 0; i < d.exponent; ++i) intDigits += QLatin1Char(digitAt(d, i));
        for (int i = 0; i < m.decimals; ++i) decDigits += QLatin1Char(digitAt(d, d.exponent + i));
        if (intDigits.size() < m.intZeros)
            intDigits.prepend(QString(m.intZeros - intDigits.size(), u'0'));
    }
    // Trailing zero decimals are dropped back to the last "0" place of the mask; "#" places show
    // only significant digits.
    int shownDecimals = static_cast<int>(decDigits.size());
    while (shownDecimals > m.minDecimals && decDigits.at(shownDecimals - 1) == u'0')
        --shownDecimals;

    QString out;
    // The sign is written once, just before the first integer place or the point, so literals in
    // front of the digits come before the '-'.
    bool signDone = !withSign;
    auto emitSign = [&] {
        if (!signDone) out += u'-';
        signDone = true;
    };
    const int len = static_cast<int>(intDigits.size());
    // fromRight counts from the units digit; with the ',' flag a separator follows every third
    // digit, never the units digit itself.
    auto emitIntDigit = [&](int fromRight) {
        out += intDigits.at(len - 1 - fromRight);
        if (m.thousands && !m.scientific && fromRight > 0 && fromRight % 3 == 0)
            out += fs.ThousandSeparator;
    };
    int intPlace = 0;  // integer places seen so far
    int decPlace = 0;
    bool afterPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            // Places match digits from the right: the last integer place of the mask takes the
            // units digit.
            int fromRight = m.intPlaces - 1 - intPlace;
            if (fromRight < 0) continue;  // a place after the exponent: not a digit place
            emitSign();
            // For 12345 under "#,##0", the first place writes the surplus 1, then its own 2 and a
            // separator, giving 12,345.
            if (intPlace == 0)  // the first place takes every digit the mask has no room for
                for (int k = len - 1; k > fromRight; --k) emitIntDigit(k);
            if (fromRight < len) emitIntDigit(fromRight);
            ++intPlace;
        } else if (c == u'0' || c == u'#') {
            // Decimal places past the trimmed count write nothing; the digits were already rounded
            // to m.decimals by the caller.
            if (decPlace < shownDecimals) out += decDigits.at(decPlace);
            ++decPlace;
        } else if (c == u'.') {
            if (afterPoint) continue;  // only the first point counts
            afterPoint = true;
            emitSign();
            // A mask with no integer places, like ".00", writes the whole integer part at the
            // point: 12.5 prints 12.50.
            if (m.intPlaces == 0)
                for (int k = len - 1; k >= 0; --k) emitIntDigit(k);
            // The point shows only when some decimal does, so 3 under "0.##" prints 3.
            if (shownDecimals > 0) out += fs.DecimalSeparator;
        } else if (c == u',') {
            // a flag for thousands separators, not shown itself
        } else if (m.scientific && (c == u'E' || c == u'e') && i + 1 < s.size() &&
                   (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            // "E+" always signs the exponent and "E-" signs only negative ones; the zeros after it
            // set its minimum width, at most four.
            bool plus = s.at(i + 1) == u'+';
            int zeros = 0;
            qsizetype j = i + 2;
            while (j < s.size() && s.at(j) == u'0') ++zeros, ++j;
            out += c;
            out += exponentText(exponent, std::min(zeros, 4), plus);
            // Points at the last zero, so the loop's step moves past the whole exponent token.
            i = j - 1;
        } else {
            // Any other character, including an unquoted letter, is copied as it stands.
            out += c;
        }
    }
    return out;
}

// ---- Dates and times ------------------------------------------------------------------------

struct DateParts {
    // All fields come from DecodeDate, DecodeTime and DayOfWeek; dow is read from 1 onwards, as
    // the day names are indexed with dow - 1.
    int year, month, day, hour, min, sec, msec, dow;
};

// Decoded once per call, so every token of one format shows the same moment.
DateParts partsOf(TDateTime dt) {
    DateParts p{};
    DecodeDate(dt, p.year, p.month, p.day);
    DecodeTime(dt, p.hour, p.min, p.sec, p.msec);
    p.dow = DayOfWeek(dt);
    return p;
}

// Pads below ten only; a larger value such as a year keeps all its digits.
QString twoDigits(int v) {
    return QString::number(v).rightJustified(2, u'0');
}

// A day or month token of one to four letters: the number, two digits, the short or the long name.
template <size_t N>
QString numberOrName(qsizetype run, int number, const std::array<QString, N>& shortNames,
                     const std::array<QString, N>& longNames, int nameIndex) {
    // One letter gives the bare number, two give two digits, three the short name; formatInto
    // sends days only up to four letters, and months with four or more letters get the long name.
    if (run == 1) return QString::number(number);
    if (run == 2) return twoDigits(number);
    return (run == 3 ? shortNames : longNames)[nameIndex];
}

// mid clips at the end of the text, so the remaining length is checked as well, and a short tail
// cannot pass for a prefix of the token.
bool startsWithNoCase(const QString& s, qsizetype at, QStringView what) {
    return QStringView(s).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0 &&
           s.size() - at >= what.size();
}

// The am/pm tokens, longest first; each says how to show morning and afternoon.
bool matchAmPm(const QString& f, qsizetype i, qsizetype& length) {
    // The token length, five, four or three, is what formatInto uses afterwards to tell the three
    // forms apart.
    for (QStringView t : {u"am/pm", u"ampm", u"a/p"}) {
        if (startsWithNoCase(f, i, t)) {
            length = t.size();
            return true;
        }
    }
    return false;
}

// Looks at the whole format outside quotes, so an am/pm token anywhere, even after the hour,
// switches every hour token to twelve-hour form.
bool hasAmPm(const QString& f) {
    QChar quote;
    for (qsizetype i = 0; i < f.size(); ++i) {
        QChar c = f.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (qsizetype n; matchAmPm(f, i, n)) {
            return true;
        }
    }
    return false;
}

void formatInto(QString& out, const QString& f, const DateParts& p, bool timeIsZero,
                const TFormatSettings& fs, int depth) {
    if (depth > 3) return;  // a format naming itself (ddddd inside ShortDateFormat)
    // Checked once per level, so a nested format such as LongTimeFormat decides for itself whether
    // its hours are twelve-hour.
    const bool twelveHour = hasAmPm(f);
    QChar last;  // the previous letter token, to read "m" after "h" as minutes
    for (qsizetype i = 0; i < f.size();) {
        QChar c = f.at(i);
        QChar lower = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // format.
        if (c == u'"' || c == u'\'') {
            qsizetype end = f.indexOf(c, i + 1);
            if (end < 0) end = f.size();
            out += QStringView(f).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // A run of one letter is one token however long; its count is capped per token below.
        qsizetype run = 1;
        while (i + run < f.size() && f.at(i + run).toLower() == lower) ++run;
        // "m" means minutes right after an hour token; any other letter in between ends that.
        if (c.unicode() < 128 && c.isLetter()) {
            // Non-letters leave `last` alone, so in "hh:mm" the ':' does not break the link and
            // "mm" reads as minutes, while "dd/mm" stays months.
            if (lower == u'm' && last == u'h') lower = u'n';
            last = lower;
        }
        if (lower == u'a') {
            qsizetype n = 0;
            if (matchAmPm(f, i, n)) {
                bool pm = p.hour >= 12;
                QStringView token = QStringView(f).mid(i, n);
                if (n == 4) {  // "ampm": the settings' own markers
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                } else if (n == 3) {  // "a/p" in the case written
                    QChar letter = pm ? token.at(2) : token.at(0);
                    out += letter;
                } else {  // "am/pm" in the case written
                    out += pm ? token.mid(3, 2) : token.mid(0, 2);
                }
                i += n;
                continue;
            }
        }
        int hour = p.hour;
        // In twelve-hour form 0 and 12 both show as 12: 00:30 gives 12 with the morning marker,
        // 13:05 gives 1.
        if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
        switch (lower.unicode()) {
            // Short date, then the long time unless the time is exactly midnight.
            case u'c':
                formatInto(out, fs.ShortDateFormat, p, timeIsZero, fs, depth + 1);
                if (!timeIsZero) {
                    out += u' ';
                    formatInto(out, fs.LongTimeFormat, p, timeIsZero, fs, depth + 1);
                }
                break;
            case u'd':
                // Up to four letters the day number or name; five take the whole short date
                // format, six or more the long date format.
                if (run <= 4)
                    out += numberOrName(run, p.day, fs.ShortDayNames, fs.LongDayNames, p.dow - 1);
                else
                    formatInto(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p,
                               timeIsZero, fs, depth + 1);
                break;
            // A month token keeps its full run, so "mmmmm" also gives the long name.
            case u'm':
                out +=
                    numberOrName(run, p.month, fs.ShortMonthNames, fs.LongMonthNames, p.month - 1);
                break;
            case u'y':
                // One or two letters give the last two digits of the year, three or more the year
                // padded to four.
                if (run <= 2)
                    out += twoDigits(p.year % 100);
                else
                    out += QString::number(p.year).rightJustified(4, u'0');
                break;
            case u'h':
                out += run == 1 ? QString::number(hour) : twoDigits(hour);
                break;
            case u'n':
                out += run == 1 ? QString::number(p.min) : twoDigits(p.min);
                break;
            case u's':
                out += run == 1 ? QString::number(p.sec) : twoDigits(p.sec);
                break;
            case u'z':  // padded to the length of the run, at most three places
                out += QString::number(p.msec).rightJustified(std::min<qsizetype>(run, 3), u'0');
                break;
            case u't':
                // One "t" inserts the short time format, two or more the long one.
                formatInto(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, timeIsZero,
                           fs, depth + 1);
                break;
            case u'/':
                out += fs.DateSeparator;
                // Separators are handled one character at a time, so "//" writes the date
                // separator twice.
                run = 1;
                break;
            case u':':
                out += fs.TimeSeparator;
                run = 1;
                break;
            // Unknown letters and other characters are copied one at a time, each taking its own
            // step.
            default:
                out += c;
                run = 1;
                break;
        }
        // Skips the whole run of a letter token at once, so "dddd" is read as one token rather
        // than four.
        i += run;
    }
}

// A scanner over a date or time text, in the manner of the old conversion routines: blanks may
// stand before every number and separator.
struct Scanner {
    // Holds a reference, so the scanner must not outlive the text it reads.
    const QString& s;
    qsizetype pos = 0;

    // Only the space character counts as a blank; a tab ends a number like any other character.
    void blanks() {
        while (pos < s.size() && s.at(pos) == u' ') ++pos;
    }
    bool atEnd() {
        blanks();
        return pos >= s.size();
    }
    // Reads digits after blanks, refusing anything over 99999 so the int cannot overflow; length
    // counts the digits, leading zeros included, which scanDate uses to tell a short year.
    bool number(int& value, int& length) {
        blanks();
        qsizetype start = pos;
        int64_t v = 0;
        while (pos < s.size() && s.at(pos).unicode() >= u'0' && s.at(pos).unicode() <= u'9') {
            v = v * 10 + (s.at(pos).unicode() - u'0');
            if (v > 99999) return false;
            ++pos;
        }
        length = static_cast<int>(pos - start);
        value = static_cast<int>(v);
        return length > 0;
    }
    bool ch(QChar c) {
        blanks();
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // An empty word never matches, so an empty marker in the settings cannot match everywhere.
    bool word(const QString& w) {
        blanks();
        if (w.isEmpty() || !startsWithNoCase(s, pos, w)) return false;
        pos += w.size();
        return true;
    }
};

enum class DateOrder { DMY, MDY, YMD };

// Only the first of d, m or y decides: "mm/dd/yyyy" gives MDY; a format with none of them reads as
// day first.
DateOrder dateOrder(const QString& format) {
    for (QChar c : format) {
        QChar l = c.toLower();
        if (l == u'd') return DateOrder::DMY;
        if (l == u'm') return DateOrder::MDY;
        if (l == u'y') return DateOrder::YMD;
    }
    return DateOrder::DMY;
}

// Two or three numbers parted by the date separator, blanks allowed around them. With day-first
// order and '.' as separator, "5.3.24" is 5 March 2024, and "5.3" takes the current year.
bool scanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int n[3] = {0, 0, 0};
    int len[3] = {0, 0, 0};
    if (!sc.number(n[0], len[0]) || !sc.ch(fs.DateSeparator) || !sc.number(n[1], len[1]))
        return false;
    int count = 2;
    if (sc.ch(fs.DateSeparator)) {
        if (!sc.number(n[2], len[2])) return false;
        count = 3;
    }
    int y, m, d;
    int yearLen = 4;
    DateOrder order = dateOrder(fs.ShortDateFormat);
    if (count == 2) {
        int today, dummy;
        // Only the year of Now() is used; today's month and day are discarded.
        DecodeDate(Now(), y, dummy, today);
        if (order == DateOrder::DMY)
            d = n[0], m = n[1];
        else
            m = n[0], d = n[1];
    } else if (order == DateOrder::DMY) {
        d = n[0], m = n[1], y = n[2], yearLen = len[2];
    } else if (order == DateOrder::MDY) {
        m = n[0], d = n[1], y = n[2], yearLen = len[2];
    } else {
        y = n[0], m = n[1], d = n[2], yearLen = len[0];
    }
    // A year of one or two digits, even "05", means 2000 plus it; three or more digits stand as
    // written, so "024" is year 24.
    if (yearLen <= 2) y += 2000;
    return TryEncodeDate(y, m, d, out);
}

bool scanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    // Accepts the settings' markers or a plain AM or PM in any case; the flag stays as it was when
    // neither is there.
    auto amPm = [&](int& flag) {
        if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM")))
            flag = 0;
        else if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM")))
            flag = 1;
    };
    int marker = -1;
    // A marker may come before the time, as in "PM 7:30".
    amPm(marker);
    int h = 0, m = 0, s = 0, ms = 0, len = 0;
    if (!sc.number(h, len)) return false;
    if (sc.ch(fs.TimeSeparator)) {
        if (!sc.number(m, len)) return false;
        if (sc.ch(fs.TimeSeparator)) {
            if (!sc.number(s, len)) return false;
            if (sc.ch(fs.DecimalSeparator)) {
                qsizetype start = sc.pos;
                if (!sc.number(ms, len)) return false;
                // Read as a fraction of a second: ",5" is 500 ms.
                QString digits = sc.s.mid(start, sc.pos - start).trimmed().left(3);
                // Read as a fraction: ",5" gives 500 ms, ",25" gives 250, ",1234" keeps "123". The
                // trim is needed because start lies before the blanks number() skipped.
                ms = digits.leftJustified(3, u'0').toInt();
            }
        }
    }
    // Otherwise a marker may follow the time.
    if (marker < 0) amPm(marker);
    if (marker >= 0) {
        // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12, 1 PM becomes
        // 13.
        if (h < 1 || h > 12) return false;
        h = h % 12 + (marker == 1 ? 12 : 0);
    }
    return TryEncodeTime(h, m, s, ms, out);
}

// A date or a time (`scan`) that fills the whole text; `out` is left alone when it does not.
bool scanWhole(const QString& text, TDateTime& out, const TFormatSettings& fs,
               bool (*scan)(Scanner&, TDateTime&, const TFormatSettings&)) {
    // A fresh scanner over the text, so each attempt starts from the beginning.
    Scanner sc{text};
    TDateTime v = 0;
    // atEnd skips trailing blanks, so trailing spaces are accepted but any other leftover
    // character fails the whole text.
    if (!scan(sc, v, fs) || !sc.atEnd()) return false;
    out = v;
    return true;
}

// Reads an optional sign, an optional hex prefix and digits only, accumulated unsigned against the
// limit so that no step can overflow.
bool parseIntText(QStringView text, int64_t& out, int64_t min, int64_t max, uint64_t hexMax) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ') ++i;
    // Only leading blanks are skipped; a trailing blank is no digit and fails the text.
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Hexadecimal after "$", "x" or "0x", in either case.
    int base = 10;
    if (i < text.size() && (text.at(i) == u'$' || text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == u'0' &&
               (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "$", fails.
    if (i >= text.size()) return false;
    uint64_t v = 0;
    // In decimal a negative number may reach one past max, so INT32_MIN itself reads; hexadecimal
    // may use every bit of the width.
    const uint64_t limit = base == 16 ? hexMax : static_cast<uint64_t>(max) + (negative ? 1 : 0);
    for (; i < text.size(); ++i) {
        // No letter outside ASCII has one of these as its lower case, so the plain ranges
        // read exactly what a lower-cased look-up would.
        const char16_t c = text.at(i).unicode();
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
        if (digit < 0 || digit >= base) return false;
        // Checked before multiplying, so a long text is refused instead of wrapping around.
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    // Unsigned negation: the most negative number has no positive counterpart.
    auto negated = [](uint64_t bits) { return static_cast<int64_t>(0 - bits); };
    // Hex above max is read as the signed value of those bits: for int, $FFFFFFFF minus 2^32 gives
    // -1 and $80000000 gives INT32_MIN.
    if (base == 16 && v > static_cast<uint64_t>(max)) {
        // Hexadecimal gives the bits: $FFFFFFFF is -1.
        const uint64_t bits = v - hexMax - 1;  // modulo 2^64: the same bits, read signed
        // A minus sign negates the bits' value, so "-$FFFFFFFF" gives 1.
        out = negative ? negated(bits) : static_cast<int64_t>(bits);
        return true;
    }
    out = negative ? negated(v) : static_cast<int64_t>(v);
    // Negation happens before the range test, so the range is checked on the signed result.
    return out >= min && out <= max;
}

// Accepts a sign, digits with at most one separator, and an optional exponent, all filling the
// text once the blanks on either end are trimmed; group separators are never accepted.
bool parseFloat(const QString& text, double& out, QChar decimalSep, QChar otherSep) {
    // Rebuilt as a plain C-form text: blanks trimmed, no group separators taken.
    std::string s;
    qsizetype i = 0, n = text.size();
    while (i < n && text.at(i) == u' ') ++i;
    while (n > i && text.at(n - 1) == u' ') --n;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        if (text.at(i) == u'-') s += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < n; ++i) {
        QChar c = text.at(i);
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            s += static_cast<char>(c.unicode());
            ++mantissaDigits;
        } else if (!point && (c == decimalSep || (!otherSep.isNull() && c == otherSep))) {
            // Either separator is taken, but only once: with otherSep set, "1.5" and "1,5" both
            // read, "1.5.0" does not.
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    // At least one mantissa digit is needed: ".5" reads, while "." and "e5" do not.
    if (mantissaDigits == 0) return false;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        s += 'e';
        ++i;
        if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
            s += static_cast<char>(text.at(i++).unicode());
        int expDigits = 0;
        for (; i < n && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9';
             ++i, ++expDigits)
            s += static_cast<char>(text.at(i).unicode());
        // An exponent needs digits: "1e" and "1e+" fail.
        if (expDigits == 0) return false;
    }
    if (i != n) return false;
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars reads locale-free; an out-of-range result or an infinity is refused and
    // `out` is left unchanged.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// ---- Settings ------------------------------------------------------------------------------

TFormatSettings GermanFormatSettings() {
    // Starts from TFormatSettings' own defaults and sets only the German month and day names.
    TFormatSettings fs;
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = QString::fromUtf16(kLongMonths[i]);
        fs.ShortMonthNames[i] = QString::fromUtf16(kShortMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = QString::fromUtf16(kLongDays[i]);
        fs.ShortDayNames[i] = QString::fromUtf16(kShortDays[i]);
    }
    return fs;
}

// German settings first, so anything the locale does not supply keeps its German value.
TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
    TFormatSettings fs = GermanFormatSettings();
    auto firstChar = [](const QString& s, QChar fallback) {
        return s.isEmpty() ? fallback : s.at(0);
    };
    // Only the first character of the locale's separator is kept.
    fs.DecimalSeparator = firstChar(locale.decimalPoint(), u'.');
    fs.ThousandSeparator = firstChar(locale.groupSeparator(), u',');
    // Order and separator of the locale's short date; the year always with four digits.
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    QChar dateSep;
    // Collects d, m and y in order of first appearance; the date separator is the first non-letter
    // after the first field. "dd.MM.yy" gives order "dmy", separator '.', and ShortDateFormat
    // "dd/mm/yyyy".
    for (QChar c : date) {
        QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
        else if (dateSep.isNull() && !c.isLetter() && order.size() == 1)
            dateSep = c;
    }
    // Only with all three fields found; otherwise ShortDateFormat keeps its German value.
    if (order.size() == 3) {
        QStringList parts;
        for (QChar l : order)
            parts << (l == u'd'   ? QStringLiteral("dd")
                      : l == u'm' ? QStringLiteral("mm")
                                  : QStringLiteral("yyyy"));
        // '/' in a format stands for DateSeparator, which formatInto puts in its place.
        fs.ShortDateFormat = parts.join(u'/');
    }
    if (!dateSep.isNull()) fs.DateSeparator = dateSep;
    // The time separator is the first character of the short time format that is neither a letter
    // nor a space, e.g. ':' in "HH:mm".
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    for (QChar c : time)
        if (!c.isLetter() && c != u' ') {
            fs.TimeSeparator = c;
            break;
        }
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = locale.standaloneMonthName(i + 1, QLocale::LongFormat);
        fs.ShortMonthNames[i] = locale.standaloneMonthName(i + 1, QLocale::ShortFormat);
    }
    for (int i = 0; i < 7; ++i) {
        int qtDay = i == 0 ? 7 : i;  // Qt counts Monday = 1 ... Sunday = 7
        fs.LongDayNames[i] = locale.standaloneDayName(qtDay, QLocale::LongFormat);
        fs.ShortDayNames[i] = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
    }
    return fs;
}

// Program-wide settings, starting German; ResetFmtSettings puts them back to that state.
TFormatSettings FmtSettings = GermanFormatSettings();

void ResetFmtSettings() {
    FmtSettings = GermanFormatSettings();
}

// Keeps the QString beside the std::string that what() returns, so the message need not be
// converted back.
EConvertError::EConvertError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// ---- Integers ------------------------------------------------------------------------------

QString IntToStr(int64_t value) {
    // Plain digits with a leading '-', never grouped.
    return QString::number(value);
}

// 32-bit range in decimal; hexadecimal up to eight digits, read as the bits of an int.
bool TryStrToInt(const QString& text, int& out) {
    int64_t v = 0;
    if (!parseIntText(text, v, INT32_MIN, INT32_MAX, 0xFFFFFFFFull)) return false;
    out = static_cast<int>(v);
    return true;
}

// Same reading as the QString overload, for a view into a longer text.
bool TryStrToInt(QStringView text, int& out) {
    int64_t v = 0;
    if (!parseIntText(text, v, INT32_MIN, INT32_MAX, 0xFFFFFFFFull)) return false;
    out = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& text) {
    // Throws EConvertError with the invalid-integer message instead of returning a fallback.
    return readOrRaise(TryStrToInt, kInvalidInteger, text);
}

// Any unreadable or out-of-range text gives the fallback; no exception is thrown.
int StrToIntDef(const QString& text, int fallback) {
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

// Full 64-bit range; sixteen hex digits map onto the bits of an int64_t.
bool TryStrToInt64(const QString& text, int64_t& out) {
    return parseIntText(text, out, INT64_MIN, INT64_MAX, UINT64_MAX);
}

// ---- Floating point ------------------------------------------------------------------------

QString FloatToStr(double value, const TFormatSettings& fs) {
    // Fifteen significant digits in general form, with an exponent padded to no minimum width.
    return generalText(value, kReadPrecision, 0, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    // Below one digit there is nothing to show, and 17 digits already tell every double apart.
    precision = std::clamp(precision, 1, 17);
    switch (format) {
        case TFloatFormat::General:
            return generalText(value, precision, std::clamp(digits, 0, 4), fs);
        case TFloatFormat::Exponent:
            // Always exactly `precision` mantissa digits and a signed exponent: 1234.5 at
            // precision 3 with two digits gives 1.23E+03 with '.' as separator.
            return scientificText(decimalOf(value, precision), precision, std::clamp(digits, 0, 4),
                                  true, fs.DecimalSeparator);
        case TFloatFormat::Fixed:
        case TFloatFormat::Number: {
            // Up to 18 decimals, the most the fixed and number forms write.
            digits = std::clamp(digits, 0, 18);
            Decimal d = decimalOf(value, precision, digits);
            // More integer digits than the precision holds: the general form says it truthfully.
            if (d.exponent > precision) return generalText(value, precision, 0, fs);
            // Only the Number form groups thousands; Fixed writes the digits plainly.
            QChar sep = format == TFloatFormat::Number ? fs.ThousandSeparator : QChar();
            return fixedText(d, digits, fs.DecimalSeparator, sep);
        }
    }
    // Reached only by a value outside the listed formats, giving an empty text.
    return {};
}

QString FormatFloat(const QString& mask, double value, const TFormatSettings& fs) {
    // An empty mask, a non-finite value or one of 1e18 or more falls back to the general 15-digit
    // form.
    if (mask.isEmpty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const QStringList sections = maskSections(mask);
    // A missing or empty section does not count, and the first section is used in its place.
    auto usable = [&](int i) { return i < sections.size() && !sections.at(i).isEmpty(); };
    auto render = [&](int index) {
        const QString& s = sections.at(index);
        MaskShape m = shapeOf(s);
        Decimal d;
        // Scientific masks round to as many significant digits as they have digit places, at least
        // one integer place and at most 17; fixed masks round to their decimals.
        if (m.scientific)
            d = decimalOf(value, std::clamp(std::max(m.intPlaces, 1) + m.decimals, 1, 17));
        else
            d = decimalOf(value, kReadPrecision, m.decimals);
        return std::make_pair(d, s);
    };
    // The section is chosen from the 15-digit reading: the third for zero, the second for
    // negatives, else the first.
    Decimal probe = decimalOf(value, kReadPrecision);
    int index = 0;
    bool sign = probe.negative;
    // A zero section writes no sign of its own, and neither does a negative section, which shows
    // any sign as literal text.
    if (probe.isZero() && usable(2)) {
        index = 2, sign = false;
    } else if (probe.negative && usable(1)) {
        index = 1, sign = false;  // the negative section writes its own sign, if any
    }
    auto [d, s] = render(index);
    // A number that rounds to zero under its mask is shown as zero: by the zero section when
    // there is one, and never as "-0".
    if (d.isZero() && index != 2 && usable(2)) {
        // Example: -0.004 under "0.00;(0.00);zero" rounds to zero in the negative section, so the
        // zero section prints "zero"; without one it prints "0.00", never "-0.00".
        index = 2, sign = false;
        std::tie(d, s) = render(index);
    }
    // A value that rounds to zero gets no sign, even when it is formatted by the first section.
    if (d.isZero()) sign = false;
    // The sign is passed on as withSign only, so the digits reach applySection unsigned.
    d.negative = false;
    return applySection(s, shapeOf(s), d, sign, fs);
}

// Always '.' as separator and no grouping, right-justified to a width of at most 255; a longer
// text is not cut.
QString FloatToFixedWidth(double value, int width, int decimals) {
    if (!std::isfinite(value)) return nonFiniteText(value).rightJustified(width, u' ');
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = decimalOf(value, kReadPrecision, decimals);
    // Rounded once to the decimals from its 15-digit reading, the same as the other fixed forms.
    return fixedText(d, decimals, u'.', QChar()).rightJustified(std::clamp(width, 0, 255), u' ');
}

bool TryStrToFloat(const QString& text, double& out, const TFormatSettings& fs) {
    // Only the settings' decimal separator counts here.
    return parseFloat(text, out, fs.DecimalSeparator, QChar());
}

double StrToFloat(const QString& text, const TFormatSettings& fs) {
    return readOrRaise(TryStrToFloat, kInvalidFloat, text, fs);
}

double StrToFloatDef(const QString& text, double fallback, const TFormatSettings& fs) {
    double v = 0;
    return TryStrToFloat(text, v, fs) ? v : fallback;
}

// Accepts both '.' and ',' as the decimal point, whatever the settings say.
bool TryStrToFloatEitherSep(const QString& text, double& out) {
    return parseFloat(text, out, u'.', u',');
}

// ---- Dates and times -----------------------------------------------------------------------

QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs) {
    if (!(dt > -693594.0 && dt < 2958466.0)) return {};  // outside 0001-01-01 to 9999-12-31
    QString out;
    DateParts p = partsOf(dt);
    // Milliseconds are ignored, so "c" leaves out the time of 00:00:00.500 as well.
    bool timeIsZero = p.hour == 0 && p.min == 0 && p.sec == 0;
    // An empty format means "c", the short date with the time unless it is midnight.
    formatInto(out, format.isEmpty() ? QStringLiteral("c") : format, p, timeIsZero, fs, 0);
    return out;
}

QString DateToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}

QString TimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}

QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(QStringLiteral("c"), dt, fs);
}

bool TryStrToDate(const QString& text, TDateTime& out, const TFormatSettings& fs) {
    return scanWhole(text, out, fs, scanDate);
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs) {
    return readOrRaise(TryStrToDate, kInvalidDate, text, fs);
}

bool TryStrToTime(const QString& text, TDateTime& out, const TFormatSettings& fs) {
    return scanWhole(text, out, fs, scanTime);
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs) {
    return readOrRaise(TryStrToTime, kInvalidTime, text, fs);
}

bool TryStrToDateTime(const QString& text, TDateTime& out, const TFormatSettings& fs) {
    // The date and the time are read by one scanner, so the time starts where the date ended, as
    // in "5.3.2024 14:30".
    Scanner sc{text};
    TDateTime date = 0;
    if (scanDate(sc, date, fs)) {
        if (sc.atEnd()) {
            out = date;
            return true;
        }
        TDateTime time = 0;
        // A date followed by something that is no whole time fails the text; no other reading is
        // tried then.
        if (!scanTime(sc, time, fs) || !sc.atEnd()) return false;
        // Before 1899-12-30 the day counts down while the time of day still counts up.
        out = date >= 0 ? date + time : date - time;
        return true;
    }
    // Without a leading date the whole text must be a time, giving a value whose day part is zero.
    return TryStrToTime(text, out, fs);
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs) {
    return readOrRaise(TryStrToDateTime, kInvalidDateTime, text, fs);
}
