// The program's settings: the records that hold them while the program runs, the folders in
// effect, and their loading from the store or the first-run seed file and saving at exit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "model/DateTime.h"
#include "model/Globals.h"
#include "model/Paths.h"

// Start, display and log options, folders, network hosts and the editor font (section
// "INITALL", with "STDHC" from "ZVKSPEC", "MAIN" from "INTERFACES" and "EDITFONT").
struct TEinstData {
    QString DIRBMP;  // the picture folder as set; empty: "BMP" in the user's data folder
    QString DIRDAT;  // the data folder as set; empty: "SPG" in the user's data folder
    QString PAINTPATH;
    QString IRTRANSDEVS;
    bool STARTLASTPGM = false;
    bool AUTOVIEW = false;
    bool SHOWHINT = true;
    bool CONHDW = false;
    bool MINIMAIN = false;
    bool MAINF = true;
    bool SOUNDBEEP = false;
    bool DEBUG = false;
    bool MENMAKROMAN = false;
    bool HIST = false;
    bool USEUSB = false;
    // Not stored: the project loader sets them when "AnzeigeSA" / "AnzeigeSU" exist.
    bool SunRiseDisplay = false;
    bool SunSetDisplay = false;
    bool CODELAN = true;
    bool EXECTOOLW = true;
    bool SPEECHOUT = false;
    bool WRITEMSGFILE = false;
    bool TIMEAC = false;
    bool IOLOG = false;
    bool SJKORTQW = false;
    bool HIDEUNOBJ = true;
    uint16_t STDHC = 0;  // default house code: first byte * 256 + second
    uint16_t MAIN = 0;   // configuration interface: 0 the USB unit, 1 the first LAN unit
    int16_t EditFontSize = 10;
    QString WLHOSTIP;       // up to 15 characters
    QString IRTRANSHOSTIP;  // up to 15 characters
    QString EditFontName = QStringLiteral("Courier New");
    int32_t WLHOSTPT = -1;
    int32_t IRTRANSPT = 21000;
    int32_t IRTRANSPTE = 20999;
    int32_t EditFontColor = 0;  // a Windows colour value, $00BBGGRR
    // Last bounds of the free-text macro editor; kept only while the program runs.
    int32_t MacroEditLeft = -1;
    int32_t MacroEditTop = -1;
    int32_t MacroEditWidth = -1;
    int32_t MacroEditHeight = -1;
    int32_t IWTOP = -1;
    int32_t IWLEFT = -1;
    int32_t MWTOP = -1;
    int32_t MWLEFT = -1;
    int32_t PWTOP = -1;
    int32_t PWLEFT = -1;
    // User password slots (up to 10 characters) and their protection masks; the project file
    // stores them, never the settings.
    QString UserPassword[4];
    int32_t UserMask[4] = {0, 0, 0, 0};
    // The password lines as a load read them when some could not be read whole, and the slots'
    // values they gave (SavedPasswordValues): a save writes the lines back as they were while the
    // slots still hold those values, so that the next load locks the same.
    QList<QByteArray> UserPasswordLines;
    QStringList UserPasswordLinesGave;
};

// The mail settings (section "EMAIL"); the passwords are held plain in memory.
struct TMailData {
    QString RASCon;
    QString MailUser;
    QString MailPassw;
    QString SMTPAcc;
    QString SMTPPassw;
    QString POP3;
    QString SMTP;
    QString MailAdr;
    int16_t ConMode = 0;  // 1: dial up before each exchange
    uint16_t POPPort = 110;
    uint16_t SMTPPort = 25;
    QString SndAdrOK;
    QString SubOK;
    bool RCVMail = false;
    bool SMTPAuth = false;
    bool SMTPAuthD = true;
    int16_t Days = 0;  // weekday mask: 1 Sunday ... 64 Saturday
    int16_t Interv = 0;
    int16_t ConTO = 0;
    TDateTime StZt = 0;  // times of day of the automatic fetch window
    TDateTime EndZt = 0;
};

// The interface state of the radio link. Only COMNAM and CONTID are stored.
struct TESInfo {
    bool InterfaceFound = false;
    bool PortOpen = false;
    QString COMNAM = QStringLiteral("COM1");
    QString ModelName;
    int32_t CONTID = 0;            // 1-3 USB unit models, 10 and 125 the serial converters
    uint16_t FirmwareVersion = 0;  // three digits: 140 = 1.40
};

// The run-view window (section "EXEWIN").
struct TExeWin {
    int32_t WIDTH = 540;
    int32_t HEIGHT = 380;
    int32_t TOP = 100;
    int32_t LEFT = 100;
    uint8_t STATE = 0;  // read, never written
    bool FULL = false;
};

// The place for sunrise and sunset (section "ASTRO"). The store keeps tenths of a degree, and
// beside them the degrees as chosen; the program holds degrees.
struct TAstroData {
    QString PLZ;  // the chosen place, up to 64 characters
    double GeoLangDeg = 10.5;
    double GeoBreitDeg = 51.5;
    int32_t SUNRISEK = 0;  // correction minutes
    int32_t SUNSETK = 0;
    QString SUNRISEZ1;  // earliest and latest times, "hh:mm:ss"; empty for none
    QString SUNRISEZ2;
    QString SUNSETZ1;
    QString SUNSETZ2;
};

// The speech output (section "SPEECH").
struct TSpeechData {
    int16_t SPKIDX = 0;
    int16_t VOLUME = 100;
    int16_t RATE = 1;
};

// Sets ProgramDir and ProgramPath from the running executable and the two folders to their
// defaults. Called once at start, before the settings are loaded.
void InitProgramPaths();
// Tests point the program folder elsewhere.
void SetProgramDir(const QString& dir);
// Every record back to its defaults (the folders too); for tests and a new start.
void ResetSettings();
// `BmpDir` and `DataDir` again from `DIRBMP` and `DIRDAT`: a blank one ("", "\\" or "/") is the
// default folder in the user's data folder (UserDataFolder, model/Paths.h).
void ApplyFolderSettings();

// The seed file beside the program: ProgramDir + base name + ".INI".
QString IniSeedFileName();

// Reads every setting from the first-run seed file when it applies; true when it did.
bool LoadIniSeed();
// Reads every setting from the store.
void LoadSettings();
// Writes every setting to the store; false when the store could not be written.
bool SaveSettings();

// What the settings dialog's page "&e-mail" holds when it is left.
struct TEmailPage {
    bool receive = false;  // "Mails automatisch holen"
    bool days[7] = {};     // Sonntag, Montag, ... Samstag
    int interval = 0;      // minutes
    QString start;         // times of day as typed
    QString end;
};
// Takes the page into MailData: RCVMail, Days (1 Sonntag ... 64 Samstag), Interv, StZt, EndZt.
// A time text that is no time leaves it and the fields after it unchanged, without a message.
void ApplyEmailPage(const TEmailPage& page);

// The automation server's D-Bus activation file, which takes the place of the class registration:
// $XDG_DATA_HOME/dbus-1/services/VesmaroArvent.ObjDataCom.service, starting this program with
// "-AUTOMATION". LoadSettings writes it when it is missing.
QString AutomationServiceFileName();
bool RegisterAutomationServer();
bool UnregisterAutomationServer();

// The stored form of the mail passwords: the marker character 254 followed by the text with
// each character XOR a fixed key, where both the character and the result are 32 or above.
QString ScrambleMailPassword(const QString& text);
QString UnscrambleMailPassword(const QString& text);
