// The ";"-list, key-entry, named-line and small text helpers. Pure functions on texts; the only
// one with an effect is WaitDays.
//
// The old fixed-size buffers cut tails to 255 or 1023 characters and ignored separators past
// the 1024th character; long lists (picture lists, macro lines) lost their ends that way, so
// nothing here is cut or ignored by length.
#include "model/ListHelpers.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "model/Convert.h"

namespace {
constexpr QChar kSep = u';';
constexpr QChar kQuote = u'"';

// 0-based index of `c` at or after `from`, with the quoted state fresh at `from`; -1 when absent.
qsizetype indexOutsideQuotes(QChar c, const QString& text, qsizetype from) {
    bool quoted = false;
    const QChar* data = text.constData();
    for (qsizetype i = from; i < text.size(); ++i) {
        if (data[i] == c && !quoted) return i;
        if (data[i] == kQuote) quoted = !quoted;
    }
    return -1;
}

bool isBlankOrControl(QChar ch) {
    return ch.unicode() <= 32;
}
}  // namespace

int PosOutsideQuotes(QChar c, const QString& text, int start) {
    qsizetype i = indexOutsideQuotes(c, text, start < 1 ? 0 : start - 1);
    return i < 0 ? -1 : static_cast<int>(i + 1);
}

QString GetField(int n, const QString& list) {
    if (n < 1) n = 1;
    qsizetype from = 0;
    for (int k = 1; k < n; ++k) {
        qsizetype p = indexOutsideQuotes(kSep, list, from);
        if (p < 0) return {};
        from = p + 1;
    }
    if (from < list.size() && list.at(from) == kSep) return {};
    qsizetype end = indexOutsideQuotes(kSep, list, from);
    return end < 0 ? list.mid(from) : list.mid(from, end - from);
}

QString SetField(int n, const QString& value, const QString& list) {
    if (n < 1) return list;
    qsizetype before = -1;  // index of the separator that opens field n, -1 for none
    int count = 0;
    // The first character is never a separator: a list that starts with ";" keeps it in field 1.
    const QChar* data = list.constData();
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (data[i] != kSep) continue;
        if (++count == n) {
            QString out;
            out.reserve(list.size() - (i - before - 1) + value.size());
            out.append(QStringView(list).left(before + 1)).append(value);
            return out.append(QStringView(list).mid(i));
        }
        before = i;
    }
    return list;
}

int FieldCount(const QString& list) {
    if (std::all_of(list.cbegin(), list.cend(), isBlankOrControl)) return 0;
    int count = 1;
    const QChar* data = list.constData();
    for (qsizetype i = 0; i + 1 < list.size(); ++i)
        if (data[i] == kSep) ++count;
    return count;
}

QString DropFirstField(const QString& list) {
    qsizetype p = indexOutsideQuotes(kSep, list, 0);
    return p < 0 ? QString() : list.mid(p + 1);
}

QString GetKeyValue(const QString& key, const QString& list) {
    // A key only counts where an entry starts: at the beginning or right after a ";" (the
    // first occurrence of ";" + key in ";" + list, found without building that text).
    qsizetype from = -1;
    if (list.startsWith(key)) {
        from = key.size();
    } else {
        qsizetype p = list.indexOf(kSep + key);
        if (p < 0) return {};
        from = p + 1 + key.size();
    }
    qsizetype end = indexOutsideQuotes(kSep, list, from);
    return end < 0 ? list.mid(from) : list.mid(from, end - from);
}

void SetKeyValue(const QString& key, const QString& value, QString& list) {
    if (key.isEmpty()) return;
    qsizetype p = list.indexOf(key);
    if (p < 0) return;
    qsizetype from = p + key.size();
    qsizetype end = indexOutsideQuotes(kSep, list, from);
    list.replace(from, (end < 0 ? list.size() : end) - from, value);
}

bool DeleteKey(const QString& key, QString& list) {
    qsizetype p = key.isEmpty() ? -1 : list.indexOf(key);
    if (p >= 0) {
        qsizetype end = indexOutsideQuotes(kSep, list, p);
        list.remove(p, end < 0 ? list.size() - p : end - p + 1);
    }
    qsizetype keep = list.size();
    while (keep > 0 && list.at(keep - 1) == kSep) --keep;
    list.truncate(keep);
    return p >= 0;
}

