// The infrared device module dialog: keys with their codes and pictures, the assigned
// transceivers, and a key's code learnt from a transceiver through the infrared learning.
#include "modules/IRModul.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "link/IRLearning.h"
#include "link/IRModuleList.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleTexts.h"
#include "modules/SelPicture.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/IRTrans.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"
#include "view/RadioGroup.h"
#include "view/StorableText.h"

namespace {

// Filled by RcvCodeBtnClick with the entry built from the received name and address; it is asked
// only when that address is listed neither in the settings' transceivers nor in the device's
// `DZInfo`.
constexpr char kUnknownTransceiver[] = "Unbekannte Infrarot-Schnittstelle %1 übernehmen?";
// "&Schließen" is the only way out and it stores: Escape and the close box close as it does, so a
// key code learnt from a transceiver is never dropped without a word.
constexpr TModuleDialogForm kIRModulForm = {"IRModulF", "Infrarot-Objekt", "irmodul", true, true};
constexpr unsigned char kNameMode = 1;
constexpr int kPictureRole = Qt::UserRole;       // column 0: the key's picture reference
constexpr int kAcceptedRole = Qt::UserRole + 1;  // the cell's last text without ";"
// Bits of the device's `DArt`. StoreData combines them, so with both boxes ticked `DArt` becomes
// 3; LoadData reads each bit back into its box.
constexpr uint8_t kSendBit = 1;
constexpr uint8_t kReceiveBit = 2;

}  // namespace

// Plain routines ---------------------------------------------------------------------------------

QList<TStateObj> IRKeysOf(const QString& typeInfo, const QString& stateInfo) {
    // Reads keys numbered from 1 until the first empty "nZ:" text, with no upper bound. A key with
    // an empty text ends the list and hides every key after it, which is why the writers below
    // skip such keys. The `.mid(1)` drops the first character of the code, the "S" that
    // IRKeysTypeInfo writes in front of it.
    QList<TStateObj> keys;
    for (int n = 1;; ++n) {
        const QString number = QString::number(n);
        const QString text = GetKeyValue(number + QStringLiteral("Z:"), typeInfo);
        if (text.isEmpty()) break;
        keys.append({text, GetKeyValue(number + QStringLiteral("V:"), typeInfo).mid(1),
                     GetKeyValue(number + QStringLiteral("B:"), stateInfo)});
    }
    return keys;
}

QString IRKeysTypeInfo(const QString& typ, const QList<TStateObj>& keys) {
    // `n` counts only the keys that are written, so the numbers have no gaps: the keys {"Ein",
    // "0A1"}, {"", "x"}, {"Aus", "0A2"} under "IRModul" give
    // "IRModul;1Z:Ein;1V:S0A1;2Z:Aus;2V:S0A2;".
    QString info = typ + u';';
    int n = 0;
    for (const TStateObj& key : keys) {
        if (key.Text.isEmpty()) continue;
        const QString number = QString::number(++n);
        info += number + QStringLiteral("Z:") + key.Text + u';' + number + QStringLiteral("V:S") +
                key.Code + u';';
    }
    return info;
}

QString IRKeysStateInfo(const QString& typ, const QList<TStateObj>& keys) {
    // Skips the same keys and numbers them the same way as IRKeysTypeInfo, so each "nB:" picture
    // stays paired with the "nZ:" text of the same key.
    QString info = typ + u';';
    int n = 0;
    for (const TStateObj& key : keys)
        if (!key.Text.isEmpty())
            info += QString::number(++n) + QStringLiteral("B:") + key.Picture + u';';
    return info;
}

// The window --------------------------------------------------------------------------------------

