// Project maintenance: a new project with its default object, resetting and emptying the model,
// re-keying the lists, renaming references in macro text, the run-time address of an object and
// the automation requests that create and remove modules and objects.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "model/Items.h"

// What the settings window shows of the project; the window installs itself while it exists.
class TProjectWindowPort {
public:
    virtual ~TProjectWindowPort() = default;
    virtual void ClearPreview() {}   // the view preview
    virtual void ClearViewList() {}  // the list of views
};
// The installed port, or one that does nothing; null installs the one that does nothing.
TProjectWindowPort& ProjectWindows();
void InstallProjectWindowPort(TProjectWindowPort* port);

// Asks for a project name and begins a new project; false when the user cancelled (nothing
// changes then). A reason, when given, stands above the prompt and says why it is asked.
bool NewProject(const QString& reason = QString());
// The clock object "Uhr" of a new project.
void CreateDefaultObjects();
// Empties the project and the views; the project counts as unchanged afterwards.
void ResetProject();
// Frees all modules, devices, objects and picture definitions and empties the project lists.
void ClearProject();
// Frees all views.
void ClearViews();

// Every key set to its item's own name; positions and items stay.
void RekeyObjectList();
void RekeyDeviceList();
void RekeyModuleList();

// ---- Program lines ----------------------------------------------------------------------------

// The longest program line the project file holds: this many characters after the line's first
// character (its marker). The writer keeps that limit, so files stay readable by earlier
// versions; every way a line gets into a macro refuses a longer one where it is typed, and the
// writer never has to cut.
constexpr int kMaxProgramLine = 1024;
// How many characters of `programLine` (marker included) lie beyond the limit; 0 when it fits.
int ProgramLineExcess(const QString& programLine);
// The refusal of a line that is `excess` characters too long, where the user may type `room`
// characters (the limit less what the editor puts in front of the typed text); `lineNo` (from 1)
// names the line, 0 names none.
QString LineTooLongText(int room, int excess, int lineNo = 0);

// One object's new name, as the references to it change.
struct TNameChange {
    QString oldName;
    QString newName;
};
// Several renames made as one: every reference is read against the names as they were before
// any of them, so that a chain (A to B, B to C) and a swap (A to B, B to A) come out right.

// Empty when renaming `oldName` to `newName` makes no program line grow beyond the limit;
// otherwise the refusal, naming the macro and line that would grow too long.
QString RenameRefusal(const QString& oldName, const QString& newName);
// The same for renames made together: a line is measured with all of them applied.
QString RenameRefusal(const QList<TNameChange>& renames);
// Replaces whole-word references to `oldName` in every program line, and the name in the
// presence-simulation and macro-time rows and among the traced objects (in either form there). All
// or nothing: when a line would grow beyond the limit (`RenameRefusal`), nothing changes and the
// result is false.
bool RenameObjectRefs(const QString& oldName, const QString& newName);
bool RenameObjectRefs(const QList<TNameChange>& renames);
// The occurrences of `oldName` in one program line replaced (the rename's word rule); the line
// unchanged when it does not contain the name after its first character.
QString RenameInLine(const QString& line, const QString& oldName, const QString& newName);
QString RenameInLine(const QString& line, const QList<TNameChange>& renames);

// A manual program line and the text the macro editors show for it. A text beginning with "#"
// is stored with "§" in its place, so that it is not read as a generated condition line; a text
// beginning with "&" or "§" (after any blanks) is stored with one blank more in front, so that
// it is not read as a generated line or a stored "#". The compiler trims the blank away.
QString ManualLineText(const QString& programLine);
QString ManualProgramLine(const QString& text);

// One macro line that names an object.
struct ObjectReference {
    PPSObj Object;  // the object whose macro holds the line
    QString Text;   // the line as searched, without its marker, leading blanks removed
    // Where the object editor opens the macro: the character of the occurrence in the editor's
    // text of the macro (lines without their marker, each ending in a two-character line break);
    // -1 for a line written by the menu editor.
    int Position = -1;
};
// Every macro line of the other objects that names `objectName` as a word (letter case ignored),
// in list order. Comment lines ("-**") and quoted text do not count. Every occurrence in a line
// is tested, since a name that first appears inside a longer word ("Lichter:=1; Licht:=0") is
// still used by that line; the position is that of the first occurrence standing as a word.
QList<ObjectReference> ScanObjectReferences(const QString& objectName);

// Prepares an object's device address for a run.
void BindObjectAddress(TPSObj& obj);

// The automation requests; 1 done, 0 refused (nothing created then). A "Hardware=" value that is
// no number raises EConvertError before anything is created: the back end fails the client's call.
int CreateModuleFromRequest(const QString& request);
int CreateObjectFromRequest(const QString& request);
int RemoveObjectEntry(const QString& request);
// A value set on one of the names "*CREATEMODULE", "*CREATEOBJECT", "*DELETEOBJECT": -1 while a
// run is active, else the request's result. No value for any other name. A request that changed
// the lists is told to the project's observers.
std::optional<int> HandleAutomationRequest(const QString& objectName, const QString& request);
// True for the three request names (letter case ignored).
bool IsAutomationRequest(const QString& objectName);
