// The command text of a program start: what it starts (program, arguments, working folder), and
// the text that starts exactly one path, as the file statement dialog writes it.
#pragma once

#include <QString>
#include <QStringList>

struct TProgramStart {
    QString Program;
    QStringList Arguments;
    QString Folder;
};

// A command text split into what is started. Three forms:
// - "program parameters": the program is the text up to the first blank ("\" and a drive letter
//   read as ours), the parameters are split like a command line (quotes group), never by a shell.
// - ",folder,file,parameters": the parts between the first two commas, each trimmed.
// - '"program" parameters': the program is exactly what stands between the double quotes, blanks,
//   commas and backslashes included. A path holds no double quote (the dialog refuses one), so
//   nothing else reads as this form; an unclosed quote starts nothing.
// The folder is the program's own unless the comma form names one. A relative program or folder
// is taken from the current folder before the folder becomes the program's working folder, so
// that "skripte/licht.sh" does not run as "skripte/skripte/licht.sh". An empty program: nothing.
TProgramStart SplitStartCommand(const QString& text);

// The command text that starts exactly `path`, without parameters: the path itself where the
// plain form reads it back unchanged, else the path between double quotes. `path` holds no
// double quote.
QString ProgramStartText(const QString& path);
// The path a command text without parameters names, for showing it again: the quoted form's
// path, the comma form's folder and file joined, else the text itself.
QString ProgramStartPath(const QString& text);
