// The settings records, the folders in effect, and their loading from the store or the first-run
// seed file and saving at exit. Plain values are one table read and written alike.
#include "model/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "model/Astro1.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/IniFile.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/RegistryEx.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"

TEinstData EinstData;
TMailData MailData;
TESInfo ESInfo;
TExeWin ExeWin;
TAstroData AstroData;
TSpeechData SpeechData;
int16_t USBIndex = -1;
QString USBDevNam;
int16_t K8055TIC = 5;
int32_t OperatingHours = 0;

QString ProgramDir;
QString ProgramPath;
QString DataDir;
QString BmpDir;

namespace {

// ----- The plain values: section, name, field, default and the rules of their storing -----

using SettingField = std::variant<bool*, int16_t*, uint16_t*, int32_t*, QString*>;

enum Rule : unsigned {
    None = 0,
    NotFromSeed = 1,      // the seed file does not set it; the value in effect stays
    DeleteWhenEmpty = 2,  // an empty text leaves no value in the store
    DeleteWhenNegative = 4,
    DeleteWhenDefault = 8,  // the default leaves no value in the store
    // Narrower ranges than the field's own; a number outside is a bad value, never wrapped.
    Port = 16,        // 1 ... 65535
    PortOrNone = 32,  // a port, or -1 for none
    Count = 64,       // 0 ... the field's largest
};

struct Setting {
    const char* section;
    const char* name;
    SettingField field;
    int def;              // integers and booleans
    const char* textDef;  // texts
    int maxLen;           // texts held in fixed-length fields; 0 unlimited
    unsigned rules;
};

// clang-format off
constexpr Setting kSettings[] = {
//   section       name             field                       def    text           len rules
    {"INITALL",    "WLHOSTIP",      &EinstData.WLHOSTIP,      0,     "",            15, None},
    {"INITALL",    "WLHOSTPT",      &EinstData.WLHOSTPT,      -1,    "",            0,  PortOrNone},
    {"INITALL",    "IRTRANSHOSTIP", &EinstData.IRTRANSHOSTIP, 0,     "",            15, None},
    {"INITALL",    "IRTRANSPT",     &EinstData.IRTRANSPT,     21000, "",            0,  Port},
    {"INITALL",    "IRTRANSPTE",    &EinstData.IRTRANSPTE,    20999, "",            0,  Port},
    {"INITALL",    "IRTRANSDEVS",   &EinstData.IRTRANSDEVS,   0,     "",            0,  None},
    {"INITALL",    "COMNAM",        &ESInfo.COMNAM,           0,     "",            0,  None},
    {"INITALL",    "CONTID",        &ESInfo.CONTID,           2,     "",            0,  None},
    {"INITALL",    "STARTLASTPGM",  &EinstData.STARTLASTPGM,  0,     "",            0,  None},
    {"INITALL",    "HIDEUNOBJ",     &EinstData.HIDEUNOBJ,     1,     "",            0,  NotFromSeed},
    {"INITALL",    "AUTOVIEW",      &EinstData.AUTOVIEW,      0,     "",            0,  None},
    {"INITALL",    "CONHDW",        &EinstData.CONHDW,        0,     "",            0,  None},
    {"INITALL",    "SHOWHINT",      &EinstData.SHOWHINT,      1,     "",            0,  None},
    {"INITALL",    "SOUNDBEEP",     &EinstData.SOUNDBEEP,     0,     "",            0,  None},
    {"INITALL",    "SPEECHOUT",     &EinstData.SPEECHOUT,     0,     "",            0,  None},
    {"INITALL",    "WRITEMSGFILE",  &EinstData.WRITEMSGFILE,  0,     "",            0,  None},
    {"INITALL",    "MENMAKROMAN",   &EinstData.MENMAKROMAN,   0,     "",            0,  None},
    {"INITALL",    "HIST",          &EinstData.HIST,          0,     "",            0,  None},
    {"INITALL",    "SJKORTQW",      &EinstData.SJKORTQW,      0,     "",            0,  None},
    {"INITALL",    "USEUSB",        &EinstData.USEUSB,        0,     "",            0,  None},
    {"INITALL",    "DEBUG",         &EinstData.DEBUG,         0,     "",            0,  None},
    {"INITALL",    "MINIMAIN",      &EinstData.MINIMAIN,      0,     "",            0,  None},
    {"INITALL",    "MAINF",         &EinstData.MAINF,         1,     "",            0,  None},
    {"INITALL",    "CODELAN",       &EinstData.CODELAN,       1,     "",            0,  None},
    {"INITALL",    "EXECTOOLW",     &EinstData.EXECTOOLW,     1,     "",            0,  None},
    {"INITALL",    "TIMEAC",        &EinstData.TIMEAC,        0,     "",            0,  None},
    {"INITALL",    "IWTOP",         &EinstData.IWTOP,         -1,    "",            0,  None},
    {"INITALL",    "IWLEFT",        &EinstData.IWLEFT,        -1,    "",            0,  None},
    {"INITALL",    "MWTOP",         &EinstData.MWTOP,         -1,    "",            0,  None},
    {"INITALL",    "MWLEFT",        &EinstData.MWLEFT,        -1,    "",            0,  None},
    {"INITALL",    "PWTOP",         &EinstData.PWTOP,         -1,    "",            0,  None},
    {"INITALL",    "PWLEFT",        &EinstData.PWLEFT,        -1,    "",            0,  None},
    {"INITALL",    "IOLOG",         &EinstData.IOLOG,         0,     "",            0,  None},
    {"INITALL",    "PAINTPATH",     &EinstData.PAINTPATH,     0,     "",            0,  DeleteWhenEmpty},
    {"INITALL",    "RTG",           &OperatingHours,          0,     "",            0,  Count},
    {"INTERFACES", "USBIndex",      &USBIndex,                -1,    "",            0,  DeleteWhenNegative},
    {"INTERFACES", "USBDevNam",     &USBDevNam,               0,     "",            0,  DeleteWhenEmpty},
    {"INTERFACES", "MAIN",          &EinstData.MAIN,          0,     "",            0,  None},
    {"ASTRO",      "PLZ",           &AstroData.PLZ,           0,     "",            64, None},
    {"ASTRO",      "SUNRISEK",      &AstroData.SUNRISEK,      0,     "",            0,  None},
    {"ASTRO",      "SUNSETK",       &AstroData.SUNSETK,       0,     "",            0,  None},
    {"EMAIL",      "RASCon",        &MailData.RASCon,         0,     "",            0,  DeleteWhenEmpty},
    {"EMAIL",      "MailUser",      &MailData.MailUser,       0,     "",            0,  None},
    {"EMAIL",      "POP3",          &MailData.POP3,           0,     "",            0,  None},
    {"EMAIL",      "POPPort",       &MailData.POPPort,        110,   "",            0,  DeleteWhenDefault | Port},
    {"EMAIL",      "SMTP",          &MailData.SMTP,           0,     "",            0,  None},
    {"EMAIL",      "SMTPPort",      &MailData.SMTPPort,       25,    "",            0,  DeleteWhenDefault | Port},
    {"EMAIL",      "SMTPAcc",       &MailData.SMTPAcc,        0,     "",            0,  None},
    {"EMAIL",      "MailAdr",       &MailData.MailAdr,        0,     "",            0,  None},
    {"EMAIL",      "SndAdrOK",      &MailData.SndAdrOK,       0,     "",            0,  None},
    {"EMAIL",      "SubOK",         &MailData.SubOK,          0,     "",            0,  None},
    {"EMAIL",      "ConMode",       &MailData.ConMode,        0,     "",            0,  None},
    {"EMAIL",      "RCVMail",       &MailData.RCVMail,        0,     "",            0,  None},
    {"EMAIL",      "SMTPAuth",      &MailData.SMTPAuth,       0,     "",            0,  None},
    {"EMAIL",      "SMTPAuthD",     &MailData.SMTPAuthD,      1,     "",            0,  None},
    {"EMAIL",      "Days",          &MailData.Days,           0,     "",            0,  Count},
    {"EMAIL",      "Interv",        &MailData.Interv,         0,     "",            0,  Count},
    {"EMAIL",      "ConTO",         &MailData.ConTO,          0,     "",            0,  Count},
    {"EXEWIN",     "WIDTH",         &ExeWin.WIDTH,            540,   "",            0,  None},
    {"EXEWIN",     "HEIGHT",        &ExeWin.HEIGHT,           380,   "",            0,  None},
    {"EXEWIN",     "TOP",           &ExeWin.TOP,              100,   "",            0,  None},
    {"EXEWIN",     "LEFT",          &ExeWin.LEFT,             100,   "",            0,  None},
    {"EXEWIN",     "FULL",          &ExeWin.FULL,             0,     "",            0,  None},
    {"EDITFONT",   "NAME",          &EinstData.EditFontName,  0,     "Courier New", 0,  None},
    {"EDITFONT",   "SIZE",          &EinstData.EditFontSize,  10,    "",            0,  Count},
    {"EDITFONT",   "COLOR",         &EinstData.EditFontColor, 0,     "",            0,  None},
    {"SPEECH",     "SPKIDX",        &SpeechData.SPKIDX,       0,     "",            0,  Count},
    {"SPEECH",     "VOLUME",        &SpeechData.VOLUME,       100,   "",            0,  Count},
    {"SPEECH",     "RATE",          &SpeechData.RATE,         1,     "",            0,  None},
};
// clang-format on

// The four sun-time limits: written only when they hold a time, deleted otherwise.
struct SunTime {
    const char* name;
    QString* field;
};
const SunTime kSunTimes[] = {{"SUNRISEZ1", &AstroData.SUNRISEZ1},
                             {"SUNRISEZ2", &AstroData.SUNRISEZ2},
                             {"SUNSETZ1", &AstroData.SUNSETZ1},
                             {"SUNSETZ2", &AstroData.SUNSETZ2}};

constexpr char kEmptyTimeMask[] = "  :  :  ";
constexpr double kLastMinuteOfDay = 0.999306;  // 23:59, the end of a fetch window left open
constexpr int kDefaultK8055Tick = 5;
constexpr int kDefaultLongitude = 105;  // tenths of a degree
constexpr int kDefaultLatitude = 515;

// The place for sunrise and sunset: the stored tenths of a degree, which older versions read, and
// beside them the degrees as chosen ("11.57549"), so that a place keeps its precision.
struct Coordinate {
    const char* tenthsName;
    const char* degreesName;
    double TAstroData::*field;
    int def;    // tenths
    int limit;  // tenths either side of 0
};
constexpr Coordinate kCoordinates[] = {
    {"GEOLANG", "GEOLANGDEG", &TAstroData::GeoLangDeg, kDefaultLongitude, 1800},
    {"GEOBREIT", "GEOBREITDEG", &TAstroData::GeoBreitDeg, kDefaultLatitude, 900},
};
// The values written beside the table's, each with the section it is written to.
struct ExtraName {
    const char* section;
    const char* name;
};
constexpr ExtraName kExtraNames[] = {
    {"INITALL", "FIRSTRUN"}, {"INITALL", "DIRPGM"},  {"INITALL", "REL"},
    {"INITALL", "DIRBMP"},   {"INITALL", "DIRDAT"},  {"INITALL", "LOADFILE"},
    {"EMAIL", "MailPassw"},  {"EMAIL", "SMTPPassw"}, {"EMAIL", "StZt"},
    {"EMAIL", "EndZt"},      {"EXEWIN", "STATE"},    {"ZVKSPEC", "STDHC"},
    {"ZVKSPEC", "K8055TIC"},
};
constexpr ushort kPasswordMarker = 254;
// The scrambling key is part of the stored format, not a secret.
constexpr ushort kPasswordKey = 0x5A;

// ----- Where values come from: the store or the seed file -----

class Source {
public:
    virtual ~Source() = default;
    virtual void OpenSection(const QString& section) = 0;
    virtual std::optional<QString> Text(const QString& name) = 0;
    virtual int Integer(const QString& name, int def) = 0;
    virtual bool Boolean(const QString& name, bool def) = 0;
    virtual bool IsSeed() const = 0;
};

class StoreSource : public Source {
public:
    explicit StoreSource(TRegistryEx& reg) : reg_(reg) {}
    void OpenSection(const QString& section) override {
        // INITALL is made when missing; another missing section gives its defaults.
        open_ = reg_.OpenKey(section, section == QLatin1String("INITALL"));
    }
    std::optional<QString> Text(const QString& name) override {
        return open_ ? reg_.ReadRaw(name) : std::nullopt;
    }
    int Integer(const QString& name, int def) override {
        return open_ ? ReadIntegerDef(reg_, name, def) : def;
    }
    bool Boolean(const QString& name, bool def) override {
        return open_ ? ReadBoolDef(reg_, name, def) : def;
    }
    bool IsSeed() const override { return false; }

private:
    TRegistryEx& reg_;
    bool open_ = false;
};

class SeedSource : public Source {
public:
    explicit SeedSource(const TIniFile& ini) : ini_(ini) {}
    void OpenSection(const QString& section) override { section_ = section; }
    std::optional<QString> Text(const QString& name) override { return ini_.Value(section_, name); }
    int Integer(const QString& name, int def) override {
        return ini_.ReadInteger(section_, name, def);
    }
    bool Boolean(const QString& name, bool def) override {
        return ini_.ReadBool(section_, name, def);
    }
    bool IsSeed() const override { return true; }

private:
    const TIniFile& ini_;
    QString section_;
};

// ----- Reading -----

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// A stored number for a field that holds `lo` ... `hi` (and -1 for none when `noneAllowed`): one
// outside is a bad value that keeps its default, never cut to the field's width, where 70000
// would become port 4464.
int readInRange(Source& src, const char* section, const QString& name, int def, int64_t lo,
                int64_t hi, bool noneAllowed = false) {
    const int v = src.Integer(name, def);
    if ((v >= lo && v <= hi) || (noneAllowed && v == -1)) return v;
    LogBadSetting(QString::fromLatin1(section), name,
                  src.Text(name).value_or(QString::number(v)).trimmed());
    return def;
}

template <class T>
T readField(Source& src, const Setting& s, const QString& name) {
    int64_t lo = std::numeric_limits<T>::min();
    const int64_t hi = s.rules & (Port | PortOrNone) ? 65535 : std::numeric_limits<T>::max();
    if (s.rules & (Port | PortOrNone)) lo = 1;
    if (s.rules & Count) lo = 0;
    return static_cast<T>(readInRange(src, s.section, name, s.def, lo, hi, s.rules & PortOrNone));
}

void readSetting(Source& src, const Setting& s) {
    const QString name = QString::fromLatin1(s.name);
    std::visit(Overload{
                   [&](bool* f) { *f = src.Boolean(name, s.def != 0); },
                   [&](int16_t* f) { *f = readField<int16_t>(src, s, name); },
                   [&](uint16_t* f) { *f = readField<uint16_t>(src, s, name); },
                   [&](int32_t* f) { *f = readField<int32_t>(src, s, name); },
                   [&](QString* f) {
                       QString v = src.Text(name).value_or(QString::fromUtf8(s.textDef));
                       *f = s.maxLen > 0 ? v.left(s.maxLen) : v;
                   },
               },
               s.field);
}

void readSection(Source& src, const char* section) {
    src.OpenSection(QString::fromLatin1(section));
    for (const Setting& s : kSettings) {
        if (qstrcmp(s.section, section) != 0) continue;
        if (src.IsSeed() && (s.rules & NotFromSeed)) continue;
        readSetting(src, s);
    }
}

bool isBlankFolder(const QString& folder) {
    const QString t = folder.trimmed();
    return t.isEmpty() || t == QLatin1String("\\") || t == QLatin1String("/");
}

QString withTrailingSlash(QString dir) {
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// The folders in effect follow the stored ones; a blank folder is one in the user's data folder,
// which survives a new build or install and can be written by the user (the program folder
// may be neither).
void applyFolders() {
    const QString user = UserDataFolder();
    BmpDir = isBlankFolder(EinstData.DIRBMP) ? user + QStringLiteral("BMP/")
                                             : withTrailingSlash(EinstData.DIRBMP.trimmed());
    DataDir = isBlankFolder(EinstData.DIRDAT) ? user + QStringLiteral("SPG/")
                                              : withTrailingSlash(EinstData.DIRDAT.trimmed());
}

// "LOADFILE" names the last project; it is taken only when no project was named already and the
// file is still there, as stored or in the data folder.
void readLoadFile(Source& src) {
    if (!ProjectFile.isEmpty()) return;
    const QString stored = src.Text(QStringLiteral("LOADFILE")).value_or(QString());
    if (stored.trimmed().isEmpty()) return;
    // A folder is no project: taking one would only lead to a load error at every start.
    if (QFileInfo(stored).isFile())
        ProjectFile = stored;
    else if (QFileInfo(JoinPath(DataDir, stored)).isFile())
        ProjectFile = JoinPath(DataDir, stored);
}

// A time of day stored as a number; both decimal separators are taken, so a start under another
// locale keeps the fetch window. A text that is no number leaves the value as it was; a number
// outside the day and the one after it (an end of a window left open runs into it) is a bad value
// and leaves it too.
void readDayFraction(Source& src, const QString& name, TDateTime& field) {
    const QString text = src.Text(name).value_or(QStringLiteral("0")).trimmed();
    double v = 0;
    if (!TryStrToFloat(text, v) && !TryStrToFloatEitherSep(text, v)) return;
    if (std::isfinite(v) && v >= 0 && v < 2)
        field = v;
    else
        LogBadSetting(QStringLiteral("EMAIL"), name, text);
}

void readMailExtras(Source& src) {
    const QString user = src.Text(QStringLiteral("MailPassw")).value_or(QString());
    const QString smtp = src.Text(QStringLiteral("SMTPPassw")).value_or(QString());
    MailData.MailPassw = src.IsSeed() ? user : UnscrambleMailPassword(user);
    MailData.SMTPPassw = src.IsSeed() ? smtp : UnscrambleMailPassword(smtp);
    readDayFraction(src, QStringLiteral("StZt"), MailData.StZt);
    readDayFraction(src, QStringLiteral("EndZt"), MailData.EndZt);
    if (MailData.EndZt == MailData.StZt) MailData.EndZt = MailData.StZt + kLastMinuteOfDay;
}

// A stored coordinate in tenths of a degree; one beyond the earth (a damaged value) takes its
// default with a log line, as a value that does not convert does. The degrees as the user chose
// them, kept beside the tenths, win when they round to the same tenths: a program that knows
// only the tenths may have changed the place since.
double readCoordinate(Source& src, const Coordinate& c) {
    const QString name = QString::fromLatin1(c.tenthsName);
    const int tenths = readInRange(src, "ASTRO", name, c.def, -c.limit, c.limit);
    const QString text = src.Text(QString::fromLatin1(c.degreesName)).value_or(QString());
    double degrees = 0;
    if (TryStrToFloatEitherSep(text.trimmed(), degrees) && std::isfinite(degrees) &&
        std::abs(degrees) * 10 <= c.limit && Round(degrees * 10) == tenths)
        return degrees;
    return tenths / 10.0;
}

void readAstroExtras(Source& src) {
    for (const Coordinate& c : kCoordinates) AstroData.*c.field = readCoordinate(src, c);
    for (const SunTime& t : kSunTimes)
        *t.field = src.Text(QString::fromLatin1(t.name)).value_or(QString()).left(8);
}

// 0 or absent gives a fresh random house code, so that new installations do not share one.
void readHouseCode(Source& src) {
    if (src.IsSeed()) src.OpenSection(QStringLiteral("RZ64"));
    EinstData.STDHC = static_cast<uint16_t>(
        readInRange(src, "ZVKSPEC", QStringLiteral("STDHC"), 0, 0, UINT16_MAX));
    if (EinstData.STDHC == 0)
        EinstData.STDHC = static_cast<uint16_t>(QRandomGenerator::global()->bounded(1, 32000));
    if (src.IsSeed()) {
        src.OpenSection(QStringLiteral("K8055"));
        K8055TIC = static_cast<int16_t>(
            readInRange(src, "K8055", QStringLiteral("ATAKT"), kDefaultK8055Tick, 0, INT16_MAX));
    } else {
        K8055TIC = static_cast<int16_t>(readInRange(src, "ZVKSPEC", QStringLiteral("K8055TIC"),
                                                    kDefaultK8055Tick, 0, INT16_MAX));
    }
}

void readEverything(Source& src, TRegistryEx* store) {
    src.OpenSection(QStringLiteral("INITALL"));
    EinstData.DIRBMP = src.Text(QStringLiteral("DIRBMP")).value_or(QString());
    EinstData.DIRDAT = src.Text(QStringLiteral("DIRDAT")).value_or(QString());
    applyFolders();
    if (store && !store->ValueExists(QStringLiteral("REL")))
        store->WriteString(QStringLiteral("REL"), ReleaseText());
    for (const char* section : kSettingsSections) {
        readSection(src, section);
        if (qstrcmp(section, "INITALL") == 0) readLoadFile(src);
        if (qstrcmp(section, "ASTRO") == 0) readAstroExtras(src);
        if (qstrcmp(section, "EMAIL") == 0) readMailExtras(src);
        if (qstrcmp(section, "EXEWIN") == 0)
            ExeWin.STATE = static_cast<uint8_t>(
                readInRange(src, "EXEWIN", QStringLiteral("STATE"), 0, 0, UINT8_MAX));
        if (qstrcmp(section, "ZVKSPEC") == 0) readHouseCode(src);
    }
}

// ----- Writing -----

void writeSetting(TRegistryEx& reg, const Setting& s) {
    const QString name = QString::fromLatin1(s.name);
    std::visit(Overload{
                   [&](bool* f) { reg.WriteBool(name, *f); },
                   [&](int16_t* f) {
                       if ((s.rules & DeleteWhenNegative) && *f < 0)
                           reg.DeleteValue(name);
                       else if ((s.rules & DeleteWhenDefault) && *f == s.def)
                           reg.DeleteValue(name);
                       else
                           reg.WriteInteger(name, *f);
                   },
                   [&](uint16_t* f) {
                       if ((s.rules & DeleteWhenDefault) && *f == s.def)
                           reg.DeleteValue(name);
                       else
                           reg.WriteInteger(name, *f);
                   },
                   [&](int32_t* f) { reg.WriteInteger(name, *f); },
                   [&](QString* f) {
                       if ((s.rules & DeleteWhenEmpty) && f->isEmpty())
                           reg.DeleteValue(name);
                       else
                           reg.WriteString(name, *f);
                   },
               },
               s.field);
}

bool holdsTime(const QString& t) {
    return t != QLatin1String(kEmptyTimeMask) && !t.trimmed().isEmpty();
}

// A project that was never saved under a name of its own is not offered at the next start.
bool isNamedProject(const QString& file) {
    return !file.isEmpty() && file != QLatin1String("-") &&
           file.compare(QLatin1String("NEU.SPG"), Qt::CaseInsensitive) != 0;
}

void writeSectionExtras(TRegistryEx& reg, const char* section) {
    if (qstrcmp(section, "INITALL") == 0) {
        reg.WriteBool(QStringLiteral("FIRSTRUN"), false);
        reg.WriteString(QStringLiteral("DIRPGM"), ProgramDir);
        reg.WriteString(QStringLiteral("REL"), ReleaseText());
        reg.WriteString(QStringLiteral("DIRBMP"), EinstData.DIRBMP);
        reg.WriteString(QStringLiteral("DIRDAT"), EinstData.DIRDAT);
        if (isNamedProject(ProjectFile))
            reg.WriteString(QStringLiteral("LOADFILE"), ProjectFile);
        else
            reg.DeleteValue(QStringLiteral("LOADFILE"));
    } else if (qstrcmp(section, "ASTRO") == 0) {
        // Every path that sets the place keeps it on the earth; a place that is not is never
        // turned into an integer (it would be undefined), the defaults are written instead.
        const bool valid = ValidSunPlace(AstroData.GeoLangDeg, AstroData.GeoBreitDeg);
        for (const Coordinate& c : kCoordinates) {
            const double degrees = valid ? AstroData.*c.field : c.def / 10.0;
            reg.WriteInteger(QString::fromLatin1(c.tenthsName),
                             valid ? static_cast<int>(Round(degrees * 10)) : c.def);
            // Shortest text that reads back to the same number, with "." whatever the locale.
            reg.WriteString(QString::fromLatin1(c.degreesName),
                            QString::number(degrees, 'f', QLocale::FloatingPointShortest));
        }
        for (const SunTime& t : kSunTimes) {
            const QString name = QString::fromLatin1(t.name);
            if (holdsTime(*t.field))
                reg.WriteString(name, t.field->left(8));
            else
                reg.DeleteValue(name);
        }
    } else if (qstrcmp(section, "EMAIL") == 0) {
        reg.WriteString(QStringLiteral("MailPassw"), ScrambleMailPassword(MailData.MailPassw));
        reg.WriteString(QStringLiteral("SMTPPassw"), ScrambleMailPassword(MailData.SMTPPassw));
        reg.WriteString(QStringLiteral("StZt"), FloatToStr(MailData.StZt));
        reg.WriteString(QStringLiteral("EndZt"), FloatToStr(MailData.EndZt));
    } else if (qstrcmp(section, "ZVKSPEC") == 0) {
        reg.WriteInteger(QStringLiteral("STDHC"), EinstData.STDHC);
        if (K8055TIC != kDefaultK8055Tick)
            reg.WriteInteger(QStringLiteral("K8055TIC"), K8055TIC);
        else
            reg.DeleteValue(QStringLiteral("K8055TIC"));
    }
}

}  // namespace

// ----- The section of a stored name -----

const char* SettingsSectionOf(QStringView name) {
    const auto is = [&](const char* known) {
        return name.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0;
    };
    for (const Setting& s : kSettings)
        if (is(s.name)) return s.section;
    for (const ExtraName& e : kExtraNames)
        if (is(e.name)) return e.section;
    for (const Coordinate& c : kCoordinates)
        if (is(c.tenthsName) || is(c.degreesName)) return "ASTRO";
    for (const SunTime& t : kSunTimes)
        if (is(t.name)) return "ASTRO";
    return nullptr;
}

// ----- Folders -----

QString UserDataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? ProgramDir : withTrailingSlash(folder);
}

