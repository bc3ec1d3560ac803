// TTQWWinF: the thermostat dialog of the run view. It edits a copy of a room controller's record
// (set temperature, mode with the end of an absence, comfort, lowering and window temperatures,
// the week program of comfort times), marks what changed with state 3 and hands the copy back;
// it sends nothing itself.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "model/Items.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

// What the dialog needs of the run: the object's current value and the status request.
class TTQWWinHost {
public:
    virtual ~TTQWWinHost() = default;
    // The current value of the thermostat object's own variable (its set temperature).
    virtual double ThermostatValue(const TPSObj& obj) = 0;
    // Sends the thermostat status request for the object's device.
    virtual void RequestTQWStatus(const PPSObj& obj) = 0;
};

// The texts of the dialog's lists.
QString TQWTempText(double value);  // one decimal in the program's number format
QString SlotText(int slot);         // "hh:mm"; empty for 144 and beyond
// The time lists: every 10 minutes (`minutes` 10) or every half hour (30), as "hh:mm".
QStringList DayTimeTexts(int minutes);
// The party end preselected at a time of day: half past the next hour; "00:30" late in the day.
QString PartyEndPreselection(TDateTime now);

// What goes from the dialog's copy into the live record: the four temperatures, the mode, the
// absence bytes, the week-program slots and the states of these. Everything else (the measured
// temperature, the valve, the window state, reports that arrived while the dialog was open)
// keeps its live value.
void CopyBackTQWEdits(const TTQWData& edited, TTQWData& live);
// A value that the dialog hands back as it showed it (`loaded`) was not edited: it takes the live
// record's value and state, so that what the device reported or confirmed while the dialog was
// open is neither sent back stale nor overwritten. The set temperature counts as edited when the
// dialog marked it as changed.
void KeepUneditedTQWValues(TTQWData& edited, const TTQWData& loaded, const TTQWData& live);

class TTQWWinF : public QDialog {
    Q_OBJECT
public:
    explicit TTQWWinF(TTQWWinHost& host, QWidget* parent = nullptr);

    int16_t OkBtnTop = 0;
    int16_t BaseHeight = 0;
    int16_t EditCol = 0;
    int16_t EditRow = 0;
    PPSObj Obj;
    double TempValue = 0;
    double NewSetTemp = 0;
    TTQWData Data;
    // Where the thermostat's panel lies: the run window's left and top plus the panel's.
    QPoint PanelOrigin;

    QLabel* ObjNamLb;
    QComboBox* SollTempCB;
    QComboBox* ModusCB;
    QLabel* IstTempPnl;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;
    QToolButton* ShowMoreBtn;
    QWidget* MorePnl;  // the enlarged part
    QComboBox* KomfTempCB;
    QComboBox* AbsTempCB;
    QComboBox* FensTempCB;
    QTableWidget* SteGrid;
    QLabel* PgmAktPnl;
    QToolButton* ReduceBtn;
    QComboBox* HeatTimeCB;
    QFrame* KofferPnl;
    QDateEdit* DateTimePicker;
    QComboBox* KoffTimeCB;
    QPushButton* OKKoffBtn;
    QPushButton* CancelKoffBtn;

    void LoadFromObject(const PPSObj& obj);
    void RequestStatus();
    bool Enlarged() const;

public Q_SLOTS:
    void FormShow();
    void ShowMoreBtnClick();
    void ReduceBtnClick();
    void SollTempCBExit();
    void KomfTempCBExit();
    void AbsTempCBExit();
    void FensTempCBExit();
    void ModusCBExit();
    void ModusCBChange();
    void SteGridSelectCell(int col, int row);
    void HeatTimeCBExit();
    void OKKoffBtnClick();
    void CancelKoffBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTQWWinHost& host_;
    void FormCreate();
    void PlaceNearPanel();
    void MarkPending();
    bool parseTemp(QComboBox* list);
    // A temperature list left: its value into `temp`, marked as changed, when it reads as one.
    void takeTemp(QComboBox* list, float& temp, uint8_t& state);
    // The live record of the thermostat's device, or null.
    TTQWData* liveRecord() const;
    void commitFocusedList();
    // Runs the exit handler of one of the dialog's lists; anything else is passed over.
    void leaveList(const QObject* list);
    // The week table's cell as it was when its list was laid over it (Escape gives it back).
    QString cellBeforeEdit_;
};

// What OK in the thermostat dialog leads to: the telegrams in their order (code and value pairs)
// and the object's new value, with the states of the edited copy set as sent or changed.
struct TQWDialogOutcome {
    std::vector<QByteArray> Telegrams;
    bool SetValue = false;  // the object's value becomes `Value`
    double Value = 0;
    bool SendValue = false;  // the new value is still to be sent (no telegram carries it)
};
// Compares the dialog's copy with the live record: changed temperatures, mode and week-program
// entries become telegrams, and the copy's states say what was sent (2) or is to be sent (3).
TQWDialogOutcome ApplyTQWDialog(TTQWData& edited, const TTQWData& live, double newSetTemp);
