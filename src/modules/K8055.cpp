// The K8055 board module dialog: name, board address shared by the 17 channel devices, the
// boards' input refresh interval, and the channel buttons into the object editor.
#include "modules/K8055.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "link/CommK8055.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleTexts.h"
#include "resources/BuiltinPictures.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/StorableText.h"

namespace {

constexpr char kAddressTwice[] =
    "Die Adresse wurde doppelt vergeben. Wollen Sie das Fenster trotzdem schliessen?";
// Bounds of the input refresh in tenths of a second; StoreData turns the value into milliseconds
// by multiplying by 100, so 3 gives 300 ms.
constexpr int kMinTicks = 1;
constexpr int kMaxTicks = 50;
constexpr TModuleDialogForm kK8055Form = {"K8055F", "K8055F", nullptr, true, false};

// button          caption
struct ChannelButton {
    const char* name;
    const char* caption;
};
// clang-format off
constexpr ChannelButton kChannelButtons[kK8055Channels] = {
    {"DO1Btn", "Output Digital 1"}, {"DO2Btn", "Output Digital 2"},
    {"DO3Btn", "Output Digital 3"}, {"DO4Btn", "Output Digital 4"},
    {"DO5Btn", "Output Digital 5"}, {"D06Btn", "Output Digital 6"},
    {"DO7Btn", "Output Digital 7"}, {"DO8Btn", "Output Digital 8"},
    {"AA1Btn", "Output DAC1/PWM1"}, {"AA2Btn", "Output DAC2/PWM2"},
    {"DI1Btn", "Input Digital 1"},  {"DI2Btn", "Input Digital 2"},
    {"DI3Btn", "Input Digital 3"},  {"DI4Btn", "Input Digital 4"},
    {"DI5Btn", "Input Digital 5"},
    {"AI1Btn", "Input Analog 1"},   {"AI2Btn", "Input Analog 2"},
};
// clang-format on

}  // namespace

void SetK8055BoardAddress(TPSModul& module, int address) {
    // Only the low byte is kept. It goes into the first address byte of the module and of every
    // live device, so all channels share the board address.
    const auto byte = static_cast<uint8_t>(address);
    module.MAdr.Bytes[0] = byte;
    for (const PDevice& d : module.Devices)
        if (d.Alive()) d->DAdr.Bytes[0] = byte;
}

QList<PPSModul> K8055AddressTwins(const TPSModul& module) {
    QList<PPSModul> twins;
    for (const auto& row : ModuleList) {
        const TPSModul* m = row.item.Get();
        // Excludes the module itself both by pointer and by live handle, and skips any module of
        // the same name. Only USB boards with an equal first address byte are counted.
        if (m && m != &module && !(row.item == LiveModuleOf(module)) &&
            m->MID == DeviceCode::UsbBoard && m->MName != module.MName &&
            m->MAdr.Bytes[0] == module.MAdr.Bytes[0])
            twins << row.item;
    }
    return twins;
}

