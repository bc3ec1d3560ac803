// The built-in tables: the module catalogue, the object-type descriptors, the picture-symbol rows,
// the home-appliance definitions and the language tables, filled once at start, read-only after.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "model/Globals.h"

// One device model of the catalogue. `TypeCode` is also the `DID` of the module's devices.
struct TModuleRec {
    QString ModelName;     // shown in the catalogue, stored as `MTyp`
    QString InternalName;  // base of default module and object names
    QString DisplayName;   // becomes `MDesc`
    QString PicTag;        // JPEG resource showing the model
    QString ClassName;     // automation class of a home appliance, else empty
    QString Spare;         // always empty
    int32_t TypeCode = 0;
    int16_t Channels = 0;  // one device and one object per channel
    int16_t Family = 0;    // 1 RZ64, 2 KWD, 3 TQW, 39 weather, 50 dialer, 71 K8055, 801 LVM7,
                           // 31000 home appliances
};

// One picture-symbol row: the default pictures of an object type.
struct TZustInfoRec {
    QString TypeName;
    int16_t OZ = 0;          // object type code given to objects using the row
    int16_t TypeCode = 0;    // module type code the row is the default for, 0 for none
    uint32_t GroupMask = 0;  // picture groups the picture chooser filters by
    QString PicBase;         // "...#" two states a/e; "...#n+" n numbered states
    QString DisplayName;     // name in the picture chooser
};

// Fill the 14 descriptors, the 46 catalogue rows and the 39 picture rows from the string table.
void BuildModuleCatalog();
// Fill the home-appliance rows, type-info strings and picture rows.
void BuildBSHModuleDefs();
// Fill the weekday names, the statement phrases and the built-in picture list.
void InitStatementWords();
// Every table above empty again, as before the start routines filled them.
void ResetCatalogue();

// First catalogue row with that type code, or -1.
int FindModuleRow(int32_t typeCode);
// Model name of the catalogue row with that type code, or an empty text.
QString ModuleModelName(int32_t typeCode);
