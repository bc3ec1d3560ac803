// The object action statement dialog: one statement that switches, moves, dims or sets an object,
// in the phrase form the macro compiler reads, built from its type code's actions and values, and
// an old statement taken apart into the controls again.
#pragma once

#include <QString>
#include <QStringList>

#include "editing/StatementDialog.h"
#include "model/Items.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;
class TClockInpE;

// The actions of the type codes up to 50, in list order (empty for codes without actions).
QStringList ObjectActions(int typeCode, bool hasStates);
// The index from which an action of the type code needs a value.
int ValueActionStartOf(int typeCode, bool hasStates);
// "für" + the duration words of a time input's text ("für 5 Sekunden"); empty for no duration.
QString DurationPhrase(const QString& clockText);
// The time input's text of a duration phrase's rest ("5 Sekunden" -> "00:00:05").
QString ClockOfDurationPhrase(const QString& rest);
// True when the type code uses the value panel (set-to statements).
bool UsesValuePanel(int typeCode);

class TObjActionF : public TStatementDialog {
    Q_OBJECT
public:
    explicit TObjActionF(QWidget* owner = nullptr);

    PPSObj MakroObj;
    PPSObj TargetObj;
    QString OldStatement;
    int16_t InputKind = 1;
    int16_t ValueActionStart = 0;
    int16_t ValueSource = 0;
    bool Incomplete = false;

    QWidget* Panel1;
    QLabel* ObjNamLb;
    QLabel* AktionTxtLb;
    QComboBox* AktionCB;
    QLabel* AktionLb;
    QLabel* NewValLb;
    QLabel* DauerTxtLb;
    TClockInpE* DauerEdt;
    QComboBox* NewValCB;
    QPlainTextEdit* Memo;
    QWidget* Panel2;
    QLabel* ObjZNamLb;
    QLabel* AktionLb2;
    QComboBox* NewZValCB;
    QLabel* GeschwLb;
    QComboBox* GeschwCB;
    QStatusBar* StatusBar;

    void Setup(const PPSObj& makroObj, const PPSObj& targetObj, const QString& oldStatement,
               const QString& name);
    void AktionCBClick();
    void NewValCBClick();
    void NewZValCBChange();
    void DauerEdtExit();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int typeCode() const;
    void ListSameTypeObjects(QComboBox* box, const QString& suffix = QString());
    void ListStateTexts();
    void TakeApart();
    void TakeApartSetTo();
    void RestoreValue(const QString& value);
    bool closing_ = false;
};
