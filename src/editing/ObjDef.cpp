// The object editor's frame (opening, pages, protection, type choice, OK and Cancel), its
// general page with the state pictures, and its hardware page.
#include "editing/ObjDef.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <climits>

#include "editing/EditingGlobals.h"
#include "editing/ObjDefPages.h"
#include "editing/ObjectEditorDoor.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "model/SortOrder.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/Extwin1.h"
#include "view/FormParts.h"
#include "view/GetBitMap.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"
#include "view/RadioGroup.h"
#include "view/StorableText.h"

namespace {

// Shown when the picture is to be removed but no state row is selected.
constexpr char kNothingSelected[] = "Kein Eintrag ausgewählt";
// GetSymBtnClick replaces %1 with the object's code name.
constexpr char kChooserCaption[] = "Objektdarstellung für %1 auswählen";
// ObjTypBoxChange and GetSymBtnClick cut TypeName to this many characters.
constexpr int kTypeNameLength = 64;
// The type code GetSymBtnClick passes to the picture chooser's type list.
constexpr int kAllTypesCode = 10000;
// These are indexes into AusgRBox's three items: 0 is "Zahlenfenster" and 2 is "Schieberegler".
constexpr int kNumberWindow = 0;
constexpr int kSlider = 2;
// BSInputCB counts as checked for any OBSInpRG below this index. storeObject writes 0 or this
// value back when only the check box is shown.
constexpr int kInputNone = 2;  // OBSInpRG: no input on the run view

// The type evaluation's table: kind, number panel, start text shown, type code taken at once.
struct TypeRow {
    const char* name;
    // The character written to OArt: 'Z', 'S', 'B', or ' ' for "Makro".
    char kind;
    bool numberPanel;
    const char* startText;
    bool setsTypeCode;
};
// clang-format off
constexpr TypeRow kTypeRows[] = {
    // name                 kind  number  start         type code
    {"Zahl",                'Z',  true,   "0",          false},
    {"Dimmer",              'Z',  true,   "0",          false},
    {"AnalogOut",           'Z',  true,   "0",          false},
    {"TQW25k-Raumregler",   'Z',  false,  "-99999999",  true},
    {"Feuchtesensor",       'Z',  true,   "-99999999",  true},
    {"Windsensor",          'Z',  true,   "-99999999",  true},
    {"Regenmenge",          'Z',  true,   "-99999999",  true},
    {"TempSensor",          'Z',  true,   "-99999999",  true},
    {"Lichtsensor",         'Z',  true,   "-99999999",  true},
    {"AnalogIn",            'Z',  true,   "-99999999",  true},
    {"Zeichen",             'S',  false,  nullptr,      false},
    {"Knopf",               'B',  false,  nullptr,      false},
    {"Makro",               ' ',  false,  nullptr,      false},
};
// clang-format on

// The start-value box: a list with an edit field, an edit field alone, or a pick-only list.
enum StartBoxStyle { kDropDown, kSimple, kPickList };

// The help topic of each page, by page.
struct PageHelp {
    // A page is matched by its objectName, so the help still follows the page when hidden tabs
    // shift the indexes.
    const char* page;
    const char* topic;
};
// Also the fallback topic when no page is current.
constexpr char kGeneralHelpTopic[] = "obje0rlc";
constexpr PageHelp kPageHelp[] = {
    {"AllgemeinPg", kGeneralHelpTopic},
    {"MakroPg", "obje0e25"},
    {"TimeTabPg", "objTimeTab"},
    {"HdwPg", "obje9omv"},
};

// Builds a state key: stateKey(3, "B:") gives "3B:".
QString stateKey(int n, const char* suffix) {
    return QString::number(n) + QString::fromLatin1(suffix);
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* f = named(new QFrame(parent), name);
    return f;
}

QSpinBox* spinBox(QWidget* parent, const char* name, int min, int max) {
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(min, max);
    return s;
}

// Each button gets the object name "<group>_<index>", for example "BSInputRG_2".
TRadioGroup* radioGroup(QWidget* parent, const char* name, const QString& caption,
                        const QStringList& items) {
    auto* g = named(new TRadioGroup(caption, items, parent), name);
    for (int i = 0; i < g->Count(); ++i)
        g->Button(i)->setObjectName(
            QStringLiteral("%1_%2").arg(QString::fromLatin1(name), QString::number(i)));
    return g;
}

// The buddy makes the label's mnemonic move the focus to its field.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

}  // namespace

// Names outside the table, which are the defined state types, get kArtStates with no number panel,
// no start text and no type code. ObjTypBoxChange reads kArtStates as "no fixed kind". Example:
// "Dimmer" gives kind 'Z', the number panel and start text "0".
ObjDefTypeRule ObjDefTypeRuleOf(const QString& typeName) {
    for (const TypeRow& row : kTypeRows)
        if (typeName == QLatin1String(row.name))
            return {row.kind, row.numberPanel, row.startText, row.setsTypeCode};
    return {kArtStates, false, nullptr, false};
}

// Names the editor adds to the type box besides the defined types. The constructor drops any that
// a defined type already covers.
QStringList ObjDefExtraTypeNames() {
    return {QStringLiteral("Dimmer"),
            QStringLiteral("TempSensor"),
            QStringLiteral("TQW25k-Raumregler"),
            QStringLiteral("Regenmenge"),
            QStringLiteral("Feuchtesensor"),
            QStringLiteral("Windsensor"),
            QStringLiteral("Zahl"),
            QStringLiteral("Zeichen"),
            QStringLiteral("Knopf"),
            QStringLiteral("Makro")};
}

// ---- Creation ------------------------------------------------------------------------------

TObjDefF::TObjDefF(QWidget* parent) : QDialog(parent) {
    // The dialog shows a working copy of the object with four tabs. FormShow fills it,
    // ObjTypBoxChange fits the pages to the type, and OKBtnClick stores the copy back.
    setObjectName(QStringLiteral("ObjDefF"));
    setWindowTitle(QStringLiteral("Objekt bearbeiten"));
    setModal(true);

    ObjNamLb = named(new QLabel(this), "ObjNamLb");
    ObjNamLb->setFrameShape(QFrame::Panel);
    ObjNamLb->setFrameShadow(QFrame::Sunken);
    ObjNamLb->setAlignment(Qt::AlignCenter);
    ObjNamLb->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));

    PageControl = named(new QTabWidget(this), "PageControl");
    // The pages are created without a parent; addTab takes them into the tab widget.
    AllgemeinPg = new QWidget;
    AllgemeinPg->setObjectName(QStringLiteral("AllgemeinPg"));
    // The macro and time-table pages get a reference to this editor, and talk back through the
    // signals connected below.
    MakroPg = new TObjDefMakroPage(*this);
    TimeTabPg = new TObjDefTimePage(*this);
    // The time-table page decides by the object's kind and device whether its tab is shown.
    connect(TimeTabPg, &TObjDefTimePage::TabVisibilityChanged, this,
            [this](bool visible) { SetPageVisible(TimeTabPg, visible); });
    connect(MakroPg, &TObjDefMakroPage::ShowRequested, this, [this] { SelectPage(MakroPg); });
    connect(TimeTabPg, &TObjDefTimePage::WantsAttention, this, [this] { SelectPage(TimeTabPg); });
    HdwPg = new QWidget;
    HdwPg->setObjectName(QStringLiteral("HdwPg"));
    // The fixed order SetPageVisible uses to put a hidden tab back in its place.
    pageOrder_ = {AllgemeinPg, MakroPg, TimeTabPg, HdwPg};
    PageControl->addTab(AllgemeinPg, QStringLiteral("Allgemein"));
    PageControl->addTab(MakroPg, QStringLiteral("Makro"));
    PageControl->addTab(TimeTabPg, QStringLiteral("Zeit-Tabelle"));
    PageControl->addTab(HdwPg, QStringLiteral("Hardware"));

    // The button row fills OKBtn, CancelBtn and HelpBtn through the pointers given to it.
    auto* buttons = new TButtonRow(
        this,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OKBtn", &OKBtn},
         {QDialogButtonBox::RejectRole, QStringLiteral("&Abbrechen"), "CancelBtn", &CancelBtn},
         {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn}});
    OKBtn->setDefault(true);

    // These create ObjTypBox and every other control that the type list, protection and FormShow
    // below use.
    buildGeneralPage();
    buildHardwarePage();

    Stack(new QVBoxLayout(this), {ObjNamLb, {PageControl, 1}, buttons});

    ConnectClicks(this, {{OKBtn, &TObjDefF::OKBtnClick},
                         {CancelBtn, &TObjDefF::CancelBtnClick},
                         {HelpBtn, &TObjDefF::HelpBtnClick}});
    // Tab changes made while loading_ is set, such as FormShow's choice of start page, do not run
    // PageControlChange.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (!loading_) PageControlChange();
    });

    // The type box holds the defined types and the names the editor knows itself, in order.
    QStringList types;
    // Skips a name already present by SameListKey, so a defined type that matches a built-in name
    // appears once.
    auto addType = [&types](const QString& name) {
        for (const QString& t : types)
            if (SameListKey(t, name)) return;
        types << name;
    };
    for (int i = 0; i < TypDefList.Count(); ++i) addType(TypDefList.Strings(i));
    for (const QString& name : ObjDefExtraTypeNames()) addType(name);
    SortGerman(types);
    ObjTypBox->addItems(types);
    // No type is selected until FormShow picks the object's own.
    ObjTypBox->setCurrentIndex(-1);

    // Runs after the type box is filled, since it may disable that box.
    applyProtection();
    // Takes the low byte of the page the last editor closed on. An opener can overwrite it before
    // exec.
    StartPage = static_cast<uint8_t>(LastObjDefPage & 0xFF);
}

