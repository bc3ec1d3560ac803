// TIntRunF: the run form. It owns the macro engine (`TIntRun`, which runs without any window) and
// gives it the services that live in windows: the status bar panel, the message window and the
// beeper. The run view joins it later.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include "engine/EngineHooks.h"
#include "engine/IntRunEngine.h"

class TIntRunF : public QWidget, public TEngineServices {
    Q_OBJECT
public:
    explicit TIntRunF(QWidget* parent = nullptr);

    // The engine of the run; its services are this form.
    TIntRun Engine;

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;  // panel 1: time-outs and run messages

    // TEngineServices
    void ShowStatusText(const QString& text) override;
    void ShowMessage(const QString& text, int ticks) override;
    void Beep(unsigned kind) override;
};

// The one run form of the program (created with the other forms at program start).
extern TIntRunF* IntRunF;
