// The decimal-number edit: whatever does not read as a number in the locale is cut back from
// its end. Reading is strict (no group separators), so "1.500" is never taken as 1500.
#include "view/ExtInp1.h"

#include <QLocale>

bool IsFloatText(const QString& text, const TFloatFormat& fmt) {
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == u' ') ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, ++digits;
    if (i < n && text[i] == fmt.DecimalSeparator) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
        int expDigits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    while (i < n && text[i] == u' ') ++i;
    return i == n;
}

QString CutToFloat(const QString& text, const TFloatFormat& fmt) {
    if (text == u"-") return text;
    QString t = text;
    while (!t.isEmpty() && !IsFloatText(t, fmt)) t.chop(1);
    return t;
}

TFloatInp::TFloatInp(QWidget* parent) : QLineEdit(parent) {
    const QLocale locale;
    FormatSettings.DecimalSeparator = locale.decimalPoint().at(0);
    FormatSettings.ThousandSeparator =
        locale.groupSeparator().isEmpty() ? QChar(u' ') : locale.groupSeparator().at(0);
    FormatSettings.CurrencyDecimals = 1;
    connect(this, &QLineEdit::textChanged, this, &TFloatInp::TextChanged);
}

void TFloatInp::TextChanged() {
    // Typed letters are shown in upper case, as the control's character case asks.
    const QString upper = text().toUpper();
    if (upper != text()) {
        setText(upper);
        return;
    }
    const QString kept = CutToFloat(text(), FormatSettings);
    if (kept == text()) return;
    setText(kept);
    if (!kept.isEmpty()) setCursorPosition(kept.size());
}
