// TRegistryEx: the program's settings store, one group per section of the user's settings file.
// Section and value names match without regard to case, as users' stored settings expect.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The sections of the store, in the order they are read and written. A section line naming
// another is taken for a damaged one.
inline constexpr const char* kSettingsSections[] = {"INITALL", "INTERFACES", "ASTRO",  "EMAIL",
                                                    "EXEWIN",  "EDITFONT",   "SPEECH", "ZVKSPEC"};
// The section of the store a value name belongs to (each name the program writes belongs to
// one), or nullptr for a name it does not write. A name of another section below a section line
// tells of a section line lost. Defined beside the table of the settings (model/Settings.cpp).
const char* SettingsSectionOf(QStringView name);

class TRegistryEx {
public:
    // The store of the current user ("Talverk", "Vesmaro"), read from its file at once. The file
    // is written by Flush only, whole or not at all, and readable by its owner only, because it
    // holds the mail passwords.
    TRegistryEx();
    ~TRegistryEx();

    // A section exists once it holds a value.
    bool KeyExists(const QString& section) const;
    // Opens a section. Without `canCreate` a missing section is not opened and false comes back;
    // with it the section is opened (it appears in the file with its first value).
    bool OpenKey(const QString& section, bool canCreate);
    void CloseKey();
    const QString& CurrentKey() const { return section_; }

    bool ValueExists(const QString& name) const;
    // The stored text of a value of the open section, or nothing when it is absent.
    std::optional<QString> ReadRaw(const QString& name) const;

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void DeleteValue(const QString& name);

    // Writes the changes to the file; false (the old file left as it was) when it could not be
    // written whole, or when the file could not be read at the start and would be lost. A file
    // that was read only in part is first kept beside it as `DamagedCopyName`.
    bool Flush();
    // The lines of the file that could not be read (each passed over, so that it takes no other
    // line with it), as "number: text" with a password value left out.
    const QStringList& UnreadLines() const { return unreadLines_; }
    QString DamagedCopyName() const;
    QString FileName() const;

    // The file's text for a set of values ("section/name" -> text), as the settings library
    // reads it back: one "[section]" per section, every text quoted and escaped.
    static QByteArray FileText(const QList<std::pair<QString, QString>>& values);

private:
    struct Value {
        QString section;  // as spelled in the store; empty for values outside any section
        QString name;
        QString text;
    };
    QString storedSection(const QString& section) const;
    qsizetype find(const QString& name) const;

    QString fileName_;
    QList<Value> values_;
    QString section_;  // as spelled in the store
    bool open_ = false;
    bool dirty_ = false;
    bool readable_ = true;
    bool failed_ = false;  // the last Flush could not write the file
    QStringList unreadLines_;
    bool damagedKept_ = false;  // the file read in part has been copied
};

// The value when it exists and converts, else the default. A value that exists but does not
// convert is logged once and gives the default, so one damaged value never stops the loading.
QString ReadStringDef(const TRegistryEx& reg, const QString& name, const QString& def);
int ReadIntegerDef(const TRegistryEx& reg, const QString& name, int def);
bool ReadBoolDef(const TRegistryEx& reg, const QString& name, bool def);

// The log line of a stored value that does not convert or lies out of its range.
void LogBadSetting(const QString& section, const QString& name, const QString& text);

// Reads a whole number the way the stored integers are written ("-12", "$1F"); nothing when the
// text is not one.
std::optional<int> ParseStoredInteger(const QString& text);
