// The model's own marks of the project's modified flag, and the one maker of objects that marks
// without telling: private to the model. A window, the transport and the engine change the
// project through the operations of model/ProjectEdits.h, named for the edit; the layer check
// refuses this header, and these names, to every file outside src/model.
#pragma once

#include <QString>

#include "model/Handle.h"

// The object handle as model/Items.h names it; the marks need no more of the object, and Items.cpp,
// which makes objects, includes this header.
class TPSObj;
using PPSObj = THandle<TPSObj>;

// Some record changed: the project has something to save.
void MarkProjectChanged();
// The project was saved, loaded or emptied.
void MarkProjectUnchanged();
// The flag as it was before a change that was taken back whole (a module whose objects could not
// be made): nothing is told, since nothing stayed changed.
void RestoreProjectChanged(bool changed);
// A new project was made with its default objects: it counts as changed, yet until the first
// edit there is nothing of the user's to lose.
void ProjectMadeNew();

// Creates an object under `name` and returns its handle; nil when the name is taken (after an
// error box). The list key is `name` exactly as passed, and the project is marked. Outside the
// model an object is made whole before it is told, through `CreateObjectWhole` or, for a module's,
// `CreateModuleObject` (model/ProjectEdits.h). Neither this nor ObjectNameTaken and
// NextObjectNumber scans the list: they ask an index of the names and numbers, which follows the
// list's rows and looks again at every object reached since it last looked.
PPSObj CreateObject(const QString& name);
// The same without the error box, for the project file's reader: nil when the name is taken
// (as ObjectNameTaken says), which the reader settles itself. One look in the index for both.
PPSObj CreateObjectIfFree(const QString& name);
