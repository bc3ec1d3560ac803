// The settings window's e-mail page: the days, the period and the interval of fetching the mails,
// stored when the page is left.
#include "shell/EinstellMailPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/Convert.h"
#include "model/Einstell.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "shell/EinstellWindows.h"
#include "view/ClockInpE.h"
#include "view/FormParts.h"
#include "view/Named.h"

using EinstellParts::button;
using EinstellParts::checkBox;

namespace {
// The day boxes of the mail schedule top down, each with its bit of the stored days (Sunday is
// bit 0).
constexpr struct {
    // A pointer to member, so this one table creates the boxes in the constructor and reads or
    // sets them in FillEmailPage and EmailExit through `this->*box`.
    QCheckBox* TEinstellMailPage::*box;
    const char* name;
    const char* caption;
    // The index both into the stored day bits and into TEmailPage::days. For example, a stored
    // Days of 2 has only bit 1 set, so only Montag is ticked.
    int bit;
} kMailDays[] = {
    {&TEinstellMailPage::MontagCB, "MontagCB", "Montag", 1},
    {&TEinstellMailPage::DienstagCB, "DienstagCB", "Dienstag", 2},
    {&TEinstellMailPage::MittwochCB, "MittwochCB", "Mittwoch", 3},
    {&TEinstellMailPage::DonnerstagCB, "DonnerstagCB", "Donnerstag", 4},
    {&TEinstellMailPage::FreitagCB, "FreitagCB", "Freitag", 5},
    {&TEinstellMailPage::SamstagCB, "SamstagCB", "Samstag", 6},
    {&TEinstellMailPage::SonntagCB, "SonntagCB", "Sonntag", 0},
};

}  // namespace

TEinstellMailPage::TEinstellMailPage(QWidget* parent) : TEinstellPage(parent) {
    setObjectName(QStringLiteral("Email"));
    ScheduleCB = checkBox(this, "ScheduleCB", QStringLiteral("Mails automatisch holen"),
                          QStringLiteral("Wenn diese Option aktiviert ist, werden die e-mails in "
                                         "den zu den festgelegten Zeiten automatisch abgeholt"));
    auto* days = named(new QGroupBox(QStringLiteral("Tage"), this), "TageGB");
    auto* daysLayout = new QVBoxLayout(days);
    for (const auto& day : kMailDays) {
        // The new box is written into the member the table names before it is laid out, so the
        // later loops over the table find every box set.
        this->*day.box = checkBox(days, day.name, QString::fromLatin1(day.caption));
        daysLayout->addWidget(this->*day.box);
    }
    auto* time = named(new QGroupBox(QStringLiteral("Uhrzeit"), this), "UhrzeitGB");
    const auto clock = [time](const char* name, const QString& hint, const QString& text) {
        auto* edit = named(new TClockInpE(time), name);
        edit->setToolTip(hint);
        edit->SetText(text);
        return edit;
    };
    StartZeitEdt =
        clock("StartZeitEdt", QStringLiteral("Beginn des Zeitraums"), QStringLiteral("00:00:00"));
    EndZeitEdt =
        clock("EndZeitEdt", QStringLiteral("Ende des Zeitraums"), QStringLiteral("23:59:00"));
    auto* timeLayout = new QFormLayout(time);
    timeLayout->addRow(QStringLiteral("von"), StartZeitEdt);
    timeLayout->addRow(QStringLiteral("bis"), EndZeitEdt);
    IntervallSE = named(new QSpinBox(this), "IntervallSE");
    // The interval is held to 2 to 999 minutes. A stored value outside that range is clamped by
    // setValue when FillEmailPage shows it.
    IntervallSE->setRange(2, 999);
    IntervallSE->setToolTip(
        QStringLiteral("Die mails werden im hier angegebenen Zeitintervall abgeholt"));
    MailFormBtn = button(this, "MailFormBtn", QStringLiteral("e-mail &Konfiguration"),
                         QStringLiteral("Details zur e-mail-Konfiguration (Mail-Server usw.)"));
    auto* interval =
        Stack(new QHBoxLayout, {new QLabel(QStringLiteral("Zeitintervall"), this), IntervallSE,
                                new QLabel(QStringLiteral("Minuten"), this), TPart::Room(0)});
    auto* right = Stack(new QVBoxLayout, {time, interval, TPart::Room(0), MailFormBtn});
    auto* row = Stack(new QHBoxLayout, {days, {right, 1}});
    Stack(new QVBoxLayout(this), {ScheduleCB, {row, 1}});

    StartZeitEdt->installEventFilter(this);
    EndZeitEdt->installEventFilter(this);
    connect(MailFormBtn, &QPushButton::clicked, this, [] { EinstellWindows().ShowMailConfig(); });
}

