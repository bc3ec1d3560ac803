// Drives a modal dialog that a step under test opens: the test names the dialog's class and what
// to do with it before taking the step.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

// Runs `drive` on the modal dialog of type D that the next step opens, once it is shown; gives
// up after a few hundred turns of the event loop. A test that expects no dialog deletes the
// returned driver before it ends, so that it cannot drive another test's dialog.
template <class D>
QPointer<QTimer> OnModal(std::function<void(D&)> drive) {
    auto* timer = new QTimer;
    auto turns = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, drive, turns] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d && ++*turns < 200) return;
        timer->stop();
        timer->deleteLater();
        if (d) drive(*d);
    });
    timer->start(1);
    return timer;
}