void SetProgramDir(const QString& dir) {
    ProgramDir = withTrailingSlash(dir);
    applyFolders();
}

void ApplyFolderSettings() {
    applyFolders();
}

void InitProgramPaths() {
    ProgramPath = QCoreApplication::applicationFilePath();
    SetProgramDir(QCoreApplication::applicationDirPath());
}

void ResetSettings() {
    EinstData = TEinstData{};
    MailData = TMailData{};
    ESInfo = TESInfo{};
    ExeWin = TExeWin{};
    AstroData = TAstroData{};
    SpeechData = TSpeechData{};
    USBIndex = -1;
    USBDevNam.clear();
    K8055TIC = kDefaultK8055Tick;
    OperatingHours = 0;
    applyFolders();
}

QString IniSeedFileName() {
    return ProgramDir + BaseName + QStringLiteral(".INI");
}

// ----- Loading and saving -----

namespace {
// The seed keeps the house code and the K8055 tick in sections of their own.
const char* seedSectionOf(QStringView key) {
    if (key.compare(QLatin1StringView("STDHC"), Qt::CaseInsensitive) == 0) return "RZ64";
    if (key.compare(QLatin1StringView("ATAKT"), Qt::CaseInsensitive) == 0) return "K8055";
    if (key.compare(QLatin1StringView("K8055TIC"), Qt::CaseInsensitive) == 0) return nullptr;
    return SettingsSectionOf(key);
}
}  // namespace

