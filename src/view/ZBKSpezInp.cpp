// The device-address input: its four masks, the correction of house-code digits as a plain
// function on the digits, and the check of a complete entry.
#include "view/ZBKSpezInp.h"

#include "model/UserPort.h"

TAddrCorrection CorrectAddressDigits(const QString& digits) {
    TAddrCorrection c{digits, -1};
    for (int i = 0; i < c.digits.size(); ++i) {
        const QChar d = c.digits.at(i);
        if (d <= u'0') {
            c.digits[i] = u'1';
        } else if (d > u'4') {
            c.digits[i] = u'4';
        } else {
            continue;
        }
        c.index = i;
        break;
    }
    return c;
}

int AddressEditPosition(int index) {
    return index + (index >= 4 ? 1 : 0) + (index >= 8 ? 3 : 0);
}

QString AddressInputMask(int kind) {
    // Delphi's optional digit "9" is "0" here; unfilled places show as blanks.
    switch (kind) {
        case 1:
            return QStringLiteral("0000 0000 - 0000; ");
        case 2:
            return QStringLiteral("00000; ");
        case 3:
            return QStringLiteral("0000; ");
        case 4:
            return QStringLiteral("0000 0000; ");
        default:
            return {};
    }
}

TZBKSpezInp::TZBKSpezInp(QWidget* parent) : TCheckedInput(WM_ADDRINPUTCHECK, parent) {}

void TZBKSpezInp::Setup(short tag, unsigned char kind, QObject* owner) {
    Tag = tag;
    OwnerHandle = owner;
    if (!handlerInstalled_) {
        connect(this, &QLineEdit::textChanged, this, &TZBKSpezInp::TextChanged);
        handlerInstalled_ = true;
    }
    ErrorShown = false;
    Kind1 = kind == 1;
    Kind2 = kind == 2;
    Kind3 = kind == 3;
    Kind4 = kind == 4;
    setInputMask(AddressInputMask(kind));
}

QString TZBKSpezInp::Text() const {
    QString digits;
    for (QChar c : displayText())
        if (c.isDigit()) digits += c;
    return digits;
}

void TZBKSpezInp::SetText(const QString& digits) {
    setText(digits);
}

void TZBKSpezInp::TextChanged() {
    if (correcting_) return;
    const QString digits = Text();
    if (digits.isEmpty()) return;
    // 1. An error shown before is taken back.
    if (ErrorShown) {
        ErrorShown = false;
        Send(0);
    }
    // 2. Only the address kinds with digits to check.
    if (!Kind1 && !Kind4) return;
    const TAddrCorrection c = CorrectAddressDigits(digits);
    if (c.index < 0) return;
    // 3. Only the wrong digit changes, in its place in the edit.
    const int pos = AddressEditPosition(c.index);
    QString shown = displayText();
    shown[pos] = c.digits.at(c.index);
    correcting_ = true;
    setText(shown);
    setSelection(pos, 1);
    correcting_ = false;
    MessageBeep(kBeepHand);
    Send(1);
    ErrorShown = true;
}

void TZBKSpezInp::Validate() {
    Invalid = false;
    if (ErrorShown) {
        ErrorShown = false;
        Send(0);
    }
    const QString digits = Text();
    if (digits.isEmpty()) return;
    const int needed = Kind1 ? 12 : Kind4 ? 8 : 0;
    if (needed == 0) return;
    Invalid = digits.size() < needed;
    for (QChar d : digits)
        if (d < u'0' || d > u'4') Invalid = true;
    if (Invalid) {
        ErrorShown = true;
        Send(1);
    }
}
