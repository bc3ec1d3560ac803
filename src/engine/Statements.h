// The statement table of compiled macros: every statement code with its byte, its keyword, the
// layout of its operands, how far to step over it and who executes it. The compiler, the
// structural check, the interpreter and the handler dispatch read this table; no other place names
// a statement by its byte. Beside it the sub-commands of PLAYER and PLAYLIST, the state tests that
// follow "|" in a condition, and the other token bytes of the code.
#pragma once

#include <cstdint>
#include <string_view>

class TCodeReader;

// The statement codes: the byte after `Tok::Statement`.
namespace Stmt {
enum Code : uint8_t {
    SendEmail = 0x81,
    HoleMail = 0x85,
    Player = 0x8C,
    Playlist = 0x8D,
    Ansicht = 0xA1,
    Display = 0xA2,
    Sichern = 0xA3,
    Laden = 0xA4,
    SchreibeDatei = 0xA5,
    Script = 0xA6,
    NoSend = 0xAA,
    LamellenStellen = 0xAB,
    Steuern = 0xAC,
    Speed = 0xAF,
    RaufDimmen = 0xB0,
    RunterDimmen = 0xB1,
    Dimmen = 0xB2,
    Assign = 0xB4,
    Wenn = 0xBE,
    StartUhr = 0xCE,
    Warte = 0xCF,
    Eingabe = 0xD0,
    Play = 0xD1,
    Laut = 0xD2,
    Sichtbar = 0xD3,
    Unsichtbar = 0xD4,
    Aktivieren = 0xD5,
    Deaktivieren = 0xD6,
    EingabeSperren = 0xD7,
    EingabeFreigeben = 0xD8,
    StoppDimmer = 0xD9,
    SetzePosition = 0xDA,
    HolePosition = 0xDB,
    Aufrufen = 0xDD,
    Balkenfarbe = 0xDE,
    Erledigt = 0xDF,
    Starte = 0xE0,
    Abfrage = 0xE1,
    Fehlerbehandlung = 0xE2,
    SendeWert = 0xE3,
    SetzeAltenWert = 0xE4,
    SendeHdwWert = 0xE5,
    StartWin = 0xE6,
    VerbindungsAufbau = 0xF2,
    VerbindungsEnde = 0xF3,
    Sprachausgabe = 0xF4,
    Photo = 0xF5,
    Filme = 0xF6,
    GeheZu = 0xFA,
    ZeitKontoReset = 0xFB,
    Verlassen = 0xFC,
    ProgrammEnde = 0xFD,
    Abbruch = 0xFE,
};
}  // namespace Stmt

// The state tests after "|" in a condition.
namespace StateTest {
enum Code : uint8_t {
    Geschaltet = 0xE7,
    PcAktiv = 0xE8,
    Fehler = 0xE9,
    Aktiviert = 0xEA,
    CError = 0xEB,
    CheckTimeout = 0xEC,
    CheckBat = 0xED,
    VerbindungOk = 0xF0,
    SmsFehler = 0xF1,
};
}  // namespace StateTest

// Token bytes. The front end works on Windows-1252 bytes: several of these share their value
// with letters ("Ä" is C4, "ß" is DF, "ü" is FC).
namespace Tok {
constexpr char Statement = '\xBD';  // starts every statement, followed by its code byte
constexpr char Wenn = static_cast<char>(Stmt::Wenn);
constexpr char Dann = '\xBF';
constexpr char Sonst = '\xC0';
constexpr char EndeWenn = '\xC1';
constexpr char Nicht = '\xB3';
constexpr char Assign = static_cast<char>(Stmt::Assign);
constexpr char AssignMark = '\xB5';  // the first ":=" of a line while it is translated
constexpr char NextState = '\xB6';   // *VOR
constexpr char PrevState = '\xB7';   // *ZURUECK
constexpr char Off = '\xB8';         // off / open
constexpr char On = '\xB9';          // on / closed
constexpr char OffFor = '\xBA';      // switch off for a duration
constexpr char OnFor = '\xBB';       // switch on for a duration
constexpr char Speed = static_cast<char>(Stmt::Speed);
constexpr char Script = static_cast<char>(Stmt::Script);
constexpr char Expression = '\xEF';  // "|" EF "(" ... ")": arithmetic on the right of ":="
constexpr char GeheZu = static_cast<char>(Stmt::GeheZu);
constexpr char Verlassen = static_cast<char>(Stmt::Verlassen);  // BD FC also ends every code
constexpr char NotEqual = '\xC4';
constexpr char LessEqual = '\xC5';
constexpr char GreaterEqual = '\xC6';
constexpr char EqualHash = '\xC7';
constexpr char EqualPlus = '\xC8';
constexpr char Zwischen = '\xC9';
constexpr char Oder = '\xC2';
constexpr char Und = '\xC3';
}  // namespace Tok

