// The speech and audio player windows as the program reaches them: the settings window's speech
// button, the end of a run that frees the speech window, and the main window's player entry.
#include <QAction>
#include <QPushButton>

#include "ShellFixture.h"
#include "shell/Einstell.h"
#include "shell/ProgramMain.h"
#include "view/AudioPlayer.h"
#include "view/MediaWindows.h"
#include "view/SpeechDef.h"

namespace {

using MediaWindows = ShellTest;

TEST_F(MediaWindows, SpeechButtonShowsTheOneSpeechWindowUntilTheRunEnds) {
    TMediaWindows& media = *ProgramMedia();
    EinstellF->show();
    EinstellF->Allgemein->DefSpeechBtn->click();
    ASSERT_NE(media.SpeechIfOpen(), nullptr);
    EXPECT_TRUE(media.SpeechIfOpen()->isVisible());
    EXPECT_EQ(media.SpeechIfOpen()->parentWidget(), EinstellF);
    TSpeechDefF* first = media.SpeechIfOpen();
    EinstellF->Allgemein->DefSpeechBtn->click();
    EXPECT_EQ(media.SpeechIfOpen(), first);
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    // The end of a run frees it, storing what it holds.
    media.SpeechIfOpen()->VolumeTB->setValue(55);
    MainF->RunStateChanged(TRunChange::Ending);
    EXPECT_EQ(media.SpeechIfOpen(), nullptr);
    EXPECT_EQ(SpeechData.VOLUME, 55);
}

TEST_F(MediaWindows, PlayerEntryMakesThePlayerOnceAndClosingTheProgramFreesIt) {
    TMediaWindows& media = *ProgramMedia();
    MainF->AudioPlayerMn->trigger();
    ASSERT_NE(media.PlayerIfOpen(), nullptr);
    EXPECT_TRUE(media.PlayerIfOpen()->isVisible());
    TAudioPlayerF* first = media.PlayerIfOpen();
    MainF->AudioPlayerMn->trigger();
    EXPECT_EQ(media.PlayerIfOpen(), first);
    MainWindows().CloseAudioPlayer();
    EXPECT_EQ(media.PlayerIfOpen(), nullptr);
}

}  // namespace
