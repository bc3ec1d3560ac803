// The speech output without its window: the respelling that makes German texts marked with "*"
// sound right, and the voice of libespeak-ng that speaks them. The voice synthesises into a
// buffer and plays it through the program's audio output, so a macro never waits for it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The text as the voice is to speak it: unchanged unless it begins with "*", otherwise the rest
// respelled (letters, then every number in words).
QString PhoneticText(const QString& text);
// A number text of digits with an optional decimal "," in the respelled words; "Fala" on failure.
QString NumberToWords(const QString& number);
// The respelled word of the digit 1 to 9; the empty text for 0 and anything else.
QString DigitWord(QChar digit);

// One voice the engine offers, with the attributes the settings window lists.
struct TVoiceToken {
    QString Description;  // shown in the voice list
    QString Name;
    QString Vendor;
    QString Age;
    QString Gender;
    QString Language;
    QByteArray Identifier;  // what the engine selects the voice by
};

class QAudioSink;
class TPcmQueue;

// The speech engine: libespeak-ng for the sound, Qt Multimedia for the output. The voices list
// German voices first, so that the first voice, the default, speaks German.
class TSpeechVoice {
public:
    // Throws std::runtime_error when the engine or its voice data cannot be set up.
    TSpeechVoice();
    ~TSpeechVoice();
    TSpeechVoice(const TSpeechVoice&) = delete;
    TSpeechVoice& operator=(const TSpeechVoice&) = delete;

    const std::vector<TVoiceToken>& Voices() const { return voices_; }
    // Throws when the engine refuses the voice.
    void SetVoice(const TVoiceToken& voice);
    // Volume 0 to 100 and rate -10 to 10, as the settings store them; values outside are taken to
    // the nearest end.
    int Volume() const { return volume_; }
    void SetVolume(int volume);
    int Rate() const { return rate_; }
    void SetRate(int rate);

    // 16-bit mono samples of the text at `SampleRate`, synthesised at once.
    QByteArray Synthesize(const QString& text);
    int SampleRate() const { return sampleRate_; }
    // Synthesises the text and queues it behind what is still being spoken; returns at once.
    void Speak(const QString& text);

private:
    std::vector<TVoiceToken> voices_;
    int volume_ = 100;
    int rate_ = 0;
    int sampleRate_ = 22050;
    std::unique_ptr<TPcmQueue> queue_;
    std::unique_ptr<QAudioSink> sink_;
};
