// The model's one reset and the program's: the model's state back to its start values, and the
// registered resets of the higher layers run before it, from the top.
#include "model/ModelReset.h"

#include <array>

#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/IniFile.h"
#include "model/MsgLog.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/WorkLists.h"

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
    if (TRunWorkLists* lists = InstalledWorkLists()) lists->Clear();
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
    ResetPlaceLog();
    ResetFmtSettings();
    ResetMessageLog();
    ResetRainRecords();
    TIniFile::SimulateReadOnlyFiles(false);
    ResetClock();
    ResetObjectIndex();
}
