// The weather-sensor module dialog: address slot and interface of the module, and five pages for
// its sensor objects; the rain-amount objects follow the rain amount's page.
#include "modules/MTX90Modul.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/NameKinds.h"
#include "model/ProjectEdits.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleDialogs.h"
#include "modules/ModuleTexts.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/RadioGroup.h"
#include "view/StorableText.h"

namespace {

constexpr TModuleDialogForm kMTX90Form = {"MTX90ModulF", "Wetterstation MTX90", "ModulMTX90", true,
                                          true};
constexpr uint32_t kMTX90SymbolGroups = 0x10000004;
// Index of the rain sensor's page in kPages and Pages: the one page without a bar, whose object
// carries the symbol shown in Image2.
constexpr int kRainSensorPage = 3;
// Index of the rain amount's page: the one page without a macro button; its device holds the
// millilitres per count in Data0 and the rain-counter record that StoreData files into
// RainRecords.
constexpr int kRainAmountPage = 4;
// The range of MLJeTropfenCB. The spin box clamps what LoadData sets, so a Data0 of 20 shows as 50
// and is written back as 50 by the next StoreData.
constexpr int kMinMl = 50;
constexpr int kMaxMl = 500;

// page                  name field          description          history
struct PageDef {
    // One row of kPages drives one iteration of the constructor's page loop; the field texts
    // become the object names of that page's controls.
    const char* caption;
    const char* nameField;
    const char* bezField;
    const char* histBox;
    const char* barPanel;  // nullptr: no bar
    const char* makroBtn;  // nullptr: no macro button
    // Passed unchanged to the TBarPanel of the page; unused on the rain sensor's page, which makes
    // no bar.
    int fromMin, fromMax, toMin, toMax;
    // What StoreData writes to GgeFrom and GgeTo when the bar gives no bounds, e.g. -20 and 60 on
    // the temperature page.
    int fallbackFrom, fallbackTo;
    // Appended to kBadNumber after a hyphen in the error box that comes with the fallback bounds.
    const char* errorPart;
};
// clang-format off
constexpr PageDef kPages[kWeatherPages] = {
    {"Temperatur",          "TempObjNamEdt",    "TempObjBezEdt",    "HistTempCB",       "TempPnl",
     "TempMakroBtn",   -30, 100, -10, 100,   -20, 60, "Temperatursensor"},
    {"Luftfeuchtigkeit",    "FeuchteObjNamEdt", "FeuchteObjBezEdt", "HistFeuchteCB",    "FeuchtePnl",
     "FeuchtMakroBtn", -30, 100, -10, 100,   0, 99,   "Feuchtesensor"},
    {"Windgeschwindigkeit", "WindGObjNamEdt",   "WindGObjBezEdt",   "HistWindCB",       "WindGPnl",
     "WindGMakroBtn",  -30, 100, -10, 200,   0, 99,   "Windsensor"},
    {"Regensensor",         "RegenSObjNamEdt",  "RegenSObjBezEdt",  "HistRegenCB",      nullptr,
     "RegenSMakroBtn", 0, 0, 0, 0,           0, 0,    ""},
    {"Regenmenge",          "RegenMObjNamEdt",  "RegenMObjBezEdt",  "HistRegenmengeCB", "RegenMPnl",
     nullptr,          -30, 100, -10, 10000, 0, 99,   "Regenmenge"},
};
// clang-format on

// The four objects of a rain-counter record, in its order.
std::array<PPSObj, 4> rainObjects(const RainCounters& rec) {
    // StoreData visits all four objects alike, copying the rain amount's address and, when
    // changed, its history switch, so their order does not matter there.
    return {rec.ObjDay, rec.ObjLastHour, rec.ObjToday, rec.ObjHour};
}

// Empty for a null device or one whose Data holds another alternative; StoreData compares the
// returned pointers to find which module owns a table slot.
std::shared_ptr<RainCounters> rainRecordOf(const TDevice* dev) {
    if (!dev) return {};
    if (const auto* rec = std::get_if<std::shared_ptr<RainCounters>>(&dev->Data)) return *rec;
    return {};
}

}  // namespace

