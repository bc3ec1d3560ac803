// The German order of sorted lists: the sort key of a text and the sorts built on it. Fixed
// here rather than taken from the machine's locale, so every list sorts alike on every machine.
#include "model/SortOrder.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "model/Items.h"

namespace {
bool plainAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}
}  // namespace

QString GermanSortKey(const QString& text) {
    // Most names are plain ASCII, which decomposes to itself and holds no mark and no "ß": its
    // key is the text with its capitals folded, made without the decomposition's copy.
    if (plainAscii(text)) return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c == u'ß' || c == QChar(0x1E9E)) {
            key += QStringLiteral("ss");
            continue;
        }
        key += c.toCaseFolded();
    }
    return key;
}

int CompareGerman(const QString& a, const QString& b) {
    return GermanSortKey(a).compare(GermanSortKey(b));
}

void SortGerman(QStringList& texts) {
    std::vector<QString> rows(texts.begin(), texts.end());
    SortGermanBy(rows, [](const QString& t) { return t; });
    texts = QStringList(rows.begin(), rows.end());
}

namespace {
// A shown name as the sort compares it. A plain ASCII code name stands for its key: its
// underscores read as blanks and its capitals folded as it is compared, the first 16 of these
// characters packed into two numbers that compare as the characters do (a shorter name padded
// with zeros). Any other name is compared by the key of its shown name, kept aside.
struct TShownKey {
    uint64_t head[2];
    uint32_t index;   // of the code name
    int32_t slowKey;  // of the key kept aside, -1 for a plain name
};

char16_t plainKeyChar(char16_t c) {
    if (c == u'_') return u' ';
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

constexpr qsizetype kHeadLength = 16;
constexpr size_t kReadAhead = 8;

class TShownOrder {
public:
    explicit TShownOrder(const std::vector<QString>& codeNames) : codeNames_(codeNames) {}

    TShownKey KeyOf(uint32_t index) {
        const QString& name = codeNames_[index];
        TShownKey key{{0, 0}, index, -1};
        if (!plainAscii(name)) {
            key.slowKey = static_cast<int32_t>(slowKeys_.size());
            slowKeys_.push_back(GermanSortKey(UnderscoresToBlanks(name)));
            return key;
        }
        for (qsizetype i = 0; i < std::min(name.size(), kHeadLength); ++i)
            key.head[i / 8] |= uint64_t{plainKeyChar(name[i].unicode())} << (56 - 8 * (i % 8));
        return key;
    }

    // Equal shown names keep the order of their code names.
    bool operator()(const TShownKey& a, const TShownKey& b) const {
        const int c = compare(a, b);
        return c != 0 ? c < 0 : a.index < b.index;
    }

private:
    int compare(const TShownKey& a, const TShownKey& b) const {
        if (a.slowKey >= 0 && b.slowKey >= 0)
            return slowKeys_[static_cast<size_t>(a.slowKey)].compare(
                slowKeys_[static_cast<size_t>(b.slowKey)]);
        const QString& ta = text(a);
        const QString& tb = text(b);
        qsizetype from = 0;
        if (a.slowKey < 0 && b.slowKey < 0) {
            if (a.head[0] != b.head[0]) return a.head[0] < b.head[0] ? -1 : 1;
            if (a.head[1] != b.head[1]) return a.head[1] < b.head[1] ? -1 : 1;
            from = std::min({ta.size(), tb.size(), kHeadLength});
        }
        // A plain key is ASCII: where it differs from the other key, ASCII comes first whether
        // characters are compared by code unit or by code point, as two keys are.
        const qsizetype common = std::min(ta.size(), tb.size());
        for (qsizetype i = from; i < common; ++i) {
            const char16_t ca = a.slowKey < 0 ? plainKeyChar(ta[i].unicode()) : ta[i].unicode();
            const char16_t cb = b.slowKey < 0 ? plainKeyChar(tb[i].unicode()) : tb[i].unicode();
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        return ta.size() < tb.size() ? -1 : (ta.size() > tb.size() ? 1 : 0);
    }
    const QString& text(const TShownKey& k) const {
        return k.slowKey < 0 ? codeNames_[k.index] : slowKeys_[static_cast<size_t>(k.slowKey)];
    }

    const std::vector<QString>& codeNames_;
    std::vector<QString> slowKeys_;
};
}  // namespace

void SortByShownName(std::vector<QString>& codeNames) {
    TShownOrder order(codeNames);
    std::vector<TShownKey> keys;
    keys.reserve(codeNames.size());
    for (size_t i = 0; i < codeNames.size(); ++i) {
        // The names lie apart in memory: the characters of one a few ahead are asked for while
        // this one is read, rather than each waited for in turn.
        if (i + kReadAhead < codeNames.size())
            __builtin_prefetch(codeNames[i + kReadAhead].constData());
        keys.push_back(order.KeyOf(static_cast<uint32_t>(i)));
    }
    // Unstable but in place, without the buffer of a stable sort: the order is whole, as equal
    // names are told apart by where they stood.
    std::sort(keys.begin(), keys.end(), std::cref(order));
    // The code names put in the order of the keys, cycle by cycle, each moved once.
    std::vector<bool> placed(codeNames.size());
    for (size_t start = 0; start < keys.size(); ++start) {
        if (placed[start]) continue;
        QString held = std::move(codeNames[start]);
        size_t at = start;
        while (keys[at].index != start) {
            codeNames[at] = std::move(codeNames[keys[at].index]);
            placed[at] = true;
            at = keys[at].index;
        }
        codeNames[at] = std::move(held);
        placed[at] = true;
    }
}
