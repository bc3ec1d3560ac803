// TEinstellMailPage: the settings window's page "e-mail" with the schedule of fetching the mails.
#pragma once

#include "shell/EinstellPage.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class TClockInpE;

// "e-mail": when the mails are fetched.
class TEinstellMailPage : public TEinstellPage {
    Q_OBJECT
public:
    explicit TEinstellMailPage(QWidget* parent);

    QCheckBox* ScheduleCB;
    QCheckBox* MontagCB;
    QCheckBox* DienstagCB;
    QCheckBox* MittwochCB;
    QCheckBox* DonnerstagCB;
    QCheckBox* FreitagCB;
    QCheckBox* SamstagCB;
    QCheckBox* SonntagCB;
    TClockInpE* StartZeitEdt;
    TClockInpE* EndZeitEdt;
    QSpinBox* IntervallSE;
    QPushButton* MailFormBtn;

    void ShowPage() override;
    void StorePage() override { EmailExit(); }

    void FillEmailPage();
    // The period from the stored schedule.
    void ShowTimes();
    void EmailExit();
    void StartZeitEdtExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
