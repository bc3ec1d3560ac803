// The view layer's program-wide windows and their one reset.
#include "view/ViewGlobals.h"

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
