// TBinSensorF: the dialog of a sender module of the radio line (remotes, wall and flush-mounted
// key senders, the touch panel, the telephone remote and the sensors that send switch telegrams).
// Each channel is one row of the key grid: its object's name, its macro and its learnt address;
// models with a known key layout show their picture, whose keys select the channels.
#pragma once

#include <QList>
#include <QSet>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "model/Items.h"
#include "modules/ModuleDialog.h"

class QTableWidget;
class TEActPanel;
class TZBKSpezInp;

// One sender model of the catalogue as the dialog shows it.
struct TSenderModel {
    int32_t Code;
    int Keys;           // K: the keys the grid counts
    const char* Panel;  // the picture-panel layout, or nullptr
    int PanelLeft;      // its offset in the module part
    int PanelTop;
    bool Picture;         // the module picture is shown
    bool Box;             // "D&oppelte Kanalanzahl" is shown
    bool HideModuleName;  // the module is named after its one object
    bool Chooser;         // the representation chooser gets a list
    int ChooserCode;
    uint32_t ChooserMask;
};
// The model of a type code, or nullptr for a code without a catalogue row.
const TSenderModel* FindSenderModel(int32_t code);

// The key grid's heading and row labels for a model in its channel mode, with no more rows than
// the module has devices.
struct TKeyGrid {
    QString Header;
    QStringList Labels;
};
TKeyGrid KeyGridLabels(int32_t code, int keys, bool singleKeys, int devices);

// The picture-panel buttons that show a channel (all models but 401), and the channel a released
// button selects (none when it selects nothing).
QList<int> PanelButtonsOfChannel(int32_t code, int keys, bool singleKeys, int channel);
int ChannelOfPanelButton(int32_t code, int keys, bool singleKeys, int id);
// The "Adresse" cell of a device: twelve digits grouped "1111 2222-3333", empty without bytes.
QString AddressCellText(const TDevice& device);

class TBinSensorF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TBinSensorF(QWidget* parent = nullptr);
    ~TBinSensorF() override;

    int Keys = 0;

    QFrame* ModulPnl;
    QFrame* ModulPictPnl;
    QCheckBox* ChannelModeCB;
    QFrame* Panel5;
    QFrame* Panel1;
    TRadioGroup* PnlSelect;
    QTableWidget* SteGrid;
    QPushButton* WorkMakro;
    QPushButton* SelectMakroBtn;
    QPushButton* DelMakroBtn;
    QPushButton* RecAdrBtn;
    QPushButton* DelAdrBtn;
    QCheckBox* AdressEditCB;
    TZBKSpezInp* AdrInp;
    TEActPanel* ActionPanel = nullptr;

    void SetupForType(bool readOnly, int32_t typeCode);
    void LoadData() override;
    // The channel shown into its object and device.
    void StoreChannel();
    // The name and the address of the channel shown (an address being typed is taken first).
    bool CheckData() override;
    // The module's name and channel mode, the channel, and the project marked changed.
    bool StoreData() override;
    bool SelectChannel();
    void AktChannelChange();
    bool CheckObjectName() override;
    // The address cell of the channel to be stored reads as a whole address; an empty cell only
    // where the device had none or "A&dresse löschen" emptied it. Otherwise its box and false.
    bool CheckAddress();
    void ShowChannelOnPanel();
    void LabelChannelGrid();

    bool ObjNamEdtExit() override;
    void SteGridSelectCell(int column, int row);  // row 1 is the first channel
    void ChannelModeCBClick();
    void WorkMakroClick();
    void SelectMakroBtnClick();
    void DelMakroBtnClick();
    void RecAdrBtnClick();
    void AdressEditCBClick();
    void AdrInpEnter();
    void AdrInpExit();
    void DelAdrBtnClick();
    void GetSymBtnClick() override;
    void PnlSelectClick();
    void ControlMessage(int message, int wParam, int lParam);

    int CurrentChannel() const { return channel_; }
    bool ShiftOn() const { return shift_; }
    int GridRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A click on another channel's row first checks that the channel shown can be left.
    bool mayPressAt(QWidget* w, const QPoint& pos) override;

private:
    TDevice* deviceAt(int channel) const;
    int deviceCount() const;
    bool singleKeys() const;
    void fillRow(int row);
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    void applyProtection();
    void gridCellChosen(int gridRow, int gridColumn);

    QLabel* modNamLb_ = nullptr;  // the caption of `ModNamEdt`, hidden with it
    int channel_ = 0;
    int selected_ = 0;
    int previous_ = -1;
    int lastColumn_ = 0;
    int lastRow_ = 1;
    bool shift_ = false;
    bool moving_ = false;
    QSet<int> clearedRows_;  // rows whose address "A&dresse löschen" emptied
};
