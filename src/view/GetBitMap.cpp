// The representation chooser: which representations are listed for a caller's type code and
// group mask, their states and pictures, picture changes, user copies and the chosen result.
#include "view/GetBitMap.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <vector>

#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"

namespace {

// Under this code SymbolRowListed lists every row, and LoadTypeList lists type definitions in
// place of user copies; MoreBmpsBtnClick loads with it.
constexpr int kAllCode = 10000;
// The group bit that marks a special group; SymbolRowListed treats rows carrying it apart from the
// others.
constexpr uint32_t kSpecialGroup = 0x10000000;
constexpr char kNothingSelected[] = "Kein Eintrag ausgewählt";
constexpr char kTypeNotFound[] = "Typ %1 nicht gefunden";
constexpr char kEntryExists[] = "Dieser Eintrag existiert schon";
constexpr char kNoName[] = "Kein Name eingegeben";
constexpr char kBuiltinNotDeletable[] =
    "Standard-Definitionen können nicht gelöscht werden, nur selbst erstellte Einträge können "
    "gelöscht werden";
constexpr char kCurrent[] = "Aktuell";

// The kind is the first character of an entry text: "S" for a table row, "U" for a user copy, "X"
// for a type definition, as LoadTypeList builds them. An empty text gives a null QChar.
QChar entryKind(const QString& text) {
    return text.isEmpty() ? QChar() : text.at(0);
}

// The group mask of a user copy: the decimal number after its "U".
uint32_t copyMask(const QString& text) {
    // Example: "U12;Lampe;…" gives 12; a field that is no number gives 0.
    return static_cast<uint32_t>(GetField(1, text).mid(1).toULongLong());
}

// Example: 2 gives "2B:", the key of state 2's picture in an entry's text.
QString stateKey(int n) {
    return QString::number(n) + QStringLiteral("B:");
}

}  // namespace

// The checks run in order: kAllCode lists everything, an equal nonzero type code lists the row,
// and any nonzero code lists rows with type codes 9001..9999. Only then do the group masks decide,
// and a zero mask on either side lists nothing.
bool SymbolRowListed(const TZustInfoRec& row, int code, uint32_t mask) {
    if (code == kAllCode) return true;
    if (code != 0 && row.TypeCode != 0 && row.TypeCode == code) return true;
    if (code != 0 && row.TypeCode > 9000 && row.TypeCode < 10000) return true;
    const uint32_t g = row.GroupMask;
    if (mask == 0 || g == 0) return false;
    // A special row needs a shared bit beyond the special one. Row 0x10000004 is listed for mask
    // 0x1FFFFFFF, since 0x10000004 > 0x10000000, but not for 0x10000000 alone.
    if (g & kSpecialGroup) return (g & mask) > kSpecialGroup;
    // A mask below the special bit lists rows that share any bit with it; a larger mask needs all
    // of its bits in the row.
    if (mask < kSpecialGroup) return (g & mask) != 0;
    return (g & mask) == mask;
}

QString SymbolEntryText(const TZustInfoRec& row) {
    return QStringLiteral("S;") + row.DisplayName + u';' + BuildPictureInfo(row);
}

// Field 2 may read "code/count". Codes 1 and 2 have two states, code 20 takes its count after the
// slash, and any other code has none. Example: "20/3" reads the texts of keys "1:", "2:" and "3:",
// each cut at its first ">".
QStringList BaseTypeStates(const QString& descriptor) {
    QString code;
    QString count;
    if (!SplitAtChar(GetField(2, descriptor), u'/', code, count)) code = GetField(2, descriptor);
    int states = 0;
    if (code == QStringLiteral("1") || code == QStringLiteral("2"))
        states = 2;
    else if (code == QStringLiteral("20"))
        states = count.toInt();
    QStringList texts;
    for (int i = 1; i <= states; ++i)
        texts << GetKeyValue(QString::number(i) + u':', descriptor).section(u'>', 0, 0);
    return texts;
}

// ---- The dialog ----------------------------------------------------------------------------