// Byte 1 gives slot 0 and byte 2 gives slot 1; 0, 3 or 255 give none. AdressCB's index plus one is
// always 1 or 2, so this dialog always finds a slot.
std::optional<int> WeatherSlotOfByte(int byte) {
    if (byte == 1 || byte == 2) return byte - 1;
    return std::nullopt;
}

// Builds the head panel, then one tab per kPages row, then puts the symbol box into row 4 of the
// rain sensor's grid and the millilitre spin box into row 4 of the rain amount's grid.
TMTX90ModulF::TMTX90ModulF(QWidget* parent) : TModuleDialog(kMTX90Form, parent) {
    BezLb = MakeModuleTitle(this);
    ModNamEdt = named(new QLineEdit(this), "ModNamEdt");
    ModNamEdt->setMaxLength(kModuleNameLength);
    LANIdxCB = named(new QComboBox(this), "LANIdxCB");
    FillLanIndexBox(LANIdxCB);
    // A pick-only list: only the fourth bytes 1 and 2 name a slot of the weather-sensor table.
    AdressCB = named(new QComboBox(this), "AdressCB");
    AdressCB->addItems({QStringLiteral("0"), QStringLiteral("1")});
    Image1 = MakeModulePicture(this);

    auto* modulPnl = named(new QGroupBox(this), "ModulPnl");
    auto* head = new QGridLayout(modulPnl);
    AddCaptionRow(head, 0, QStringLiteral("Modulname"), ModNamEdt, 2);
    AddCaptionRow(head, 1, QStringLiteral("LAN-Index"), LANIdxCB);
    AddCaptionRow(head, 2, QStringLiteral("Adresse"), AdressCB);
    head->addWidget(new QLabel(QStringLiteral("(Standard=1)"), modulPnl), 2, 2);
    head->addWidget(Image1, 0, 3, 3, 1);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // All five page tabs stay in sight: the dialog is as wide as they need.
    PageControl1->setUsesScrollButtons(false);
    for (int i = 0; i < kWeatherPages; ++i) {
        const PageDef& def = kPages[i];
        Page& p = Pages[i];
        p.Sheet = new QWidget(PageControl1);
        p.ObjNamEdt = named(new TExtInpEdt(p.Sheet), def.nameField);
        p.ObjNamEdt->Setup(1, kNameLength, 1, this);
        p.ObjBezEdt = named(new QLineEdit(p.Sheet), def.bezField);
        p.HistCB = named(new QCheckBox(QStringLiteral("History schreiben"), p.Sheet), def.histBox);
        // With a bar, the radio group picks number window (0) or bar (1); the click connection
        // lets SetPanels show the bar only for choice 1.
        if (def.barPanel) {
            p.Display = new TRadioGroup(QStringLiteral("Darstellungsart"),
                                        {QStringLiteral("Zahlenfenster"), QStringLiteral("Balken")},
                                        p.Sheet);
            p.Bar = named(new TBarPanel(p.Sheet, def.fromMin, def.fromMax, def.toMin, def.toMax),
                          def.barPanel);
            connect(p.Display, &TRadioGroup::Click, this, &TMTX90ModulF::SetPanels);
        } else {
            // The rain sensor's group chooses only a frame, has no bar and needs no connection to
            // SetPanels.
            p.Display = new TRadioGroup(
                QStringLiteral("Darstellung ohne Hintergrundbitmap"),
                {QStringLiteral("Textrahmen"), QStringLiteral("Objektrahmen")}, p.Sheet);
        }
        // The group's name is the name field's with its suffix swapped, e.g. "TempObjNamEdt"
        // becomes "TempDarst".
        p.Display->setObjectName(QString::fromLatin1(def.nameField).replace("ObjNamEdt", "Darst"));
        if (def.makroBtn) {
            p.MakroBtn = named(new QPushButton(QStringLiteral("Makro"), p.Sheet), def.makroBtn);
            p.MakroBtn->setAutoDefault(false);
            // Each button passes its own page index, captured by value, to the shared macro
            // handler.
            connect(p.MakroBtn, &QPushButton::clicked, this, [this, i] { EditSensorMacro(i); });
        }
        // Lets eventFilter check the name when its edit loses the focus.
        p.ObjNamEdt->installEventFilter(this);
        auto* grid = new QGridLayout(p.Sheet);
        AddCaptionRow(grid, 0, QStringLiteral("Name"), p.ObjNamEdt);
        AddCaptionRow(grid, 1, QStringLiteral("Bezeichnung"), p.ObjBezEdt);
        grid->addWidget(p.HistCB, 2, 1);
        if (p.MakroBtn) grid->addWidget(p.MakroBtn, 0, 2);
        grid->addWidget(p.Display, 3, 0, 1, 2);
        if (p.Bar) grid->addWidget(p.Bar, 3, 2);
        // Row 5 takes the spare height; row 4 stays free for the extras that two pages get below.
        grid->setRowStretch(5, 1);
        PageControl1->addTab(p.Sheet, QString::fromUtf8(def.caption));
    }
    TempObjNamEdt = Pages[0].ObjNamEdt;
    FeuchteObjNamEdt = Pages[1].ObjNamEdt;
    WindGObjNamEdt = Pages[2].ObjNamEdt;
    RegenSObjNamEdt = Pages[3].ObjNamEdt;
    RegenMObjNamEdt = Pages[4].ObjNamEdt;
    HistTempCB = Pages[0].HistCB;
    HistFeuchteCB = Pages[1].HistCB;
    HistWindCB = Pages[2].HistCB;
    HistRegenCB = Pages[3].HistCB;
    HistRegenmengeCB = Pages[4].HistCB;
    TempPnl = Pages[0].Bar;
    FeuchtePnl = Pages[1].Bar;
    WindGPnl = Pages[2].Bar;
    RegenMPnl = Pages[4].Bar;
    TempMakroBtn = Pages[0].MakroBtn;
    FeuchtMakroBtn = Pages[1].MakroBtn;
    WindGMakroBtn = Pages[2].MakroBtn;
    RegenSMakroBtn = Pages[3].MakroBtn;
    RegenSPnlSelect = Pages[kRainSensorPage].Display;
    // Replaces the "RegenSDarst" name that the loop gave the rain sensor's group.
    RegenSPnlSelect->setObjectName(QStringLiteral("RegenSPnlSelect"));

    // The rain sensor's symbol and the rain gauge's step.
    QWidget* rainSheet = Pages[kRainSensorPage].Sheet;
    auto* visual = new QGroupBox(QStringLiteral("Visualisierungsdarstellung"), rainSheet);
    Image2 = MakeSymbolImage(visual);
    GetSymBtn = named(new QPushButton(QStringLiteral("S&ymbol laden"), visual), "GetSymBtn");
    DelSymBtn = named(new QPushButton(QStringLiteral("Symbol &löschen"), visual), "DelSymBtn");
    DelSymBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    auto* visualLayout = new QHBoxLayout(visual);
    visualLayout->addWidget(Image2);
    visualLayout->addWidget(GetSymBtn);
    visualLayout->addWidget(DelSymBtn);
    // The sheet's layout is the QGridLayout made for it in the loop; row 4 lies between the
    // display row and the stretch row.
    static_cast<QGridLayout*>(rainSheet->layout())->addWidget(visual, 4, 0, 1, 3);
    QWidget* amountSheet = Pages[kRainAmountPage].Sheet;
    MLJeTropfenCB = named(new QSpinBox(amountSheet), "MLJeTropfenCB");
    MLJeTropfenCB->setRange(kMinMl, kMaxMl);
    auto* ml = new QHBoxLayout;
    ml->addWidget(new QLabel(QStringLiteral("ml je Zähleinheit"), amountSheet));
    ml->addWidget(MLJeTropfenCB);
    ml->addStretch();
    static_cast<QGridLayout*>(amountSheet->layout())->addLayout(ml, 4, 0, 1, 3);
    // The dialog opens on the rain sensor's page.
    PageControl1->setCurrentIndex(kRainSensorPage);

    makeCloseButton(QStringLiteral("&Schließen"));
    makeHelpButton()->setAutoDefault(false);
    arrangeButtonRow({}, {HelpBtn, OKBtn});
    // The status bar tells why a typed character is missing from a channel's name.
    Stack(new QVBoxLayout(this),
          {BezLb, modulPnl, {PageControl1, 1}, ButtonRow, makeStatusBar({ModNamEdt})});
    // On every page the status bar reports characters refused in the name and text the description
    // cannot keep.
    for (const Page& p : Pages) {
        ShowRefusalsIn(p.ObjNamEdt, StatusBar, InvalidNameCharText(kObjectNameKind));
        KeepStorableText(p.ObjBezEdt, StatusBar);
    }

    // Sets the bars' visibility from the groups' starting choice before any object is loaded.
    SetPanels();
    connect(GetSymBtn, &QPushButton::clicked, this, &TMTX90ModulF::GetSymBtnClick);
    connect(DelSymBtn, &QPushButton::clicked, this, &TMTX90ModulF::DelSymBtnClick);
    // With hints switched off, every child loses its tooltip.
    if (!EinstData.SHOWHINT)
        for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
}

