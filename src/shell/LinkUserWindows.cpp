// The real windows of the transport's user calls, installed by the program at start.
#include "shell/LinkUserWindows.h"

#include <QApplication>
#include <QCursor>

#include "engine/ShowMes.h"
#include "shell/Cancel.h"
#include "shell/MsgBox.h"
#include "view/Beep.h"

void TLinkUserWindows::Beep(unsigned kind) {
    MessageBeep(kind);
}

void TLinkUserWindows::ErrorBox(const QString& text) {
    MsgBox::Error(text);
}

void TLinkUserWindows::ShowMessage(const QString& text, int ticks) {
    if (ShowMesF) ShowMesF->ShowMes(text, 0, false, static_cast<uint16_t>(ticks));
}

void TLinkUserWindows::BusyCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TLinkUserWindows::ClearCancelRequest() {
    AbortFlag = false;
}

bool TLinkUserWindows::CancelRequested() {
    return AbortFlag;
}