TObjDefF::~TObjDefF() {
    // Remembers the current tab for the next editor. With no tab at all, currentIndex is -1 and 0
    // is stored.
    LastObjDefPage = static_cast<uint16_t>(std::max(0, PageControl->currentIndex()));
    // The copy goes with the editor; a menu editor still holding it reads it as gone.
    work_.Free();
}

// The order matters: the fields and panels must exist before the layout places them and before the
// connections point at them.
void TObjDefF::buildGeneralPage() {
    QWidget* p = AllgemeinPg;
    buildGeneralFields(p);
    buildViewSide();
    layoutGeneralPage(p);
    connectGeneralPage();
}

void TObjDefF::buildGeneralFields(QWidget* p) {
    ObjTypBox = named(new QComboBox(p), "ObjTypBox");
    ObjTypBox->setMaxVisibleItems(20);
    ObjBezEdt = named(new QLineEdit(p), "ObjBezEdt");
    KeepStorableText(ObjBezEdt);
    StartObjCBox = named(new QComboBox(p), "StartObjCBox");
    StartLb = label(p, QStringLiteral("Startwert"), StartObjCBox);
    StartLb->setObjectName(QStringLiteral("StartLb"));
    buildOptionBoxes(p);

    ObjSprStEdt = named(new QLineEdit(p), "ObjSprStEdt");
    KeepStorableText(ObjSprStEdt);
    ObjSprStEdt->setToolTip(QStringLiteral(
        "Der Text erscheint als Punkt im Aktionsmenü und ermöglicht so die Steuerung des "
        "Objekts über Spracherkennungsprogramme"));
    ObjIDNrEdt = named(new QLineEdit(p), "ObjIDNrEdt");
    ObjIDNrEdt->setToolTip(QStringLiteral(
        "Auswahlnummer des Objekts bei Steuerung überTelefon oder Terminalschalter"));
    ObjIDNrLb = label(p, QStringLiteral("Objekt-ID-Nr."), ObjIDNrEdt);
    // The ID field starts hidden. fillFromObject still fills it and storeObject reads it back, so
    // the stored number survives an edit.
    ObjIDNrEdt->hide();
    ObjIDNrLb->hide();

    // Shown only while the kind is macro; otherwise BSInputCB stands for it.
    BSInputRG = radioGroup(
        p, "BSInputRG", QStringLiteral("Bildschirmeingabe"),
        {QStringLiteral("Umschalten bei Maus-Kl&ick"), QStringLiteral("Wert&menü bei Maus-Klick"),
         QStringLiteral("Keine Bildschi&rmeingabe")});

    HdwPnl = panel(p, "HdwPnl");
    HdwTypRB = radioGroup(HdwPnl, "HdwTypRB", QStringLiteral("Hardware ist"),
                          {QStringLiteral("Keine Ein/Ausgabe"), QStringLiteral("Aktor"),
                           QStringLiteral("Sensor"), QStringLiteral("Ein/Ausgabe")});
    // The group stays disabled and hidden; FormShow still sets it from HdwTyp.
    HdwTypRB->setEnabled(false);
    HdwTypRB->hide();
    (new QVBoxLayout(HdwPnl))->addWidget(HdwTypRB);
    HdwPnl->layout()->setContentsMargins(0, 0, 0, 0);
}

void TObjDefF::buildOptionBoxes(QWidget* p) {
    CBPanel = panel(p, "CBPanel");
    UnUsedCB = MakeCheckBox(CBPanel, "UnUsedCB", QStringLiteral("nicht benutzen"));
    ObjActiveCB =
        MakeCheckBox(CBPanel, "ObjActiveCB", QStringLiteral("&Deaktivieren beim Start"),
                     QStringLiteral("D ie Makroausführung ist beim Programmstart deaktiviert"));
    ObjvisibleCB =
        MakeCheckBox(CBPanel, "ObjvisibleCB", QStringLiteral("&Unsichtbar beim Start"),
                     QStringLiteral("Das Objekt ist beim Start am Bikldschirm unsichtbar"));
    InputAktCB = MakeCheckBox(CBPanel, "InputAktCB", QStringLiteral("Ausführen bei Ein&gabe"),
                              QStringLiteral("Das Objektprogramm wird ausgeführt wenn der Zustand "
                                             "des Objekts am Bildschirm verändert wird"));
    AutoSizeCB =
        MakeCheckBox(CBPanel, "AutoSizeCB", QStringLiteral("Schriftgrösse anpassen"),
                     QStringLiteral("Die Schriftgrösse in einem Textrahmen wird der Grösse "
                                    "des Rahmens angepasst"));
    DoBeepCB = MakeCheckBox(CBPanel, "DoBeepCB", QStringLiteral("&Ton beim Umschalten"),
                            QStringLiteral("Beim Umschalten des Objekt wird ein Tin ausgegeben"));
    SpezStCB =
        MakeCheckBox(CBPanel, "SpezStCB", QStringLiteral("in Aktionsmenü"),
                     QStringLiteral("Für dieses Objekt wird im Aktionsmenü ein Punkt mit dem "
                                    "unter Sprachsteuerung angegebenen Text generiert"));
    HistoryCB = MakeCheckBox(CBPanel, "HistoryCB", QStringLiteral("Historydaten schreiben"));
    BSInputCB = MakeCheckBox(CBPanel, "BSInputCB", QStringLiteral("Bildschirmeingabe möglich"));
    auto* cbLayout = new QGridLayout(CBPanel);
    cbLayout->setContentsMargins(0, 0, 0, 0);
    const QList<QCheckBox*> boxes{UnUsedCB, ObjActiveCB, ObjvisibleCB, InputAktCB, AutoSizeCB,
                                  DoBeepCB, SpezStCB,    HistoryCB,    BSInputCB};
    // Two boxes per row: i / 2 is the row and i % 2 the column. UnUsedCB lands at (0,0),
    // ObjActiveCB at (0,1), and the ninth box, BSInputCB, at (4,0).
    for (int i = 0; i < boxes.size(); ++i) cbLayout->addWidget(boxes.at(i), i / 2, i % 2);
}

