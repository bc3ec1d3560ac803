// The time-of-day inputs: their digit corrections as plain functions on the fixed-form text, the
// range check, the mask of the form layouts, and the two edits that apply them as text changes.
#include "view/ClockInpE.h"

#include <QFocusEvent>

#include "model/UserPort.h"

namespace {

constexpr int kClockLength = 8;
const QString kBlankClock = QStringLiteral("  :  :  ");

// Sets position `pos` (0-based) to `c` when it is above `limit`; true when it changed.
bool clampAbove(QString& t, int pos, QChar limit, int& caret) {
    if (pos >= t.size() || t.at(pos) <= limit) return false;
    t[pos] = limit;
    caret = pos;
    return true;
}

// A part of the text as a number, or -1 when it is not one (a blank, a letter).
int partValue(const QString& t, int pos, int len) {
    if (pos + len > t.size()) return -1;
    int v = 0;
    for (int i = pos; i < pos + len; ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

QString fixedForm(const QString& text) {
    return text.leftJustified(kClockLength, u' ', true);
}

}  // namespace

TClockCorrection CorrectClockText(const QString& text, unsigned flags) {
    TClockCorrection c{fixedForm(text), -1};
    QString& t = c.text;
    // 2. Blank texts and sun times stay as typed.
    if (t == kBlankClock || t.startsWith(u'S')) return c;
    const bool hours = flags & ClockCheck::Hours;
    // 3. Hours up to 23.
    if (hours) {
        clampAbove(t, 0, u'2', c.caret);
        if (t.at(0) == u'2') clampAbove(t, 1, u'3', c.caret);
    }
    // 4. Minutes and seconds up to 59.
    if (hours || (flags & ClockCheck::MinSec)) {
        clampAbove(t, 3, u'5', c.caret);
        clampAbove(t, 6, u'5', c.caret);
    }
    // 5. Seconds in steps of five.
    if (flags & ClockCheck::Seconds) {
        const QChar s = t.at(7);
        if (s != u' ' && s != u'0' && s != u'5') {
            t[7] = u'0';
            c.caret = 7;
        }
    }
    return c;
}

TClockCorrection CorrectClockInpText(const QString& text) {
    TClockCorrection c{fixedForm(text), -1};
    QString& t = c.text;
    // 1. A blank text stays as it is.
    if (t == kBlankClock) return c;
    // 2. and 3. Hours from 0 to 2, or a sun time's letter after the "S".
    if (t.at(0) != u'S') {
        clampAbove(t, 0, u'2', c.caret);
    } else if (t.at(1) != u'A' && t.at(1) != u'U' && t.at(1) != u' ') {
        t = QStringLiteral("S ") + t.mid(2);
        c.caret = 1;
    }
    // 4. Hours up to 23.
    if (t.at(0) == u'2') clampAbove(t, 1, u'3', c.caret);
    // 5. Minutes and seconds up to 59.
    clampAbove(t, 3, u'5', c.caret);
    clampAbove(t, 6, u'5', c.caret);
    // 6. Seconds in steps of five.
    const QChar s = t.at(7);
    if (s != u' ' && s != u'0' && s != u'5') {
        t[7] = u'0';
        c.caret = 7;
    }
    return c;
}

int CheckClockText(const QString& text, unsigned flags) {
    const QString t = fixedForm(text);
    if (t == kBlankClock) return 0;
    if (flags & ClockCheck::Seconds) {
        const int last = partValue(t, 7, 1);
        if (last < 0 || last >= 6) return -1;
    }
    if (flags & (ClockCheck::Hours | ClockCheck::MinSec)) {
        const int minutes = partValue(t, 3, 2);
        const int seconds = partValue(t, 6, 2);
        if (minutes < 0 || minutes >= 60 || seconds < 0 || seconds >= 56) return -1;
    }
    if (flags & ClockCheck::Hours) {
        const int hours = partValue(t, 0, 2);
        if (hours < 0 || hours >= 24) return -1;
    }
    return 0;
}

QString ClockInputMask(const QString& delphiMask) {
    // Only the mask part counts; the literals are kept and unfilled places shown as blanks.
    QString mask = delphiMask.section(u';', 0, 0);
    mask.replace(u'9', u'0');
    mask.replace(u'a', u'n');
    return u'>' + mask + QStringLiteral("; ");
}

// ---- The shared edit ------------------------------------------------------------------------

TClockEdit::TClockEdit(QWidget* parent) : QLineEdit(parent) {}

QString TClockEdit::Text() const {
    return HasEditMask() ? displayText() : text();
}

void TClockEdit::SetText(const QString& text) {
    setText(text);
    setCursorPosition(0);
}

void TClockEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason) return;
    deselect();
    setCursorPosition(0);
}

void TClockEdit::SetEditMask(const QString& delphiMask) {
    setInputMask(ClockInputMask(delphiMask));
}

void TClockEdit::applyCorrection(const TClockCorrection& c, int selectionLength) {
    correcting_ = true;
    setText(c.text);
    setSelection(c.caret, selectionLength);
    correcting_ = false;
}

// ---- TClockInpE -----------------------------------------------------------------------------

TClockInpE::TClockInpE(QWidget* parent) : TClockEdit(parent) {}

unsigned TClockInpE::flags() const {
    return (CheckSeconds ? ClockCheck::Seconds : 0u) | (CheckHours ? ClockCheck::Hours : 0u) |
           (CheckMinSec ? ClockCheck::MinSec : 0u);
}

void TClockInpE::Setup(short tag, unsigned char flags, QObject* owner) {
    Tag = tag;
    OwnerHandle = owner;
    if (!handlerInstalled_) {
        connect(this, &QLineEdit::textChanged, this, &TClockInpE::TextChanged);
        handlerInstalled_ = true;
    }
    if (!HasEditMask()) SetEditMask(QStringLiteral("99:99:99;1;_"));
    ErrorShown = false;
    CheckSeconds = flags & ClockCheck::Seconds;
    CheckHours = flags & ClockCheck::Hours;
    CheckMinSec = flags & ClockCheck::MinSec;
}

void TClockInpE::send(int code) {
    if (OwnerHandle) Q_EMIT Notify(WM_TIMEINPUTCHECK, Tag, code);
}

void TClockInpE::ClearError() {
    if (!ErrorShown) return;
    ErrorShown = false;
    send(0);
}

int TClockInpE::Check() const {
    return CheckClockText(Text(), flags());
}

void TClockInpE::TextChanged() {
    if (correcting_) return;
    // 1. An error shown before goes.
    ClearError();
    // 2. to 5. The text corrected as the input's checks ask.
    const TClockCorrection c = CorrectClockText(Text(), flags());
    if (c.caret < 0) return;
    // 6. No beep: the owner tells the user.
    applyCorrection(c, kClockLength);
    ErrorShown = true;
    send(1);
}

// ---- TClockInp ------------------------------------------------------------------------------

TClockInp::TClockInp(QWidget* parent) : TClockEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &TClockInp::TextChanged);
}

void TClockInp::TextChanged() {
    if (correcting_) return;
    const TClockCorrection c = CorrectClockInpText(Text());
    if (c.caret < 0) return;
    applyCorrection(c, 1);
    MessageBeep(kBeepDefault);
}
