// The program-wide lists and flags of the project model, their start values and the freeing at
// program end.
#include "model/Globals.h"

TStrList<PPSObj> ObjectList;
TStrList<PDevice> DeviceList;
TStrList<PPSModul> ModuleList;
TStrObjList PictureDefList;
TStrObjList BaseTypeList;
TStrObjList TypDefList;
TStrObjList TypDefBList;
TStrList<std::shared_ptr<TViewInfo>> ViewList;
TStrList<std::shared_ptr<TSimpleClient>> WLIFList;
TStrings DayNameList;
TStrings AnwSimList;
TStrings MakroTimeList;
TLineTable LineTable;
TStrings DebVarList;
QStringList DebugEntries;

bool ExecRunning = false;
bool ExecStopped = false;
uint32_t UserRights = 0;
bool RunEndConfirmed = false;
PPSObj AnwSimObject;
bool AbortFlag = false;
QString ProjectFile;
QString ProjectName;
// Starts at the shell's working part, so an error trapped before any part sets it names the
// definitions.
QString ErrorModuleText = QStringLiteral("Definitions");
QString ErrorObjectText;
QString ErrorDetailText;

// Empties the lists without freeing any item; the flags keep the values their definitions above
// give them.
void InitPSALLDEF() {
    TypDefList.Clear();
    TypDefBList.Clear();
    LineTable.Clear();
    DebVarList.Clear();
    ObjectList.Clear();
    DeviceList.Clear();
    ModuleList.Clear();
    AnwSimList.Clear();
    MakroTimeList.Clear();
    PictureDefList.Clear();
    ViewList.Clear();
    WLIFList.Clear();
    DayNameList.Clear();
}

void FreeProjectLists() {
    // FreeModuleAt frees a module's devices and their objects and deletes their rows from
    // DeviceList and ObjectList, but it keeps the module's own row, so counting up by index stays
    // valid.
    for (int i = 0; i < ModuleList.Count(); ++i) FreeModuleAt(i);
    // Only objects that no module took along are left here; freeing an already freed handle does
    // nothing.
    for (auto& row : ObjectList) FreePSObj(row.item);
    // A device listed without a module (a project file can leave one) goes too.
    for (auto& row : DeviceList) FreeDevice(row.item);
    // The lists are emptied only now, since the loops above walk them.
    WLIFList.Clear();
    TypDefList.Clear();
    TypDefBList.Clear();
    BaseTypeList.Clear();
    ObjectList.Clear();
    LineTable.Clear();
    DebVarList.Clear();
    DeviceList.Clear();
    DayNameList.Clear();
    ModuleList.Clear();
    AnwSimList.Clear();
    MakroTimeList.Clear();
    PictureDefList.Clear();
    ViewList.Clear();
}
