// TIniFile: a plain Windows INI file ("[Section]", "Key=Value", ";" comments, Windows-1252),
// read as written: no splitting at commas, no backslash escapes. Section and key names match
// without regard to case.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TIniFile {
public:
    // False when the file does not exist or cannot be read (the object is then empty). With
    // `sections`, a section line naming another one counts as damaged. With `sectionOf` (the
    // section a key belongs to, nullptr for a key of no known section), keys of another section
    // below a section line tell of a section line lost.
    bool Load(const QString& fileName, const QStringList& sections = {},
              const char* (*sectionOf)(QStringView key) = nullptr);
    const QString& FileName() const { return fileName_; }

    bool KeyExists(const QString& section, const QString& key) const;
    // The value with blanks around it removed and one pair of enclosing quotes dropped.
    std::optional<QString> Value(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // A value that is not a whole number gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Booleans are integers: 0 false, any other number true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // The lines passed over: a damaged section line ("[name", "[na=me]", a name with bytes
    // beyond ASCII, one not among the sections asked for, one lost as the keys below it show)
    // and every key line below it up to the next good section line, which belong to no section
    // we can name. As "number: text", a value left out.
    const QStringList& UnreadLines() const { return unreadLines_; }

    // Removes the key from the file on disk, which is written whole or not at all; false when
    // the file could not be rewritten (the file on disk is then unchanged).
    bool DeleteKey(const QString& section, const QString& key);

    // Tests: every rewrite fails, as on a read-only installation (root may write anywhere).
    static void SimulateReadOnlyFiles(bool on);

private:
    struct Line {
        QByteArray raw;   // the line as stored, without its line end
        QString section;  // the section it lies in
        QString key;      // empty for headers, comments and blank lines
        QString value;
        bool lost;  // below a damaged section line: in no section
    };
    enum class LineKind { GoodSection, DamagedSection, Key, NoKey, Other };
    const Line* find(const QString& section, const QString& key) const;
    void markLostKeys(const QList<LineKind>& kinds, const char* (*sectionOf)(QStringView));

    QString fileName_;
    QList<Line> lines_;
    QStringList unreadLines_;
    QByteArray lineEnd_ = "\r\n";
};
