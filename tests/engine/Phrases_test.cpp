// The menu editor's phrases: each rewrite on the upper-cased line as the translation hands it
// over (two blanks appended), and a few whole lines down to their token strings.
#include "CompilerFixture.h"

#include "engine/EngineReset.h"
#include "engine/Tokens.h"

namespace {

TEST(Phrases, NormalizePhrasesRewrites) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // verb written first
        {"EINSCHALTEN LAMPE  ", "LAMPE   EINSCHALTEN  "},
        {"STEUERN HEIZUNG  ", "STEUERN(HEIZUNG  )"},  // moved, then the " STEUERN " rule
        // statement phrases at the start
        {"WAVE-DATEI ABSPIELEN &00017  ", "PLAY &00017"},
        {"STARTE WINDOWS-PROGRAMM &00017  ", "STARTWIN &00017  "},
        {"MAKRO STARTEN LICHT  ", "STARTE( LICHT  )"},
        // the time of the last change
        {"X:=SCHALTDAUER(LAMPE)  ", "X:=STOPPZEIT(LAMPE.CT)  "},
        // dimming
        {"LICHT SETZEN AUF RUNTERDIMMEN  ", "RUNTERDIMMEN(LICHT)  "},
        {"LICHT SETZEN AUF RAUFDIMMEN GESCHWINDIGKEIT 3  ", "RAUFDIMMEN(LICHT) ( 3  )"},
        {"LICHT SETZEN AUF STOPPDIMMEN  ", "STOPPDIMMER(LICHT)"},
        {"LICHT DIMMEN  ", "DIMMEN(LICHT)"},
        {"LICHT GESCHWINDIGKEIT 5  ", "\xBD\xAFLICHT ( 5  )"},
        // steps, slats, control
        {"LICHT SETZEN AUF STUFE 5  ", "LICHT SETZEN AUF  5  "},
        {"LICHT SETZEN AUF STUFEN  ", "LICHT SETZEN AUF STUFEN  "},
        {"ROLLO LAMELLEN \xD6"
         "FFNEN  ",
         "LAMELLENSTELLEN(ROLLO,1)"},
        {"ROLLO LAMELLEN SCHLIESSEN  ", "LAMELLENSTELLEN(ROLLO,2)"},
        {"HEIZUNG STEUERN X  ", "STEUERN(HEIZUNG)"},
        // thermostat modes, GLEICH WIE, sun times
        {"H.MODUS SETZEN AUF AUTOMATIK  ", "H.MODUS SETZEN AUF 0  "},
        {"H.MODUS SETZEN AUF DAUER_KURZ  ", "H.MODUS SETZEN AUF 3  "},
        {"A GLEICH WIE B  ", "A GLEICHSCHALTEN B  "},
        {"X:=SONNENAUFGANG  ", "X:=SONNENAUFGANG(DATUM)  "},
        {"X:=SONNENUNTERGANG(Y)  ", "X:=SONNENUNTERGANG(Y)  "},
    };
    for (const Case& c : cases) {
        QByteArray line = c.in;
        NormalizePhrases(line);
        EXPECT_EQ(line, QByteArray(c.out)) << c.in;
    }
}

TEST(Phrases, ReplacementOrderAndCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"LAMPE AUSSCHALTEN  ", "LAMPE:=\xB8 "},  // :=AUS then ":=AUS " -> B8
        {"LAMPE EINSCHALTEN F\xDCR &00017  ", "LAMPE :=\xBB&00017  "},
        {"ROLLO RUNTERFAHREN  ", "ROLLO:=\xB9 "},  // via " SCHLIESSEN"
        {"ROLLO STOPPEN  ", "ROLLO:=-10 "},
        {"X GROESSER GLEICH Y  ", "X>=Y  "},
        {"X GR\xD6SSER Y  ", "X>Y  "},
        {"WENN TUER GEOEFFNET DANN  ", "WENN TUER=0 DANN  "},
        {"E-MAIL SENDEN &00017  ", "SENDEMAIL&00017  "},
    };
    for (const Case& c : cases) {
        QByteArray line = c.in;
        ReplacePhrases(line);
        EXPECT_EQ(line, QByteArray(c.out)) << c.in;
    }
}

TEST(Phrases, OperatorsInTableOrder) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"X<>Y", "X\xC4Y"},       {"X<>=#Y", "X\xC4\xC7Y"},  // "<>" wins over ">="
        {"X<=>=Y", "X\xC5\xC6Y"}, {"X>=+Y", "X\xC6+Y"},      // ">=" wins over "=+"
        {"X==#Y", "X=\xC7Y"},     {"X=+", "X\xC8"},         {"X<Y>Z=W", "X<Y>Z=W"},
    };
    for (const Case& c : cases) {
        QByteArray line = c.in;
        ReplaceOperators(line);
        EXPECT_EQ(line.toHex(' '), QByteArray(c.out).toHex(' ')) << c.in;
    }
}

// Whole menu-editor lines in the macro of Flur.
TEST_F(CompilerTest, MenuLinesToTokens) {
    struct Case {
        const char* line;
        const char* tokens;
    };
    const Case cases[] = {
        {"Lampe ausschalten f\xFCr 10 Sekunden", "BD B4 &6 BA &17"},
        {"Zahl1:=Schaltdauer(Lampe)", "BD B4 &12 &16402 ( &5 )"},
        {"WENN UHRZEIT>Sonnenaufgang DANN", "BD BE &16397 > &16407 ( &16396 ) BF"},
        {"Licht setzen auf runterdimmen", "BD B1 ( %2 )"},
        {"Licht dimmen", "BD B2 ( %2 )"},
    };
    for (const Case& c : cases) {
        ResetEngineGlobals();
        declare();
        QByteArray out;
        const int rc = translate(c.line, out);
        EXPECT_GE(rc, 0) << c.line;
        EXPECT_EQ(out.toHex(' '), Tokens(c.tokens).toHex(' ')) << c.line;
    }
}

}  // namespace