void TObjDefF::buildNumberPanel() {
    ZahlPanel = panel(XYPanel, "ZahlPanel");
    AusgRBox = radioGroup(ZahlPanel, "AusgRBox", QStringLiteral("Ausgabe"),
                          {QStringLiteral("Zahlenfenster"), QStringLiteral("Balken"),
                           QStringLiteral("Schieberegler")});
    AusgWrtRBox = radioGroup(
        ZahlPanel, "AusgWrtRBox", QStringLiteral("Wert"),
        {QStringLiteral("Keine Anzeige"), QStringLiteral("Wert"), QStringLiteral("Prozent")});
    BalkenPanel = panel(ZahlPanel, "BalkenPanel");
    GgeFarbCBox = named(new QComboBox(BalkenPanel), "GgeFarbCBox");
    GgeFarbCBox->addItems(BarColorNames());
    GgeFarbLb = label(BalkenPanel, QStringLiteral("Farbe"), GgeFarbCBox);
    GaugeDirRG = radioGroup(BalkenPanel, "GaugeDirRG", QStringLiteral("Ausrichtung"),
                            {QStringLiteral("Horizontal"), QStringLiteral("Vertikal")});
    // Both bounds span the full int range. ZVonChange and ZBisChange keep "von" below "bis" and
    // handle the range ends.
    ZVon = spinBox(BalkenPanel, "ZVon", INT_MIN, INT_MAX);
    ZBis = spinBox(BalkenPanel, "ZBis", INT_MIN, INT_MAX);
    auto* balken = new QGridLayout(BalkenPanel);
    balken->setContentsMargins(0, 0, 0, 0);
    balken->addWidget(GgeFarbLb, 0, 0);
    balken->addWidget(GgeFarbCBox, 0, 1, 1, 3);
    balken->addWidget(label(BalkenPanel, QStringLiteral("von"), ZVon), 1, 0);
    balken->addWidget(ZVon, 1, 1);
    balken->addWidget(label(BalkenPanel, QStringLiteral("bis"), ZBis), 1, 2);
    balken->addWidget(ZBis, 1, 3);
    balken->addWidget(GaugeDirRG, 2, 0, 1, 4);
    auto* zahl = new QGridLayout(ZahlPanel);
    zahl->setContentsMargins(0, 0, 0, 0);
    zahl->addWidget(AusgRBox, 0, 0);
    zahl->addWidget(AusgWrtRBox, 0, 1);
    zahl->addWidget(BalkenPanel, 1, 0, 1, 2);
}

void TObjDefF::buildTextPanel() {
    PanelPnl = panel(XYPanel, "PanelPnl");
    PanelPnl->setToolTip(QStringLiteral("Formatierung des Ausgabefensters angeben"));
    // Limited to SHRT_MAX because storeObject casts both values to int16_t.
    AnzPanelRows = spinBox(PanelPnl, "AnzPanelRows", 0, SHRT_MAX);
    AnzPanelCh = spinBox(PanelPnl, "AnzPanelCh", 0, SHRT_MAX);
    auto* panelLayout = new QGridLayout(PanelPnl);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(label(PanelPnl, QStringLiteral("Anzahl Zeilen"), AnzPanelRows), 0, 0);
    panelLayout->addWidget(AnzPanelRows, 0, 1);
    panelLayout->addWidget(label(PanelPnl, QStringLiteral("Zeichen je Zeile"), AnzPanelCh), 1, 0);
    panelLayout->addWidget(AnzPanelCh, 1, 1);
}

void TObjDefF::buildStatePicturePanel() {
    BitMapPanel = panel(XYPanel, "BitMapPanel");
    // Row r of the state list stands for the keys "(r+1)Z:" in the type info and "(r+1)B:" in the
    // state info.
    ObjZustBox = named(new QListWidget(BitMapPanel), "ObjZustBox");
    TypImPnl = panel(BitMapPanel, "TypImPnl");
    TypImPnl->setFrameShape(QFrame::Box);
    TypImPnl->setToolTip(
        QStringLiteral("Diese Bitmap zeigt im Ausführunsfenster den Zustand des Objekts"));
    TypIm = named(new TImage(TypImPnl), "TypIm");
    TypIm->SetCenter(true);
    // A fixed 80 by 80 preview, centred. BitmapSizeCB decides whether the picture is stretched
    // into it.
    TypIm->setFixedSize(80, 80);
    (new QVBoxLayout(TypImPnl))->addWidget(TypIm, 0, Qt::AlignCenter);
    ZustBitBtn = named(new QPushButton(QStringLiteral("&BitMap"), BitMapPanel), "ZustBitBtn");
    ZustBitBtn->setToolTip(
        QStringLiteral("Auswahl eines Bitmaps für den im Listfenster markierten Zustand"));
    BitMapDelBtn =
        named(new QPushButton(QStringLiteral("&Entfernen"), BitMapPanel), "BitMapDelBtn");
    BitMapDelBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    BitMapDelBtn->setToolTip(QStringLiteral("Bitmap für den Zustand entfernen"));
    GetSymBtn = named(new QPushButton(QStringLiteral("Bild&symbole"), BitMapPanel), "GetSymBtn");
    BitmapFileLb = named(new QLabel(BitMapPanel), "BitmapFileLb");
    BitmapFileLb->setMinimumWidth(120);
    NoBitMapRG = radioGroup(BitMapPanel, "NoBitMapRG", QStringLiteral("Wenn kein Bitmap angegeben"),
                            {QStringLiteral("&keine Anzeige"), QStringLiteral("Ausgabe&fenster"),
                             QStringLiteral("keine Ä&nderung")});
    NoBitMapRG->setToolTip(QStringLiteral(
        "Hier kann definiert werden was angezeigt werden soll wenn kein Bitmap hinterlegt ist"));
    PnlSelect = radioGroup(BitMapPanel, "PnlSelect", QStringLiteral("Ohne Hintergrundbild als"),
                           {QStringLiteral("TextRahmen"), QStringLiteral("Objektrahmen")});
    BitmapSizeCB = MakeCheckBox(BitMapPanel, "BitmapSizeCB", QStringLiteral("Bildgrösse &variabel"),
                                QStringLiteral("Wenn diese Option ausgewählt ist, wird das die "
                                               "Bitmapgrösse der Rechteckgrösse in der "
                                               "Darstellungsdefinition angepaßt"));
    auto* bm = new QGridLayout(BitMapPanel);
    bm->setContentsMargins(0, 0, 0, 0);
    bm->addWidget(label(BitMapPanel, QStringLiteral("Zustände"), ObjZustBox), 0, 0);
    bm->addWidget(ObjZustBox, 1, 0, 3, 1);
    bm->addWidget(TypImPnl, 1, 1, 3, 1);
    bm->addWidget(ZustBitBtn, 1, 2);
    bm->addWidget(BitMapDelBtn, 2, 2);
    bm->addWidget(GetSymBtn, 3, 2);
    bm->addWidget(BitmapFileLb, 4, 0, 1, 3);
    bm->addWidget(BitmapSizeCB, 5, 0, 1, 3);
    bm->addWidget(NoBitMapRG, 6, 0, 1, 2);
    bm->addWidget(PnlSelect, 6, 2);
}

