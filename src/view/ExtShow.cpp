// The track panel of the run view's sliders: value box, title and track bar, and the quiet-time
// debounce that turns one drag into one notification of the owner.
#include "view/ExtShow.h"

#include <QPainter>

#include "model/Colors.h"
#include "model/Convert.h"
#include "model/DateTime.h"

TETrackPnl::TETrackPnl(QWidget* parent)
    : TClickPanel(parent), TrackBar(new QSlider(Qt::Horizontal, this)), Timer(new QTimer(this)) {
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setCursor(Qt::PointingHandCursor);
    TrackBar->setRange(0, 10);
    TrackBar->setValue(0);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    // SetMinValue, SetMaxValue and SetValue raise settingFromCode_ around their change, so any
    // valueChanged they cause, including a clamp after a new range, never starts the debounce or
    // notifies the owner.
    connect(TrackBar, &QSlider::valueChanged, this, [this] {
        if (!settingFromCode_) TrackChange();
    });
    // TrackChange sets TickCount to 0 on each move, and TimerTick notifies only once TickCount
    // passes QuietTicks: with the default 10, the owner hears about 11 ticks, some 660 ms, after
    // the last move.
    Timer->setInterval(60);
    connect(Timer, &QTimer::timeout, this, &TETrackPnl::TimerTick);
}

void TETrackPnl::SetTitle(const QString& text) {
    Title = text;
    update();
}

void TETrackPnl::SetMinValue(double value) {
    settingFromCode_ = true;
    // Minimum and maximum are rounded to whole bar positions; a new range can clamp the bar's
    // value, and that change is kept from the owner.
    TrackBar->setMinimum(static_cast<int>(Round(value)));
    settingFromCode_ = false;
}

void TETrackPnl::SetMaxValue(double value) {
    settingFromCode_ = true;
    TrackBar->setMaximum(static_cast<int>(Round(value)));
    settingFromCode_ = false;
}

void TETrackPnl::ArrangeTrackBar() {
    const int top = std::abs(2 * TWinFont().Height);
    TrackBar->setGeometry(10, top, width() - 20, height() - top - 3);
}

void TETrackPnl::SetValue(double value) {
    settingFromCode_ = true;
    // The bar holds the value divided by Step: with Step 0.5 and value 3.2 it gets Round(6.4), 6,
    // so AktValue gives 3.0, while the text shows 3.2.
    TrackBar->setValue(static_cast<int>(Round(value / Step)));
    settingFromCode_ = false;
    ShowValueText(FormatValue(value));
}

QString TETrackPnl::FormatValue(double value) const {
    return FloatToFixedWidth(value, ValueWidth, ValueDecimals);
}

void TETrackPnl::ShowValueText(const QString& text) {
    // With ShowValue off the text is not stored either, so ValueText keeps what it last held.
    if (!ShowValue) return;
    ValueText = text == QStringLiteral("-99.0") ? QStringLiteral("------ ") : text;
    update();
}

void TETrackPnl::TrackChange() {
    ShowValueText(FormatValue(AktValue()));
    // A running timer is not restarted; setting TickCount to 0 alone starts the quiet time again.
    if (!Timer->isActive()) Timer->start();
    TickCount = 0;
}

void TETrackPnl::TimerTick() {
    if (!Timer->isActive()) return;  // a tick left over after the notification
    ++TickCount;
    if (TickCount <= QuietTicks) return;
    Timer->stop();
    NotifyOwner();
}

void TETrackPnl::NotifyOwner() {
    Q_EMIT OnValue(Id, AktValue());
}

void TETrackPnl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // 1. The panel.
    DrawPanelBase(p, rect(), PanelFaceColor(), TBevel::Raised, TBevel::None, 1);
    // 2. Title in blue.
    TWinFont font;
    font.Height = 10;
    font.Bold = true;
    font.Color = ColorFromBGR(kBlue);
    TCanvasText c(p, font);
    c.TextOut(10, c.TextHeight() / 3, Title);
    // 3. The value box.
    c.Font().Color = ColorFromBGR(ValueColor);
    // The box is never narrower than "222", so a short value does not shrink it.
    const int w = c.TextWidth(ValueText.size() > 3 ? ValueText : QStringLiteral("222"));
    const QColor aqua = ColorFromBGR(kAqua);
    FillRectangle(p, width() - w - 10, 3, width() - 10, c.TextHeight() + 6, aqua);
    // 4. The value in its own style.
    c.Font().Bold = ValueBold;
    c.Apply();
    // The text ends two "2" widths from the right edge, within the box, which ends 10 pixels from
    // it.
    c.TextOut(width() - c.TextWidth(ValueText) - c.TextWidth(QStringLiteral("22")),
              c.TextHeight() / 3, ValueText, &aqua);
}