TIRModulF::TIRModulF(QWidget* parent)
    : TModuleDialog(kIRModulForm, parent), learning_(std::make_unique<TIRCodeLearning>()) {
    ObjNamEdt = named(new TExtInpEdt(this), "ObjNamEdt");
    ObjNamEdt->Setup(1, kNameLength, kNameMode, this);
    ObjBezEdt = named(new QLineEdit(this), "ObjBezEdt");
    NotizPnl = namedPanel(this, "NotizPnl");
    StandortEdt = named(new QLineEdit(NotizPnl), "StandortEdt");
    Memo1 = MakeTextBox(NotizPnl, "Memo1");
    Memo1->setMaximumHeight(70);
    // Starts with one row of two columns; LoadData sets the real row count.
    SteGrid = named(new QTableWidget(1, 2, this), "SteGrid");
    // The arrow keys move through the keys; Tab goes on to the buttons beside them.
    SteGrid->setTabKeyNavigation(false);
    SteGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Taste"), QStringLiteral("Infrarot-ASCII-Code")});
    SteGrid->setColumnWidth(0, 103);
    SteGrid->setColumnWidth(1, 137);
    SteGrid->horizontalHeader()->setStretchLastSection(true);
    SteGrid->verticalHeader()->hide();
    SteGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SteGrid->setMinimumSize(260, 200);
    UpBtn = plainButton("UpBtn", QStringLiteral("▲"));
    DownBtn = plainButton("DownBtn", QStringLiteral("▼"));
    NewStateBtn = plainButton("NewStateBtn", QStringLiteral("&Neue Taste"));
    DelStateBtn = plainButton("DelStateBtn", QStringLiteral("Taste &löschen"));
    IconBtn = plainButton("IconBtn", QStringLiteral("&Icon"));
    Image2 = MakeSymbolImage(this);
    RcvCodeBtn = plainButton("RcvCodeBtn", QStringLiteral("Code &empfangen"));
    SendCB = named(new QCheckBox(QStringLiteral("senden"), this), "SendCB");
    RcvCB = named(new QCheckBox(QStringLiteral("empfangen"), this), "RcvCB");
    PnlSelect =
        named(new TRadioGroup(QStringLiteral("Darstellung ohne Hintergrundbitmap"),
                              {QStringLiteral("Textrahmen"), QStringLiteral("Objektrahmen")}, this),
              "PnlSelect");
    UsedIRBox = named(new QListWidget(this), "UsedIRBox");
    UsedIRBox->setMaximumHeight(90);
    NewIRComBtn = plainButton("NewIRComBtn", QStringLiteral("Schnittstelle &zufügen"));
    DeIRComBtn = plainButton("DeIRComBtn", QStringLiteral("Schnittstelle entfe&rnen"));
    InterfPnl = namedPanel(this, "InterfPnl");
    DevBox = named(new QListWidget(InterfPnl), "DevBox");
    DevBox->setMaximumHeight(90);
    AddInterfBtn = named(new QPushButton(QStringLiteral("&Zufügen"), InterfPnl), "AddInterfBtn");
    CloseInterfPnlBtn =
        named(new QPushButton(QStringLiteral("&Schließen"), InterfPnl), "CloseInterfPnlBtn");
    // Neither this button nor Help becomes the default button when it takes the focus.
    MakroBtn = rowButton(QStringLiteral("&Makro"), "MakroBtn");
    MakroBtn->setAutoDefault(false);
    makeCloseButton(QStringLiteral("&Schließen"));
    makeHelpButton()->setAutoDefault(false);
    makeStatusBar({ObjBezEdt, StandortEdt});

    // Layout: names and notes on the left, keys in the middle, transceivers on the right.
    auto* notes = new QGridLayout(NotizPnl);
    AddCaptionRow(notes, 0, QStringLiteral("Standort"), StandortEdt);
    notes->addWidget(new QLabel(QStringLiteral("Notiz"), NotizPnl), 1, 0, Qt::AlignTop);
    notes->addWidget(Memo1, 1, 1);
    QBoxLayout* left = Stack(new QVBoxLayout,
                             {new QLabel(QStringLiteral("Modulname"), this), ObjNamEdt,
                              new QLabel(QStringLiteral("Bezeichnung"), this), ObjBezEdt, NotizPnl,
                              PnlSelect, Stack(new QHBoxLayout, {SendCB, RcvCB}), TPart::Room(0)});

    auto* keyButtons = new QVBoxLayout;
    keyButtons->addWidget(UpBtn);
    keyButtons->addWidget(DownBtn);
    keyButtons->addSpacing(8);
    keyButtons->addWidget(NewStateBtn);
    keyButtons->addWidget(DelStateBtn);
    keyButtons->addSpacing(8);
    keyButtons->addWidget(IconBtn);
    keyButtons->addWidget(Image2, 0, Qt::AlignHCenter);
    keyButtons->addSpacing(8);
    keyButtons->addWidget(RcvCodeBtn);
    keyButtons->addStretch();
    QBoxLayout* keys = Stack(new QHBoxLayout, {{SteGrid, 1}, keyButtons});

    Stack(new QVBoxLayout(InterfPnl),
          {DevBox, Stack(new QHBoxLayout, {AddInterfBtn, CloseInterfPnlBtn})});
    // Stays hidden until NewIRComBtnClick shows it. Adding a transceiver or its own close button
    // hides it again.
    InterfPnl->hide();
    QBoxLayout* right = Stack(
        new QVBoxLayout, {new QLabel(QStringLiteral("Zugeordnete Infrarot-Schnittstellen"), this),
                          UsedIRBox, NewIRComBtn, DeIRComBtn, InterfPnl, TPart::Room(0),
                          arrangeButtonRow({}, {MakroBtn, OKBtn, HelpBtn}, Qt::Vertical)});

    QBoxLayout* columns = Stack(new QHBoxLayout, {left, {keys, 1}, right});
    Stack(new QVBoxLayout(this), {{columns, 1}, StatusBar});

    // Runs after every widget has been created, so that each child's tooltip is cleared when the
    // settings turn hints off.
    if (!EinstData.SHOWHINT)
        for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());

    ObjNamEdt->installEventFilter(this);
    connect(ObjNamEdt, &TExtInpEdt::Notify, this, &TIRModulF::WMTextInputCheck);
    connect(SteGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // SteGridSelectCell, then SteGridClick
        LastRow = static_cast<int16_t>(row + 1);
        LastCol = static_cast<int16_t>(column);
        SteGridClick();
    });
    // `cellChanged` also fires for changes made in code, such as setText and setItem; `filling_`
    // lets cellEdited ignore those.
    connect(SteGrid, &QTableWidget::cellChanged, this, &TIRModulF::cellEdited);
    ConnectClicks(this, {{UpBtn, &TIRModulF::UpBtnClick},
                         {DownBtn, &TIRModulF::DownBtnClick},
                         {NewStateBtn, &TIRModulF::NewStateBtnClick},
                         {DelStateBtn, &TIRModulF::DelStateBtnClick},
                         {IconBtn, &TIRModulF::IconBtnClick},
                         {RcvCodeBtn, &TIRModulF::RcvCodeBtnClick},
                         {NewIRComBtn, &TIRModulF::NewIRComBtnClick},
                         {DeIRComBtn, &TIRModulF::DeIRComBtnClick},
                         {AddInterfBtn, &TIRModulF::AddInterfBtnClick},
                         {CloseInterfPnlBtn, &TIRModulF::CloseInterfPnlBtnClick},
                         {MakroBtn, &TIRModulF::MakroBtnClick}});
}