// Operand layouts after the code byte.
enum class Layout : uint8_t {
    None,       // no operands
    Sym,        // ( s )
    SymSym,     // ( s , s )
    Obj,        // ( o )
    ObjSym,     // ( o , s )
    ObjSymSym,  // ( o , s , s )
    Dim,        // ( o ), optionally followed by ( s )
    TextArg,    // ( s ) of a text statement (SENDEMAIL, STARTWIN ...), checked loosely
    Script,     // 01, first and last ScriptList index big-endian
    Player,     // a sub-command of kSubCommands, some followed by ( s )
    Assign,     // s, then a value
    Speed,      // s, s, ( s )
    Wenn,       // E E X X, condition, BF
    Jump,       // 16-bit target
};

// The operand pattern of a layout after its code byte: "(" ")" "," stand for themselves, "o" an
// object operand ("%" and two bytes), "s" a symbol operand ("&" and two bytes), "n" any byte.
// Layouts of no fixed pattern have none.
constexpr std::string_view PatternOf(Layout layout) {
    switch (layout) {
        case Layout::Sym:
        case Layout::TextArg:
            return "(s)";
        case Layout::Dim:  // its optional second part is `kArgPattern`
            return "(o)";
        case Layout::SymSym:
            return "(s,s)";
        case Layout::Obj:
            return "(o)";
        case Layout::ObjSym:
            return "(o,s)";
        case Layout::ObjSymSym:
            return "(o,s,s)";
        case Layout::Script:
            return "nnnnn";
        case Layout::Jump:
            return "nn";
        default:
            return "";
    }
}
// The optional argument of Dim and of the sub-commands that take one.
inline constexpr std::string_view kArgPattern = "(s)";
// The bytes a pattern occupies.
constexpr int PatternBytes(std::string_view pattern) {
    int n = 0;
    for (char c : pattern) n += (c == 'o' || c == 's') ? 3 : 1;
    return n;
}

// Who executes a statement.
enum class Exec : uint8_t {
    Handler,     // the handler of its slot in the handler table (SetStatementHandler)
    Condition,   // WENN: the condition decides where execution goes on
    Assignment,  // ":=" and the speed phrase
    Jump,        // GEHEZU
    Nothing,     // steps over itself (ZEITKONTORESET)
    Leave,       // VERLASSEN: the macro ends
    EndRun,      // PROGRAMMENDE: the run is to end
    Abort,       // ABBRUCH: the macro chain and the run end
    Call,        // AUFRUFEN: the called macro runs, then this one goes on
    Wait,        // WARTE: the macro goes on after the time
};

// Keyword of a statement: a string-table id, or one of these.
constexpr int kNoKeyword = 0;       // made by the compiler itself (":=", SCRIPT, speed)
constexpr int kKeywordIsName = -1;  // the name is the keyword (the program has no string)

struct StatementDef {
    uint8_t code;
    const char* name;  // for the log
    int keyword;
    bool objectArg;  // the keyword's argument is an object: "(%" follows it
    Layout layout;
    Exec exec;
    char token[3];  // `Tok::Statement` and the code

    constexpr StatementDef(uint8_t c, const char* n, int k, bool o, Layout l, Exec e)
        : code(c),
          name(n),
          keyword(k),
          objectArg(o),
          layout(l),
          exec(e),
          token{Tok::Statement, static_cast<char>(c), '\0'} {}
    constexpr std::string_view Token() const { return {token, 2}; }
};

