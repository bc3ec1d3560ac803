// The one beeper of the program: the desktop's bell, or a test's observer.
// Kept apart so that no control calls the platform's beep directly.
#include "view/Beep.h"

#include <QApplication>

namespace {
std::function<void(unsigned)>& beeper() {
    static std::function<void(unsigned)> b;
    return b;
}
}  // namespace

void MessageBeep(unsigned kind) {
    if (beeper()) {
        beeper()(kind);
        return;
    }
    QApplication::beep();
}

void SetBeeper(std::function<void(unsigned kind)> b) {
    beeper() = std::move(b);
}
