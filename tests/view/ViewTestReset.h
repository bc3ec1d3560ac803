// The program as a run-view test starts it: nothing left of an earlier test.
#pragma once

#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"

// Every global of the model, the engine, the settings, the link and the message log reset; the
// catalogue, the base types and the statement words loaded as at program start.
inline void ResetForViewTest() {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    ResetLinkGlobals();
    ResetMessageLog();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
}
