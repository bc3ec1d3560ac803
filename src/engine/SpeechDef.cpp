// The speech output below its window: the respelling of "*" texts, and the libespeak-ng voice that
// synthesises them into a queue played by Qt Multimedia's audio sink.
#include "engine/SpeechDef.h"

#include <espeak-ng/speak_lib.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// Respelling
// -----------------------------------------------------------------------------------------------

namespace {
// clang-format off
// Applied in this order, each on the result of the one before, letter case ignored.
constexpr const char* kRespellings[][2] = {
    {"t", "dt"},     {"a", "aah"},   {"ei", "ay"},   {"e", "eh"},   {"g", "gg"},
    {"ie", "ee"},    {"i", "ee"},    {"z", "ts"},    {"u", "oo"},   {"ss", "sz"},
    {"tsch", "ch"},  {"sch", "sh"},  {"w", "v"},     {"ag", "ack"}, {"aoo", "au"},
    {"eu", "oy"},    {"oe", "eu"},   {"ö", "eeu"},   {"ä", "eh"},   {"eh ", "eheh "},
    {"-", "meenoz "},
};
// The words of the digits 0 to 9 where a number is read digit by digit.
constexpr const char* kDigitNames[] = {"nool  ", "ayns  ", "zwai  ", "drey  ", "feeer  ",
                                       "fuenfff  ", "zacs  ", "zeeben  ", "aactt  ", "neunn  "};
// Index 0 is empty, so a zero digit inside a compound number adds no word; the digit-by-digit
// reading uses kDigitNames instead.
constexpr const char* kDigitWords[] = {"", "ayn", "zwai", "drey", "feeer", "fuennfff", "zacs",
                                       "zeeben", "aactt", "neun"};
// clang-format on

// The tens and units of a number below 100 given as two digits.
QString TwoDigitWords(QChar first, QChar second) {
    // The tens digit 0 leaves only the unit word, and "00" gives the empty text.
    if (first == u'0') return DigitWord(second);  // 305 is "drey hoonderd fuennfff"
    const QString pair = QString(first) + second;
    if (pair == QLatin1String("10")) return QStringLiteral("zzehn");
    if (pair == QLatin1String("11")) return QStringLiteral("alf");
    if (pair == QLatin1String("12")) return QStringLiteral("zzweulf");
    if (pair == QLatin1String("17")) return QStringLiteral("zeebtzzehehnn");
    // The remaining teens join the unit to the teen ending: "13" gives "drey tzzehehnn".
    if (first == u'1') return DigitWord(second) + QStringLiteral(" tzzehehnn");
    QString words;
    // The unit comes before the tens with "uhntt": "34" gives "feeer uhntt drey szeek", and "20"
    // gives only " zvahnntzzeeg".
    if (second != u'0') words = DigitWord(second) + QStringLiteral(" uhntt ");
    if (first == u'2') return words + QStringLiteral(" zvahnntzzeeg");
    return words + DigitWord(first) + QStringLiteral(" szeek");
}
}  // namespace

QString DigitWord(QChar digit) {
    if (digit < u'0' || digit > u'9') return {};
    return QString::fromLatin1(kDigitWords[digit.unicode() - u'0']);
}

// Only the part before the first comma is read as a whole number; the comma and everything after
// it are spelled character by character.
QString NumberToWords(const QString& number) {
    const qsizetype comma = number.indexOf(u',');
    QString digits = comma < 0 ? number : number.left(comma);
    QString rest = comma < 0 ? QString() : number.mid(comma);
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 0x7F) return QStringLiteral("Fala");
    QString words;
    // More than four digits are not read as a number: "12345" is spelled digit by digit.
    if (digits.size() > 4) {
        rest = digits + rest;
    } else {
        // A leading 0 of the thousands or hundreds says nothing: 2024 has no hundreds.
        if (digits.size() == 4) {
            // With "2024", "zwai tauzend " is added and "024" stays; the 0 hundreds adds nothing,
            // and "24" goes to TwoDigitWords.
            if (digits[0] != u'0') words += DigitWord(digits[0]) + QStringLiteral(" tauzend ");
            digits.remove(0, 1);
        }
        if (digits.size() == 3) {
            if (digits[0] != u'0') words += DigitWord(digits[0]) + QStringLiteral(" hoonderd ");
            digits.remove(0, 1);
        }
        // A single digit left over, as in "7" or "2005", is spelled through kDigitNames together
        // with the fraction.
        if (digits.size() == 1)
            rest = digits + rest;
        else if (digits.size() == 2)
            words += TwoDigitWords(digits[0], digits[1]);
    }
    QString spelled;
    // Characters that are neither a comma nor a digit are copied unchanged.
    for (QChar c : rest) {
        if (c == u',')
            spelled += QStringLiteral("koma  ");
        else if (c >= u'0' && c <= u'9')
            spelled += QString::fromLatin1(kDigitNames[c.unicode() - u'0']);
        else
            spelled += c;
    }
    // The space always separates the two parts, so "3,5" gives " drey  koma  fuenfff  ".
    return words + u' ' + spelled;
}