// clang-format off
inline constexpr StatementDef kStatements[] = {
    // code                      name                 keyword  (% obj  operands           executed by
    {Stmt::SendEmail,         "SENDEMAIL",         65106, false, Layout::TextArg,   Exec::Handler},
    {Stmt::HoleMail,          "HOLEMAIL",          65107, false, Layout::None,      Exec::Handler},
    {Stmt::Player,            "PLAYER.",           kNoKeyword, false, Layout::Player, Exec::Handler},
    {Stmt::Playlist,          "PLAYLIST.",         kNoKeyword, false, Layout::Player, Exec::Handler},
    {Stmt::Ansicht,           "ANSICHT",           65114, false, Layout::Sym,       Exec::Handler},
    {Stmt::Display,           "DISPLAY",           65115, false, Layout::Sym,       Exec::Handler},
    {Stmt::Sichern,           "SICHERN",           65116, false, Layout::Sym,       Exec::Handler},
    {Stmt::Laden,             "LADEN",             65117, false, Layout::Sym,       Exec::Handler},
    {Stmt::SchreibeDatei,     "SCHREIBEDATEI",     65118, false, Layout::SymSym,    Exec::Handler},
    {Stmt::Script,            "SCRIPT",            kNoKeyword, false, Layout::Script, Exec::Handler},
    {Stmt::NoSend,            "NOSEND",            65056, true,  Layout::Obj,       Exec::Handler},
    {Stmt::LamellenStellen,   "LAMELLENSTELLEN",   65125, true,  Layout::ObjSym,    Exec::Handler},
    {Stmt::Steuern,           "STEUERN",           65126, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Speed,             "speed",             kNoKeyword, false, Layout::Speed, Exec::Assignment},
    {Stmt::RaufDimmen,        "RAUFDIMMEN",        65122, true,  Layout::Dim,       Exec::Handler},
    {Stmt::RunterDimmen,      "RUNTERDIMMEN",      65123, true,  Layout::Dim,       Exec::Handler},
    {Stmt::Dimmen,            "DIMMEN",            65124, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Assign,            "assignment",        kNoKeyword, false, Layout::Assign, Exec::Assignment},
    {Stmt::Wenn,              "WENN",              65162, false, Layout::Wenn,      Exec::Condition},
    {Stmt::StartUhr,          "STARTUHR",          65139, false, Layout::Sym,       Exec::Handler},
    {Stmt::Warte,             "WARTE",             65108, false, Layout::Sym,       Exec::Wait},
    {Stmt::Eingabe,           "EINGABE",           65143, false, Layout::SymSym,    Exec::Handler},
    {Stmt::Play,              "PLAY",              65129, false, Layout::Sym,       Exec::Handler},
    {Stmt::Laut,              "LAUT",              65144, false, Layout::Sym,       Exec::Handler},
    {Stmt::Sichtbar,          "SICHTBAR",          65145, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Unsichtbar,        "UNSICHTBAR",        65146, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Aktivieren,        "AKTIVIEREN",        65151, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Deaktivieren,      "DEAKTIVIEREN",      65120, true,  Layout::Obj,       Exec::Handler},
    {Stmt::EingabeSperren,    "EINGABESPERREN",    65147, true,  Layout::Obj,       Exec::Handler},
    {Stmt::EingabeFreigeben,  "EINGABEFREIGEBEN",  65148, true,  Layout::Obj,       Exec::Handler},
    {Stmt::StoppDimmer,       "STOPPDIMMER",       65121, true,  Layout::Obj,       Exec::Handler},
    {Stmt::SetzePosition,     "SETZEPOSITION",     65149, true,  Layout::ObjSymSym, Exec::Handler},
    {Stmt::HolePosition,      "HOLEPOSITION",      65150, true,  Layout::ObjSymSym, Exec::Handler},
    {Stmt::Aufrufen,          "AUFRUFEN",          65128, true,  Layout::Obj,       Exec::Call},
    {Stmt::Balkenfarbe,       "BALKENFARBE",       65135, true,  Layout::ObjSym,    Exec::Handler},
    {Stmt::Erledigt,          "ERLEDIGT",          65140, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Starte,            "STARTE",            65127, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Abfrage,           "ABFRAGE",           65130, true,  Layout::Obj,       Exec::Handler},
    {Stmt::Fehlerbehandlung,  "FEHLERBEHANDLUNG",  65134, true,  Layout::Obj,       Exec::Handler},
    {Stmt::SendeWert,         "SENDEWERT",         65131, true,  Layout::Obj,       Exec::Handler},
    {Stmt::SetzeAltenWert,    "SETZEALTENWERT",    65132, true,  Layout::Obj,       Exec::Handler},
    {Stmt::SendeHdwWert,      "SENDEHDWWERT",      65133, true,  Layout::ObjSym,    Exec::Handler},
    {Stmt::StartWin,          "STARTWIN",          kKeywordIsName, false, Layout::TextArg, Exec::Handler},
    {Stmt::VerbindungsAufbau, "VERBINDUNGSAUFBAU", 65109, false, Layout::TextArg,   Exec::Handler},
    {Stmt::VerbindungsEnde,   "VERBINDUNGSENDE",   65110, false, Layout::None,      Exec::Handler},
    {Stmt::Sprachausgabe,     "SPRACHAUSGABE",     65111, false, Layout::TextArg,   Exec::Handler},
    {Stmt::Photo,             "PHOTO",             65112, false, Layout::TextArg,   Exec::Handler},
    {Stmt::Filme,             "FILME",             65113, false, Layout::TextArg,   Exec::Handler},
    {Stmt::GeheZu,            "GEHEZU",            65138, false, Layout::Jump,      Exec::Jump},
    {Stmt::ZeitKontoReset,    "ZEITKONTORESET",    65142, false, Layout::None,      Exec::Nothing},
    {Stmt::Verlassen,         "VERLASSEN",         65141, false, Layout::None,      Exec::Leave},
    {Stmt::ProgrammEnde,      "PROGRAMMENDE",      65104, false, Layout::None,      Exec::EndRun},
    {Stmt::Abbruch,           "ABBRUCH",           65105, false, Layout::None,      Exec::Abort},
};
// clang-format on

