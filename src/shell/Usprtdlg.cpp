// TUsPrtDlgF and its printout: the object and module lists of the project laid out line by line
// on the pages of a printer (or a PDF file), with rules, headings and page numbers.
#include "shell/Usprtdlg.h"

#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cerrno>

#include "engine/Tokens.h"
#include "model/Convert.h"
#include "model/DevAddr.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/SystemErrorText.h"
#include "model/UserPort.h"
#include "shell/ShellGlobals.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
// PrintBtnClick shows this when the printer cannot begin, followed by the printer or file name
// when there is one.
constexpr char kCannotOpen[] = "Der Drucker kann nicht geöffnet werden";
// Added only when neither an output file nor a printer name is set.
constexpr char kNoPrinter[] =
    "Es ist kein Drucker eingerichtet: unter \"Drucker einrichten\" einen Drucker oder \"In "
    "PDF-Datei drucken\" wählen.";
// Shown when the painter cannot end the job.
constexpr char kNotFinished[] = "Der Druckauftrag konnte nicht abgeschlossen werden";
}  // namespace

// ---- The printout ------------------------------------------------------------------------------

TPrintout::TPrintout(QPainter& painter, QPagedPaintDevice& device, const TPrintChoice& choice)
    : p_(painter), device_(device), choice_(choice) {}

int TPrintout::pageWidth() const {
    return device_.width();
}

int TPrintout::pageHeight() const {
    return device_.height();
}

// The canvas measures a text's height as its font's line height, whatever the text.
int TPrintout::textHeight(const QString&) const {
    return QFontMetrics(p_.font(), &device_).height();
}

int TPrintout::textWidth(const QString& text) const {
    return QFontMetrics(p_.font(), &device_).horizontalAdvance(text);
}

// The text's top-left corner at (x, y), as the printer canvas places text.
void TPrintout::textOut(int x, int y, const QString& text) {
    // QPainter::drawText puts the baseline at y, so the font's ascent is added to make y the top
    // of the text.
    p_.drawText(x, y + QFontMetrics(p_.font(), &device_).ascent(), text);
}

void TPrintout::writePageNumber() {
    // The number's left edge stands six "W" widths from the right edge, two line units above the
    // bottom; u_ is the line unit that Print sets.
    textOut(pageWidth() - textWidth(QStringLiteral("WWWWWW")), pageHeight() - 2 * u_,
            IntToStr(page_));
}

// The number goes onto the page being left, before newPage; the next page starts two units from
// the top. Print numbers the last page itself.
void TPrintout::NewPage() {
    writePageNumber();
    y_ = 2 * u_;
    device_.newPage();
    ++page_;
}

// Style 2 makes this one line bold and underlined, and the font is restored afterwards. The line
// advances 1.2 line heights (height 50 px gives 60). A page break follows once y_ passes three
// units above the bottom, which keeps the page number's row at two units clear.
void TPrintout::PrintLine(const QString& text, int style) {
    const QFont before = p_.font();
    if (style == 2) {
        QFont f = before;
        f.setBold(true);
        f.setUnderline(true);
        p_.setFont(f);
    }
    textOut(x_, y_, text);
    y_ += qRound(textHeight(text) * 1.2);
    p_.setFont(before);
    if (y_ > pageHeight() - 3 * u_) NewPage();
}

// The rule runs from the left margin to the middle of the page, width device pixels thick; then
// the text moves down one line and the pen goes back to width 1.
void TPrintout::Rule(int width) {
    p_.setPen(QPen(Qt::black, width));
    p_.drawLine(x_, y_, pageWidth() / 2, y_);
    y_ += textHeight(QStringLiteral("-"));
    p_.setPen(QPen(Qt::black, 1));
}

// Pairs with HeadingOff: the size, bold and underline are saved here, so a second HeadingOn before
// HeadingOff would overwrite the saved values.
void TPrintout::HeadingOn(int grow) {
    QFont f = p_.font();
    savedSize_ = f.pointSize();
    savedBold_ = f.bold();
    savedUnderline_ = f.underline();
    f.setPointSize(savedSize_ + grow);
    f.setBold(true);
    p_.setFont(f);
}

void TPrintout::HeadingOff() {
    QFont f = p_.font();
    // QFont::pointSize gives -1 for a font sized in pixels; the size is then left as it is.
    // HeadingOff restores what the last HeadingOn saved, so calling it again changes nothing.
    if (savedSize_ > 0) f.setPointSize(savedSize_);
    f.setBold(savedBold_);
    f.setUnderline(savedUnderline_);
    p_.setFont(f);
}

