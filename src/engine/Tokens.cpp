// The macro front end without symbols: line markers, labels, the byte upper case, the menu
// editor's phrases and durations, and the keyword and operator replacement.
#include "engine/Tokens.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "model/Text1252.h"
#include "resources/StringTable.h"

namespace {

constexpr std::array<uint8_t, 256> kUpper = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    for (int i = 'a'; i <= 'z'; ++i) t[i] = static_cast<uint8_t>(i - 0x20);
    for (int i = 0xE0; i <= 0xFE; ++i)
        if (i != 0xF7) t[i] = static_cast<uint8_t>(i - 0x20);
    return t;
}();

constexpr std::array<bool, 256> charSet(std::string_view members) {
    std::array<bool, 256> s{};
    for (char c : members) s[static_cast<uint8_t>(c)] = true;
    return s;
}
constexpr auto kNameDelim = charSet(" &()*+-./:<=>[]");

inline uint8_t tokenByte(char c) {
    return static_cast<uint8_t>(c);
}

// Every occurrence of `from` (compared without case) becomes `to`; the search goes on after the
// inserted text.
bool ReplaceAllNoCase(QByteArray& line, QByteArrayView from, QByteArrayView to) {
    if (from.isEmpty()) return false;
    int p = IndexOfNoCase(line, from, 0);
    const bool found = p >= 0;
    while (p >= 0) {
        line.replace(p, from.size(), to.data(), to.size());
        p = IndexOfNoCase(line, from, p + to.size());
    }
    return found;
}

QByteArray TrimBlanksRight(QByteArray s) {
    while (!s.isEmpty() && s.back() == ' ') s.chop(1);
    return s;
}

// Upper-case phrase texts, loaded once per id.
const QByteArray& Upper(int id) {
    // Node-based, so references handed out stay valid when later ids are added.
    static std::unordered_map<int, QByteArray> cache(64);
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, UpperAnsi(AnsiStr(id))).first;
    return it->second;
}

// Whether `upper` is UpperAnsi(text).
bool IsUpperOf(QByteArrayView upper, QByteArrayView text) {
    if (upper.size() != text.size()) return false;
    for (qsizetype k = 0; k < text.size(); ++k)
        if (tokenByte(upper[k]) != kUpper[tokenByte(text[k])]) return false;
    return true;
}

// How a text of a TNeedleSet stands in a line.
enum class Match {
    NoCase,   // anywhere, compared through the upper-case table
    Bounded,  // exactly, at the line's ends or between name delimiters (a keyword)
};

// A list of search texts and which of them stand in a line. A text can stand only where its
// first three bytes do, so one pass over the line with three table look-ups per position finds
// the few places worth a look, and only there is the rest of a text compared. Texts of fewer
// than three bytes are always reported. The answer is a bit set by position in the list, so the
// caller keeps the list's order.
template <int Words, Match M>
class TNeedleSet {
public:
    using Set = std::array<uint64_t, Words>;
    static constexpr size_t kCapacity = 64 * Words;

    // Appends a text (at most kCapacity of them).
    void Add(const QByteArray& text) {
        const size_t bit = count_++;
        const uint64_t mask = uint64_t(1) << (bit & 63);
        // Shared with the caller's text where it is already as searched.
        texts_[bit] = M == Match::NoCase && !IsUpperOf(text, text) ? UpperAnsi(text) : text;
        const QByteArray& t = texts_[bit];
        if (t.size() < 3) {
            always_[bit >> 6] |= mask;
            return;
        }
        for (int k = 0; k < 3; ++k) {
            const uint8_t b = tokenByte(t[k]);
            at_[k][b][bit >> 6] |= mask;
            if (k == 0) starts_[b] = true;
            // The other byte of one upper case is its lower case, 0x20 above.
            if (M == Match::NoCase && b <= 0xDF && kUpper[b + 0x20] == b) {
                at_[k][b + 0x20][bit >> 6] |= mask;
                if (k == 0) starts_[b + 0x20] = true;
            }
        }
    }
    // The text as searched (upper case for NoCase).
    const QByteArray& Text(size_t bit) const { return texts_[bit]; }