// Channel n is the module's device n; null without a module or when the module has fewer devices,
// so such pages get no object.
TDevice* TMTX90ModulF::channelDevice(int channel) const {
    const TPSModul* m = edited().Get();
    return m && channel >= 0 && channel < m->Devices.size() ? m->Devices[channel].Get() : nullptr;
}

void TMTX90ModulF::Setup(bool readOnly) {
    ModNamEdt->setReadOnly(readOnly);
    TempObjNamEdt->setReadOnly(readOnly);
    if (const TPSModul* m = edited().Get()) {
        ::LoadModulePicture(*m, Image1);
        ShowModuleName(ModNamEdt, m->MName);
        BezLb->setText(m->MName);
    }
    // Loads the address, the pages and the interface from the module's devices.
    LoadData();
}

void TMTX90ModulF::LoadData() {
    const TDevice* first = channelDevice(0);
    if (!first) return;
    // Byte 1 shows as index 0 and any other byte as index 1, so a stored byte 3 is written back as
    // 2 by StoreData.
    AdressCB->setCurrentIndex(first->DAdr.Bytes[3] == 1 ? 0 : 1);
    for (int i = 0; i < kWeatherPages; ++i) {
        Page& p = Pages[i];
        const TDevice* dev = channelDevice(i);
        // An empty handle makes every later loop skip this page.
        p.Obj = dev ? dev->ObjHandle : PPSObj();
        const TPSObj* o = p.Obj.Get();
        if (!o) continue;
        // Underscores of the stored name show as blanks.
        p.ObjNamEdt->setText(UnderscoresToBlanks(o->ObjName));
        // The stored form of the name; name checks and StoreObjectCodeName use it to tell this
        // object's own name from a taken one.
        p.OldName = o->ObjName;
        p.ObjBezEdt->setText(o->OBez);
        p.Display->SetItemIndex(o->RGBoxI);
        if (p.Bar) p.Bar->Load(*o);
        p.HistCB->setChecked(o->Hist);
    }
    if (const TPSObj* rain = Pages[kRainSensorPage].Obj.Get()) ShowObjectSymbol(*rain, Image2);
    if (const TDevice* amount = channelDevice(kRainAmountPage)) {
        MLJeTropfenCB->setValue(amount->Data0);
        // The rain amount's history as loaded; StoreData pushes the check box to the four
        // rain-counter objects only when it differs from this.
        if (amount->ObjHandle.Alive()) LoadedRainHist = amount->ObjHandle->Hist;
    }
    SelectLanIndex(LANIdxCB, first->DAdr.Type);
    // The sensor's channels share one interface.
    for (int ch = 1; ch < kWeatherPages; ++ch)
        if (TDevice* dev = channelDevice(ch)) dev->DAdr.Type = first->DAdr.Type;
    // The loaded display choices decide which bars show.
    SetPanels();
}