// A line under the heading "Definitionen:", which comes once before the first of them.
void TPrintout::definitionLine(const QString& text, bool& headed) {
    // headed belongs to the caller and lives across one object's calls, so the heading is printed
    // at most once per object.
    if (!headed) PrintLine(QStringLiteral("Definitionen:"), 2);
    headed = true;
    PrintLine(text);
}

namespace {

// code  how a macro is started
constexpr struct {
    // code is a macro's ACode; any code not in the table gives an empty text, and "Makro " then
    // stands alone.
    uint8_t code;
    const char* text;
} kTriggerTexts[] = {
    {1, "läuft permanent"},
    {2, "wird alle 5 Sekunden aktiviert"},
    {4, "wird jede Minute aktiviert"},
    {8, "wird jede volle Stunde aktiviert"},
    {16, "wird täglich um 24:00:00 Uhr aktiviert"},
    {254, "nicht zeitgesteuert aktiviert"},
};

QString triggerText(uint8_t aCode) {
    for (const auto& row : kTriggerTexts)
        if (row.code == aCode) return QString::fromUtf8(row.text);
    return {};
}

// The module's address as its family shows it.
QString moduleAddressText(const TPSModul& module) {
    // The address comes from the module's first device when it has one, otherwise from the
    // module's own MAdr.
    const TDevice* first = module.Devices.isEmpty() ? nullptr : module.Devices.first().Get();
    const TDeviceAddress address = first ? first->DAdr : module.MAdr;
    const int id = module.MID;
    if (id == DeviceCode::RoomController) return FormatDeviceAddress(6, address);
    if (HasDeviceTrait(id, DeviceTrait::KwdAddress)) return FormatDeviceAddress(2, address);
    // The printed number is byte 3 minus one, e.g. byte 3 = 5 prints "4".
    if (id == DeviceCode::WeatherSensor) return IntToStr(address.Bytes[3] - 1);
    if (id == DeviceCode::AlarmDialer || id == DeviceCode::UsbBoard)
        return IntToStr(address.Bytes[0]);
    return FormatDeviceAddress(3, address);
}

QString deviceAddressText(int family, const TDevice& device) {
    // Family 1 prints four characters from position 8 of format 3; any family but 1 and 2 gives an
    // empty text, and PrintModule then prints no address line.
    if (family == 1) return FormatDeviceAddress(3, device.DAdr).mid(8, 4);
    if (family == 2) return FormatDeviceAddress(2, device.DAdr);
    return {};
}

}  // namespace

