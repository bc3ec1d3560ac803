// TSpeechDefF: the window "Definition Sprachausgabe". It holds the voice for its lifetime, lets
// the user choose voice, volume and rate and try them, and speaks the texts of the speech
// statement. One instance, made on first use and freed at the end of a run by its owner,
// TMediaWindows.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "engine/SpeechDef.h"
#include "view/ViewGlobals.h"

class TSpeechDefF : public QDialog {
    Q_OBJECT
public:
    // Throws std::runtime_error when the speech engine cannot be set up.
    explicit TSpeechDefF(QWidget* owner = nullptr);
    ~TSpeechDefF() override;

    // Speaks the text (respelled when it begins with "*") without waiting for it.
    void Speak(const QString& text);
    TSpeechVoice& Voice() { return *voice_; }

    QComboBox* SpeakerCB;
    QListWidget* AktSpeakerLB;
    QSlider* VolumeTB;
    QSlider* RateTB;
    QLineEdit* ExampleEdt;
    QPushButton* TstSpeechBtn;
    QPushButton* CloseBtn;

    void SpeakerCBChange();
    void TstSpeechBtnClick();

private:
    std::unique_ptr<TSpeechVoice> voice_;
};
