// What the screen programs check of each window they photograph: shown, drawn and written to
// the folder under its name; a failed check is counted for the program's exit code.
#pragma once

#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdio>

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
