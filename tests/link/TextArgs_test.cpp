// What the link layer logs about a module of the project: a "%1", "%2" ... in the module's name
// is shown as it stands, never taken for a place of the line's own numbers.
#include <gtest/gtest.h>

#include "link/CommCon.h"
#include "link/CommK8055.h"
#include "link/LinkReset.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"

namespace {

// A board module on an address no board can have is passed over at the run's start, by name.
TEST(TextArgsK8055, ABoardOnAnImpossibleAddressIsNamedAsItIs) {
    for (const char* name : {"Keller%2", "%1", "Platine %2 oben"}) {
        SCOPED_TRACE(name);
        ResetModelGlobals();
        ResetLinkGlobals();
        ClearMessages();
        {
            TCommConF comm;
            TCommK8055F boards(comm);
            PPSModul m = CreateModule();
            m->MName = QString::fromUtf8(name);
            m->MID = DeviceCode::UsbBoard;
            m->MAdr.Bytes[0] = 7;
            ModuleList.AddObject(m->MName, m);
            EXPECT_FALSE(boards.OpenK8055Boards());
            EXPECT_TRUE(
                MessageLines().join('\n').contains(" K8055: Modul " + QString::fromUtf8(name) +
                                                   " mit Adresse 7 ignoriert (erlaubt 0 bis 3)"))
                << MessageLines().join('\n').toStdString();
        }
        ResetLinkGlobals();
        ResetModelGlobals();
    }
}

}  // namespace