    // The texts that stand in the line.
    Set Find(QByteArrayView line) const {
        Set found = always_;
        Places(line, found,
               [&](size_t bit, qsizetype) { found[bit >> 6] |= uint64_t(1) << (bit & 63); });
        return found;
    }
    // Calls f(bit, position) for every place a text stands, by position (texts of fewer than
    // three bytes excluded).
    template <class F>
    void ForEach(QByteArrayView line, F&& f) const {
        const Set none{};
        Places(line, none, f);
    }
    // Whether a text has fewer than three bytes.
    bool HasShort() const {
        for (uint64_t w : always_)
            if (w) return true;
        return false;
    }

private:
    // Calls f(bit, position) for the places of the texts not in `skip` (read at each place, so
    // a caller may add to it as texts are found).
    template <class F>
    void Places(QByteArrayView line, const Set& skip, F&& f) const {
        const uint8_t* d = reinterpret_cast<const uint8_t*>(line.data());
        const qsizetype n = line.size();
        for (qsizetype i = 0; i + 2 < n; ++i) {
            // A bounded text starts a word: the rest of a name is stepped over at once.
            if (M == Match::Bounded)
                while (i > 0 && !kNameDelim[d[i - 1]])
                    if (++i + 2 >= n) return;
            if (!starts_[d[i]]) continue;
            const Set& a = at_[0][d[i]];
            const Set& b = at_[1][d[i + 1]];
            const Set& c = at_[2][d[i + 2]];
            for (int w = 0; w < Words; ++w) {
                for (uint64_t m = a[w] & b[w] & c[w] & ~skip[w]; m; m &= m - 1) {
                    const size_t bit = static_cast<size_t>(w * 64 + std::countr_zero(m));
                    if (StandsAt(texts_[bit], d, n, i)) f(bit, i);
                }
            }
        }
    }

    // Whether `t`, whose first three bytes match at `i`, stands there.
    static bool StandsAt(const QByteArray& t, const uint8_t* d, qsizetype n, qsizetype i) {
        const qsizetype len = t.size();
        if (len > n - i) return false;
        const uint8_t* want = reinterpret_cast<const uint8_t*>(t.constData());
        if (M == Match::NoCase) {
            for (qsizetype k = 3; k < len; ++k)
                if (kUpper[d[i + k]] != want[k]) return false;
            return true;
        }
        // Keywords are short: a loop beats a call.
        for (qsizetype k = 3; k < len; ++k)
            if (d[i + k] != want[k]) return false;
        return i + len == n || kNameDelim[d[i + len]];
    }

    std::array<std::array<Set, 256>, 3> at_{};
    std::array<bool, 256> starts_{};  // the first bytes of texts: most bytes of a line are none
    Set always_{};
    std::array<QByteArray, kCapacity> texts_;
    size_t count_ = 0;
};

}  // namespace

qsizetype FindExact(QByteArrayView text, QByteArrayView needle, qsizetype from) {
    const qsizetype n = needle.size();
    if (n == 0) return from <= text.size() ? from : -1;
    const char* d = text.data();
    const qsizetype last = text.size() - n;
    while (from <= last) {
        const void* hit = std::memchr(d + from, needle[0], static_cast<size_t>(last - from + 1));
        if (!hit) return -1;
        const qsizetype p = static_cast<const char*>(hit) - d;
        if (std::memcmp(d + p + 1, needle.data() + 1, static_cast<size_t>(n - 1)) == 0) return p;
        from = p + 1;
    }
    return -1;
}

QByteArray UpperAnsi(QByteArrayView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = static_cast<char>(kUpper[tokenByte(text[i])]);
    return out;
}

void UpperAnsiInPlace(QByteArray& text) {
    char* d = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) d[i] = static_cast<char>(kUpper[tokenByte(d[i])]);
}

void UpperAnsiInto(QByteArray& out, QByteArrayView text) {
    out.resize(text.size());
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = static_cast<char>(kUpper[tokenByte(text[i])]);
}

QByteArray StoredNameKey(const QString& name) {
    QByteArray key = ToAnsi(name);
    char* d = key.data();
    for (qsizetype i = 0; i < key.size(); ++i) d[i] = static_cast<char>(kUpper[tokenByte(d[i])]);
    return key;
}

int IndexOfNoCase(QByteArrayView text, QByteArrayView needle, int from) {
    const qsizetype n = needle.size();
    if (from < 0) from = 0;
    if (n == 0) return from <= text.size() ? from : -1;
    const uint8_t first = kUpper[tokenByte(needle[0])];
    for (qsizetype i = from; i + n <= text.size(); ++i) {
        if (kUpper[tokenByte(text[i])] != first) continue;
        qsizetype k = 1;
        while (k < n && kUpper[tokenByte(text[i + k])] == kUpper[tokenByte(needle[k])]) ++k;
        if (k == n) return static_cast<int>(i);
    }
    return -1;
}

bool IsNameDelimChar(char c) {
    return kNameDelim[tokenByte(c)];
}

const QByteArray& AnsiStr(int id) {
    // Node-based, so references handed out stay valid when later ids are added.
    // Sized for the compiler's texts at once: no rehashing while they load.
    static std::unordered_map<int, QByteArray> cache(256);
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, ToAnsi(LoadStr(id))).first;
    return it->second;
}

