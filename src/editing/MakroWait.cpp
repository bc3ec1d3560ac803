// TMakroWaitF: the wait statement dialog, and the building and reading of wait statements
// without a window.
#include "editing/MakroWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/StatementText.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/ClockInpE.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
// Read from the string table on each call, so that building and reading wait statements use the
// same keyword.
QString WaitWord() {
    return LoadStr(65211);
}  // "warte"
}  // namespace

// The keyword must be followed by exactly one blank: a statement with another keyword, or with the
// keyword and no blank, gives an empty duration.
QString WaitDurationOf(const QString& statement) {
    const QString head = WaitWord() + u' ';
    if (!statement.startsWith(head)) return {};
    return statement.mid(head.size()).left(64);
}

TMakroWaitF::TMakroWaitF(QWidget* owner) : TStatementDialog(owner) {
    setObjectName(QStringLiteral("MakroWaitF"));
    setWindowTitle(QStringLiteral("warten"));
    DauerTxtLb = named(new QLabel(QStringLiteral("Zeitdauer"), this), "DauerTxtLb");
    DauerEdt = named(new TClockInpE(this), "DauerEdt");
    DauerEdt->SetEditMask(QStringLiteral("99:99:99;1;_"));
    DauerEdt->Setup(1, ClockCheck::MinSec, this);
    TxtWaitLb = named(new QLabel(this), "TxtWaitLb");
    NewValLb = named(new QLabel(this), "NewValLb");
    for (QLabel* l : {TxtWaitLb, NewValLb})
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    StatusBar = MakeStatusBar(this);
    auto* buttons = okCancelRow();

    auto* preview = Stack(new QHBoxLayout, {TxtWaitLb, {NewValLb, 1}});
    Stack(new QVBoxLayout(this), {DauerTxtLb, DauerEdt, preview, buttons, StatusBar});

    // Only the last two values of each notification reach the status bar, which reports the time
    // input's check result there.
    connect(DauerEdt, &TClockInpE::Notify, this,
            [this](int, int wParam, int lParam) { ShowTimeInputCheck(StatusBar, wParam, lParam); });
    ConnectClicks(this, {{OKBtn, &TMakroWaitF::OKBtnClick}, {CancelBtn, &QDialog::reject}});
}

void TMakroWaitF::Setup(const QString& oldStatement) {
    TxtWaitLb->setText(WaitWord());
    // A statement that is not a wait statement leaves Duration empty, and the early return leaves
    // the preview label and the time input as they were.
    Duration = oldStatement.isEmpty() ? QString() : WaitDurationOf(oldStatement);
    if (Duration.isEmpty()) return;
    NewValLb->setText(Duration);
    DauerEdt->SetText(ClockOfDurationWords(Duration));
}

void TMakroWaitF::OKBtnClick() {
    // Cleared first, so a refused time or an empty duration leaves no statement from an earlier
    // confirmation.
    Statement.clear();
    const QString time = DauerEdt->Text();
    // A half-typed time keeps the dialog open with focus back on the input.
    if (IsHalfTypedTime(time)) {
        ShowErrorBox(kBadTime);
        DauerEdt->setFocus();
        return;
    }
    const QString words = DurationWords(time);
    // When the time yields no words, the dialog still closes accepted, but with an empty
    // Statement.
    if (!words.isEmpty()) {
        NewValLb->setText(words);
        Statement = WaitWord() + u' ' + words;
    }
    accept();
}