bool LoadIniSeed() {
    TIniFile ini;
    QStringList sections = {QStringLiteral("RZ64"), QStringLiteral("K8055")};
    for (const char* section : kSettingsSections) sections << QString::fromLatin1(section);
    if (!ini.Load(IniSeedFileName(), sections, seedSectionOf)) return false;
    if (!ini.KeyExists(QStringLiteral("INITALL"), QStringLiteral("FIRSTRUN"))) return false;
    // The seed is meant for the first run only. A seed that cannot be changed (a read-only
    // installation) must not win over the user's own settings at every later start: it then
    // applies only while the store holds no settings yet, and the store is marked at once.
    if (!ini.DeleteKey(QStringLiteral("INITALL"), QStringLiteral("FIRSTRUN"))) {
        TRegistryEx reg;
        if (reg.KeyExists(QStringLiteral("INITALL"))) return false;
        LogEvent(QStringLiteral("Startdatei %1 konnte nicht geändert werden").arg(ini.FileName()));
        reg.OpenKey(QStringLiteral("INITALL"), true);
        reg.WriteBool(QStringLiteral("FIRSTRUN"), false);
        reg.Flush();
    }
    for (const QString& line : ini.UnreadLines())
        LogEvent(QStringLiteral("Startdatei %1: Zeile %2 übergangen").arg(ini.FileName(), line));
    SeedSource src(ini);
    readEverything(src, nullptr);
    return true;
}

