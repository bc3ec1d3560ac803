// Object and variable values as texts, by name or position: the readers and setters through which
// the value store and the SCRIPT statement reach the run's values (and, later, other programs).
#pragma once

#include <QString>

#include "engine/RunFaces.h"
#include "engine/ValueSink.h"

class TSymbolTable;

// What the value texts reach of a run: its objects and symbols, the macro machine's values that
// they read and set, and the switch that keeps a client's silent change off the change list.
struct TRunValues {
    const TStrList<PPSObj>& RunObjectList;
    TSymbolTable& Symbols;
    TValueFace* Macros;
    bool& SilentSet;
    TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
};

// The value text of an object during a run, by its kind: a text object's text, a state object's
// state text, a number object's value ("Z": a real with thousands separators, 9 significant
// digits and its decimals; otherwise the integer). Empty for other kinds and outside the list.
// `plainNumbers`: numbers without thousands separators, so that they read back.
QString ObjectValueText(const TRunValues& run, int objIndex, bool plainNumbers = false);

// The value text of an object (name without ".") or a variable (object name "." variable name):
// 1 found; -1 no such name (`value` "###"); 0 outside a run.
int GetObjVal(const TRunValues& run, const QString& name, QString& value,
              bool plainNumbers = false);
// The value text of a variable named object "." sub-name; `hdwTyp` 1 for a thermostat mode.
int GetSubValue(const TRunValues& run, const QString& name, QString& value, int& hdwTyp,
                bool plainNumbers = false);

// Sets an object's value from a text during a run: a text, a state by its text (or a whole number
// within `GgeFrom`..`GgeTo`), a number in the program's format. 1 set, 0 not usable.
int SetObjValIdx(const TRunValues& run, int objIndex, const QString& text, TSetFlags flags);
// The same by name: an object's code name, or object "." variable. 1 handled, 0 not usable or
// no such variable, -1 no such object, -2 a conversion failed.
int SetObjValName(const TRunValues& run, const QString& name, const QString& text, TSetFlags flags);
