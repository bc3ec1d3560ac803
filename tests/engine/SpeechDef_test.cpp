// The speech output: the respelling of "*" texts as a table, and the real libespeak-ng voice
// synthesising into a buffer that sox measures as a WAV file.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "engine/SpeechDef.h"

namespace {

// Each case compares the whole spelled-out string, spaces included, so a change in spacing fails
// as much as a change in a word.
TEST(SpeechText, NumbersInWords) {
    const struct {
        const char* number;
        const char* words;
    } cases[] = {
        {"12", "zzweulf "},
        {"3,5", " drey  koma  fuenfff  "},
        {"123456", " ayns  zwai  drey  feeer  fuenfff  zacs  "},
        {"7", " zeeben  "},
        {"10", "zzehn "},
        {"17", "zeebtzzehehnn "},
        {"14", "feeer tzzehehnn "},
        {"21", "ayn uhntt  zvahnntzzeeg "},
        {"45", "fuennfff uhntt feeer szeek "},
        {"30", "drey szeek "},
        {"305", "drey hoonderd fuennfff "},
        {"2024", "zwai tauzend feeer uhntt  zvahnntzzeeg "},
        {"1999,9", "ayn tauzend neun hoonderd neun uhntt neun szeek koma  neunn  "},
        {"4,", " feeer  koma  "},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberToWords(c.number), c.words) << c.number;
}

// Only a text whose first character is "*" is respelled, with the star dropped: "*" alone gives an
// empty text, while "2 * 3" has its star later and comes back unchanged.
TEST(SpeechText, OnlyStarredTextsAreRespelled) {
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        {"Licht ist an", "Licht ist an"},
        {"", ""},
        {"*", ""},
        {"*Tee", "dteheh"},
        {"*12 Uhr", "zzweulf  oohr"},
        {"*3,5", " drey  koma  fuenfff  "},
        {"2 * 3", "2 * 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(PhoneticText(c.text), c.spoken) << c.text;
}

// The sox statistics of a WAV file: its length in seconds and its RMS amplitude.
struct SoundStats {
    double seconds = 0;
    double rms = 0;
};

// sox writes its "stat" report to standard error, so that channel is parsed; a label it cannot
// find yields -1, which fails the later greater-than checks rather than passing them.
SoundStats measure(const QString& wav) {
    QProcess sox;
    sox.start("sox", {wav, "-n", "stat"});
    EXPECT_TRUE(sox.waitForFinished(30000));
    const QString report = QString::fromLocal8Bit(sox.readAllStandardError());
    SoundStats stats;
    const auto value = [&](const char* label) {
        const auto m = QRegularExpression(QString(label) + R"(:\s+([-0-9.e]+))").match(report);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    stats.seconds = value(R"(Length \(seconds\))");
    stats.rms = value(R"(RMS\s+amplitude)");
    return stats;
}

// Builds the 44-byte header of a mono 16-bit PCM WAV around the samples, every field
// little-endian; the RIFF size is 36 plus the data size.
QByteArray waveFile(const QByteArray& pcm, int rate) {
    QByteArray wav;
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](uint16_t v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    // Format 1 (PCM), then 1 channel.
    u16(1);
    u16(1);
    u32(rate);
    // Byte rate is rate × 2 for one 16-bit channel, e.g. 22050 Hz gives 44100 bytes per second;
    // block size 2, 16 bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(pcm.size());
    return wav + pcm;
}

TEST(SpeechVoice, GermanFirstAndSpeechOfPlausibleLength) {
    TSpeechVoice voice;
    ASSERT_FALSE(voice.Voices().empty());
    EXPECT_TRUE(voice.Voices().front().Language.startsWith("de")) << "the default voice";
    voice.SetVoice(voice.Voices().front());
    QTemporaryDir dir;
    const QString path = dir.filePath("licht.wav");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(voice.Synthesize("Licht ist eingeschaltet"), voice.SampleRate()));
    }
    const SoundStats normal = measure(path);
    EXPECT_GT(normal.rms, 0.02) << "not silent";
    EXPECT_GT(normal.seconds, 0.8);
    EXPECT_LT(normal.seconds, 4.0);

    // The rate bar's ends make the same text clearly faster and slower.
    const auto lengthAt = [&](int rate) {
        voice.SetRate(rate);
        return voice.Synthesize("Licht ist eingeschaltet").size();
    };
    // Lengths are byte counts of the synthesized samples, so the fastest rate must give less than
    // half the samples of the slowest.
    const auto fast = lengthAt(10), slow = lengthAt(-10);
    EXPECT_LT(fast * 2, slow);
    // Volume 0 is silence, whatever the text.
    voice.SetRate(0);
    voice.SetVolume(0);
    const QByteArray quiet = voice.Synthesize("Licht");
    int peak = 0;
    // Samples are read as little-endian signed 16-bit pairs; an odd trailing byte is skipped, and
    // a peak below 50 out of 32767 counts as silence.
    for (qsizetype i = 0; i + 1 < quiet.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(
                                  static_cast<int16_t>((static_cast<uint8_t>(quiet[i + 1]) << 8) |
                                                       static_cast<uint8_t>(quiet[i])))));
    EXPECT_LT(peak, 50);
}

TEST(SpeechVoice, ValuesOutsideTheBarsAreTakenToTheirEnds) {
    TSpeechVoice voice;
    // 250 and -99 lie beyond the bars and must come back as 100 and -10.
    voice.SetVolume(250);
    voice.SetRate(-99);
    EXPECT_EQ(voice.Volume(), 100);
    EXPECT_EQ(voice.Rate(), -10);
}

}  // namespace
