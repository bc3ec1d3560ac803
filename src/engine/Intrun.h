// TIntRunF: the run form. For now it is the macro engine with a status bar and the services the
// engine reaches through it (message window, beeper); the run view joins it later.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include "engine/EngineHooks.h"
#include "engine/IntRunEngine.h"

class TIntRunF : public QWidget, public TIntRun, public TEngineServices {
    Q_OBJECT
public:
    explicit TIntRunF(QWidget* parent = nullptr);

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;  // panel 1: time-outs and run messages

    // TEngineServices
    void ShowStatusText(const QString& text) override;
    void ShowMessage(const QString& text, int ticks) override;
    void Beep(unsigned kind) override;
};

// The one run form of the program (created with the other forms at program start).
extern TIntRunF* IntRunF;
