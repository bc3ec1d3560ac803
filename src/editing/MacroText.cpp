// The macro text rules of the editors: program lines and memo lines, memo positions, the line of
// a compile error, declared-variable lines, trigger classes, find and replace, the name list.
#include "editing/MacroText.h"

#include <algorithm>
#include <array>

#include "engine/Bytecode.h"
#include "engine/Compile.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/ProjectMaint.h"
#include "model/SortOrder.h"
#include "model/Text1252.h"

namespace {
// Each memo line counts its text plus two positions for its line break when converting between
// lines and positions.
constexpr int kMemoLineBreak = 2;
}  // namespace

// A line is generated when its second character is '&' or '#'; shorter lines and all others are
// written by the user.
bool IsGeneratedLine(const QString& programLine) {
    return programLine.size() > 1 && (programLine.at(1) == u'&' || programLine.at(1) == u'#');
}

TSplitProgram SplitProgramLines(const QStringList& programLines) {
    TSplitProgram split;
    for (const QString& line : programLines) {
        if (IsGeneratedLine(line)) {
            split.Kept << line;
            // Generated lines with '%' as their third character only set `HasSection`. Other
            // generated lines are listed without their two-character prefix, and all of them are
            // kept whole.
            if (line.size() > 2 && line.at(2) == u'%')
                split.HasSection = true;
            else
                split.Listed << line.mid(2);
            continue;
        }
        split.Manual << ManualLineText(line);
    }
    return split;
}

QStringList JoinProgramLines(const QStringList& kept, const QStringList& memoLines) {
    QStringList lines = kept;
    lines.reserve(kept.size() + memoLines.size());
    for (const QString& memoLine : memoLines)
        lines << ManualProgramLine(TrimTrailingBlanks(memoLine));
    return lines;
}

int ManualLineIndex(const QStringList& programLines, int programLine) {
    if (programLine < 0 || programLine >= programLines.size()) return -1;
    if (IsGeneratedLine(programLines.at(programLine))) return -1;
    int index = 0;
    for (int i = 0; i < programLine; ++i)
        if (!IsGeneratedLine(programLines.at(i))) ++index;
    return index;
}

int MemoLineStart(const QStringList& lines, int line) {
    int position = 0;
    for (int i = 0; i < line && i < lines.size(); ++i)
        position += static_cast<int>(lines.at(i).size()) + kMemoLineBreak;
    return position;
}

int MemoLineAt(const QStringList& lines, int position) {
    if (lines.isEmpty()) return -1;
    int start = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int next = start + static_cast<int>(lines.at(i).size()) + kMemoLineBreak;
        if (position < next) return i;
        start = next;
    }
    return static_cast<int>(lines.size()) - 1;
}

int CompileErrorMemoLine(const QStringList& programLines, int objIndex, int errorCode,
                         uint16_t errorPosition) {
    const QStringList memo = SplitProgramLines(programLines).Manual;
    if (memo.isEmpty()) return -1;
    // Codes from -50 up carry a position in the memo text; a syntax error points at the last memo
    // line; other codes go through the program line that `StructureErrorLine` yields.
    if (errorCode >= -50) return MemoLineAt(memo, errorPosition);
    if (errorCode == CompileError::Syntax) return static_cast<int>(memo.size()) - 1;
    return ManualLineIndex(programLines, StructureErrorLine(objIndex, errorPosition));
}

int EditorErrorPosition(const QStringList& programLines, int errorCode, int errorLine,
                        int errorPosition) {
    // For codes below -50 the position is returned unchanged. Otherwise it becomes the start of
    // the memo line matching `errorLine`, or stays unchanged when that line is generated.
    if (errorCode < -50) return errorPosition;
    const int memoLine = ManualLineIndex(programLines, errorLine);
    if (memoLine < 0) return errorPosition;
    return MemoLineStart(SplitProgramLines(programLines).Manual, memoLine);
}

int FirstUnstorableLine(const QStringList& memoLines) {
    for (int i = 0; i < memoLines.size(); ++i) {
        const QString& line = memoLines.at(i);
        for (QChar c : line) {
            const char16_t u = c.unicode();
            // Control characters other than tab are refused. ASCII and 0xA0–0xFF pass at once, and
            // any other character must survive the round trip through `ToAnsi` and `FromAnsi`
            // unchanged.
            if (u < 0x20 && u != u'\t') return i;
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) continue;
            if (u == 0x7F || FromAnsi(ToAnsi(QString(c))) != QString(c)) return i;
        }
    }
    return -1;
}

int FirstOverlongLine(const QStringList& memoLines) {
    for (int i = 0; i < memoLines.size(); ++i)
        if (ProgramLineExcess(ManualProgramLine(TrimTrailingBlanks(memoLines.at(i)))) > 0) return i;
    return -1;
}

QString OverlongLineText(const QStringList& memoLines, int line) {
    if (line < 0 || line >= memoLines.size()) return {};
    const QString text = TrimTrailingBlanks(memoLines.at(line));
    const int excess = ProgramLineExcess(ManualProgramLine(text));
    // What the stored form adds in front (a guard blank) takes from the room the user has.
    return LineTooLongText(static_cast<int>(text.size()) - excess, excess, line + 1);
}

TLineSpan OverlongPart(const QStringList& memoLines, int line) {
    if (line < 0 || line >= memoLines.size()) return {};
    // Trailing blanks are dropped when the line is stored: they are no part of the excess.
    const int end = static_cast<int>(TrimTrailingBlanks(memoLines.at(line)).size());
    const int excess = ProgramLineExcess(ManualProgramLine(TrimTrailingBlanks(memoLines.at(line))));
    return {end - excess, end};
}

