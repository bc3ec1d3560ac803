// TAstro1F: the sun-time settings, the place's coordinates, the correction minutes and the
// earliest and latest sunrise and sunset; OK stores them all or nothing.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;
class TClockInp;

class TAstro1F : public QDialog {
    Q_OBJECT
public:
    explicit TAstro1F(QWidget* parent = nullptr);

    QLineEdit* GeoLangEdt;
    QLineEdit* GeoBreitEdt;
    QSpinBox* SunriseK;
    QSpinBox* SunsetK;
    TClockInp* SunriseFrueh;
    TClockInp* SunriseSpaet;
    TClockInp* SunsetFrueh;
    TClockInp* SunsetSpaet;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    // Set when OK stored other coordinates than were shown; the settings window reads it.
    bool CoordinatesChanged = false;

    void FormActivate();
    void OKBtnClick();

private:
    QString shownLongitude_;
    QString shownLatitude_;
};