// Mode 1 is an entry of the object list (heading font, thick rules, hardware line); mode 2 is an
// object under a module's device. In mode 1, an object without a macro is skipped when neither
// definitions nor hardware are chosen.
void TPrintout::PrintObject(const TPSObj& obj, int mode) {
    const bool hasMacro = !obj.Pgm.isEmpty();
    if (mode == 1 && !choice_.objectDefs && !choice_.hardware && !hasMacro) return;
    // The object needs six line units before the bottom; otherwise it starts on a new page.
    if (y_ > pageHeight() - 6 * u_) NewPage();
    if (mode == 1) HeadingOn(1);
    // In mode 1 this is the height of the enlarged heading font.
    const int w = textHeight(QStringLiteral("W"));
    y_ += w;
    textOut(x_, y_, QStringLiteral("Objekt: ") + obj.ObjName + QStringLiteral("   ") + obj.OBez);
    y_ += w;
    textOut(x_, y_, QStringLiteral("Typ: ") + obj.Typ);
    y_ += w;
    // In mode 2 nothing was enlarged here; this puts back what the last HeadingOn saved.
    HeadingOff();
    if (mode == 1) Rule(2);

    bool headed = false;
    if (choice_.objectDefs) {
        QStringList views;
        for (const TPlan& plan : obj.Plan) views << plan.View;
        if (!views.isEmpty())
            PrintLine(QStringLiteral("Darstellung in Ansicht : ") +
                      views.join(QStringLiteral(", ")));
        // Some entries print when their property is off, e.g. Activ false prints "Deaktiviert beim
        // Start".
        const std::pair<bool, const char*> flags[] = {
            {!obj.Activ, "Deaktiviert beim Start"},
            {!obj.Visi, "Unsichtbar beim Start"},
            {obj.InputExec, "Ausführung bei Bildschirmeingabe"},
            {!obj.AutoSize, "Keine Schriftgrössenanpassung bei Panel-Ausgabe"},
            {obj.Beep, "Ton beim Umschalten"},
            {obj.SpezSt, "In Aktionsmenü aktiviert"},
        };
        for (const auto& [on, text] : flags)
            if (on) definitionLine(QString::fromUtf8(text), headed);
        if (!obj.SpCtrl.isEmpty())
            definitionLine(QStringLiteral("Text für Aktionsmenü (Sprachsteuerung): ") + obj.SpCtrl,
                           headed);
        if (obj.Stretch)
            definitionLine(QStringLiteral("Grössenanpassung Bitmap aktiviert"), headed);
    }
    // The macro part needs both the choice and a program; its first line names the trigger, bold
    // and underlined.
    if (choice_.macros && hasMacro) {
        PrintLine(QStringLiteral("Makro ") + triggerText(obj.ACode), 2);
        bool printed = false;
        if (obj.ExeRec) {
            const TDevice* dev = obj.DevHandle.Get();
            definitionLine(dev ? QStringLiteral("Ausführung bei Empfang von ") + dev->DNam
                               : QStringLiteral("Ausführung bei Empfang "),
                           headed);
            printed = true;
        }
        if (obj.SndZuw) {
            definitionLine(QStringLiteral("Senden auch bei Zuweisungen ohne Änderung"), headed);
            printed = true;
        }
        // A rule separates the receive and assignment lines from the program, only when one of
        // them was printed.
        if (printed) Rule(1);
        for (const QString& line : obj.Pgm)
            if (!IsSectionMarkerLine(line)) PrintLine(ShownProgramLine(line).mid(1, 255));
    }
    // Only in mode 1, since in mode 2 PrintModule has already named the device.
    if (choice_.hardware && mode == 1) {
        if (const TDevice* dev = obj.DevHandle.Get()) {
            if (hasMacro) Rule(1);
            const TPSModul* module = dev->ModHandle.Get();
            PrintLine(QStringLiteral("Verbunden mit Anschluss ") + dev->DNam +
                      QStringLiteral(" des Moduls ") + (module ? module->MName : QString()));
        }
    }
    // TimT may be null. Fields 1 to 3 are joined by spaces, and a non-empty field 4 follows after
    // "für".
    if (choice_.timeTables && obj.TimT && !obj.TimT->isEmpty()) {
        PrintLine(QStringLiteral("Zeittabelle"));
        for (const QString& row : *obj.TimT) {
            QString text = GetField(1, row) + u' ' + GetField(2, row) + u' ' + GetField(3, row);
            const QString who = GetField(4, row);
            if (!who.isEmpty()) text += QStringLiteral("  für  ") + who;
            PrintLine(text);
        }
        Rule(1);
    }
    // A gap of two units follows each object; in mode 1 a rule of width 4 closes it.
    y_ += 2 * u_;
    if (mode == 1) Rule(4);
}

void TPrintout::PrintModule(const TPSModul& module) {
    // A module needs 14 line units before the bottom; otherwise it starts on a new page.
    if (y_ > pageHeight() - 14 * u_) NewPage();
    const int margin = x_;
    HeadingOn(1);
    const int w = textHeight(QStringLiteral("W"));
    y_ += w;
    textOut(x_, y_,
            QStringLiteral("Modul : ") + module.MName + QStringLiteral("   ") + module.MDesc);
    y_ += w;
    textOut(x_, y_, QStringLiteral("Typ: ") + module.MTyp);
    y_ += w;
    HeadingOff();
    const QString address = moduleAddressText(module);
    // Only the system types listed print an address; type 1 splits its first eight characters into
    // two groups of four.
    switch (module.MSysT) {
        case 1:
            PrintLine(QStringLiteral("Hauscode ") + address.mid(0, 4) + u' ' + address.mid(4, 4));
            break;
        case 3:
        case 39:
        case 50:
        case 71:
            PrintLine(QStringLiteral("Adresse ") + address);
            break;
        default:
            break;
    }
    y_ += w;
    Rule(2);
    // Devices are indented by 20 device pixels; the margin is restored after the loop.
    x_ += 20;
    const int count = static_cast<int>(module.Devices.size());
    for (int i = 0; i < count; ++i) {
        const TDevice* dev = module.Devices[i].Get();
        if (!dev) continue;
        // Each device needs eight free units before the bottom.
        if (y_ > pageHeight() - 8 * u_) NewPage();
        // The channel heading is printed only for modules with more than one device, numbered from
        // 1.
        if (count > 1) PrintLine(QStringLiteral("Taste/Kanal  ") + IntToStr(i + 1), 2);
        const QString devAddress = deviceAddressText(module.MSysT, *dev);
        if (!devAddress.isEmpty()) PrintLine(dev->DNam + QStringLiteral(" Adresse: ") + devAddress);
        HeadingOff();
        if (choice_.objectDefs || choice_.macros)
            if (const TPSObj* obj = dev->ObjHandle.Get()) PrintObject(*obj, 2);
        Rule(1);
    }
    x_ = margin;
    y_ += 2 * u_;
    Rule(4);
}