// FillEmailPage shows the switch, the days and the interval, and ShowTimes shows the period; both
// read only MailData.
void TEinstellMailPage::ShowPage() {
    FillEmailPage();
    ShowTimes();
}

void TEinstellMailPage::FillEmailPage() {
    ScheduleCB->setChecked(MailData.RCVMail);
    // Each box shows its own bit of MailData.Days. With Days 65 (bits 0 and 6), only Sonntag and
    // Samstag are ticked.
    for (const auto& day : kMailDays) (this->*day.box)->setChecked((MailData.Days >> day.bit) & 1);
    IntervallSE->setValue(MailData.Interv);
}

void TEinstellMailPage::ShowTimes() {
    StartZeitEdt->SetText(TimeToStr(MailData.StZt));
    EndZeitEdt->SetText(TimeToStr(MailData.EndZt));
}

// The page is handed to ApplyEmailPage first, and only then is the period checked. A time that
// does not parse is still handed over as typed, but it is never corrected.
void TEinstellMailPage::EmailExit() {
    TEmailPage page;
    page.receive = ScheduleCB->isChecked();
    // The days are indexed by bit, so Sonntag lands at index 0 and Samstag at index 6.
    for (const auto& day : kMailDays) page.days[day.bit] = (this->*day.box)->isChecked();
    page.interval = IntervallSE->value();
    page.start = StartZeitEdt->Text();
    page.end = EndZeitEdt->Text();
    ApplyEmailPage(page);
    TDateTime t = 0;
    // `t` only takes the parse results, which are thrown away. The correction runs only when both
    // trimmed times read as times.
    if (!TryStrToTime(page.start.trimmed(), t) || !TryStrToTime(page.end.trimmed(), t)) return;
    StartZeitEdtExit();
}

void TEinstellMailPage::StartZeitEdtExit() {
    const QString start = StartZeitEdt->Text();
    // Only an empty period, with the start equal to the end, is corrected; a start after the end
    // is left alone. A field holding only blanks and colons is never corrected.
    if (start != EndZeitEdt->Text() || start == QStringLiteral("  :  :  ")) return;
    TDateTime t = 0;
    if (!TryStrToTime(start.trimmed(), t)) return;
    // 0.999306 of a day is about 1439 minutes, so adding it and keeping the fraction puts the end
    // one minute before the start. For example, 08:00:00 (0.333333) gives 1.332639, kept as
    // 0.332639, which is 07:59:00.
    EndZeitEdt->SetText(TimeToStr(Frac(t + 0.999306)));
    AskUser(QStringLiteral("Ungültiger Zeitraum wurde automatisch berichtigt!"), QString(),
            BoxButtons::Ok, BoxIcon::Warning);
}

// Leaving either time field runs the check. Returning the base class's answer lets the focus event
// go on to the field itself.
bool TEinstellMailPage::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == StartZeitEdt || watched == EndZeitEdt) && event->type() == QEvent::FocusOut)
        StartZeitEdtExit();
    return QWidget::eventFilter(watched, event);
}