void TObjDefF::buildViewSide() {
    XYPanel = panel(AllgemeinPg, "XYPanel");
    DarstLB = named(new QListWidget(XYPanel), "DarstLB");
    DarstLB->setToolTip(QStringLiteral("Markieren Sie eine Ansicht durch Anklicken"));
    // Lists the views the object is placed on; FormShow fills it from the object's placements.
    DarstLB->setMaximumHeight(70);
    buildNumberPanel();
    buildTextPanel();
    buildStatePicturePanel();

    // ObjTypBoxChange shows at most one of ZahlPanel, PanelPnl and BitMapPanel; a button shows
    // none of them.
    auto* xy = new QVBoxLayout(XYPanel);
    xy->setContentsMargins(0, 0, 0, 0);
    xy->addWidget(label(XYPanel, QStringLiteral("Ansichten"), DarstLB));
    xy->addWidget(DarstLB);
    xy->addWidget(ZahlPanel);
    xy->addWidget(PanelPnl);
    xy->addWidget(BitMapPanel);
    xy->addStretch();
}

void TObjDefF::layoutGeneralPage(QWidget* p) {
    auto* left = new QGridLayout;
    int row = 0;
    left->addWidget(label(p, QStringLiteral("Typ"), ObjTypBox), row, 0);
    left->addWidget(ObjTypBox, row++, 1);
    left->addWidget(label(p, QStringLiteral("Bezeichnung"), ObjBezEdt), row, 0);
    left->addWidget(ObjBezEdt, row++, 1);
    left->addWidget(StartLb, row, 0);
    left->addWidget(StartObjCBox, row++, 1);
    left->addWidget(CBPanel, row++, 0, 1, 2);
    left->addWidget(label(p, QStringLiteral("Befehl für Sprachsteuerung"), ObjSprStEdt), row, 0);
    left->addWidget(ObjSprStEdt, row++, 1);
    left->addWidget(ObjIDNrLb, row, 0);
    left->addWidget(ObjIDNrEdt, row++, 1);
    left->addWidget(BSInputRG, row++, 0, 1, 2);
    left->addWidget(HdwPnl, row++, 0, 1, 2);
    // The empty row below the fields takes the spare height, so the fields stay at the top.
    left->setRowStretch(row, 1);
    auto* page = new QHBoxLayout(p);
    page->addLayout(left, 1);
    page->addWidget(XYPanel, 1);
}

void TObjDefF::connectGeneralPage() {
    // activated fires only on the user's choice. FormShow and GetSymBtnClick set the box
    // themselves and take care of the rest.
    connect(ObjTypBox, &QComboBox::activated, this, [this] { ObjTypBoxChange(); });
    // Suppressed while loading. fillStates selects its first row with loading_ set and then calls
    // ObjZustBoxClick once itself.
    connect(ObjZustBox, &QListWidget::currentRowChanged, this, [this] {
        if (!loading_) ObjZustBoxClick();
    });
    connect(ZustBitBtn, &QPushButton::clicked, this, &TObjDefF::ZustBitBtnClick);
    connect(BitMapDelBtn, &QPushButton::clicked, this, &TObjDefF::BitMapDelBtnClick);
    connect(GetSymBtn, &QPushButton::clicked, this, &TObjDefF::GetSymBtnClick);
    connect(AusgRBox, &TRadioGroup::Click, this, &TObjDefF::AusgRBoxClick);
    // The guard keeps fillFromObject's stored bounds from being corrected, and keeps a correction
    // made by the other handler, which sets loading_, from starting another one.
    connect(ZVon, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) ZVonChange();
    });
    connect(ZBis, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) ZBisChange();
    });
    // Checking the box turns stretching on. Unchecking keeps whatever stretch the preview already
    // has.
    connect(BitmapSizeCB, &QCheckBox::toggled, this,
            [this](bool on) { TypIm->SetStretch(on || TypIm->Stretch()); });
}

void TObjDefF::buildHardwarePage() {
    QWidget* p = HdwPg;
    DevicePnl = panel(p, "DevicePnl");
    DeviceLb = named(new QLabel(DevicePnl), "DeviceLb");
    auto* dev = new QHBoxLayout(DevicePnl);
    dev->addWidget(new QLabel(QStringLiteral("verbunden mit :"), DevicePnl));
    dev->addWidget(DeviceLb, 1);
    DeviceBox = named(new QListWidget(p), "DeviceBox");
    DeviceBox->setToolTip(QStringLiteral("Von diesem Sensor wird der Objektzustand empfangen"));
    // Starts hidden; showHardware fills it and sets its state anyway.
    DeviceBox->hide();
    ExtFuncPn = panel(p, "ExtFuncPn");
    ExtFuncPn->hide();
    auto* layout = new QVBoxLayout(p);
    layout->addWidget(DevicePnl);
    layout->addWidget(DeviceBox);
    layout->addWidget(ExtFuncPn);
    layout->addStretch();
}

// Each locked right hides its page. The module rights also lock the type box, since the type
// decides the hardware.
void TObjDefF::applyProtection() {
    if (IsLocked(Rights::Macros)) SetPageVisible(MakroPg, false);
    if (IsLocked(Rights::ModuleWindows | Rights::ModuleConfig)) {
        SetPageVisible(HdwPg, false);
        ObjTypBox->setEnabled(false);
    }
    if (IsLocked(Rights::ObjectSettings)) SetPageVisible(AllgemeinPg, false);
    if (IsLocked(Rights::TimeTables)) SetPageVisible(TimeTabPg, false);
    // The type may show the time table again; with the bit set it is then only read.
    TimeTabPg->SetReadOnly(IsLocked(Rights::TimeTables));
}

// ---- Pages ---------------------------------------------------------------------------------

void TObjDefF::SetPageVisible(QWidget* page, bool visible) {
    // A hidden page is removed from the tabs and reparented to the dialog. It is not deleted with
    // the tab, and it can be inserted again later.
    const int at = PageControl->indexOf(page);
    if (!visible) {
        if (at >= 0) {
            PageControl->removeTab(at);
            page->setParent(this);
            page->hide();
        }
        return;
    }
    if (at >= 0) return;
    static const QStringList captions{QStringLiteral("Allgemein"), QStringLiteral("Makro"),
                                      QStringLiteral("Zeit-Tabelle"), QStringLiteral("Hardware")};
    // The insert position counts the earlier pages in pageOrder_ that are shown now. Example: with
    // Allgemein hidden and Makro shown, showing TimeTabPg (order 2) counts one and inserts at
    // index 1.
    const int order = static_cast<int>(pageOrder_.indexOf(page));
    // Widgets that are not one of the four pages are ignored.
    if (order < 0) return;
    int index = 0;
    for (int i = 0; i < order; ++i)
        if (PageControl->indexOf(pageOrder_.at(i)) >= 0) ++index;
    PageControl->insertTab(index, page, captions.at(order));
}

bool TObjDefF::PageVisible(QWidget* page) const {
    return PageControl->indexOf(page) >= 0;
}

void TObjDefF::SelectPage(QWidget* page) {
    // Does nothing for a hidden page, so the current tab stays where it is.
    if (PageVisible(page)) PageControl->setCurrentWidget(page);
}

// ---- Showing -------------------------------------------------------------------------------

void TObjDefF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs FormShow once, on the first show that does not come from the window system, so
    // restoring the window does not reload the copy.
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        FormShow();
    }
}

