// The program-wide start-up values and the order in which the program's data is filled before
// the main window exists.
#include "model/StartupDefs.h"

#include "model/Catalogue.h"
#include "model/CatalogueText.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "resources/StringTable.h"

int16_t MaxInterfaceIdx = 15;
QString TitleText;
QString BaseName;
int32_t ImplNumber = 0;
int32_t VersionNumber = 0;
int32_t ReleaseNumber = 0;
bool ScrambleFiles = false;
bool LanIndexChoice = false;
bool LanActive = false;
bool ApplianceActive = false;
bool BundleBuild = false;

namespace {
// Each start routine does its work on its first call only.
struct StartedUnits {
    bool globalDefs = false, statementWords = false, modulDefs = false, systemDefaults = false,
         bshDefs = false, projectLists = false;
};
StartedUnits started;

bool firstCall(bool StartedUnits::*unit) {
    if (started.*unit) return false;
    started.*unit = true;
    return true;
}
}  // namespace

QString VersionText() {
    return QString::number(VersionNumber / 10.0, 'f', 1);
}

QString ReleaseText() {
    return VersionText() + " / " + QString::number(ReleaseNumber);
}

void InitGlobalDefs() {
    if (!firstCall(&StartedUnits::globalDefs)) return;
    // The program speaks German whatever the machine's locale says: stored numbers, macro
    // literals and the users' typed values all assume "," decimals and dd.mm.yyyy dates.
    FmtSettings = GermanFormatSettings();
    MaxInterfaceIdx = 15;
    ExecRunning = false;
}

void InitStatementWordsOnce() {
    if (!firstCall(&StartedUnits::statementWords)) return;
    InitStatementWords();
}

void InitModulDefs() {
    if (!firstCall(&StartedUnits::modulDefs)) return;
    BuildModuleCatalog();
}

void InitSystemDefaults() {
    if (!firstCall(&StartedUnits::systemDefaults)) return;
    TitleText = LoadStr(CatalogueText::X_TitleText);
    BaseName = LoadStr(CatalogueText::X_BaseName);
    ImplNumber = 2;
    VersionNumber = 20;
    ReleaseNumber = 100108;
    ScrambleFiles = true;
    LanIndexChoice = true;
    LanActive = true;
    ApplianceActive = false;
    BundleBuild = true;
}

void InitBSHDefs() {
    if (!firstCall(&StartedUnits::bshDefs)) return;
    BuildBSHModuleDefs();
}

void CreateDayList() {
    DayNameList.Clear();
    // The weekday table starts with Sunday; the day choices start with Monday.
    for (int day = 1; day <= 7; ++day) DayNameList.Add(WeekdayNames[day % 7]);
    for (int id : {CatalogueText::X_Taeglich, CatalogueText::X_MontagFreitag,
                   CatalogueText::X_SamstagSonntag})
        DayNameList.Add(LoadStr(id));
}

namespace {
PPSObj findObject(const QString& name) {
    const int i = ObjectList.IndexOf(name);
    if (i >= 0) return ObjectList.Objects(i);
    // A project can list an object under a key other than its code name.
    for (const auto& row : ObjectList)
        if (row.item.Alive() && SameListKey(row.item->ObjName, name)) return row.item;
    return PPSObj();
}
}  // namespace

void EnsureAnwSimObject() {
    const QString name = LoadStr(CatalogueText::X_AnwSimObjectName);
    if (PPSObj existing = findObject(name); existing.Alive()) {
        AnwSimObject = existing;
        return;
    }
    PPSObj h = CreateObject(name);
    if (!h.Alive()) return;
    h->Typ = LoadStr(CatalogueText::T_Schalter);
    h->OTypInfo = TypDefInfo(h->Typ);
    h->OArt = kArtStates;
    h->ObjTypO = 1;
    h->ACode = 0;  // no trigger class
    h->InternObj = 1;
    AnwSimObject = h;
}

void InitProgramData() {
    InitGlobalDefs();
    InitStatementWordsOnce();
    InitModulDefs();
    InitSystemDefaults();
    InitBSHDefs();
    if (firstCall(&StartedUnits::projectLists)) {
        InitPSALLDEF();
        CreateDayList();
    }
}

void ResetStartupDefs() {
    started = StartedUnits();
    MaxInterfaceIdx = 15;
    TitleText.clear();
    BaseName.clear();
    ImplNumber = VersionNumber = ReleaseNumber = 0;
    ScrambleFiles = LanIndexChoice = LanActive = ApplianceActive = BundleBuild = false;
}