namespace {
// The lines of a damaged settings file: each logged (the first few hundred), and the user told
// once, before anything is written over the file.
void reportUnreadLines(const TRegistryEx& reg) {
    constexpr int kMaxLogged = 200;
    const QStringList& lines = reg.UnreadLines();
    if (lines.isEmpty()) return;
    for (int i = 0; i < std::min<int>(lines.size(), kMaxLogged); ++i)
        LogEvent(QStringLiteral("Einstellungsdatei %1: Zeile %2 übergangen")
                     .arg(reg.FileName(), lines[i]));
    if (lines.size() > kMaxLogged)
        LogEvent(QStringLiteral("Einstellungsdatei %1: %2 weitere Zeilen übergangen")
                     .arg(reg.FileName(), QString::number(lines.size() - kMaxLogged)));
    AskUser(QStringLiteral("Die Einstellungsdatei %1 ist beschädigt: %2 Zeilen konnten nicht "
                           "gelesen werden, die erste ist Zeile %3.\rDie übrigen Einstellungen "
                           "gelten; die alte Datei bleibt als %4 erhalten.")
                .arg(reg.FileName(), QString::number(lines.size()), lines.first(),
                     reg.DamagedCopyName()),
            QString(), BoxButtons::Ok, BoxIcon::Warning);
}
}  // namespace