QByteArray KeywordText(const KeywordDef& row) {
    if (row.id == 0) return QByteArray(row.text.data(), static_cast<qsizetype>(row.text.size()));
    return AnsiStr(row.id);
}

QByteArray FiveDigits(int value) {
    return QByteArray::number(value).rightJustified(5, '0');
}

// --- program lines and labels ---------------------------------------------------------------

QByteArrayView StatementTextOf(QByteArrayView line) {
    QByteArrayView text;
    if (line.size() >= 2 && (line[1] == '&' || line[1] == '#')) {
        if (line.size() >= 3 && line[2] == '%') return {};
        text = line.size() > 2 ? line.sliced(2) : QByteArrayView();
    } else {
        text = line.size() > 1 ? line.sliced(1) : QByteArrayView();
    }
    const qsizetype note = FindExact(text, "/&/", 0);
    if (note > 0) text = text.first(note);
    return text.trimmed();
}

QByteArray StripLineMarker(QByteArrayView line) {
    return StatementTextOf(line).toByteArray();
}

bool IsSectionMarkerLine(const QString& line) {
    return line.size() >= 3 && (line[1] == u'&' || line[1] == u'#') && line[2] == u'%';
}

QString ShownProgramLine(const QString& line) {
    if (line.isEmpty()) return line;
    if (IsSectionMarkerLine(line)) return line.left(1);
    const bool generated = line.size() >= 2 && (line[1] == u'&' || line[1] == u'#');
    QString shown = line.left(1) + line.mid(generated ? 2 : 1);
    // The editors store a typed "#" at the start as the section sign.
    if (!generated && shown.size() > 1 && shown[1] == QChar(0xA7)) shown[1] = u'#';
    return shown;
}

int TLabelTable::LineOf(QByteArrayView name) const {
    Index();
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t at = ByteKeyHash(name) & mask;; at = (at + 1) & mask) {
        const int slot = slots_[at];
        if (slot == 0) return -1;
        const Entry& e = entries[static_cast<size_t>(slot - 1)];
        if (e.name == name) return e.line;
    }
}

bool TLabelTable::HasLine(int line) const {
    Index();
    return line >= 0 && static_cast<size_t>(line) < isLabelLine_.size() &&
           isLabelLine_[static_cast<size_t>(line)];
}

void TLabelTable::Add(QByteArray name, int line) {
    entries.push_back({std::move(name), line});
    indexed_ = false;
}

void TLabelTable::Clear() {
    entries.clear();
    slots_.clear();
    isLabelLine_.clear();
    indexed_ = true;
}

void TLabelTable::Index() const {
    if (indexed_) return;
    slots_.assign(std::bit_ceil(std::max<size_t>(16, entries.size() * 2)), 0);
    const size_t mask = slots_.size() - 1;
    isLabelLine_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Of two labels of one name the first counts, as a search from the top finds it.
        for (size_t at = ByteKeyHash(e.name) & mask;; at = (at + 1) & mask) {
            int& slot = slots_[at];
            if (slot == 0) {
                slot = static_cast<int>(i) + 1;
                break;
            }
            if (entries[static_cast<size_t>(slot - 1)].name == e.name) break;
        }
        if (e.line < 0) continue;
        if (static_cast<size_t>(e.line) >= isLabelLine_.size())
            isLabelLine_.resize(static_cast<size_t>(e.line) + 1);
        isLabelLine_[static_cast<size_t>(e.line)] = true;
    }
    indexed_ = true;
}

void CollectLabels(const QList<QByteArray>& statementTexts, TLabelTable& table) {
    const std::vector<QByteArrayView> texts(statementTexts.begin(), statementTexts.end());
    CollectLabels(texts, table);
}

void CollectLabels(std::span<const QByteArrayView> statementTexts, TLabelTable& table) {
    // The compiler collects the labels of every object in every pass into one table: the names
    // are written into the buffers the table's entries already hold, so a macro's labels cost
    // no allocation after its first pass, and when they come out as they were (the same macro's
    // next pass) the index made of them stays.
    auto& entries = table.entries;
    size_t count = 0;
    bool unchanged = true;
    for (int i = 0; i < static_cast<int>(statementTexts.size()); ++i) {
        const QByteArrayView t = statementTexts[static_cast<size_t>(i)];
        if (t.isEmpty() || t.back() != ':' || t.startsWith("**")) continue;
        const QByteArrayView name = t.chopped(1);
        if (count < entries.size()) {
            TLabelTable::Entry& e = entries[count];
            if (e.line != i || !IsUpperOf(e.name, name)) {
                UpperAnsiInto(e.name, name);
                e.line = i;
                unchanged = false;
            }
        } else {
            entries.push_back({UpperAnsi(name), i});
            unchanged = false;
        }
        ++count;
    }
    if (count != entries.size()) {
        entries.resize(count);
        unchanged = false;
    }
    if (!unchanged) table.indexed_ = false;
}

