// Time-of-day inputs "hh:mm:ss": `TClockInpE` corrects an impossible digit as it is typed under
// the check flags its owner chose and reports each correction (message WM_TIMEINPUTCHECK as a
// signal); `TClockInp` corrects, beeps and tells nobody. Both show the time in the fixed form of
// 8 characters with a blank at every unfilled place.
#pragma once

#include <QLineEdit>
#include <QString>

constexpr int WM_TIMEINPUTCHECK = 2935;

// The check flags of `TClockInpE::Setup`.
namespace ClockCheck {
constexpr unsigned Seconds = 1;  // the last seconds digit 0 or 5
constexpr unsigned Hours = 2;    // hours 00 to 23 (with the minutes and seconds check)
constexpr unsigned MinSec = 4;   // tens of minutes and seconds at most 5
}  // namespace ClockCheck

// A corrected text and the caret of the last correction (-1: nothing corrected).
struct TClockCorrection {
    QString text;
    int caret = -1;
};
// The corrections of `TClockInpE` for a text of the fixed form.
TClockCorrection CorrectClockText(const QString& text, unsigned flags);
// The corrections of `TClockInp`, which also knows "SA" and "SU".
TClockCorrection CorrectClockInpText(const QString& text);
// 0 for a valid text under the flags, -1 otherwise; the blank text is valid.
int CheckClockText(const QString& text, unsigned flags);
// A mask of the form layouts ("99:99:99;1;_", "aa:99:99;1;_") as this platform's input mask:
// "9" an optional digit, "a" an optional letter or digit, letters in upper case, blank places
// shown as blanks.
QString ClockInputMask(const QString& delphiMask);

// The shared part: the mask, the fixed-form text and the guarded change handler.
class TClockEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TClockEdit(QWidget* parent = nullptr);
    // The text in its fixed form: 8 characters, a blank at every unfilled place.
    QString Text() const;
    // The text with the caret at the first place (a masked text would leave it at the end).
    void SetText(const QString& text);
    void SetEditMask(const QString& delphiMask);
    bool HasEditMask() const { return !inputMask().isEmpty(); }

protected:
    // Entered by Tab, an arrow key or a program's choice, the caret stands at the first place,
    // so that typed digits fill the time from its start; a click leaves it where it was put.
    void focusInEvent(QFocusEvent* event) override;
    // Puts a corrected text in place with the caret at `caret`.
    void applyCorrection(const TClockCorrection& c, int selectionLength);
    bool correcting_ = false;
};

class TClockInpE : public TClockEdit {
    Q_OBJECT
public:
    explicit TClockInpE(QWidget* parent = nullptr);

    bool CheckSeconds = false;
    bool CheckHours = false;
    bool CheckMinSec = false;
    bool ErrorShown = false;
    short Tag = 0;
    QObject* OwnerHandle = nullptr;

    void Setup(short tag, unsigned char flags, QObject* owner);
    void ClearError();
    int Check() const;

Q_SIGNALS:
    // A window message to the owner: WM_TIMEINPUTCHECK, wParam the tag, lParam 1 corrected, 0
    // cleared.
    void Notify(int message, int wParam, int lParam);

public Q_SLOTS:
    void TextChanged();

private:
    unsigned flags() const;
    void send(int code);
    bool handlerInstalled_ = false;
};

class TClockInp : public TClockEdit {
    Q_OBJECT
public:
    explicit TClockInp(QWidget* parent = nullptr);

public Q_SLOTS:
    void TextChanged();
};
