// Helpers shared by the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <ostream>

class QWidget;

// The temporary folder that the test main made for this process (settings and XDG folders
// point into it).
QString TestRoot();

// Types a text into a widget key by key; characters beyond ASCII go as key events carrying
// their text, so Windows-1252 letters reach the control as a user would type them.
void typeText(QWidget* w, const QString& text);

// Failure messages show texts as texts, not as arrays of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