void TPrintout::PrintPresence() {
    if (y_ > pageHeight() - 6 * u_) NewPage();
    HeadingOn(1);
    const int w = textHeight(QStringLiteral("W"));
    y_ += w;
    textOut(x_, y_, QStringLiteral("Anwesenheitssimulation"));
    y_ += w;
    HeadingOff();
    Rule(2);
    // Each row prints fields 4, 5 and 1, then field 2 alone or "zwischen 2 und 3" when field 3 is
    // not blank, then "für" with field 6, and " bis " with field 7 when that is not blank.
    for (const QString& row : AnwSimList.Keys()) {
        auto field = [&row](int n) { return GetField(n, row); };
        QString text = field(4) + u' ' + field(5) + u' ' + field(1) + u' ';
        if (!field(3).trimmed().isEmpty())
            text += QStringLiteral("zwischen ") + field(2) + QStringLiteral(" und ") + field(3);
        else
            text += field(2);
        text += QStringLiteral("  für  ") + field(6);
        if (!field(7).trimmed().isEmpty()) text += QStringLiteral(" bis ") + field(7);
        PrintLine(text);
    }
}

// The margin is measured before the print font is set, so it is ten "W" widths of the canvas's own
// font. printFont is both input and output: when it is empty it takes the canvas font, and the
// next font dialog starts from it.
void TPrintout::Print(std::optional<QFont>& printFont) {
    // 1. The margin in the canvas's own font; then the print font.
    x_ = 10 * textWidth(QStringLiteral("W"));
    if (printFont)
        p_.setFont(*printFont);
    else
        printFont = p_.font();
    page_ = 1;
    // 2. The heading font; the line height and the first line.
    HeadingOn(3);
    // u_ is taken while the heading font (3 points larger) is set; every gap and page-break limit
    // is a multiple of it.
    u_ = textHeight(QStringLiteral("W"));
    y_ = 2 * u_;
    // 3. The title, the rule under it and the modules or objects chosen.
    textOut(x_, y_,
            choice_.modulePage ? QStringLiteral("Liste Module") : QStringLiteral("Liste Objekte"));
    y_ += textHeight(QStringLiteral("W"));
    HeadingOff();
    Rule(4);
    if (choice_.modulePage) {
        for (const PPSModul& m : choice_.modules)
            if (const TPSModul* module = m.Get()) PrintModule(*module);
    } else {
        for (const PPSObj& o : choice_.objects)
            if (const TPSObj* obj = o.Get()) PrintObject(*obj, 1);
    }
    // 4. The presence simulation, when chosen.
    if (choice_.presence) PrintPresence();
    // 5. The last page's number.
    writePageNumber();
}

// ---- The dialog --------------------------------------------------------------------------------