void TMTX90ModulF::SetPanels() {
    // A bar shows only while its page's choice is 1; pages without a bar are passed over.
    for (const Page& p : Pages)
        if (p.Bar) p.Bar->setVisible(p.Display->ItemIndex() == 1);
}

// On a refused name the page is brought to the front and its edit takes the focus, so the user
// sees what is wrong.
bool TMTX90ModulF::checkName(int page) {
    Page& p = Pages[page];
    if (::CheckObjectName(p.ObjNamEdt, p.Obj.Get(), p.OldName)) {
        // Into the copy at once, as another dialog's channel is stored when another is chosen:
        // the other pages then find this name taken and the one it gave up free.
        if (TPSObj* o = p.Obj.Get()) StoreObjectCodeName(*o, p.ObjNamEdt->text(), p.OldName);
        return true;
    }
    PageControl1->setCurrentIndex(page);
    p.ObjNamEdt->setFocus();
    return false;
}

bool TMTX90ModulF::eventFilter(QObject* watched, QEvent* event) {
    // Losing the focus to a popup or to another window is not a leave; read-only edits are not
    // checked.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            for (int i = 0; i < kWeatherPages; ++i)
                if (watched == Pages[i].ObjNamEdt && !Pages[i].ObjNamEdt->isReadOnly())
                    checkOnLeave(Pages[i].ObjNamEdt, [this, i] { return checkName(i); });
    }
    return QDialog::eventFilter(watched, event);
}

