// TRegistryEx: the program's settings store, one group per section of the user's settings file.
// Section and value names match without regard to case, as users' stored settings expect.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TRegistryEx {
public:
    // The store of the current user ("Talverk", "Vesmaro"); its file is made readable by its
    // owner only before anything is written into it, because it holds the mail passwords.
    TRegistryEx();
    ~TRegistryEx();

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

    // Writes pending changes to disk; false when the file could not be written.
    bool Flush();
    QString FileName() const;

private:
    QString storedSection(const QString& section) const;
    QString storedName(const QString& name) const;
    void removeOtherSpellings(const QString& name);

    std::unique_ptr<QSettings> settings_;
    QString section_;  // as spelled in the store
};

// The value when it exists and converts, else the default. A value that exists but does not
// convert is logged once and gives the default, so one damaged value never stops the loading.
QString ReadStringDef(const TRegistryEx& reg, const QString& name, const QString& def);
int ReadIntegerDef(const TRegistryEx& reg, const QString& name, int def);
bool ReadBoolDef(const TRegistryEx& reg, const QString& name, bool def);

// Reads a whole number the way the stored integers are written ("-12", "$1F"); nothing when the
// text is not one.
std::optional<int> ParseStoredInteger(const QString& text);
