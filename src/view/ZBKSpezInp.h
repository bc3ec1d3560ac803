// TZBKSpezInp: the input of radio-device addresses. Its text is the typed digits only; for the
// house-code kinds a digit outside 1 to 4 is corrected at once, with a beep and a report to the
// owner (message WM_ADDRINPUTCHECK as a signal).
#pragma once

#include <QString>

#include "view/CheckedInput.h"

constexpr int WM_ADDRINPUTCHECK = 2934;

// The first digit of a house-code text that is not a figure 1 to 4, corrected ("0" and below to
// "1", above "4" to "4"); `index` is its position among the digits, -1 when none was wrong.
struct TAddrCorrection {
    QString digits;
    int index = -1;
};
TAddrCorrection CorrectAddressDigits(const QString& digits);
// Where the digit at `index` stands in the kind-1 and kind-4 edits ("9999 9999 - 9999").
int AddressEditPosition(int index);
// The platform input mask of a kind (1 to 4); empty for any other kind.
QString AddressInputMask(int kind);

class TZBKSpezInp : public TCheckedInput {
    Q_OBJECT
public:
    explicit TZBKSpezInp(QWidget* parent = nullptr);

    bool Kind1 = false;
    bool Kind2 = false;
    bool Kind3 = false;
    bool Kind4 = false;
    bool Invalid = false;

    void Setup(short tag, unsigned char kind, QObject* owner);
    void Validate();
    // The typed digits, without the mask's literals and unfilled places.
    QString Text() const;
    void SetText(const QString& digits);

    // Reports go out as WM_ADDRINPUTCHECK, lParam 1 corrected or invalid, 0 cleared.

public Q_SLOTS:
    void TextChanged();

private:
    bool correcting_ = false;
    bool handlerInstalled_ = false;
};
