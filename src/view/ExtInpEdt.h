// TExtInpEdt: an edit that limits its length and refuses characters by mode as they are typed,
// beeping and reporting every refusal to its owner (message WM_TEXTINPUTCHECK as a signal). A text
// set by the program is taken as it is; where it breaks the rules, only what the user puts into it
// is checked.
#pragma once

#include "view/CheckedInput.h"

class QStatusBar;

constexpr int WM_TEXTINPUTCHECK = 2936;

// Report codes sent as lParam of WM_TEXTINPUTCHECK.
constexpr int kInputCleared = 0;
constexpr int kInputRefused = 1;
constexpr int kInputTooLong = 2;

// What the character rules of a mode say about a text (no widget needed).
struct InputCheck {
    enum Kind {
        Accepted,        // nothing to refuse
        LeadingDigit,    // modes 1 to 5: a digit in the first place
        FirstNotLetter,  // modes 1, 4, 5, 10: the first character is not a letter
        Refused,         // the character at pos is not allowed by the mode
    };
    Kind kind = Accepted;
    int pos = -1;  // 0-based position of the character to remove
};

// The Windows-1252 code of a character, or -1 when it has none.
int AnsiCode(QChar c);
// The rules of the character modes 1, 2, 3, 4, 5, 6, 9 and 10; any other mode checks nothing.
InputCheck CheckInputText(const QString& text, int mode);

class TExtInpEdt : public TCheckedInput {
    Q_OBJECT
public:
    explicit TExtInpEdt(QWidget* parent = nullptr);

    void Setup(short tag, short maxLen, unsigned char mode, QObject* owner);
    // False only in mode 1 for an empty text or one not beginning with a letter (that first
    // character is removed); otherwise the whole text is checked as when typed, and true.
    bool IsValid();

    short Mode = 0;
    short MaxLen = 0;

public Q_SLOTS:
    void TextChanged();

private:
    // The check of what the user typed or pasted (see the constructor).
    void userEdited();
    void checkInserted(const QString& before);
    bool obeysRules(const QString& text) const;
    void removeAt(int pos);

    QString shown_;  // the text as it stood after the last change
};

// Shows `text` in `bar` whenever `field` refuses a character or cuts a text too long. The
// field's "cleared" report, which comes with the keystroke after a refusal, leaves the text in
// place: a character refused in the middle of a word being typed is still told when the word is
// done. The owner clears the bar when it shows the field afresh.
void ShowRefusalsIn(TExtInpEdt* field, QStatusBar* bar, const QString& text);
