// The run form's window part: status bar panel, message window and beeper for the engine it owns,
// and the program's one instance.
#include "view/Intrun.h"

#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "model/UserPort.h"
#include "view/ShowMes.h"

TIntRunF* IntRunF = nullptr;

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
    Engine.Services = this;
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