// Refusals come first (names, slot conflict, module name); after them the pages, the millilitres,
// the addresses and the slot table are written.
bool TMTX90ModulF::StoreData() {
    TPSModul* m = edited().Get();
    TDevice* amount = channelDevice(kRainAmountPage);
    if (!m || !amount) return true;
    // Everything that can be refused first, so that a refusal leaves nothing half stored.
    for (int i = 0; i < kWeatherPages; ++i)
        if (!checkName(i)) return false;
    // AdressCB index 0 gives byte 1, index 1 gives byte 2.
    const int byte = AdressCB->currentIndex() + 1;
    const std::shared_ptr<RainCounters> record = rainRecordOf(amount);
    const std::optional<int> slot = WeatherSlotOfByte(byte);
    // Without a rain-counter record no slot is checked or filed; a slot already holding this
    // module's own record is no conflict.
    if (slot && record) {
        const std::shared_ptr<RainCounters> holder = RainRecords[*slot].lock();
        if (holder && holder != record) {
            QString owner;
            // The first module whose device holds the record in the slot is named in the box; dead
            // rows add no devices, and with no match the name stays empty.
            for (const auto& row : ModuleList)
                for (const PDevice& d : row.item.Alive() ? row.item->Devices : QList<PDevice>())
                    if (owner.isEmpty() && rainRecordOf(d.Get()) == holder) owner = row.item->MName;
            ShowErrorBox(QString::fromUtf8(kAddressTakenText).arg(owner));
            AdressCB->setFocus();
            return false;
        }
    }
    // The module name is stored only when the edit differs from it; on refusal the edit shows the
    // stored name again.
    if (ModNamEdt->text() != m->MName && !StoreModuleName(*m, ModNamEdt->text())) {
        ShowModuleName(ModNamEdt, m->MName);
        return false;
    }

    for (int i = 0; i < kWeatherPages; ++i) {
        Page& p = Pages[i];
        TPSObj* o = p.Obj.Get();
        if (!o) continue;
        const PageDef& def = kPages[i];
        // The returned name is stored as the page's old name and as the device's name, so a second
        // store sees it as its own.
        const QString name = StoreObjectCodeName(*o, p.ObjNamEdt->text(), p.OldName);
        p.OldName = name;
        storeDescription(*o, channelDevice(i), p.ObjBezEdt->text());
        TypeInfoFromSymbol(*o);
        if (TDevice* dev = channelDevice(i)) dev->DNam = name;
        // A group with no choice (negative index) is stored as 0; the colour box below is treated
        // the same way.
        o->RGBoxI = static_cast<int16_t>(std::max(0, p.Display->ItemIndex()));
        if (p.Bar) {
            // Without bounds the page's fallback pair is stored and an error box names the part,
            // e.g. 0 to 99 for humidity; storing goes on.
            if (const auto bounds = p.Bar->Bounds()) {
                o->GgeFrom = bounds->first;
                o->GgeTo = bounds->second;
            } else {
                o->GgeFrom = def.fallbackFrom;
                o->GgeTo = def.fallbackTo;
                ShowErrorBox(kBadNumber + u'-' + QString::fromUtf8(def.errorPart));
            }
            o->GgeCol = static_cast<int16_t>(std::max(0, p.Bar->GgeFarbCBox->currentIndex()));
        }
        o->Hist = p.HistCB->isChecked();
    }
    // The value is always within 50 to 500, the spin box's range.
    amount->Data0 = MLJeTropfenCB->value();

    // The address and the weather-sensor table.
    const int32_t line = LanInterfaceOf(LANIdxCB);
    // Every channel gets the interface and the four-byte address 255.255.255.byte, e.g. {255, 255,
    // 255, 2} for the entry "1".
    for (int ch = 0; ch < kWeatherPages; ++ch)
        if (TDevice* dev = channelDevice(ch)) {
            dev->DAdr.Type = line;
            dev->DAdr.Count = 4;
            dev->DAdr.Bytes = {255, 255, 255, static_cast<uint8_t>(byte)};
        }
    // The record is first removed from every slot it held, then put into the chosen one, so moving
    // from byte 1 to byte 2 frees slot 0.
    if (record) {
        for (auto& s : RainRecords)
            if (s.lock() == record) s.reset();
        if (slot) RainRecords[*slot] = record;
        // Unless the check box changed since load or the last store, the four objects keep their
        // own history settings.
        const bool histChanged = HistRegenmengeCB->isChecked() != LoadedRainHist;
        for (const PPSObj& obj : rainObjects(*record)) {
            TPSObj* o = editedObject(obj).Get();
            if (!o) continue;
            // The rain-counter objects' devices take the rain amount device's address, just
            // written above.
            if (TDevice* dev = o->DevHandle.Get()) dev->DAdr = amount->DAdr;
            if (histChanged) o->Hist = HistRegenmengeCB->isChecked();
        }
        LoadedRainHist = HistRegenmengeCB->isChecked();
    }
    return true;
}

