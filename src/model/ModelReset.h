// The model's one reset and the program's: everything the model keeps program-wide back to the
// state of a freshly started process, and the higher layers' resets run before it, from the top.
// This unit includes what it resets; no unit of the model includes it.
#pragma once

// The one reset of the model: everything back to the state of a freshly started process, before
// the start routines ran. Every item freed and every list empty, the flags, the settings and
// folders, the format settings, the message log, the rain and thermostat records, the tables of
// the start routines (they fill them again on their next call), the project window's hooks, the
// error texts and the clock. Program-wide state declared elsewhere in the model (Settings.h,
// Catalogue.h, MsgLog.h ...) is covered too; new state of that kind belongs in here.
void ResetModelGlobals();

// The layers that keep program-wide state, from the bottom up.
enum class TStateLayer { Model, Link, Engine, View, Editing, Modules, Shell, Count };
// Each layer above the model registers its one reset here as the program starts, since the model
// cannot name a higher layer. Returns true, for use as a static initialiser.
bool RegisterLayerReset(TStateLayer layer, void (*reset)());
// The whole program back to the state of a freshly started process: every registered layer's
// reset from the top down (windows go while the items they show still exist), the model's last.
// A program that links only the lower layers resets just those.
void ResetProgramState();
