// TAnalogSensorF: "KWD Sensor", the dialog of a measuring sensor module (temperature and
// humidity 551, temperature 552, fill level 801): names, address and interface of a channel, the
// display of its value, and its value ranges, each a section of the channel object's macro
// edited through the menu macro editor.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "modules/ModuleDialog.h"

class QTableWidget;
class TBarPanel;
class TFloatInp;

// A program line that heads a value-range section: its characters 3 to 5 are "%SA".
bool IsRangeHeader(const QString& line);
// A program line that heads an alarm ("AB") or OK ("AE") section: characters 3 to 5 "%SB" and
// 7 and 8 the kind.
bool IsStateSectionHeader(const QString& line, const QString& kind);
// The bounds ("VW:", "BW:") of every value-range header, in program order.
QList<QStringList> RangeRowsOf(const QStringList& pgm);
// A range bound as a number; "," and "." are both read as the decimal separator.
std::optional<double> ReadBound(const QString& text);
// The rows sorted by their lower bound (bubble passes); a row whose lower bound is no number
// never moves.
void SortRangeRows(QList<QStringList>& rows);

class TAnalogSensorF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TAnalogSensorF(QWidget* parent = nullptr);  // FormCreate

    int SelRow = 0;  // the selected range row (0 the first range)
    int SelCol = 0;

    QComboBox* ChannelCB;
    QLabel* EinheitLb;
    QPushButton* NewBattBtn;
    TRadioGroup* Darstellungsart;
    TBarPanel* BalkenPnl;
    QTableWidget* SteGrid;
    TFloatInp* FloatInpVon;
    TFloatInp* FloatInpBis;
    QPushButton* WorkAnwBtn;
    QPushButton* NewRangeBtn;
    QPushButton* DelRangeBtn;
    QPushButton* MakroBtn;

    void SetupForType(bool readOnly, int16_t typeCode);
    void LoadRanges();
    // The module's name, the channel, and the project marked changed; false when something
    // could not be stored (the box said why).
    bool StoreData() override;
    // The current channel; false when something could not be stored, and nothing is stored then.
    bool StoreChannel();
    bool ChannelChange();
    void SortRangeGrid();
    // The range rows as the grid shows them (the empty last row included).
    QList<QStringList> RangeRows() const;

    void ChannelCBChange();
    void NewBattBtnClick();
    void DarstellungsartClick();
    // False when a bound is no number (the box said which) and the editor was not opened.
    bool WorkAnwBtnClick();
    void NewRangeBtnClick();
    void DelRangeBtnClick();
    void MakroBtnClick();

private:
    QLabel* adressLb_;
    void setRows(const QList<QStringList>& rows);
    void selectRow(int row);
};
