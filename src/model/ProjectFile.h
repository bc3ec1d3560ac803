// The project file (".SPG"): saving the whole project model, loading it back into the global
// lists with binding of objects, devices and modules, and the open and save dialogs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the project to the file (a bare name goes into the data folder); the previous file is
// copied to ".SPB" first. False after an error box; the model and the old file stay as they were.
bool SaveProject(const QString& fileName);
// Save dialog, overwrite question, then SaveProject; sets ProjectFile and ProjectName.
bool SaveProjectAs();
// Open dialog; on OK ProjectFile is the chosen file. Loads nothing.
bool ChooseProject();
// Reads the file into the global lists, which the caller has emptied (ResetProject). False when
// the file could not be opened or a line could not be read (after the error box and NewProject).
bool LoadProject(const QString& fileName);

// The project as file bytes, header included, scrambled with `key` (DrawLineKey).
QByteArray BuildProjectBytes(unsigned char key);
