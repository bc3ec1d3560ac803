// TFloatInp: an edit that keeps only texts that read as a decimal number in the user's locale,
// cutting a refused text back from its end.
#pragma once

#include <QLineEdit>

// The separators the control reads numbers with.
struct TFloatFormat {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    int CurrencyDecimals = 1;
};

// True when the whole text reads as a floating-point number: optional blanks, sign, digits with
// at most one decimal separator, optional exponent. Group separators are not accepted.
bool IsFloatText(const QString& text, const TFloatFormat& fmt);
// The text as the control leaves it: "-" stays, a number stays, anything else loses characters
// from its end until it reads as a number or is empty.
QString CutToFloat(const QString& text, const TFloatFormat& fmt);

class TFloatInp : public QLineEdit {
    Q_OBJECT
public:
    explicit TFloatInp(QWidget* parent = nullptr);

    // Read from the default locale when the control is created.
    TFloatFormat FormatSettings;

public Q_SLOTS:
    void TextChanged();
};
