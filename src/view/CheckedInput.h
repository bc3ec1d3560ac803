// TCheckedInput: the line edit under the program's validated inputs, which reports every
// refusal of what was typed, and its clearing, to its owner as a window message.
#pragma once

#include <QLineEdit>

class TCheckedInput : public QLineEdit {
    Q_OBJECT
public:
    // `message` is the window message of the reports (WM_TEXTINPUTCHECK, WM_ADDRINPUTCHECK).
    TCheckedInput(int message, QWidget* parent);

    bool ErrorShown = false;
    short Tag = 0;
    QObject* OwnerHandle = nullptr;

Q_SIGNALS:
    // A window message to the owner: the input's message, wParam the tag, lParam the code.
    void Notify(int message, int wParam, int lParam);

protected:
    // Reports `code`; an input set up without an owner reports nothing.
    void Send(int code);

private:
    int message_;
};