// Defined here because the header only declares `TIRCodeLearning`, and the `unique_ptr` needs the
// complete type to delete it.
TIRModulF::~TIRModulF() = default;

void TIRModulF::SetupForType(bool readOnly, int16_t typeCode) {
    ObjNamEdt->setReadOnly(readOnly);
    TypeCode = typeCode;
    LoadData();
}

void TIRModulF::LoadData() {
    TDevice* dev = firstDevice();
    // Without a device the handle stays empty; the grid then keeps a single empty row and the
    // object fields keep their contents.
    Obj = dev ? dev->ObjHandle : PPSObj();
    const TPSObj* o = Obj.Get();
    // Keeps cellEdited out of the resets and refills below.
    filling_ = true;
    SteGrid->setRowCount(1);
    SteGrid->clearContents();
    if (o) {
        ObjNamEdt->setText(UnderscoresToBlanks(o->ObjName));
        OldName = o->ObjName;
        ObjBezEdt->setText(o->OBez);
        PnlSelect->SetItemIndex(o->PnlViewIdx);
        StandortEdt->setText(dev->DOrt);
        Memo1->setPlainText(o->Noti.join(u'\n'));
        SendCB->setChecked(dev->DArt & kSendBit);
        RcvCB->setChecked(dev->DArt & kReceiveBit);
        const QList<TStateObj> keys = IRKeysOf(o->OTypInfo, o->OZustInfo);
        // The grid always keeps at least one row to edit, even for an object without keys.
        SteGrid->setRowCount(std::max<int>(1, keys.size()));
        for (int row = 0; row < keys.size(); ++row) setRow(row, keys[row]);
        if (!keys.isEmpty()) {
            // The first key's picture is loaded here directly, because setCurrentCell(0, 0) emits
            // no change signal when that cell is already current.
            if (!LoadPictureCode(keys.first().Picture, Image2)) Image2->Clear();
        }
    }
    // Gives every cell without an item (the single row of an empty object) empty items that carry
    // both roles.
    for (int row = 0; row < SteGrid->rowCount(); ++row)
        if (!SteGrid->item(row, 0)) setRow(row, {});
    filling_ = false;
    SteGrid->setCurrentCell(0, 0);
    // Learning is offered only when the object has a live device.
    RcvCodeBtn->setEnabled(o && o->DevHandle.Alive());
    // Each lock disables its own set of fields; the name edit is disabled by the macro lock and by
    // either module lock.
    if (IsLocked(Rights::Macros)) {
        SteGrid->setEnabled(false);
        ObjNamEdt->setEnabled(false);
    }
    if (IsLocked(Rights::ModuleWindows | Rights::ModuleConfig)) {
        ObjNamEdt->setEnabled(false);
        Memo1->setEnabled(false);
        StandortEdt->setEnabled(false);
    }
    if (IsLocked(Rights::SymbolsViews)) {
        PnlSelect->setEnabled(false);
        ObjBezEdt->setEnabled(false);
    }
}

