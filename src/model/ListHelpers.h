// The ";"-list and text helpers that every part of the program uses on stored texts: fields,
// key entries, named lines, filling and trimming, and a few small conversions.
#pragma once

#include <QChar>
#include <QString>

#include "model/DateTime.h"

// Positions are 1-based, as in the stored texts' descriptions; -1 or 0 mean "not found" where
// said. A double quote opens and closes a stretch in which ";" does not separate.

// Position of `c` at or after `start`, skipping quoted stretches (the quoted state starts
// "outside" at `start`); -1 when absent.
int PosOutsideQuotes(QChar c, const QString& text, int start);

// Field n (from 1; n below 1 reads as 1), quote-aware; "" when missing or empty.
QString GetField(int n, const QString& list);
// The list with field n replaced. Only a field closed by ";" is replaced (counting every ";" but
// one in the first position); otherwise the list comes back unchanged and is never extended.
QString SetField(int n, const QString& value, const QString& list);
// 0 for a blank text; else 1 + the ";" before the last position (quotes are not considered).
int FieldCount(const QString& list);
// The text after the first ";" outside quotes; "" when there is none.
QString DropFirstField(const QString& list);

// The value of a key ("1Z:") that starts the list or follows a ";"; "" when absent.
QString GetKeyValue(const QString& key, const QString& list);
// Replaces the value after the first occurrence of key; an absent key changes nothing.
void SetKeyValue(const QString& key, const QString& value, QString& list);
// Removes the first key entry with its ";", then every trailing ";"; true when the key was found.
bool DeleteKey(const QString& key, QString& list);

// The parts before and after the first `c`; false (both empty) when absent.
bool SplitAtChar(const QString& text, QChar c, QString& before, QString& after);
// A line "name=value" carrying exactly `name` (leading blanks allowed) becomes its value.
bool GetNamedValue(const QString& name, QString& line);

QString PadZeroLeft(const QString& text, int width);
QString PadLeftBlanks(const QString& text, int width);   // width 0..255
QString PadRightBlanks(const QString& text, int width);  // width 0..255
// Leading blanks go, but one character always remains (a text of blanks keeps one blank).
QString TrimLeadingBlanks(const QString& text);
QString TrimTrailingBlanks(const QString& text);  // blanks (code 32) only
QString TrimRightStr(const QString& text);        // codes 0 to 32

// Replaces the first occurrence of `oldText`; its 1-based position, or 0 when absent.
int ReplaceFirst(QString& text, const QString& oldText, const QString& newText);

// Digits "0".."9", then "A" = 10 ... "Z" = 35 (lower case is not folded); no check against the
// base, 32-bit wrap-around.
int BaseNToInt(const QString& digits, int base);
int StrToIntZero(const QString& text);  // 0 for any text that is no 32-bit integer
QString IntToText(int n);
// The short date of the program's format settings with a two-digit year ("24.12.09").
QString DateToShortText(TDateTime date);
// Equal position by position, "*" on either side matching any one character; see the .cpp.
bool WildcardEquals(const QString& first, const QString& second);
// Blocks the calling thread for the interval (measured on a clock that never jumps).
void WaitDays(double days);