bool SplitAtChar(const QString& text, QChar c, QString& before, QString& after) {
    qsizetype p = text.indexOf(c);
    if (p < 0) {
        before.clear();
        after.clear();
        return false;
    }
    // Both parts first: `before` or `after` may be the very text being split.
    QString head = text.left(p);
    QString tail = text.mid(p + 1);
    before = std::move(head);
    after = std::move(tail);
    return true;
}

bool GetNamedValue(const QString& name, QString& line) {
    QString left, right;
    if (!SplitAtChar(line, u'=', left, right)) return false;
    qsizetype start = 0;
    while (start < left.size() && isBlankOrControl(left.at(start))) ++start;
    if (QStringView(left).mid(start) != name) return false;
    QString value = TrimRightStr(right);
    line = value == QStringLiteral(";") ? QString() : value;
    return true;
}

QString PadZeroLeft(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

QString PadLeftBlanks(const QString& text, int width) {
    width = std::clamp(width, 0, 255);
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

QString PadRightBlanks(const QString& text, int width) {
    width = std::clamp(width, 0, 255);
    return text.size() >= width ? text : text + QString(width - text.size(), u' ');
}

QString TrimLeadingBlanks(const QString& text) {
    qsizetype start = 0;
    while (text.size() - start >= 2 && text.at(start) == u' ') ++start;
    return text.mid(start);
}

QString TrimTrailingBlanks(const QString& text) {
    qsizetype keep = text.size();
    while (keep > 0 && text.at(keep - 1) == u' ') --keep;
    return text.left(keep);
}

QString TrimRightStr(const QString& text) {
    qsizetype keep = text.size();
    while (keep > 0 && isBlankOrControl(text.at(keep - 1))) --keep;
    return text.left(keep);
}

int ReplaceFirst(QString& text, const QString& oldText, const QString& newText) {
    if (oldText.isEmpty()) return 0;
    qsizetype p = text.indexOf(oldText);
    if (p < 0) return 0;
    text.replace(p, oldText.size(), newText);
    return static_cast<int>(p + 1);
}

int BaseNToInt(const QString& digits, int base) {
    // Unsigned arithmetic: the stored texts expect 32-bit wrap-around, which is undefined for int.
    uint32_t value = 0;
    uint32_t place = 1;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        char16_t c = digits.at(i).unicode();
        uint32_t digit = c <= u'9' ? (c >= u'0' ? c - u'0' : 0) : static_cast<uint32_t>(c) - 55;
        value += digit * place;
        place *= static_cast<uint32_t>(base);
    }
    return static_cast<int>(value);
}

int StrToIntZero(const QString& text) {
    return StrToIntDef(text, 0);
}

QString IntToText(int n) {
    return QString::number(n);
}

QString DateToShortText(TDateTime date) {
    QString text = DateToStr(date);
    if (text.size() <= 8) return text;
    return text.left(6) + text.mid(8, 2);
}

bool WildcardEquals(const QString& first, const QString& second) {
    // Characters of `second` beyond the length of `first` are not looked at, so "AB" equals "ABC".
    for (qsizetype i = 0; i < first.size(); ++i) {
        QChar a = first.at(i);
        if (a == u'*') continue;
        if (i >= second.size()) return false;
        QChar b = second.at(i);
        if (a != b && b != u'*') return false;
    }
    return true;
}

void WaitDays(double days) {
    if (!(days > 0)) return;
    days = std::min(days, 365.0);  // keeps the nap arithmetic finite
    // A monotonic clock: the wall clock (and the program clock that tests set) may jump at
    // midnight or stand still, and the wait must still end after the interval.
    const auto interval = std::chrono::duration<double, std::milli>(days * kMSecsPerDay);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        auto elapsed = std::chrono::nanoseconds(timer.nsecsElapsed());
        if (elapsed > interval) return;
        // Short naps: nothing else runs on this thread meanwhile, and no cycles are burnt.
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(interval - elapsed);
        std::this_thread::sleep_for(std::min(left, std::chrono::nanoseconds(100'000'000)));
    }
}
