// The debugger's logic without its window: watch lines by variable class, the word a watch asks
// for, and breakpoint markers.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Symbols.h"
#include "model/Convert.h"

namespace {

TEST(DebugWatch, LinesByVariableClass) {
    TSymbolTable symbols;
    symbols.AddObject("FLUR.ZEITTABELLE", TVarStr{.TypeName = "Z", .Value = "Mo-Fr"});
    symbols.AddObject("HEIZUNG.SOLL", TVarReal{.Value = 21.5});
    symbols.AddObject("ZAEHLER.ZAEHLER", TVarInt{.Value = -42});
    symbols.AddObject("WECKER.WECKER",
                      TVarTime{.TypeName = "Uhr", .Value = EncodeDate(2024, 3, 1) + 0.25});
    symbols.AddObject("BAD.MODUS", TVarSpz{.TypeName = "TQWModus", .ObjIdx = 99});
    symbols.AddObject("BAD.FENSTER", TVarSpz{.TypeName = "TQWWinStat", .ObjIdx = 99});
    symbols.AddObject("BAD.TEMPERATUR", TVarSpz{.TypeName = "TQWTemp", .ObjIdx = 99});
    const TStrList<PPSObj> noObjects;
    struct Case {
        const char* object;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        // a name of the macro's own object, without its prefix
        {"Flur", "Zeittabelle", "Zeittabelle: Mo-Fr (Zeichen)"},
        {"Keller", "Flur.Zeittabelle", "Flur.Zeittabelle: Mo-Fr (Zeichen)"},
        {"Keller", "Zeittabelle", "Zeittabelle: ->Ungültiger Name"},
        {"Keller", "Heizung.Soll", "Heizung.Soll: 21,50000000 (Real)"},
        // an object's own value by its name alone ("name.name")
        {"Keller", "Zaehler", "Zaehler:         -42 (Integer)"},
        {"Keller", "Wecker", "Wecker: 01.03.2024 06:00:00 [Uhr] (Zeit)"},
        // a room controller without a record reads as a reset one
        {"Keller", "Bad.Modus", "Bad.Modus: -1 (Modus)"},
        {"Keller", "Bad.Fenster", "Bad.Fenster:  GESCHLOSSEN  (Fensterzustand)"},
        {"Keller", "Bad.Temperatur", "Bad.Temperatur: -999 (Temperatur)"},
        {"Keller", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatWatchValue(symbols, noObjects, c.object, c.name), QString(c.line));
    }
    EXPECT_TRUE(IsInvalidWatch("X: ->Ungültiger Name"));
    EXPECT_TRUE(IsInvalidWatch(""));
    EXPECT_FALSE(IsInvalidWatch("Zaehler:         -42 (Integer)"));
}

TEST(DebugWatch, WordAtTheCaretOrNarrowedSelection) {
    const QString text = "-Zaehler:=Heizung.Soll+1";
    struct Case {
        int start, end;
        const char* word;
    };
    const Case cases[] = {
        {4, 4, "Zaehler"},         // caret inside a word
        {1, 1, "Zaehler"},         // at its start
        {8, 8, "Zaehler"},         // just after it
        {9, 9, ""},                // between ":" and "="
        {12, 13, "Heizung.Soll"},  // one character selected counts as the caret
        {8, 23, "Heizung.Soll"},   // a selection loses its non-name ends
        {0, 99, "Zaehler:=Heizung.Soll+1"},
    };
    for (const Case& c : cases) {
        const TTextRange r = WatchWordRange(text, c.start, c.end);
        EXPECT_EQ(text.mid(r.start, r.end - r.start), QString(c.word)) << c.start << "-" << c.end;
    }
}

TEST(DebugBreakpoint, MarkerSwitchesBetweenDashAndArrow) {
    QStringList pgm{"-a:=1", ">b:=2", "", "x"};
    EXPECT_TRUE(ToggleBreakpoint(pgm, 0));
    EXPECT_TRUE(ToggleBreakpoint(pgm, 1));
    for (int untouched : {2, 3, 4, -1}) EXPECT_FALSE(ToggleBreakpoint(pgm, untouched));
    EXPECT_EQ(pgm, (QStringList{">a:=1", "-b:=2", "", "x"}));
}

}  // namespace
