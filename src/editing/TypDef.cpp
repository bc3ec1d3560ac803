// The type definition dialog: user types taken out of TypDefList while it is open, their states
// ordered with the pictures kept in step, default pictures chosen and removed, and the types
// handed back when it closes.
#include "editing/TypDef.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "model/DefinitionEdits.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/ExtInpEdt.h"
#include "view/Extwin1.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"
#include "view/SortedList.h"

// Lets each list item carry its shared type object in its UserRole data, which objOf reads back.
Q_DECLARE_METATYPE(std::shared_ptr<TStrObj>)

namespace {

// Appended to the names of built-in types in the list; selectedTypeName chops exactly this text
// off again.
constexpr char kReserved[] = " - reserviert";
constexpr char kNoTypeSelected[] = "Kein Eintrag ausgewählt";
constexpr char kTypeExists[] = "Dieser Typ existiert schon";
constexpr char kBadName[] = "Ungültiges Zeichen eingegeben";
constexpr int kTypDefNameLength = 64;
constexpr int kStateLength = 32;
constexpr int kInputKindUmlauts = 3;      // letters, digits, umlauts and "ß", no blanks
constexpr unsigned char kUmlautMode = 2;  // the same rule as a character mode of the input
// Kind of the types this dialog may change; only items of this kind are handed back by FormClose.
constexpr uint8_t kUserType = 2;

// Names the editors offer as types of their own: a user type must not take them.
constexpr const char* kProgramTypeNames[] = {"Zahl",
                                             "Zeichen",
                                             "Knopf",
                                             "Makro",
                                             "Dimmer",
                                             "AnalogOut",
                                             "AnalogIn",
                                             "TempSensor",
                                             "Feuchtesensor",
                                             "Lichtsensor",
                                             "Windsensor",
                                             "Regenmenge",
                                             "TQW25k-Raumregler",
                                             "Datum",
                                             "Uhr",
                                             "Zeit"};

// key(3, "Z:") gives "3Z:", the key of the third state in a type's text; with "B:" it gives the
// key of that state's picture.
QString key(int n, const char* suffix) {
    return QString::number(n) + QString::fromLatin1(suffix);
}

// A null item, or one without such data, gives a null pointer.
std::shared_ptr<TStrObj> objOf(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).value<std::shared_ptr<TStrObj>>() : nullptr;
}

// A name as the user may type it into the input dialog (which refuses the rest as typed).
bool acceptableName(const QString& name, int maxLen) {
    // The length is counted in characters; then CheckInputText must accept the text under
    // kUmlautMode.
    return name.size() <= maxLen && CheckInputText(name, kUmlautMode).kind == InputCheck::Accepted;
}

}  // namespace

// Three renames through the placeholder "$$" keep the two keys from merging: swapping 1 and 2
// turns ";1B:" into ";$$B:", then ";2B:" into ";1B:", then ";$$B:" into ";2B:". The leading ";"
// and trailing "B:" are why ";11B:" is never matched for 1.
QString SwapPictureKeys(const QString& pictures, int a, int b) {
    auto rename = [](QString& text, const QString& from, const QString& to) {
        text.replace(u';' + from + QStringLiteral("B:"), u';' + to + QStringLiteral("B:"));
    };
    QString text = pictures;
    rename(text, QString::number(a), QStringLiteral("$$"));
    rename(text, QString::number(b), QString::number(a));
    rename(text, QStringLiteral("$$"), QString::number(b));
    return text;
}

// Example: "Rollo" with the states "auf" and "zu" gives "Rollo;1Z:auf;2Z:zu".
QString StateString(const QString& typeName, const QStringList& states) {
    QString text = typeName;
    for (int i = 0; i < states.size(); ++i) text += u';' + key(i + 1, "Z:") + states.at(i);
    return text;
}

// Checked in order: the program's own names, then TypDefList, then the dialog's list texts, which
// for built-in types carry the reserved suffix.
bool TypeNameReserved(const QString& name, const QStringList& listed) {
    for (const char* reserved : kProgramTypeNames)
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return true;
    if (TypDefList.IndexOf(name) >= 0) return true;
    for (const QString& l : listed)
        if (SameListKey(l, name)) return true;
    return false;
}

// ---- Creation ------------------------------------------------------------------------------

