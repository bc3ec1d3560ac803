// TK8055F: the dialog of a K8055 experiment board module: its name, the board address that all
// its channel devices share, the boards' input refresh interval, and a button per channel that
// opens the channel's object in the object editor.
#pragma once

#include <QList>

#include "model/Items.h"
#include "modules/ModuleDialog.h"

class QSpinBox;

constexpr int kK8055Channels = 17;

// Gives the module and every one of its devices the board address (first address byte).
void SetK8055BoardAddress(TPSModul& module, int address);
// The other K8055 modules (name different from `module`'s) on the same board address.
QList<PPSModul> K8055AddressTwins(const TPSModul& module);

class TK8055F : public TModuleDialog {
    Q_OBJECT
public:
    explicit TK8055F(QWidget* parent = nullptr);

    QComboBox* AdrCB;
    QFrame* K8055EinstPnl;
    QSpinBox* ATakt;
    // The channel buttons in channel order (DO1Btn ... AI2Btn).
    QList<QPushButton*> ChannelBtns;
    QPushButton* BitBtn1;

    void FormShow();
    // The module's name (refused: the focus goes back to it) and the input polling interval.
    bool StoreData() override;
    void AdrCBChange(int index);
    // The object editor on the object of channel `channel` (1 to 17).
    void OpenObjDefs(int channel);

protected:
    void showEvent(QShowEvent* event) override;
    // FormClose: every way of closing asks about a board address used twice.
    void done(int result) override;
};
