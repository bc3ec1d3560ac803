// Shared by the statement dialogs: the duration words of wait and switch-on statements, the
// check of half-typed times, the texts that refuse a statement, and the character check of texts
// that end up between double quotes of a macro line.
#pragma once

#include <QString>

#include "engine/MakroTimes.h"

class QComboBox;
class QStatusBar;

// The texts of the statement dialogs' refusals.
inline const QString kIncompleteQuestion = QStringLiteral(
    "Diese Anweisung ist unvollständig und wird nicht übernommen.\rSoll das Fenster trotzdem "
    "geschlossen werden?");
inline const QString kTimeCorrected =
    QStringLiteral("Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert");
inline const QString kBadCharacter = QStringLiteral("Ungültiges Zeichen eingegeben");
inline const QString kBadNumber = QStringLiteral("Ungültige Zahleneingabe");

// True when a value typed or taken from a macro line is a number as the compiler reads one: with
// "," or "." as its decimal separator, whichever format wrote the line.
bool IsMacroNumber(const QString& text);
// The entry of a list of numbers that shows the number `value` stands for ("21.5" finds
// "21,5"); -1 when `value` is no number or no entry shows it.
int NumberItemIndex(const QComboBox& list, const QString& value);

// A duration in the time input's fixed form ("hh:mm:ss", a blank at every unfilled place) in its
// shortest words: "45 Sekunden" under a minute, "5 Minuten" for whole minutes under an hour, the
// time itself otherwise; empty for no duration (all blanks or "00:00:00").
QString DurationWords(const QString& clockText);
// The time for the input from such words: "7 Minuten" gives "00:07:00", "45 Sekunden"
// "00:00:45"; any other text comes back as it stands.
QString ClockOfDurationWords(const QString& words);
// True when a part of the time holds one digit and one blank, which the blank-to-zero reading
// would turn into a longer time ("1 :  :  " would read as ten hours).
bool IsHalfTypedTime(const QString& clockText);
// The compiler's mark of a note at the end of a macro line.
inline const QString kNoteMarker = QStringLiteral("/&/");
// True when the text may stand between the double quotes of a macro line: no double quote and no
// control character, which would end the quoted text or the line early, no note mark, which
// would cut it, and only characters the project file keeps (Windows-1252).
bool IsQuotableText(const QString& text);
// A text as a macro line's string literal: between double quotes, each double quote in it
// doubled, as the compiler reads it back.
QString MacroLiteral(const QString& text);
// What stands between a literal's quotes read back: each doubled double quote made single.
QString MacroLiteralText(const QString& between);

// How long a statement may be in a line of the menu editor at block depth `depth`: a macro
// line's limit less the menu mark "&" and the two blanks of indentation per level.
int StatementRoom(int depth);
// True, after the box that says so, when `statement` is longer than `room`: the dialog stays open
// with what the user typed, rather than the line being cut when the project is saved.
bool RefuseLongStatement(const QString& statement, int room);

// The string table's words the statement dialogs write: the room controller's members as name
// suffixes and the words of switch statements.
QString ModeSuffix();         // ".Modus"
QString TemperatureSuffix();  // ".Temperatur"
QString WindowSuffix();       // ".Fenster"
QString AlarmSuffix();        // ".Alarm"
QString ForWord();            // "für"
QString StepWord();           // "Stufe"
QString SpeedWord();          // "Geschwindigkeit"

// The time inputs' notification as the dialogs show it: a correction in the status bar, a
// clearing empties it.
void ShowTimeInputCheck(QStatusBar* bar, int wParam, int lParam);
