// The macro front end: the program-line convention, the character classes, the keyword table and
// the byte-level rewrites that turn one statement line into a token string.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

// Token bytes. The front end works on Windows-1252 bytes: several of these share their value
// with letters ("Ä" is C4, "ß" is DF, "ü" is FC).
namespace Tok {
constexpr char Statement = '\xBD';  // starts every statement, followed by its code byte
constexpr char Wenn = '\xBE';
constexpr char Dann = '\xBF';
constexpr char Sonst = '\xC0';
constexpr char EndeWenn = '\xC1';
constexpr char Nicht = '\xB3';
constexpr char Assign = '\xB4';      // assignment statement code
constexpr char AssignMark = '\xB5';  // the first ":=" of a line while it is translated
constexpr char NextState = '\xB6';   // *VOR
constexpr char PrevState = '\xB7';   // *ZURUECK
constexpr char Off = '\xB8';         // off / open
constexpr char On = '\xB9';          // on / closed
constexpr char OffFor = '\xBA';      // switch off for a duration
constexpr char OnFor = '\xBB';       // switch on for a duration
constexpr char Speed = '\xAF';       // speed statement code
constexpr char Script = '\xA6';      // script statement code
constexpr char Expression = '\xEF';  // "|" EF "(" ... ")": arithmetic on the right of ":="
constexpr char GeheZu = '\xFA';
constexpr char Verlassen = '\xFC';  // BD FC also ends every object's code
constexpr char NotEqual = '\xC4';
constexpr char LessEqual = '\xC5';
constexpr char GreaterEqual = '\xC6';
constexpr char EqualHash = '\xC7';
constexpr char EqualPlus = '\xC8';
constexpr char Zwischen = '\xC9';
constexpr char Oder = '\xC2';
constexpr char Und = '\xC3';
}  // namespace Tok

// Windows-1252 upper case by one byte table: a-z and à-þ (except ÷) lose 0x20, every other
// byte stays. Used for whole lines and for every case-insensitive phrase comparison.
uint8_t UpperAnsiByte(uint8_t b);
QByteArray UpperAnsi(QByteArrayView text);
// The compiler's identity of a name in macro text (an object, a variable, "OBJ.VAR"): its bytes
// through the upper-case table, blanks kept. Stored names are matched against macro text in this
// form; it never joins two names that NameKey (model/NameKey.h) keeps apart, so CreateObject's
// refusals keep every pair of objects apart for the compiler too.
inline QByteArray SourceNameKey(QByteArrayView ansiName) {
    return UpperAnsi(ansiName);
}
// The same for a stored name, through Windows-1252.
QByteArray StoredNameKey(const QString& name);
// Position of `needle` in `text` from `from` on, comparing both through the upper-case table;
// -1 when absent.
int IndexOfNoCase(QByteArrayView text, QByteArrayView needle, int from = 0);

// Character classes of the lexer.
bool IsAlphaChar(char c);      // A-Z, a-z
bool IsIdentChar(char c);      // A-Z, a-z, 0-9, ".", "_"
bool IsDigitChar(char c);      // 0-9
bool IsNameDelimChar(char c);  // blank & ( ) * + - . / : < = > [ ]

// One row of the keyword table: the keyword's text comes from the string table (a literal
// where the program has no string for it), the token replaces it.
struct KeywordDef {
    int id;                  // string-table id of the keyword text, 0 for a literal
    std::string_view text;   // the literal when id is 0
    std::string_view token;  // replacement bytes
    bool objectArg;          // the next character becomes "(%": the argument is an object
};