void TObjDefF::FormShow() {
    // EditedObj must be set before the dialog shows. Without it the controls stay empty and
    // OKBtnClick returns at once.
    if (!EditedObj) return;
    // Every page works on this copy in a cell of its own (the menu editor reaches it by handle);
    // the object itself changes only on OK.
    work_ = PPSObj::Make(std::make_unique<TPSObj>(*EditedObj));
    TPSObj& obj = *work_;
    // Set so the controls' change signals do not correct or react to values while the object's
    // values are put in.
    loading_ = true;

    // 1. Frame, font and hints. The project counts as changed only when OK stores a change.
    if (!EinstData.SHOWHINT)
        for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
    ObjNamLb->setText(obj.ObjName);

    // 2 to 4. The type, and what it makes of the pages.
    FirstShow = true;
    TypeInfo = obj.OTypInfo;
    StateInfo = obj.OZustInfo;
    // MatchFixedString compares without regard to case, so "makro" finds "Makro".
    const int typeAt = ObjTypBox->findText(obj.Typ, Qt::MatchFixedString);
    if (typeAt >= 0) {
        ObjTypBox->setCurrentIndex(typeAt);
    } else if (!obj.OTypInfo.isEmpty()) {
        ObjTypBox->setEditable(true);
        ObjTypBox->setCurrentIndex(-1);
        ObjTypBox->setEditText(GetField(1, obj.OTypInfo));
        ObjTypBox->setEnabled(false);
    } else {
        // An object with neither a known type nor type info is edited as a macro.
        ObjTypBox->setCurrentIndex(ObjTypBox->findText(QStringLiteral("Makro")));
    }
    MakroPg->ShowObject(work_, ErrCode, ErrPos);
    TimeTabPg->ShowObject(obj);
    // Sets kind, panels and states from the chosen type. It restores loading_ to its value on
    // entry, which is true here.
    ObjTypBoxChange();
    loading_ = true;

    // 5. The kind of hardware.
    if (obj.HdwTyp >= 0) HdwTypRB->SetItemIndex(obj.HdwTyp);

    // 7 to 9. The controls from the object; the gauge bounds without correction.
    fillFromObject();
    // A state type picks its start value from the states list, which gives -1 if the value is not
    // a state. Other kinds show the stored text in the edit field, replacing any preset from the
    // type table.
    if (KindChar == kArtStates) {
        StartObjCBox->setCurrentIndex(StartObjCBox->findText(obj.StartVal));
    } else {
        StartObjCBox->setEditText(obj.StartVal);
    }

    // 10. Start page. A compile error or a referencing line is shown on the macro page when the
    // opener starts there (page 1, by name even when a hidden tab shifts the indexes); an opener
    // that names page 0 (the view editor on an actor, the actor dialog) gets that page.
    if (ErrCode != 0 && StartPage == 1) {
        SelectPage(MakroPg);
    } else if (StartPage <= 1) {
        if (StartPage < PageControl->count()) PageControl->setCurrentIndex(StartPage);
    } else {
        SelectPage(MakroPg);
    }

    // 11 and 12. Hardware page and the views the object is placed on.
    showHardware();
    DarstLB->clear();
    // Only placements that name a view are listed.
    for (const TPlan& plan : obj.Plan)
        if (!plan.View.isEmpty()) DarstLB->addItem(plan.View);

    // 13. The start and stop macros have only their macro page to offer.
    if (isStartStopMacro()) SelectPage(MakroPg);

    // 14. The preview's size rule.
    TypIm->SetStretch(BitmapSizeCB->isChecked());

    // 16. Opened on the macro page, the editor takes typing into the macro text at once, whoever
    // opened it and whether or not a line is to be shown.
    focusMemoOnMacroPage();
    loading_ = false;
}

void TObjDefF::focusMemoOnMacroPage() {
    if (PageControl->currentWidget() == MakroPg) MakroPg->AnwMBox->setFocus(Qt::OtherFocusReason);
}

// Puts the copy's values into the controls. Three check boxes are phrased in the negative ("nicht
// benutzen", "Deaktivieren", "Unsichtbar"), so a stored true shows as unchecked.
void TObjDefF::fillFromObject() {
    const TPSObj& obj = *work_;
    ObjBezEdt->setText(obj.OBez);
    UnUsedCB->setChecked(!obj.Used);
    ObjActiveCB->setChecked(!obj.Activ);
    ObjvisibleCB->setChecked(!obj.Visi);
    InputAktCB->setChecked(obj.InputExec);
    AutoSizeCB->setChecked(obj.AutoSize);
    DoBeepCB->setChecked(obj.Beep);
    SpezStCB->setChecked(obj.SpezSt);
    ObjSprStEdt->setText(obj.SpCtrl);
    HistoryCB->setChecked(obj.Hist);
    ObjIDNrEdt->setText(QString::number(obj.ObjIDNr));
    BSInputRG->SetItemIndex(obj.OBSInpRG);
    // Checked for OBSInpRG 0 or 1. When only the check box is shown, storeObject writes back 0 or
    // kInputNone, so a stored 1 becomes 0.
    BSInputCB->setChecked(obj.OBSInpRG < kInputNone);
    AusgRBox->SetItemIndex(obj.RGBoxI);
    AusgWrtRBox->SetItemIndex(obj.WRTBoxI);
    // An index outside the colour list leaves no selection, and storeObject then keeps the old
    // GgeCol.
    GgeFarbCBox->setCurrentIndex(obj.GgeCol >= 0 && obj.GgeCol < GgeFarbCBox->count() ? obj.GgeCol
                                                                                      : -1);
    GaugeDirRG->SetItemIndex(obj.GgeDirRB);
    ZVon->setValue(obj.GgeFrom);
    ZBis->setValue(obj.GgeTo);
    AnzPanelRows->setValue(obj.PanelRo);
    AnzPanelCh->setValue(obj.PanelCh);
    NoBitMapRG->SetItemIndex(obj.NoPicMode);
    PnlSelect->SetItemIndex(obj.PnlViewIdx);
    BitmapSizeCB->setChecked(obj.Stretch);
    // The bar settings follow the stored output kind, as a click on it would show them.
    if (!ZahlPanel->isHidden()) {
        const int kind = AusgRBox->ItemIndex();
        BalkenPanel->setVisible(kind != kNumberWindow);
        const bool slider = kind == kSlider;
        AusgWrtRBox->setVisible(!slider);
        GgeFarbCBox->setVisible(!slider);
        GgeFarbLb->setVisible(!slider);
        GaugeDirRG->setVisible(!slider);
        ZVon->setEnabled(!slider);
    }
}

// Fills DeviceBox with an empty first entry and then every device whose DTyp is not 0. For an
// object bound to a device, the box selects that device and is locked. The label shows "module /
// device", or the device alone when both names are the same.
void TObjDefF::showHardware() {
    const TPSObj& obj = *work_;
    DeviceBox->clear();
    DeviceBox->addItem(QString());
    for (int i = 0; i < DeviceList.Count(); ++i) {
        const TDevice* d = DeviceList.Objects(i).Get();
        if (d && d->DTyp != 0) DeviceBox->addItem(d->DNam);
    }
    const TDevice* device = obj.DevHandle.Get();
    // An object without a device keeps the list open for choice and hides the connection panels.
    if (!device) {
        DeviceBox->setEnabled(true);
        DevicePnl->hide();
        ExtFuncPn->hide();
        return;
    }
    const QList<QListWidgetItem*> found = DeviceBox->findItems(device->DNam, Qt::MatchFixedString);
    if (!found.isEmpty()) DeviceBox->setCurrentItem(found.first());
    DeviceBox->setEnabled(false);
    const TPSModul* module = device->ModHandle.Get();
    // Example: module "M1" with device "Kanal 3" shows "M1 / Kanal 3".
    if (module && module->MName != device->DNam)
        DeviceLb->setText(module->MName + QStringLiteral(" / ") + device->DNam);
    else
        DeviceLb->setText(device->DNam);
    DevicePnl->show();
    ExtFuncPn->show();
}