void TIRModulF::showEvent(QShowEvent* event) {
    TModuleDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window.
    // Skipping them keeps the transceiver list from being rebuilt and losing additions not yet
    // stored.
    if (!event->spontaneous()) FormShow();
}

void TIRModulF::FormShow() {
    UsedIRBox->clear();
    // Rebuilds the list from the device's `DZInfo`, field 1 onward, up to the first empty field.
    if (const TDevice* dev = firstDevice())
        for (int n = 1;; ++n) {
            const QString entry = GetField(n, dev->DZInfo);
            if (entry.isEmpty()) break;
            UsedIRBox->addItem(entry);
        }
}

void TIRModulF::setRow(int row, const TStateObj& key) {
    // Saves and restores the flag rather than clearing it, so a call made during LoadData leaves
    // `filling_` set.
    const bool wasFilling = filling_;
    filling_ = true;
    auto* text = new QTableWidgetItem(key.Text);
    text->setData(kPictureRole, key.Picture);
    // The accepted text starts as the key's own text, so a later edit containing ";" reverts to
    // it.
    text->setData(kAcceptedRole, key.Text);
    auto* code = new QTableWidgetItem(key.Code);
    code->setData(kAcceptedRole, key.Code);
    SteGrid->setItem(row, 0, text);
    SteGrid->setItem(row, 1, code);
    filling_ = wasFilling;
}

TStateObj TIRModulF::rowKey(int row) const {
    const QTableWidgetItem* text = SteGrid->item(row, 0);
    const QTableWidgetItem* code = SteGrid->item(row, 1);
    // A missing item yields empty strings; only the text item of column 0 carries the picture.
    return {text ? text->text() : QString(), code ? code->text() : QString(),
            text ? text->data(kPictureRole).toString() : QString()};
}

QList<TStateObj> TIRModulF::GridKeys() const {
    QList<TStateObj> keys;
    for (int row = 0; row < SteGrid->rowCount(); ++row) keys << rowKey(row);
    return keys;
}

void TIRModulF::cellEdited(int row, int column) {
    if (filling_) return;
    QTableWidgetItem* item = SteGrid->item(row, column);
    if (!item) return;
    // A ";" would split the key lists the texts and codes are stored in.
    if (item->text().contains(u';')) {
        const bool wasFilling = filling_;
        filling_ = true;
        // Puts back the last accepted text: "Ein" edited to "Ein;Aus" becomes "Ein" again. Setting
        // `filling_` stops the setText from calling this method again.
        item->setText(item->data(kAcceptedRole).toString());
        filling_ = wasFilling;
        ShowErrorBox(IRText::BadChar);
        return;
    }
    item->setData(kAcceptedRole, item->text());
}

void TIRModulF::showRowPicture(int row) {
    const QString ref = rowKey(row).Picture;
    if (ref.isEmpty() || !LoadPictureCode(ref, Image2)) Image2->Clear();
}

void TIRModulF::SteGridClick() {
    if (SteGrid->currentRow() >= 0) showRowPicture(SteGrid->currentRow());
}

