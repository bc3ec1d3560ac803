// TSecurityF: the security dialog ("Sicherheit"): the four password slots with their protection
// masks, and the removal of all of them.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSecurityF : public QDialog {
    Q_OBJECT
public:
    explicit TSecurityF(QWidget* parent = nullptr);

    QComboBox* PWBox;
    QLineEdit* PasswEdt;
    QLabel* AdMinLb;
    QCheckBox* ModulWinCB;
    QCheckBox* ModulCfgCB;
    QCheckBox* ModulSymCB;
    QCheckBox* EinstWinCB;
    QCheckBox* MakrosCB;
    QCheckBox* ObjEinstCB;
    QCheckBox* PrintCB;
    QCheckBox* TimeTablesCB;
    QPushButton* OKBtn;
    QPushButton* DelBtn;

    int16_t CurSlot = 0;
    uint32_t CurMask = 0;

    void FormShow();
    void ShowSlot();
    void StoreSlot();
    void PWBoxChange();
    void OKBtnClick();
    void DelBtnClick();

private:
    QCheckBox* boxOfBit(int bit) const;
};
