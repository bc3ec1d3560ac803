// The program-wide start-up values and the order in which the program's data is filled before
// the main window exists.
#include "model/StartupDefs.h"

#include "model/Catalogue.h"
#include "model/CatalogueText.h"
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

QString VersionText() {
    return QString::number(VersionNumber / 10.0, 'f', 1);
}

QString ReleaseText() {
    return VersionText() + " / " + QString::number(ReleaseNumber);
}

void InitGlobalDefs() {
    static bool done = false;
    if (done) return;
    done = true;
    MaxInterfaceIdx = 15;
}

void InitStatementWordsOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    InitStatementWords();
}

void InitModulDefs() {
    static bool done = false;
    if (done) return;
    done = true;
    BuildModuleCatalog();
}

void InitSystemDefaults() {
    static bool done = false;
    if (done) return;
    done = true;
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
    static bool done = false;
    if (done) return;
    done = true;
    BuildBSHModuleDefs();
}

void InitProgramData() {
    InitGlobalDefs();
    InitStatementWordsOnce();
    InitModulDefs();
    InitSystemDefaults();
    InitBSHDefs();
}
