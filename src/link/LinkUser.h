// What the transport tells the user and asks of the windows above it: boxes, the self-closing
// message window, beeps, the busy cursor and the cancel button of the countdown window.
#pragma once

#include <QString>
#include <memory>

// Beeps and error boxes go to the program's user port; the windows above the link layer install
// an override for the rest (the message window, the cursor, the countdown's cancel button), whose
// defaults do nothing, so that the transport runs in tests and tools without a window. Called on
// the GUI thread only.
class TLinkUser {
public:
    virtual ~TLinkUser() = default;
    virtual void Beep(unsigned kind);
    // A modal error box with OK.
    virtual void ErrorBox(const QString& text);
    // The self-closing message window: no OK button, closing after `ticks` of 100 ms. The
    // transport logs the line itself when the message is to be logged.
    virtual void ShowMessage(const QString& text, int ticks) {}
    // The hourglass while a unit request waits.
    virtual void BusyCursor(bool on) {}
    // The program-wide cancel request of the countdown window: cleared before a probe, read
    // between its steps.
    virtual void ClearCancelRequest() {}
    virtual bool CancelRequested() { return false; }
};

// Installs the user side (nullptr: the silent default). The transport does not own it.
void SetLinkUser(TLinkUser* user);
TLinkUser& LinkUser();
