// Fitting windows to their titles: the width a title bar needs, and the application-wide filter
// that widens each window when it is shown or retitled.
#include "shell/TitleFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {
// The window icon and the minimise, maximise and close buttons.
constexpr int kTitleBarButtons = 4;
// The window frame's borders and the title's own margins.
constexpr int kTitleMargins = 24;
}  // namespace

int TitleBarWidth(const QString& title, const QWidget& window) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int button = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 24);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons * button + kTitleMargins;
}

void FitWindowToTitle(QWidget& window) {
    if (window.windowTitle().isEmpty()) return;
    const int needed = std::min(TitleBarWidth(window.windowTitle(), window), window.maximumWidth());
    if (window.width() < needed) window.resize(needed, window.height());
}

bool TTitleFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::WindowTitleChange) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && w->isVisible()) {
            const Qt::WindowType kind = w->windowType();
            if (kind == Qt::Window || kind == Qt::Dialog) FitWindowToTitle(*w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void InstallTitleFit() {
    static QPointer<TTitleFit> fit;
    if (fit || !QCoreApplication::instance()) return;
    fit = new TTitleFit(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(fit);
}