// --- durations and waits --------------------------------------------------------------------

void DurationToTime(QByteArray& text) {
    text = UpperAnsi(text);
    int p = IndexOfNoCase(text, AnsiStr(65209));  // Sekunden
    if (p >= 0) {
        QByteArray number = text.left(std::max(0, p - 1));
        if (number.size() < 2) number.prepend('0');
        text = "00:00:" + number;
        return;
    }
    p = IndexOfNoCase(text, AnsiStr(65210));  // Minuten
    if (p >= 0) text = "00:" + text.left(std::max(0, p - 1)) + ":00";
}

void NormalizeWait(QByteArray& line) {
    if (line.contains('"')) return;
    static const QByteArray& warte = AnsiStr(65211);
    static const QByteArray& fuer = AnsiStr(65222);
    if (line.startsWith(warte)) {
        const qsizetype at = warte.size() + 1;
        if (at < line.size() && IsDigitChar(line[at])) {
            QByteArray duration = TrimBlanksRight(line.mid(at, 64));
            DurationToTime(duration);
            line = AnsiStr(65108) + "(\"" + duration + "\")";
        }
        return;
    }
    const qsizetype p = FindExact(line, fuer, 0);
    if (p < 0) return;
    const QByteArray before = line.left(p);
    QByteArray duration = TrimBlanksRight(line.mid(p + fuer.size() + 1, 64));
    if (!duration.isEmpty() && IsAlphaChar(duration[0])) {
        line = before + fuer + ' ' + duration;
        return;
    }
    DurationToTime(duration);
    line = before + fuer + " \"" + duration + '"';
}

// --- phrases --------------------------------------------------------------------------------

namespace {
// The phrase as it stands first on a line: upper case, no leading blank, one trailing blank.
QByteArray LeadingWord(QByteArrayView phrase) {
    QByteArray word = UpperAnsi(phrase);
    while (word.startsWith(' ')) word.remove(0, 1);
    if (!word.endsWith(' ')) word.append(' ');
    return word;
}
bool MoveWordToEnd(QByteArray& line, const QByteArray& word) {
    if (line.size() < word.size() ||
        std::memcmp(line.constData(), word.constData(), static_cast<size_t>(word.size())) != 0)
        return false;
    const qsizetype blank = line.indexOf(' ');
    line = line.mid(blank + 1) + ' ' + word + ' ';
    return true;
}
}  // namespace

namespace {

// The phrases whose verb the menu editor writes first ("EINSCHALTEN LAMPE").
constexpr std::string_view kVerbFirst[] = {
    " ausschalten",
    " einschalten",
    " umschalten",
    " schalten",
    " schliessen",
    " \xF6"
    "ffnen",
    "STOPPDIMMER",
    "RAUFDIMMEN",
    "RUNTERDIMMEN",
    "DIMMEN",
    "LAMELLENSTELLEN",
    "STEUERN",
    " OFFEN ",
    " UMSCHALTEN",
    " AUSSCHALTEN",
    ":=AUS",
    " EINSCHALTEN",
    " OEFFNEN",
    " SCHLIESSEN",
    " RUNTERFAHREN ",
    " RAUFFAHREN ",
    " HOCHFAHREN ",
    " STOPPEN ",
};

// Replaces `word` (upper case, found at or after `from`) by "(" + x + ".CT)" of its argument.
void SwitchDuration(QByteArray& line, int p) {
    const qsizetype close = line.indexOf(')', p);
    if (close < 0) return;
    const qsizetype open = line.indexOf('(', p);
    if (open < 0 || open > close) return;
    const QByteArray x = line.mid(open + 1, close - open - 1);
    line.replace(p, close - p + 1, AnsiStr(65095) + "(" + x + ".CT)");
}

// "Sonnenaufgang" standing alone means today's sunrise.
void SunWithDate(QByteArray& line, int id) {
    const QByteArray word = Upper(id);
    const int p = IndexOfNoCase(line, word);
    if (p < 0) return;
    const qsizetype after = p + word.size();
    if (after < line.size() && line[after] == '(') return;
    ReplaceAllNoCase(line, word, word + "(" + AnsiStr(65089) + ")");
}

void DimPhrases(QByteArray& line) {
    const QByteArray setzenAuf = Upper(65223);
    struct DimPhrase {
        int id;
        int keywordId;
        bool keepsRest;
    };
    constexpr DimPhrase kDims[] = {
        {64854, 65123, true}, {64855, 65122, true}, {64856, 65121, false}};
    for (const DimPhrase& d : kDims) {
        const QByteArray word = Upper(d.id);
        if (IndexOfNoCase(line, word) < 0) continue;
        const int p = IndexOfNoCase(line, setzenAuf);
        if (p < 0) continue;
        QByteArray out = AnsiStr(d.keywordId) + "(" + line.left(p) + ")";
        if (d.keepsRest) out += line.mid(p + setzenAuf.size() + 1 + word.size());
        line = out;
        return;
    }
}

}  // namespace