// True only for the names "*INIT" and "*END", compared without regard to case, and only while the
// copy exists.
bool TObjDefF::isStartStopMacro() const {
    const TPSObj* obj = work_.Get();
    return obj && (obj->ObjName.compare(QStringLiteral("*INIT"), Qt::CaseInsensitive) == 0 ||
                   obj->ObjName.compare(QStringLiteral("*END"), Qt::CaseInsensitive) == 0);
}

// Empties the start box and makes it editable for every style except the pick list. The style is
// kept in the "startStyle" property, because fillStates clears the list only for the pick-only
// style.
void TObjDefF::setStartBoxStyle(int style) {
    StartObjCBox->clear();
    StartObjCBox->setEditable(style != kPickList);
    // A typed start value goes into the project file; the box makes a new field each time it
    // becomes editable.
    if (StartObjCBox->isEditable()) KeepStorableText(StartObjCBox->lineEdit());
    StartObjCBox->setProperty("startStyle", style);
}

// ---- Type evaluation -----------------------------------------------------------------------

void TObjDefF::ObjTypBoxChange() {
    // Fits the dialog to the type shown in ObjTypBox. It sets KindChar, the start box and the
    // visible panels, loads states when needed, writes the type fields into the copy, and tells
    // the macro and time pages the new kind.
    TPSObj* edited = work_.Get();
    if (!edited) return;
    TPSObj& obj = *edited;
    // The entry value of loading_ is restored at the end, so a call from FormShow leaves it set.
    const bool wasLoading = loading_;
    loading_ = true;

    // 1. Empty state list, preview and start value.
    ObjZustBox->clear();
    TypIm->Clear();
    BitmapFileLb->clear();
    // The kind is macro until the table or the state rule below says otherwise.
    KindChar = kArtMacro;
    TypeName = ObjTypBox->currentText().left(kTypeNameLength);
    setStartBoxStyle(kDropDown);

    // 2 and 3. Kind and start value by the type's name.
    const ObjDefTypeRule rule = ObjDefTypeRuleOf(TypeName);
    const bool macro = TypeName == QStringLiteral("Makro");
    // kArtStates from the rule only means the name is not in the table, so KindChar stays macro
    // for now.
    if (rule.Kind != kArtStates) KindChar = rule.Kind;
    // A type with a preset switches the start box to a plain edit field and shows the preset, for
    // example "0" for "Zahl". FormShow then replaces it with the object's own start value.
    if (rule.StartText) {
        setStartBoxStyle(kSimple);
        StartObjCBox->setEditText(QString::fromLatin1(rule.StartText));
    }
    // Sensor types get a type code from the name alone at once. Step 7 computes it again with the
    // state info.
    if (rule.SetsTypeCode) obj.ObjTypO = TypeCodeOf(TypeName, QString());
    // At this point the kind is still macro both for "Makro" and for every name outside the table,
    // so the screen-input choice shows for macros and state types alike. Number, text and button
    // kinds get BSInputCB instead.
    BSInputRG->setVisible(KindChar == kArtMacro);

    // 4. Any other name is a state type.
    if (KindChar == kArtMacro && !macro) {
        KindChar = kArtStates;
        setStartBoxStyle(kPickList);
    }

    // 5. Panels.
    for (QWidget* w : {static_cast<QWidget*>(ZahlPanel), static_cast<QWidget*>(BitMapPanel),
                       static_cast<QWidget*>(XYPanel), static_cast<QWidget*>(BalkenPanel),
                       static_cast<QWidget*>(PanelPnl)})
        w->hide();
    for (QWidget* w : {static_cast<QWidget*>(StartObjCBox), static_cast<QWidget*>(StartLb),
                       static_cast<QWidget*>(ObjZustBox), static_cast<QWidget*>(CBPanel),
                       static_cast<QWidget*>(ObjActiveCB), static_cast<QWidget*>(UnUsedCB),
                       static_cast<QWidget*>(ObjvisibleCB), static_cast<QWidget*>(DoBeepCB),
                       static_cast<QWidget*>(InputAktCB), static_cast<QWidget*>(AutoSizeCB),
                       static_cast<QWidget*>(HdwPnl)})
        w->show();
    // A macro has no start value, states, visibility, beep, run-on-input, font fitting or
    // hardware.
    if (macro) {
        for (QWidget* w : {static_cast<QWidget*>(StartObjCBox), static_cast<QWidget*>(StartLb),
                           static_cast<QWidget*>(ObjZustBox), static_cast<QWidget*>(ObjvisibleCB),
                           static_cast<QWidget*>(DoBeepCB), static_cast<QWidget*>(InputAktCB),
                           static_cast<QWidget*>(AutoSizeCB), static_cast<QWidget*>(HdwPnl)})
            w->hide();
    } else {
        XYPanel->show();
        const bool button = TypeName == QStringLiteral("Knopf");
        if (button)
            for (QWidget* w :
                 {static_cast<QWidget*>(StartObjCBox), static_cast<QWidget*>(StartLb),
                  static_cast<QWidget*>(InputAktCB), static_cast<QWidget*>(AutoSizeCB)})
                w->hide();
        // The bar panel shows for a bar or slider, and a slider also hides the value choice.
        if (rule.NumberPanel) {
            ZahlPanel->show();
            AusgWrtRBox->show();
            BalkenPanel->setVisible(AusgRBox->ItemIndex() != kNumberWindow);
            if (AusgRBox->ItemIndex() == kSlider) AusgWrtRBox->hide();
        } else if (TypeName == QStringLiteral("TQW25k-Raumregler")) {
            for (QWidget* w : {static_cast<QWidget*>(CBPanel), static_cast<QWidget*>(BSInputRG),
                               static_cast<QWidget*>(StartObjCBox), static_cast<QWidget*>(StartLb)})
                w->hide();
        } else if (TypeName == QStringLiteral("Zeichen")) {
            PanelPnl->show();
        } else if (!button) {
            BitMapPanel->show();
            ObjZustBox->show();
        }
    }
    // Exactly one of BSInputRG and BSInputCB is visible, and storeObject reads the one that is.
    BSInputCB->setVisible(BSInputRG->isHidden());

    // 6. A state type's states and pictures: the object's own at first, the type's defaults
    // after the user chose another type.
    if (KindChar == kArtStates && !FirstShow) {
        TypeInfo.clear();
        StateInfo.clear();
        const int t = TypDefList.IndexOf(TypeName);
        if (t >= 0 && TypDefList.Objects(t)) TypeInfo = TypDefList.Objects(t)->Text;
        const int b = TypDefBList.IndexOf(TypeName);
        if (b >= 0 && TypDefBList.Objects(b)) StateInfo = TypDefBList.Objects(b)->Text;
    }
    if (KindChar == kArtStates) fillStates();

    // 7. The type fields go into the copy at once: the time table follows the type.
    obj.OArt = KindChar;
    obj.Typ = TypeName;
    obj.OTypInfo = TypeInfo;
    obj.OZustInfo = StateInfo;
    obj.ObjTypO = TypeCodeOf(TypeName, StateInfo);

    // 8. The pages that depend on the kind.
    MakroPg->KindChanged(KindChar);
    TimeTabPg->KindChanged(KindChar);
    // From here on, every change of type loads the type's defaults instead of keeping the object's
    // own info.
    FirstShow = false;
    loading_ = wasLoading;
}

