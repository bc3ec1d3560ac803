// TNoBreakMessF: a message window with a bold text panel and an OK button.
#pragma once

#include <QDialog>
#include <QString>

#include "shell/ShellGlobals.h"

class QLabel;
class QPushButton;

class TNoBreakMessF : public QDialog {
    Q_OBJECT
public:
    explicit TNoBreakMessF(QWidget* parent = nullptr);

    QString MsgText;

    QLabel* MsgPnl;
    QPushButton* OKBtn;

public Q_SLOTS:
    void FormActivate();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};
