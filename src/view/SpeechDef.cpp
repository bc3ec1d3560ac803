// TSpeechDefF, the speech settings window: voice list and attributes, volume and rate bars, the
// test text.
#include "view/SpeechDef.h"
#include "view/FormParts.h"
#include "view/Named.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/MsgLog.h"
#include "model/Settings.h"

// voice_ is made before any widget, so an exception from the speech engine leaves the constructor
// before anything is laid out or read from the settings.
TSpeechDefF::TSpeechDefF(QWidget* owner) : QDialog(owner) {
    // 1. The voice first: without it there is no window.
    voice_ = std::make_unique<TSpeechVoice>();
    setObjectName(QStringLiteral("SpeechDefF"));
    setWindowTitle(QStringLiteral("Definition Sprachausgabe"));
    SpeakerCB = named(new QComboBox(this), "SpeakerCB");
    AktSpeakerLB = named(new QListWidget(this), "AktSpeakerLB");
    AktSpeakerLB->setMinimumHeight(100);
    VolumeTB = named(new QSlider(Qt::Horizontal, this), "VolumeTB");
    VolumeTB->setRange(0, 100);
    VolumeTB->setTickInterval(10);
    VolumeTB->setTickPosition(QSlider::TicksBelow);
    RateTB = named(new QSlider(Qt::Horizontal, this), "RateTB");
    // The rate bar runs from -10 to 10 in steps of one. The volume bar above runs from 0 to 100,
    // with a tick every ten.
    RateTB->setRange(-10, 10);
    RateTB->setTickInterval(1);
    RateTB->setTickPosition(QSlider::TicksBelow);
    ExampleEdt =
        named(new QLineEdit(QStringLiteral("Licht ist eingeschaltet"), this), "ExampleEdt");
    TstSpeechBtn =
        named(new QPushButton(QStringLiteral("Teste Sprachausgabe"), this), "TstSpeechBtn");
    CloseBtn = named(new QPushButton(QStringLiteral("Schließen"), this), "CloseBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Aktuelle Stimme"), this), 0, 0);
    grid->addWidget(SpeakerCB, 0, 1);
    grid->addWidget(AktSpeakerLB, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lautstärke"), this), 2, 0);
    grid->addWidget(VolumeTB, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Geschwindigkeit"), this), 3, 0);
    grid->addWidget(RateTB, 3, 1);
    grid->addWidget(ExampleEdt, 4, 0, 1, 2);
    Stack(new QVBoxLayout(this),
          {grid, Stack(new QHBoxLayout, {TstSpeechBtn, TPart::Room(), CloseBtn})});

    // 2. Every voice by its description.
    for (const TVoiceToken& v : voice_->Voices()) SpeakerCB->addItem(v.Description);
    // 3. The stored voice when it names one, otherwise the first.
    const int stored = SpeechData.SPKIDX;
    // A stored index outside the list, such as -1 or 5 with three voices, falls back to the first
    // voice. With no voices at all the combo box stays without a current entry (-1).
    SpeakerCB->setCurrentIndex(stored >= 0 && stored < SpeakerCB->count() ? stored : 0);
    // This is called directly because the change signal is connected only further down. It sets
    // the voice, fills the attribute list and stores SPKIDX for the starting choice.
    SpeakerCBChange();
    // 4. Volume and rate from the settings; the bars show what the voice took.
    voice_->SetVolume(SpeechData.VOLUME);
    voice_->SetRate(SpeechData.RATE);
    VolumeTB->setValue(voice_->Volume());
    RateTB->setValue(voice_->Rate());

    connect(SpeakerCB, &QComboBox::currentIndexChanged, this, &TSpeechDefF::SpeakerCBChange);
    connect(VolumeTB, &QSlider::valueChanged, this, [this](int v) { voice_->SetVolume(v); });
    connect(RateTB, &QSlider::valueChanged, this, [this](int v) { voice_->SetRate(v); });
    connect(TstSpeechBtn, &QPushButton::clicked, this, &TSpeechDefF::TstSpeechBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Volume and rate reach SpeechData only here, narrowed to int16_t. The voice index was already
// written by each SpeakerCBChange.
TSpeechDefF::~TSpeechDefF() {
    SpeechData.VOLUME = static_cast<int16_t>(voice_->Volume());
    SpeechData.RATE = static_cast<int16_t>(voice_->Rate());
}

void TSpeechDefF::SpeakerCBChange() {
    // The list is cleared first, so an index with no voice leaves it empty and changes neither the
    // voice nor SPKIDX.
    AktSpeakerLB->clear();
    const int index = SpeakerCB->currentIndex();
    if (index < 0 || index >= static_cast<int>(voice_->Voices().size())) return;
    const TVoiceToken& token = voice_->Voices()[static_cast<size_t>(index)];
    voice_->SetVoice(token);
    // SPKIDX follows every valid change at once, without waiting for the window to close.
    SpeechData.SPKIDX = static_cast<int16_t>(index);
    AktSpeakerLB->addItem(QStringLiteral("Name: %1").arg(token.Name));
    AktSpeakerLB->addItem(QStringLiteral("Hersteller: %1").arg(token.Vendor));
    AktSpeakerLB->addItem(QStringLiteral("Alter: %1").arg(token.Age));
    AktSpeakerLB->addItem(QStringLiteral("Geschlecht: %1").arg(token.Gender));
    AktSpeakerLB->addItem(QStringLiteral("Sprache: %1").arg(token.Language));
}

void TSpeechDefF::TstSpeechBtnClick() {
    Speak(ExampleEdt->text());
}

// Every text goes through PhoneticText before the voice gets it, both the test text and the speech
// statement's texts.
void TSpeechDefF::Speak(const QString& text) {
    voice_->Speak(PhoneticText(text));
}
