// What every module dialog shares (name check, LAN index, address warning, input reports)
// and the dispatch from the module selection's "Bearbeiten" to the dialog of the module's family.
#include "modules/ModuleDialogs.h"

#include <QComboBox>

#include "link/Frames.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ModuleEdit.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "view/ClockInpE.h"
#include "view/ExtInpEdt.h"
#include "view/ZBKSpezInp.h"

bool WarnAddressInUse(const TDeviceAddress& address, const PDevice& own) {
    QString owner;
    FindAddressOwner(address, LiveDeviceOf(own), owner);
    if (owner.isEmpty()) return false;
    AskUser(QString::fromUtf8(kAddressTakenText).arg(owner), QString(), BoxButtons::Ok,
            BoxIcon::Warning);
    return true;
}

QString ControlReportText(int message, int lParam) {
    if (lParam == 0) return {};
    switch (message) {
        case WM_ADDRINPUTCHECK:
            return QString::fromUtf8(kOnlyDigits1To4Text);
        case WM_TIMEINPUTCHECK:
            return QString::fromUtf8(kTimeCorrectedText);
        case WM_TEXTINPUTCHECK:
            return QString::fromUtf8(lParam == kInputTooLong ? kNameTooLongText
                                                             : kObjectNameCharsText);
        default:
            return {};
    }
}
