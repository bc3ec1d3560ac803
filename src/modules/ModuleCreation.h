// Creating a module from a row of the module catalogue: the module record, one object and one
// device per channel with the defaults of its type code, unique object names, free radio
// addresses, and the weather sensor's eight objects with their rain-counter record; and the rule
// of module names, which every dialog that names a module keeps.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/DevAddr.h"
#include "model/DeviceModels.h"
#include "model/Items.h"

// The module record of catalogue row `row` under the name the user gave. The record is not in
// `ModuleList` yet and has no devices.
PPSModul CreateModuleRecord(int row, const QString& name);

// Device kind, address kind and form, `DID` and `DTyp`, and the default address of a type code.
void InitDeviceForType(int32_t typeCode, TDevice& device);

// Makes `name` a code name that neither `ObjectList` nor `DeviceList` holds in any letter case:
// blanks become "_", then "001", "0002", "0003" ... are appended until the name is free.
void MakeUniqueObjectName(QString& name);

// The next free radio address for a new actor channel under the default house code; a full house
// code moves the default on (kept in the settings), at most four house codes are tried. No value
// when all four are full: the default house code then stays as it was.
std::optional<TDeviceAddress> NextFreeRadioAddress();
// True when `count` actor channels created one after another would each get a free address.
bool RadioAddressesLeft(int count);
// Before a module of catalogue row `row` is named: false, after the box that says so, when it is
// a radio actor whose channels would not all find a free address.
bool CheckRadioAddressesFor(int row);
// The eight-digit RZ64 text of a house code ("1234 4321").
QString HouseCodeText(uint16_t houseCode);

// The weather-sensor slot a new module takes: 1 while it is free, else 0; no value when both
// hold a module.
std::optional<int> FreeWeatherSlot();

// The objects and devices of every channel (every catalogue type but the weather sensor), or the
// weather sensor's eight. Each shows its box and returns false when an object cannot be made or
// no radio address is left; what it made so far stays with the module for the caller to drop.
bool CreateChannelObjects(const PPSModul& module);
bool CreateWeatherObjects(const PPSModul& module);

// Adds `module` under `name` with its one object `objName`, which `fill` sets up with its device
// before the two are told, whole. An object that cannot be made is named in a box, and nothing
// of the module stays.
bool AddSingleObjectModule(const QString& name, const PPSModul& module, const QString& objName,
                           const std::function<void(TPSObj&, TDevice&)>& fill);

// The whole creation after the name is known: the record, its channels, and its row in
// `ModuleList`. All or nothing: on a refusal (a third weather sensor, no radio address left, an
// object name refused) the box has been shown, nothing of the module stays, the default house
// code and the changed flag are as before, and the result is nil.
PPSModul AddCatalogModule(int row, const QString& name);

// The name proposed for a new module of a catalogue row: the base name, then base + 1 ... 999,
// the first one that none of `names` equals in any letter case; no value when all 1000 are taken.
std::optional<QString> ProposeModuleName(const QString& base, const QStringList& names);
// True when `name` keeps the rule of module names wherever they are typed: at most 32 characters,
// a letter first, then letters without national characters, digits and blanks ("_" counts as a
// blank, as in an object's code name that names its module).
bool ModuleNameFollowsRule(const QString& name);
// A module name the user gave is refused with its box when it is empty ("Kein Modulname
// eingegeben"), breaks the rule (`ModuleNameFollowsRule`) or is `taken` ("Dieser Modulname
// existiert schon"); true when it can be used.
bool ModuleNameAccepted(const QString& name, const std::function<bool(const QString&)>& taken);
// Stores a new name for a module from a dialog's name field: refused with "Kein Modulname
// eingegeben" for an empty name and "Dieser Modulname existiert schon" for another module's name
// (letter case ignored); the old name stays then. True when the name is the module's now. The
// module is the dialog's copy (model/ModuleEdit.h): the edit applied renames the live module.
bool StoreModuleName(TPSModul& module, const QString& newName);
