// The one place where the transport reaches the user: an installable interface with a silent
// default, so that nothing in the link layer needs a window.
#include "link/LinkUser.h"

#include "model/UserPort.h"

namespace {
TLinkUser silentUser;
TLinkUser* installed = nullptr;
}  // namespace

void TLinkUser::Beep(unsigned kind) {
    MessageBeep(kind);
}

void TLinkUser::ErrorBox(const QString& text) {
    ShowErrorBox(text);
}

void SetLinkUser(TLinkUser* user) {
    installed = user;
}

TLinkUser& LinkUser() {
    return installed ? *installed : silentUser;
}
