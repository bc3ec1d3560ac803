// The settings window's general page: the program's switches, the editor font, the speech output,
// and the place of the sun times from the place and country files.
#include "shell/EinstellGeneralPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "model/Astro1.h"
#include "model/Convert.h"
#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"
#include "shell/Main.h"
#include "view/Astro1.h"
#include "view/FormParts.h"
#include "view/MediaWindows.h"
#include "view/Named.h"
#include "view/SpeechDef.h"

using EinstellParts::button;
using EinstellParts::checkBox;

namespace {
// Used as the drop-downs' maximum visible rows. That limit only holds for the popup because of the
// combobox-popup stylesheet set in the constructor.
constexpr int kListRows = 15;  // rows of an open place or country list

// The name of a line of the country file: field 1, without the blanks that pad it.
QString countryName(const QString& line) {
    // Example: a line whose field 1 is "  Name  " gives "Name".
    return GetField(1, line).trimmed();
}

// Fills a drop-down in one insertion (thousands of towns): each item shows the name of its line
// and carries the line as its data.
void fillNamed(QComboBox* box, const QStringList& lines, QString (*name)(const QString&)) {
    // Relies on the box's model being a QStandardItemModel. The box is cleared first, so it ends
    // up holding exactly the given lines in their order, and an empty list leaves it empty. All
    // rows are added in one appendRows call rather than one insertion per item.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    QList<QStandardItem*> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        auto* item = new QStandardItem(name(line));
        item->setData(line, Qt::UserRole);
        items << item;
    }
    box->clear();
    model->invisibleRootItem()->appendRows(items);
}
}  // namespace