namespace {

// The texts NormalizePhrases looks for, upper case, with the filter of the ones searched
// anywhere in the line; built once.
struct TPhraseTexts {
    std::vector<QByteArray> verbFirst;
    // The verb-first phrases by the first byte of their leading word, as bits in list order.
    std::array<uint32_t, 256> verbFirstByByte{};
    struct Start {
        QByteArray phrase;
        QByteArray head;  // what replaces the phrase: the keyword, with "(" when parenthesised
        bool parenthesised;
        bool trimRight;
    };
    std::vector<Start> starts;
    // The texts searched anywhere, by their bit in `anywhere`.
    enum Text {
        Duration,       // Schaltdauer
        Dimmen,         // DIMMEN: every dimming phrase holds it
        Speed,          // Geschwindigkeit
        Step,           // " Stufe"
        DimWord,        // " dimmen "
        LamellenOpen,   // " Lamellen öffnen "
        LamellenClose,  // " Lamellen schliessen "
        Steuern,        // " steuern "
        GleichWie,      // " GLEICH WIE "
        Sonnen,         // SONNEN: both sun times hold it
        FirstMode,      // " Automatik ", " Manuell ", " Dauer_lang ", " Dauer_kurz "
        kTextCount = FirstMode + 4
    };
    TNeedleSet<1, Match::NoCase> anywhere;
    std::array<QByteArray, 4> modeCode;
    QByteArray setzenAufBlank;

    TPhraseTexts() {
        for (std::string_view phrase : kVerbFirst)
            verbFirst.push_back(
                LeadingWord(QByteArrayView(phrase.data(), static_cast<qsizetype>(phrase.size()))));
        for (size_t k = 0; k < verbFirst.size(); ++k)
            verbFirstByByte[tokenByte(verbFirst[k].at(0))] |= uint32_t(1) << k;
        const auto start = [](int phraseId, const QByteArray& keyword, bool parenthesised,
                              bool trimRight) {
            return Start{Upper(phraseId), parenthesised ? keyword + "(" : keyword, parenthesised,
                         trimRight};
        };
        starts = {
            start(65185, AnsiStr(65129), false, true),  // Wave-Datei abspielen -> PLAY
            start(65188, "STARTWIN", false, false),     // Starte Windows-Programm
            start(65191, AnsiStr(65127), true, false),  // Makro starten -> STARTE(...)
            start(65190, AnsiStr(65128), true, false),  // Makro ausführen -> AUFRUFEN(...)
        };
        // In the order of `Text`.
        anywhere.Add(Upper(64878));
        anywhere.Add("DIMMEN");
        anywhere.Add(Upper(65225));
        anywhere.Add(" " + Upper(64852));
        anywhere.Add(" " + Upper(64857) + " ");
        anywhere.Add(Upper(65226));
        anywhere.Add(Upper(65227));
        anywhere.Add(Upper(65228));
        anywhere.Add(Upper(65172));
        anywhere.Add("SONNEN");
        const std::pair<int, const char*> modes[] = {
            {64817, " 0 "}, {64816, " 1 "}, {64618, " 2 "}, {64619, " 3 "}};
        for (int k = 0; k < 4; ++k) {
            anywhere.Add(" " + Upper(modes[k].first) + " ");
            modeCode[k] = modes[k].second;
        }
        setzenAufBlank = Upper(65223) + " ";
    }
    bool Has(uint64_t found, Text t) const { return found & (uint64_t(1) << t); }
    const QByteArray& text(Text t) const { return anywhere.Text(t); }
};

}  // namespace

