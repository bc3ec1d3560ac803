// The validated text edit: character modes, length limit, beep and report to the owner.
// The rules themselves are a plain function so that they can be checked without a window.
#include "view/ExtInpEdt.h"

#include <QStatusBar>
#include <algorithm>

#include "model/Text1252.h"
#include "model/UserPort.h"

namespace {
bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isUmlaut(int c) {
    // Ä Ö Ü ä ö ü ß in Windows-1252
    return c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xE4 || c == 0xF6 || c == 0xFC || c == 0xDF;
}

// Characters allowed after the first place (for modes 2, 3, 6 and 9 in every place).
bool allowed(int c, int mode) {
    switch (mode) {
        case 1:
            return c == ' ' || isDigit(c) || isLetter(c);
        case 2:
            return isDigit(c) || isLetter(c) || isUmlaut(c);
        case 3:
            return isDigit(c) || isLetter(c);
        // "a" up to code 255 takes in the lower-case letters, the signs after them and every
        // national character.
        case 4:
            return c == ' ' || isDigit(c) || (c >= 'A' && c <= 'Z') || c == '_' || c >= 'a';
        case 5:
            return c == ' ' || c == '-' || isDigit(c) || (c >= 'A' && c <= 'Z') || c == '_' ||
                   c >= 'a';
        case 6:
            return c == '-' || isDigit(c);
        case 9:
            return c == ',' || c == '-' || c == '.' || isDigit(c);
        case 10:
            return isDigit(c) || isLetter(c) || c == '_';
    }
    return true;
}

bool checkedMode(int mode) {
    return (mode >= 1 && mode <= 6) || mode == 9 || mode == 10;
}
bool demandsFirstLetter(int mode) {
    return mode == 1 || mode == 4 || mode == 5 || mode == 10;
}
// True when `text` at `pos` breaks the mode's rule for that place (the first place has its own).
bool refusedAt(const QString& text, int pos, int mode) {
    if (!checkedMode(mode)) return false;
    const int c = AnsiCode(text[pos]);
    if (pos == 0 && mode <= 5 && isDigit(c)) return true;
    if (pos == 0 && demandsFirstLetter(mode)) return !isLetter(c);
    return c < 0 || !allowed(c, mode);
}
}  // namespace

int AnsiCode(QChar c) {
    const QByteArray b = ToAnsi(QString(c));
    if (b.size() != 1 || (b[0] == '?' && c != u'?')) return -1;
    return static_cast<unsigned char>(b[0]);
}

InputCheck CheckInputText(const QString& text, int mode) {
    if (text.isEmpty() || !checkedMode(mode)) return {};
    const int first = AnsiCode(text[0]);
    if (mode <= 5 && isDigit(first)) return {InputCheck::LeadingDigit, 0};
    int from = 0;
    if (demandsFirstLetter(mode)) {
        if (!isLetter(first)) return {InputCheck::FirstNotLetter, 0};
        from = 1;
    }
    for (int i = from; i < text.size(); ++i) {
        const int c = AnsiCode(text[i]);
        if (c < 0 || !allowed(c, mode)) return {InputCheck::Refused, i};
    }
    return {};
}

TExtInpEdt::TExtInpEdt(QWidget* parent) : TCheckedInput(WM_TEXTINPUTCHECK, parent) {
    // Only what the user types or pastes is checked: a text the program shows (a name from an
    // older project the rules would cut) stays as it is, so that closing unchanged changes nothing.
    // The edit signal comes before the change signal, so `shown_` still holds the text the edit
    // started from when it is checked.
    connect(this, &QLineEdit::textEdited, this, &TExtInpEdt::userEdited);
    connect(this, &QLineEdit::textChanged, this, [this] { shown_ = text(); });
}

bool TExtInpEdt::obeysRules(const QString& text) const {
    return (MaxLen <= 0 || text.size() <= MaxLen) &&
           CheckInputText(text, Mode).kind == InputCheck::Accepted;
}

