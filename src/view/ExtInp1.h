// TFloatInp: an edit that keeps only texts that read as a decimal number in the program's number
// format (the one every other number of the program is shown and read in, whatever the machine's
// locale), cutting a refused text back from its end.
#pragma once

#include <QLineEdit>

#include "model/Convert.h"

// The text as the control leaves it: "-" stays, a number stays, anything else loses characters
// from its end until it reads as a number or is empty.
QString CutToFloat(const QString& text, const TFormatSettings& fs);

// A number as a file or a macro line holds it ("20.5" or "20,5", whatever format wrote it) with
// the decimal separator of `fs`, its digits as they stand; a text that is no number stays as it
// is.
QString StoredNumberShown(const QString& stored, const TFormatSettings& fs);

class TFloatInp : public QLineEdit {
    Q_OBJECT
public:
    explicit TFloatInp(QWidget* parent = nullptr);

    // The program's number format when the control is created.
    TFormatSettings FormatSettings;

    // Fills the edit with a number taken from a file or a macro line. Such a text may carry
    // either decimal separator; put in as it stands, it would be cut where it does not read in
    // the program's format ("20.5" to "20"), and the cut number stored on OK.
    void ShowStored(const QString& stored);

public Q_SLOTS:
    void TextChanged();
};
