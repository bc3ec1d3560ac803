// The single-step debugger's logic without its window: the text of a watched variable, the word
// a watch is asked for, and the breakpoint marker of a program line.
#pragma once

#include <QString>
#include <QStringList>

#include "model/Items.h"
#include "model/StrList.h"

class TSymbolTable;

// The watch line of a variable: "name: value (type)" or "name: value [extra] (type)"; for a name
// that names no symbol "name: ->Ungültiger Name"; empty for an empty name. The name is looked up
// as given, then (without a ".") as a variable of the macro's object `objName`, then as
// "name.name". Thermostat values are read from the room controller's record in `runObjects`.
QString FormatWatchValue(const TSymbolTable& symbols, const TStrList<PPSObj>& runObjects,
                         const QString& objName, const QString& name);
// True for a watch line that names no symbol.
bool IsInvalidWatch(const QString& line);

// The characters of `text` a watch asks for, as [start, end): a selection shorter than two
// characters grows to the identifier around `selStart`; a longer one is narrowed to begin and end
// on identifier characters.
struct TTextRange {
    int start = 0;
    int end = 0;
};
TTextRange WatchWordRange(const QString& text, int selStart, int selEnd);

// Switches the marker of program line `line` between "-" (no breakpoint) and ">"; other lines
// and markers stay as they are. True when a marker changed.
bool ToggleBreakpoint(QStringList& pgm, int line);
