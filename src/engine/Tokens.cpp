// The macro front end without symbols: line markers, labels, the byte upper case, the menu
// editor's phrases and durations, and the keyword and operator replacement.
#include "engine/Tokens.h"

#include <QHash>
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

inline uint8_t u8(char c) {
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
    static std::unordered_map<int, QByteArray> cache;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, UpperAnsi(AnsiStr(id))).first;
    return it->second;
}

// A search text with its bigram hashes (through the upper-case table) worked out once.
struct TNeedle {
    QByteArray text;
    std::vector<uint16_t> grams;  // distinct hashes, the first bigram's first

    TNeedle() = default;
    explicit TNeedle(QByteArray t) : text(std::move(t)) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            const auto h = static_cast<uint16_t>(Hash(text[i], text[i + 1]));
            if (std::find(grams.begin(), grams.end(), h) == grams.end()) grams.push_back(h);
        }
    }
    static unsigned Hash(char a, char b) {
        return (kUpper[static_cast<uint8_t>(a)] * 37u + kUpper[static_cast<uint8_t>(b)]) & 2047u;
    }
};

// The bigrams of a line (through the upper-case table) in a small hashed bit set: a phrase
// whose bigrams are not all there cannot occur, so most searches end before they start.
class TBigrams {
public:
    explicit TBigrams(QByteArrayView line) { Build(line); }
    void Build(QByteArrayView line) {
        bits_.fill(0);
        for (qsizetype i = 0; i + 1 < line.size(); ++i) Set(TNeedle::Hash(line[i], line[i + 1]));
    }
    bool MayContain(QByteArrayView needle) const {
        for (qsizetype i = 0; i + 1 < needle.size(); ++i)
            if (!Test(TNeedle::Hash(needle[i], needle[i + 1]))) return false;
        return true;
    }
    bool MayContain(const TNeedle& needle) const {
        for (uint16_t h : needle.grams)
            if (!Test(h)) return false;
        return true;
    }

private:
    void Set(unsigned h) { bits_[h >> 6] |= uint64_t(1) << (h & 63); }
    bool Test(unsigned h) const { return bits_[h >> 6] & (uint64_t(1) << (h & 63)); }
    std::array<uint64_t, 32> bits_;
};

// A list of search texts indexed by their first bigram: the texts that may occur in a line are
// found from the line's bigrams at once instead of by testing every text in turn. Candidates
// come as a bit set by list position, so the caller keeps the list's order.
template <int Words>
class TNeedleIndex {
public:
    using Set = std::array<uint64_t, Words>;
    explicit TNeedleIndex(const std::vector<TNeedle>& needles) : table_(2048) {
        for (size_t i = 0; i < needles.size(); ++i) {
            Set& s = needles[i].grams.empty() ? always_ : table_[needles[i].grams[0]];
            s[i >> 6] |= uint64_t(1) << (i & 63);
        }
    }
    Set Candidates(QByteArrayView line) const {
        Set m = always_;
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const Set& s = table_[TNeedle::Hash(line[i], line[i + 1])];
            for (int w = 0; w < Words; ++w) m[w] |= s[w];
        }
        return m;
    }

private:
    std::vector<Set> table_;
    Set always_{};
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

uint8_t UpperAnsiByte(uint8_t b) {
    return kUpper[b];
}

QByteArray UpperAnsi(QByteArrayView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) d[i] = static_cast<char>(kUpper[u8(text[i])]);
    return out;
}

void UpperAnsiInPlace(QByteArray& text) {
    char* d = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) d[i] = static_cast<char>(kUpper[u8(d[i])]);
}

void UpperAnsiInto(QByteArray& out, QByteArrayView text) {
    out.resize(text.size());
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) d[i] = static_cast<char>(kUpper[u8(text[i])]);
}

QByteArray StoredNameKey(const QString& name) {
    QByteArray key = ToAnsi(name);
    char* d = key.data();
    for (qsizetype i = 0; i < key.size(); ++i) d[i] = static_cast<char>(kUpper[u8(d[i])]);
    return key;
}

