// TETrackPnl: a panel with a title, a small value box and a horizontal track bar. The value box
// follows the bar at once; the owner hears of a user's move only once the bar has been quiet for
// a few timer ticks, so one drag gives one notification.
#pragma once

#include <QSlider>
#include <QTimer>
#include <cstdint>

#include "view/Extwin1.h"

class TETrackPnl : public TClickPanel {
    Q_OBJECT
public:
    explicit TETrackPnl(QWidget* parent = nullptr);

    QString Title;
    QString ValueText;
    int16_t Id = 0;
    int16_t QuietTicks = 10;
    int16_t TickCount = 0;
    uint8_t ValueWidth = 0;
    uint8_t ValueDecimals = 0;
    QSlider* TrackBar;
    int32_t ValueColor = 0;  // Windows BGR; the font colour at creation
    bool ValueBold = false;  // the style of the value text
    bool ShowValue = true;
    double Step = 1.0;
    QTimer* Timer;

    double AktValue() const { return TrackBar->value() * Step; }
    int AktPos() const { return TrackBar->value(); }

    void SetTitle(const QString& text);
    void SetMinValue(double value);
    void SetMaxValue(double value);
    void ArrangeTrackBar();
    // Moves the bar to the value rounded and shows the value; never tells the owner.
    void SetValue(double value);
    QString FormatValue(double value) const;
    void ShowValueText(const QString& text);

public Q_SLOTS:
    // A move of the bar by the user.
    void TrackChange();
    // One tick of the quiet-time timer.
    void TimerTick();

Q_SIGNALS:
    void OnValue(int id, double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool settingFromCode_ = false;
    void NotifyOwner();
};
