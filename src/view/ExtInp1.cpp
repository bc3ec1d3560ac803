// The decimal-number edit: whatever does not read as a number in the program's number format is
// cut back from its end. Reading is strict (no group separators): "1.500" is never taken as 1500.
#include "view/ExtInp1.h"

QString CutToFloat(const QString& text, const TFormatSettings& fs) {
    if (text == u"-") return text;
    QString t = text;
    double v = 0;
    while (!t.isEmpty() && !TryStrToFloat(t, v, fs)) t.chop(1);
    return t;
}

QString StoredNumberShown(const QString& stored, const TFormatSettings& fs) {
    double v = 0;
    if (!TryStrToFloatEitherSep(stored.trimmed(), v)) return stored;
    QString shown = stored;
    for (QChar& c : shown)
        if (c == u'.' || c == u',') c = fs.DecimalSeparator;
    return shown;
}

TFloatInp::TFloatInp(QWidget* parent) : QLineEdit(parent), FormatSettings(FmtSettings) {
    connect(this, &QLineEdit::textChanged, this, &TFloatInp::TextChanged);
}

void TFloatInp::ShowStored(const QString& stored) {
    setText(StoredNumberShown(stored, FormatSettings));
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