void NormalizePhrases(QByteArray& line) {
    static const TPhraseTexts texts;
    static_assert(std::size(kVerbFirst) <= 32);
    if (line.isEmpty()) return;
    // A phrase moved to the end changes the first byte: the later phrases are tried against
    // the new one, as one pass over the list in order does.
    for (uint32_t pending = texts.verbFirstByByte[tokenByte(line[0])]; pending;) {
        const int k = std::countr_zero(pending);
        pending &= pending - 1;
        if (MoveWordToEnd(line, texts.verbFirst[static_cast<size_t>(k)]))
            pending = texts.verbFirstByByte[tokenByte(line[0])] & (~uint32_t(1) << k);
    }

    // Statement phrases at the start of the line, replaced in place.
    for (const TPhraseTexts::Start& s : texts.starts) {
        if ((!s.phrase.isEmpty() && line[0] != s.phrase[0]) || !line.startsWith(s.phrase)) continue;
        if (s.trimRight)
            while (!line.isEmpty() && line.back() == ' ') line.chop(1);
        line.replace(0, std::min(line.size(), s.phrase.size()), s.head);
        if (s.parenthesised) line.append(')');
        return;
    }

    using T = TPhraseTexts;
    uint64_t found = texts.anywhere.Find(line)[0];
    const int duration =
        texts.Has(found, T::Duration) ? IndexOfNoCase(line, texts.text(T::Duration)) : -1;
    if (duration >= 0) {
        SwitchDuration(line, duration);
        return;
    }

    if (texts.Has(found, T::Dimmen)) {
        DimPhrases(line);
        found = texts.anywhere.Find(line)[0];
    }

    const QByteArray& speed = texts.text(T::Speed);  // Geschwindigkeit
    if (texts.Has(found, T::Speed) && IndexOfNoCase(line, speed) >= 0) {
        ReplaceAllNoCase(line, speed, "(");
        line.append(')');
        if (IndexOfNoCase(line, AnsiStr(65122)) < 0 && IndexOfNoCase(line, AnsiStr(65123)) < 0)
            line.prepend(StatementRow(Stmt::Speed).token, 2);
        found = texts.anywhere.Find(line)[0];
    }

    // "Stufe 5" is just 5.
    const QByteArray& step = texts.text(T::Step);
    if (texts.Has(found, T::Step)) {
        for (int from = 0;;) {
            const int p = IndexOfNoCase(line, step, from);
            if (p < 0) break;
            const qsizetype after = p + step.size();
            if (after >= line.size() || !(line[after] == ' ' || IsDigitChar(line[after]))) break;
            line.replace(p, step.size(), " ");
            from = p + 1;
        }
        found = texts.anywhere.Find(line)[0];
    }

    if (!texts.Has(found, T::DimWord) || IndexOfNoCase(line, texts.text(T::DimWord)) < 0) {
        int p = texts.Has(found, T::LamellenOpen) ? IndexOfNoCase(line, texts.text(T::LamellenOpen))
                                                  : -1;
        if (p >= 0) {
            line = AnsiStr(65125) + "(" + line.left(p) + ",1)";
            return;
        }
        p = texts.Has(found, T::LamellenClose) ? IndexOfNoCase(line, texts.text(T::LamellenClose))
                                               : -1;
        if (p >= 0) {
            line = AnsiStr(65125) + "(" + line.left(p) + ",2)";
            return;
        }
        p = texts.Has(found, T::Steuern) ? IndexOfNoCase(line, texts.text(T::Steuern)) : -1;
        if (p >= 0) {
            line = AnsiStr(65126) + "(" + line.left(p) + ")";
            return;
        }
        // The filter of the line as it was before these replacements serves them all: none of
        // them can make another's text appear (they put digits or a longer word in place).
        for (int k = 0; k < 4; ++k)
            if (texts.Has(found, static_cast<T::Text>(T::FirstMode + k)))
                ReplaceAllNoCase(line, texts.text(static_cast<T::Text>(T::FirstMode + k)),
                                 texts.modeCode[k]);
        if (texts.Has(found, T::GleichWie))  // GLEICH WIE -> GLEICHSCHALTEN
            ReplaceAllNoCase(line, texts.text(T::GleichWie), AnsiStr(65173));
        if (texts.Has(found, T::Sonnen)) {
            SunWithDate(line, 64849);
            SunWithDate(line, 64850);
        }
        return;
    }
    ReplaceAllNoCase(line, texts.setzenAufBlank, " ");
    const int p = IndexOfNoCase(line, Upper(64857));
    if (p > 0) line = AnsiStr(65124) + "(" + line.left(p - 1) + ")";
}

