// What the module dialogs of senders, sensors and infrared devices share: the check and store of
// a channel object's code name, the status texts of the name field, the LAN-index box, the
// object's symbol, the decimal address field and the module picture.
#pragma once

#include <QGroupBox>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "model/ModuleEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TExtInpEdt;
class TImage;

// The box of a name that breaks the character rule.
inline constexpr char kInvalidObjectNameText[] =
    "Der Objektname ist ungültig - Es sind nur Buchstaben (ohne Sonderzeichen), Zahlen und "
    "Leerzeichen erlaubt.\nDas erste Zeichen muss ein Buchstabe sein.";
inline constexpr const char* kDuplicateObjectNameText = kObjectNameTakenText;
// The status texts of a name field that refused a character or is full.
inline constexpr char kObjectNameCharsText[] =
    "Objektnamen können aus Buchstaben (ohne landesspezifische Sonderzeichen), Zahlen und "
    "Leerzeichen bestehen";
inline constexpr char kNameTooLongText[] = "maxinmale Anzahl Zeichen erreicht";

// The status-bar text of a name field's report (message WM_TEXTINPUTCHECK, its lParam); the
// empty text clears the bar.
QString InputReportText(int message, int lParam);

// True while a name field shows the code name `loadedName` as the dialog put it there ("_" as
// blanks). A name the user did not edit is kept as loaded, even one the field's rules would not
// let a user type (from an older project: "Tür_Melder1", "Licht-Flur", a trailing "_", more than
// 32 characters); the object and a module named after it keep their names.
bool NameUnedited(const QString& fieldText, const QString& loadedName);
// The code name a name field stands for: the loaded one while unedited, else the text with blanks
// as "_" (trailing blanks cut when `trimmed`).
QString CodeNameFromField(const QString& fieldText, const QString& loadedName, bool trimmed = true);

// The name field of a channel object when it is left or before the channel is stored:
// - the loaded name, unedited: passes the character rule (see `NameUnedited`);
// - a name that breaks the field's rule: `invalidText` (error box), false;
// - an empty field is refilled with the loaded name (blanks for "_", trailing blanks cut), true;
// - the name of another object in the project as the dialog's edit would leave it (a name
//   another channel gave up is free, one it took is taken): "Es gibt schon ein Objekt mit diesem
//   Namen", the text selected, false;
// - a name that, with the edit's other renames, makes a macro line too long: that refusal, false.
// On false the field has the focus again.
bool CheckObjectName(TExtInpEdt* field, const TPSObj* current, const QString& loadedName,
                     const QString& invalidText = QString::fromUtf8(kInvalidObjectNameText));

// The code name from a name field (`CodeNameFromField`) stored into the dialog's copy of the
// object; applying the edit makes the key and the macros follow. A blank field keeps the loaded
// name. Returns the code name the copy has now.
QString StoreObjectCodeName(TPSObj& obj, const QString& fieldText, const QString& loadedName);

// Shows a module name in its field, which limits what is typed to `kModuleNameLength`
// characters; a longer name from an older project is shown whole, not cut.
void ShowModuleName(QLineEdit* field, const QString& name);

// The LAN-index box: the entries 0 to `MaxInterfaceIdx`.
void FillLanIndexBox(QComboBox* box);
// Selects the entry of an interface index: 0 for the local unit (at most 1000), else
// `dLtg` - 1000; a number the box does not list is added, so that storing keeps it.
void SelectLanIndex(QComboBox* box, int32_t dLtg);
// The interface index of the box's choice: 1000 + the number, or 4 for the first entry.
int32_t LanInterfaceOf(const QComboBox* box);
// The chosen unit number (0 the local central unit).
int LanIndexOf(const QComboBox* box);

// True when an address can be learned now: an interface is open or can be probed between runs
// (USB, serial) or a LAN unit is connected, and no run is active unstopped (the wait would take
// the run's telegrams).
bool AddressLearningAllowed();

// What the object editor can change of a channel object that a module dialog also shows. A dialog
// takes these before it opens the editor and afterwards refreshes only the controls whose field the
// editor changed: every other entry stays as the user left it, stored or not.
struct TEditorFields {
    QString OBez;
    QString OZustInfo;
    uint16_t PnlViewIdx = 0;
    int16_t RGBoxI = 0;
    int32_t GgeFrom = 0;
    int32_t GgeTo = 0;
    int16_t GgeCol = 0;
    bool Hist = false;
    explicit TEditorFields(const TPSObj& obj);
};

// The "1B:" picture of the object's representation in `image`; cleared when it has none.
void ShowObjectSymbol(const TPSObj& obj, TImage* image);
// The representations a chooser lists: those of a type code within a group mask.
struct TSymbolList {
    int TypeCode;
    uint32_t GroupMask;
};
// The representation chooser for the object, titled with its name field and listing `list` when
// given: the entry chosen, none when the chooser was cancelled or left without a choice.
std::optional<QString> AskObjectSymbol(QWidget* owner, const TPSObj& obj, const QString& nameField,
                                       std::optional<TSymbolList> list);
// The entry chosen for an actor's or sender's channel: `OZustInfo`, its "1B:" picture in `image`
// and, where that picture loads, its size as the size of every placement.
void TakeChannelSymbol(TPSObj& obj, const QString& entry, TImage* image);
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

// The words with which the address parser refuses a text that is no address of `kind` (the dialogs
// refuse an emptied address field with them too).
QString AddressRefusalText(int kind);

// The module's picture (its JPEG resource `MResNam`) in `image`.
void LoadModulePicture(const TPSModul& module, TImage* image);

// The controls of a module dialog's head and of an object's symbol, named "BezLb", "Image1" and
// "Image2": the module's description in a larger bold centred font, its picture (96 x 96) and the
// object's symbol (48 x 48), both scaled down to fit and centred.
QLabel* MakeModuleTitle(QWidget* parent);
TImage* MakeModulePicture(QWidget* parent);
TImage* MakeSymbolImage(QWidget* parent);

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