void TIRModulF::NewStateBtnClick() {
    int row = SteGrid->currentRow();
    // The new row goes above the current one and pushes it down; with no current row it is
    // appended.
    if (row < 0) row = SteGrid->rowCount();
    SteGrid->insertRow(row);
    setRow(row, {});
    SteGrid->setCurrentCell(row, 0);
}

void TIRModulF::DelStateBtnClick() {
    const int row = SteGrid->currentRow();
    if (row < 0) return;
    // The last row is never removed, only emptied, so the grid keeps at least one row.
    if (SteGrid->rowCount() > 1) {
        SteGrid->removeRow(row);
    } else {
        setRow(row, {});
    }
    // Keeps the same index, or the new last row: deleting index 4 of 5 rows selects index 3.
    SteGrid->setCurrentCell(std::min(row, SteGrid->rowCount() - 1), 0);
}

void TIRModulF::UpBtnClick() {
    const int row = SteGrid->currentRow();
    if (row < 1) return;
    // The swap rewrites both rows through setRow, so the picture and the accepted text move with
    // each key. The current column is kept.
    const TStateObj above = rowKey(row - 1);
    setRow(row - 1, rowKey(row));
    setRow(row, above);
    SteGrid->setCurrentCell(row - 1, SteGrid->currentColumn());
}

void TIRModulF::DownBtnClick() {
    const int row = SteGrid->currentRow();
    if (row < 0 || row >= SteGrid->rowCount() - 1) return;
    const TStateObj below = rowKey(row + 1);
    setRow(row + 1, rowKey(row));
    setRow(row, below);
    SteGrid->setCurrentCell(row + 1, SteGrid->currentColumn());
}

void TIRModulF::IconBtnClick() {
    // The row is read before the chooser runs. An empty reference (nothing chosen) or no current
    // row changes nothing.
    const int row = SteGrid->currentRow();
    TSelPictureF chooser(this);
    chooser.InitDir = BmpDir;
    chooser.exec();
    if (chooser.SelPictRef.isEmpty() || row < 0) return;
    if (QTableWidgetItem* item = SteGrid->item(row, 0))
        item->setData(kPictureRole, chooser.SelPictRef);
    showRowPicture(row);
}

void TIRModulF::NewIRComBtnClick() {
    DevBox->clear();
    // Offers the transceivers listed in the settings; AddInterfBtnClick copies the chosen one into
    // `UsedIRBox`.
    DevBox->addItems(IRModulesFromSetting(EinstData.IRTRANSDEVS));
    InterfPnl->show();
}

void TIRModulF::AddInterfBtnClick() {
    const QListWidgetItem* item = DevBox->currentItem();
    if (!item) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    UsedIRBox->addItem(item->text());
    InterfPnl->hide();
}

void TIRModulF::CloseInterfPnlBtnClick() {
    InterfPnl->hide();
}

void TIRModulF::DeIRComBtnClick() {
    QListWidgetItem* item = UsedIRBox->currentItem();
    if (!item) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    // Deleting the item removes it from the list. The device's `DZInfo` changes only when
    // StoreData writes the list.
    delete item;
}

void TIRModulF::RcvCodeBtnClick() {
    TDevice* dev = firstDevice();
    if (!dev) return;
    // The wait is modal: nothing of this dialog runs (or closes it) until it ends.
    const TIRCodeLearning::Result learnt = learning_->Learn(
        [this](const std::function<bool()>& arrived) { return WaitForIRReceipt(this, arrived); });
    // Only a receipt goes on: a failed server gives a beep, while no link or nothing received
    // returns without a sound.
    switch (learnt.Kind) {
        case TIRCodeLearning::Outcome::ServerFailed:
            MessageBeep(kBeepHand);
            return;
        case TIRCodeLearning::Outcome::Received:
            MessageBeep(kBeepExclamation);
            break;
        case TIRCodeLearning::Outcome::NoLink:
        case TIRCodeLearning::Outcome::NothingReceived:
            return;
    }
    const std::optional<TIRReceipt>& r = learnt.Receipt;
    // Even a received result may carry no receipt.
    if (!r) return;
    const QString entry = IRModuleEntry(r->Name, r->Address);
    // Only transceivers the user listed set codes unasked.
    if (!IRAddressListed(EinstData.IRTRANSDEVS, r->Address) &&
        !IRAddressListed(dev->DZInfo, r->Address) &&
        !ConfirmYesNo(QString::fromUtf8(kUnknownTransceiver).arg(entry)))
        return;
    // Entries are matched by the transceiver's name alone, whatever the address: for the name
    // "IR1" any entry starting with "IR1 [" counts.
    const QString prefix = r->Name + QStringLiteral(" [");
    bool listed = false;
    for (int i = 0; i < UsedIRBox->count(); ++i)
        listed = listed || UsedIRBox->item(i)->text().startsWith(prefix);
    if (!listed) UsedIRBox->addItem(entry);
    // Written into the device at once, adding a ";" separator if one is missing. StoreData later
    // replaces `DZInfo` with the list's entries.
    if (!dev->DZInfo.contains(prefix)) {
        if (!dev->DZInfo.isEmpty() && !dev->DZInfo.endsWith(u';')) dev->DZInfo += u';';
        dev->DZInfo += entry + u';';
    }
    const int row = SteGrid->currentRow();
    // The code goes into the current row; the resulting cellChanged runs cellEdited, which reverts
    // a code containing ";".
    if (row >= 0)
        if (QTableWidgetItem* code = SteGrid->item(row, 1)) code->setText(r->Code);
}

