// What the project file tells the user: the lines a load skipped, the notes of each kind of item
// it mended, logged line by line and shown in one box a kind, and the program lines too long for
// the file, named after a load and asked about before a save. The notes themselves are made where
// the damage is met (ProjectFileReader.cpp, ProjectFileRivals.cpp, ProjectFilePasswords.cpp,
// ProjectFileBinding.cpp). Nothing outside the project file's units includes this header.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ProjectFileDetail {

// Lines of a current-version file that meant nothing to the reader. Old files carry lines of
// their time that are read over on purpose; in a file of this version a skipped line is damage,
// and the user hears of it before saving over it: each line is logged with its number (the
// first few hundred; a file of garbage must not flood the log), and the count with the first
// line is shown once after loading.
class SkippedLines {
public:
    SkippedLines(const QString& file, bool watched) : file_(file), watched_(watched) {}
    void add(int lineNo, const QString& line);
    void report() const;

private:
    static constexpr int kMaxLogged = 200;

    QString file_;
    bool watched_;
    int count_ = 0;
    int firstNo_ = 0;
    QString first_;
};

// The kinds of note a load gives, a box each, in the order the boxes are shown.
enum class NoteKind : uint8_t {
    Passwords,
    Lines,
    Devices,
    Modules,
    Objects,
    Views,
    OrderNumbers,
    LongLines,
    Count
};

// Notes of one kind from a load, logged each and shown in one box under their heading.
void reportNotes(const QString& file, const QStringList& lines, NoteKind kind);

// A line as the log and the boxes show it: a password line ("@XTPA=...") by its key only.
QString withPasswordHidden(const QString& line);

// A program line beyond the limit, which no editor lets through, comes only from a file written
// by hand: the load names it (NoteKind::LongLines), and the save that would cut it asks first.
// The program lines the writer would cut, named as the editors name a line too long.
QStringList overlongProgramLines();
// Whether a save of `path` may go on: true when no line is too long, or when the user, asked with
// the lines (logged each), says to save them cut.
bool overlongLinesMayBeCut(const QString& path);

}  // namespace ProjectFileDetail