// media_ is a reference to the window's own pointer, so a speech window owner set after
// construction is still seen at click time. The country list is filled from the built-in list with
// nothing chosen, and stays hidden until LoadGeoPositions finds no place file.
TEinstellGeneralPage::TEinstellGeneralPage(TMediaWindows* const& media, QWidget* parent)
    : TEinstellPage(parent), media_(media) {
    setObjectName(QStringLiteral("Allgemein"));
    AutoStartCB =
        checkBox(this, "AutoStartCB", QStringLiteral("&Letztes Programm automatisch starten"),
                 QStringLiteral("Das letzte Programm wird beim Start automtisch ausgefuhrt"));
    ShowHintCB = checkBox(this, "ShowHintCB", QStringLiteral("Hinweise am Mauszeiger an&zeigen"));
    HistoryCB = checkBox(this, "HistoryCB", QStringLiteral("Historydaten schreiben"));
    MainVorneCB = checkBox(this, "MainVorneCB",
                           QStringLiteral("Hauptfenster immer im Vordergrund vor allen Fenstern"));
    MiniMainCB =
        checkBox(this, "MiniMainCB", QStringLiteral("Hauptfenster verkleinern bei Visualisierung"));
    AutoViewCB = checkBox(this, "AutoViewCB",
                          QStringLiteral("Visualisierung bei Ausführungsstart nicht anzeigen"));
    MenMakroManCB = checkBox(this, "MenMakroManCB",
                             QStringLiteral("manuelle Änderungen in Menu-Makros zulassen"));
    WriteMsgFileCB = checkBox(this, "WriteMsgFileCB",
                              QStringLiteral("Systemmeldungen in Datei Msgfile.txt schreiben"));
    SoundCB = checkBox(this, "SoundCB", QStringLiteral("Akustische Hinweise &unterdrücken"));
    // Hidden, but it is still listed in Switches, so its setting is still written on toggle and on
    // StoreSwitches.
    SoundCB->setVisible(false);
    AutoSJKorrCB =
        checkBox(this, "AutoSJKorrCB", QStringLiteral("Schaltjahr TQW2 automatisch berichtigen"));
    AutoSJKorrCB->setVisible(false);
    auto* speech = named(new QGroupBox(QStringLiteral("Sprachausgabe"), this), "SpeechGB");
    SpeechOutputReleasedCB =
        checkBox(speech, "SpeechOutputReleasedCB", QStringLiteral("Sprachausgabe aktivieren"));
    DefSpeechBtn = button(speech, "DefSpeechBtn", QStringLiteral("Definition S&prachausgabe"));
    SpeechHlpBtn = button(speech, "SpeechHlpBtn", QStringLiteral("&Info zur Sprachausgabe"));
    Stack(new QVBoxLayout(speech), {SpeechOutputReleasedCB, DefSpeechBtn, SpeechHlpBtn});
    AnwSimBtn = button(this, "AnwSimBtn", QStringLiteral("A&nwesenheitssimulation"),
                       QStringLiteral("Tabelle zur Anwesenheitssimulation"));
    FontBtn = button(this, "FontBtn", QStringLiteral("Editor Schriftart"));
    EditorFontLb = named(new QLabel(this), "EditorFontLb");
    PLZBox = named(new QComboBox(this), "PLZBox");
    PLZBox->setToolTip(QStringLiteral(
        "Die Postleitzahl muss angegeben werden, damit der Sonnenaufgang und Sonnenuntergang "
        "moglichst genau berechnet werden kann"));
    PLZBox->setFixedWidth(240);
    CountryCB = named(new QComboBox(this), "CountryCB");
    // The lists show names; the data lines behind them (a place's numbers, a country's code)
    // are the items' data. A list of thousands of places opens with a few rows, not as tall as
    // the screen, as the style's own drop-down would.
    for (QComboBox* box : {PLZBox, CountryCB}) {
        // combobox-popup: 0 makes the popup a plain list, which respects setMaxVisibleItems
        // instead of filling the screen.
        box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        box->setMaxVisibleItems(kListRows);
    }
    fillNamed(CountryCB, kBuiltinCountries, countryName);
    // With no country chosen, picking any entry, even the first, fires activated and so
    // CountryCBClick.
    CountryCB->setCurrentIndex(-1);
    CountryCB->setVisible(false);
    GeoLLb = named(new QLabel(this), "GeoLLb");
    GeoBLb = named(new QLabel(this), "GeoBLb");
    AstroBtn = button(this, "AstroBtn", QStringLiteral("&weitere Einstellungen"),
                      QStringLiteral("Genaue geografische Koordinaten und Grenzwerte"));

    auto* switches = new QVBoxLayout;
    for (QCheckBox* b : {AutoStartCB, ShowHintCB, HistoryCB, MainVorneCB, MiniMainCB, AutoViewCB,
                         MenMakroManCB, WriteMsgFileCB, SoundCB, AutoSJKorrCB})
        switches->addWidget(b);
    switches->addStretch();
    auto* right =
        Stack(new QVBoxLayout,
              {AnwSimBtn, Stack(new QHBoxLayout, {FontBtn, {EditorFontLb, 1}}), speech,
               new QLabel(QStringLiteral("Geografischer Ort zur Berechnung Sonnenzeiten :"), this),
               PLZBox, CountryCB});
    auto* coords = new QGridLayout;
    coords->addWidget(new QLabel(QStringLiteral("geo. Länge :"), this), 0, 0);
    coords->addWidget(GeoLLb, 0, 1);
    coords->addWidget(new QLabel(QStringLiteral("geo. Breite :"), this), 1, 0);
    coords->addWidget(GeoBLb, 1, 1);
    coords->addWidget(AstroBtn, 0, 2, 2, 1);
    AddParts(right, {coords, TPart::Room(0)});
    Stack(new QHBoxLayout(this), {{switches, 1}, {right, 1}});

    // Each switch takes effect at once (the main window's key hook, for one, suppresses tool
    // tips while SHOWHINT is off).
    for (const TSettingSwitch& s : Switches())
        connect(s.box, &QCheckBox::toggled, this,
                [setting = s.setting](bool on) { *setting = on; });
    // On top of the setting itself, the main window's stay-on-top state follows the box at once,
    // when a main window exists.
    connect(MainVorneCB, &QCheckBox::toggled, this, [](bool on) {
        if (MainF) MainF->setStayOnTop(on);
    });
    ConnectClicks(this, {{AnwSimBtn, &TEinstellGeneralPage::AnwSimBtnClick},
                         {FontBtn, &TEinstellGeneralPage::FontBtnClick},
                         {DefSpeechBtn, &TEinstellGeneralPage::DefSpeechBtnClick}});
    connect(SpeechHlpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("Sprachausgabe")); });
    // activated fires only on a user's choice. So setCurrentIndex calls in ShowPlace and
    // LoadGeoPositions neither copy a country file nor take coordinates.
    connect(CountryCB, &QComboBox::activated, this, [this] { CountryCBClick(); });
    // The order matters: the coordinates are taken from the item's data line first, and only then
    // is the place name stored into AstroData.PLZ.
    connect(PLZBox, &QComboBox::activated, this, [this] {
        PLZBoxChange();
        PLZBoxExit();
    });
    connect(AstroBtn, &QPushButton::clicked, this, &TEinstellGeneralPage::AstroBtnClick);
}

// Example: font "Arial" at size 10 is shown as "Arial (10)".
void TEinstellGeneralPage::ShowEditorFont() {
    EditorFontLb->setText(EinstData.EditFontName + QStringLiteral(" (") +
                          QString::number(EinstData.EditFontSize) + QStringLiteral(")"));
}