QString PhoneticText(const QString& text) {
    if (!text.startsWith(u'*')) return text;
    QString out = text.mid(1);
    // Later rules also match what earlier rules produced, such as the "ts" that "z" becomes, so
    // changing the order changes the result.
    for (const auto& [from, to] : kRespellings)
        out.replace(QString::fromUtf8(from), QString::fromUtf8(to), Qt::CaseInsensitive);
    qsizetype pos = 0;
    // A run is ASCII digits followed by any digits and commas, and it starts only at a digit.
    while (pos < out.size()) {
        if (!out[pos].isDigit() || out[pos].unicode() > 0x7F) {
            ++pos;
            continue;
        }
        qsizetype end = pos;
        while (end < out.size() &&
               ((out[end].isDigit() && out[end].unicode() <= 0x7F) || out[end] == u','))
            ++end;
        // No digit is left before the scan position, so the first occurrence is this one.
        const QString words = NumberToWords(out.mid(pos, end - pos));
        out.replace(out.mid(pos, end - pos), words, Qt::CaseInsensitive);
        // Skipping the inserted words keeps them from being scanned again.
        pos += words.size();
    }
    return out;
}

// The voice
// -----------------------------------------------------------------------------------------------

// The sound waiting for the audio device: the sink pulls from it, Speak appends to it.
class TPcmQueue : public QIODevice {
public:
    // The queue is opened at construction because the sink reads from it without opening it.
    TPcmQueue() { open(QIODevice::ReadOnly); }
    void Append(const QByteArray& pcm) { data_.append(pcm); }
    // Pending counts the bytes that have been appended but not yet read.
    qint64 Pending() const { return data_.size() - read_; }
    // The base class's own buffered count is added, as QIODevice expects from an override.
    qint64 bytesAvailable() const override { return Pending() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    // A read returns 0 while nothing is pending.
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min(max, Pending());
        std::copy_n(data_.constData() + read_, n, out);
        read_ += n;
        // Once everything has been read, the buffer is emptied and the offset reset, so the buffer
        // does not keep growing while speech continues.
        if (read_ == data_.size()) {
            data_.clear();
            read_ = 0;
        }
        return n;
    }
    // The queue cannot be written through QIODevice; sound only enters through Append.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    // read_ is the offset of the first unread byte in data_.
    qint64 read_ = 0;
};

namespace {
// libespeak-ng is one engine per process: it is set up at the first voice and kept.
int engineSampleRate = 0;
// synthTarget is set only while Synthesize runs; at any other time the callback drops the samples
// it receives.
QByteArray* synthTarget = nullptr;

// The samples are 16-bit, so count samples take count times 2 bytes. Returning 0 lets the engine
// continue synthesising.
int collectSamples(short* samples, int count, espeak_EVENT*) {
    if (synthTarget && samples && count > 0)
        synthTarget->append(reinterpret_cast<const char*>(samples),
                            static_cast<qsizetype>(count) * 2);
    return 0;
}

QString voiceGender(unsigned char gender) {
    switch (gender) {
        case 1:
            return QStringLiteral("männlich");
        case 2:
            return QStringLiteral("weiblich");
        default:
            return QStringLiteral("neutral");
    }
}

// The engine's words per minute for the settings' rate -10 ... 10: a third of the normal speed
// to three times it, as the classic voice scale runs, within what the engine accepts.
int wordsPerMinute(int rate) {
    // The rate is an exponent of 3 scaled by a tenth: -10 gives a third of the normal rate, 0 the
    // normal rate, 5 about 1.73 times it, and 10 three times it. The result is rounded and clamped
    // to the engine's limits.
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, rate / 10.0);
    return std::clamp(static_cast<int>(std::lround(wpm)), static_cast<int>(espeakRATE_MINIMUM),
                      static_cast<int>(espeakRATE_MAXIMUM));
}
}  // namespace

