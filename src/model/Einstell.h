// What the settings window decides without a window: view names, the picture-folder comparison,
// the place data and its files, which objects and macros are listed, and stored folders.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TPSObj;

// Texts of the views page.
inline const QString kNoViewSelected = QStringLiteral("Keine Ansicht ausgewählt");
inline const QString kNoViewName =
    QStringLiteral("Es wurde keine Bezeichnung für die Ansicht eingegeben");
inline const QString kViewExists = QStringLiteral("Diese Ansicht existiert schon");
inline const QString kViewNameBadChar =
    QStringLiteral("Die Bezeichnung darf weder Anführungszeichen noch \";\" enthalten");
inline const QString kPictureFault =
    QStringLiteral("Die Datei %1\rist fehlerhaft oder nicht vorhanden");

// A typed view name checked against the names of the list (`self`: the position of the view
// being renamed, -1 for a new one). On success `error` is empty and `name` the stored form:
// trailing blanks cut, every blank "_".
struct TViewNameCheck {
    QString name;
    QString error;
};
TViewNameCheck CheckViewName(const QString& typed, const QStringList& names, int self = -1);

// Two folders are the same when their canonical paths are (letter case counts, trailing
// delimiters do not).
bool SameFolder(const QString& a, const QString& b);

// The picture's full path for the preview: the typed picture folder (a trailing "/" added) +
// the name when it lies in that folder, else the name itself.
QString ViewPicturePath(const QString& picture, bool inBmpDir, const QString& typedBmpDir);

// Place data ------------------------------------------------------------------------------------

inline const QString kUserDefinedPlace = QStringLiteral("Benutzerdefiniert");
inline const QString kPlaceFileName = QStringLiteral("GEOPOS.DAT");
inline const QString kCountryFileName = QStringLiteral("COUNTRIES.DAT");
// The countries offered when the country file cannot be read: its own lines, so that a country
// reads the same with the file and without it.
inline const QStringList kBuiltinCountries = {
    QStringLiteral("Deutschland                     ;DE"),
    QStringLiteral("Österreich                      ;AT")};

// A line of the place file as the place list shows it: the name, 62 blanks, then the line from
// its first ";" on, at most 32 characters; field 1 is the name, fields 2 and 3 the numbers.
QString PlaceItem(const QString& line);
// Longitude and latitude of a place item: fields 2 and 3, each read on its own with "." or ","
// as decimal separator and no group separators; nothing when either does not read or the place
// cannot be on the earth (|longitude| > 180, |latitude| > 90).
std::optional<std::pair<double, double>> PlaceCoordinates(const QString& item);
// Logs the lines of a place file whose coordinates are refused, in one line, once per file (and
// content) while the program runs: the list is read again at every showing of the window.
void LogRefusedPlaceLines(const QString& file, const QStringList& lines);
void ResetPlaceLog();
// The stored place name of an item: field 1, trimmed, at most 64 characters.
QString PlaceNameOf(const QString& item);
// A country code names a place file only when it is 2 or 3 letters.
bool ValidCountryCode(const QString& code);
// The per-user folder where a chosen country's place file is copied to (with "/").
QString UserPlaceFolder();
// The place file in effect: the per-user copy first, then the one in the program folder; empty
// when neither exists.
QString PlaceFilePath();

// Object and macro lists ------------------------------------------------------------------------

// Whether the objects page lists an object (its `ModType` already set from its device): unused
// objects are hidden when `hideUnused`, else only the unused channels of multi-key senders.
bool ListedAsObject(const TPSObj& obj, bool hideUnused);
// Whether the macros page lists an object: not internal, in use, and with program lines or of a
// macro or button kind.
bool ListedAsMacro(const TPSObj& obj);
// A new name typed for an object or a macro (`kind`: the kind of name the refusals name),
// checked against the project's objects; `self`, the object being renamed, may take its own name
// in another letter case. On success `error` is empty and `name` is the code name (trailing
// blanks cut, every blank "_"). Refused: an empty name ("Kein Objektname eingegeben"), a name
// breaking the rule of object names (a letter first, then letters without national characters,
// digits and blanks: "Ungültiges Zeichen für Objektname"), the name of another object ("Es gibt
// schon ein Objekt mit diesem Namen: " + the name).
struct TObjectNameCheck {
    QString name;
    QString error;
};
TObjectNameCheck CheckObjectRename(const QString& typed, const QString& kind, const TPSObj* self);
// The code name of a new macro: "INIT" and "END" (any case) become "*INIT" and "*END", blanks "_".
QString NewMacroCodeName(const QString& typed);

// Directories -----------------------------------------------------------------------------------

inline const QString kFolderNotWritable =
    QStringLiteral("Im Verzeichnis %1 kann nicht geschrieben werden");
// False only for a folder that exists and cannot be written (or is a file): a blank folder is the
// program's own, and one not there yet is not checked.
bool FolderWritable(const QString& folder);
// A typed folder as stored: trimmed, "\" as "/", a closing "/" added; a blank one stays empty.
QString StoredFolder(const QString& typed);
