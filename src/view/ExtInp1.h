// TFloatInp: an edit that keeps only texts that read as a decimal number in the program's number
// format (the one every other number of the program is shown and read in, whatever the machine's
// locale), cutting a refused text back from its end.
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

    // The program's number format when the control is created.
    TFormatSettings FormatSettings;

public Q_SLOTS:
    void TextChanged();
};
