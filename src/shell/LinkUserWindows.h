// The windows behind the transport's user calls that the user port has no call for: the
// self-closing message window, the busy cursor and the cancel button of the countdown window.
#pragma once

#include "link/LinkUser.h"

class TLinkUserWindows : public TLinkUser {
public:
    void ShowMessage(const QString& text, int ticks) override;
    void BusyCursor(bool on) override;
    void ClearCancelRequest() override;
    bool CancelRequested() override;
};
