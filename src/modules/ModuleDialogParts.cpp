// What the channel dialogs of the device modules share: name check and store, the
// LAN-index box, symbols, the decimal address field and the module picture.
#include "modules/ModuleDialogParts.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "link/AddressLearning.h"
#include "model/Colors.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ModuleEdit.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "modules/ModuleTexts.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/GetBitMap.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"

namespace {
// The symbol chooser's window title; %1 takes the name field's text as shown, with blanks rather
// than underscores.
constexpr char kChooserCaption[] = "Objektdarstellung für %1 auswählen";
// An interface number above this base names a LAN unit: 1000 + n is LAN index n, so 1003 shows as
// index 3, and any number at or below 1000 shows as index 0.
constexpr int32_t kLanBase = 1000;
// The interface stored for LAN index 0. The address parser is also given it.
constexpr int32_t kLocalInterface = 4;

}  // namespace

// True while the field still shows the loaded code name in its displayed form, underscores as
// blanks. So "Licht_Flur" loaded and "Licht Flur" shown counts as unedited.
bool NameUnedited(const QString& fieldText, const QString& loadedName) {
    return fieldText == UnderscoresToBlanks(loadedName);
}

// An unedited field returns the loaded name exactly. An edited one has blanks turned into
// underscores, with trailing blanks dropped first when `trimmed` is set: "Lampe 2 " gives
// "Lampe_2".
QString CodeNameFromField(const QString& fieldText, const QString& loadedName, bool trimmed) {
    if (NameUnedited(fieldText, loadedName)) return loadedName;
    return BlanksToUnderscores(trimmed ? TrimTrailingBlanks(fieldText) : fieldText);
}

// Only WM_TEXTINPUTCHECK reports give text: a refused character and a name that is too long each
// get their message. Every other code gives an empty string, which clears the report.
QString InputReportText(int message, int code) {
    if (message != WM_TEXTINPUTCHECK) return QString();
    switch (code) {
        case kInputRefused:
            return QString::fromUtf8(kObjectNameCharsText);
        case kInputTooLong:
            return QString::fromUtf8(kNameTooLongText);
        default:
            return QString();
    }
}

// The checks run in order: blank field, character rule, duplicate name, macro line length. The
// first refusal shows its box, puts the focus back in the field and returns false.
bool CheckObjectName(TExtInpEdt* field, const TPSObj* current, const QString& loadedName,
                     const QString& invalidText) {
    // A field of only blanks is not refused. It gets back the loaded name in display form and
    // passes.
    if (TrimTrailingBlanks(field->text()).trimmed().isEmpty()) {
        field->setText(TrimTrailingBlanks(UnderscoresToBlanks(loadedName)));
        return true;
    }
    // An edited name obeys the rule as a whole: the field checks only what the user puts in, so a
    // name shown from an older project and then edited may still hold a character it refuses.
    if (!NameUnedited(field->text(), loadedName) &&
        CheckInputText(field->text(), field->Mode).kind != InputCheck::Accepted) {
        ShowErrorBox(invalidText);
        field->setFocus();
        return false;
    }
    // `current` is a module dialog's copy: the name is checked against the project as the
    // dialog's edit would leave it, where names its other channels gave up are free.
    const QString code = CodeNameFromField(field->text(), loadedName);
    const bool taken =
        current ? ObjectNameTakenBesides(*current, code) : ObjectList.IndexOf(code) >= 0;
    if (taken) {
        ShowErrorBox(QString::fromUtf8(kDuplicateObjectNameText));
        field->selectAll();
        field->setFocus();
        return false;
    }
    // The macros that name the object follow the rename, with the edit's other renames; a
    // longer name must not make one of their lines longer than the project file holds.
    const QString refusal =
        current ? ObjectRenameRefusal(*current, loadedName, code) : RenameRefusal(loadedName, code);
    if (!refusal.isEmpty()) {
        ShowErrorBox(refusal);
        field->selectAll();
        field->setFocus();
        return false;
    }
    return true;
}

// Parsing a lone "-" fails for every kind, so only the refusal text is kept; the address result is
// dropped.
QString AddressRefusalText(int kind) {
    // A lone "-" is an address of no kind; the parser names the kind's form in its refusal.
    QString refusal;
    ParseDeviceAddress(kind, kLocalInterface, QStringLiteral("-"), &refusal);
    return refusal;
}

// A field that yields an empty code name keeps the loaded name, so the object is never left
// without one.
QString StoreObjectCodeName(TPSObj& obj, const QString& fieldText, const QString& loadedName) {
    QString name = CodeNameFromField(fieldText, loadedName);
    if (name.isEmpty()) name = loadedName;
    // Into the copy: applying the edit carries a new name into the list and the program lines.
    obj.ObjName = name;
    return name;
}

