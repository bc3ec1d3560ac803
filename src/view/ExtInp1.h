// TFloatInp: an edit that keeps only texts that read as a decimal number in the user's locale,
// cutting a refused text back from its end.
#pragma once

#include <QLineEdit>

#include "model/Convert.h"

// The text as the control leaves it: "-" stays, a number stays, anything else loses characters
// from its end until it reads as a number or is empty.
QString CutToFloat(const QString& text, const TFormatSettings& fs);

class TFloatInp : public QLineEdit {
    Q_OBJECT
public:
    explicit TFloatInp(QWidget* parent = nullptr);

    // The separators of the default locale when the control is created.
    TFormatSettings FormatSettings;

public Q_SLOTS:
    void TextChanged();
};