int IndexOfNoCase(QByteArrayView text, QByteArrayView needle, int from) {
    const qsizetype n = needle.size();
    if (from < 0) from = 0;
    if (n == 0) return from <= text.size() ? from : -1;
    const uint8_t first = kUpper[u8(needle[0])];
    for (qsizetype i = from; i + n <= text.size(); ++i) {
        if (kUpper[u8(text[i])] != first) continue;
        qsizetype k = 1;
        while (k < n && kUpper[u8(text[i + k])] == kUpper[u8(needle[k])]) ++k;
        if (k == n) return static_cast<int>(i);
    }
    return -1;
}

bool IsNameDelimChar(char c) {
    return kNameDelim[u8(c)];
}

const QByteArray& AnsiStr(int id) {
    // Node-based, so references handed out stay valid when later ids are added.
    static std::unordered_map<int, QByteArray> cache;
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

namespace {
// The statement text within a stored program line.
QByteArrayView StatementText(QByteArrayView line) {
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
}  // namespace

QByteArray StripLineMarker(QByteArrayView line) {
    return StatementText(line).toByteArray();
}

void StripLineMarkerInPlace(QByteArray& line) {
    const QByteArrayView text = StatementText(line);
    if (text.isEmpty()) {
        line.clear();
        return;
    }
    const qsizetype from = text.data() - line.constData();
    line.truncate(from + text.size());
    if (from > 0) line.remove(0, from);
}

int TLabelTable::LineOf(QByteArrayView name) const {
    Index();
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t at = qHash(name) & mask;; at = (at + 1) & mask) {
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
        for (size_t at = qHash(QByteArrayView(e.name)) & mask;; at = (at + 1) & mask) {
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
    table.Clear();
    for (int i = 0; i < statementTexts.size(); ++i) {
        const QByteArray& t = statementTexts[i];
        if (t.isEmpty() || t.back() != ':' || t.startsWith("**")) continue;
        table.Add(UpperAnsi(QByteArrayView(t).chopped(1)), i);
    }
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
void MoveWordToEnd(QByteArray& line, const QByteArray& word) {
    if (line.size() < word.size() ||
        std::memcmp(line.constData(), word.constData(), static_cast<size_t>(word.size())) != 0)
        return;
    const qsizetype blank = line.indexOf(' ');
    line = line.mid(blank + 1) + ' ' + word + ' ';
}
}  // namespace

void MovePhraseToEnd(QByteArray& line, QByteArrayView phrase) {
    MoveWordToEnd(line, LeadingWord(phrase));
}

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

// The texts NormalizePhrases looks for, upper case, with their bigrams; built once.
struct TPhraseTexts {
    std::vector<QByteArray> verbFirst;
    struct Start {
        QByteArray phrase;
        QByteArray keyword;
        bool parenthesised;
        bool trimRight;
    };
    std::vector<Start> starts;
    TNeedle duration, dimmen, speed, step, dimWord, lamellen, lamellenOpen, lamellenClose, steuern,
        gleichWie, sonnen;
    std::vector<std::pair<TNeedle, QByteArray>> modes;

    TPhraseTexts() {
        for (std::string_view phrase : kVerbFirst)
            verbFirst.push_back(
                LeadingWord(QByteArrayView(phrase.data(), static_cast<qsizetype>(phrase.size()))));
        starts = {
            {Upper(65185), AnsiStr(65129), false, true},  // Wave-Datei abspielen -> PLAY
            {Upper(65188), "STARTWIN", false, false},     // Starte Windows-Programm
            {Upper(65191), AnsiStr(65127), true, false},  // Makro starten -> STARTE(...)
            {Upper(65190), AnsiStr(65128), true, false},  // Makro ausführen -> AUFRUFEN(...)
        };
        duration = TNeedle(Upper(64878));  // Schaltdauer
        dimmen = TNeedle("DIMMEN");
        speed = TNeedle(Upper(65225));  // Geschwindigkeit
        step = TNeedle(" " + Upper(64852));
        dimWord = TNeedle(" " + Upper(64857) + " ");
        lamellen = TNeedle("LAMELLEN");
        lamellenOpen = TNeedle(Upper(65226));
        lamellenClose = TNeedle(Upper(65227));
        steuern = TNeedle(Upper(65228));
        gleichWie = TNeedle(Upper(65172));
        sonnen = TNeedle("SONNEN");
        for (const auto& [id, code] : {std::pair<int, const char*>{64817, " 0 "},
                                       {64816, " 1 "},
                                       {64618, " 2 "},
                                       {64619, " 3 "}})
            modes.emplace_back(TNeedle(" " + Upper(id) + " "), QByteArray(code));
    }
};

}  // namespace

void NormalizePhrases(QByteArray& line) {
    static const TPhraseTexts texts;
    for (const QByteArray& word : texts.verbFirst)
        if (!line.isEmpty() && line.at(0) == word.at(0)) MoveWordToEnd(line, word);

    // Statement phrases at the start of the line.
    for (const TPhraseTexts::Start& s : texts.starts) {
        if (!line.startsWith(s.phrase)) continue;
        if (s.trimRight) line = TrimBlanksRight(line);
        const QByteArray rest = line.mid(s.phrase.size());
        line = s.parenthesised ? s.keyword + "(" + rest + ")" : s.keyword + rest;
        return;
    }

    TBigrams bigrams(line);
    const int duration = bigrams.MayContain(texts.duration)
                             ? IndexOfNoCase(line, texts.duration.text)
                             : -1;  // Schaltdauer
    if (duration >= 0) {
        SwitchDuration(line, duration);
        return;
    }

    if (bigrams.MayContain(texts.dimmen)) {
        DimPhrases(line);
        bigrams.Build(line);
    }

    const QByteArray& speed = texts.speed.text;  // Geschwindigkeit
    if (bigrams.MayContain(texts.speed) && IndexOfNoCase(line, speed) >= 0) {
        ReplaceAllNoCase(line, speed, "(");
        line.append(')');
        if (IndexOfNoCase(line, AnsiStr(65122)) < 0 && IndexOfNoCase(line, AnsiStr(65123)) < 0)
            line.prepend(StatementRow(Stmt::Speed).token, 2);
        bigrams.Build(line);
    }

    // "Stufe 5" is just 5.
    const QByteArray& step = texts.step.text;
    if (bigrams.MayContain(texts.step)) {
        for (int from = 0;;) {
            const int p = IndexOfNoCase(line, step, from);
            if (p < 0) break;
            const qsizetype after = p + step.size();
            if (after >= line.size() || !(line[after] == ' ' || IsDigitChar(line[after]))) break;
            line.replace(p, step.size(), " ");
            from = p + 1;
        }
        bigrams.Build(line);
    }

    if (!bigrams.MayContain(texts.dimWord) || IndexOfNoCase(line, texts.dimWord.text) < 0) {
        const bool lamellen = bigrams.MayContain(texts.lamellen);
        int p = lamellen ? IndexOfNoCase(line, texts.lamellenOpen.text) : -1;  // Lamellen öffnen
        if (p >= 0) {
            line = AnsiStr(65125) + "(" + line.left(p) + ",1)";
            return;
        }
        p = lamellen ? IndexOfNoCase(line, texts.lamellenClose.text) : -1;  // Lamellen schliessen
        if (p >= 0) {
            line = AnsiStr(65125) + "(" + line.left(p) + ",2)";
            return;
        }
        p = bigrams.MayContain(texts.steuern) ? IndexOfNoCase(line, texts.steuern.text) : -1;
        if (p >= 0) {
            line = AnsiStr(65126) + "(" + line.left(p) + ")";
            return;
        }
        for (const auto& [word, code] : texts.modes)
            if (bigrams.MayContain(word)) ReplaceAllNoCase(line, word.text, code);
        if (bigrams.MayContain(texts.gleichWie))  // GLEICH WIE -> GLEICHSCHALTEN
            ReplaceAllNoCase(line, texts.gleichWie.text, AnsiStr(65173));
        if (bigrams.MayContain(texts.sonnen)) {
            SunWithDate(line, 64849);
            SunWithDate(line, 64850);
        }
        return;
    }
    ReplaceAllNoCase(line, Upper(65223) + " ", " ");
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
    static const std::vector<TNeedle> phrases = [&] {
        std::vector<TNeedle> out;
        for (const PhraseDef& p : kPhrases) {
            QByteArray from = UpperAnsi(AnsiStr(p.id));
            if (p.blankAfter) from.append(' ');
            out.emplace_back(from);
        }
        return out;
    }();
    static const TNeedleIndex<1> index(phrases);
    TBigrams bigrams(line);
    uint64_t candidates = index.Candidates(line)[0];
    while (candidates) {
        const int i = std::countr_zero(candidates);
        candidates &= candidates - 1;
        if (!bigrams.MayContain(phrases[i])) continue;
        const std::string_view to = kPhrases[i].replacement;
        if (!ReplaceAllNoCase(line, phrases[i].text,
                              QByteArrayView(to.data(), static_cast<qsizetype>(to.size()))))
            continue;
        // The line changed: look again, from the next phrase on.
        bigrams.Build(line);
        const uint64_t later = i == 63 ? 0 : ~uint64_t(0) << (i + 1);
        candidates = index.Candidates(line)[0] & later;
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

void ReplaceAllKeywords(QByteArray& line) {
    constexpr int kWords = static_cast<int>((std::size(kKeywords) + 63) / 64);
    static const std::vector<TNeedle> texts = [] {
        std::vector<TNeedle> t;
        for (const KeywordDef& k : kKeywords) t.emplace_back(KeywordText(k));
        return t;
    }();
    static const TNeedleIndex<kWords> index(texts);
    // A replacement cannot make a later keyword appear (tokens hold no letters a keyword could
    // continue), so the candidates and bigrams of the line as it came in stay valid throughout.
    const TBigrams bigrams(line);
    const auto candidates = index.Candidates(line);
    for (int w = 0; w < kWords; ++w) {
        for (uint64_t bits = candidates[w]; bits; bits &= bits - 1) {
            const KeywordDef& k = kKeywords[w * 64 + std::countr_zero(bits)];
            const TNeedle& text = texts[w * 64 + std::countr_zero(bits)];
            if (!bigrams.MayContain(text)) continue;
            ReplaceKeyword(line, text.text,
                           QByteArrayView(k.token.data(), static_cast<qsizetype>(k.token.size())),
                           k.objectArg);
        }
    }
}

void ReplaceOperators(QByteArray& line) {
    // "<>", "<=", ">=", "=#", "=+" in one pass from the left. No pair can start inside an
    // earlier-replaced pair that ends further left, so this gives what replacing each pair
    // everywhere in that order gives. Every pair shrinks to one byte: done in place.
    const qsizetype n = line.size();
    qsizetype first = 0;
    while (first + 1 < n && line[first] != '<' && line[first] != '>' && line[first] != '=') ++first;
    if (first + 1 >= n) return;
    char* d = line.data();
    qsizetype out = first;
    for (qsizetype i = first; i < n; ++i) {
        const char c = d[i];
        const char next = i + 1 < n ? d[i + 1] : '\0';
        char token = 0;
        if (c == '<' && next == '>')
            token = Tok::NotEqual;
        else if (c == '<' && next == '=')
            token = Tok::LessEqual;
        else if (c == '>' && next == '=')
            token = Tok::GreaterEqual;
        else if (c == '=' && next == '#')
            token = Tok::EqualHash;
        else if (c == '=' && next == '+')
            token = Tok::EqualPlus;
        if (token) {
            d[out++] = token;
            ++i;
        } else {
            d[out++] = c;
        }
    }
    line.truncate(out);
}