TGetBitmapF::TGetBitmapF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetBitmapF"));
    setWindowTitle(QStringLiteral("Objektdarstellung auswählen"));
    setModal(true);

    TypPictLB = named(new QListWidget(this), "TypPictLB");
    TypPictLB->setMinimumSize(187, 200);
    auto* outer = new QFrame(this);
    outer->setFrameShape(QFrame::Panel);
    outer->setFrameShadow(QFrame::Raised);
    auto* inner = new QFrame(outer);
    inner->setFrameShape(QFrame::Panel);
    inner->setFrameShadow(QFrame::Sunken);
    Image = named(new TImage(inner), "Image");
    Image->setFixedSize(116, 116);
    Image->SetCenter(true);
    Image->SetProportional(true);
    (new QVBoxLayout(inner))->addWidget(Image, 0, Qt::AlignCenter);
    (new QVBoxLayout(outer))->addWidget(inner);
    ZustLB = named(new QListWidget(this), "ZustLB");
    auto button = [this](const char* name, const QString& caption) {
        auto* b = named(new QPushButton(caption, this), name);
        return b;
    };
    ChgBMP = button("ChgBMP", QStringLiteral("&Bild ändern"));
    ChgBMP->setToolTip(QStringLiteral("aktuelles Bitmap austauschen"));
    MoreBmpsBtn = button("MoreBmpsBtn", QStringLiteral("&Mehr anzeigen"));
    NewTypViewBtn = button("NewTypViewBtn", QStringLiteral("Darstellungstyp &kopieren"));
    NewTypViewBtn->setEnabled(false);
    DelTypViewBtn = button("DelTypViewBtn", QStringLiteral("Darstellungstyp &löschen"));
    DelTypViewBtn->setEnabled(false);
    DelTypViewBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    auto* closing = new TButtonRow(
        this,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OKBtn", &OKBtn},
         {QDialogButtonBox::RejectRole, QStringLiteral("&Abbruch"), "CancelBtn", &CancelBtn},
         {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn}},
        Qt::Vertical);
    OKBtn->setDefault(true);

    auto* middle = new QVBoxLayout;
    middle->addWidget(outer, 0, Qt::AlignHCenter);
    AddParts(middle, {new QLabel(QStringLiteral("Zustände"), this), {ZustLB, 1}});
    auto* right = Stack(new QVBoxLayout, {ChgBMP, MoreBmpsBtn, NewTypViewBtn, DelTypViewBtn,
                                          TPart::Room(0), closing});
    Stack(new QHBoxLayout(this), {{TypPictLB, 1}, middle, right});

    connect(TypPictLB, &QListWidget::itemClicked, this, [this] { TypPictLBClick(); });
    // Only row changes made while the list has the focus, such as arrow keys, run the click here;
    // FormShow sets the row and calls TypPictLBClick itself.
    connect(TypPictLB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && TypPictLB->hasFocus()) TypPictLBClick();
    });
    connect(ZustLB, &QListWidget::itemClicked, this, [this] { ZustLBClick(); });
    ConnectClicks(this, {{ChgBMP, &TGetBitmapF::ChgBMPClick},
                         {MoreBmpsBtn, &TGetBitmapF::MoreBmpsBtnClick},
                         {NewTypViewBtn, &TGetBitmapF::NewTypViewBtnClick},
                         {DelTypViewBtn, &TGetBitmapF::DelTypViewBtnClick},
                         {OKBtn, &TGetBitmapF::OKBtnClick},
                         {CancelBtn, &QDialog::reject},
                         {HelpBtn, &TGetBitmapF::HelpBtnClick}});
}

TGetBitmapF::~TGetBitmapF() = default;

// entries_ holds one object per row of TypPictLB, in the same order; a row outside it, such as -1,
// gives null.
std::shared_ptr<TStrObj> TGetBitmapF::entryObj(int row) const {
    return row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[row] : nullptr;
}

QString TGetBitmapF::EntryText(int row) const {
    const auto obj = entryObj(row);
    return obj ? obj->Text : QString();
}

// Rows and entries_ grow together here and shrink together in DelTypViewBtnClick, which keeps
// their indexes equal.
void TGetBitmapF::addEntry(const QString& caption, std::shared_ptr<TStrObj> obj) {
    TypPictLB->addItem(caption);
    entries_.push_back(std::move(obj));
}

