// TSensorDialog: what the dialogs of the KWD sensor modules (measuring sensors, alarm sensors,
// the residual-current disconnector) have in common: the module head, the channel object's name,
// description, location and notes, the device's address and interface with relearning, and the
// battery and time-out panels.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "model/Items.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TExtInpEdt;
class TImage;

class TSensorDialog : public QDialog {
    Q_OBJECT
public:
    PPSModul Module;
    int16_t TypeCode = 0;
    int Channel = 0;  // the current channel (0 or 1)
    PPSObj Obj;       // the current channel's object
    QString OldName;  // its code name as loaded

    QLabel* BezLb;
    QLabel* ModTypLb;
    QLineEdit* ModNamEdt;
    TImage* Image1;
    QLabel* BattPnl;
    QLabel* TimeoutPnl;
    TExtInpEdt* ObjNamEdt;
    QLineEdit* ObjBezEdt;
    QLineEdit* StandortEdt;
    QLineEdit* AdressEdt;
    QCheckBox* AdressEditCB;
    QComboBox* LANIdxCB;
    QPlainTextEdit* Memo1;
    QPushButton* OKBtn;
    QPushButton* HelpBtn;
    QStatusBar* StatusBar;
    // The object's symbol, in the dialogs that show one (null in the others).
    TImage* Image2 = nullptr;
    QPushButton* GetSymBtn = nullptr;
    QPushButton* DelSymBtn = nullptr;

    // The name check of the name field (also when it is left); false keeps the focus there.
    virtual bool CheckObjectName();
    void ObjNamEdtExit();
    void ModNamEdtExit();
    void AdressEditCBClick();
    void WMTextInputCheck(int message, int wParam, int lParam);
    void HelpBtnClick();
    void GetSymBtnClick();
    void DelSymBtnClick();

protected:
    // `learnName`: the object name of the address button ("NewBattBtn", "RcvAdrBtn").
    TSensorDialog(const char* formName, const QString& caption, const char* learnName,
                  const QString& learnCaption, const QString& helpTopic, QWidget* parent);

    QPushButton* learnBtn_;
    QString invalidNameText_;

    // The symbol controls, choosing among the representations of `groupMask`.
    void makeSymbolControls(uint32_t groupMask);
    // "Panel5": the channel object's name and description.
    QGroupBox* namesPanel();
    // "Panel1": location, address with the change box and the learn button, LAN index, the
    // symbol controls with `besideSymbol` (may be null) to their right, and the notes.
    QGroupBox* fieldsPanel(QWidget* besideSymbol);

    // The device of the current channel (channel 0 is the module's first device).
    TDevice* channelDevice() const;
    TDevice* firstDevice() const;
    // The module head: read-only names, picture, `MName` in `ModNamEdt` and `BezLb`, model name.
    void setupHead(bool readOnly);
    // The channel's object and device into the common fields (also the panels' colours).
    void loadCommon();
    // Checks what can be refused before anything is stored: the name and the address text.
    // The address when it reads (blank: the empty address).
    bool checkCommon(TDeviceAddress& address);
    // The common fields into the object and the channel device; the address and the interface
    // into `devices`.
    void storeCommon(const TDeviceAddress& address, const QList<TDevice*>& devices);
    // `MName` from `ModNamEdt` under the module-name rule; false (after the box) when refused.
    bool storeModuleName();
    // The wait for the device's address telegram; the address learnt goes into `AdressEdt`.
    void relearn(const QString& prompt, int startCommands);

    // Shows an address in `AdressEdt`; storing an unchanged text keeps exactly this address (the
    // decimal text holds only its first two bytes).
    void showAddress(const TDeviceAddress& address);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString helpTopic_;
    uint32_t symbolGroups_ = 0;
    TDeviceAddress shownAddress_;
    void setPanel(QLabel* panel, bool on);
};
