// The one place where the transport reaches the user: an installable interface with a silent
// default, so that nothing in the link layer needs a window.
#include "link/LinkUser.h"

namespace {
TLinkUser silentUser;
TLinkUser* installed = nullptr;
}  // namespace

void SetLinkUser(TLinkUser* user) {
    installed = user;
}

TLinkUser& LinkUser() {
    return installed ? *installed : silentUser;
}
