// The validated inputs' common part: the owner's reports as a window message.
#include "view/CheckedInput.h"

TCheckedInput::TCheckedInput(int message, QWidget* parent) : QLineEdit(parent), message_(message) {}

void TCheckedInput::Send(int code) {
    if (OwnerHandle) Q_EMIT Notify(message_, Tag, code);
}
