// TCommK8055Win: the window of the K8055 driver ("Kommunikation K8055"), hidden until a board
// cannot be opened.
#pragma once

#include <QDialog>

class QLabel;
class TCommK8055F;

class TCommK8055Win : public QDialog {
    Q_OBJECT
public:
    explicit TCommK8055Win(TCommK8055F& driver, QWidget* parent = nullptr);
    QLabel* AktivLb;
    QLabel* Label1;
    QLabel* AdressenLb;
    QLabel* ErrMsgLb;
    void Refresh();

private:
    TCommK8055F& driver_;
};
