// The windows behind the transport's user calls: the error box, the self-closing message window,
// the beeper, the busy cursor and the cancel button of the countdown window.
#pragma once

#include "link/LinkUser.h"

class TLinkUserWindows : public TLinkUser {
public:
    void Beep(unsigned kind) override;
    void ErrorBox(const QString& text) override;
    void ShowMessage(const QString& text, int ticks) override;
    void BusyCursor(bool on) override;
    void ClearCancelRequest() override;
    bool CancelRequested() override;
};
