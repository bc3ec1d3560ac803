// Which window owns a window the program opens, and the modal showing of a long-lived dialog as a
// window of the window it is opened from.
#include "view/ModalOwner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "view/ViewGlobals.h"

QWidget* CurrentOwnerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return MainWindow;
}

int ExecOwnedBy(QDialog& dialog, QWidget* owner) {
    QWidget* want = owner ? owner->window() : CurrentOwnerWindow();
    if (want == &dialog) want = nullptr;
    const QPointer<QWidget> home = dialog.parentWidget();
    const bool lend = want && want != home;
    // A new parent takes the window flags along; the dialog stays a dialog window.
    if (lend) dialog.setParent(want, dialog.windowFlags());
    const QPointer<QDialog> alive = &dialog;
    const int result = dialog.exec();
    if (lend && alive) alive->setParent(home, alive->windowFlags());
    return result;
}
