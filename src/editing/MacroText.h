// The macro text as the editors see it: program lines split into the memo's manual lines and the
// kept generated lines, memo positions, the line a compile error selects, declared-variable
// lines, find and replace in a text, and the pick list of object and variable names. Plain
// functions without a window, so each rule is tested on its own.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// ---- Program lines --------------------------------------------------------------------------

// A line written by the menu editor or a module dialog: "&" or "#" as its second character.
bool IsGeneratedLine(const QString& programLine);

struct TSplitProgram {
    QStringList Manual;       // memo lines: without the one-character prefix, "#" shown again
    QStringList Kept;         // generated lines, unchanged and in order
    QStringList Listed;       // generated statements shown apart (from their third character)
    bool HasSection = false;  // a "%" section marker among the generated lines
};
TSplitProgram SplitProgramLines(const QStringList& programLines);
// The object's program lines again: the kept lines first, then every memo line as "-" + text,
// trailing blanks cut, a leading "#" stored as "§" and a leading "&" or "§" behind a guard blank
// (`ManualProgramLine`), so that no memo line reads back as a generated one.
QStringList JoinProgramLines(const QStringList& kept, const QStringList& memoLines);
// The index among the memo lines of a program line; -1 for a generated line or none.
int ManualLineIndex(const QStringList& programLines, int programLine);

// ---- Memo positions ---------------------------------------------------------------------------
// Positions in the memo's text count every line break as two characters, as the positions the
// reference list and the run start compute do.

// The position of the first character of `line`.
int MemoLineStart(const QStringList& lines, int line);
// The line that holds `position`; the last line for a position beyond the text; -1 without lines.
int MemoLineAt(const QStringList& lines, int position);

// ---- Compile errors -----------------------------------------------------------------------------

// The memo line a compile error selects in the macro page, or -1 for none. `errorCode` 1 (a
// reference) and codes from -50 up give a memo position; -120 selects the last line; other codes
// below -50 give a code offset looked up in the line table of object `objIndex`.
int CompileErrorMemoLine(const QStringList& programLines, int objIndex, int errorCode,
                         uint16_t errorPosition);
// What the run start hands the object editor as the error position: for the codes from -50 up
// the memo position of the failing line's first character (the compiler counts its own
// positions over every program line); other codes keep the compiler's position.
int EditorErrorPosition(const QStringList& programLines, int errorCode, int errorLine,
                        int errorPosition);
// The first memo line with a character that the project file cannot hold (a control character
// or one outside Windows-1252), or -1.
int FirstUnstorableLine(const QStringList& memoLines);
// The first memo line whose program line would be longer than the project file holds
// (`kMaxProgramLine`), or -1; and the refusal that names it, with the room a memo line has.
int FirstOverlongLine(const QStringList& memoLines);
QString OverlongLineText(const QStringList& memoLines, int line);
// The characters of memo line `line` beyond that room, as positions within the line: what the
// editor selects after the refusal, so that one BackSpace takes the excess and not the line.
// Empty (from == to) for a line that fits.
struct TLineSpan {
    int from = 0;
    int to = 0;
};
TLineSpan OverlongPart(const QStringList& memoLines, int line);

// ---- Declared variables -------------------------------------------------------------------------

constexpr int kVarFieldWidth = 20;
struct TVarDef {
    QString Name;
    QString Type;
    QString Start;
};
// Characters 1-20, 21-40 and 41-60, trailing blanks cut.
TVarDef ParseVarDef(const QString& line);
// Each field padded to 20 characters.
QString FormatVarDef(const TVarDef& var);

// ---- Trigger class and tick rate ----------------------------------------------------------------

// The trigger-class list's index for an `ACode` (-1: no selection), and back.
int TriggerIndexOf(uint8_t aCode);
uint8_t ACodeOfTriggerIndex(int index);
// The tick-rate item shown for `PermTicks` ("1" ... "30"; empty when none fits), and the
// `PermTicks` an item stores.
QString TickItemOf(int16_t permTicks);
int16_t PermTicksOfItem(const QString& item);

// ---- Find and replace -------------------------------------------------------------------------

struct TFindOptions {
    bool WholeWord = false;
    bool MatchCase = false;
};
// The first match of `what` at or after `from`, or -1.
int FindInText(const QString& text, const QString& what, int from, TFindOptions options);
// Every match from `from` on replaced, the search going on right after each inserted text.
struct TReplaceResult {
    QString Text;
    int Count = 0;
    int LastEnd = -1;  // the end of the last inserted text
};
TReplaceResult ReplaceAllInText(const QString& text, const QString& what,
                                const QString& replacement, int from, TFindOptions options);

// ---- Pick list
// ------------------------------------------------------------------------------------

// The object and variable names of the project, sorted: used objects with their system variables
// (a room controller with its members; `allThermostatMembers` adds the two temperatures), and
// every object's declared variables.
QStringList ObjectVariableNames(bool allThermostatMembers);