void ReplacePhrases(QByteArray& line) {
    // phrase id, blank appended to the phrase, replacement
    struct PhraseDef {
        int id;
        bool blankAfter;
        std::string_view replacement;
    };
    // clang-format off
    constexpr PhraseDef kPhrases[] = {
        {64866, true,  "SENDEMAIL"},
        {64867, true,  "HOLEMAIL"},
        {64875, false, "=1 "},
        {64876, false, "=0 "},
        {65184, false, "ENDEWENN"},
        {65223, false, ":="},
        {65224, false, ":="},
        {65177, false, ">="},
        {65179, false, "<="},
        {65229, false, "="},
        {65200, false, "<>"},
        {65201, false, "<>"},
        {65202, false, ">"},
        {65203, false, "<"},
        {65042, false, "=0 "},
        {65043, false, "=0 "},
        {65044, false, "=1 "},
        {65045, false, "=1 "},
        {65046, false, "=1 "},
        {65047, false, "=0 "},
        {65156, false, ">"},
        {65153, false, "<"},
        {65084, false, " SCHLIESSEN"},
        {65085, false, " OEFFNEN"},
        {65086, false, " OEFFNEN"},
        {65087, false, ":=-10"},
        {65161, false, ":=\xBA"},
        {65160, false, ":=\xBB"},
        {65194, false, ":=AUS"},
        {65196, false, ":=AN"},
        {65192, false, ":=*VOR"},
        {65198, false, ":=AN"},
        {65199, false, ":=\xB8"},
        {65168, false, ":=\xB9"},
        {65221, false, ":=\xB8"},
        {65195, true,  ":=\xB8"},
        {65197, true,  ":=\xB9"},
        {65170, false, ":="},
        {65173, false, ":="},
        {65174, false, "<>"},
        {65175, false, "<>"},
        {65181, false, "="},
        {65182, false, "="},
        {65152, false, "<"},
        {65155, false, ">"},
    };
    // clang-format on
    static_assert(std::size(kPhrases) <= 64);
    static const TNeedleSet<1, Match::NoCase> phrases = [&] {
        TNeedleSet<1, Match::NoCase> out;
        for (const PhraseDef& p : kPhrases) {
            QByteArray from = AnsiStr(p.id);
            if (p.blankAfter) from.append(' ');
            out.Add(from);
        }
        return out;
    }();
    uint64_t found = phrases.Find(line)[0];
    while (found) {
        const int i = std::countr_zero(found);
        found &= found - 1;
        const std::string_view to = kPhrases[i].replacement;
        if (!ReplaceAllNoCase(line, phrases.Text(static_cast<size_t>(i)),
                              QByteArrayView(to.data(), static_cast<qsizetype>(to.size()))))
            continue;
        // The line changed: look again, from the next phrase on.
        const uint64_t later = i == 63 ? 0 : ~uint64_t(0) << (i + 1);
        found = phrases.Find(line)[0] & later;
    }
}

// --- keywords and operators -----------------------------------------------------------------

void ReplaceKeyword(QByteArray& line, QByteArrayView keyword, QByteArrayView token,
                    bool objectArg) {
    // Works in place as if the line had a blank at either end: the ends count as boundaries, and
    // an object-argument keyword that ends the line takes that blank for its "(%". Blanks are
    // removed from the token string later, so no other trace of them matters.
    if (keyword.isEmpty()) return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = FindExact(line, keyword, from);
        if (p < 0) break;
        const qsizetype after = p + keyword.size();
        const bool bounded = (p == 0 || IsNameDelimChar(line[p - 1])) &&
                             (after == line.size() || IsNameDelimChar(line[after]));
        if (!bounded) {
            from = after;
            continue;
        }
        if (objectArg) {
            const qsizetype replaced = keyword.size() + (after < line.size() ? 1 : 0);
            const qsizetype n = token.size();
            if (n <= 14) {  // every token of the table: no temporary array
                char buf[16];
                std::memcpy(buf, token.data(), static_cast<size_t>(n));
                buf[n] = '(';
                buf[n + 1] = '%';
                line.replace(p, replaced, buf, n + 2);
            } else {
                line.replace(p, replaced, token.toByteArray() + "(%");
            }
            from = p + n + 2;
        } else {
            line.replace(p, keyword.size(), token.data(), token.size());
            from = p + token.size();
        }
    }
}

namespace {

// The keyword table's texts with their filter; built once.
struct TKeywordTexts {
    static constexpr int kWords = static_cast<int>((std::size(kKeywords) + 63) / 64);
    TNeedleSet<kWords, Match::Bounded> set;
    // Whether every place of every keyword can be replaced at once (see ReplaceKeywordsAtOnce):
    // no keyword is too short to be filtered, and none can stand bounded inside another place of
    // itself, where the replacement one keyword after the other skips it.
    bool atOnce = true;

