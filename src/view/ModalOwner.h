// The owner of a window the program opens: the window it is opened from. The window manager keeps
// an owned window above its owner (transient for it), so a modal window is never hidden behind the
// window it blocks.
#pragma once

class QDialog;
class QWidget;

// The window the user works in now: the topmost modal window, else the active window, else the
// program's main window (null while there is none).
QWidget* CurrentOwnerWindow();

// Shows a dialog that lives on between uses modally as a window of `owner` (null: of the window
// the user works in now) and afterwards gives it back to the parent it had. Returns the modal
// result.
int ExecOwnedBy(QDialog& dialog, QWidget* owner = nullptr);