// The keywords in replacement order (a keyword that contains another comes first).
// clang-format off
constexpr KeywordDef kKeywords[] = {
    // id     literal     token              object argument
    {65058, "",         "\xBD\x8C\x80",     false},  // PLAYER.SPIELE
    {65059, "",         "\xBD\x8C\x81",     false},  // PLAYER.SCHLIESSEN
    {65060, "",         "\xBD\x8C\x82",     false},  // PLAYER.SICHTBAR
    {65061, "",         "\xBD\x8C\x83",     false},  // PLAYER.UNSICHTBAR
    {65062, "",         "\xBD\x8C\x84",     false},  // PLAYER.START
    {65063, "",         "\xBD\x8C\x85",     false},  // PLAYER.STOP
    {65064, "",         "\xBD\x8C\x86",     false},  // PLAYER.PAUSE
    {65065, "",         "\xBD\x8C\x87",     false},  // PLAYER.SETZEPOS
    {65066, "",         "\xBD\x8C\x88",     false},  // PLAYER.SETZELAUT
    {65067, "",         "\xBD\x8D\x80",     false},  // PLAYLIST.INDEX
    {65068, "",         "\xBD\x8D\x81",     false},  // PLAYLIST.OEFFNEN
    {65069, "",         "\xBD\x8D\x82",     false},  // PLAYLIST.SCHLIESSEN
    {65070, "",         "\xBD\x8D\x83",     false},  // PLAYLIST.START
    {65071, "",         "\xBD\x8D\x84",     false},  // PLAYLIST.STOP
    {65040, "",         "\xBD\x8D\x85",     false},  // PLAYLIST.VOR
    {65041, "",         "\xBD\x8D\x86",     false},  // PLAYLIST.ZURUECK
    {65081, "",         "&16420",           false},  // PLAYER.LAENGE
    {65082, "",         "&16421",           false},  // PLAYER.POSITION
    {65083, "",         "&16422",           false},  // PLAYER.LAUT
    {65158, "",         "\xB6",             false},  // *VOR
    {65159, "",         "\xB7",             false},  // *ZURUECK
    {65162, "",         "\xBD\xBE",         false},  // WENN
    {65166, "",         "\xB3",             false},  // NICHT
    {65163, "",         "\xBF",             false},  // DANN
    {65164, "",         "\xC0\xFF\xFF\xFF", false},  // SONST
    {65165, "",         "\xC1",             false},  // ENDEWENN
    {65167, "",         "\xC2",             false},  // ODER
    {65136, "",         "\xC3",             false},  // UND
    {65137, "",         "\xC9",             false},  // ZWISCHEN
    {65138, "",         "\xBD\xFA",         false},  // GEHEZU
    {65139, "",         "\xBD\xCE",         false},  // STARTUHR
    {65108, "",         "\xBD\xCF",         false},  // WARTE
    {65109, "",         "\xBD\xF2",         false},  // VERBINDUNGSAUFBAU
    {65110, "",         "\xBD\xF3",         false},  // VERBINDUNGSENDE
    {65111, "",         "\xBD\xF4",         false},  // SPRACHAUSGABE
    {65112, "",         "\xBD\xF5",         false},  // PHOTO
    {65113, "",         "\xBD\xF6",         false},  // FILME
    {0,     "STARTWIN", "\xBD\xE6",         false},  // STARTWIN
    {65140, "",         "\xBD\xDF",         true},   // ERLEDIGT
    {65141, "",         "\xBD\xFC",         false},  // VERLASSEN
    {65142, "",         "\xBD\xFB",         false},  // ZEITKONTORESET
    {65106, "",         "\xBD\x81",         false},  // SENDEMAIL
    {65107, "",         "\xBD\x85",         false},  // HOLEMAIL
    {65143, "",         "\xBD\xD0",         false},  // EINGABE
    {65129, "",         "\xBD\xD1",         false},  // PLAY
    {65144, "",         "\xBD\xD2",         false},  // LAUT
    {65145, "",         "\xBD\xD3",         true},   // SICHTBAR
    {65146, "",         "\xBD\xD4",         true},   // UNSICHTBAR
    {65147, "",         "\xBD\xD7",         true},   // EINGABESPERREN
    {65148, "",         "\xBD\xD8",         true},   // EINGABEFREIGEBEN
    {65121, "",         "\xBD\xD9",         true},   // STOPPDIMMER
    {65122, "",         "\xBD\xB0",         true},   // RAUFDIMMEN
    {65123, "",         "\xBD\xB1",         true},   // RUNTERDIMMEN
    {65124, "",         "\xBD\xB2",         true},   // DIMMEN
    {65149, "",         "\xBD\xDA",         true},   // SETZEPOSITION
    {65150, "",         "\xBD\xDB",         true},   // HOLEPOSITION
    {65151, "",         "\xBD\xD5",         true},   // AKTIVIEREN
    {65120, "",         "\xBD\xD6",         true},   // DEAKTIVIEREN
    {65114, "",         "\xBD\xA1",         false},  // ANSICHT
    {65115, "",         "\xBD\xA2",         false},  // DISPLAY
    {65116, "",         "\xBD\xA3",         false},  // SICHERN
    {65117, "",         "\xBD\xA4",         false},  // LADEN
    {65118, "",         "\xBD\xA5",         false},  // SCHREIBEDATEI
    {65056, "",         "\xBD\xAA",         true},   // NOSEND
    {65125, "",         "\xBD\xAB",         true},   // LAMELLENSTELLEN
    {65126, "",         "\xBD\xAC",         true},   // STEUERN
    {65128, "",         "\xBD\xDD",         true},   // AUFRUFEN
    {65127, "",         "\xBD\xE0",         true},   // STARTE
    {65130, "",         "\xBD\xE1",         true},   // ABFRAGE
    {65134, "",         "\xBD\xE2",         true},   // FEHLERBEHANDLUNG
    {65131, "",         "\xBD\xE3",         true},   // SENDEWERT
    {65132, "",         "\xBD\xE4",         true},   // SETZEALTENWERT
    {65133, "",         "\xBD\xE5",         true},   // SENDEHDWWERT
    {65135, "",         "\xBD\xDE",         true},   // BALKENFARBE
    {65104, "",         "\xBD\xFD",         false},  // PROGRAMMENDE
    {65105, "",         "\xBD\xFE",         false},  // ABBRUCH
    {65088, "",         "&16395",           false},  // ZEIT
    {65089, "",         "&16396",           false},  // DATUM
    {65090, "",         "&16397",           false},  // UHRZEIT
    {65091, "",         "&16398",           false},  // TAG
    {65092, "",         "&16399",           false},  // UHRZEIT5
    {65093, "",         "&16400",           false},  // SEC5
    {65094, "",         "&16401",           false},  // RECHNE
    {65095, "",         "&16402",           false},  // STOPPZEIT
    {65096, "",         "&16403",           false},  // MONAT
    {65099, "",         "&16404",           false},  // ZUFALLSZEIT
    {65100, "",         "&16405",           false},  // OBJFEHLANZ
    {65101, "",         "&16406",           false},  // FEHLEROBJEKT
    {65078, "",         "&16407",           false},  // SONNENAUFGANG
    {65079, "",         "&16408",           false},  // SONNENUNTERGANG
    {65097, "",         "&16409",           false},  // MONATSTAG
    {65098, "",         "&16410",           false},  // JAHR
    {65102, "",         "|\xE7",            true},   // GESCHALTET
    {65075, "",         "|\xE8",            false},  // PCAKTIV
    {65077, "",         "|\xE9",            true},   // FEHLER
    {65103, "",         "|\xEA",            true},   // AKTIVIERT
    {65072, "",         "|\xEB",            true},   // CERROR
    {65073, "",         "|\xEC",            true},   // CHECKTIMEOUT
    {65074, "",         "|\xED",            true},   // CHECKBAT
    {65076, "",         "|\xF0",            false},  // VERBINDUNGOK
    {65080, "",         "|\xF1",            false},  // SMSFEHLER
};
// clang-format on

