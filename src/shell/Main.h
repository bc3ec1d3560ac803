// TMainF: the main window of the program.
#pragma once

#include <QMainWindow>

class TMainF : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainF(QWidget* parent = nullptr);
};

extern TMainF* MainF;