TK8055F::TK8055F(QWidget* parent) : TModuleDialog(kK8055Form, parent) {
    ModNamEdt = new QLineEdit(this);
    ModNamEdt->setMaxLength(kModuleNameLength);
    KeepStorableText(ModNamEdt);
    ModNamEdt->setObjectName(QStringLiteral("ModNamEdt"));
    AdrCB = named(new QComboBox(this), "AdrCB");
    AdrCB->addItems(
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    K8055EinstPnl = namedPanel(this, "K8055EinstPnl");
    ATakt = named(new QSpinBox(K8055EinstPnl), "ATakt");
    ATakt->setRange(kMinTicks, kMaxTicks);
    // Replaced by the stored interval in FormShow.
    ATakt->setValue(3);
    Image1 = named(new TImage(this), "Image1");
    Image1->setMinimumSize(220, 160);
    Image1->SetCenter(true);
    Image1->SetStretch(true);
    Image1->SetProportional(true);
    Image1->SetPicture(BuiltinPicture(QStringLiteral("U_K8055")));

    auto* pnl = new QHBoxLayout(K8055EinstPnl);
    pnl->addWidget(new QLabel(QStringLiteral("Aktualisierungsfrequenz Input "), K8055EinstPnl));
    pnl->addWidget(ATakt);
    pnl->addWidget(new QLabel(QStringLiteral("/10 Sekunden"), K8055EinstPnl));
    pnl->addStretch();

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Modul"), this), 0, 0);
    head->addWidget(ModNamEdt, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Adresse"), this), 0, 2);
    head->addWidget(AdrCB, 0, 3);

    auto* outputs = new QVBoxLayout;
    auto* inputs = new QVBoxLayout;
    for (int k = 0; k < kK8055Channels; ++k) {
        auto* b = new QPushButton(QString::fromUtf8(kChannelButtons[k].caption), this);
        b->setObjectName(QString::fromUtf8(kChannelButtons[k].name));
        b->setAutoDefault(false);
        ChannelBtns << b;
        (k < 10 ? outputs : inputs)->addWidget(b);
        // `k` is captured by value, so each button opens its own channel.
        connect(b, &QPushButton::clicked, this, [this, k] { OpenObjDefs(k + 1); });
    }
    outputs->addStretch();
    inputs->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(outputs);
    middle->addWidget(Image1, 1);
    middle->addLayout(inputs);

    makeCloseButton(QStringLiteral("&Schließen"));
    BitBtn1 = rowButton(QStringLiteral("Abbrechen"), "BitBtn1");
    arrangeButtonRow({}, {OKBtn, BitBtn1});

    Stack(new QVBoxLayout(this), {head, K8055EinstPnl, {middle, 1}, ButtonRow});

    // `activated` fires only on a user's choice, so FormShow's setCurrentIndex does not rewrite
    // the address.
    connect(AdrCB, &QComboBox::activated, this, &TK8055F::AdrCBChange);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TK8055F::showEvent(QShowEvent* event) {
    TModuleDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TK8055F::FormShow() {
    const TPSModul* m = edited().Get();
    if (!m) return;
    ShowModuleName(ModNamEdt, m->MName);
    ATakt->setValue(K8055TIC);
    // An address byte above 3 is shown as 3, the last index.
    AdrCB->setCurrentIndex(std::min<int>(m->MAdr.Bytes[0], AdrCB->count() - 1));
}

void TK8055F::AdrCBChange(int index) {
    TPSModul* m = edited().Get();
    if (!m || index < 0) return;
    // Made at once: Cancel does not take it back.
    SetK8055BoardAddress(*m, index);
    applyEdit();
}

bool TK8055F::StoreData() {
    TPSModul* m = edited().Get();
    // The name is stored only when it changed; a refused name keeps the dialog open.
    if (m && ModNamEdt->text() != m->MName && !StoreModuleName(*m, ModNamEdt->text())) {
        ModNamEdt->setFocus();
        return false;
    }
    K8055TIC = static_cast<int16_t>(ATakt->value());
    // A run polling the boards takes the new interval at once.
    if (CommK8055F && CommK8055F->Timer->isActive()) CommK8055F->Timer->setInterval(K8055TIC * 100);
    return true;
}

void TK8055F::OpenObjDefs(int channel) {
    const TPSModul* m = edited().Get();
    // Channels are one-based, and a channel beyond the module's devices is ignored.
    if (!m || channel < 1 || channel > m->Devices.size()) return;
    const PDevice& d = m->Devices[channel - 1];
    if (!d.Alive() || !d->ObjHandle.Alive()) return;
    // The object editor's OK is its own edit, made at once as before: Cancel here does not take
    // it back. A cancelled or refused editor changed nothing.
    if (openObjectEditor(*d->ObjHandle, {}) == TObjectEditorResult::Accepted) applyEdit();
}

void TK8055F::done(int result) {
    // The copy: OK has applied it before, and the address is made at once.
    if (const TPSModul* m = edited().Get())
        for (qsizetype n = K8055AddressTwins(*m).size(); n > 0; --n)
            if (AskUser(QString::fromUtf8(kAddressTwice), QString(), BoxButtons::YesNo,
                        BoxIcon::Warning) != IdYes)
                return;
    TModuleDialog::done(result);
}