// Rebuilds the state list from "1Z:", "2Z:" and so on in TypeInfo, stopping at the first missing
// key, and adds the same entries to the start box. The pick-only box is emptied first.
void TObjDefF::fillStates() {
    const bool wasLoading = loading_;
    loading_ = true;
    ObjZustBox->clear();
    if (StartObjCBox->property("startStyle").toInt() == kPickList) StartObjCBox->clear();
    for (int n = 1;; ++n) {
        const QString state = GetKeyValue(stateKey(n, "Z:"), TypeInfo);
        if (state.isEmpty()) break;
        ObjZustBox->addItem(state);
        StartObjCBox->addItem(state);
    }
    // Selects the copy's start value, or nothing if it is not one of the states.
    StartObjCBox->setCurrentIndex(work_.Get() ? StartObjCBox->findText(work_->StartVal) : -1);
    // The first row is selected while loading_ is set, so the row-change signal does not run
    // during the fill. ObjZustBoxClick then runs once after loading_ is restored.
    if (ObjZustBox->count() > 0) ObjZustBox->setCurrentRow(0);
    loading_ = wasLoading;
    if (ObjZustBox->count() > 0) ObjZustBoxClick();
}

// ---- State pictures ------------------------------------------------------------------------

void TObjDefF::ObjZustBoxClick() {
    // Clears the preview and shows the picture stored under "(row+1)B:" in StateInfo, if there is
    // one. The delete button is enabled only when a picture exists.
    TypIm->Clear();
    TypIm->setEnabled(false);
    BitMapDelBtn->setEnabled(false);
    BitmapFileLb->clear();
    // When the type box lost its selection and is not the locked edit form, it selects the copy's
    // type again.
    if (ObjTypBox->currentIndex() < 0 && !ObjTypBox->isEditable() && work_.Get())
        ObjTypBox->setCurrentIndex(ObjTypBox->findText(work_->Typ, Qt::MatchFixedString));
    const int row = ObjZustBox->currentRow();
    if (row < 0) return;
    if (!StateInfo.isEmpty()) {
        TypIm->SetStretch(false);
        // Example: row 0 reads the key "1B:".
        const QString ref = GetKeyValue(stateKey(row + 1, "B:"), StateInfo);
        if (!ref.isEmpty()) {
            TypIm->setEnabled(true);
            LoadPictureCode(ref, TypIm);
            if (BitmapSizeCB->isChecked()) TypIm->SetStretch(true);
            BitMapDelBtn->setEnabled(true);
            ShowPictureFileName(BitmapFileLb, ref);
        }
    }
    // The picture button is enabled whenever a row is selected, even when StateInfo is still
    // empty.
    ZustBitBtn->setEnabled(true);
}

// The chooser is given the stored reference without its first character. On a choice, the old key
// is removed and the new one appended.
void TObjDefF::ZustBitBtnClick() {
    const int row = ObjZustBox->currentRow();
    if (row < 0) return;
    const QString key = stateKey(row + 1, "B:");
    const QString current = GetKeyValue(key, StateInfo).mid(1);
    const std::optional<QString> ref = ChoosePictureRef(current, PictureFileNaming::BareInBmpDir);
    if (!ref) return;
    DeleteKey(key, StateInfo);
    // Empty state info starts with the type name. Example: type "Rollo", row 0 and reference R
    // give "Rollo;;1B:R".
    if (StateInfo.isEmpty()) StateInfo = ObjTypBox->currentText() + u';';
    StateInfo += u';' + key + *ref;
    ObjZustBoxClick();
}

// Removes the picture key of the selected row, or shows an error box when no row is selected.
void TObjDefF::BitMapDelBtnClick() {
    const int row = ObjZustBox->currentRow();
    if (row < 0) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    DeleteKey(stateKey(row + 1, "B:"), StateInfo);
    ObjZustBoxClick();
}

// The chooser receives the current representation as "O;" + name + ";" + state info. On
// acceptance, its result with the first field dropped becomes the copy's OZustInfo, and the
// placements are sized to the picture of state 1.
void TObjDefF::GetSymBtnClick() {
    TPSObj* edited = work_.Get();
    if (!edited) return;
    TPSObj& obj = *edited;
    {
        // The chooser lives only in this block, so it is gone before the type box and the states
        // are updated.
        TGetBitmapF chooser(this);
        chooser.ResultEntry =
            StateInfo.isEmpty() ? QString() : QStringLiteral("O;") + obj.ObjName + u';' + StateInfo;
        chooser.LoadTypeList(kAllTypesCode, 0);
        chooser.setWindowTitle(QString::fromUtf8(kChooserCaption).arg(obj.ObjName));
        // A rejected chooser or an empty result leaves the copy unchanged, but the states are
        // still refilled below.
        if (chooser.exec() != QDialog::Rejected && !chooser.ResultEntry.isEmpty()) {
            obj.OZustInfo = DropFirstField(chooser.ResultEntry);
            SizePlacementsToPicture(obj.Plan, GetKeyValue(QStringLiteral("1B:"), obj.OZustInfo),
                                    true);
            if (!obj.OZustInfo.isEmpty()) {
                // A representation whose type is unknown keeps the object's type.
                const QString info = GetTypeInfo(GetField(1, obj.OZustInfo));
                if (!info.isEmpty()) {
                    obj.OTypInfo = info;
                    obj.Typ = GetField(1, info);
                }
                TypeInfo = obj.OTypInfo;
                StateInfo = obj.OZustInfo;
            }
        }
    }
    // The box shows the object's type; kind and panels follow it as they would for a choice.
    const int at = ObjTypBox->findText(obj.Typ, Qt::MatchFixedString);
    // Here only TypeName and KindChar follow the new entry. The rule of a defined type gives
    // kArtStates, so a state type keeps the states kind.
    if (at >= 0 && at != ObjTypBox->currentIndex()) {
        ObjTypBox->setCurrentIndex(at);
        TypeName = ObjTypBox->currentText().left(kTypeNameLength);
        const ObjDefTypeRule rule = ObjDefTypeRuleOf(TypeName);
        KindChar = rule.Kind;
    }
    // Refills the state list and the preview from the new TypeInfo and StateInfo.
    fillStates();
}

// ---- Number display ------------------------------------------------------------------------

void TObjDefF::AusgRBoxClick() {
    // Ignored unless the number panel is shown.
    if (ZahlPanel->isHidden()) return;
    // The bar's own choices, shown for a bar and hidden for a plain number.
    const auto showBarChoices = [this](bool visible) {
        for (QWidget* w : {static_cast<QWidget*>(AusgWrtRBox), static_cast<QWidget*>(GgeFarbCBox),
                           static_cast<QWidget*>(GgeFarbLb), static_cast<QWidget*>(GaugeDirRG)})
            w->setVisible(visible);
    };
    // 0 hides the bar settings. 1 shows them all. 2 (slider) hides the bar's own choices and fixes
    // the lower bound at 0 with its field locked.
    switch (AusgRBox->ItemIndex()) {
        case 0:
            BalkenPanel->hide();
            break;
        case 1:
            BalkenPanel->show();
            showBarChoices(true);
            ZVon->setEnabled(true);
            break;
        case 2:
            BalkenPanel->show();
            showBarChoices(false);
            ZVon->setValue(0);
            ZVon->setEnabled(false);
            break;
        default:
            break;
    }
}

// Keeps "von" below "bis" with a beep. Example: with "bis" at 100, typing 100 into "von" sets it
// to 99. At INT_MIN "von" cannot go lower, so "bis" is raised to INT_MIN + 1 instead.
void TObjDefF::ZVonChange() {
    if (ZVon->value() < ZBis->value()) return;
    MessageBeep(kBeepHand);
    // Set so that the corrections do not start ZBisChange or this handler again.
    loading_ = true;
    ZVon->setValue(ZBis->value() == INT_MIN ? INT_MIN : ZBis->value() - 1);
    if (ZVon->value() >= ZBis->value()) ZBis->setValue(ZVon->value() + 1);
    loading_ = false;
}