TTypDefF::TTypDefF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TypDefF"));
    setWindowTitle(QStringLiteral("Typendefinition"));
    setModal(true);

    TypBox = named(new QListWidget(this), "TypBox");
    auto button = [this](QWidget* parent, const char* name, const QString& caption,
                         const QString& hint) {
        auto* b = named(new QPushButton(caption, parent), name);
        if (!hint.isEmpty()) b->setToolTip(hint);
        return b;
    };
    NeuTypBtn = button(this, "NeuTypBtn", QStringLiteral("&Neu"),
                       QStringLiteral("Einen neuen Objekttyp erstellen"));
    DelTypBtn = button(this, "DelTypBtn", QStringLiteral("&Löschen"),
                       QStringLiteral("Markierten Objekttyp löschen"));
    DelTypBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    TypZustLB = named(new TExtListBox(this), "TypZustLB");
    TypZustLB->SetAutoDrag(false);
    ZustPnl = named(new QWidget(this), "ZustPnl");
    NeuZustBtn =
        button(ZustPnl, "NeuZustBtn", QStringLiteral("N&eu"),
               QStringLiteral("Einen neuen Zustand für den aktuellen Objekttyp erstellen"));
    DltZustBtn = button(ZustPnl, "DltZustBtn", QStringLiteral("Lö&schen"),
                        QStringLiteral("Den markierten Zustand löschen"));
    DltZustBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    ZustUpBtn = named(new QToolButton(ZustPnl), "ZustUpBtn");
    ZustUpBtn->setArrowType(Qt::UpArrow);
    ZustUpBtn->setToolTip(QStringLiteral("Zustand hochschieben"));
    ZustDownBtn = named(new QToolButton(ZustPnl), "ZustDownBtn");
    ZustDownBtn->setArrowType(Qt::DownArrow);
    ZustDownBtn->setToolTip(QStringLiteral("Zustand runterschieben"));
    ZustBitBtn = button(this, "ZustBitBtn", QStringLiteral("&Bildsymbol"),
                        QStringLiteral("Das Standard-Bitmap für den markierten Zustand bestimmen"));
    // The picture buttons start disabled; TypZustLBClick enables them only for a selected state of
    // a user type.
    ZustBitBtn->setEnabled(false);
    ZustBitDelBtn = button(this, "ZustBitDelBtn", QStringLiteral("En&tfernen"), QString());
    ZustBitDelBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    ZustBitDelBtn->setEnabled(false);
    auto* imPanel = new QFrame(this);
    imPanel->setFrameShape(QFrame::Box);
    imPanel->setToolTip(QStringLiteral(
        "Dieses Bitmap zeigt im Ausführungsfenster den aktuellen Objektzustand. Bei der "
        "Objektdefinition können wahlweise andere Bitmaps festgelegt werden."));
    TypIm = named(new TImage(imPanel), "TypIm");
    TypIm->setFixedSize(80, 80);
    TypIm->SetCenter(true);
    (new QVBoxLayout(imPanel))->addWidget(TypIm, 0, Qt::AlignCenter);
    BitmapFileLb = named(new QLabel(this), "BitmapFileLb");
    BitmapFileLb->setMinimumWidth(160);
    // The row holds only OKBtn; closing with it ends in done, which hands the types back.
    auto* bottom = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("&Schließen"), "OKBtn", &OKBtn}});
    OKBtn->setDefault(true);

    auto* zust = new QGridLayout(ZustPnl);
    zust->setContentsMargins(0, 0, 0, 0);
    zust->addWidget(NeuZustBtn, 0, 0);
    zust->addWidget(DltZustBtn, 1, 0);
    zust->addWidget(ZustUpBtn, 0, 1);
    zust->addWidget(ZustDownBtn, 1, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Typen"), this), 0, 0, 1, 2);
    grid->addWidget(TypBox, 1, 0, 1, 2);
    grid->addWidget(NeuTypBtn, 2, 0);
    grid->addWidget(DelTypBtn, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Zustände"), this), 0, 2);
    grid->addWidget(TypZustLB, 1, 2);
    grid->addWidget(ZustPnl, 2, 2);
    auto* pic = new QVBoxLayout;
    pic->addWidget(imPanel, 0, Qt::AlignHCenter);
    pic->addWidget(BitmapFileLb);
    pic->addWidget(ZustBitBtn);
    pic->addWidget(ZustBitDelBtn);
    pic->addStretch();
    grid->addLayout(pic, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(bottom);

    // itemClicked fires only on user clicks, not on setCurrentRow in code, so each code path that
    // changes the row calls TypBoxClick or TypZustLBClick itself.
    connect(TypBox, &QListWidget::itemClicked, this, [this] { TypBoxClick(); });
    connect(TypZustLB, &QListWidget::itemClicked, this, [this] { TypZustLBClick(); });
    connect(NeuTypBtn, &QPushButton::clicked, this, &TTypDefF::NeuTypBtnClick);
    connect(DelTypBtn, &QPushButton::clicked, this, &TTypDefF::DelTypBtnClick);
    connect(NeuZustBtn, &QPushButton::clicked, this, &TTypDefF::NeuZustBtnClick);
    connect(DltZustBtn, &QPushButton::clicked, this, &TTypDefF::DltZustBtnClick);
    connect(ZustUpBtn, &QToolButton::clicked, this, &TTypDefF::ZustUpBtnClick);
    connect(ZustDownBtn, &QToolButton::clicked, this, &TTypDefF::ZustDownBtnClick);
    connect(ZustBitBtn, &QPushButton::clicked, this, &TTypDefF::ZustBitBtnClick);
    connect(ZustBitDelBtn, &QPushButton::clicked, this, &TTypDefF::ZustBitDelBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    // 1. The user types move into the dialog's list; the built-in ones stay where they are.
    for (int i = TypDefList.Count() - 1; i >= 0; --i) {
        // Every entry gets an item holding its shared object; only kind kUserType shows the bare
        // name, and a null object is shown as reserved.
        const std::shared_ptr<TStrObj> type = TypDefList.Objects(i);
        const QString name = TypDefList.Strings(i);
        auto* item = new QListWidgetItem;
        item->setData(Qt::UserRole, QVariant::fromValue(type));
        if (type && type->Kind == kUserType)
            item->setText(name);
        else
            item->setText(name + QString::fromLatin1(kReserved));
        TypBox->addItem(item);
    }
    // Runs after the items hold their objects, so the user types stay alive through the items'
    // shared pointers while they are out of TypDefList.
    TakeUserTypesOut();
    SortListItems(TypBox);
    // 2. The first type shown.
    if (TypBox->count() > 0) {
        // setCurrentRow fires no click, so TypBoxClick is called to fill the states.
        TypBox->setCurrentRow(0);
        TypBoxClick();
    }
}

TTypDefF::~TTypDefF() {
    // Hands the types back also when the dialog is destroyed without done; handedBack_ makes the
    // second call after done do nothing.
    FormClose();
}

void TTypDefF::done(int result) {
    // done is reached by accept, reject and Escape alike, so every way of closing hands the types
    // back before the dialog ends.
    FormClose();
    QDialog::done(result);
}

void TTypDefF::FormClose() {
    // Guards against handing the types back twice, from done and then from the destructor.
    if (handedBack_) return;
    handedBack_ = true;
    std::vector<TTypeRow> types;
    for (int i = 0; i < TypBox->count(); ++i) {
        const std::shared_ptr<TStrObj> type = objOf(TypBox->item(i));
        // For user types the item text is the bare name, since they never get the reserved suffix;
        // built-in types are skipped because they never left TypDefList.
        if (type && type->Kind == kUserType) types.emplace_back(TypBox->item(i)->text(), type);
    }
    GiveUserTypesBack(types);
}

// ---- Selection -----------------------------------------------------------------------------

std::shared_ptr<TStrObj> TTypDefF::selectedType() const {
    const QListWidgetItem* item = TypBox->currentItem();
    // An item can be current without being selected; then no type counts as selected and the
    // buttons treat it as none.
    return item && item->isSelected() ? objOf(item) : nullptr;
}

QString TTypDefF::selectedTypeName() const {
    const QListWidgetItem* item = TypBox->currentItem();
    // Unlike selectedType this does not ask whether the current item is selected.
    if (!item) return {};
    QString name = item->text();
    if (name.endsWith(QLatin1String(kReserved))) name.chop(static_cast<int>(strlen(kReserved)));
    return name;
}

bool TTypDefF::selectedIsUserType() const {
    const std::shared_ptr<TStrObj> type = selectedType();
    return type && type->Kind == kUserType;
}

void TTypDefF::clearPicture() {
    TypIm->Clear();
    BitmapFileLb->clear();
    ZustBitDelBtn->setEnabled(false);
}

void TTypDefF::TypBoxClick() {
    // States and picture are reset first; with no selected type it returns with both empty.
    TypZustLB->clear();
    clearPicture();
    ZustBitBtn->setEnabled(false);
    const std::shared_ptr<TStrObj> type = selectedType();
    if (!type) return;
    const bool user = type->Kind == kUserType;
    ZustPnl->setVisible(user);
    DelTypBtn->setEnabled(user);
    // Reads "1Z:", "2Z:" ... from the type's text until the first empty value, so states are
    // listed in their numbered order.
    for (int n = 1;; ++n) {
        const QString state = GetKeyValue(key(n, "Z:"), type->Text);
        if (state.isEmpty()) break;
        TypZustLB->addItem(state);
    }
    if (TypZustLB->count() > 0) {
        TypZustLB->setCurrentRow(0);
        TypZustLBClick();
    }
}

void TTypDefF::TypZustLBClick() {
    clearPicture();
    const int row = TypZustLB->currentRow();
    if (row < 0) return;
    // Built-in types show their pictures but never change.
    const bool user = selectedIsUserType();
    // Pictures live apart from the type object, in TypDefBList under the type's name; the row + 1
    // gives the state's "B:" key.
    const int b = TypDefBList.IndexOf(selectedTypeName());
    if (b >= 0 && TypDefBList.Objects(b)) {
        const QString ref = GetKeyValue(key(row + 1, "B:"), TypDefBList.Objects(b)->Text);
        // An empty reference means the state has no picture; clearPicture already left the delete
        // button disabled.
        if (!ref.isEmpty()) {
            LoadPictureCode(ref, TypIm);
            ZustBitDelBtn->setEnabled(user);
            ShowPictureFileName(BitmapFileLb, ref);
        }
    }
    // Enabled even when the state has no picture yet, so a user type's state can get one.
    ZustBitBtn->setEnabled(user);
}

// Rebuilds the whole state text from the list in display order, so after any add, delete or move
// the "Z:" numbers match the rows again.
void TTypDefF::StoreStateString() {
    const std::shared_ptr<TStrObj> type = selectedType();
    if (!type) return;
    QStringList states;
    for (int i = 0; i < TypZustLB->count(); ++i) states << TypZustLB->item(i)->text();
    type->Text = StateString(TypBox->currentItem()->text(), states);
}

// ---- Types ---------------------------------------------------------------------------------

void TTypDefF::NeuTypBtnClick() {
    // State list and picture are cleared before asking; a cancelled or blank answer returns with
    // them empty.
    TypZustLB->clear();
    clearPicture();
    QString name;
    if (!AskUserText(QStringLiteral("Neuer Typ"), QStringLiteral("Bezeichnung"), name,
                     kInputKindUmlauts, kTypDefNameLength))
        return;
    name = name.trimmed();
    // A name of blanks only counts as no answer.
    if (name.isEmpty()) return;
    // The input dialog limits typing; this checks the trimmed result once more.
    if (!acceptableName(name, kTypDefNameLength)) {
        ShowErrorBox(QString::fromUtf8(kBadName));
        return;
    }
    QStringList listed;
    for (int i = 0; i < TypBox->count(); ++i) listed << TypBox->item(i)->text();
    if (TypeNameReserved(name, listed)) {
        ShowErrorBox(QString::fromUtf8(kTypeExists));
        return;
    }
    auto* item = new QListWidgetItem(name);
    // The new type's text is only its name: it has no states until StoreStateString writes them.
    item->setData(Qt::UserRole,
                  QVariant::fromValue(std::make_shared<TStrObj>(TStrObj{name, kUserType})));
    TypBox->addItem(item);
    // Sorting moves the item; setCurrentItem follows the item itself rather than a row number.
    SortListItems(TypBox);
    TypBox->setCurrentItem(item);
    ZustPnl->show();
    DelTypBtn->setEnabled(true);
    TypZustLB->clear();
}

void TTypDefF::DelTypBtnClick() {
    const std::shared_ptr<TStrObj> type = selectedType();
    if (!type) {
        ShowErrorBox(QString::fromUtf8(kNoTypeSelected));
        return;
    }
    // Built-in types are left as they are, without a message.
    if (type->Kind != kUserType) return;
    // The type's pictures are removed under its name while the item still gives that name.
    DeleteTypePictures(selectedTypeName());
    const int row = TypBox->currentRow();
    // takeItem hands the item over to the caller; deleting it also drops its copy of the shared
    // type object.
    delete TypBox->takeItem(row);
    clearPicture();
    TypZustLB->clear();
    if (TypBox->count() > 0) {
        // Keeps the selection near the deleted row: deleting row 4 of 5 selects the new last row
        // 3, deleting row 1 selects the row that moved up into it.
        TypBox->setCurrentRow(std::min(row, TypBox->count() - 1));
        TypBoxClick();
    }
}

// ---- States --------------------------------------------------------------------------------

void TTypDefF::NeuZustBtnClick() {
    if (!selectedType()) {
        ShowErrorBox(QString::fromUtf8(kNoTypeSelected));
        return;
    }
    // Built-in types never change; their state buttons are hidden.
    if (!selectedIsUserType()) return;
    QString state;
    if (AskUserText(QStringLiteral("Neuer Zustand:"), QStringLiteral("Bezeichnung"), state,
                    kInputKindUmlauts, kStateLength)) {
        state = state.trimmed();
        // Nothing is added for an empty answer, but a refused name returns before the state text
        // is stored.
        if (!state.isEmpty() && !acceptableName(state, kStateLength)) {
            ShowErrorBox(QString::fromUtf8(kBadName));
            return;
        }
        if (!state.isEmpty()) TypZustLB->addItem(state);
    }
    // Also runs after a cancelled answer; the list is unchanged then, so the rewritten text is the
    // same.
    StoreStateString();
}

void TTypDefF::DltZustBtnClick() {
    const int row = TypZustLB->currentRow();
    if (row < 0 || !TypZustLB->currentItem()->isSelected()) {
        ShowErrorBox(QString::fromUtf8(kNoTypeSelected));
        return;
    }
    if (!selectedIsUserType()) return;
    delete TypZustLB->takeItem(row);
    // StoreStateString numbers the remaining states 1 to n again.
    StoreStateString();
}

// from and to are rows; the pictures are swapped first under state numbers from + 1 and to + 1, so
// moving row 2 up to row 1 swaps the keys "3B:" and "2B:".
void TTypDefF::moveState(int from, int to) {
    if (!selectedIsUserType()) return;
    const QString typeName = selectedTypeName();
    const int b = TypDefBList.IndexOf(typeName);
    if (b >= 0 && TypDefBList.Objects(b))
        SetTypePicturesText(typeName,
                            SwapPictureKeys(TypDefBList.Objects(b)->Text, from + 1, to + 1));
    QListWidgetItem* item = TypZustLB->takeItem(from);
    TypZustLB->insertItem(to, item);
    TypZustLB->setCurrentRow(to);
    // Reloads the picture of the moved state, which now reads the swapped key.
    TypZustLBClick();
    StoreStateString();
}

void TTypDefF::ZustUpBtnClick() {
    const int p = TypZustLB->currentRow();
    // The top row cannot move up.
    if (p > 0) moveState(p, p - 1);
}

void TTypDefF::ZustDownBtnClick() {
    const int p = TypZustLB->currentRow();
    // The last row cannot move down.
    if (p >= 0 && p < TypZustLB->count() - 1) moveState(p, p + 1);
}

// ---- Pictures ------------------------------------------------------------------------------

void TTypDefF::ZustBitBtnClick() {
    const int row = TypZustLB->currentRow();
    if (row < 0 || !selectedIsUserType()) return;
    const QString typeName = selectedTypeName();
    const QString stateKey = key(row + 1, "B:");
    const int b = TypDefBList.IndexOf(typeName);
    // ChoosePictureRef starts from the stored value without its first character; a type without
    // picture entry starts from the empty text.
    const QString current = b >= 0 && TypDefBList.Objects(b)
                                ? GetKeyValue(stateKey, TypDefBList.Objects(b)->Text).mid(1)
                                : QString();
    const std::optional<QString> ref =
        ChoosePictureRef(current, PictureFileNaming::BareBmpInBmpDir);
    // A cancelled choice changes nothing.
    if (!ref) return;
    SetTypeStatePicture(typeName, stateKey, *ref);
    // Shows the new picture and its file name at once.
    TypZustLBClick();
}

void TTypDefF::ZustBitDelBtnClick() {
    const int row = TypZustLB->currentRow();
    const QString typeName = selectedTypeName();
    const int b = TypDefBList.IndexOf(typeName);
    // Nothing happens unless a state row is current, the type has a picture entry and it is a user
    // type.
    if (row < 0 || b < 0 || !TypDefBList.Objects(b) || !selectedIsUserType()) return;
    DeleteTypeStatePicture(typeName, key(row + 1, "B:"));
    clearPicture();
}

void TypeDefinitionModal(QWidget* owner) {
    // Opened on the stack; exec returns after done has handed the types back.
    TTypDefF dialog(owner);
    dialog.exec();
}