// Out-of-range channels and pages without an object open nothing.
void TMTX90ModulF::EditSensorMacro(int channel) {
    if (channel < 0 || channel >= kWeatherPages) return;
    Page& p = Pages[channel];
    TPSObj* o = p.Obj.Get();
    if (!o) return;
    // A snapshot of the fields the editor may change, compared with one taken after it closes.
    const TEditorFields before(*o);
    openMacroPage(*o);
    // Only what the editor changed is shown anew; the entries not yet stored stay.
    const TEditorFields after(*o);
    if (after.OBez != before.OBez) p.ObjBezEdt->setText(o->OBez);
    if (after.RGBoxI != before.RGBoxI) p.Display->SetItemIndex(o->RGBoxI);
    if (p.Bar && (after.GgeFrom != before.GgeFrom || after.GgeTo != before.GgeTo ||
                  after.GgeCol != before.GgeCol))
        p.Bar->Load(*o);
    if (after.Hist != before.Hist) p.HistCB->setChecked(o->Hist);
    if (channel == kRainSensorPage && after.OZustInfo != before.OZustInfo)
        ShowObjectSymbol(*o, Image2);
    // The display choice may have changed in the editor, so the bars are shown or hidden anew.
    SetPanels();
}

void TMTX90ModulF::GetSymBtnClick() {
    // The chooser gets the rain sensor's object and the name as typed, not yet stored, and shows
    // its pick in Image2.
    if (TPSObj* o = Pages[kRainSensorPage].Obj.Get())
        ChooseObjectSymbol(this, *o, RegenSObjNamEdt->text(), DeviceCode::WeatherSensor,
                           kMTX90SymbolGroups, Image2);
}

void TMTX90ModulF::DelSymBtnClick() {
    // Clears the object's symbol; the picture is cleared even when the page has no object.
    if (TPSObj* o = Pages[kRainSensorPage].Obj.Get()) o->OZustInfo.clear();
    Image2->Clear();
}
