// TShowInfoF: the run-information window with its statistics, its position and the switch of
// the input log.
#include "view/ShowInfo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "engine/IntRunEngine.h"
#include "engine/Transfer.h"
#include "model/Convert.h"
#include "model/Settings.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
constexpr char kHoursFormat[] = "#,##0.000";

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = named(new QLabel(parent), name);
    l->setMinimumWidth(220);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}
}  // namespace

// The span is in days. Under two days only hours show: a span of 1.5 gives 36 hours. From two days
// on, the whole days come first and the rest follows as hours: a span of 3.25 gives "3 Tage " and
// then 6 hours.
QString RunTimeText(TDateTime start, TDateTime now) {
    const double span = now - start;
    const double days = std::floor(span);
    const QString hours = QStringLiteral(" Stunden");
    if (days < 2) return FormatFloat(QString::fromLatin1(kHoursFormat), span * 24) + hours;
    return QString::number(static_cast<int64_t>(days)) + QStringLiteral(" Tage ") +
           FormatFloat(QString::fromLatin1(kHoursFormat), (now - (start + days)) * 24) + hours;
}

TShowInfoF::TShowInfoF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowInfoF"));
    setWindowTitle(QStringLiteral("Ausführungsinfo"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Each call to `row` adds a caption and a value label below the rows that are already in the
    // grid, so the rows appear in the order of the calls.
    auto* grid = new QGridLayout;
    auto row = [&](QLabel*& caption, const char* name, const QString& text, QLabel*& value,
                   const char* valueName) {
        caption = named(new QLabel(text, this), name);
        value = valueLabel(this, valueName);
        const int r = grid->rowCount();
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r, 1);
    };
    row(Label1, "Label1", QStringLiteral("Ausführungstart"), StartExecTimeLb, "StartExecTimeLb");
    row(Labelx, "Labelx", QStringLiteral("Aktivzeit"), ActRunTimeLb, "ActRunTimeLb");
    row(SLabel, "SLabel", QStringLiteral("Anzahl gesendete Meldungen"), SendCounterLb,
        "SendCounterLb");
    row(Label5, "Label5", QStringLiteral("Anzahl empfangener Meldungen"), ReceiveCounterLb,
        "ReceiveCounterLb");
    row(Label2, "Label2", QStringLiteral("Letzter Empfang von"), LastReceiveDevLb,
        "LastReceiveDevLb");
    row(Label3, "Label3", QStringLiteral("Letzte Sendung an"), LastSendToDevLb, "LastSendToDevLb");
    LogFileCB =
        named(new QCheckBox(QStringLiteral("Log-Datei schreiben (IOLog.txt)"), this), "LogFileCB");
    connect(LogFileCB, &QCheckBox::clicked, this, &TShowInfoF::LogFileCBClick);
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OBBtn", &OBBtn}});
    connect(OBBtn, &QPushButton::clicked, this, &TShowInfoF::OBBtnClick);
    Stack(new QVBoxLayout(this), {grid, Stack(new QHBoxLayout, {LogFileCB, buttons})});
    // Only the first window built becomes the shared `ShowInfoF`; later windows leave it as it
    // was.
    if (!ShowInfoF) ShowInfoF = this;
}

void TShowInfoF::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

TShowInfoF::~TShowInfoF() {
    // Detaching here stops the run from notifying a window that is being destroyed.
    FollowRun(nullptr);
}

void TShowInfoF::FollowRun(TIntRun* run) {
    // The window watches at most one run. Passing null only detaches it from the current run.
    if (Run) Run->StopObserving(this);
    Run = run;
    if (Run) Run->Observe(this);
}

void TShowInfoF::RunStateChanged(TRunChange change) {
    // A new run counts from nothing: the last source and target of an earlier run, perhaps of
    // another project, would stand beside its counters of 0.
    if (change == TRunChange::Running) {
        LastReceiveDevLb->clear();
        LastSendToDevLb->clear();
    }
    // A hidden window still clears the last source and target when a run starts, but it skips
    // updating the figures. When the run ends, it is closed, and `done` then saves its position.
    if (!isVisible()) return;
    if (change == TRunChange::Figures)
        UpdateInfo();
    else if (change == TRunChange::Ended)
        close();
}

// `close`, the OK button and Escape all end up here, so the position and the log switch are saved
// before the dialog finishes.
void TShowInfoF::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TShowInfoF::FormShow() {
    if (Run) StartExecTimeLb->setText(DateTimeToStr(Run->Control->RunStartTime));
    UpdateInfo();
    // A negative saved top leaves the window where the window system puts it.
    if (EinstData.IWTOP >= 0) move(EinstData.IWLEFT, EinstData.IWTOP);
    LogFileCB->setChecked(EinstData.IOLOG);
}

void TShowInfoF::UpdateInfo() {
    // The active time is measured from the run's start to now, each time the figures change.
    if (Run) ActRunTimeLb->setText(RunTimeText(Run->Control->RunStartTime, Now()));
    SendCounterLb->setText(QString::number(SendStats.Count));
    ReceiveCounterLb->setText(QString::number(ReceiveStats.Count));
    // Before anything arrived in this run the labels keep what they showed.
    if (!ReceiveStats.LastName.isEmpty())
        LastReceiveDevLb->setText(ReceiveStats.LastName + u'-' + TimeToStr(ReceiveStats.Last));
    if (!SendStats.LastName.isEmpty())
        LastSendToDevLb->setText(SendStats.LastName + u'-' + TimeToStr(SendStats.Last));
}

void TShowInfoF::FormClose() {
    // These values are read back by `FormShow` the next time the window shows.
    EinstData.IWTOP = y();
    EinstData.IWLEFT = x();
    EinstData.IOLOG = LogFileCB->isChecked();
}

void TShowInfoF::LogFileCBClick() {
    // The setting changes even when no run is followed. During a run, the input log is also opened
    // or closed at once.
    EinstData.IOLOG = LogFileCB->isChecked();
    if (!Run) return;
    if (EinstData.IOLOG)
        Run->Control->OpenIOLog();
    else
        Run->Control->CloseIOLog();
}

void TShowInfoF::OBBtnClick() {
    // Closing goes through `done`, which saves the window's state.
    close();
}
