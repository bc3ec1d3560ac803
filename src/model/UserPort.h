// The user port: the one way code below the shell reaches the user. It asks a question, shows an
// error or information box, asks for a text, lets the user choose a file, sets the status text,
// beeps, opens a help topic, shows the self-closing message window, the busy cursor, and keeps the
// cancel request of the countdown window. The shell installs the real windows at start; tests
// install a scripted port. Callers use the free functions below, never the port object itself.
//
// Threads: only the GUI thread ever reaches the installed port, so no window is built elsewhere.
// From any other thread a box, a status text, a beep, a help topic, a self-closing message, the
// busy cursor or the clearing of the cancel request is handed to the GUI thread (queued) and the
// call returns at once; the cancel request reads as not made. A question cannot wait for the GUI
// thread without risking a deadlock (that thread may be waiting for the caller), so off the GUI
// thread it is not asked: it returns its refusing answer at once (Cancel, or No for Yes/No), a text
// input returns false and a file choice the empty text. A thread that needs the user's answer hands
// its work to the GUI thread first.
//
// With no port installed (a tool or benchmark without windows) boxes answer OK, questions refuse,
// no cancel is requested and everything else does nothing.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxIcon { Information, Warning, Error, Question };
// Answers, numbered as the classic message box results.
enum BoxAnswer : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

// Sound kinds as the controls name them (the classic message-beep codes).
constexpr unsigned kBeepDefault = 0;
constexpr unsigned kBeepHand = 16;         // the error sound: refused input, a failed device
constexpr unsigned kBeepExclamation = 48;  // a watched object changed

struct TBoxRequest {
    QString text;
    QString caption;  // the program's name when the caller gives none
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::Information;
};

// The program's text input. Kinds: 1 letters and digits (32 characters), 2 an object name (32),
// 3 letters, digits and umlauts (up to maxLen), 5 a name with "-" and "_" (up to maxLen); other
// kinds go to the input dialog as they are.
struct TTextRequest {
    QString caption;
    QString prompt;
    QString value;  // the text the field starts with
    int kind = 0;
    int maxLen = 0;
    // The kind of name asked for ("Modulname"), which the field's refusals name; empty for a
    // text that is no name.
    QString nameKind;
};

struct TFileRequest {
    // The save dialog (which never asks about overwriting: the caller asks in the program's own
    // words), or else the open dialog of an existing file.
    bool save = false;
    QString folder;         // where the dialog opens
    QString filter;         // "Projektdateien (*.SPG *.spg)"
    QString proposed;       // the file proposed (save), with its folder
    QString defaultSuffix;  // appended to a name typed without one
};

class TUserPort {
public:
    virtual ~TUserPort() = default;
    // A modal box; the button chosen (a BoxAnswer).
    virtual int Box(const TBoxRequest& request) = 0;
    // The text typed, or no value for Cancel.
    virtual std::optional<QString> Text(const TTextRequest& request) = 0;
    // The file chosen, or the empty text for Cancel.
    virtual QString File(const TFileRequest& request) = 0;
    // The main window's status line.
    virtual void StatusText(const QString& text) = 0;
    virtual void Beep(unsigned kind) = 0;
    // Hands a help address (file and jump) to the desktop's viewer.
    virtual void Help(const QUrl& address) = 0;
    // What only the program's windows show; a port without them ignores it.
    // The self-closing message window: no OK button, closing after `ticks` of 100 ms.
    virtual void TimedMessage(const QString& text, int ticks) {}
    // The hourglass while the caller waits for a device.
    virtual void BusyCursor(bool on) {}
    // The program-wide cancel request of the countdown window's cancel button.
    virtual void ClearCancel() {}
    virtual bool CancelPressed() { return false; }
};

// The port that the calls below reach; null uninstalls. The caller keeps ownership.
void InstallUserPort(TUserPort* port);
// True on the thread that may build windows (or when no application object exists).
bool OnGuiThread();

// The box; its answer (see the threads rule above for calls off the GUI thread).
int AskUser(const QString& text, const QString& caption = QString(),
            BoxButtons buttons = BoxButtons::Ok, BoxIcon icon = BoxIcon::Information);
int AskUser(const TBoxRequest& request);
// A plain error box ("Fehler").
void ShowErrorBox(const QString& text);
// An information box with OK.
void ShowInfoBox(const QString& text, const QString& caption = QString());
// A question with Yes and No; true for Yes.
bool ConfirmYesNo(const QString& text, const QString& caption = QString());
// The text input. On OK `value` is the typed text without trailing blanks and the result true;
// otherwise `value` is empty and the result false.
bool AskUserText(const QString& caption, const QString& prompt, QString& value, int kind,
                 int maxLen, const QString& nameKind = QString());
// The file dialog; the chosen file or the empty text.
QString ChooseFile(const TFileRequest& request);
void SetStatusText(const QString& text);
// The program's one beeper.
void MessageBeep(unsigned kind);
void OpenHelpAddress(const QUrl& address);
// The self-closing message window. The caller logs the line itself when it is to be logged.
void ShowTimedMessage(const QString& text, int ticks);
void SetBusyCursor(bool on);
// Cleared before a search that the user may cancel, read between its steps.
void ClearCancelRequest();
bool CancelRequested();
