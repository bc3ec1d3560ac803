// Deadlines in day fractions, the transport's blocking pauses and its local event loops for
// reply waits.
#include "link/LinkClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "link/LinkGlobals.h"

namespace {
// A function-local static made on first use, empty until SetLinkSleeper fills it. LinkSleep and
// WaitKeepingEvents both hand their pause to it while it is set.
std::function<void(int)>& sleeper() {
    static std::function<void(int)> s;
    return s;
}
// Starts at kRadioSpacingDays. SetRadioSpacingDays keeps it at 0 or above, so a negative span can
// never be set.
double radioSpacing = kRadioSpacingDays;
// WaitProcessingEvents checks `done` and the deadline once per tick of this many milliseconds, so
// it sees a true answer up to about one tick late.
constexpr int kWaitPollMs = 10;
}  // namespace

TLinkDeadline::TLinkDeadline(double days) : days_(days), start_(Now()) {
    real_.start();
}

// Either clock can end the span. The program's clock is checked first, and real time limits a
// clock that stands still.
bool TLinkDeadline::Passed() const {
    if (Now() - start_ > days_) return true;
    return static_cast<double>(real_.elapsed()) > days_ * kMSecsPerDay;
}

void TLinkDeadline::Restart() {
    start_ = Now();
    real_.restart();
}

// Counts only real time. The ceil rounds a fraction up, so 0.4 ms left gives 1, and only a used-up
// span gives 0.
int TLinkDeadline::RemainingMs() const {
    const double left = days_ * kMSecsPerDay - static_cast<double>(real_.elapsed());
    return std::max(0, static_cast<int>(std::ceil(left)));
}

void LinkSleep(int ms) {
    // Zero and negative pauses return before the sleeper is asked, so it never sees them.
    if (ms <= 0) return;
    if (sleeper()) {
        sleeper()(ms);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
}

void SetLinkSleeper(std::function<void(int ms)> s) {
    sleeper() = std::move(s);
}

void WaitKeepingEvents(int ms, TUserInput input) {
    if (ms <= 0) return;
    if (sleeper()) {
        sleeper()(ms);
        return;
    }
    QEventLoop loop;
    // The loop is the timer's context object, so the quit cannot reach a loop that is already
    // gone.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(input == TUserInput::Waits ? QEventLoop::ExcludeUserInputEvents
                                         : QEventLoop::AllEvents);
}

double RadioSpacingDays() {
    return radioSpacing;
}

void SetRadioSpacingDays(double days) {
    radioSpacing = std::max(0.0, days);
}

bool WaitProcessingEvents(const std::function<bool()>& done, double days) {
    // A condition that already holds returns at once, with no loop and no deadline.
    if (done()) return true;
    TLinkDeadline deadline(days);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kWaitPollMs);
    bool ok = false;
    // After the entry test, the next check comes only at the first tick. The captures by reference
    // stay valid because exec blocks until quit.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (deadline.Passed()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return ok;
}

void ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