TUsPrtDlgF::TUsPrtDlgF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UsPrtDlgF"));
    setWindowTitle(QStringLiteral("Drucken"));
    auto list = [](QWidget* page, const char* name) {
        auto* box = named(new QListWidget(page), name);
        // Extended selection lets several rows be marked, for "nur markierte Einträge".
        box->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(box);
        return box;
    };
    PageControl = named(new QTabWidget(this), "PageControl");
    // The pages are made without a parent; addTab gives them to the tab widget.
    ObjPage = new QWidget;
    ObjPage->setObjectName(QStringLiteral("ObjPage"));
    ObjListBox = list(ObjPage, "ObjListBox");
    Modulpage = new QWidget;
    Modulpage->setObjectName(QStringLiteral("Modulpage"));
    ModListBox = list(Modulpage, "ModListBox");
    PageControl->addTab(ObjPage, QStringLiteral("Objekte"));
    PageControl->addTab(Modulpage, QStringLiteral("Module"));

    auto check = [this](QWidget* owner, const char* name, const QString& caption, bool on) {
        auto* box = named(new QCheckBox(caption, owner), name);
        box->setChecked(on);
        return box;
    };
    PrtSelGroup = named(new QGroupBox(QStringLiteral("Druckauswahl Objekte"), this), "PrtSelGroup");
    PrtObjDefCB = check(PrtSelGroup, "PrtObjDefCB", QStringLiteral("Objekt-Definitionen"), true);
    PrtMakroCB = check(PrtSelGroup, "PrtMakroCB", QStringLiteral("Makros"), true);
    PrtHdwCB = check(PrtSelGroup, "PrtHdwCB", QStringLiteral("Hardwareinfo"), true);
    TimeTablesCB = check(PrtSelGroup, "TimeTablesCB", QStringLiteral("Zeittabellen"), true);
    auto* group = new QVBoxLayout(PrtSelGroup);
    for (QCheckBox* b : {PrtObjDefCB, PrtMakroCB, PrtHdwCB, TimeTablesCB}) group->addWidget(b);
    PrtAktEintrCB = check(this, "PrtAktEintrCB", QStringLiteral("nur markierte Einträge"), true);
    PresSimCB = check(this, "PresSimCB", QStringLiteral("Anwesenheitssimulation"), false);

    // The printing buttons stand above the closing one at the foot of the side column.
    auto* buttons = new TButtonRow(
        this,
        {{QDialogButtonBox::ActionRole, QStringLiteral("Schrift&art"), "FontBtn", &FontBtn},
         {QDialogButtonBox::ActionRole, QStringLiteral("Drucker &einrichten"), "PrintersetupBtn",
          &PrintersetupBtn},
         {QDialogButtonBox::ActionRole, QStringLiteral("&Drucken"), "PrintBtn", &PrintBtn},
         {QDialogButtonBox::AcceptRole, QStringLiteral("&Schliessen"), "OKBtn", &OKBtn}},
        Qt::Vertical);
    // None of the buttons becomes the default when it gets focus, so Return does not press
    // whichever one has the focus.
    for (QPushButton* b : {FontBtn, PrintersetupBtn, PrintBtn, OKBtn}) b->setAutoDefault(false);
    auto* side =
        Stack(new QVBoxLayout, {PrtSelGroup, PrtAktEintrCB, PresSimCB, TPart::Room(0), buttons});
    Stack(new QHBoxLayout(this), {{PageControl, 1}, side});
    resize(560, 380);

    ConnectClicks(this, {{FontBtn, &TUsPrtDlgF::FontBtnClick},
                         {PrintersetupBtn, &TUsPrtDlgF::PrintersetupBtnClick},
                         {PrintBtn, &TUsPrtDlgF::PrintBtnClick},
                         {OKBtn, &QDialog::accept}});
    connect(PageControl, &QTabWidget::currentChanged, this, &TUsPrtDlgF::PageControlChange);
}

TUsPrtDlgF::~TUsPrtDlgF() = default;

QPrinter& TUsPrtDlgF::Printer() {
    // The printer is made on first use and kept, so the set-up dialog's choices carry over to
    // every later print.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Device pixels are the printout's unit (rules, indents): a common printer resolution
        // keeps them at their intended size on every printer.
        printer_->setResolution(300);
        printer_->setDocName(ProgramTitle());
    }
    return *printer_;
}

void TUsPrtDlgF::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Both lists are refilled at each showing, so row i of each box is entry i of ObjectList or
// ModuleList; Choice relies on this.
void TUsPrtDlgF::FormShow() {
    ObjListBox->clear();
    for (int i = 0; i < ObjectList.Count(); ++i) ObjListBox->addItem(ObjectList.Strings(i));
    ModListBox->clear();
    for (int i = 0; i < ModuleList.Count(); ++i) ModListBox->addItem(ModuleList.Strings(i));
}

void TUsPrtDlgF::FontBtnClick() {
    // Made on first use: listing the fonts takes long, and the start-up's instance never asks.
    if (!FontDialog) {
        FontDialog = named(new QFontDialog(this), "FontDialog");
        FontDialog->setWindowTitle(QStringLiteral("Schriftart"));
    }
    // PrintFont stays empty until a font is chosen here or the first print fills it.
    if (PrintFont) FontDialog->setCurrentFont(*PrintFont);
    FontDialog->exec();
    PrintFont = FontDialog->currentFont();
}

