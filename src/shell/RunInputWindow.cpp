// The common input dialog as the run form's input window: set up from the run view's request,
// shown non-modally at the requested place, and its message 2026 turned into the run form's
// `InputDone`.
#include "shell/RunInputWindow.h"

#include <QListWidget>

#include "shell/Eingabe.h"
#include "view/Intrun.h"

TRunInputWindow::TRunInputWindow(TIntRunF& run) : QObject(&run), run_(run) {
    setObjectName(QStringLiteral("RunInputWindow"));
}

void TRunInputWindow::Show(const TRunInputRequest& request) {
    TEingabeF* dialog = EingabeF;
    if (!dialog) return;
    dialog->InputKind = static_cast<unsigned char>(request.Kind);
    dialog->NameKind.clear();  // a value asked for by a macro, no name
    dialog->Prompt = request.Caption;
    dialog->InputText = request.Text;
    dialog->MaxLen = static_cast<short>(request.MaxLen);
    dialog->SelIndex = request.SelIndex;
    dialog->CallerTag = static_cast<short>(request.Symbol);
    dialog->UsrInpLBox->clear();
    dialog->UsrInpLBox->addItems(request.Choices);
    dialog->OwnerWnd = &run_;
    dialog->SetupEdit();
    connect(dialog, &TEingabeF::Notify, this, &TRunInputWindow::onNotify, Qt::UniqueConnection);
    dialog->WMShowInput();
    dialog->move(request.Pos);
}

void TRunInputWindow::Hide() {
    if (!EingabeF || EingabeF->OwnerWnd != &run_) return;
    EingabeF->OwnerWnd = nullptr;
    EingabeF->hide();
}

void TRunInputWindow::onNotify(int message, int, int) {
    TEingabeF* dialog = EingabeF;
    if (message != WM_INPUTDONE || !dialog || dialog->OwnerWnd != &run_) return;
    run_.RunInput->InputDone(dialog->InputKind, dialog->InputText, dialog->SelIndex);
}