void TEinstellGeneralPage::showCoordinates() {
    GeoLLb->setText(FloatToStr(AstroData.GeoLangDeg));
    GeoBLb->setText(FloatToStr(AstroData.GeoBreitDeg));
}

// Pairs each box with the EinstData field it shows. There are eleven entries, including the speech
// box inside the group box. Both the toggle connections and StoreSwitches walk this one list.
std::vector<TSettingSwitch> TEinstellGeneralPage::Switches() const {
    return {
        {AutoStartCB, &EinstData.STARTLASTPGM},
        {ShowHintCB, &EinstData.SHOWHINT},
        {HistoryCB, &EinstData.HIST},
        {MainVorneCB, &EinstData.MAINF},
        {MiniMainCB, &EinstData.MINIMAIN},
        {AutoViewCB, &EinstData.AUTOVIEW},
        {MenMakroManCB, &EinstData.MENMAKROMAN},
        {WriteMsgFileCB, &EinstData.WRITEMSGFILE},
        {SoundCB, &EinstData.SOUNDBEEP},
        {AutoSJKorrCB, &EinstData.SJKORTQW},
        {SpeechOutputReleasedCB, &EinstData.SPEECHOUT},
    };
}

// Copies every box's state into its setting. It then emits SwitchesStored, so the window can store
// the switches kept on its other pages.
void TEinstellGeneralPage::StoreSwitches() {
    for (const TSettingSwitch& s : Switches()) *s.setting = s.box->isChecked();
    Q_EMIT SwitchesStored();
}

// Stores the switches first, then commits the name of the place currently chosen. A place the user
// picked is therefore saved even without another activation.
void TEinstellGeneralPage::LeavePage() {
    StorePage();
    PLZBoxExit();
}

// Reloads the lists, then picks the first row whose field 1 starts with the stored place. The
// match is a prefix, so the earliest row wins. A user-defined place is skipped here because
// LoadGeoPositions has already chosen its row 0.
void TEinstellGeneralPage::ShowPlace() {
    LoadGeoPositions();
    if (AstroData.PLZ != kUserDefinedPlace) {
        for (int i = 0; i < PLZBox->count(); ++i)
            if (GetField(1, PLZBox->itemText(i)).startsWith(AstroData.PLZ)) {
                PLZBox->setCurrentIndex(i);
                break;
            }
    }
    showCoordinates();
}

// Only ever disables buttons; re-enabling them is left to the other page steps.
void TEinstellGeneralPage::ApplyRights() {
    if (IsLocked(Rights::Macros)) FontBtn->setEnabled(false);
    if (IsLocked(Rights::TimeTables)) AnwSimBtn->setEnabled(false);
}

// The ChooseFont hook, when set, replaces the dialog. The dialog path keeps the starting colour,
// because QFontDialog offers no colour. On cancel nothing changes; otherwise all three font
// settings and the label are updated.
void TEinstellGeneralPage::FontBtnClick() {
    const FontChoice start{EinstData.EditFontName, EinstData.EditFontSize, EinstData.EditFontColor};
    std::optional<FontChoice> chosen;
    if (ChooseFont) {
        chosen = ChooseFont(start);
    } else {
        bool ok = false;
        const QFont font =
            QFontDialog::getFont(&ok, QFont(start.name, start.size), window(),
                                 QStringLiteral("Schriftart"), QFontDialog::DontUseNativeDialog);
        if (ok) chosen = FontChoice{font.family(), font.pointSize(), start.color};
    }
    if (!chosen) return;
    EinstData.EditFontName = chosen->name;
    // The size is narrowed to the setting's 16-bit field.
    EinstData.EditFontSize = static_cast<int16_t>(chosen->size);
    EinstData.EditFontColor = chosen->color;
    ShowEditorFont();
}

// The speech window is asked of media_ at click time. A null owner and a null window both end in
// the same error box. An existing window is shown and raised, without modality.
void TEinstellGeneralPage::DefSpeechBtnClick() {
    TSpeechDefF* speech = media_ ? media_->Speech(window()) : nullptr;
    if (!speech) {
        ShowErrorBox(QStringLiteral(
            "Fehler bei der Initialisierung der Sprachausgabe\rüberprüfen Sie ob die nötigen "
            "Dateien in Ihrem Betriebssystem installiert sind"));
        return;
    }
    speech->show();
    speech->raise();
}

void TEinstellGeneralPage::AnwSimBtnClick() {
    if (MainF) MainF->Anwesenheitssimulation1Click();
}

