// The parts every window is put together from beside its own controls: a column or row of its
// parts in one call, the status bar at its foot, and its buttons' clicks wired from one list.
#pragma once

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QObject>

#include <functional>
#include <initializer_list>
#include <type_traits>

class QGridLayout;
class QKeyEvent;
class QPlainTextEdit;
class QStatusBar;

// One part of a column or row: a widget or a nested layout with its stretch, or free room
// (`Room`) that takes what the other parts leave.
struct TPart {
    TPart(QWidget* part, int partStretch = 0) : widget(part), stretch(partStretch) {}
    TPart(QLayout* part, int partStretch = 0) : layout(part), stretch(partStretch) {}
    static TPart Room(int roomStretch = 1) {
        return TPart(static_cast<QWidget*>(nullptr), roomStretch);
    }

    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    int stretch = 0;
};

// Adds the parts to the box in their order; a window's layout then reads as the list of its parts.
void AddParts(QBoxLayout* box, std::initializer_list<TPart> parts);

// The box with the parts added, for a layout made and filled in one expression.
template <class Box>
Box* Stack(Box* box, std::initializer_list<TPart> parts) {
    AddParts(box, parts);
    return box;
}

// The status bar at a window's foot, named "StatusBar", without the size grip: the windows are
// sized by their own layouts.
QStatusBar* MakeStatusBar(QWidget* parent);

// A button and the window's method its click runs.
template <class Window>
struct TClick {
    QAbstractButton* button;
    void (Window::*run)();
};

// Wires each button's click to its method of the window.
template <class Window>
void ConnectClicks(Window* window,
                   std::initializer_list<std::type_identity_t<TClick<Window>>> clicks) {
    for (const auto& click : clicks)
        QObject::connect(click.button, &QAbstractButton::clicked, window, click.run);
}

class QCheckBox;
class QPushButton;

// A button of the window's own beside its other controls, named for the tests: Enter never
// presses it, so that Enter stays with the window's default button wherever the focus is.
QPushButton* MakePlainButton(QWidget* parent, const char* name, const QString& caption);

// A text box of several lines (a note, a mail's text) named for the tests: Tab leaves it for the
// next field, as from every other field, instead of typing a tab character into it.
QPlainTextEdit* MakeTextBox(QWidget* parent, const char* name);

// A check box named for the tests, with its hint where it has one.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint = QString());

class TButtonRow;

// The row of a window that closes with "OK" alone: the OK button (OKBtn) is the default, so
// that Enter confirms.
TButtonRow* MakeOkRow(QWidget* parent, QPushButton** ok,
                      const QString& caption = QStringLiteral("OK"));

// A captioned row of the grid that lays out a widget's form: the caption, a label of the grid's
// widget whose buddy is the field (Alt and the caption's "&" letter focus it), in the first
// column, and the field beside it over `columns` columns.
QLabel* AddCaptionRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                      int columns = 1);

// A one-line label for texts of any length, such as the newest message in a status bar: a text
// longer than the label's room never widens its window; it is cut with "…" at the end and shown
// whole as the tool tip. `text()` stays the whole text.
class TElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // True when the text does not fit the label's room as it is now.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// The height that shows `lines` lines of a text box whole in its font: the lines, the document's
// margins and the frame.
int TextLinesHeight(const QPlainTextEdit& box, int lines);

// A window with an entry panel (a line being added or changed, with its own OK and "Abbrechen").
// Every way out (the close button, Escape, the close box) cancels a panel still open, so that it
// is not found open at the next showing, and then runs the window's closing (which writes back
// what it shows); Escape in an open panel is the panel's "Abbrechen", and the window stays.
class TEntryPanelDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // The panel, its "Abbrechen" and the window's closing; set once the panel exists.
    void SetEntryPanel(QWidget* panel, std::function<void()> cancel, std::function<void()> close);
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* panel_ = nullptr;
    std::function<void()> cancel_;
    std::function<void()> close_;
};
