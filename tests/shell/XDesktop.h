// The X server's and the window manager's view of the program's windows, and the user's keyboard
// and mouse on it: only under a real X server with a window manager running (the test's display
// under xvfb-run with tests/xvfb/with_wm.sh); elsewhere the properties read empty.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace XDesktop {

// The output of an X tool (xprop, xwininfo, xdotool), read while the program goes on taking its
// events: the program sees a key or a click the tool made only by taking it.
inline QString Run(const QString& tool, const QStringList& arguments) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForStarted(5000)) return {};
    QElapsedTimer waited;
    waited.start();
    while (p.state() != QProcess::NotRunning && waited.elapsed() < 15000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(5);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline QString RootProperty(const char* name) {
    return Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)});
}

inline bool UnderWindowManager() {
    return RootProperty("_NET_SUPPORTING_WM_CHECK").contains(QLatin1String("window id"));
}

// The managed windows from the bottom to the top of the stack.
inline QList<WId> StackingOrder() {
    const QString text = RootProperty("_NET_CLIENT_LIST_STACKING");
    QList<WId> ids;
    const qsizetype at = text.indexOf(u'#');
    if (at < 0) return ids;
    for (const QString& id : text.mid(at + 1).split(u',', Qt::SkipEmptyParts))
        ids << id.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// The X window of a widget's window: its window handle's (a widget's own id can be a stale one
// after its flags changed).
inline WId XId(const QWidget* w) {
    return w->window()->windowHandle() ? w->window()->windowHandle()->winId() : 0;
}

// Where the window stands on the screen with the frame the window manager gave it, as the X
// server tells it (not as the program believes it is); empty when it is not mapped.
inline QRect Frame(WId id) {
    const QString hex = QStringLiteral("0x%1").arg(id, 0, 16);
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex});
    const auto value = [&info](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        const QRegularExpressionMatch m = re.match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    if (!info.contains(QLatin1String("IsViewable"))) return {};
    const QRect client(value("Absolute upper-left X"), value("Absolute upper-left Y"),
                       value("Width"), value("Height"));
    // Left, right, top, bottom.
    const QString extents = Run(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), hex, QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype at = extents.indexOf(u'=');
    const QStringList e = at < 0 ? QStringList() : extents.mid(at + 1).split(u',');
    if (e.size() != 4) return client;
    return client.marginsAdded(QMargins(e[0].trimmed().toInt(), e[2].trimmed().toInt(),
                                        e[1].trimmed().toInt(), e[3].trimmed().toInt()));
}

// xdotool, as the user's keyboard and mouse: the events come from the X server as a user's do.
inline void Xdo(const QStringList& arguments) {
    Run(QStringLiteral("xdotool"), arguments);
}

// The window activated through the window manager, as a click on it would.
inline void Activate(const QWidget* w) {
    Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(XId(w))});
    QTest::qWait(200);
}

// Keys typed into the active window ("Tab", "alt+d", "Down" ...), one after another.
inline void Keys(const QStringList& keys) {
    for (const QString& k : keys) {
        Xdo({QStringLiteral("key"), k});
        QTest::qWait(150);
    }
}

// A left click at a point of `w`: the pointer moved there on the screen, pressed and released.
inline void Click(const QWidget* w, QPoint at) {
    const QPoint p = w->mapToGlobal(at);
    Xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    QTest::qWait(50);
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
}
inline void Click(const QWidget* w) {
    Click(w, w->rect().center());
}

}  // namespace XDesktop
