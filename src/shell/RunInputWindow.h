// The run view's input dialog: the program's common input dialog shown without waiting, its
// answer handed back to the run form.
#pragma once

#include <QObject>

#include "view/RunInput.h"

class TIntRunF;

class TRunInputWindow : public QObject, public TRunInputPort {
    Q_OBJECT
public:
    explicit TRunInputWindow(TIntRunF& run);
    void Show(const TRunInputRequest& request) override;
    void Hide() override;

private:
    void onNotify(int message, int wParam, int lParam);
    TIntRunF& run_;
};
