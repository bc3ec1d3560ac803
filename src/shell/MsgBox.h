// The one way the program asks the user something modally. Tests install an answerer so that
// every box can be read and answered without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace MsgBox {

enum Buttons { Ok = 1, OkCancel = 2, YesNo = 3, YesNoCancel = 4 };
enum Icon { IconInformation, IconWarning, IconError, IconQuestion };
// Answers, numbered as the classic message box results.
enum Result { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

struct Request {
    QString text;
    QString caption;
    Buttons buttons;
    Icon icon;
};

int Show(const QString& text, const QString& caption = QString(), Buttons buttons = Ok,
         Icon icon = IconInformation);
// A plain error box ("Fehler").
void Error(const QString& text);
// A question with Yes and No; true for Yes.
bool Confirm(const QString& text, const QString& caption = QString());

// Tests: every box goes to the answerer instead of the screen; it returns the button chosen.
void SetAnswerer(std::function<int(const Request&)> answerer);
void ResetAnswerer();
// The boxes shown since the last reset (kept while an answerer is installed).
const QList<Request>& Shown();

// A modal text query (the "Eingabe" dialog of the shell goes through this too).
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// True while a test answers the input queries (InputDialog then asks through InputQuery too).
bool HasInputAnswerer();
void SetInputAnswerer(std::function<bool(const QString& caption, const QString& prompt, QString&)>);

}  // namespace MsgBox
