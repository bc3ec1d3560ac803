// Text fields whose text goes into the project or the settings, which hold Windows-1252 only.
#pragma once

class QLineEdit;
class QStatusBar;

// Keeps `edit` to characters that have a Windows-1252 byte: a typed or pasted text with another
// character is refused as it is typed (it would be stored as "?"), with a beep and "Ungültiges
// Zeichen eingegeben" in `bar`, or beside the field when there is no bar. A text set by the
// program is taken as it is.
void KeepStorableText(QLineEdit* edit, QStatusBar* bar = nullptr);
