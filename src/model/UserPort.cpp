// The calls of the user port: each one reaches the installed port on the GUI thread, is queued to
// that thread from any other, or gets its refusing answer where no answer can be waited for.
#include "model/UserPort.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtDebug>
#include <atomic>

namespace {
// Written on the GUI thread at start and in tests; read on the GUI thread (queued calls read it
// when they run there), so a port swapped meanwhile is the one that answers.
std::atomic<TUserPort*> installed{nullptr};

// Runs the call on the GUI thread: now when already there, else queued to it.
template <typename Call>
void onGuiThread(Call call) {
    if (OnGuiThread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

// The answer a question gets when nobody can be asked.
int refusal(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return IdOk;
        case BoxButtons::YesNo:
            return IdNo;
        case BoxButtons::OkCancel:
        case BoxButtons::YesNoCancel:
            break;
    }
    return IdCancel;
}

QString withoutTrailingBlanks(QString s) {
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s;
}
}  // namespace

void InstallUserPort(TUserPort* port) {
    installed = port;
}

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int AskUser(const TBoxRequest& request) {
    if (!OnGuiThread()) {
        // A plain box needs no answer: it is shown later. A question is not asked.
        if (request.buttons == BoxButtons::Ok) {
            onGuiThread([request] { AskUser(request); });
        } else {
            qWarning("user port: question off the GUI thread answered with its refusal: %s",
                     qUtf8Printable(request.text));
        }
        return refusal(request.buttons);
    }
    TUserPort* port = installed;
    return port ? port->Box(request) : refusal(request.buttons);
}

int AskUser(const QString& text, const QString& caption, BoxButtons buttons, BoxIcon icon) {
    return AskUser(TBoxRequest{text, caption, buttons, icon});
}

void ShowErrorBox(const QString& text) {
    AskUser(text, QStringLiteral("Fehler"), BoxButtons::Ok, BoxIcon::Error);
}

void ShowInfoBox(const QString& text, const QString& caption) {
    AskUser(text, caption, BoxButtons::Ok, BoxIcon::Information);
}

bool ConfirmYesNo(const QString& text, const QString& caption) {
    return AskUser(text, caption, BoxButtons::YesNo, BoxIcon::Question) == IdYes;
}

bool AskUserText(const QString& caption, const QString& prompt, QString& value, int kind,
                 int maxLen, const QString& nameKind) {
    TUserPort* port = OnGuiThread() ? installed.load() : nullptr;
    if (!OnGuiThread())
        qWarning("user port: text input off the GUI thread refused: %s", qUtf8Printable(prompt));
    const std::optional<QString> typed =
        port ? port->Text(TTextRequest{caption, prompt, value, kind, maxLen, nameKind})
             : std::nullopt;
    value = typed ? withoutTrailingBlanks(*typed) : QString();
    return typed.has_value();
}

QString ChooseFile(const TFileRequest& request) {
    if (!OnGuiThread()) {
        qWarning("user port: file choice off the GUI thread refused");
        return QString();
    }
    TUserPort* port = installed;
    return port ? port->File(request) : QString();
}

void SetStatusText(const QString& text) {
    onGuiThread([text] {
        if (TUserPort* port = installed) port->StatusText(text);
    });
}

void MessageBeep(unsigned kind) {
    onGuiThread([kind] {
        if (TUserPort* port = installed) port->Beep(kind);
    });
}

void OpenHelpAddress(const QUrl& address) {
    onGuiThread([address] {
        if (TUserPort* port = installed) port->Help(address);
    });
}

void ShowTimedMessage(const QString& text, int ticks) {
    onGuiThread([text, ticks] {
        if (TUserPort* port = installed) port->TimedMessage(text, ticks);
    });
}

void SetBusyCursor(bool on) {
    onGuiThread([on] {
        if (TUserPort* port = installed) port->BusyCursor(on);
    });
}

void ClearCancelRequest() {
    onGuiThread([] {
        if (TUserPort* port = installed) port->ClearCancel();
    });
}

bool CancelRequested() {
    // Polled in loops: off the GUI thread it reads as not made, without a warning each time.
    TUserPort* port = OnGuiThread() ? installed.load() : nullptr;
    return port && port->CancelPressed();
}