void TExtInpEdt::userEdited() {
    // A text that kept the rules is checked whole, as every change is; in a text the program showed
    // against them, only what the user put in is checked, so that the rest stays as loaded and
    // the caret stays where the user works.
    if (obeysRules(shown_))
        TextChanged();
    else
        checkInserted(shown_);
}

void TExtInpEdt::checkInserted(const QString& before) {
    QString now = text();
    const int common = static_cast<int>(std::min(before.size(), now.size()));
    int from = 0;
    while (from < common && before[from] == now[from]) ++from;
    int tail = 0;
    while (tail < common - from && before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    int end = static_cast<int>(now.size()) - tail;  // the user's characters are [from, end)

    if (ErrorShown) Send(kInputCleared);
    ErrorShown = false;
    // The text may not grow past the limit, nor past a longer text it started as: what the user
    // put in beyond that is cut.
    const int limit = std::max<int>(MaxLen, static_cast<int>(before.size()));
    int caret = -1;
    if (MaxLen > 0 && now.size() > limit) {
        const int excess = static_cast<int>(now.size()) - limit;
        now.remove(end - excess, excess);
        end -= excess;
        setText(now);
        caret = end;
        Send(kInputTooLong);
        MessageBeep(kBeepHand);
        ErrorShown = true;
    }
    // Every refused character the user put in goes, each with its beep and report.
    bool refused = false;
    for (int pos = from; pos < end;) {
        if (!refusedAt(now, pos, Mode)) {
            ++pos;
            continue;
        }
        const bool leadingDigit = pos == 0 && Mode <= 5 && isDigit(AnsiCode(now[pos]));
        now.remove(pos, 1);
        --end;
        setText(now);
        if (!refused) caret = pos;
        refused = true;
        MessageBeep(kBeepHand);
        Send(kInputRefused);
        if (!leadingDigit) ErrorShown = true;
    }
    if (caret >= 0) setCursorPosition(caret);
}

void TExtInpEdt::Setup(short tag, short maxLen, unsigned char mode, QObject* owner) {
    Tag = tag;
    MaxLen = maxLen;
    Mode = mode;
    OwnerHandle = owner;
}

void TExtInpEdt::removeAt(int pos) {
    QString t = text();
    t.remove(pos, 1);
    setText(t);
    // The shortened text is checked again, as the change it makes would be by the classic edit:
    // a pasted text loses every refused character, one per round.
    TextChanged();
}

void TExtInpEdt::TextChanged() {
    if (ErrorShown) Send(kInputCleared);
    if (MaxLen > 0 && text().size() > MaxLen) {
        Send(kInputTooLong);
        MessageBeep(kBeepHand);
        setText(text().left(MaxLen));
        TextChanged();  // the cut text is checked as a change of its own
        setCursorPosition(MaxLen);
        ErrorShown = true;
        return;
    }
    ErrorShown = false;
    if (text().isEmpty()) return;

    const InputCheck check = CheckInputText(text(), Mode);
    switch (check.kind) {
        case InputCheck::Accepted:
            return;
        case InputCheck::LeadingDigit:
            removeAt(0);
            setCursorPosition(0);
            MessageBeep(kBeepHand);
            Send(kInputRefused);
            return;
        case InputCheck::FirstNotLetter:
        case InputCheck::Refused:
            removeAt(check.pos);
            MessageBeep(kBeepHand);
            Send(kInputRefused);
            setCursorPosition(check.pos);
            ErrorShown = true;
            return;
    }
}

bool TExtInpEdt::IsValid() {
    if (Mode == 1) {
        if (text().isEmpty()) return false;
        if (!isLetter(AnsiCode(text()[0]))) {
            removeAt(0);
            return false;
        }
    }
    TextChanged();
    return true;
}

void ShowRefusalsIn(TExtInpEdt* field, QStatusBar* bar, const QString& text) {
    QObject::connect(field, &TExtInpEdt::Notify, bar, [bar, text](int, int, int lParam) {
        if (lParam != kInputCleared) bar->showMessage(text);
    });
}