// Rows come in this order: the current result (object kind 0), the listed table rows (kind 1),
// then user copies or, for kAllCode, type definitions (kind 2). AllGroups gathers the group masks
// of the listed table rows, and a new copy takes it as its mask.
void TGetBitmapF::LoadTypeList(int code, uint32_t mask) {
    AllGroups = 0;
    ListCode = static_cast<int16_t>(code);
    DelTypViewBtn->setEnabled(false);
    DelTypViewBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    TypPictLB->clear();
    entries_.clear();

    if (!ResultEntry.isEmpty())
        addEntry(QString::fromUtf8(kCurrent) + QStringLiteral(": ") + GetField(2, ResultEntry),
                 std::make_shared<TStrObj>(TStrObj{ResultEntry, 0}));
    for (const TZustInfoRec& row : ZustInfoTable) {
        if (row.TypeName.isEmpty() || !SymbolRowListed(row, code, mask)) continue;
        AllGroups |= row.GroupMask;
        addEntry(row.DisplayName, std::make_shared<TStrObj>(TStrObj{SymbolEntryText(row), 1}));
    }
    if (code != kAllCode) {
        for (int i = 0; i < PictureDefList.Count(); ++i) {
            const std::shared_ptr<TStrObj>& copy = PictureDefList.Objects(i);
            // A copy is listed only when its mask holds every bit of the request. Request 0x4
            // lists a copy of 0x6, but request 0x6 does not list one of 0x4; request 0 lists every
            // copy.
            if (!copy || (mask & copyMask(copy->Text)) != mask) continue;
            addEntry(GetField(2, copy->Text), copy);
        }
    } else {
        for (int i = 0; i < TypDefList.Count(); ++i) {
            const std::shared_ptr<TStrObj>& type = TypDefList.Objects(i);
            // Only type definitions of kind 2 that have an entry of the same name in TypDefBList
            // are listed, as "X;name;" followed by that entry's text.
            if (!type || type->Kind != 2) continue;
            const QString name = TypDefList.Strings(i);
            const int b = TypDefBList.IndexOf(name);
            if (b < 0 || !TypDefBList.Objects(b)) continue;
            addEntry(name,
                     std::make_shared<TStrObj>(TStrObj{
                         QStringLiteral("X;") + name + u';' + TypDefBList.Objects(b)->Text, 2}));
        }
    }
}

void TGetBitmapF::ClearTypeList() {
    MoreBmpsBtn->setEnabled(true);
    TypPictLB->clear();
    entries_.clear();
}

// A failing "R" picture just clears the image, while other references also show an error and give
// false. Any other load result leaves the image as it was.
bool TGetBitmapF::ShowPicture(const QString& ref) {
    QImage picture;
    const PictureLoad result = LoadPictureRef(ref, BmpDir, picture);
    bool ok = true;
    if (result == PictureLoad::Loaded) {
        Image->SetPicture(picture);
    } else if (result == PictureLoad::Failed) {
        Image->Clear();
        // Our own pictures are always there; a file may have gone or be damaged.
        if (!ref.startsWith(u'R')) {
            ShowErrorBox(PictureFileError(FindPictureFile(ref.mid(1), BmpDir)));
            ok = false;
        }
    }
    // The picture is stretched only when it is larger than the box. In the 116 × 116 box a 200 ×
    // 90 picture is stretched, kept proportional by the constructor's setting, and a 100 × 100 one
    // is not.
    const QSize size = Image->Picture().size();
    const bool fits = size.width() <= Image->width() && size.height() <= Image->height();
    Image->SetStretch(!fits);
    Image->SetTransparent(true);
    return ok;
}

void TGetBitmapF::TypPictLBClick() {
    const int row = TypPictLB->currentRow();
    const QString text = EntryText(row);
    if (row < 0 || text.isEmpty()) return;
    ZustLB->clear();
    NewTypViewBtn->setEnabled(false);
    DelTypViewBtn->setEnabled(false);
    DelTypViewBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    const QChar kind = entryKind(text);
    ChgBMP->setEnabled(kind != u'S');

    // Field 3 names the type. A base type gives its states from its descriptor and may be copied;
    // otherwise the type definition's keys "1Z:", "2Z:", … give the states up to the first empty
    // one, and only a user copy may be deleted.
    const QString typeName = GetField(3, text);
    const int base = BaseTypeList.IndexOf(typeName);
    if (base >= 0 && BaseTypeList.Objects(base)) {
        NewTypViewBtn->setEnabled(true);
        ZustLB->addItems(BaseTypeStates(BaseTypeList.Objects(base)->Text));
    } else {
        DelTypViewBtn->setEnabled(kind == u'U');
        const int t = TypDefList.IndexOf(typeName);
        if (t < 0 || !TypDefList.Objects(t)) {
            // An unknown type ends here with the state list empty and the old picture still shown.
            ShowErrorBox(QString::fromUtf8(kTypeNotFound).arg(typeName));
            return;
        }
        const QString info = TypDefList.Objects(t)->Text;
        for (int n = 1;; ++n) {
            const QString state = GetKeyValue(QString::number(n) + QStringLiteral("Z:"), info);
            if (state.isEmpty()) break;
            ZustLB->addItem(state);
        }
    }
    ShowPicture(GetKeyValue(stateKey(1), text));
    // Selecting the first state gives ChgBMPClick and ZustLBClick a row to work from.
    if (ZustLB->count() > 0 && ZustLB->currentRow() < 0) ZustLB->setCurrentRow(0);
}