bool TIRModulF::CheckObjectName() {
    return ::CheckObjectName(ObjNamEdt, Obj.Get(), OldName);
}

bool TIRModulF::StoreData() {
    TPSObj* o = Obj.Get();
    // Without an object there is nothing to store, and the dialog may close.
    if (!o) return true;
    const QString name = StoreObjectCodeName(*o, ObjNamEdt->text(), OldName);
    // Compares the name that was actually stored with the previous one, so only a real rename
    // reaches the module's name below.
    const bool renamed = name != OldName;
    storeDescription(*o, firstDevice(), ObjBezEdt->text());
    // No selection (-1) is stored as 0.
    o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
    if (TDevice* dev = firstDevice()) {
        dev->DNam = name;
        dev->DOrt = StandortEdt->text();
        QString used;
        // Every listed entry is followed by ";". An empty list leaves `DZInfo` empty and
        // overwrites what RcvCodeBtnClick added.
        for (int i = 0; i < UsedIRBox->count(); ++i) used += UsedIRBox->item(i)->text() + u';';
        dev->DZInfo = used;
    }
    o->Noti = Memo1->toPlainText().split(u'\n');
    // A blank memo splits into one empty string and is stored as no notes.
    if (o->Noti == QStringList{QString()}) o->Noti.clear();
    OldName = name;
    // The key strings are written anew only when the keys changed: as the creation wrote them
    // (under the type name "IRModul") they stay otherwise, so that closing unchanged changes
    // nothing.
    QList<TStateObj> keys = GridKeys();
    // Drops rows without text, as the writers do, so the comparison with the stored keys compares
    // like with like.
    keys.removeIf([](const TStateObj& key) { return key.Text.isEmpty(); });
    if (keys != IRKeysOf(o->OTypInfo, o->OZustInfo)) {
        o->OTypInfo = IRKeysTypeInfo(o->Typ, keys);
        o->OZustInfo = IRKeysStateInfo(o->Typ, keys);
    }
    if (TDevice* dev = o->DevHandle.Get()) {
        // Written to the device of the object's handle. With both boxes ticked, `DArt` and
        // `HdwTyp` become 3.
        dev->DArt = (SendCB->isChecked() ? kSendBit : 0) | (RcvCB->isChecked() ? kReceiveBit : 0);
        o->HdwTyp = dev->DArt;
    }
    // The module is named by its object when the user renamed that (a module made as "TV Flur"
    // keeps its blank while its object is "TV_Flur"): a name another module holds keeps the
    // dialog open.
    if (TPSModul* m = edited().Get();
        m && renamed && m->MName != name && !StoreModuleName(*m, name)) {
        ObjNamEdt->setFocus();
        return false;
    }
    return true;
}

bool TIRModulF::CheckData() {
    return CheckObjectName();
}

void TIRModulF::MakroBtnClick() {
    if (TPSObj* o = Obj.Get()) openMacroPage(*o);
}

void TIRModulF::done(int result) {
    // Runs on every way of closing (OK, close box, Escape), so the learning always ends with the
    // dialog.
    learning_->End();
    TModuleDialog::done(result);
}