// When the stored place is user-defined, that entry is placed first, so it is row 0 ahead of any
// file line. Without a place file, the country chooser replaces the place list. With a place file,
// each line becomes an item, refused lines are logged, and the place list is shown.
void TEinstellGeneralPage::LoadGeoPositions() {
    QStringList items;
    if (AstroData.PLZ == kUserDefinedPlace) items << kUserDefinedPlace;
    fillNamed(PLZBox, items, PlaceNameOf);
    const QString placeFile = PlaceFilePath();
    if (placeFile.isEmpty()) {
        CountryCB->setVisible(true);
        PLZBox->setVisible(false);
        QFile countries(ProgramDir + kCountryFileName);
        // An unreadable or empty country file leaves the country list as it was, the built-in list
        // at first.
        if (!countries.open(QIODevice::ReadOnly)) return;
        const QStringList lines =
            FromAnsi(countries.readAll())
                .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        if (lines.isEmpty()) return;
        fillNamed(CountryCB, lines, countryName);
        CountryCB->setCurrentIndex(-1);
        return;
    }
    QFile file(placeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorBox(QStringLiteral("Datei %1 nicht gefunden").arg(placeFile));
        PLZBox->setVisible(false);
        return;
    }
    const QStringList lines =
        FromAnsi(file.readAll())
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    for (const QString& line : lines) items << PlaceItem(line);
    LogRefusedPlaceLines(placeFile, lines);
    fillNamed(PLZBox, items, PlaceNameOf);
    CountryCB->setVisible(false);
    PLZBox->setVisible(true);
    if (AstroData.PLZ == kUserDefinedPlace) PLZBox->setCurrentIndex(0);
    // Counts file lines, not items: a file with a single line hides the list even though that line
    // was loaded, and even if the user-defined entry sits above it.
    if (lines.size() < 2) PLZBox->setVisible(false);
}

// Field 2 of the chosen country's line is its code; a code X names the file "GEOPOSX.DAT" in the
// program folder. The file is copied into the user's place folder, and then the lists are
// reloaded.
void TEinstellGeneralPage::CountryCBClick() {
    const QString code = GetField(2, CountryCB->currentData().toString()).trimmed();
    const QString source = QStringLiteral("GEOPOS") + code + QStringLiteral(".DAT");
    const QString target = UserPlaceFolder() + kPlaceFileName;
    // An existing target is refused, so a place file already present is never overwritten. All
    // three refusals report the source file as not found.
    if (!ValidCountryCode(code) || QFileInfo::exists(target) ||
        !QFileInfo::exists(ProgramDir + source)) {
        ShowErrorBox(QStringLiteral("Datei %1 nicht gefunden").arg(source));
        return;
    }
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // stops the copy.
    if (!QDir().mkpath(UserPlaceFolder())) {
        ShowErrorBox(kFolderNotWritable.arg(UserPlaceFolder()));
        return;
    }
    // A copy that fails in the folder made above says why (a full disk, a quota), not that the
    // folder could not be written; written whole or not at all.
    if (!CopyWholeFile(ProgramDir + source, target)) {
        ShowErrorBox(WriteErrorText(target));
        return;
    }
    CountryCB->setVisible(false);
    LoadGeoPositions();
}

void TEinstellGeneralPage::PLZBoxChange() {
    TakeGeoPosition();
    showCoordinates();
}

// The item's data is its full file line. Row 0 as the user-defined entry is skipped, so
// coordinates entered by hand are kept. A line without readable coordinates leaves AstroData
// untouched.
void TEinstellGeneralPage::TakeGeoPosition() {
    const int i = PLZBox->currentIndex();
    if (i < 0) return;
    const QString item = PLZBox->itemData(i).toString();
    if (i == 0 && item == kUserDefinedPlace) return;
    const auto coords = PlaceCoordinates(item);
    if (!coords) {
        ShowErrorBox(QStringLiteral("Error reading GEO-Data line ") + item);
        return;
    }
    AstroData.GeoLangDeg = coords->first;
    AstroData.GeoBreitDeg = coords->second;
}

// With no row chosen, the stored place stays as it is. Otherwise the shown text passes through
// PlaceNameOf before it is stored.
void TEinstellGeneralPage::PLZBoxExit() {
    if (PLZBox->currentIndex() < 0) return;
    AstroData.PLZ = PlaceNameOf(PLZBox->currentText());
}

// The flag is cleared before the dialog runs, so only a change made in this run counts. After a
// change, the place becomes user-defined and the list is rebuilt with that entry chosen at row 0.
// The coordinates are shown again in either case.
void TEinstellGeneralPage::AstroBtnClick() {
    TAstro1F dialog(window());
    dialog.CoordinatesChanged = false;
    dialog.exec();
    if (dialog.CoordinatesChanged) {
        AstroData.PLZ = kUserDefinedPlace;
        LoadGeoPositions();
        PLZBox->setCurrentIndex(0);
    }
    showCoordinates();
}
