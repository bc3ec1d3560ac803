// The speech and audio player windows as the program reaches them: the settings window's speech
// button, the end of a run that frees the speech window, and the main window's player entry.
#include <QAction>
#include <QPushButton>

#include "ShellFixture.h"
#include "shell/Einstell.h"
#include "view/AudioPlayer.h"
#include "view/SpeechDef.h"

namespace {

using MediaWindows = ShellTest;

TEST_F(MediaWindows, SpeechButtonShowsTheOneSpeechWindowUntilTheRunEnds) {
    EinstellF->show();
    EinstellF->Allgemein->DefSpeechBtn->click();
    ASSERT_NE(SpeechDefF, nullptr);
    EXPECT_TRUE(SpeechDefF->isVisible());
    EXPECT_EQ(SpeechDefF->parentWidget(), EinstellF);
    TSpeechDefF* first = SpeechDefF;
    EinstellF->Allgemein->DefSpeechBtn->click();
    EXPECT_EQ(SpeechDefF, first);
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    // The end of a run frees it, storing what it holds.
    SpeechDefF->VolumeTB->setValue(55);
    MainF->RunStateChanged(TRunChange::Ending);
    EXPECT_EQ(SpeechDefF, nullptr);
    EXPECT_FALSE(SpeechDefCreated);
    EXPECT_EQ(SpeechData.VOLUME, 55);
}

TEST_F(MediaWindows, PlayerEntryMakesThePlayerOnceAndClosingTheProgramFreesIt) {
    MainF->AudioPlayerMn->trigger();
    ASSERT_NE(AudioPlayerF, nullptr);
    EXPECT_TRUE(AudioPlayerF->isVisible());
    TAudioPlayerF* first = AudioPlayerF;
    MainF->AudioPlayerMn->trigger();
    EXPECT_EQ(AudioPlayerF, first);
    MainWindows().CloseAudioPlayer();
    EXPECT_EQ(AudioPlayerF, nullptr);
}

}  // namespace
