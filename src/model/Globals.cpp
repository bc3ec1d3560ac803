// The program-wide lists and flags of the project model, their start values, the freeing at
// program end and the one reset.
#include "model/Globals.h"

#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/IniFile.h"
#include "model/MsgLog.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"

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
TStrings LineTable;
TStrings DebVarList;
QStringList DebugEntries;

bool ProjectChanged = false;
bool ExecRunning = false;
bool ExecStopped = false;
uint32_t UserRights = 0;
bool RunEndConfirmed = false;
PPSObj AnwSimObject;
bool AbortFlag = false;
QString ProjectFile;
QString ProjectName;
QString ErrorModuleText = QStringLiteral("Definitions");
QString ErrorObjectText;
QString ErrorDetailText;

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
    for (int i = 0; i < ModuleList.Count(); ++i) FreeModuleAt(i);
    for (auto& row : ObjectList) FreePSObj(row.item);
    // A device listed without a module (a project file can leave one) goes too.
    for (auto& row : DeviceList) FreeDevice(row.item);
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

namespace {
// Constant-initialised, so registrations from other units' static initialisers find it ready.
std::array<void (*)(), static_cast<size_t>(TStateLayer::Count)> layerResets{};
}  // namespace

bool RegisterLayerReset(TStateLayer layer, void (*reset)()) {
    layerResets[static_cast<size_t>(layer)] = reset;
    return true;
}

void ResetProgramState() {
    // The layers' resets read the clock (a test may have left it set).
    ResetClock();
    for (auto layer = layerResets.rbegin(); layer != layerResets.rend(); ++layer)
        if (*layer) (*layer)();
    ResetModelGlobals();
}

void ResetModelGlobals() {
    FreeProjectLists();
    InitPSALLDEF();
    ResetProjectEdits();
    ExecRunning = false;
    ExecStopped = false;
    UserRights = 0;
    RunEndConfirmed = false;
    AnwSimObject = PPSObj();
    AbortFlag = false;
    ProjectFile.clear();
    ProjectName.clear();
    ErrorModuleText = QStringLiteral("Definitions");
    ErrorObjectText.clear();
    ErrorDetailText.clear();
    DebugEntries.clear();
    InstallProjectWindowPort(nullptr);
    ResetCatalogue();
    ResetStartupDefs();
    ProgramDir.clear();
    ProgramPath.clear();
    ResetSettings();
    ResetFmtSettings();
    ResetMessageLog();
    ResetRainRecords();
    TIniFile::SimulateReadOnlyFiles(false);
    ResetClock();
    ResetObjectIndex();
}
