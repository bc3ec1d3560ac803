// Windows-1252 text: files and the wire carry 8-bit text, memory holds QString.
#pragma once

#include <QByteArray>
#include <QString>

QString FromAnsi(QByteArrayView bytes);
// Characters outside Windows-1252 become "?".
QByteArray ToAnsi(const QString& text);
// Whether every character of the text has a Windows-1252 byte, so that a file keeps it as typed.
bool IsAnsiText(const QString& text);
// The same into a buffer the caller keeps, which holds exactly the converted bytes after.
void ToAnsiInto(const QString& text, QByteArray& out);