TVarDef ParseVarDef(const QString& line) {
    const auto field = [&](int n) {
        // Each field is a fixed-width slice of the line, with trailing blanks trimmed; a short
        // line gives empty fields.
        return TrimTrailingBlanks(line.mid(n * kVarFieldWidth, kVarFieldWidth));
    };
    return {field(0), field(1), field(2)};
}

QString FormatVarDef(const TVarDef& var) {
    // Each field is padded to the field width, so `ParseVarDef` reads the same three fields back.
    return var.Name.leftJustified(kVarFieldWidth) + var.Type.leftJustified(kVarFieldWidth) +
           var.Start.leftJustified(kVarFieldWidth);
}

namespace {
// trigger list item -> ACode: events only, "permanent", every 5 s, minute, hour, day change
constexpr std::array<uint8_t, 6> kTriggerCodes = {254, 1, 2, 4, 8, 16};
// The offered tick items; `TickItemOf` shows only a value from this list.
constexpr std::array<int, 6> kTickItems = {1, 2, 5, 10, 15, 30};
}  // namespace

int TriggerIndexOf(uint8_t aCode) {
    const auto it = std::find(kTriggerCodes.begin(), kTriggerCodes.end(), aCode);
    // Codes not in the trigger list give -1, for no list item.
    return it == kTriggerCodes.end() ? -1 : static_cast<int>(it - kTriggerCodes.begin());
}

uint8_t ACodeOfTriggerIndex(int index) {
    // An index outside the list gives code 0.
    return index >= 0 && index < static_cast<int>(kTriggerCodes.size()) ? kTriggerCodes[index] : 0;
}

QString TickItemOf(int16_t permTicks) {
    // Zero ticks are shown as 5. Otherwise 30 / ticks: 6 shows "5" and 3 shows "10", while 4 gives
    // 7, which is not offered, so the result is empty.
    const int shown = permTicks == 0 ? 5 : 30 / permTicks;
    return std::find(kTickItems.begin(), kTickItems.end(), shown) != kTickItems.end()
               ? QString::number(shown)
               : QString();
}

int16_t PermTicksOfItem(const QString& item) {
    bool ok = false;
    const int n = item.toInt(&ok);
    // The inverse of `TickItemOf`: "5" gives 6 and "30" gives 1; text that is not a positive
    // number gives 0.
    return ok && n > 0 ? static_cast<int16_t>(30 / n) : 0;
}

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// A match stands alone when no letter, digit or underscore touches it on either side; text edges
// count as boundaries.
bool standsAlone(const QString& text, int at, int length) {
    const int end = at + length;
    return (at == 0 || !isWordChar(text.at(at - 1))) &&
           (end >= text.size() || !isWordChar(text.at(end)));
}
}  // namespace

int FindInText(const QString& text, const QString& what, int from, TFindOptions options) {
    if (what.isEmpty()) return -1;
    const Qt::CaseSensitivity cs = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A negative start is treated as 0. With whole-word search, each match that touches a word
    // character is skipped and the search goes on from one place further.
    for (qsizetype at = text.indexOf(what, std::max(from, 0), cs); at >= 0;
         at = text.indexOf(what, at + 1, cs)) {
        if (!options.WholeWord || standsAlone(text, static_cast<int>(at), what.size()))
            return static_cast<int>(at);
    }
    return -1;
}

TReplaceResult ReplaceAllInText(const QString& text, const QString& what,
                                const QString& replacement, int from, TFindOptions options) {
    TReplaceResult result;
    if (what.isEmpty()) {
        result.Text = text;
        return result;
    }
    // Built in one pass: the matches are found in the original text, so an inserted text that
    // contains the searched one is never searched again.
    QString out;
    out.reserve(text.size());
    int copied = 0;
    // Each search continues after the end of the last match, so matches never overlap: in "aaa",
    // "aa" is replaced once.
    for (int at = FindInText(text, what, from, options); at >= 0;
         at = FindInText(text, what, at + static_cast<int>(what.size()), options)) {
        out += QStringView(text).mid(copied, at - copied);
        out += replacement;
        copied = at + static_cast<int>(what.size());
        // `LastEnd` is the end of the last replacement in the new text; with no match it keeps its
        // default.
        result.LastEnd = static_cast<int>(out.size());
        ++result.Count;
    }
    out += QStringView(text).mid(copied);
    result.Text = out;
    return result;
}

QStringList ObjectVariableNames(bool allThermostatMembers) {
    static const QStringList kThermostatMembers = {"Modus", "Temperatur", "Fenster", "Alarm",
                                                   "Ventilpos"};
    static const QStringList kThermostatTemperatures = {"KomfortTemperatur", "AbsenkTemperatur"};
    QStringList names;
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        if (!o) continue;
        const QString prefix = o->ObjName + u'.';
        // Only used objects add their own name, their room-controller members and their system
        // variable fields; declared variables are listed for every object.
        if (o->Used) {
            names << o->ObjName;
            const TDevice* d = o->DevHandle.Get();
            if (d && IsRoomController(d->DID)) {
                for (const QString& m : kThermostatMembers) names << prefix + m;
                if (allThermostatMembers)
                    for (const QString& m : kThermostatTemperatures) names << prefix + m;
            }
            if (!o->OSysVars.isEmpty())
                for (const QString& field : o->OSysVars.split(u';'))
                    names << prefix + field.section(u',', 0, 0, QString::SectionDefault);
        }
        for (const QString& line : o->VarDef) names << prefix + ParseVarDef(line).Name;
    }
    // The names are sorted by the German sort order before they are returned.
    SortGerman(names);
    return names;
}