void TUsPrtDlgF::PrintersetupBtnClick() {
    QPrintDialog dialog(&Printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Drucker einrichten"));
    dialog.exec();
}

void TUsPrtDlgF::PageControlChange() {
    // The module page always prints hardware information: the box is checked and locked. Back on
    // the object page it is unlocked but stays checked.
    if (PageControl->currentWidget() == Modulpage) {
        PrtHdwCB->setChecked(true);
        PrtHdwCB->setEnabled(false);
    } else {
        PrtHdwCB->setEnabled(true);
    }
}

// Only the list of the page on show is gathered: with "nur markierte Einträge" off every entry,
// otherwise only the selected rows; a row without an item counts as not selected.
TPrintChoice TUsPrtDlgF::Choice() const {
    TPrintChoice choice;
    choice.modulePage = PageControl->currentWidget() == Modulpage;
    choice.objectDefs = PrtObjDefCB->isChecked();
    choice.macros = PrtMakroCB->isChecked();
    choice.hardware = PrtHdwCB->isChecked();
    choice.timeTables = TimeTablesCB->isChecked();
    choice.presence = PresSimCB->isChecked();
    const bool onlySelected = PrtAktEintrCB->isChecked();
    auto chosen = [onlySelected](const QListWidget* box, int row) {
        const QListWidgetItem* item = box->item(row);
        return !onlySelected || (item && item->isSelected());
    };
    if (choice.modulePage) {
        for (int i = 0; i < ModuleList.Count(); ++i)
            if (chosen(ModListBox, i)) choice.modules.push_back(ModuleList.Objects(i));
    } else {
        for (int i = 0; i < ObjectList.Count(); ++i)
            if (chosen(ObjListBox, i)) choice.objects.push_back(ObjectList.Objects(i));
    }
    return choice;
}

namespace {
// Why an output file cannot be written, as an errno: its folder missing or closed to us, or the
// file itself read-only; 0 when nothing tells.
int outputFileError(const QString& file) {
    // The checks go from the folder to the file: a missing folder gives ENOENT, a folder path that
    // is a file gives ENOTDIR, and then errno as access sets it for a folder or an existing file
    // that cannot be written.
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) return ENOENT;
    if (!folder.isDir()) return ENOTDIR;
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0) return errno;
    if (info.exists() && ::access(QFile::encodeName(file).constData(), W_OK) != 0) return errno;
    return 0;
}

// The settings the user gave a printer, carried over to a fresh one.
void copyPrinterChoice(const QPrinter& from, QPrinter& to) {
    to.setOutputFormat(from.outputFormat());
    // The printer name is carried over only for native output; file output has none to carry.
    if (from.outputFormat() == QPrinter::NativeFormat) to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
}
}  // namespace

// A printer whose print could not begin may stay in its active state, which refuses every later
// change (the set-up dialog, another output file): it is replaced by a fresh one with the same
// choices, so the next try starts clean.
void TUsPrtDlgF::replacePrinter() {
    // There is nothing to replace when no printer was made yet.
    if (!printer_) return;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setResolution(printer_->resolution());
    fresh->setDocName(printer_->docName());
    copyPrinterChoice(*printer_, *fresh);
    printer_ = std::move(fresh);
}

void TUsPrtDlgF::PrintBtnClick() {
    const TPrintChoice choice = Choice();
    QPrinter& printer = Printer();
    QPainter painter;
    // An invalid printer and a failed begin both end here. For file output the cause from
    // outputFileError is added; with neither a file nor a printer name, kNoPrinter follows after a
    // line break.
    if (!printer.isValid() || !painter.begin(&printer)) {
        const bool toFile = !printer.outputFileName().isEmpty();
        const QString name = toFile ? printer.outputFileName() : printer.printerName();
        QString text = QString::fromUtf8(kCannotOpen);
        if (!name.isEmpty()) text += QStringLiteral(": ") + name;
        if (toFile)
            text = WithCause(text, outputFileError(name));
        else if (name.isEmpty())
            text += u'\r' + QString::fromUtf8(kNoPrinter);
        // The printer is replaced before the message box opens, so the next try starts from a
        // fresh one.
        replacePrinter();
        ShowErrorBox(text);
        return;
    }
    // The printout works from the choice taken before the printer opened.
    TPrintout printout(painter, printer, choice);
    printout.Print(PrintFont);
    // A failed end means the job was not finished; the printer is then replaced as after a failed
    // start.
    if (!painter.end()) {
        replacePrinter();
        ShowErrorBox(QString::fromUtf8(kNotFinished));
    }
}
