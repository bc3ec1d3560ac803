// The program-wide values filled before the main window exists, in their fixed order: format
// settings, language words, catalogue, system defaults, appliance definitions and global lists.
#pragma once

#include <QString>
#include <cstdint>

#include "model/Globals.h"

// The version as shown: VersionNumber / 10 with one decimal and "." ("2.0").
QString VersionText();
// The settings value REL: version text + " / " + release number ("2.0 / 100108").
QString ReleaseText();

// The start routines in their order; each does its work only on its first call.
void InitGlobalDefs();
void InitStatementWordsOnce();
void InitModulDefs();
void InitSystemDefaults();
void InitBSHDefs();

// Fills DayNameList: the weekdays from Monday, then "Täglich", "Montag-Freitag",
// "Samstag/Sonntag".
void CreateDayList();
// Sets AnwSimObject to the presence-simulation object, creating it when the project has none.
void EnsureAnwSimObject();

// Runs the whole start order above and the global lists' start; called once at program start.
void InitProgramData();
// Back to the state before the start (tests): the routines above run again on their next call.
void ResetStartupDefs();
