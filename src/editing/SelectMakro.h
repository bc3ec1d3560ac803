// The macro choice dialog: one object picked from a list filtered by mode, and the statement or
// name built from it (run or queue a macro, pick a macro or device, the no-send statement).
#pragma once

#include <QString>
#include <QStringList>

#include "editing/StatementDialog.h"

class QLabel;
class QListWidget;
class QPushButton;
class TPSObj;

// Whether an object is offered in a mode (1 to 5) beside the excluded code name.
bool OfferedForChoice(const TPSObj& obj, int mode, const QString& excludedName);
// The statement of a mode for a chosen list entry (its name with blanks); empty without entry.
QString BuildChoiceStatement(int mode, const QString& entry);
// The name an old statement of the mode carries, with "_" shown as blank; empty when none.
QString ChoiceNameOf(int mode, const QString& statement);

class TSelectMakroF : public TStatementDialog {
    Q_OBJECT
public:
    explicit TSelectMakroF(QWidget* owner = nullptr);

    uint8_t Mode = 1;
    QString ExcludedName;

    QLabel* Txt1Lb;
    QListWidget* MakroLB;

    void Setup(uint8_t mode, const QString& oldStatement, const QString& excludedName);
    void BuildStatement();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};
