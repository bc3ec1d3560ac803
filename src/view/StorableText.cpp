// The check of text fields against what Windows-1252 files can hold, told where it is typed.
// A validator refuses the edit itself, so a pasted text is caught as well as a typed one.
#include "view/StorableText.h"

#include <QLineEdit>
#include <QStatusBar>
#include <QToolTip>
#include <QValidator>

#include "model/Text1252.h"
#include "model/UserPort.h"

namespace {
const QString kRefused = QStringLiteral("Ungültiges Zeichen eingegeben");

class TStorableTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return IsAnsiText(input) ? Acceptable : Invalid;
    }
};
}  // namespace

void KeepStorableText(QLineEdit* edit, QStatusBar* bar) {
    edit->setValidator(new TStorableTextValidator(edit));
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, bar] {
        MessageBeep(kBeepHand);
        if (bar)
            bar->showMessage(kRefused);
        else
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), kRefused, edit);
    });
}