// The mirror of ZVonChange. Example: with "von" at 50, typing 40 into "bis" sets it to 51. At
// INT_MAX, "von" is lowered to INT_MAX - 1.
void TObjDefF::ZBisChange() {
    if (ZBis->value() > ZVon->value()) return;
    MessageBeep(kBeepHand);
    loading_ = true;
    ZBis->setValue(ZVon->value() == INT_MAX ? INT_MAX : ZVon->value() + 1);
    if (ZBis->value() <= ZVon->value()) ZVon->setValue(ZBis->value() - 1);
    loading_ = false;
}

// ---- OK, Cancel, help, page change ---------------------------------------------------------

void TObjDefF::storeObject() {
    // Writes the controls into the copy only. EditedObj changes in OKBtnClick through
    // ApplyObjectEdit or ApplyObjectEditToCopy.
    TPSObj& obj = *work_;
    obj.OArt = KindChar;
    obj.Typ = TypeName;
    obj.OTypInfo = TypeInfo;
    obj.OZustInfo = StateInfo;
    obj.ObjTypO = TypeCodeOf(TypeName, StateInfo);

    // An empty description takes the object's code name.
    obj.OBez = ObjBezEdt->text().isEmpty() ? obj.ObjName : ObjBezEdt->text();
    obj.SpCtrl = ObjSprStEdt->text();
    // The number is cast to 16 bits unsigned, so 70000 would be stored as 4464.
    obj.ObjIDNr = static_cast<uint16_t>(StrToIntZero(ObjIDNrEdt->text()));
    // The box's full text is what ends up as Typ, replacing the cut TypeName written above.
    obj.Typ = ObjTypBox->currentText();
    obj.StartVal = StartObjCBox->currentText();

    obj.Used = !UnUsedCB->isChecked();
    obj.Activ = !ObjActiveCB->isChecked();
    obj.Visi = !ObjvisibleCB->isChecked();
    obj.InputExec = InputAktCB->isChecked();
    obj.AutoSize = AutoSizeCB->isChecked();
    obj.Beep = DoBeepCB->isChecked();
    obj.SpezSt = SpezStCB->isChecked();
    obj.Hist = HistoryCB->isChecked();
    obj.Stretch = BitmapSizeCB->isChecked();

    obj.GgeFrom = ZVon->value();
    obj.GgeTo = ZBis->value();
    // A radio group or list without a selection (index -1) leaves the stored value as it was.
    if (GgeFarbCBox->currentIndex() >= 0)
        obj.GgeCol = static_cast<int16_t>(GgeFarbCBox->currentIndex());
    if (AusgRBox->ItemIndex() >= 0) obj.RGBoxI = static_cast<int16_t>(AusgRBox->ItemIndex());
    if (AusgWrtRBox->ItemIndex() >= 0) obj.WRTBoxI = static_cast<int16_t>(AusgWrtRBox->ItemIndex());
    // With the group shown its index is stored; otherwise the check box stores 0 or kInputNone.
    if (!BSInputRG->isHidden()) {
        if (BSInputRG->ItemIndex() >= 0)
            obj.OBSInpRG = static_cast<int16_t>(BSInputRG->ItemIndex());
    } else {
        obj.OBSInpRG = BSInputCB->isChecked() ? 0 : kInputNone;
    }
    if (NoBitMapRG->ItemIndex() >= 0) obj.NoPicMode = static_cast<int16_t>(NoBitMapRG->ItemIndex());
    if (PnlSelect->ItemIndex() >= 0) obj.PnlViewIdx = static_cast<uint16_t>(PnlSelect->ItemIndex());
    if (GaugeDirRG->ItemIndex() >= 0) obj.GgeDirRB = static_cast<int16_t>(GaugeDirRG->ItemIndex());
    obj.PanelRo = static_cast<int16_t>(AnzPanelRows->value());
    obj.PanelCh = static_cast<int16_t>(AnzPanelCh->value());
}

// The order is fixed: the controls go into the copy first, then the macro page and, while its tab
// is shown, the time table store their parts. Only then is the copy applied to the live object or
// to the module copy.
void TObjDefF::OKBtnClick() {
    if (!EditedObj || !work_.Alive()) return;
    storeObject();
    // The macro page stores trigger class, program lines and variables; the time table only
    // while its tab is there. Either may refuse and keep the editor open.
    if (!MakroPg->AcceptOK(*work_)) return;
    if (PageVisible(TimeTabPg) && !TimeTabPg->AcceptOK(*work_)) return;
    // With EditedCopyOf set, the edit goes into that module copy instead of the live object.
    const bool stored = EditedCopyOf ? ApplyObjectEditToCopy(*EditedCopyOf, *EditedObj, *work_)
                                     : ApplyObjectEdit(*EditedObj, *work_);
    if (!stored) {
        // A target of the other kind (a live object as a copy, a copy as a live object): nothing
        // was stored, so the editor ends as cancelled.
        reject();
        return;
    }
    accept();
}

// Nothing is stored; the destructor frees the working copy.
void TObjDefF::CancelBtnClick() {
    reject();
}

// The topic is chosen by the current page's objectName, so it does not depend on which tabs
// protection removed.
void TObjDefF::HelpBtnClick() {
    // Protection may hide every page; the editor's general topic then still answers "Hilfe".
    const char* topic = kGeneralHelpTopic;
    if (const QWidget* page = PageControl->currentWidget())
        for (const PageHelp& h : kPageHelp)
            if (page->objectName() == QLatin1String(h.page)) topic = h.topic;
    ShowHelpTopic(QString::fromLatin1(topic));
}

// Start and stop macros are sent back to their macro page. loading_ keeps the tab change this
// causes from entering this handler again.
void TObjDefF::PageControlChange() {
    if (isStartStopMacro() && PageControl->currentWidget() != MakroPg) {
        loading_ = true;
        SelectPage(MakroPg);
        loading_ = false;
    }
    focusMemoOnMacroPage();
}

// ---- Opening -------------------------------------------------------------------------------

namespace {

// The built-in editor port. It opens a TObjDefF modally on the stack, hands it the target, the
// start page and the error position, and maps exec's result to Accepted or Cancelled.
struct TObjDefDialog : TObjectEditorPort {
    TObjectEditorResult ShowEditor(QWidget* owner, const TObjectEditTarget& target,
                                   const TObjectEditorStart& start) override {
        TObjDefF editor(owner);
        // The editor keeps a pointer to the target's object, which must live until exec returns.
        editor.EditedObj = &target.Object();
        editor.EditedCopyOf = target.ModuleEdit();
        // Without a page the editor keeps the one it took from LastObjDefPage.
        if (start.Page) editor.StartPage = *start.Page;
        editor.ErrCode = start.ErrCode;
        editor.ErrPos = start.ErrPos;
        return editor.exec() == QDialog::Accepted ? TObjectEditorResult::Accepted
                                                  : TObjectEditorResult::Cancelled;
    }
};

// Stays null until a port is installed; OpenObjectEditor then uses the built-in dialog.
TObjectEditorPort* objectEditorPort = nullptr;

}  // namespace

// Installing null brings back the built-in editor.
void InstallObjectEditorPort(TObjectEditorPort* port) {
    objectEditorPort = port;
}

TObjectEditorResult OpenObjectEditor(QWidget* owner, const TObjectEditTarget& target,
                                     const TObjectEditorStart& start) {
    // The other bits hide or lock single pages in the editor itself.
    if (IsLocked(start.LockedBy)) return TObjectEditorResult::Refused;
    // One built-in port serves every call; it holds no state of its own.
    static TObjDefDialog dialog;
    TObjectEditorPort& port = objectEditorPort ? *objectEditorPort : dialog;
    return port.ShowEditor(owner, target, start);
}
