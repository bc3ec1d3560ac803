// The one way the windows change the installation's definitions (model/GlobalDefs: the user's
// object types, their pictures and the LAN central units). The definitions file is written whole
// at every close, so these edits mark nothing; no window observes these lists.
#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "model/Items.h"

class TSimpleClient;

// A row of `TypDefList` or `TypDefBList`: the type's name and its string.
using TTypeRow = std::pair<QString, std::shared_ptr<TStrObj>>;

// The user's own types (kind 2) taken out of `TypDefList` while the type dialog holds them, and
// given back to it when the dialog closes; the built-in types stay where they are.
void TakeUserTypesOut();
void GiveUserTypesBack(const std::vector<TTypeRow>& types);
// A type of a new appliance module, registered once: a second module of the type adds no second
// definition or pictures.
void RegisterApplianceType(const QString& typeName, const QString& typeInfo,
                           const QString& pictureInfo);

// The pictures of a type in `TypDefBList`: the whole entry gone; the text of an entry that is
// there replaced (no entry: nothing happens); the picture of one state (`stateKey`, "nB:") set,
// the entry made when there is none; and that picture taken out, the entry with it once it holds
// no picture.
void DeleteTypePictures(const QString& typeName);
void SetTypePicturesText(const QString& typeName, const QString& text);
void SetTypeStatePicture(const QString& typeName, const QString& stateKey, const QString& ref);
void DeleteTypeStatePicture(const QString& typeName, const QString& stateKey);

// `WLIFList` becomes `units`, in their order, as the interface dialog lists them.
void SetLanUnits(const std::vector<std::pair<QString, std::shared_ptr<TSimpleClient>>>& units);