TSpeechVoice::TSpeechVoice() : queue_(std::make_unique<TPcmQueue>()) {
    // A failed start resets the rate to 0 before throwing, so the next voice tries again.
    if (engineSampleRate <= 0) {
        engineSampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (engineSampleRate <= 0) {
            engineSampleRate = 0;
            throw std::runtime_error("espeak-ng konnte nicht gestartet werden");
        }
        espeak_SetSynthCallback(&collectSamples);
    }
    sampleRate_ = engineSampleRate;
    // Within each group the voices keep the engine's order.
    std::vector<TVoiceToken> german, others;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        const espeak_VOICE& voice = **v;
        TVoiceToken token;
        token.Name = QString::fromUtf8(voice.name);
        token.Identifier = voice.identifier ? QByteArray(voice.identifier) : QByteArray(voice.name);
        token.Language =
            voice.languages && voice.languages[0] ? QString::fromUtf8(voice.languages + 1) : "";
        token.Description = token.Name + QStringLiteral(" (") + token.Language + u')';
        token.Vendor = QStringLiteral("eSpeak NG");
        // An age of 0 means the voice states none.
        token.Age = voice.age ? QString::number(voice.age) : QStringLiteral("erwachsen");
        token.Gender = voiceGender(voice.gender);
        const bool isGerman = token.Language == QLatin1String("de") ||
                              token.Language.startsWith(QLatin1String("de-"));
        (isGerman ? german : others).push_back(std::move(token));
    }
    voices_ = std::move(german);
    voices_.insert(voices_.end(), others.begin(), others.end());
    if (voices_.empty()) throw std::runtime_error("espeak-ng hat keine Stimmen");

    // The format matches what collectSamples receives: 16-bit mono at the engine's rate.
    QAudioFormat format;
    format.setSampleRate(sampleRate_);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
}

// sink_ is declared after queue_, so it is destroyed first and never reads from a deleted queue.
TSpeechVoice::~TSpeechVoice() {
    if (sink_) sink_->stop();
}

void TSpeechVoice::SetVoice(const TVoiceToken& voice) {
    // The identifier is tried first and the display name second.
    if (espeak_SetVoiceByName(voice.Identifier.constData()) != EE_OK &&
        espeak_SetVoiceByName(voice.Name.toUtf8().constData()) != EE_OK)
        throw std::runtime_error("Stimme nicht verfügbar: " + voice.Name.toStdString());
    // The stored volume and rate are applied again to the voice just chosen.
    SetVolume(volume_);
    SetRate(rate_);
}

void TSpeechVoice::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
    espeak_SetParameter(espeakVOLUME, volume_, 0);
}

void TSpeechVoice::SetRate(int rate) {
    rate_ = std::clamp(rate, -10, 10);
    espeak_SetParameter(espeakRATE, wordsPerMinute(rate_), 0);
}

// The synthesis is synchronous, so by the time the call returns, the callback has already filled
// pcm.
QByteArray TSpeechVoice::Synthesize(const QString& text) {
    QByteArray pcm;
    const QByteArray utf8 = text.toUtf8();
    synthTarget = &pcm;
    // The length includes the terminating zero byte.
    const espeak_ERROR result = espeak_Synth(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    // The pointer is cleared before the error check, so it never points at the local buffer once
    // this call ends.
    synthTarget = nullptr;
    if (result != EE_OK) throw std::runtime_error("Sprachausgabe fehlgeschlagen");
    return pcm;
}

void TSpeechVoice::Speak(const QString& text) {
    queue_->Append(Synthesize(text));
    // An active sink keeps pulling from the same queue, so the new sound follows what is still
    // pending; otherwise playback is started again on the queue.
    if (sink_->state() != QAudio::ActiveState) sink_->start(queue_.get());
}
