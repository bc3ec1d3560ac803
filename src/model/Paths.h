// Paths as projects and settings store them: written on Windows with "\" and drive letters, and
// file names whose letter case users never cared about.
#pragma once

#include <QString>

// "\" becomes "/"; a leading drive letter ("C:") is dropped, so "C:\Daten\a.bmp" reads
// "/Daten/a.bmp" and "C:a.bmp" reads "a.bmp"; "\\server\share" stays a "//server/share" path.
QString NormalizeStoredPath(const QString& stored);
// The name after the last "/" or "\".
QString StoredFileName(const QString& stored);
// True when the stored text names a folder ("/", "\" or a drive letter).
bool HasDirectoryPart(const QString& stored);
// Folder + "/" + name, without doubling a "/" the folder already ends with; an empty folder
// gives the name alone.
QString JoinPath(const QString& folder, const QString& name);
// The path of the entry in `folder` whose name equals `name` without regard to case (an exact
// match first); empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);
// A stored path made into an existing path: normalised, relative ones taken from `baseFolder`,
// and every part matched without regard to case. Empty when nothing matches.
QString ResolveStoredPath(const QString& stored, const QString& baseFolder);
// The user's data folder of the program (the platform's place for it, ending with "/"), where
// the data and picture folders lie unless the settings name others; the program folder only
// where the platform names none.
QString UserDataFolder();
