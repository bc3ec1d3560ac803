// The condition statement dialog: the opening line of a condition block built from one or two
// comparisons (object or pseudo object, operator, value), and an old line taken apart again.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "model/Items.h"

class QComboBox;
class QDateEdit;
class QMenu;
class QAction;
class QPushButton;
class QStatusBar;
class QWidget;
class TClockInpE;

// The six compare operators, in list order.
QStringList CompareOperators();
// The parts of one comparison of a condition line ("wenn" + ... + "dann"): the object name with
// "_" shown as blank, the operator and the value, as the dialog's controls receive them.
struct TComparisonParts {
    QString name;
    QString op;
    QString value;
};
TComparisonParts ComparisonPartsOf(const QString& part);
// A condition line split at its link word (" und ", else " oder "): the two parts, each a
// condition line of its own, and the link word; without a link the whole line and no second part.
struct TConditionSplit {
    QString first;
    QString second;
    QString link;
};
TConditionSplit SplitCondition(const QString& line);
// False for a typed value that the type code does not accept: a dimmer (51) needs a whole
// number from 0 to 16, the other codes with typed values a number.
bool TypedValueValid(int typeCode, const QString& text);

class TWennBedF : public QDialog {
    Q_OBJECT
public:
    explicit TWennBedF(QWidget* owner = nullptr);

    bool Incomplete = false;
    int16_t ValueOpStart = -1;
    int16_t ValueOpStart2 = -1;
    PPSObj CondObj;
    PPSObj CondObj2;
    QString DayWord;
    QString TimeWord;
    QString Condition;
    // How long the condition line may be where the menu editor puts it (`StatementRoom`).
    int Room;

    QComboBox* ObjCB;
    QComboBox* VerglOp;
    QComboBox* WertCB;
    TClockInpE* ClockInp;
    QDateEdit* DatePicker;
    QComboBox* VerknBox;
    QComboBox* ObjCB2;
    QComboBox* VerglOp2;
    QComboBox* WertCB2;
    TClockInpE* ClockInp2;
    QDateEdit* DatePicker2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QStatusBar* StatusBar;
    QMenu* SunNeu;
    QAction* SunsetMnu;
    QAction* SunriseMnu;

    void Setup(const QString& condition);
    void FillObjectLists();
    void ObjCBChange() { RowChange(0, true); }
    void ObjCB2Change() { RowChange(1, true); }
    void VerglOpClick() { OperatorClick(0); }
    void VerglOp2Click() { OperatorClick(1); }
    void OKBtnClick();
    void CancelBtnClick();

private:
    struct Row {
        QComboBox* obj;
        QComboBox* op;
        QComboBox* value;
        TClockInpE* clock;
        QDateEdit* date;
        int16_t& valueOpStart;
        PPSObj& condObj;
    };
    Row row(int r);
    void RowChange(int r, bool interactive);
    void OperatorClick(int r);
    void FillValueList(int r, const QString& entry);
    void TakeApart(int r, const QString& part);
    void AddDurationEntry(QComboBox* box, const QString& text);
    void WertCBExit(int r);
    QString RowText(int r, bool& missing);
    int rowTypeCode(int r);
    void PutSunTime(const QString& code);
};
