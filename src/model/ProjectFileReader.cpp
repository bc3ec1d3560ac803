// The project file's reader by line kind: tag lines that open a section, key lines read into the
// current object, module, device, view or list, placements, and what a damaged line loses. The
// values of a line are read in ProjectFileValues.h, two items of one name are settled in
// ProjectFileRivals.cpp, the password lines in ProjectFilePasswords.cpp.
#include "model/ProjectFileReader.h"

#include <algorithm>
#include <memory>
#include <string>

#include "model/DeviceModels.h"
#include "model/ProjectFileKeys.h"
#include "model/ProjectFileNotes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"

namespace ProjectFileDetail {
namespace {

// The most devices a module's list is made ready for before they are read.
constexpr int kDevicesReserved = 64;

struct TagRow {
    const char* tag;
    Section section;
};
// tag            section the following key lines belong to
constexpr TagRow kTags[] = {
    {"@C", Section::None},           {"@InitSt", Section::Views},
    {"@Init", Section::Views},       {"@InitList", Section::Ignored},
    {"@Module", Section::Module},    {"@ModNext", Section::Module},
    {"@Device", Section::Device},    {"@Plan", Section::Plan},
    {"@UsrBMPDefs", Section::Lists}, {"@AnwSimStr", Section::Lists},
    {"@MakroTimes", Section::Lists}, {"@Debug", Section::Lists},
    {"@DebVars", Section::Lists},    {"@ExtTransList", Section::ExtTrans},
};

// An object as CreateObject makes it, but in no list.
PPSObj objectAside(const QString& name) {
    auto item = std::make_unique<TPSObj>();
    TPSObj& obj = *item;
    InitPSObj(obj);
    PPSObj h = PPSObj::Make(std::move(item));
    obj.Handle = h;
    obj.ObjName = BlanksToUnderscores(name);
    obj.OBez = UnderscoresToBlanks(name);
    obj.OArt = kArtStates;
    if (obj.ObjName == "*INIT" || obj.ObjName == "*END") obj.ACode = kACodeStartStop;
    return h;
}

// Whether `rest` begins a tag line as the writer writes them: a section's tag standing alone or
// followed by the start of another line (a line end lost after it too), an object's start, an
// object continued, a password line or the end. Text that can stand inside a value (a picture
// "foto@2x.png", a mail address) begins none of these.
bool startsTagLine(QByteArrayView rest) {
    if (rest.startsWith("@Object=") || rest.startsWith("@ContObj") || rest.startsWith("@XT"))
        return true;
    if (rest == "@E") return true;
    for (const TagRow& row : kTags) {
        const QByteArrayView tag(row.tag);
        if (!rest.startsWith(tag)) continue;
        if (rest.size() == tag.size() || rest[tag.size()] == ' ' || rest[tag.size()] == '@')
            return true;
    }
    return false;
}

// The length of the table's longest key name.
template <typename Item, size_t N>
constexpr qsizetype longestName(const Key<Item> (&keys)[N]) {
    size_t longest = 0;
    for (const Key<Item>& k : keys) longest = std::max(longest, k.name.size());
    return static_cast<qsizetype>(longest);
}

// The bytes that follow the "*" of a starred key of the table ("*Pgm", "*Noti"): a star followed
// by any other byte begins no key.
template <typename Item, size_t N>
constexpr std::array<bool, 256> starredKeyLetters(const Key<Item> (&keys)[N]) {
    std::array<bool, 256> letters{};
    for (const Key<Item>& k : keys)
        if (k.name.size() >= 2 && k.name[0] == '*')
            letters[static_cast<unsigned char>(k.name[1])] = true;
    return letters;
}

// Each item's key table, and the figures of it worked out when the program is built.
template <typename Item>
struct KeyTable;
template <>
struct KeyTable<TPSObj> {
    static constexpr const auto& keys = kObjectKeys;
};
template <>
struct KeyTable<TPSModul> {
    static constexpr const auto& keys = kModuleKeys;
};
template <>
struct KeyTable<TDevice> {
    static constexpr const auto& keys = kDeviceKeys;
};
template <typename Item>
constexpr qsizetype kLongestName = longestName(KeyTable<Item>::keys);
template <typename Item>
constexpr std::array<bool, 256> kStarredKeyLetters = starredKeyLetters(KeyTable<Item>::keys);

// Whether `rest` (from its blank on) begins a key line of the table: " KEY=".
template <typename Item, size_t N>
bool startsKeyLine(QByteArrayView rest, const Key<Item> (&keys)[N]) {
    if (rest.size() < 3 || rest[0] != ' ') return false;
    // The "=" of a key of the table stands right after its name: no farther byte needs a look.
    static_assert(kLongestName<Item> > 0, "a table of its own item kind");
    constexpr qsizetype kReach = kLongestName<Item> + 2;
    const qsizetype eq = rest.first(std::min(rest.size(), kReach)).indexOf('=');
    return eq > 1 && findKey(keys, rest.sliced(1, eq - 1)) != nullptr;
}

// Where in a key line's value of a form that holds no blank and no "@" (a number, a flag, a
// letter, a code name) the next line begins: a key line of the same block or a tag line whose
// line end was lost. -1 when the value is one line's.
template <typename Item, size_t N>
qsizetype joinInValue(QByteArrayView value, const Key<Item> (&keys)[N]) {
    for (qsizetype at = 0; at < value.size(); ++at) {
        if (value[at] == ' ' && startsKeyLine(value.sliced(at), keys)) return at;
        if (value[at] == '@' && startsTagLine(value.sliced(at))) return at;
    }
    return -1;
}

// What the reader knows of each form of value. A free text holds whatever the user typed ("a
// @Object=b" as a start value): it is never split, and a key line of its block that one seems to
// hold is only told; any other value (a number, a flag, a letter, a code name) can hold no line
// of its block. A form written in every block is one the writer writes whenever its key says
// Always; a flag, a list or a main object is written only when it has something to say.
struct FormRule {
    Form form;
    bool freeText;
    bool inEveryBlock;
};
// clang-format off
constexpr FormRule kFormRules[] = {
    // form               free text  in every block
    {Form::Name,          false,     false},
    {Form::Text,          true,      true},
    {Form::SharedText,    true,      true},
    {Form::Char,          false,     true},
    {Form::Number,        false,     true},
    {Form::Unsigned16,    false,     true},
    {Form::SetBy1,        false,     false},
    {Form::ClearedBy0,    false,     false},
    {Form::ClearedBy1,    false,     false},
    {Form::SetUnless0,    false,     false},
    {Form::Is1,           false,     false},
    {Form::Lines,         true,      false},
    {Form::ProgramLines,  true,      false},
    {Form::TimeTable,     true,      false},
    {Form::ExtTrans,      false,     false},
    {Form::MainObject,    false,     false},
    {Form::BoundObject,   false,     true},
};
// clang-format on

constexpr const FormRule& ruleOf(Form form) {
    return kFormRules[static_cast<size_t>(form)];
}

constexpr bool formRulesInOrder() {
    for (size_t i = 0; i < std::size(kFormRules); ++i)
        if (static_cast<size_t>(kFormRules[i].form) != i) return false;
    return std::size(kFormRules) == static_cast<size_t>(Form::BoundObject) + 1;
}
static_assert(formRulesInOrder(), "one row per form, in the order of Form");

// Whether the bytes hold a "=" or a "@", looked at eight at a time: asked of every key line's
// value, most of them a few bytes long. A byte equal to one of them leaves a zero byte after the
// XOR, and a word has a zero byte exactly when (w - 01..01) & ~w & 80..80 is not zero.
inline bool holdsEqualsOrAt(QByteArrayView bytes) {
    constexpr quint64 kOnes = 0x0101010101010101ull;
    constexpr quint64 kTop = 0x8080808080808080ull;
    const auto anyZero = [](quint64 w) { return (w - kOnes) & ~w & kTop; };
    const auto either = [&](quint64 w) {
        return anyZero(w ^ (kOnes * '=')) | anyZero(w ^ (kOnes * '@'));
    };
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    if (n < 8) {
        for (qsizetype i = 0; i < n; ++i)
            if (p[i] == '=' || p[i] == '@') return true;
        return false;
    }
    quint64 w;
    for (qsizetype i = 0; i + 8 <= n; i += 8) {
        memcpy(&w, p + i, 8);
        if (either(w)) return true;
    }
    memcpy(&w, p + n - 8, 8);  // the last bytes, some looked at again
    return either(w) != 0;
}

// The value of a number key's line when it is plain decimal digits, as nearly every one is;
// nothing for a key of another form or a value of another shape.
template <typename Item>
inline std::optional<int> plainNumber(const Key<Item>& k, QByteArrayView value) {
    if (k.form != Form::Number && k.form != Form::Unsigned16) return std::nullopt;
    return plainDecimal(value);
}

template <typename Item>
constexpr bool splitsAtJoin(const Key<Item>& k) {
    return !ruleOf(k.form).freeText;
}

// Where in a text the last key line of its block that `mayBeJoined` accepts begins (" KEY=");
// -1 when nowhere. A lost line end puts the next line after the whole text, so a key the user
// typed may stand before it, and the joined line's own value may hold one after it. A text holds
// few "=" and many blanks: each "=" is looked back from, as far as the longest key.
template <typename Item, size_t N, typename Accept>
qsizetype keyLineInText(QByteArrayView value, const Key<Item> (&keys)[N], Accept mayBeJoined) {
    constexpr qsizetype kLongestKey = 12;
    const char* const begin = value.data();
    const char* const end = begin + value.size();
    qsizetype last = -1;
    for (const char* eq = static_cast<const char*>(memchr(begin, '=', value.size())); eq;
         eq = static_cast<const char*>(memchr(eq + 1, '=', end - eq - 1))) {
        for (const char* blank = eq - 2; blank >= begin && eq - blank <= kLongestKey; --blank) {
            if (*blank != ' ') continue;
            if (const Key<Item>* k = findKey(keys, QByteArrayView(blank + 1, eq - blank - 1)))
                if (mayBeJoined(*k, eq + 1 == end)) last = blank - begin;
            break;
        }
    }
    return last;
}

template <typename Item>
constexpr bool writtenAlways(const Key<Item>& k) {
    return k.when == When::Always && ruleOf(k.form).inEveryBlock;
}

// The rows of a table that the writer writes in every block, one bit each: a block that gave them
// all, as nearly every block does, lacks nothing to tell.
template <typename Item, size_t N>
constexpr uint64_t alwaysWritten(const Key<Item> (&keys)[N]) {
    static_assert(N <= 64);
    uint64_t rows = 0;
    for (size_t i = 0; i < N; ++i)
        if (writtenAlways(keys[i])) rows |= uint64_t{1} << i;
    return rows;
}

template <typename Item>
constexpr uint64_t kAlwaysWritten = alwaysWritten(KeyTable<Item>::keys);

constexpr bool standsOnManyLines(Form form) {
    return form == Form::Lines || form == Form::ProgramLines || form == Form::TimeTable;
}

// Whether the writer may write `next`'s line right after `text`'s: it comes later in the block,
// and no key between them is one written in every block.
template <typename Item>
bool mayFollow(const Key<Item>& text, const Key<Item>& next) {
    if (&next <= &text) return false;
    return std::none_of(&text + 1, &next, [](const Key<Item>& k) { return writtenAlways(k); });
}

// Whether `text` ends in a view line's colour field: ";" and decimal digits, perhaps signed.
bool endsInColour(QByteArrayView text) {
    qsizetype i = text.size();
    while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') --i;
    if (i == text.size()) return false;
    if (i > 0 && text[i - 1] == '-') --i;
    return i > 0 && text[i - 1] == ';';
}

// Where in a view line's value the next line begins: a second " View=" or a tag line right after
// the colour, which the writer always writes last. -1 when the value is one line's.
qsizetype joinInView(QByteArrayView value) {
    for (qsizetype at = 1; at < value.size(); ++at) {
        const bool next = (value[at] == ' ' && value.sliced(at).startsWith(" View=")) ||
                          (value[at] == '@' && startsTagLine(value.sliced(at)));
        if (next && endsInColour(value.first(at))) return at;
    }
    return -1;
}

// Where in a list row the next row of its list, or a tag line, begins; -1 when nowhere.
qsizetype joinInRow(QByteArrayView value, QByteArrayView key) {
    for (qsizetype at = 0; at < value.size(); ++at) {
        if (value[at] == '@' && startsTagLine(value.sliced(at))) return at;
        if (value[at] != ' ') continue;
        const QByteArrayView rest = value.sliced(at + 1);
        if (rest.startsWith(key) && rest.size() > key.size() && rest[key.size()] == '=') return at;
    }
    return -1;
}

// A placement line as the writer writes it: a view name and four numbers after it.
bool isPlacement(QByteArrayView line) {
    const auto fields = splitFromRight<5>(line);
    if (!fields) return false;
    for (int i = 1; i < 5; ++i)
        if (!plainDecimal((*fields)[i])) return false;
    return true;
}

// The last letters of the tags: a text that ends in none of them ends in no tag.
constexpr std::array<bool, 256> kTagEnds = [] {
    std::array<bool, 256> ends{};
    for (const TagRow& row : kTags)
        ends[static_cast<unsigned char>(row.tag[std::char_traits<char>::length(row.tag) - 1])] =
            true;
    return ends;
}();

// The tag line as the writer writes it, standing alone, that free text ends in ("…@Plan"), as if
// the line end before it was lost; null when it ends in none.
const char* endsInTag(QByteArrayView text) {
    // Asked of every macro line: one whose last byte ends no tag, as most do, needs no more looks.
    if (text.isEmpty() || !kTagEnds[static_cast<unsigned char>(text.back())]) return nullptr;
    // Only a tag's length at the end can be a tag: an "@" before that begins none.
    constexpr qsizetype kLongestTag = [] {
        size_t longest = 0;
        for (const TagRow& row : kTags)
            longest = std::max(longest, std::char_traits<char>::length(row.tag));
        return static_cast<qsizetype>(longest);
    }();
    const qsizetype window = std::min(text.size(), kLongestTag);
    const char* at =
        static_cast<const char*>(memrchr(text.data() + text.size() - window, '@', window));
    if (!at) return nullptr;
    const QByteArrayView rest = text.sliced(at - text.data());
    // "@E" and "@C" are as likely typed as left by a lost line end: a file without its "@E" is
    // refused as cut short, and a text's "@C" is judged by the line after it (closeHeld).
    // Telling them here would name a sound line of the user's as damaged at every load.
    if (rest == "@E" || rest == "@C") return nullptr;
    for (const TagRow& row : kTags)
        if (rest == QByteArrayView(row.tag)) return row.tag;
    return nullptr;
}

// The key of a key line as splitNamed reads it; null for a line without "=". Asked only of the
// line after a held text, it leaves the helpers that every line calls as they are.
QByteArrayView keyNameOf(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return {};
    qsizetype start = 0;
    while (start < eq && static_cast<unsigned char>(line[start]) <= 32) ++start;
    return line.sliced(start, eq - start);
}

// Whether `line`, a key line read right after a text that ended in `tag`, is a line of the tag's
// section that the text's block has no key for: then the tag's own line was joined to the text.
// Where the text's block, the tag's own line or another tag follows, the tag is the user's. A
// module's or device's text that ends in its own section's tag is followed by its block's next
// key: only the name line that starts a block of that section shows the join.
[[gnu::cold]] bool opensTagSection(const char* tag, QByteArrayView line, Section textSection) {
    const auto row = std::find_if(std::begin(kTags), std::end(kTags),
                                  [tag](const TagRow& r) { return r.tag == tag; });
    if (row->section == Section::Plan) return isPlacement(line);
    const QByteArrayView name = keyNameOf(line);
    const bool keyed = !name.isNull();
    if (row->section == textSection) {
        // An object has one transmission list: its tag never follows an entry.
        if (textSection == Section::ExtTrans) return false;
        if (textSection == Section::Module || textSection == Section::Device)
            return name == (textSection == Section::Module ? "MName" : "DNam");
    }
    switch (row->section) {
        case Section::Module:
            return keyed && findKey(kModuleKeys, name);
        case Section::Device:
            return keyed && findKey(kDeviceKeys, name);
        case Section::Views:
            return keyed && name == "View";
        case Section::Lists:
            for (const ListSection& list : kListSections)
                if (QByteArrayView(list.tag) == QByteArrayView(tag))
                    return keyed && name == QByteArrayView(list.key);
            return false;
        case Section::ExtTrans:
            // Its entries are free text: any line that is no key of an object.
            return !keyed || !findKey(kObjectKeys, name);
        default:
            return false;  // "@InitList": no writer puts lines under it
    }
}

// Whether `at` in a macro line stands inside a string literal: after an odd number of double
// quotes (a doubled quote inside a literal counts twice, and so leaves it as it was), with a quote
// after it that closes the literal. A quote nothing closes opens none: a comment's inch sign
// ("** Anzeige 7\" im Flur") or a string the user left open, which a lost line end may have
// joined with the next line as well as any other.
bool insideLiteral(QByteArrayView line, qsizetype at) {
    const auto before = std::count(line.begin(), line.begin() + at, '"');
    return before % 2 != 0 && (before + std::count(line.begin() + at, line.end(), '"')) % 2 == 0;
}

// Whether a tag line begins what the writer puts after an object's "@C": another object, the
// modules, a list, the end. "@Plan", "@ExtTransList", a continued object and "@C" itself are
// still the object's; a damaged tag says nothing.
bool followsAnObject(QByteArrayView tag) {
    if (tag.startsWith("@Object=") || tag.startsWith("@XT")) return true;
    for (const TagRow& row : kTags)
        if (tag.startsWith(QByteArrayView(row.tag)))
            return row.section != Section::None && row.section != Section::Plan &&
                   row.section != Section::ExtTrans;
    return tag.trimmed() == "@E";
}

// Whether a line or value ends in "@C": asked of every key line of an object, so looked at in
// place rather than through the library.
inline bool endsInClose(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    return n >= 2 && bytes[n - 1] == 'C' && bytes[n - 2] == '@';
}

// The text a text key of an object read last, or null for a key of another form.
QString* textRead(TPSObj& o, const Key<TPSObj>& k) {
    switch (k.form) {
        case Form::Text:
        case Form::SharedText:
            return &fieldOf<TPSObj, QString>(o, k.field);
        case Form::Lines:
        case Form::ProgramLines: {
            QStringList& lines = fieldOf<TPSObj, QStringList>(o, k.field);
            return lines.isEmpty() ? nullptr : &lines.last();
        }
        case Form::TimeTable: {
            auto& table = fieldOf<TPSObj, std::optional<QStringList>>(o, k.field);
            return table && !table->isEmpty() ? &table->last() : nullptr;
        }
        default:
            return nullptr;
    }
}

// Takes the "@C" of a lost line end off a text read from a key line, and what its line would
// have lost with it at the end: the blanks before it, and a value of ";" alone (the writer's
// empty text). A program line keeps its marker in front of `from`.
void dropClose(QString& text, qsizetype from) {
    text.chop(2);
    while (text.size() > from && text.back().unicode() <= 32) text.chop(1);
    if (QStringView(text).sliced(from) == u";") text.truncate(from);
}

// Where in a placement line the next line begins: another placement after its height, or a tag
// line. -1 when the line is one placement.
qsizetype joinInPlacement(QByteArrayView line) {
    // A line of one placement whose view name holds no ";" has four of them: the first is the
    // fourth from the right. Such a line holds no second placement; only a tag may follow it.
    const auto fields = splitFromRight<5>(line);
    if (fields && !memchr(line.data(), '@', line.size()) &&
        !memchr(line.data(), ';', (*fields)[0].size()))
        return -1;
    for (qsizetype at = 1; at < line.size(); ++at) {
        if (line[at] != ' ' && line[at] != '@') continue;
        const QByteArrayView rest = line.sliced(at);
        const bool next = line[at] == '@' ? startsTagLine(rest) : isPlacement(rest.sliced(1));
        if (next && isPlacement(line.first(at))) return at;
    }
    return -1;
}

// The list section whose key `name` is; null for any other name.
const ListSection* listOf(QByteArrayView name) {
    for (const ListSection& list : kListSections)
        if (name == QByteArrayView(list.key)) return &list;
    return nullptr;
}

constexpr char kExtTransWord[] = "ExtTransList";
// Held in place of a tag: a list line ending in the transmission flag's line.
constexpr char kTransFlagWord[] = " ExtTrans=1";

}  // namespace

// Every object brings three tag lines: its start, "@Plan" and "@C". A tag as the writer wrote it
// is read from the line's bytes, and only an object's name becomes a text; any other line, a
// damaged one or one with trailing blanks or Windows letters, is decoded and read as text. No
// row of kTags begins like the tags read first there, so both ways find the same.
bool ProjectReader::tagLine(QByteArrayView raw) {
    if (heldText_) judgeHeldText(raw, true);
    if (heldClose_) closeHeld(raw);
    settleRival();
    planMayFollow_ = false;
    if (raw.startsWith("@Object=")) {
        // A code name holds no blank: one followed by an object's key, or a tag, is the next
        // line, its line end lost.
        const QByteArrayView name =
            heldNext(raw.sliced(8), joinInValue(raw.sliced(8), kObjectKeys));
        if (!hasWindowsLetters(name)) {
            startDue_ = false;
            lost_ = Lost::Nothing;
            newObject(QString::fromLatin1(name));
            section_ = Section::Object;
            return true;
        }
        raw = raw.first(name.data() + name.size() - raw.data());
    }
    for (const TagRow& row : kTags) {
        const QByteArrayView tag(row.tag);
        if (raw == tag) return enterSection(row.section);
        // A section's tag has no value: a blank and more after it, or another tag, is the next
        // line.
        if (raw.size() > tag.size() && raw.startsWith(tag) &&
            ((raw[tag.size()] == ' ' && raw.sliced(tag.size()).trimmed().size() > 0) ||
             (raw[tag.size()] == '@' && startsTagLine(raw.sliced(tag.size()))))) {
            heldNext(raw, tag.size());
            return enterSection(row.section);
        }
    }
    return tagLine(decodeLine(raw));
}

bool ProjectReader::enterSection(Section section) {
    closeBlock();
    section_ = section;
    // The writer puts "@ExtTransList" only under an object whose transmission flag is set: the
    // tag keeps the flag when its own line was damaged, so that the next save keeps the list.
    if (section == Section::ExtTrans && lost_ == Lost::Nothing)
        if (TPSObj* o = object_.Get()) o->ExtTrans = true;
    // A module's devices, an object's transmission list and its placements belong to the item
    // before them: after a damaged start they are not the current item's either.
    if (section != Section::Device && section != Section::Plan && section != Section::ExtTrans)
        lost_ = Lost::Nothing;
    startDue_ = checksStarts() && (section == Section::Module || section == Section::Device);
    return true;
}

// What a damaged line loses, by where it stands: among a module's devices the rest of the
// current device; among a module's keys only itself (each key is the module's, and a damaged
// "@Device" is told by the device name line after it), or the whole module with its devices when
// it stands for the module's name line; anywhere else the current item.
void ProjectReader::loseAfterDamage() {
    const Lost lost = !checksStarts()               ? Lost::Item
                      : section_ == Section::Device ? Lost::Device
                      : section_ == Section::Module ? (startDue_ ? Lost::Module : Lost::Nothing)
                                                    : Lost::Item;
    if (lost > lost_) lost_ = lost;
    startDue_ = false;
}

bool ProjectReader::tagLine(const QString& raw) {
    const QString tag = TrimRightStr(raw);
    if (tag.startsWith(u"@Object")) {
        // "@Object=" starts an object and a bare "@Object" continues the current one; any other
        // line so begun is a damaged "@Object=", and the keys below it are not the current
        // object's.
        startDue_ = false;
        if (tag.startsWith(u"@Object=")) {
            lost_ = Lost::Nothing;
            newObject(raw.mid(8));
        } else if (tag != u"@Object") {
            lost_ = Lost::Item;
            return false;
        }
        section_ = Section::Object;
        return true;
    }
    if (tag.startsWith(u"@ContObj")) {
        startDue_ = false;
        section_ = Section::Object;
        return true;
    }
    for (const TagRow& row : kTags)
        if (tag == QLatin1StringView(row.tag)) return enterSection(row.section);
    if (tag != u"@E") {
        planMayFollow_ = (section_ == Section::Object || section_ == Section::ExtTrans) &&
                         lost_ == Lost::Nothing && checksStarts();
        // A damaged tag ("@ModNexu", "@ModéNext" ...): the keys below it belong to an item
        // that was never started, and read on they would change the one before. Among a
        // module's lines it is one of the module's keys or of a device's, "@Device" or
        // "@ModNext": the keys up to the next device or module are skipped, and those start
        // anew; before a module's name it is that name.
        loseAfterDamage();
        return false;
    }
    sawEnd_ = true;
    return true;
}

namespace {
// The throw kept out of line, so that the item lookups asked of every key line stay small enough
// to be inlined.
[[noreturn]] [[gnu::noinline]] [[gnu::cold]] void failLine(LineFault fault) {
    throw LineError{fault};
}
}  // namespace

// Asked of every key line and placement: inlined, with the throw kept out of line.
inline TPSObj& ProjectReader::object() {
    TPSObj* o = object_.Get();
    if (!o) [[unlikely]]
        failLine(LineFault::NoObject);
    return *o;
}

inline TPSModul& ProjectReader::module() {
    TPSModul* m = module_.Get();
    if (!m) [[unlikely]]
        failLine(LineFault::NoModule);
    return *m;
}

inline TDevice& ProjectReader::device() {
    TDevice* d = device_.Get();
    if (!d) [[unlikely]]
        failLine(LineFault::NoDevice);
    return *d;
}

void ProjectReader::newObject(const QString& name) {
    if (const TPSObj* o = object_.Get(); o && objectKeys_ == 0) bare_.insert(o);
    objectKeys_ = 0;
    openBlock(Block::Object);
    objectSeen_ = 0;
    object_ = CreateObjectIfFree(name);
    if (!object_.Alive()) {
        // One damaged byte can give an object the name of another, before or after it: both
        // are read, and which one stays is decided by the rest of the file.
        const PPSObj before =
            ObjectList.IsEmpty() ? PPSObj() : ObjectList.Objects(ObjectList.Count() - 1);
        rivalObjects_.append({objectAside(name), before, name});
        object_ = rivalObjects_.back().item;
        objectLines_.insert(object_.Get(), lineNo_);
        return;
    }
    objectLines_.insert(object_.Get(), lineNo_);
    if (name == sunSetDisplay_) EinstData.SunSetDisplay = true;
    if (name == sunRiseDisplay_) EinstData.SunRiseDisplay = true;
}

bool ProjectReader::namesAView(QByteArrayView line) const {
    // Key lines have their "=" before any ";", and most have no ";" at all.
    const char* semi = static_cast<const char*>(memchr(line.data(), ';', line.size()));
    if (!semi || memchr(line.data(), '=', semi - line.data()) || !isPlacement(line)) return false;
    const auto fields = splitFromRight<5>(line);
    return views_.contains(TListKey(decodeLine((*fields)[0])));
}

bool ProjectReader::keyLine(QByteArrayView line, bool blankLead) {
    if (heldText_) [[unlikely]]
        judgeHeldText(line, false);
    heldClose_.reset();  // a line of the object follows the text: its "@C" is the user's
    // A key line of the object, module or device being read, as nearly every line is: none of
    // the looks below concerns it but a module's name line, which starts a module from there.
    if ((section_ == Section::Object ||
         ((section_ == Section::Module || section_ == Section::Device) &&
          !(checksStarts() && startsWithName(line, "MName")))) &&
        !planMayFollow_ && lost_ != Lost::Item) {
        QByteArrayView name;
        QByteArrayView bytes;
        if (splitNamed(line, name, bytes)) {
            const bool known = section_ == Section::Object   ? objectKey(name, bytes)
                               : section_ == Section::Module ? moduleKey(name, bytes)
                                                             : deviceKey(name, bytes);
            return known || keyOfOtherSection(name, bytes);
        }
    }
    // The same for a placement line, which only the writer's blank tells from a damaged tag.
    if (section_ == Section::Plan && !planMayFollow_ && lost_ != Lost::Item &&
        (blankLead || !checksStarts())) {
        placementLine(line);
        return true;
    }
    // A module's name line starts a module wherever the module section may be: after a damaged
    // "@Module" or "@ModNext", and after any damaged line of the module before.
    if (checksStarts() &&
        (section_ == Section::None || section_ == Section::Module || section_ == Section::Device) &&
        startsWithName(line, "MName")) {
        settleRival();
        section_ = Section::Module;
        lost_ = Lost::Nothing;
        startDue_ = false;
    }
    // The view lines and the rows of the lists say what they are: after a damaged "@InitSt" or
    // list tag, or with the tag lost, they are read where they belong rather than lost.
    if (section_ == Section::None || (section_ == Section::Views && lost_ != Lost::Nothing)) {
        if (startsWithName(line, "View")) {
            section_ = Section::Views;
            lost_ = Lost::Nothing;
        } else {
            for (const ListSection& list : kListSections) {
                if (startsWithName(line, list.key)) {
                    section_ = Section::Lists;
                    lost_ = Lost::Nothing;
                    break;
                }
            }
        }
    }
    // A placement line right after a damaged tag under an object's keys or its transmission
    // list, or the rest of that tag split off: the tag was "@Plan". One that names a view of
    // the file under the object's keys or list, where "@Plan" was lost, is a placement too.
    if (std::exchange(planMayFollow_, false)) {
        if (blankLead && isPlacement(line)) {
            section_ = Section::Plan;
            lost_ = Lost::Nothing;
        } else if (!blankLead && !memchr(line.data(), '=', line.size())) {
            planMayFollow_ = true;
        }
    } else if (section_ == Section::ExtTrans && lost_ == Lost::Nothing && blankLead &&
               checksStarts() && namesAView(line)) {
        // "@Plan" lost under the transmission list.
        section_ = Section::Plan;
    }
    const bool ofAnItem = section_ == Section::Object || section_ == Section::Module ||
                          section_ == Section::Device || section_ == Section::Plan ||
                          section_ == Section::ExtTrans;
    if (lost_ == Lost::Item && ofAnItem) return false;
    switch (section_) {
        case Section::None:
            // No writer puts key lines here: it is a damaged tag ("@Object=" without its "@")
            // or worse, and a "@Plan" or "@Device" after it would continue the item before.
            lost_ = Lost::Item;
            return false;
        case Section::Ignored:
            return true;  // a section of old files that is read over on purpose
        default:
            break;
    }
    // Placements and transmission entries are free text without a key; the writer's blank in
    // front is all that tells them from a tag that lost its "@" ("XC", "Plan").
    if (!blankLead && checksStarts() &&
        (section_ == Section::Plan || section_ == Section::ExtTrans)) {
        lost_ = Lost::Item;
        return false;
    }
    switch (section_) {
        case Section::Plan:
            placementLine(line);
            return true;
        case Section::ExtTrans:
            if (const char* tag = endsInTag(line)) holdText(kExtTransWord, tag);
            object().ExtTransList.append(decodeLine(line));
            if (checksStarts() && endsInClose(line)) heldClose_ = HeldClose{nullptr, lineNo_};
            return true;
        default:
            break;
    }
    QByteArrayView name;
    QByteArrayView bytes;
    if (!splitNamed(line, name, bytes)) {
        // "@Plan" lost under the object's keys: its placement lines have no "=".
        if (section_ == Section::Object && lost_ == Lost::Nothing && blankLead && checksStarts() &&
            namesAView(line)) {
            closeBlock();
            section_ = Section::Plan;
            placement(line);
            return true;
        }
        // Every key of these sections has its "=": this is a damaged line, perhaps a tag whose
        // "@" went ("ModNext"), and the keys after it may not be the current item's. Among a
        // module's lines it may be a device's name line that lost its "=" or a key split by a
        // damaged line end: the next " DNam=" or " MName=" starts anew.
        loseAfterDamage();
        return false;
    }
    return namedKey(name, bytes);
}

void ProjectReader::placementLine(QByteArrayView line) {
    if (plainPlacement(line)) return;
    if (const auto fields = splitFromRight<5>(line);
        fields && !hasWindowsLetters(line) && plainDecimal((*fields)[4]) &&
        !memchr(line.data(), ';', (*fields)[0].size())) {
        // One placement as the writer writes it: its view name holds no ";" and its height is
        // a number, so no other line follows it.
        addPlacement(*fields);
        return;
    }
    placement(heldNext(line, joinInPlacement(line)));
}

// A placement as the writer writes it nearly always: a view name without ";" or Windows letters,
// and four numbers of one to four plain digits. Read in one pass from the right; false for any
// other line, which is left to the fields' own reading.
bool ProjectReader::plainPlacement(QByteArrayView line) {
    const char* const begin = line.data();
    const char* at = begin + line.size();
    std::array<int16_t, 4> numbers;
    for (int field = 3; field >= 0; --field) {
        int n = 0;
        int scale = 1;
        int digits = 0;
        for (; at > begin && digits < 5; --at, ++digits, scale *= 10) {
            const unsigned digit = static_cast<unsigned char>(at[-1]) - unsigned{'0'};
            if (digit > 9) break;
            n += static_cast<int>(digit) * scale;
        }
        if (digits == 0 || digits > 4 || at == begin || at[-1] != ';') return false;
        numbers[field] = static_cast<int16_t>(n);
        --at;
    }
    const QByteArrayView view(begin, at - begin);
    if (memchr(view.data(), ';', view.size()) || hasWindowsLetters(view)) return false;
    addPlacement(view, numbers);
    return true;
}

bool ProjectReader::namedKey(QByteArrayView name, QByteArrayView bytes) {
    return keyOfSection(name, bytes) || keyOfOtherSection(name, bytes);
}

bool ProjectReader::keyOfOtherSection(QByteArrayView name, QByteArrayView bytes) {
    // The view lines and the rows of the lists carry keys of their own, which no block has: they
    // say what they are wherever a damaged or lost tag left them.
    const bool view = name == "View";
    if (view ? section_ != Section::Views : section_ != Section::Lists && listOf(name)) {
        section_ = view ? Section::Views : Section::Lists;
        lost_ = Lost::Nothing;
        startDue_ = false;
        closeBlock();
        return keyOfSection(name, bytes);
    }
    return false;
}

bool ProjectReader::keyOfSection(QByteArrayView name, QByteArrayView bytes) {
    switch (section_) {
        case Section::Object:
            return objectKey(name, bytes);
        case Section::Module:
            return moduleKey(name, bytes);
        case Section::Device:
            return deviceKey(name, bytes);
        case Section::Views:
            if (name != "View") return false;
            return viewKey(name, valueText(heldNext(bytes, joinInView(bytes))));
        case Section::Lists:
            return listKey(name, bytes);
        default:
            return false;
    }
}

bool ProjectReader::viewKey(QByteArrayView name, const QString& value) {
    if (name != "View") return false;
    QStringList store;
    const auto fields = fieldsOf<3>(value, store);
    const QString viewName = fields[0].toString();
    auto view = std::make_shared<TViewInfo>();
    view->Name = viewName;
    view->Picture = fields[1].toString();
    view->PictureInBmpDir = !HasDirectoryPart(view->Picture);
    view->Kind = 0;
    if (!fields[2].isEmpty()) view->Color = colourNumber(fields[2]);
    viewLines_.insert(view.get(), lineNo_);
    if (!addedNew(views_, viewName)) {
        // One damaged byte can give a view the name of another: both are kept aside until the
        // placements are read, which tell the real one (see settleViews).
        rivalViews_.append(std::move(view));
        return true;
    }
    ViewList.AddObject(viewName, std::move(view));
    return true;
}

bool ProjectReader::moduleKey(QByteArrayView name, QByteArrayView bytes) {
    if (name == "MName") {
        startDue_ = false;
        openBlock(Block::Module);
        moduleSeen_ = 1;
        const QString value = valueText(heldNext(bytes, joinInValue(bytes, kModuleKeys)));
        module_ = CreateModule();
        module_->MName = value;
        moduleLines_.insert(module_.Get(), lineNo_);
        if (!addedNew(modules_, value)) {
            // One damaged byte can give a module the name of another, before or after it: both
            // are read with their devices, and which one stays is decided by the rest of the file.
            const PPSModul before =
                ModuleList.IsEmpty() ? PPSModul() : ModuleList.Objects(ModuleList.Count() - 1);
            rivalModules_.append({module_, before, value});
            return true;
        }
        ModuleList.AddObject(value, module_);
        return true;
    }
    if (startDue_) {
        // The module's name line is damaged: its keys are not the module's before it.
        lost_ = Lost::Module;
        return false;
    }
    if (lost_ != Lost::Nothing && lost_ != Lost::Device) return false;
    if (name == "DNam" && checksStarts() && module_.Alive()) {
        // A device's name line among the module's keys: "@Device" was damaged.
        section_ = Section::Device;
        return deviceKey(name, bytes);
    }
    if (lost_ == Lost::Device) return false;  // after a damaged key of the module
    const Key<TPSModul>* k = findKey(kModuleKeys, name, lastModuleKey_);
    if (!k) return false;
    moduleSeen_ |= uint64_t{1} << (k - std::begin(kModuleKeys));
    readValue(module(), *k, ownValue(bytes, *k, kModuleKeys), context_);
    return true;
}

bool ProjectReader::deviceKey(QByteArrayView name, QByteArrayView bytes) {
    // The devices of a module that was never started are lost with it.
    if (lost_ == Lost::Module || lost_ == Lost::Item) return false;
    if (name == "DNam") {
        TPSModul& m = module();
        settleRival();
        openBlock(Block::Device);
        lost_ = Lost::Nothing;
        startDue_ = false;
        deviceSeen_ = 1;
        const QString value = valueText(heldNext(bytes, joinInValue(bytes, kDeviceKeys)));
        skippingDevice_ = !addedNew(devices_, value);
        if (skippingDevice_) {
            // Its lines are told as skipped; unless its name agrees with its object and the
            // first one's does not (a damaged name line made the first one take this name).
            if (const int at = DeviceList.IndexOf(value); at >= 0 && checksStarts()) {
                rivalOf_ = DeviceList.Objects(at);
                rival_ = CreateDevice();
                rival_->DNam = value;
                rival_->ModHandle = m.Handle;
            }
            blockSkipped_ = true;  // told as skipped lines
            return false;
        }
        device_ = CreateDevice();
        device_->DNam = value;
        device_->ModHandle = m.Handle;
        // The module's count of devices, read before them, sizes its list once; a damaged
        // count only makes the list grow as it goes.
        if (m.Devices.isEmpty() && m.MAnzDev > 0 && m.MAnzDev <= kDevicesReserved)
            m.Devices.reserve(m.MAnzDev);
        m.Devices.append(device_);
        DeviceList.AddObject(value, device_);
        return true;
    }
    const Key<TDevice>* k = findKey(kDeviceKeys, name, lastDeviceKey_);
    if (!k && checksStarts() && findKey(kModuleKeys, name)) {
        // A module's key among the devices: a device's key damaged into one (" DZInfo=" that
        // lost its "D"), as the module's own name line would have started a module. The rest of
        // this device is not to be trusted; the next device starts anew.
        lost_ = Lost::Device;
        return false;
    }
    if (lost_ == Lost::Device) return false;
    if (startDue_) {
        lost_ = Lost::Device;
        return false;
    }
    if (!k) return false;
    // The keys of a block stand in any order, each once: a key the current device has given
    // already belongs to the next device, whose name line was damaged or lost.
    const uint64_t bit = uint64_t{1} << (k - std::begin(kDeviceKeys));
    if (checksStarts() && (deviceSeen_ & bit)) {
        lost_ = Lost::Device;
        return false;
    }
    deviceSeen_ |= bit;
    // A plain number, as most of a device's values are, holds no other line.
    const std::optional<int> number = plainNumber(*k, bytes);
    if (!number) bytes = ownValue(bytes, *k, kDeviceKeys);
    if (skippingDevice_) {
        if (TDevice* rival = rival_.Get()) readValue(*rival, *k, bytes, context_);
        return false;
    }
    TDevice& d = device();
    if (number)
        readNumber(d, *k, *number, context_);
    else
        readValue(d, *k, bytes, context_);
    if (k->when == When::DataWord0 || k->when == When::DataWord1) {
        // A device's keys stand together: its data words extend the row it began.
        const uint8_t word = k->when == When::DataWord0 ? 1 : 2;
        if (dataWords_.isEmpty() || !(dataWords_.back().first == device_))
            dataWords_.append({device_, word});
        else
            dataWords_.back().second |= word;
    }
    return true;
}

bool ProjectReader::listKey(QByteArrayView name, QByteArrayView bytes) {
    for (const ListSection& list : kListSections) {
        if (name == QByteArrayView(list.key)) {
            list.add(valueText(heldNext(bytes, joinInRow(bytes, name))));
            return true;
        }
    }
    return false;
}

// Only the view name of a placement line may need a text of its own, and the views share one.
void ProjectReader::placement(QByteArrayView line) {
    if (hasWindowsLetters(line)) return placement(QStringView(FromAnsi(line)));
    if (const auto fields = splitFromRight<5>(line)) return addPlacement(*fields);
    placement(QStringView(QString::fromLatin1(line)));
}

void ProjectReader::placement(QStringView text) {
    QStringList store;
    addPlacement(fieldsOf<5>(text, store));
}

template <typename View>
void ProjectReader::addPlacement(const std::array<View, 5>& fields) {
    addPlacement(fields[0], {int16OrZero(fields[1]), int16OrZero(fields[2]),
                             int16OrZero(fields[3]), int16OrZero(fields[4])});
}

template <typename View>
void ProjectReader::addPlacement(View view, const std::array<int16_t, 4>& numbers) {
    TPSObj& o = object();
    // The n-th placement of an object mostly names the view its predecessor's n-th named, and
    // an object mostly has as many placements as its predecessor: its list is made that long at
    // once rather than grown placement by placement.
    const qsizetype at = o.Plan.size();
    if (at == 0) o.Plan.reserve(lastPlans_);
    TPlan& p = o.Plan.emplaceBack();  // made in its place, not moved there
    if (at < recentViews_.size() && sameText(recentViews_[at], view)) {
        p.View = recentViews_[at];
    } else {
        p.View = context_.share(textOf(view));
        if (at < recentViews_.size())
            recentViews_[at] = p.View;
        else if (at == recentViews_.size())
            recentViews_.append(p.View);
    }
    p.Left = numbers[0];
    p.Top = numbers[1];
    p.Width = numbers[2];
    p.Height = numbers[3];
    lastPlans_ = o.Plan.size();
}

bool ProjectReader::objectKey(QByteArrayView name, QByteArrayView value) {
    TPSObj& o = object();
    const Key<TPSObj>* k = findKey(kObjectKeys, name, lastObjectKey_);
    if (!k) return false;
    ++objectKeys_;
    objectSeen_ |= uint64_t{1} << (k - std::begin(kObjectKeys));
    // Most of an object's values are plain numbers, which hold no other line and end in no "@C":
    // they are stored at once.
    if (const std::optional<int> n = plainNumber(*k, value)) {
        readNumber(o, *k, *n, context_);
        return true;
    }
    value = ownValue(value, *k, kObjectKeys);
    if (k->form == Form::ProgramLines) {
        // An object's macro is mostly as long as its predecessor's, as with the placements.
        QStringList& lines = fieldOf<TPSObj, QStringList>(o, k->field);
        if (lines.isEmpty()) lines.reserve(lastProgram_);
        lines.append(programLine(value));
        lastProgram_ = lines.size();
    } else {
        readValue(o, *k, value, context_);
    }
    if (checksStarts() && endsInClose(value) && textRead(o, *k))
        heldClose_ = HeldClose{k, lineNo_};
    return true;
}

// The writer closes every object with "@C" right after its last line. A text that ends in "@C"
// and is followed by what comes after an object held that "@C": its line end was lost. The text
// is read as it was written, and the join told; a text the user ended in "@C" is followed by
// the object's own "@C" line, and stays as it is.
void ProjectReader::closeHeld(QByteArrayView tag) {
    constexpr char kCloseHeld[] =
        "Zeile %1 („%2=“) endet auf „@C“, und die Zeile „@C“ ihres Objekts %3 fehlt: das "
        "Zeilenende davor ging verloren. Der Text wurde ohne „@C“ gelesen.";
    const HeldClose held = *std::exchange(heldClose_, std::nullopt);
    TPSObj* o = object_.Get();
    if (!o || !followsAnObject(tag)) return;
    QString* text = held.key                    ? textRead(*o, *held.key)
                    : o->ExtTransList.isEmpty() ? nullptr
                                                : &o->ExtTransList.last();
    if (!text || !text->endsWith(u"@C")) return;
    if (held.key)
        dropClose(*text, held.key->form == Form::ProgramLines ? 1 : 0);
    else
        text->chop(2);
    const std::string_view key = held.key ? held.key->name : std::string_view(kExtTransWord);
    lineNotes_ << QString::fromUtf8(kCloseHeld)
                      .arg(QString::number(held.lineNo), QLatin1StringView(key.data(), key.size()),
                           o->ObjName);
}

template <typename Item, size_t N>
QByteArrayView ProjectReader::ownValue(QByteArrayView value, const Key<Item>& k,
                                       const Key<Item> (&keys)[N]) {
    if (!checksStarts()) return value;
    if (k.form == Form::ProgramLines || k.form == Form::Lines || k.form == Form::TimeTable) {
        ownLines(value, k, keys);
        return value;
    }
    // A key line held whole has its "=", a tag its "@": one look at most values.
    if (!holdsEqualsOrAt(value)) return value;
    return heldInValue(value, k, keys);
}

template <typename Item, size_t N>
void ProjectReader::ownLines(QByteArrayView value, const Key<Item>& k, const Key<Item> (&keys)[N]) {
    // A macro line holds "=" often and "*" seldom: the lines that follow one are the object's
    // list keys (" *Pgm=") or a tag. A star that no starred key's letter follows (a comment's
    // "**") begins none of them.
    const char* const end = value.data() + value.size();
    ptrdiff_t laterList = -1;  // the first row of a later list the text holds
    for (const char* star = static_cast<const char*>(memchr(value.data(), '*', value.size())); star;
         star = static_cast<const char*>(memchr(star + 1, '*', end - star - 1))) {
        if (star > value.data() && star[-1] == ' ' && star + 1 < end &&
            kStarredKeyLetters<Item>[static_cast<unsigned char>(star[1])] &&
            startsKeyLine(value.sliced(star - 1 - value.data()), keys)) {
            const qsizetype blank = star - 1 - value.data();
            const QByteArrayView rest = value.sliced(blank + 1);
            const Key<Item>* held = findKey(keys, rest.first(rest.indexOf('=')));
            // A joined line ends a whole macro line: one inside a string literal is the user's.
            // The writer writes each list's lines together, in the table's order: a key of a list
            // written before this one cannot stand on the line after it, and one written after it
            // is the user's where a key the writer puts before it follows (see judgeHeldText).
            if ((k.form == Form::ProgramLines && insideLiteral(value, blank)) || held < &k)
                continue;
            if (held == &k) {
                tellHeld(k.name);
                return;
            }
            if (laterList < 0 || held - std::begin(keys) < laterList)
                laterList = held - std::begin(keys);
            continue;
        }
        // The star after a star has no blank before it: the next one to look at stands beyond.
        if (star + 1 < end && star[1] == '*') ++star;
        if (star + 1 >= end) break;
    }
    // The transmission flag's line follows the last list line and "@ExtTransList" follows it:
    // a list line ending in it, with that tag on the line after, held it. Many macro lines end
    // in "=1": the "s" before it rules out nearly all of them at once.
    constexpr QByteArrayView kTransFlag(" ExtTrans=1");
    if (laterList >= 0) [[unlikely]]
        holdText(k.name, nullptr, laterList);
    else if (value.size() > kTransFlag.size() && end[-1] == '1' && end[-3] == 's' &&
             memcmp(end - kTransFlag.size(), kTransFlag.data(), kTransFlag.size()) == 0)
        holdText(k.name, kTransFlagWord);
    else if (const char* tag = endsInTag(value))
        holdText(k.name, tag);
}

template <typename Item, size_t N>
QByteArrayView ProjectReader::heldInValue(QByteArrayView value, const Key<Item>& k,
                                          const Key<Item> (&keys)[N]) {
    if (splitsAtJoin(k)) return heldNext(value, joinInValue(value, keys));
    // Only a key the writer may put on the line right after the text's own can be a joined line:
    // one written in every block between them, or the text's own key, makes it the user's; so
    // does a flag or main object with nothing after its "=", which the writer writes only when
    // it has something to say.
    const auto mayBeJoined = [&k](const Key<Item>& held, bool noValue) {
        return mayFollow(k, held) &&
               (standsOnManyLines(held.form) || ruleOf(held.form).inEveryBlock || !noValue);
    };
    if (const qsizetype blank = keyLineInText(value, keys, mayBeJoined); blank >= 0) {
        const QByteArrayView rest = value.sliced(blank + 1);
        const Key<Item>* held = findKey(keys, rest.first(rest.indexOf('=')));
        // A key that stands on many lines (an entry of a list) proves nothing by its line: the
        // line after the text tells (see judgeHeldText).
        if (standsOnManyLines(held->form))
            holdText(k.name, nullptr, held - std::begin(keys));
        else
            heldKeys_.append({k.name, lineNo_, uint64_t{1} << (held - std::begin(keys))});
    } else if (const char* tag = endsInTag(value)) {
        holdText(k.name, tag);
    }
    return value;
}

void ProjectReader::holdText(std::string_view textKey, const char* tag, ptrdiff_t listRow) {
    heldText_ = HeldText{textKey, lineNo_, tag, listRow};
}

void ProjectReader::judgeHeldText(QByteArrayView line, bool isTag) {
    const HeldText held = *std::exchange(heldText_, std::nullopt);
    bool joined;
    if (held.tag == kTransFlagWord) {
        joined = isTag && line.startsWith("@ExtTransList");
    } else if (!held.tag) {
        // Only an object's texts hold a list's key. Joined, the list's line stood right under the
        // text, and the line after it is one the writer puts there: that list's, a later key's, a
        // tag. A key the writer puts before that list's lines follows the text's own line.
        const Key<TPSObj>* next = isTag ? nullptr : findKey(kObjectKeys, keyNameOf(line));
        joined = !next || next - std::begin(kObjectKeys) >= held.listRow;
    } else if (!isTag) {
        joined = opensTagSection(held.tag, line, section_);
    } else {
        // The writer puts "@Device" under every module's keys, devices or none: a module's
        // text ending in it and followed by another tag held that line. An object's text is
        // followed by a tag of its own ("@Plan", "@C") wherever it ends.
        joined = section_ == Section::Module && QByteArrayView(held.tag) == "@Device" &&
                 !line.startsWith("@Device");
    }
    if (joined) tellHeld(held.textKey, held.lineNo);
}

void ProjectReader::tellHeld(std::string_view key) {
    tellHeld(key, lineNo_);
}

void ProjectReader::tellHeld(std::string_view key, int lineNo) {
    constexpr char kHeldNotSplit[] =
        "Zeile %1 („%2=“) enthält wohl auch die nächste Zeile (ein Zeilenende fehlt); als frei "
        "geschriebener Text wurde sie nicht getrennt.";
    lineNotes_ << QString::fromUtf8(kHeldNotSplit)
                      .arg(QString::number(lineNo), QLatin1StringView(key.data(), key.size()));
    blockSkipped_ = true;  // what the block lacks is told with it
}

bool ProjectReader::tellHeldKeys(uint64_t seen) {
    bool told = false;
    for (const HeldKey& held : std::as_const(heldKeys_)) {
        if (seen & held.heldBit) continue;  // the block gave the key's own line: the user's text
        tellHeld(held.textKey, held.lineNo);
        told = true;
    }
    heldKeys_.clear();
    return told;
}

void ProjectReader::noteJoin(int lineNo, QByteArrayView first, QByteArrayView second) {
    constexpr char kJoined[] =
        "Zeile %1 enthält zwei Zeilen (ein Zeilenende fehlt): „%2“ und „%3“ wurden "
        "getrennt gelesen.";
    const auto shown = [](QByteArrayView line) {
        return withPasswordHidden(decodeLine(line.first(std::min<qsizetype>(line.size(), 80))));
    };
    lineNotes_ << QString::fromUtf8(kJoined).arg(QString::number(lineNo), shown(first),
                                                 shown(second));
}

template <typename Item, size_t N>
void ProjectReader::tellMissing(const Key<Item> (&keys)[N], uint64_t seen, const char* kind,
                                const QString& name) {
    constexpr char kMissingKey[] =
        "%1 %2 (ab Zeile %3): die Zeile %4 fehlt; es gilt ihr Vorgabewert.";
    constexpr char kMissingKeys[] =
        "%1 %2 (ab Zeile %3): die Zeilen %4 fehlen; es gelten ihre Vorgabewerte.";
    static_assert(kAlwaysWritten<Item> != 0, "a table without its always-written rows");
    if ((seen & kAlwaysWritten<Item>) == kAlwaysWritten<Item>) return;
    QStringList missing;
    int always = 0;
    int given = 0;
    for (size_t i = 0; i < N; ++i) {
        if (!writtenAlways(keys[i])) continue;
        ++always;
        if (seen & (uint64_t{1} << i))
            ++given;
        else
            missing << QString::fromUtf8("„%1=“").arg(
                QLatin1StringView(keys[i].name.data(), keys[i].name.size()));
    }
    // A block of a few keys is one written by hand, which may leave out what it likes.
    if (missing.isEmpty() || 2 * given <= always) return;
    lineNotes_ << QString::fromUtf8(missing.size() == 1 ? kMissingKey : kMissingKeys)
                      .arg(QString::fromUtf8(kind), name, QString::number(blockLine_),
                           missing.join(", "));
}

void ProjectReader::closeBlock() {
    const Block block = std::exchange(block_, Block::None);
    if (!heldKeys_.isEmpty()) {
        const uint64_t seen = block == Block::Object   ? objectSeen_
                              : block == Block::Module ? moduleSeen_
                              : block == Block::Device ? deviceSeen_
                                                       : ~uint64_t{0};
        tellHeldKeys(seen);
    }
    // A damaged line among the block's lines is told with it; so is a block read over.
    if (block == Block::None || blockSkipped_ || !checksStarts() || lost_ != Lost::Nothing) return;
    switch (block) {
        case Block::Object:
            if (const TPSObj* o = object_.Get())
                tellMissing(kObjectKeys, objectSeen_, "Objekt", o->ObjName);
            return;
        case Block::Module:
            if (const TPSModul* m = module_.Get())
                tellMissing(kModuleKeys, moduleSeen_, "Modul", m->MName);
            return;
        case Block::Device:
            if (const TDevice* d = device_.Get(); d && !skippingDevice_)
                tellMissing(kDeviceKeys, deviceSeen_, "Gerät", d->DNam);
            return;
        case Block::None:
            return;
    }
}

// A device's data words are saved only for the module types that keep them: a module whose type
// line was damaged or lost would drop them at the next save.
void ProjectReader::tellDataWords() {
    constexpr char kDataWordsLost[] =
        "Gerät %1: seine Datenwörter passen nicht zum Typ %3 seines Moduls %2 und werden beim "
        "nächsten Speichern nicht geschrieben.";
    const auto keeps = [](const TPSModul& m, uint8_t words) {
        return (!(words & 1) || HasDeviceTrait(m.MID, DeviceTrait::DataWords)) &&
               (!(words & 2) || HasDeviceTrait(m.MID, DeviceTrait::DataWordsBoth));
    };
    // A device stands in the list of the module its handle names: where each device's module
    // keeps what it read, as in nearly every file, there is nothing to tell. A device or module
    // freed by a rival's settling is looked for the long way.
    if (std::all_of(dataWords_.cbegin(), dataWords_.cend(), [&keeps](const auto& row) {
            const TDevice* d = row.first.Get();
            const TPSModul* m = d ? d->ModHandle.Get() : nullptr;
            return m && keeps(*m, row.second);
        })) {
        dataWords_.clear();
        return;
    }
    QHash<const TDevice*, uint8_t> read;
    read.reserve(dataWords_.size());
    for (const auto& [dh, words] : std::as_const(dataWords_))
        if (const TDevice* d = dh.Get()) read[d] |= words;
    for (const auto& row : std::as_const(ModuleList)) {
        const TPSModul* m = row.item.Get();
        if (!m) continue;
        for (const PDevice& dh : m->Devices) {
            const TDevice* d = dh.Get();
            const uint8_t words = d ? read.value(d) : 0;
            const bool lost0 = (words & 1) && !HasDeviceTrait(m->MID, DeviceTrait::DataWords);
            const bool lost1 = (words & 2) && !HasDeviceTrait(m->MID, DeviceTrait::DataWordsBoth);
            if (lost0 || lost1)
                lineNotes_ << QString::fromUtf8(kDataWordsLost)
                                  .arg(d->DNam, m->MName, QString::number(m->MID));
        }
    }
    dataWords_.clear();
}

}  // namespace ProjectFileDetail