void LoadSettings() {
    // A failed registration is not reported; the program works without its automation server.
    if (!QFileInfo::exists(AutomationServiceFileName())) RegisterAutomationServer();
    TRegistryEx reg;
    reportUnreadLines(reg);
    StoreSource src(reg);
    readEverything(src, &reg);
    reg.Flush();
}

bool SaveSettings() {
    TRegistryEx reg;
    for (const char* section : kSettingsSections) {
        reg.OpenKey(QString::fromLatin1(section), true);
        writeSectionExtras(reg, section);
        for (const Setting& s : kSettings)
            if (qstrcmp(s.section, section) == 0) writeSetting(reg, s);
    }
    reg.CloseKey();
    if (reg.Flush()) return true;
    ShowErrorBox(WriteErrorText(reg.FileName()));
    return false;
}

// ----- The settings dialog's mail page -----

void ApplyEmailPage(const TEmailPage& page) {
    MailData.RCVMail = page.receive;
    int days = 0;
    for (int i = 0; i < 7; ++i)
        if (page.days[i]) days |= 1 << i;
    MailData.Days = static_cast<int16_t>(days);
    MailData.Interv = static_cast<int16_t>(page.interval);
    TDateTime t = 0;
    if (!TryStrToTime(page.start.trimmed(), t)) return;
    MailData.StZt = t;
    if (!TryStrToTime(page.end.trimmed(), t)) return;
    MailData.EndZt = t;
}