// The limit is the module-name length, raised to the current name's length. A longer name that was
// loaded is then shown whole, not cut.
void ShowModuleName(QLineEdit* field, const QString& name) {
    field->setMaxLength(std::max<int>(kModuleNameLength, name.size()));
    field->setText(name);
}

// Fills entries 0 to MaxInterfaceIdx, so for these the entry's position equals its index number.
void FillLanIndexBox(QComboBox* box) {
    box->clear();
    for (int n = 0; n <= MaxInterfaceIdx; ++n) box->addItem(QString::number(n));
}

// An index outside the filled range is appended rather than dropped. Example: 1002 selects "2",
// and an index past MaxInterfaceIdx gets its own new entry.
void SelectLanIndex(QComboBox* box, int32_t dLtg) {
    const int number = dLtg <= kLanBase ? 0 : dLtg - kLanBase;
    const QString text = QString::number(number);
    int at = box->findText(text);
    if (at < 0) {
        box->addItem(text);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

// Position 0, or no selection (-1), means the local interface. Other positions are read from their
// text, so appended entries give their own number.
int LanIndexOf(const QComboBox* box) {
    return box->currentIndex() <= 0 ? 0 : box->currentText().toInt();
}

// The reverse of SelectLanIndex: index 0 gives 4, and index 2 gives 1002.
int32_t LanInterfaceOf(const QComboBox* box) {
    const int n = LanIndexOf(box);
    return n == 0 ? kLocalInterface : kLanBase + n;
}

// Learning needs an interface to listen on: the local one reachable or a LAN unit connected. It is
// also not allowed while execution runs and is not stopped.
bool AddressLearningAllowed() {
    const bool anInterface = LocalInterfaceReachable() || !ConnectedLanUnits().empty();
    return anInterface && !(ExecRunning && !ExecStopped);
}

// The symbol is the "1B:" key of the object's state info. Missing info, a missing key or a picture
// that fails to load all leave the image cleared.
void ShowObjectSymbol(const TPSObj& obj, TImage* image) {
    const QString ref = GetKeyValue(QStringLiteral("1B:"), obj.OZustInfo);
    if (obj.OZustInfo.isEmpty() || ref.isEmpty() || !LoadPictureCode(ref, image)) image->Clear();
}

// The chooser starts on the current symbol through an entry "O;name;info", with the name's blanks
// as underscores. Cancel or an empty result gives nullopt, and the object is left untouched.
std::optional<QString> AskObjectSymbol(QWidget* owner, const TPSObj& obj, const QString& nameField,
                                       std::optional<TSymbolList> list) {
    TGetBitmapF chooser(owner);
    if (!obj.OZustInfo.isEmpty())
        chooser.ResultEntry =
            QStringLiteral("O;") + BlanksToUnderscores(nameField) + u';' + obj.OZustInfo;
    if (list) chooser.LoadTypeList(list->TypeCode, list->GroupMask);
    chooser.setWindowTitle(QString::fromUtf8(kChooserCaption).arg(nameField));
    if (chooser.exec() == QDialog::Rejected || chooser.ResultEntry.isEmpty()) return std::nullopt;
    return chooser.ResultEntry;
}

// The entry's first field is dropped and the rest becomes the state info. The object's plan
// placements are then sized to the new picture.
void TakeChannelSymbol(TPSObj& obj, const QString& entry, TImage* image) {
    obj.OZustInfo = DropFirstField(entry);
    ShowObjectSymbol(obj, image);
    SizePlacementsToPicture(obj.Plan, GetKeyValue(QStringLiteral("1B:"), obj.OZustInfo));
}

// The object type is taken from the entry's "OZ:" key before the symbol. A cancelled chooser
// leaves `obj` unchanged and returns false.
bool ChooseObjectSymbol(QWidget* owner, TPSObj& obj, const QString& nameField, int typeCode,
                        uint32_t groupMask, TImage* image) {
    const std::optional<QString> entry =
        AskObjectSymbol(owner, obj, nameField, TSymbolList{typeCode, groupMask});
    if (!entry) return false;
    obj.ObjTypO = static_cast<int16_t>(GetKeyValue(QStringLiteral("OZ:"), *entry).toInt());
    TakeChannelSymbol(obj, *entry, image);
    return true;
}

// The type info is looked up from the first field of the state info. An empty lookup keeps the
// existing type info.
void TypeInfoFromSymbol(TPSObj& obj) {
    if (obj.OZustInfo.isEmpty()) return;
    const QString info = GetTypeInfo(GetField(1, obj.OZustInfo));
    if (!info.isEmpty()) obj.OTypInfo = info;
}

// Only the decimal form is accepted, on the local interface. A refusal is shown in a box and
// nullopt is returned.
std::optional<TDeviceAddress> AddressFromField(const QString& text) {
    QString refusal;
    std::optional<TDeviceAddress> address =
        ParseDeviceAddress(kAddrDecimal, kLocalInterface, text, &refusal);
    if (!address) ShowErrorBox(refusal);
    return address;
}

namespace {
// A fixed square that shows pictures of any size centred and scaled without distortion.
TImage* scaledImage(QWidget* parent, const char* name, int size) {
    auto* image = named(new TImage(parent), name);
    image->setFixedSize(size, size);
    image->SetCenter(true);
    image->SetStretch(true);
    image->SetProportional(true);
    return image;
}
}  // namespace

QLabel* MakeModuleTitle(QWidget* parent) {
    auto* title = named(new QLabel(parent), "BezLb");
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

TImage* MakeModulePicture(QWidget* parent) {
    return scaledImage(parent, "Image1", 96);
}

TImage* MakeSymbolImage(QWidget* parent) {
    return scaledImage(parent, "Image2", 48);
}

// Resource pictures are loaded by the resource name with "R" in front. A missing name or a failed
// load clears the image.
void LoadModulePicture(const TPSModul& module, TImage* image) {
    if (module.MResNam.isEmpty() || !LoadPictureCode(QStringLiteral("R") + module.MResNam, image))
        image->Clear();
}

// The lower and upper bounds each take their range from the caller. The handlers below keep "von"
// below "bis".
TBarPanel::TBarPanel(QWidget* parent, int fromMin, int fromMax, int toMin, int toMax)
    : QGroupBox(QStringLiteral("Balkendefinition"), parent) {
    ZVon = named(new QSpinBox(this), "ZVon");
    ZVon->setRange(fromMin, fromMax);
    ZBis = named(new QSpinBox(this), "ZBis");
    ZBis->setRange(toMin, toMax);
    GgeFarbCBox = named(new QComboBox(this), "GgeFarbCBox");
    for (const TBarColor& c : kBarColors) GgeFarbCBox->addItem(QString::fromUtf8(c.name));
    auto* grid = new QGridLayout(this);
    AddCaptionRow(grid, 0, QStringLiteral("von"), ZVon);
    AddCaptionRow(grid, 1, QStringLiteral("bis"), ZBis);
    AddCaptionRow(grid, 2, QStringLiteral("Farbe"), GgeFarbCBox);
    // ZVonChange and ZBisChange
    QObject::connect(ZVon, &QSpinBox::valueChanged, this, [this] {
        if (loading_ || ZVon->value() < ZBis->value()) return;
        MessageBeep(kBeepHand);
        loading_ = true;
        ZVon->setValue(ZBis->value() - 1);
        loading_ = false;
    });
    // The mirror of the handler above: with "von" at 20, entering 20 or less in "bis" gives 21.
    QObject::connect(ZBis, &QSpinBox::valueChanged, this, [this] {
        if (loading_ || ZBis->value() > ZVon->value()) return;
        MessageBeep(kBeepHand);
        loading_ = true;
        ZBis->setValue(ZVon->value() + 1);
        loading_ = false;
    });
}

// Loaded values are set under `loading_`, so stored bounds are shown as they are, even when "von"
// is not below "bis".
void TBarPanel::Load(const TPSObj& obj) {
    loading_ = true;
    ZVon->setValue(obj.GgeFrom);
    ZBis->setValue(obj.GgeTo);
    GgeFarbCBox->setCurrentIndex(obj.GgeCol);
    loading_ = false;
}

// Reads the texts the spin boxes show. If either is not a whole number it gives nullopt, so the
// caller can refuse it.
std::optional<std::pair<int, int>> TBarPanel::Bounds() const {
    bool okFrom = false, okTo = false;
    const int from = ZVon->text().trimmed().toInt(&okFrom);
    const int to = ZBis->text().trimmed().toInt(&okTo);
    if (!okFrom || !okTo) return std::nullopt;
    return std::make_pair(from, to);
}

// A copy of the object's fields as they stand when this is made: description, state info, view
// index, bar bounds and colour, and history.
TEditorFields::TEditorFields(const TPSObj& obj)
    : OBez(obj.OBez),
      OZustInfo(obj.OZustInfo),
      PnlViewIdx(obj.PnlViewIdx),
      RGBoxI(obj.RGBoxI),
      GgeFrom(obj.GgeFrom),
      GgeTo(obj.GgeTo),
      GgeCol(obj.GgeCol),
      Hist(obj.Hist) {}
