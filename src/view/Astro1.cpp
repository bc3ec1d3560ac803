// The sun-time settings dialog: shows the place and the adjustments in effect and stores them
// on OK only when every value reads.
#include "view/Astro1.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/Astro1.h"
#include "model/Convert.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/ClockInpE.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
// Shown when the longitude or latitude text does not read as a number, and then nothing is stored.
const QString kBadNumber = QStringLiteral("Zahlenwert oder Format ungültig");
// The text a limit input holds when nothing was typed into its mask; `storedLimit` treats it like
// a blank text.
const QString kAstroEmptyMask = QStringLiteral("  :  :  ");

// Returns an empty string for a blank limit or the bare mask, and otherwise the first eight
// characters, the hh:mm:ss the edit mask allows; for example "06:30:00" is stored as it is.
QString storedLimit(const TClockInp* input) {
    const QString text = input->Text();
    if (text.trimmed().isEmpty() || text == kAstroEmptyMask) return QString();
    return text.left(8);
}

// Builds one box for sunrise or sunset: the correction spin box followed by its unit label and
// spacing, then the earliest and latest limit inputs.
QGroupBox* sunGroup(QWidget* parent, const QString& title, QSpinBox* correction, TClockInp* early,
                    TClockInp* late) {
    auto* box = new QGroupBox(title, parent);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Individuelle Anpassung"),
                 Stack(new QHBoxLayout,
                       {correction, new QLabel(QStringLiteral("Minuten"), box), TPart::Room(0)}));
    form->addRow(QStringLiteral("frühestens"), early);
    form->addRow(QStringLiteral("spätestens"), late);
    return box;
}
}  // namespace

TAstro1F::TAstro1F(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Astro1F"));
    setWindowTitle(QStringLiteral("Einstellungen zu Sonnenzeiten"));
    GeoLangEdt = named(new QLineEdit(this), "GeoLangEdt");
    GeoBreitEdt = named(new QLineEdit(this), "GeoBreitEdt");
    // Both correction spin boxes accept -90 to 90 minutes.
    auto spin = [&](const char* name) {
        auto* s = named(new QSpinBox(this), name);
        s->setRange(-90, 90);
        return s;
    };
    SunriseK = spin("SunriseK");
    SunsetK = spin("SunsetK");
    // The four limit inputs share one hh:mm:ss mask, so `storedLimit` can cut the text at eight
    // characters.
    auto limit = [&](const char* name) {
        auto* c = named(new TClockInp(this), name);
        c->SetEditMask(QStringLiteral("99:99:99;1;_"));
        return c;
    };
    SunriseFrueh = limit("SunriseFrueh");
    SunriseSpaet = limit("SunriseSpaet");
    SunsetFrueh = limit("SunsetFrueh");
    SunsetSpaet = limit("SunsetSpaet");
    TButtonRow* buttons = MakeOkCancelRow(this, &OKBtn, &CancelBtn);
    buttons->Add({QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn});

    auto* place = new QFormLayout;
    place->addRow(QStringLiteral("Geografische Länge : "), GeoLangEdt);
    place->addRow(QStringLiteral("Geografische Breite : "), GeoBreitEdt);
    auto* label1 = named(new QLabel(QStringLiteral("Angaben in Dezimalwerten"), this), "Label1");
    auto* groups = Stack(
        new QHBoxLayout,
        {sunGroup(this, QStringLiteral("Sonnenaufgang"), SunriseK, SunriseFrueh, SunriseSpaet),
         sunGroup(this, QStringLiteral("Sonnenuntergang"), SunsetK, SunsetFrueh, SunsetSpaet)});
    Stack(new QVBoxLayout(this), {place, label1, groups, buttons});

    // Cancel only rejects, so `AstroData` keeps its values when the dialog is left that way.
    ConnectClicks(this, {{OKBtn, &TAstro1F::OKBtnClick}, {CancelBtn, &QDialog::reject}});
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("eins9rxq")); });
    // The fields are filled from `AstroData` as soon as the dialog is built.
    FormActivate();
}

void TAstro1F::FormActivate() {
    // The texts as shown are kept so OK can compare the parsed numbers rather than the texts; if
    // the shown "8.5" and a typed "8.50" read as the same place, `CoordinatesChanged` stays unset.
    shownLongitude_ = FloatToStr(AstroData.GeoLangDeg);
    shownLatitude_ = FloatToStr(AstroData.GeoBreitDeg);
    GeoLangEdt->setText(shownLongitude_);
    GeoBreitEdt->setText(shownLatitude_);
    SunriseK->setValue(AstroData.SUNRISEK);
    SunsetK->setValue(AstroData.SUNSETK);
    SunriseFrueh->SetText(AstroData.SUNRISEZ1);
    SunriseSpaet->SetText(AstroData.SUNRISEZ2);
    SunsetFrueh->SetText(AstroData.SUNSETZ1);
    SunsetSpaet->SetText(AstroData.SUNSETZ2);
}

void TAstro1F::OKBtnClick() {
    // Both coordinates are read before anything is stored.
    const auto place = ReadSunPlace(GeoLangEdt->text(), GeoBreitEdt->text());
    // The dialog stays open and nothing is changed, so a bad coordinate never stores half of the
    // values.
    if (!place) {
        ShowErrorBox(kBadNumber);
        return;
    }
    // Once set, the flag is not cleared here, even by a later OK that keeps the same place.
    if (ReadSunPlace(shownLongitude_, shownLatitude_) != place) CoordinatesChanged = true;
    AstroData.GeoLangDeg = place->first;
    AstroData.GeoBreitDeg = place->second;
    AstroData.SUNRISEK = std::min(SunriseK->value(), 240);
    AstroData.SUNSETK = std::min(SunsetK->value(), 240);
    // A blank limit is stored as an empty string and not as the mask text.
    AstroData.SUNRISEZ1 = storedLimit(SunriseFrueh);
    AstroData.SUNRISEZ2 = storedLimit(SunriseSpaet);
    AstroData.SUNSETZ1 = storedLimit(SunsetFrueh);
    AstroData.SUNSETZ2 = storedLimit(SunsetSpaet);
    // Closes as accepted only after every value has been written.
    accept();
}
