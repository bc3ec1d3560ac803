// The macro front end: the program-line convention, the character classes, the keyword table and
// the byte-level rewrites that turn one statement line into a token string.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Statements.h"
#include "engine/Symbols.h"

// The token bytes (`Tok`), the statement codes and the state tests are in engine/Statements.h.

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
constexpr bool IsAlphaChar(char c) {  // A-Z, a-z
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigitChar(char c) {  // 0-9
    return c >= '0' && c <= '9';
}
constexpr bool IsIdentChar(char c) {  // A-Z, a-z, 0-9, ".", "_"
    return IsAlphaChar(c) || IsDigitChar(c) || c == '.' || c == '_';
}
bool IsNameDelimChar(char c);  // blank & ( ) * + - . / : < = > [ ]

// One row of the keyword table: the keyword's text comes from the string table (a literal
// where the program has no string for it), the token replaces it.
struct KeywordDef {
    int id;                  // string-table id of the keyword text, 0 for a literal
    std::string_view text;   // the literal when id is 0
    std::string_view token;  // replacement bytes
    bool objectArg;          // the next character becomes "(%": the argument is an object
};

// The keyword rows of the tables that own the facts: statements, sub-commands, state tests and
// system values.
constexpr KeywordDef StatementKeyword(uint8_t code) {
    const StatementDef& s = StatementRow(code);
    if (s.keyword == kKeywordIsName) return {0, s.name, s.Token(), s.objectArg};
    return {s.keyword, "", s.Token(), s.objectArg};
}
constexpr KeywordDef SubCommandKeyword(uint8_t statement, uint8_t sub) {
    const SubCommandDef& c = *FindSubCommand(statement, sub);
    return {c.keyword, "", c.Token(), false};
}
constexpr KeywordDef StateTestKeyword(uint8_t code) {
    const StateTestDef& t = *FindStateTest(code);
    return {t.keyword, "", t.Token(), t.objectArg};
}
constexpr KeywordDef SystemValueKeyword(int index) {
    const SystemValueDef& v = *FindSystemValue(index);
    return {v.keyword, "", v.Token(), false};
}

// The keywords in replacement order (a keyword that contains another comes first).
// clang-format off
constexpr KeywordDef kKeywords[] = {
    // id     literal     token              object argument
    SubCommandKeyword(Stmt::Player, 0x80),  // PLAYER.SPIELE
    SubCommandKeyword(Stmt::Player, 0x81),  // PLAYER.SCHLIESSEN
    SubCommandKeyword(Stmt::Player, 0x82),  // PLAYER.SICHTBAR
    SubCommandKeyword(Stmt::Player, 0x83),  // PLAYER.UNSICHTBAR
    SubCommandKeyword(Stmt::Player, 0x84),  // PLAYER.START
    SubCommandKeyword(Stmt::Player, 0x85),  // PLAYER.STOP
    SubCommandKeyword(Stmt::Player, 0x86),  // PLAYER.PAUSE
    SubCommandKeyword(Stmt::Player, 0x87),  // PLAYER.SETZEPOS
    SubCommandKeyword(Stmt::Player, 0x88),  // PLAYER.SETZELAUT
    SubCommandKeyword(Stmt::Playlist, 0x80),  // PLAYLIST.INDEX
    SubCommandKeyword(Stmt::Playlist, 0x81),  // PLAYLIST.OEFFNEN
    SubCommandKeyword(Stmt::Playlist, 0x82),  // PLAYLIST.SCHLIESSEN
    SubCommandKeyword(Stmt::Playlist, 0x83),  // PLAYLIST.START
    SubCommandKeyword(Stmt::Playlist, 0x84),  // PLAYLIST.STOP
    SubCommandKeyword(Stmt::Playlist, 0x85),  // PLAYLIST.VOR
    SubCommandKeyword(Stmt::Playlist, 0x86),  // PLAYLIST.ZURUECK
    SystemValueKeyword(SysVal::PlayerLaenge),  // PLAYER.LAENGE
    SystemValueKeyword(SysVal::PlayerPosition),  // PLAYER.POSITION
    SystemValueKeyword(SysVal::PlayerLaut),  // PLAYER.LAUT
    {65158, "",         "\xB6",             false},  // *VOR
    {65159, "",         "\xB7",             false},  // *ZURUECK
    StatementKeyword(Stmt::Wenn),  // WENN
    {65166, "",         "\xB3",             false},  // NICHT
    {65163, "",         "\xBF",             false},  // DANN
    {65164, "",         "\xC0\xFF\xFF\xFF", false},  // SONST
    {65165, "",         "\xC1",             false},  // ENDEWENN
    {65167, "",         "\xC2",             false},  // ODER
    {65136, "",         "\xC3",             false},  // UND
    {65137, "",         "\xC9",             false},  // ZWISCHEN
    StatementKeyword(Stmt::GeheZu),  // GEHEZU
    StatementKeyword(Stmt::StartUhr),  // STARTUHR
    StatementKeyword(Stmt::Warte),  // WARTE
    StatementKeyword(Stmt::VerbindungsAufbau),  // VERBINDUNGSAUFBAU
    StatementKeyword(Stmt::VerbindungsEnde),  // VERBINDUNGSENDE
    StatementKeyword(Stmt::Sprachausgabe),  // SPRACHAUSGABE
    StatementKeyword(Stmt::Photo),  // PHOTO
    StatementKeyword(Stmt::Filme),  // FILME
    StatementKeyword(Stmt::StartWin),  // STARTWIN
    StatementKeyword(Stmt::Erledigt),  // ERLEDIGT
    StatementKeyword(Stmt::Verlassen),  // VERLASSEN
    StatementKeyword(Stmt::ZeitKontoReset),  // ZEITKONTORESET
    StatementKeyword(Stmt::SendEmail),  // SENDEMAIL
    StatementKeyword(Stmt::HoleMail),  // HOLEMAIL
    StatementKeyword(Stmt::Eingabe),  // EINGABE
    StatementKeyword(Stmt::Play),  // PLAY
    StatementKeyword(Stmt::Laut),  // LAUT
    StatementKeyword(Stmt::Sichtbar),  // SICHTBAR
    StatementKeyword(Stmt::Unsichtbar),  // UNSICHTBAR
    StatementKeyword(Stmt::EingabeSperren),  // EINGABESPERREN
    StatementKeyword(Stmt::EingabeFreigeben),  // EINGABEFREIGEBEN
    StatementKeyword(Stmt::StoppDimmer),  // STOPPDIMMER
    StatementKeyword(Stmt::RaufDimmen),  // RAUFDIMMEN
    StatementKeyword(Stmt::RunterDimmen),  // RUNTERDIMMEN
    StatementKeyword(Stmt::Dimmen),  // DIMMEN
    StatementKeyword(Stmt::SetzePosition),  // SETZEPOSITION
    StatementKeyword(Stmt::HolePosition),  // HOLEPOSITION
    StatementKeyword(Stmt::Aktivieren),  // AKTIVIEREN
    StatementKeyword(Stmt::Deaktivieren),  // DEAKTIVIEREN
    StatementKeyword(Stmt::Ansicht),  // ANSICHT
    StatementKeyword(Stmt::Display),  // DISPLAY
    StatementKeyword(Stmt::Sichern),  // SICHERN
    StatementKeyword(Stmt::Laden),  // LADEN
    StatementKeyword(Stmt::SchreibeDatei),  // SCHREIBEDATEI
    StatementKeyword(Stmt::NoSend),  // NOSEND
    StatementKeyword(Stmt::LamellenStellen),  // LAMELLENSTELLEN
    StatementKeyword(Stmt::Steuern),  // STEUERN
    StatementKeyword(Stmt::Aufrufen),  // AUFRUFEN
    StatementKeyword(Stmt::Starte),  // STARTE
    StatementKeyword(Stmt::Abfrage),  // ABFRAGE
    StatementKeyword(Stmt::Fehlerbehandlung),  // FEHLERBEHANDLUNG
    StatementKeyword(Stmt::SendeWert),  // SENDEWERT
    StatementKeyword(Stmt::SetzeAltenWert),  // SETZEALTENWERT
    StatementKeyword(Stmt::SendeHdwWert),  // SENDEHDWWERT
    StatementKeyword(Stmt::Balkenfarbe),  // BALKENFARBE
    StatementKeyword(Stmt::ProgrammEnde),  // PROGRAMMENDE
    StatementKeyword(Stmt::Abbruch),  // ABBRUCH
    SystemValueKeyword(SysVal::Zeit),  // ZEIT
    SystemValueKeyword(SysVal::Datum),  // DATUM
    SystemValueKeyword(SysVal::Uhrzeit),  // UHRZEIT
    SystemValueKeyword(SysVal::Tag),  // TAG
    SystemValueKeyword(SysVal::Uhrzeit5),  // UHRZEIT5
    SystemValueKeyword(SysVal::Sec5),  // SEC5
    SystemValueKeyword(SysVal::Rechne),  // RECHNE
    SystemValueKeyword(SysVal::StoppZeit),  // STOPPZEIT
    SystemValueKeyword(SysVal::Monat),  // MONAT
    SystemValueKeyword(SysVal::ZufallsZeit),  // ZUFALLSZEIT
    SystemValueKeyword(SysVal::ObjFehlAnz),  // OBJFEHLANZ
    SystemValueKeyword(SysVal::FehlerObjekt),  // FEHLEROBJEKT
    SystemValueKeyword(SysVal::Sonnenaufgang),  // SONNENAUFGANG
    SystemValueKeyword(SysVal::Sonnenuntergang),  // SONNENUNTERGANG
    SystemValueKeyword(SysVal::MonatsTag),  // MONATSTAG
    SystemValueKeyword(SysVal::Jahr),  // JAHR
    StateTestKeyword(StateTest::Geschaltet),  // GESCHALTET
    StateTestKeyword(StateTest::PcAktiv),  // PCAKTIV
    StateTestKeyword(StateTest::Fehler),  // FEHLER
    StateTestKeyword(StateTest::Aktiviert),  // AKTIVIERT
    StateTestKeyword(StateTest::CError),  // CERROR
    StateTestKeyword(StateTest::CheckTimeout),  // CHECKTIMEOUT
    StateTestKeyword(StateTest::CheckBat),  // CHECKBAT
    StateTestKeyword(StateTest::VerbindungOk),  // VERBINDUNGOK
    StateTestKeyword(StateTest::SmsFehler),  // SMSFEHLER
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
    // The line index of the label of that name (the first of a name), or -1.
    int LineOf(QByteArrayView name) const;
    bool HasLine(int line) const;
    // Adds a label. Names and lines are looked up in indexes made at the first lookup, so a
    // macro with thousands of jumps resolves each in constant time.
    void Add(QByteArray name, int line);
    void Clear();

private:
    friend void CollectLabels(std::span<const QByteArrayView> statementTexts, TLabelTable& table);
    void Index() const;
    // The first label of each name: open addressing over entry positions + 1 (0 is a free
    // slot), a power of two in size; no allocation per label.
    mutable std::vector<int> slots_;
    mutable std::vector<bool> isLabelLine_;  // by line index
    mutable bool indexed_ = true;
};

// The statement text of a stored program line: markers and editor annotations removed, trimmed.
QByteArray StripLineMarker(QByteArrayView line);
// A program line as the user reads it (debugger, printout): its first character (the breakpoint
// marker) kept, the editors' origin marker ("&" or "#" after it) dropped, a stored "§" shown as
// the "#" the user typed. A section marker of the module dialogs has no text.
QString ShownProgramLine(const QString& line);
// A section marker of the module dialogs ("-&%SB;AB", "-&%E"): no statement of the user's.
bool IsSectionMarkerLine(const QString& line);
// The same as a view into the line.
QByteArrayView StatementTextOf(QByteArrayView line);
// Labels of one macro, from the statement texts of its lines.
void CollectLabels(std::span<const QByteArrayView> statementTexts, TLabelTable& table);
void CollectLabels(const QList<QByteArray>& statementTexts, TLabelTable& table);

// Line rewrites of the translation, each in place.
void NormalizeWait(QByteArray& line);
void DurationToTime(QByteArray& text);
void NormalizePhrases(QByteArray& line);
void ReplaceKeyword(QByteArray& line, QByteArrayView keyword, QByteArrayView token, bool objectArg);
// Steps 8 to 12 need no symbols; exposed for tests of the rewrites alone.
void ReplacePhrases(QByteArray& line);
void ReplaceAllKeywords(QByteArray& line);
void ReplaceOperators(QByteArray& line);

// A zero-padded five-digit operand text ("00017").
QByteArray FiveDigits(int value);
// Appends FiveDigits(value) to `out` without a text of its own.
inline void AppendFiveDigits(QByteArray& out, int value) {
    if (value < 0 || value > 99999) {
        out += FiveDigits(value);
        return;
    }
    char d[5];
    for (int k = 4; k >= 0; --k, value /= 10) d[k] = static_cast<char>('0' + value % 10);
    out.append(d, 5);
}
// Writes FiveDigits(value) at `out` and returns the end: at most eleven bytes, five for every
// index below 100,000.
inline char* PutFiveDigits(char* out, int value) {
    if (value < 0 || value > 99999) {
        const QByteArray text = FiveDigits(value);
        std::memcpy(out, text.constData(), static_cast<size_t>(text.size()));
        return out + text.size();
    }
    for (int k = 4; k >= 0; --k, value /= 10) out[k] = static_cast<char>('0' + value % 10);
    return out + 5;
}
// The longest text PutFiveDigits writes.
constexpr qsizetype kMaxDigitsText = 11;
// Position of `needle` (exact bytes) in `text` from `from` on, or -1. Lines are short, so a
// first-byte scan beats setting up a general matcher for every search.
qsizetype FindExact(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);
// The upper case of a line in its own buffer.
void UpperAnsiInPlace(QByteArray& text);
// Sets `out` to the upper case of `text` (see UpperAnsi), keeping the room `out` has.
void UpperAnsiInto(QByteArray& out, QByteArrayView text);
