// The row of dialog buttons every window closes with: one QDialogButtonBox made from a list of
// role, caption and object name, laid out in the same order on every desktop.
#pragma once

#include <QDialogButtonBox>
#include <QString>

#include <initializer_list>

class QPushButton;

// One button of a row: its role, its German caption as the window shows it ("OK", "&Abbrechen"),
// the object name tests find it by (nullptr: none) and, when the window keeps the button as a
// field, where to store it.
struct TRowButton {
    QDialogButtonBox::ButtonRole role;
    QString caption;
    const char* name = nullptr;
    QPushButton** field = nullptr;
};

// A button row whose order is the Windows order of the roles (accept, reject, apply, help) on
// every desktop, and which leaves the default button to the window: the buttons read the same
// on KDE and GNOME as they do in the help file, and Enter does what the window says it does.
// A row whose buttons are all hidden takes no room, as a window's own row of buttons did.
// Upright (a column at the foot of a side panel) the buttons take the panel's width and the
// column its buttons' height, so that the panel's own stretch keeps them at the foot.
class TButtonRow : public QDialogButtonBox {
public:
    TButtonRow(QWidget* parent, std::initializer_list<TRowButton> buttons,
               Qt::Orientation orientation = Qt::Horizontal);

    QPushButton* Add(const TRowButton& entry);
    // The order of another platform where a window has it: GnomeLayout puts cancel before OK.
    void UseLayout(QDialogButtonBox::ButtonLayout layout);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowButtons();

    bool hiddenForEmpty_ = false;
};
