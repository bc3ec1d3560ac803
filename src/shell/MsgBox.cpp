// Message-box and input facade: real Qt dialogs in the program, scripted answers in tests.
#include "shell/MsgBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace MsgBox {
namespace {
// While set, Show records each request in `shown` and returns this function's value unchanged
// instead of opening a dialog, so it should answer with the Id values of Result.
std::function<int(const Request&)> answerer;
// Replaces the text dialog in InputQuery; SetAnswerer leaves it alone, only ResetAnswerer clears
// it.
std::function<bool(const QString&, const QString&, QString&)> inputAnswerer;
QList<Request> shown;

// Ok, and any value not listed in the switch, gives a box with a single Ok button.
QMessageBox::StandardButtons toQt(Buttons b) {
    switch (b) {
        case OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case YesNo: return QMessageBox::Yes | QMessageBox::No;
        case YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Ok: break;
    }
    return QMessageBox::Ok;
}

// exec returns the StandardButton that was pressed; any button other than Cancel, Yes or No, Ok
// included, reads as IdOk.
int fromQt(int button) {
    switch (button) {
        case QMessageBox::Cancel: return IdCancel;
        case QMessageBox::Yes: return IdYes;
        case QMessageBox::No: return IdNo;
        default: return IdOk;
    }
}
}  // namespace

int Show(const QString& text, const QString& caption, Buttons buttons, Icon icon) {
    // An empty caption becomes the application's display name before the request is recorded, so
    // Shown holds the caption the user would have seen.
    Request req{text, caption.isEmpty() ? QApplication::applicationDisplayName() : caption,
                buttons, icon};
    if (answerer) {
        // Requests are recorded only while an answerer is installed; real dialogs leave no record.
        shown.append(req);
        return answerer(req);
    }
    QMessageBox::Icon qicon = icon == IconWarning    ? QMessageBox::Warning
                              : icon == IconError    ? QMessageBox::Critical
                              : icon == IconQuestion ? QMessageBox::Question
                                                 : QMessageBox::Information;
    QMessageBox box(qicon, req.caption, text, toQt(buttons), QApplication::activeWindow());
    return fromQt(box.exec());
}

void Error(const QString& text) { Show(text, QStringLiteral("Fehler"), Ok, IconError); }

bool Confirm(const QString& text, const QString& caption) {
    return Show(text, caption, YesNo, IconQuestion) == IdYes;
}

void SetAnswerer(std::function<int(const Request&)> a) {
    answerer = std::move(a);
    // Installing an answerer starts the record afresh, so Shown lists only the boxes met under
    // this answerer.
    shown.clear();
}
void ResetAnswerer() {
    answerer = {};
    inputAnswerer = {};
    shown.clear();
}
const QList<Request>& Shown() { return shown; }

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    if (inputAnswerer) return inputAnswerer(caption, prompt, value);
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                         QLineEdit::Normal, value, &ok);
    // The caller's value is overwritten only when the dialog is accepted; on cancel it keeps what
    // it held.
    if (ok) value = text;
    return ok;
}
bool HasInputAnswerer() { return static_cast<bool>(inputAnswerer); }
void SetInputAnswerer(std::function<bool(const QString&, const QString&, QString&)> a) {
    inputAnswerer = std::move(a);
}

}  // namespace MsgBox
