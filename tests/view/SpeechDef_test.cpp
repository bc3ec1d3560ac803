// The speech settings window on the real libespeak-ng voices: what it shows, what it stores, and
// the speech statement's service that makes it on first use.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include "ScriptedUserPort.h"
#include "ViewTestReset.h"
#include "view/MediaServices.h"
#include "view/MediaWindows.h"
#include "view/SpeechDef.h"
#include "view/ViewGlobals.h"
#include "view/ViewReset.h"

namespace {

// Each test starts from the reset view state and puts the view globals back afterwards, because
// the tests write SpeechData and would otherwise see each other's values.
class SpeechWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        ResetViewGlobals();
    }
    void TearDown() override { ResetViewGlobals(); }
};

TEST_F(SpeechWindow, ShowsTheStoredChoiceAndTheVoiceAttributes) {
    // Set before the window is built, because the test expects the sliders to take these stored
    // values when the window is constructed.
    SpeechData.VOLUME = 70;
    SpeechData.RATE = -3;
    TSpeechDefF form;
    EXPECT_EQ(form.windowTitle(), "Definition Sprachausgabe");
    // More than one voice is needed so that index 2 exists in the next test.
    ASSERT_GT(form.SpeakerCB->count(), 1);
    EXPECT_EQ(form.SpeakerCB->currentIndex(), 0);
    EXPECT_TRUE(form.SpeakerCB->currentText().contains("(de"))
        << form.SpeakerCB->currentText().toStdString();
    // The voice's details in German, captions and values.
    ASSERT_EQ(form.AktSpeakerLB->count(), 5);
    EXPECT_TRUE(form.AktSpeakerLB->item(0)->text().startsWith("Name: "));
    EXPECT_EQ(form.AktSpeakerLB->item(1)->text(), "Hersteller: eSpeak NG");
    EXPECT_TRUE(QRegularExpression("^Alter: (erwachsen|\\d+)$")
                    .match(form.AktSpeakerLB->item(2)->text())
                    .hasMatch())
        << form.AktSpeakerLB->item(2)->text().toStdString();
    EXPECT_TRUE(QRegularExpression("^Geschlecht: (männlich|weiblich|neutral)$")
                    .match(form.AktSpeakerLB->item(3)->text())
                    .hasMatch())
        << form.AktSpeakerLB->item(3)->text().toStdString();
    EXPECT_TRUE(form.AktSpeakerLB->item(4)->text().startsWith("Sprache: de"));
    EXPECT_EQ(form.VolumeTB->value(), 70);
    EXPECT_EQ(form.VolumeTB->maximum(), 100);
    EXPECT_EQ(form.RateTB->value(), -3);
    EXPECT_EQ(form.RateTB->minimum(), -10);
    EXPECT_EQ(form.ExampleEdt->text(), "Licht ist eingeschaltet");
    EXPECT_EQ(form.TstSpeechBtn->text(), "Teste Sprachausgabe");
}

TEST_F(SpeechWindow, StoresVoiceAtOnceAndVolumeAndRateWhenFreed) {
    // An index past the end of the voice list is expected to fall back to the first voice, index
    // 0.
    SpeechData.SPKIDX = 30000;  // beyond the voices: the first one
    {
        TSpeechDefF form;
        EXPECT_EQ(form.SpeakerCB->currentIndex(), 0);
        // Changing the combo box is expected to write SPKIDX at once and refill the five detail
        // lines.
        form.SpeakerCB->setCurrentIndex(2);
        EXPECT_EQ(SpeechData.SPKIDX, 2);
        EXPECT_EQ(form.AktSpeakerLB->count(), 5);
        form.VolumeTB->setValue(40);
        form.RateTB->setValue(5);
        EXPECT_EQ(form.Voice().Volume(), 40);
        EXPECT_EQ(form.Voice().Rate(), 5);
        // Slider moves reach only the form's Voice(); SpeechData keeps its reset value of 100
        // while the form lives.
        EXPECT_EQ(SpeechData.VOLUME, 100);
    }
    // Leaving the block destroys the form, and only then are volume and rate stored.
    EXPECT_EQ(SpeechData.VOLUME, 40);
    EXPECT_EQ(SpeechData.RATE, 5);
}

TEST_F(SpeechWindow, TheStatementMakesTheWindowOnceAndSpeaksWithoutWaiting) {
    TMediaWindows media;
    TMediaServices services;
    services.Attach(&media);
    EXPECT_EQ(media.SpeechIfOpen(), nullptr);
    // The first Speak call creates the window, and the second call reuses that same window.
    ASSERT_TRUE(services.Speak("*12 Uhr"));
    ASSERT_NE(media.SpeechIfOpen(), nullptr);
    TSpeechDefF* first = media.SpeechIfOpen();
    ASSERT_TRUE(services.Speak("Licht ist aus"));
    EXPECT_EQ(media.SpeechIfOpen(), first);
    // The window speaks without ever being shown, so nothing waits on the user.
    EXPECT_FALSE(media.SpeechIfOpen()->isVisible());
    // The end of a run frees it; the next statement makes it again.
    media.CloseSpeech();
    EXPECT_EQ(media.SpeechIfOpen(), nullptr);
}

}  // namespace
