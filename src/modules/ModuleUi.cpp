// The module windows' way to the user: boxes and the text input through the program's message
// facade, status texts to the main window or the message list, help through the help file.
#include "modules/ModuleUi.h"

#include "model/MsgLog.h"
#include "shell/Eingabe.h"
#include "shell/MsgBox.h"

namespace ModuleUi {
namespace {
std::function<void(const QString&)> statusSink;
}

void Error(const QString& text) {
    MsgBox::Error(text);
}

void Warning(const QString& text) {
    MsgBox::Show(text, QStringLiteral("Warnung"), MsgBox::Ok, MsgBox::IconWarning);
}

bool AskYesNo(const QString& text) {
    return MsgBox::Show(text, QStringLiteral("Warnung"), MsgBox::YesNo, MsgBox::IconWarning) ==
           MsgBox::IdYes;
}

bool InputText(const QString& caption, const QString& prompt, QString& value, int kind,
               int maxLen) {
    return InputDialog(caption, prompt, value, kind, maxLen);
}

void StatusText(const QString& text) {
    if (statusSink)
        statusSink(text);
    else
        LogEvent(text);
}

void Help(const QString& topic) {
    ShowHelpTopic(topic);
}

void SetStatusTextSink(std::function<void(const QString&)> sink) {
    statusSink = std::move(sink);
}

}  // namespace ModuleUi
