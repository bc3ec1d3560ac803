// The view layer's program-wide windows and their one reset.
#include "view/ViewGlobals.h"

#include "model/Globals.h"
#include "view/AudioPlayer.h"
#include "view/Intrun.h"
#include "view/MsgList.h"
#include "view/SpeechDef.h"

QWidget* MainWindow = nullptr;

void ResetViewGlobals() {
    MainWindow = nullptr;
    FreeMessageForms();
    FreeSpeechDefF();
    FreeAudioPlayerF();
    delete IntRunF;
    IntRunF = nullptr;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_view_state;
const bool arvent_view_state = RegisterLayerReset(TStateLayer::View, &ResetViewGlobals);