// The sub-commands of PLAYER and PLAYLIST: the byte after the statement code.
struct SubCommandDef {
    uint8_t statement;
    uint8_t sub;
    int keyword;
    bool withArg;  // followed by ( s )
    char token[4];

    constexpr SubCommandDef(uint8_t st, uint8_t s, int k, bool a)
        : statement(st),
          sub(s),
          keyword(k),
          withArg(a),
          token{Tok::Statement, static_cast<char>(st), static_cast<char>(s), '\0'} {}
    constexpr std::string_view Token() const { return {token, 3}; }
};

// clang-format off
inline constexpr SubCommandDef kSubCommands[] = {
    // statement     sub   keyword  ( s ) follows
    {Stmt::Player,   0x80, 65058,   true},   // PLAYER.SPIELE
    {Stmt::Player,   0x81, 65059,   false},  // PLAYER.SCHLIESSEN
    {Stmt::Player,   0x82, 65060,   false},  // PLAYER.SICHTBAR
    {Stmt::Player,   0x83, 65061,   false},  // PLAYER.UNSICHTBAR
    {Stmt::Player,   0x84, 65062,   false},  // PLAYER.START
    {Stmt::Player,   0x85, 65063,   false},  // PLAYER.STOP
    {Stmt::Player,   0x86, 65064,   false},  // PLAYER.PAUSE
    {Stmt::Player,   0x87, 65065,   true},   // PLAYER.SETZEPOS
    {Stmt::Player,   0x88, 65066,   true},   // PLAYER.SETZELAUT
    {Stmt::Playlist, 0x80, 65067,   true},   // PLAYLIST.INDEX
    {Stmt::Playlist, 0x81, 65068,   true},   // PLAYLIST.OEFFNEN
    {Stmt::Playlist, 0x82, 65069,   false},  // PLAYLIST.SCHLIESSEN
    {Stmt::Playlist, 0x83, 65070,   false},  // PLAYLIST.START
    {Stmt::Playlist, 0x84, 65071,   false},  // PLAYLIST.STOP
    {Stmt::Playlist, 0x85, 65040,   false},  // PLAYLIST.VOR
    {Stmt::Playlist, 0x86, 65041,   false},  // PLAYLIST.ZURUECK
};
// clang-format on

// The state tests of conditions: "|" and the code; those on an object take "(%" object ")".
struct StateTestDef {
    uint8_t code;
    int keyword;
    bool objectArg;
    char token[3];

    constexpr StateTestDef(uint8_t c, int k, bool o)
        : code(c), keyword(k), objectArg(o), token{'|', static_cast<char>(c), '\0'} {}
    constexpr std::string_view Token() const { return {token, 2}; }
};

// clang-format off
inline constexpr StateTestDef kStateTests[] = {
    // code                       keyword  on an object
    {StateTest::Geschaltet,       65102,   true},   // GESCHALTET
    {StateTest::PcAktiv,          65075,   false},  // PCAKTIV
    {StateTest::Fehler,           65077,   true},   // FEHLER
    {StateTest::Aktiviert,        65103,   true},   // AKTIVIERT
    {StateTest::CError,           65072,   true},   // CERROR
    {StateTest::CheckTimeout,     65073,   true},   // CHECKTIMEOUT
    {StateTest::CheckBat,         65074,   true},   // CHECKBAT
    {StateTest::VerbindungOk,     65076,   false},  // VERBINDUNGOK
    {StateTest::SmsFehler,        65080,   false},  // SMSFEHLER
};
// clang-format on

namespace StatementTable {
template <typename Row, size_t N>
constexpr const Row* Find(const Row (&rows)[N], uint8_t code) {
    for (const Row& r : rows)
        if (r.code == code) return &r;
    return nullptr;
}
}  // namespace StatementTable

// The row of a statement code, or null for a byte that is no statement (one array access).
const StatementDef* FindStatement(uint8_t code);
// The row at compile time; the code must be in the table.
constexpr const StatementDef& StatementRow(uint8_t code) {
    return *StatementTable::Find(kStatements, code);
}
constexpr const SubCommandDef* FindSubCommand(uint8_t statement, uint8_t sub) {
    for (const SubCommandDef& s : kSubCommands)
        if (s.statement == statement && s.sub == sub) return &s;
    return nullptr;
}
constexpr const StateTestDef* FindStateTest(uint8_t code) {
    return StatementTable::Find(kStateTests, code);
}

// The position of the last operand byte of a statement at `pos` (its code byte), by its layout;
// `pos` itself for a statement without fixed operands or a byte that is no statement. Never
// beyond the code.
int LastOperandByte(const TCodeReader& code, int pos);