void TGetBitmapF::ZustLBClick() {
    const int state = ZustLB->currentRow();
    if (state < 0) return;
    // Row r of the state list reads key "(r+1)B:" of the chosen entry, the numbering
    // TypPictLBClick uses for state 1.
    ShowPicture(GetKeyValue(stateKey(state + 1), EntryText(TypPictLB->currentRow())));
}

void TGetBitmapF::ChgBMPClick() {
    const int row = TypPictLB->currentRow();
    const std::shared_ptr<TStrObj> entry = entryObj(row);
    if (!entry || entryKind(entry->Text) == u'S') return;
    const std::optional<QString> ref = ChoosePictureRef(QString(), PictureFileNaming::FullPath);
    if (!ref) return;
    QString text = entry->Text;
    // The reference goes under the current state's key in a copy of the text. ChangePictureEntry
    // takes the new text, and ZustLBClick then shows the new picture.
    SetKeyValue(stateKey(ZustLB->currentRow() + 1), *ref, text);
    ChangePictureEntry(*entry, text);
    ZustLBClick();
}

void TGetBitmapF::NewTypViewBtnClick() {
    const int row = TypPictLB->currentRow();
    const QString source = EntryText(row);
    if (source.isEmpty()) return;
    QString name;
    // The prompt repeats until a non-blank name of 1 to 32 characters that no user copy has yet is
    // given; cancelling it ends without a copy.
    for (;;) {
        name.clear();
        if (!AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Name für Darstellungstyp:"),
                         name, 1, 32))
            return;
        name = name.trimmed();
        if (name.isEmpty()) {
            ShowErrorBox(QString::fromUtf8(kNoName));
            continue;
        }
        if (PictureDefList.IndexOf(name) >= 0) {
            ShowErrorBox(QString::fromUtf8(kEntryExists));
            continue;
        }
        break;
    }
    // The first two fields of the source are replaced by "U" with AllGroups and by the new name.
    // With AllGroups 12 and name "Kopie", "S;Lampe;rest" becomes "U12;Kopie;rest".
    const QString text = QStringLiteral("U") + QString::number(AllGroups) + u';' + name + u';' +
                         DropFirstField(DropFirstField(source));
    auto copy = std::make_shared<TStrObj>(TStrObj{text, 2});
    // The copy goes into PictureDefList and into this list, then becomes the selected last row and
    // is shown at once.
    AddPictureEntry(name, copy);
    addEntry(name, copy);
    TypPictLB->setCurrentRow(TypPictLB->count() - 1);
    TypPictLBClick();
}

void TGetBitmapF::DelTypViewBtnClick() {
    const int row = TypPictLB->currentRow();
    if (row < 0) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    if (entryKind(EntryText(row)) != u'U') {
        ShowErrorBox(QString::fromUtf8(kBuiltinNotDeletable));
        return;
    }
    Image->Clear();
    const int at = PictureDefList.IndexOf(TypPictLB->item(row)->text());
    DeletePictureEntry(at);
    // The row and its entries_ object are removed at the same index to keep the two in step.
    delete TypPictLB->takeItem(row);
    entries_.erase(entries_.begin() + row);
    ZustLB->clear();
}

void TGetBitmapF::OKBtnClick() {
    const int row = TypPictLB->currentRow();
    // The result is the entry text without its kind field; with no row selected it is empty.
    ResultEntry = row >= 0 ? DropFirstField(EntryText(row)) : QString();
    accept();
}

// This lists every table row and the type definitions, then disables the button until
// ClearTypeList enables it again. FormShow selects the first row when none is selected.
void TGetBitmapF::MoreBmpsBtnClick() {
    uint32_t mask = 0x0FFFFFFF;
    if (ListCode >= 1)
        mask = 0xFFFFFFFF;
    else if (AllGroups & kSpecialGroup)
        mask = 0x1FFFFFFF;
    LoadTypeList(kAllCode, mask);
    MoreBmpsBtn->setEnabled(false);
    FormShow();
}

void TGetBitmapF::FormShow() {
    if (TypPictLB->count() > 0 && TypPictLB->currentRow() < 0) {
        TypPictLB->setCurrentRow(0);
        TypPictLBClick();
    }
}

void TGetBitmapF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show that the program itself asks for selects a row; shows sent by the window
    // system are passed over.
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        FormShow();
    }
}

void TGetBitmapF::done(int result) {
    QDialog::done(result);
    // Clearing after QDialog::done keeps ResultEntry for the caller and enables "Mehr anzeigen"
    // again for the next use.
    ClearTypeList();
}

void TGetBitmapF::HelpBtnClick() {
    ShowHelpTopic(QStringLiteral("modu3s6d"));
}
