// The real windows of the transport's user calls, installed by the program at start; beeps and
// error boxes take the user port through the base class.
#include "shell/LinkUserWindows.h"

#include <QApplication>
#include <QCursor>

#include "shell/Cancel.h"
#include "view/ShowMes.h"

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