// The keyword text of a row as Windows-1252 bytes (loaded once).
QByteArray KeywordText(const KeywordDef& row);
// A string-table text as Windows-1252 bytes, loaded once per id.
const QByteArray& AnsiStr(int id);

// `LabelTable`: the labels of the object being compiled, numbered from 1. The table grows as
// far as the macro needs (no 128-entry limit).
struct TLabelTable {
    struct Entry {
        QByteArray name;  // upper case, blanks kept, without the ":"
        int line;         // 0-based index in the object's program lines
    };
    std::vector<Entry> entries;
    int Count() const { return static_cast<int>(entries.size()); }
    // The line index of the label of that name, or -1.
    int LineOf(QByteArrayView name) const;
    bool HasLine(int line) const;
};

// The statement text of a stored program line: markers and editor annotations removed, trimmed.
QByteArray StripLineMarker(QByteArrayView line);
// Labels of one macro, from the statement texts of its lines.
void CollectLabels(const QList<QByteArray>& statementTexts, TLabelTable& table);

// Line rewrites of the translation, each in place.
void NormalizeWait(QByteArray& line);
void DurationToTime(QByteArray& text);
void NormalizePhrases(QByteArray& line);
void MovePhraseToEnd(QByteArray& line, QByteArrayView phrase);
void ReplaceKeyword(QByteArray& line, QByteArrayView keyword, QByteArrayView token, bool objectArg);
// Steps 8 to 12 need no symbols; exposed for tests of the rewrites alone.
void ReplacePhrases(QByteArray& line);
void ReplaceAllKeywords(QByteArray& line);
void ReplaceOperators(QByteArray& line);

// A zero-padded five-digit operand text ("00017").
QByteArray FiveDigits(int value);
