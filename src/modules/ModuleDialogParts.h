// What the sensor, weather and infrared dialogs share beyond ModuleDialogs.h (name check, LAN
// index, status texts): the store of a channel object's code name, the object's symbol, the
// decimal address field, the module picture and the bar panel.
#pragma once

#include <QGroupBox>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "modules/ModuleDialogs.h"

class QComboBox;
class QWidget;
class TExtInpEdt;
class TImage;

// The wording of a name that breaks the character rule in the disconnector's dialog.
inline constexpr char kInvalidObjectNameChar[] = "Ungültiges Zeichen für Objektname";

// The code name from a name field (blanks as "_", trailing blanks cut) stored into the object and
// its `ObjectList` key; references in macros follow a changed name. A blank field keeps the
// loaded name. Returns the code name the object has now.
QString StoreObjectCodeName(TPSObj& obj, const QString& fieldText, const QString& loadedName);

// The "1B:" picture of the object's representation in `image`; cleared when it has none.
void ShowObjectSymbol(const TPSObj& obj, TImage* image);
// The representation chooser for the object (name from its name field, list by type code and
// group mask): on a choice, `ObjTypO`, `OZustInfo`, the picture in `image` and the size of every
// placement. True when something was chosen.
bool ChooseObjectSymbol(QWidget* owner, TPSObj& obj, const QString& nameField, int typeCode,
                        uint32_t groupMask, TImage* image);
// `OTypInfo` from the first field of a non-empty `OZustInfo` (a type unknown keeps it).
void TypeInfoFromSymbol(TPSObj& obj);

// A decimal address field (kind 2, interface 4): a blank text is the empty address; a text that
// is not a whole number from 4 to 65535 gives its box and no value (the device keeps its address).
std::optional<TDeviceAddress> AddressFromField(const QString& text);

// The module's picture (its JPEG resource `MResNam`) in `image`.
void LoadModulePicture(const TPSModul& module, TImage* image);

// "Balkendefinition": the bar's bounds ("von" `ZVon`, "bis" `ZBis`) and colour (`GgeFarbCBox`,
// the twelve bar colours). A lower bound at or above the upper one beeps and is set to the upper
// one - 1; an upper bound at or below the lower one likewise to the lower one + 1. Bounds set by
// code are not corrected.
class QSpinBox;
class TBarPanel : public QGroupBox {
public:
    TBarPanel(QWidget* parent, int fromMin, int fromMax, int toMin, int toMax);
    QSpinBox* ZVon;
    QSpinBox* ZBis;
    QComboBox* GgeFarbCBox;
    // Shows the object's bounds and colour.
    void Load(const TPSObj& obj);
    // The bounds when both texts are whole numbers.
    std::optional<std::pair<int, int>> Bounds() const;

private:
    bool loading_ = false;
};
