// What the module windows ask of the user and tell them: boxes, the name input, the status text
// and help. One place, so that the module code reaches the user the same way everywhere.
#pragma once

#include <QString>
#include <functional>

namespace ModuleUi {

// An error box with OK.
void Error(const QString& text);
// A warning box with OK.
void Warning(const QString& text);
// A warning with Yes and No; true for Yes.
bool AskYesNo(const QString& text);
// The program's text input ("Eingabe") with its input kind; false when cancelled.
bool InputText(const QString& caption, const QString& prompt, QString& value, int kind, int maxLen);
// A line in the main window's status bar.
void StatusText(const QString& text);
// Opens a page of the help file.
void Help(const QString& topic);

// The main window shows status texts once it exists; until one is installed they go to the
// message list, which the status bar shows as well.
void SetStatusTextSink(std::function<void(const QString&)> sink);

}  // namespace ModuleUi