// ----- Automation server registration -----

QString AutomationServiceFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dbus-1/services/VesmaroArvent.ObjDataCom.service");
}

bool RegisterAutomationServer() {
    const QString program =
        ProgramPath.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramPath;
    QString quoted = program;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QString text =
        QStringLiteral("[D-BUS Service]\nName=VesmaroArvent.ObjDataCom\nExec=\"%1\" -AUTOMATION\n")
            .arg(quoted);
    const QString fileName = AutomationServiceFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    return WriteWholeFile(fileName, text.toUtf8());
}

bool UnregisterAutomationServer() {
    const QString fileName = AutomationServiceFileName();
    return !QFileInfo::exists(fileName) || QFile::remove(fileName);
}

// ----- Mail passwords -----

namespace {
QString transformPassword(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        const ushort c = ch.unicode();
        const ushort x = c ^ kPasswordKey;
        if (c >= 32 && x >= 32) ch = QChar(x);
    }
    return out;
}
}  // namespace

QString ScrambleMailPassword(const QString& text) {
    return QChar(kPasswordMarker) + transformPassword(text);
}

QString UnscrambleMailPassword(const QString& text) {
    if (text.size() == 1 && text.front().unicode() == kPasswordMarker) return QString();
    if (text.size() > 1 && text.front().unicode() == kPasswordMarker)
        return transformPassword(text.mid(1));
    return text;
}
