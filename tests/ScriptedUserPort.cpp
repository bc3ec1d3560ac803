// The scripted user port of the test programs.
#include "ScriptedUserPort.h"

// The texts in the order the boxes were asked for, so a test can compare the whole sequence of
// messages at once.
QStringList TScriptedUserPort::BoxTexts() const {
    QStringList out;
    for (const TBoxRequest& r : Boxes) out << r.text;
    return out;
}

// Clearing the answer functions matters as much as emptying the records: a script set in one test
// would otherwise go on answering the next test's requests.
void TScriptedUserPort::Reset() {
    AnswerBox = {};
    AnswerText = {};
    AnswerFile = {};
    Boxes.clear();
    TextRequests.clear();
    FileRequests.clear();
    StatusTexts.clear();
    Beeps.clear();
    HelpAddresses.clear();
    Messages.clear();
    Cancel = false;
}

// The request is recorded first; with no script the box is answered with IdOk.
int TScriptedUserPort::Box(const TBoxRequest& request) {
    Boxes.append(request);
    return AnswerBox ? AnswerBox(request) : IdOk;
}

// With no script the answer is std::nullopt, the default the header calls Cancel.
std::optional<QString> TScriptedUserPort::Text(const TTextRequest& request) {
    TextRequests.append(request);
    return AnswerText ? AnswerText(request) : std::nullopt;
}

// With no script an empty string stands for no file chosen.
QString TScriptedUserPort::File(const TFileRequest& request) {
    FileRequests.append(request);
    return AnswerFile ? AnswerFile(request) : QString();
}

void TScriptedUserPort::StatusText(const QString& text) {
    StatusTexts.append(text);
}

void TScriptedUserPort::Beep(unsigned kind) {
    Beeps.append(kind);
}

void TScriptedUserPort::Help(const QUrl& address) {
    HelpAddresses.append(address);
}

void TScriptedUserPort::TimedMessage(const QString& text, int) {
    Messages.append(text);
}

void TScriptedUserPort::ClearCancel() {
    Cancel = false;
}

bool TScriptedUserPort::CancelPressed() {
    return Cancel;
}

// A function-local static: one port for the whole process, built on first use.
TScriptedUserPort& TestPort() {
    static TScriptedUserPort port;
    return port;
}
