// What the screen programs check of each window they photograph: shown, drawn and written to
// the folder under its name; a failed check is counted for the program's exit code.
#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "model/StartupDefs.h"

inline int failures = 0;

inline void check(bool ok, const QString& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
        ++failures;
    }
}

// Shows the window, waits until it is drawn and writes "<name>.png"; a picture narrower than
// `minWidth` counts as not drawn.
inline void shoot(QWidget& w, const QString& folder, const QString& name, int minWidth = 100) {
    w.show();
    check(QTest::qWaitForWindowExposed(&w), name + " is exposed");
    QTest::qWait(100);
    const QImage shot = w.grab().toImage();
    check(!shot.isNull() && shot.width() > minWidth, name + " is drawn");
    check(shot.save(folder + "/" + name + ".png"), name + " is written");
}

// Writes "<name>.png" of the screen around `window` and `popup` together: a dropped list is a
// window of its own, which a grab of the window leaves out.
inline void shootWithPopup(QWidget& window, QWidget& popup, const QString& folder,
                           const QString& name) {
    const QRect area = window.frameGeometry().united(popup.frameGeometry());
    const QPixmap shot =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    check(!shot.isNull() && shot.save(folder + "/" + name + ".png"), name + " is written");
}

// A screen program's own settings folder (and data folder, where asked) for the whole run, so
// the user's stay untouched and the pictures do not depend on them; the program's data are read
// with them. Made before the application.
class TScreenHome {
public:
    explicit TScreenHome(bool ownDataFolder = false) {
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toLocal8Bit());
        if (ownDataFolder) qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toLocal8Bit());
        InitProgramData();
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The folder the pictures go to, made where it is missing.
inline QString PictureFolder(const char* argument) {
    const QString folder = QString::fromLocal8Bit(argument);
    QDir().mkpath(folder);
    return folder;
}
