// The security dialog: shows and stores the password and mask of each slot, and removes the
// whole protection.
#include "shell/Security.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Globals.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"
#include "view/StorableText.h"

namespace {
// bit  box            caption
constexpr struct {
    // Entry i belongs to the i-th check box in both the constructor's fields array and boxOfBit,
    // so the three lists must keep the same order; bit is the Rights flag that box sets or clears
    // in the slot's mask.
    uint32_t bit;
    const char* name;
    const char* caption;
} kMaskBoxes[] = {
    {Rights::ModuleWindows, "ModulWinCB", "Modulfenster"},
    {Rights::ModuleConfig, "ModulCfgCB", "Modulkonfiguration"},
    {Rights::SymbolsViews, "ModulSymCB", "Modulsymbole und Ansichten"},
    {Rights::SettingsWindows, "EinstWinCB", "Einstellungen/Schnittstelle"},
    {Rights::Macros, "MakrosCB", "Makros"},
    {Rights::ObjectSettings, "ObjEinstCB", "Objekteinstellungen"},
    {Rights::Print, "PrintCB", "Druckfunktion"},
    {Rights::TimeTables, "TimeTablesCB", "Zeit-Tabellen"},
};
}  // namespace

TSecurityF::TSecurityF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SecurityF"));
    setWindowTitle(QStringLiteral("Sicherheit"));
    // The combo index is the slot number used into EinstData: 0 is "Normal", 1 to 3 are the three
    // passwords.
    PWBox = named(new QComboBox(this), "PWBox");
    PWBox->addItems({QStringLiteral("Normal"), QStringLiteral("Kennwort 1"),
                     QStringLiteral("Kennwort 2"), QStringLiteral("Kennwort 3")});
    PasswEdt = named(new QLineEdit(this), "PasswEdt");
    PasswEdt->setEchoMode(QLineEdit::Password);
    PasswEdt->setMaxLength(kPasswordLength);
    PasswEdt->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));  // "#"
    // A password goes into the project file: a character Windows-1252 has no byte for would come
    // back as "?", and the password typed as before would never match again.
    KeepStorableText(PasswEdt);
    AdMinLb = named(new QLabel(QStringLiteral("Administrator-Kennwort"), this), "AdMinLb");
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Geschützt:"), this), 0, 0, 1, 2);
    QCheckBox** fields[] = {&ModulWinCB, &ModulCfgCB, &ModulSymCB, &EinstWinCB,
                            &MakrosCB,   &ObjEinstCB, &PrintCB,    &TimeTablesCB};
    // Eight boxes in two columns of four, under the "Geschützt:" label in row 0: box i goes to row
    // 1 + i % 4, column i / 4, so i = 5 (ObjEinstCB) lands in row 2, column 1.
    for (int i = 0; i < 8; ++i) {
        auto* b = named(new QCheckBox(QString::fromUtf8(kMaskBoxes[i].caption), this),
                        kMaskBoxes[i].name);
        *fields[i] = b;
        boxes->addWidget(b, 1 + i % 4, i / 4);
    }
    auto* row = MakeOkRow(this, &OKBtn);
    DelBtn =
        named(new QPushButton(QStringLiteral("Kennwortschutz komplett &löschen"), this), "DelBtn");
    DelBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was

    auto* slotRow = Stack(new QHBoxLayout, {PWBox, {PasswEdt, 1}});
    auto* buttons = Stack(new QHBoxLayout, {DelBtn, row});
    Stack(new QVBoxLayout(this), {slotRow, AdMinLb, boxes, buttons});

    connect(PWBox, &QComboBox::activated, this, [this] { PWBoxChange(); });
    ConnectClicks(this, {{OKBtn, &TSecurityF::OKBtnClick}, {DelBtn, &TSecurityF::DelBtnClick}});
    // The edits and boxes hold the slot chosen in the combo box (slot 0 at first) before the
    // dialog is seen.
    FormShow();
}

// i is an index into kMaskBoxes, from 0 to 7, not a bit value.
QCheckBox* TSecurityF::boxOfBit(int i) const {
    QCheckBox* const boxes[] = {ModulWinCB, ModulCfgCB, ModulSymCB, EinstWinCB,
                                MakrosCB,   ObjEinstCB, PrintCB,    TimeTablesCB};
    return boxes[i];
}

void TSecurityF::FormShow() {
    ShowSlot();
}

void TSecurityF::ShowSlot() {
    // With no item chosen currentIndex is -1; forcing 0 keeps the index into EinstData's arrays in
    // range.
    if (PWBox->currentIndex() < 0) PWBox->setCurrentIndex(0);
    // CurSlot remembers which slot the edits were loaded from, so StoreSlot writes them back there
    // even after the combo box has moved on.
    CurSlot = static_cast<int16_t>(PWBox->currentIndex());
    CurMask = static_cast<uint32_t>(EinstData.UserMask[CurSlot]);
    PasswEdt->setText(EinstData.UserPassword[CurSlot]);
    for (int i = 0; i < 8; ++i) boxOfBit(i)->setChecked(CurMask & kMaskBoxes[i].bit);
    // The administrator label is shown only for slot 0.
    AdMinLb->setVisible(CurSlot == 0);
}

// The mask is rebuilt from the boxes alone; e.g. only ModulWinCB and PrintCB checked gives
// Rights::ModuleWindows | Rights::Print.
void TSecurityF::StoreSlot() {
    CurMask = 0;
    for (int i = 0; i < 8; ++i)
        if (boxOfBit(i)->isChecked()) CurMask |= kMaskBoxes[i].bit;
    SetPasswordSlot(CurSlot, StoredPassword(PasswEdt->text()), static_cast<int32_t>(CurMask));
}

// When activated fires, the combo box already shows the new slot but CurSlot still names the old
// one, so StoreSlot must save the old slot's edits before ShowSlot loads the new slot.
void TSecurityF::PWBoxChange() {
    StoreSlot();
    ShowSlot();
}

// Only the slot on screen is stored here; each other slot was stored when the combo box left it.
void TSecurityF::OKBtnClick() {
    StoreSlot();
    UserRights = 0;
    accept();
}

// All slots are cleared; the edits on screen are not stored first.
void TSecurityF::DelBtnClick() {
    ClearPasswords();
    UserRights = 0;
    accept();
}
