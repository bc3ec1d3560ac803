// The converter simulator as a real peer: socat makes a pseudo-terminal pair linked as
// "program" and "converter" in a folder, and the simulator owns the converter's end. Both are
// separate processes, ended by their own pids.
#pragma once

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

// Ends a child by its own pid and waits for it.
inline void EndByPid(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(3000)) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(3000);
    }
}

// Starts the pair and the simulator in `folder`; returns the program's end as a device path
// ("/dev/pts/n"), or an empty text when socat, its links or the simulator did not come up.
inline QString StartConverterPeer(QProcess& socat, QProcess& sim, const QString& folder) {
    const QString a = QDir(folder).filePath("program"), b = QDir(folder).filePath("converter");
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    if (!socat.waitForStarted(5000)) return {};
    QElapsedTimer t;
    t.start();
    while (!(QFileInfo::exists(a) && QFileInfo::exists(b)) && t.elapsed() < 5000)
        QThread::msleep(10);
    if (!(QFileInfo::exists(a) && QFileInfo::exists(b))) return {};
    sim.start(CONVERTER_SIM, {b});
    if (!sim.waitForStarted(5000)) return {};
    return QFileInfo(a).canonicalFilePath();
}
