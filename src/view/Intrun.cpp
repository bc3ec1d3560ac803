// The run window: its status bar, the shutter popup, and the status panel, message window, beeper
// and player values it gives the program's engine while it shows that engine's run.
#include "view/Intrun.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/FormParts.h"
#include "view/ShowMes.h"

// The engine's three ports are saved in the initialiser list, before the body replaces them, so
// that the destructor can hand the engine back exactly what it had.
TIntRunF::TIntRunF(TIntRun& engine, QWidget* parent)
    : QWidget(parent),
      Engine(engine),
      servicesBefore_(engine.Services),
      viewBefore_(engine.View),
      macroBefore_(engine.Macro) {
    setObjectName(QStringLiteral("IntRunF"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // A time-out names its object, which can make the line longer than the window.
    StatusPanel1 = new TElidingLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel1, 1);
    layout->addWidget(StatusBar1);
    // FormCreate runs first; the ports go to the engine only once RunView and RunInput exist, and
    // observing starts last, so a run-state change never reaches a window whose view is not yet
    // made.
    FormCreate();
    RunView = std::make_unique<TRunView>(*this);
    RunInput = std::make_unique<TRunInput>(*this);
    Engine.Services = this;
    Engine.View = RunView.get();
    Engine.Macro = &MediaServices;
    Engine.Observe(this);
}

TIntRunF::~TIntRunF() {
    // The engine outlives this window: from now on nothing of it may reach the window side.
    Engine.StopObserving(this);
    // This runs while RunView still exists: the unique_ptr members are destroyed only after the
    // destructor body has finished.
    RunView->FreeDebugger();
    // Restoring the saved ports leaves the engine with no pointer into this window once it is
    // gone.
    Engine.Services = servicesBefore_;
    Engine.View = viewBefore_;
    Engine.Macro = macroBefore_;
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
    // Each entry ties an action's object name and its string-table caption to its handler; the
    // numbers are string ids passed to LoadStr.
    const Item items[] = {{"RollStopp", 65087, &TIntRunF::RollStoppClick},
                          {"LamOpen", 65226, &TIntRunF::LamOpenClick},
                          {"LamClose", 65227, &TIntRunF::LamCloseClick}};
    for (const Item& item : items) {
        QAction* a = ViewPopup->addAction(LoadStr(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        connect(a, &QAction::triggered, this, item.click);
    }
}

// The object is looked up by ViewPopupTag each time; each handler below does nothing when this
// returns null.
TPSObj* TIntRunF::popupObject() const {
    return Engine.RunObject(ViewPopupTag);
}

void TIntRunF::RollStoppClick() {
    if (TPSObj* obj = popupObject()) obj->Run.StopReq = 1;
}

void TIntRunF::LamOpenClick() {
    if (TPSObj* obj = popupObject()) {
        // Opening sets LamPos 1 and closing sets 2; both raise TqwSendReq so that the new position
        // is sent.
        obj->Run.LamPos = 1;
        obj->Run.TqwSendReq = 1;
    }
}

void TIntRunF::LamCloseClick() {
    if (TPSObj* obj = popupObject()) {
        obj->Run.LamPos = 2;
        obj->Run.TqwSendReq = 1;
    }
}

bool TIntRunF::event(QEvent* e) {
    // The event is still passed on, so Qt's own activation handling runs as usual.
    if (e->type() == QEvent::WindowActivate) RunEndConfirmed = false;
    return QWidget::event(e);
}

// Any other change is ignored; with AUTOVIEW set, a running run does not show the window here.
void TIntRunF::RunStateChanged(TRunChange change) {
    if (change == TRunChange::Starting)
        setGeometry(ExeWin.LEFT, ExeWin.TOP, ExeWin.WIDTH, ExeWin.HEIGHT);
    else if (change == TRunChange::Running && !EinstData.AUTOVIEW)
        show();
}

void TIntRunF::ShowStatusText(const QString& text) {
    StatusPanel1->setText(text);
}

// Carriage returns become line feeds before the message window sees the text; with no message
// window the text is dropped, and ticks is cast to 16 bits.
void TIntRunF::ShowMessage(const QString& text, int ticks) {
    QString shown = text;
    shown.replace(u'\r', u'\n');
    if (ShowMesF) ShowMesF->ShowMes(shown, 1, false, static_cast<uint16_t>(ticks));
}

void TIntRunF::Beep(unsigned kind) {
    MessageBeep(kind);
}

// False while no player window is open, and then value is left as it was.
bool TIntRunF::PlayerValue(int sysValue, int32_t& value) {
    return MediaServices.PlayerValue(sysValue, value);
}

// ---- Window events -----------------------------------------------------------------------------

void TIntRunF::setVisible(bool visible) {
    // The placement is taken before the window is mapped, so that the platform places it there.
    if (visible && !isVisible() && RunView) RunView->FormShow();
    QWidget::setVisible(visible);
}

// RunView's FormClose runs before the close is accepted.
void TIntRunF::closeEvent(QCloseEvent* e) {
    RunView->FormClose();
    e->accept();
}

void TIntRunF::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The base handling comes first; RunView is tested, and the resize is skipped while it is
    // null.
    if (RunView) RunView->FormResize();
}

void TIntRunF::keyPressEvent(QKeyEvent* e) {
    // F1 opens the help topic and is consumed; every other key goes to the base class.
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(QStringLiteral("main259q"));
        return;
    }
    QWidget::keyPressEvent(e);
}
