// TTQWPnl: the run view's display of one room-controller thermostat: name, set temperature, mode
// or end of absence, sun, moon and window symbols, and the measured temperature, all drawn from
// a private copy of the device's thermostat record.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>

#include "model/Items.h"
#include "view/Extwin1.h"
#include "view/ObjControl.h"

// The thermostat record a panel shows: the device's, or a reset one without device.
TTQWData ThermostatState(const TPSObj& obj);

// The texts of the display.
QString TQWSetTempText(const TTQWData& data);
QString TQWActualTempText(const TTQWData& data);
// The end of a holiday (mode 2, "dd.mm") or party (mode 3, "hh:mm"); empty for other modes.
QString TQWAbsentEndText(const TTQWData& data);

// Where the paint puts things, for a panel of a given size and font.
struct TQWPanelLayout {
    int th = 0;  // text height of the font
    QRect setBox, modeBox, actualBox;
    QPoint symbol;  // sun or moon
    QPoint window;  // window symbol
    QPoint suitcase;
};

class TTQWPnl : public TClickPanel, public TObjControl {
    Q_OBJECT
public:
    explicit TTQWPnl(QWidget* parent = nullptr);

    float ValueSollTemp = 0;
    QString ObjName;
    TTQWData State;
    float ValueIstTemp = 0;

    void UpdateDisplay() { update(); }

    char ControlKind() const override { return CtrlKind::Thermostat; }
    // The device's record with the object's value as the set temperature.
    bool ShowValue(const TObjRedraw& redraw) override;
    TQWPanelLayout Layout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
