// The run form: the main window's start, pause and end of a run, the status bar panel, message
// window, beeper and compiler window for the engine it owns, and the program's one instance.
#include "view/Intrun.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "link/CommCon.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/Compile.h"
#include "view/Debug.h"
#include "view/ShowMes.h"

TIntRunF::TIntRunF(QWidget* parent) : QWidget(parent), Engine(SymbolTable) {
    setObjectName(QStringLiteral("IntRunF"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel1, 1);
    layout->addWidget(StatusBar1);
    FormCreate();
    RunView = std::make_unique<TRunView>(*this);
    RunInput = std::make_unique<TRunInput>(*this);
    Engine.Services = this;
    Engine.View = this;
    Engine.Macro = &MediaServices;
    if (CommConF) AttachTransport(CommConF);
}

TIntRunF::~TIntRunF() {
    // The engine goes with this form; until then nothing of it may reach the form's half-destroyed
    // window side.
    Engine.View = DefaultRunView();
    Engine.Macro = DefaultMacroServices();
    FreeDebugger();
}

void TIntRunF::CreateDebugger(bool hints) {
    FreeDebugger();
    DebugF = new TDebugF(Engine);
    DebugF->ShowHints = hints ? 1 : 0;
    DebugF->Stepping = 1;
    debuggerBefore_ = Engine.Debugger;
    Engine.Debugger = DebugF;
}

void TIntRunF::FreeDebugger() {
    if (!DebugF) return;
    Engine.Debugger = debuggerBefore_;
    debuggerBefore_ = nullptr;
    TDebugF* window = DebugF;
    DebugF = nullptr;
    // A run ended while the window waits for the user (from another program, or its own stop):
    // the waiting statement returns first, and the window goes after it.
    if (window->isVisible()) {
        window->done(QDialog::Rejected);
        window->deleteLater();
    } else {
        delete window;
    }
}

void TIntRunF::FormCreate() {
    ColourNames.InitColors();
    ViewPopup = new QMenu(this);
    ViewPopup->setObjectName(QStringLiteral("ViewPopup"));
    struct Item {
        const char* name;
        int caption;
        void (TIntRunF::*click)();
    };
    const Item items[] = {{"RollStopp", 65087, &TIntRunF::RollStoppClick},
                          {"LamOpen", 65226, &TIntRunF::LamOpenClick},
                          {"LamClose", 65227, &TIntRunF::LamCloseClick}};
    for (const Item& item : items) {
        QAction* a = ViewPopup->addAction(LoadStr(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        connect(a, &QAction::triggered, this, item.click);
    }
}

TPSObj* TIntRunF::popupObject() const {
    return Engine.RunObject(ViewPopupTag);
}

void TIntRunF::RollStoppClick() {
    if (TPSObj* obj = popupObject()) obj->StopReq = 1;
}

void TIntRunF::LamOpenClick() {
    if (TPSObj* obj = popupObject()) {
        obj->LamPos = 1;
        obj->TqwSendReq = 1;
    }
}

void TIntRunF::LamCloseClick() {
    if (TPSObj* obj = popupObject()) {
        obj->LamPos = 2;
        obj->TqwSendReq = 1;
    }
}

bool TIntRunF::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) RunEndConfirmed = false;
    return QWidget::event(e);
}

void TIntRunF::AttachTransport(TCommConF* comm) {
    Engine.AttachTransport(comm);
}

int16_t TIntRunF::StartExecution(TCompileErrorRecord& error) {
    setGeometry(ExeWin.LEFT, ExeWin.TOP, ExeWin.WIDTH, ExeWin.HEIGHT);
    const bool resuming = Engine.Paused && !Engine.EndRequested;
    const int16_t result = Engine.Control->StartExecution(error);
    if (result == kStartRunning && !resuming && !EinstData.AUTOVIEW) show();
    return result;
}

void TIntRunF::Pause() {
    Engine.Control->PauseExecution();
}

bool TIntRunF::QueryEndExecution() {
    return Engine.Control->QueryEndExecution();
}

bool TIntRunF::StopExecution() {
    return Engine.Control->StopExecution();
}

void TIntRunF::ShowStatusText(const QString& text) {
    StatusPanel1->setText(text);
}

void TIntRunF::ShowMessage(const QString& text, int ticks) {
    QString shown = text;
    shown.replace(u'\r', u'\n');
    if (ShowMesF) ShowMesF->ShowMes(shown, 1, false, static_cast<uint16_t>(ticks));
}

void TIntRunF::Beep(unsigned kind) {
    MessageBeep(kind);
}

bool TIntRunF::PlayerValue(int sysValue, int32_t& value) {
    return AudioPlayerValue(sysValue, value);
}

TCompileOutcome TIntRunF::CompileMacros() {
    TCompileF window(this);
    window.show();
    window.CompileMacros(1);
    return {window.ErrorCode, window.ErrorObject, window.ErrorLine, window.ErrorPos};
}

QString TIntRunF::StatusPanelText() {
    return StatusPanel1->text();
}

void TIntRunF::ClearStatusPanel() {
    StatusPanel1->clear();
}

// ---- The engine's view: the run view and the input answer for the form ----------------------

void TIntRunF::PrepareViews() {
    RunView->PrepareViews();
}

void TIntRunF::ShowFirstView() {
    RunView->ShowFirstView();
}

void TIntRunF::AddActionEntry(const QString& codeName, const QString& caption) {
    RunView->AddActionEntry(codeName, caption);
}

void TIntRunF::PaintBackground() {
    RunView->PaintBackground();
}

void TIntRunF::RedrawObject(int objIndex) {
    RunView->RedrawObject(objIndex);
}

void TIntRunF::ShowView(const QString& name, bool rebuild) {
    RunView->ShowView(name, rebuild);
}

void TIntRunF::ToggleFullScreen() {
    RunView->ToggleFullScreen();
}

void TIntRunF::ShowRunWindow(bool show) {
    RunView->ShowRunWindow(show);
}

void TIntRunF::UpdateCaption() {
    RunView->UpdateCaption();
}

void TIntRunF::InputVar(const QString& caption, int sym) {
    RunInput->InputVar(caption, sym);
}

void TIntRunF::BarColorChanged(int objIndex) {
    RunView->BarColorChanged(objIndex);
}

void TIntRunF::ShowStopped() {
    RunView->ShowStopped();
}

void TIntRunF::RemoveAllObjects() {
    RunView->RemoveAllObjects();
}

void TIntRunF::EndViews() {
    RunView->EndViews();
}

void TIntRunF::FreeBackground() {
    RunView->FreeBackground();
}

QWidget* TIntRunF::ControlOf(int objIndex) {
    return RunView->ControlOf(objIndex);
}

void TIntRunF::RefreshView() {
    RunView->RefreshView();
}

void TIntRunF::ChooseView() {
    RunInput->ChooseView();
}

void TIntRunF::InputDone(int kind, const QString& text, int selIndex) {
    RunInput->InputDone(kind, text, selIndex);
}

// ---- Window events -----------------------------------------------------------------------------

void TIntRunF::setVisible(bool visible) {
    // The placement is taken before the window is mapped, so that the platform places it there.
    if (visible && !isVisible() && RunView) RunView->FormShow();
    QWidget::setVisible(visible);
}

void TIntRunF::closeEvent(QCloseEvent* e) {
    RunView->FormClose();
    e->accept();
}

void TIntRunF::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (RunView) RunView->FormResize();
}

void TIntRunF::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(QStringLiteral("main259q"));
        return;
    }
    QWidget::keyPressEvent(e);
}
