// The row of dialog buttons every window closes with: one QDialogButtonBox made from a list of
// role, caption and object name, laid out in the same order on every desktop.
#pragma once

#include <QDialogButtonBox>
#include <QList>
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
    // A button made in the row now and placed by `Place` later: for a window that makes its
    // buttons among its other parts and knows their places only when the row is complete.
    QPushButton* Make(const QString& caption, const char* name);
    void Place(QPushButton* button, QDialogButtonBox::ButtonRole role);
    // The order of another platform where a window has it: GnomeLayout puts cancel before OK.
    void UseLayout(QDialogButtonBox::ButtonLayout layout);
    // A column (the buttons take the panel's width, the column its buttons' height) or a row.
    void SetOrientation(Qt::Orientation orientation);
    // From now on Tab reaches the buttons in the order they were made, right after the tab stop
    // ahead of the row, as every other part of the window; a button box would take them to the
    // end of the window's chain in the order they are shown.
    void KeepCreationOrder();
    // The buttons share the row's whole width, as the buttons under an editing panel do,
    // instead of standing at their own width behind free room.
    void ShareWidth();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowButtons();
    void RepairTabOrder(QWidget* before);
    void DropFreeRoom();

    bool hiddenForEmpty_ = false;
    bool keepCreationOrder_ = false;
    bool shareWidth_ = false;
    QList<QPushButton*> made_;  // in the order they were made
};

// The OK and cancel row most dialogs close with: "OK" (OKBtn, the default button, so that Enter
// confirms) and the window's cancel caption (CancelBtn).
TButtonRow* MakeOkCancelRow(QWidget* parent, QPushButton** ok, QPushButton** cancel,
                            const QString& cancelCaption = QStringLiteral("Abbrechen"));

// A row whose buttons share its whole width, as under an editing panel, and which Tab reaches
// in the order its buttons were made.
TButtonRow* MakeSharedWidthRow(QWidget* parent, std::initializer_list<TRowButton> buttons);
