// The common input dialog TEingabeF and the modal text input InputDialog built on it.
// Text kinds use the validated edit field; list kinds show the list of choices instead.
#include "shell/Eingabe.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "model/NameKinds.h"
#include "view/ButtonRow.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/ModalOwner.h"
#include "view/Named.h"

namespace {
constexpr int kUseMaxLen = -1;

// kind  length      character mode
constexpr struct {
    int kind;
    InputKindRule rule;
} kInputKinds[] = {
    {11, {32, 3}},          // letters and digits, no blank
    {31, {32, 1}},          // object name
    {32, {kUseMaxLen, 2}},  // letters, digits and umlauts
    {35, {kUseMaxLen, 5}},  // name with "-" and "_"
    {30, {kUseMaxLen, 9}},  // decimal number
    // Whole numbers are read like decimal numbers and rounded, and a device counting in tenths
    // shows them with ",": digits and "-" alone would refuse "12.7" and turn "21,5" into "215".
    {20, {32, 9}},
};

bool isTextKind(int kind) {
    return kind >= 10 && kind <= 40;
}
bool isListKind(int kind) {
    return kind == kInputKindStateList || kind == kInputKindViewList;
}

// The chosen entry: the list may hold a current row from getting the focus without any
// entry being chosen.
int chosenRow(const QListWidget* list) {
    const auto chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->row(chosen.first());
}

QString trimTrailingBlanks(QString s) {
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s;
}
}  // namespace

InputKindRule RuleOfInputKind(int kind) {
    for (const auto& row : kInputKinds)
        if (row.kind == kind) return row.rule;
    return {kUseMaxLen, 0};
}

TEingabeF::TEingabeF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EingabeF"));
    setWindowTitle(QStringLiteral("Eingabe"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowStaysOnTopHint);

    UsrInpLBox = named(new QListWidget(this), "UsrInpLBox");
    UsrInpLBox->setVisible(false);
    UsrInpLBox->installEventFilter(this);

    EingPnl = named(new QWidget(this), "EingPnl");
    BezLb = named(new QLabel(EingPnl), "BezLb");
    BezLb->setWordWrap(true);
    EingFeld = named(new TExtInpEdt(EingPnl), "EingFeld");
    auto* buttons = MakeOkCancelRow(EingPnl, &OKBtn, &CancelBtn, QStringLiteral("Abbruch"));
    StatusBar = MakeStatusBar(this);

    Stack(new QVBoxLayout(EingPnl), {BezLb, EingFeld, buttons});
    auto* layout = Stack(new QVBoxLayout(this), {UsrInpLBox, EingPnl, StatusBar});
    layout->setContentsMargins(0, 0, 0, 0);
    resize(360, 160);

    ConnectClicks(this, {{OKBtn, &TEingabeF::OKBtnClick}, {CancelBtn, &TEingabeF::CancelBtnClick}});
    connect(UsrInpLBox, &QListWidget::itemDoubleClicked, this, &TEingabeF::UsrInpLBoxClick);
    connect(EingFeld, &TExtInpEdt::Notify, this, &TEingabeF::WMInputError);
}

void TEingabeF::SetupEdit() {
    EingFeld->Mode = InputKind;
    EingFeld->MaxLen = MaxLen;
    if (!isTextKind(InputKind)) return;
    const InputKindRule rule = RuleOfInputKind(InputKind);
    EingFeld->Setup(1, rule.maxLen == kUseMaxLen ? MaxLen : rule.maxLen, rule.mode, this);
}

void TEingabeF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TEingabeF::closeEvent(QCloseEvent* event) {
    // The receiver of 2026 closes a non-modal showing; that is no cancel.
    event->accept();
    done(QDialog::Rejected);
}

void TEingabeF::FormShow() {
    if (InputKind >= kInputKindStateList) {
        EingFeld->setVisible(false);
        BezLb->setVisible(false);
        UsrInpLBox->setVisible(true);
        UsrInpLBox->setCurrentRow(-1);
        UsrInpLBox->clearSelection();
        UsrInpLBox->setFocus();
        setWindowTitle(Prompt);
    } else {
        // A list showing changes the caption; a text showing has the dialog's own again.
        setWindowTitle(QStringLiteral("Eingabe"));
        EingFeld->setVisible(true);
        BezLb->setVisible(true);
        UsrInpLBox->setVisible(false);
        EingFeld->setFocus();
        BezLb->setText(Prompt);
        EingFeld->setText(InputText);
    }
    StatusBar->clearMessage();
    if (!EingFeld->text().isEmpty()) EingFeld->selectAll();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TEingabeF::sendDone() {
    if (OwnerWnd) Q_EMIT Notify(WM_INPUTDONE, 10, 0);
}

void TEingabeF::OKBtnClick() {
    if (isTextKind(InputKind))
        InputText = EingFeld->text();
    else if (isListKind(InputKind))
        SelIndex = chosenRow(UsrInpLBox);
    sendDone();
    // The receiver may already have closed a non-modal showing.
    if (isVisible()) done(QDialog::Accepted);
}

void TEingabeF::CancelBtnClick() {
    reject();
}

void TEingabeF::reject() {
    if (cancelling) return;
    cancelling = true;
    InputKind = 0;
    sendDone();
    cancelling = false;
    if (isVisible()) QDialog::reject();
}

void TEingabeF::UsrInpLBoxClick() {
    SelIndex = chosenRow(UsrInpLBox);
    sendDone();
}

void TEingabeF::UsrInpLBoxKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) UsrInpLBoxClick();
}

bool TEingabeF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == UsrInpLBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter picks the entry; it must not also press the OK button.
            UsrInpLBoxKeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEingabeF::WMInputError(int, int, int lParam) {
    // The field reports "cleared" at the keystroke after a refusal; clearing the text then would
    // take it away before a word being typed is done ("Küche" ends as "Kche" without a word).
    // It stays until the next showing.
    if (lParam == 0) return;
    StatusBar->showMessage(!NameKind.isEmpty() ? InvalidNameCharText(NameKind)
                           : InputKind == 31   ? InvalidNameCharText(kObjectNameKind)
                                               : QStringLiteral("Ungültiges Zeichen eingegeben"));
}

void TEingabeF::WMShowInput() {
    setModal(false);
    // A request while the dialog is still open takes it over: its prompt, text and kind show.
    if (isVisible()) {
        FormShow();
        raise();
        return;
    }
    show();
}

bool InputDialog(const QString& caption, const QString& prompt, QString& value, int kind,
                 int maxLen, const QString& nameKind) {
    TEingabeF* dlg = EingabeF;
    if (!dlg) {
        value.clear();
        return false;
    }
    switch (kind) {
        case 1:
            kind = 11;
            break;
        case 2:
            kind = 31;
            break;
        case 3:
            kind = 32;
            break;
        case 5:
            kind = 35;
            break;
    }
    dlg->InputText = value;
    dlg->NameKind = nameKind;
    dlg->InputKind = static_cast<unsigned char>(kind);
    dlg->MaxLen = static_cast<short>(maxLen & 0xFF);
    // A modal answer belongs to this caller alone: the run view's last non-modal request must
    // not receive it as its own.
    dlg->OwnerWnd = nullptr;
    dlg->SetupEdit();
    dlg->Prompt = prompt;
    if (ExecOwnedBy(*dlg) == QDialog::Accepted) {
        value = trimTrailingBlanks(dlg->InputText);
        return true;
    }
    value.clear();
    return false;
}