    TKeywordTexts() {
        for (const KeywordDef& k : kKeywords) set.Add(KeywordText(k));
        atOnce = !set.HasShort();
        for (size_t i = 0; i < std::size(kKeywords); ++i) {
            const QByteArray& t = set.Text(i);
            for (qsizetype j = 1; j < t.size(); ++j)
                if (IsNameDelimChar(t[j - 1]) &&
                    QByteArrayView(t).sliced(j) == QByteArrayView(t).first(t.size() - j))
                    atOnce = false;
        }
    }
};

// The keywords of the line replaced in one pass, when no place of one keyword touches or
// overlaps another's (an object argument's place takes in the delimiter after it): then the
// order of replacement cannot matter. Returns false, leaving the line as it is, otherwise.
bool ReplaceKeywordsAtOnce(QByteArray& line, const TKeywordTexts& keywords) {
    struct Place {
        qsizetype at;
        qsizetype end;  // after the replaced bytes
        size_t row;
    };
    constexpr int kMaxPlaces = 32;
    Place places[kMaxPlaces];
    int count = 0;
    bool apart = true;
    const qsizetype n = line.size();
    qsizetype size = n;
    keywords.set.ForEach(line, [&](size_t row, qsizetype at) {
        const KeywordDef& k = kKeywords[row];
        qsizetype end = at + keywords.set.Text(row).size();
        if (k.objectArg && end < n) ++end;
        if ((count > 0 && at <= places[count - 1].end) || count == kMaxPlaces) apart = false;
        if (!apart) return;
        places[count++] = {at, end, row};
        size += static_cast<qsizetype>(k.token.size()) + (k.objectArg ? 2 : 0) - (end - at);
    });
    if (!apart) return false;
    if (count == 0) return true;
    char out[1024];
    if (size > static_cast<qsizetype>(sizeof out)) return false;
    const char* d = line.constData();
    char* o = out;
    qsizetype from = 0;
    for (int i = 0; i < count; ++i) {
        const Place& p = places[i];
        const KeywordDef& k = kKeywords[p.row];
        std::memcpy(o, d + from, static_cast<size_t>(p.at - from));
        o += p.at - from;
        std::memcpy(o, k.token.data(), k.token.size());
        o += k.token.size();
        if (k.objectArg) {
            *o++ = '(';
            *o++ = '%';
        }
        from = p.end;
    }
    std::memcpy(o, d + from, static_cast<size_t>(n - from));
    line.resize(size);
    std::memcpy(line.data(), out, static_cast<size_t>(size));
    return true;
}

}  // namespace

void ReplaceAllKeywords(QByteArray& line) {
    static const TKeywordTexts keywords;
    if (keywords.atOnce && ReplaceKeywordsAtOnce(line, keywords)) return;
    // A replacement cannot make a later keyword appear or start a word (tokens hold no letters a
    // keyword could continue and end in no delimiter), so the keywords found in the line as it
    // came in are all there are to replace.
    const auto found = keywords.set.Find(line);
    for (int w = 0; w < TKeywordTexts::kWords; ++w) {
        for (uint64_t bits = found[w]; bits; bits &= bits - 1) {
            const size_t i = static_cast<size_t>(w * 64 + std::countr_zero(bits));
            const KeywordDef& k = kKeywords[i];
            ReplaceKeyword(line, keywords.set.Text(i),
                           QByteArrayView(k.token.data(), static_cast<qsizetype>(k.token.size())),
                           k.objectArg);
        }
    }
}

namespace {
// The byte a two-character operator becomes, or 0 when `c` and `next` are none.
char OperatorPair(char c, char next) {
    switch (c) {
        case '<':
            return next == '>' ? Tok::NotEqual : next == '=' ? Tok::LessEqual : 0;
        case '>':
            return next == '=' ? Tok::GreaterEqual : 0;
        case '=':
            return next == '#' ? Tok::EqualHash : next == '+' ? Tok::EqualPlus : 0;
        default:
            return 0;
    }
}
}  // namespace

void ReplaceOperators(QByteArray& line) {
    // "<>", "<=", ">=", "=#", "=+" in one pass from the left. No pair can start inside an
    // earlier-replaced pair that ends further left, so this gives what replacing each pair
    // everywhere in that order gives. Every pair shrinks to one byte: done in place, from the
    // first pair on (most lines have none).
    const qsizetype n = line.size();
    const char* s = line.constData();
    qsizetype i = 0;
    while (i + 1 < n && !OperatorPair(s[i], s[i + 1])) ++i;
    if (i + 1 >= n) return;
    char* d = line.data();
    qsizetype out = i;
    while (i < n) {
        const char token = i + 1 < n ? OperatorPair(d[i], d[i + 1]) : 0;
        if (token) {
            d[out++] = token;
            i += 2;
        } else {
            d[out++] = d[i++];
        }
    }
    line.truncate(out);
}
