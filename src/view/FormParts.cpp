// The shared parts of a window's layout: a box filled from a list of parts, and the status bar
// every dialog closes with.
#include "view/FormParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <cmath>

#include "view/ButtonRow.h"
#include "view/Named.h"

// A part with a widget is added as that widget, and one with only a layout as that layout; one
// with neither, as `TPart::Room` makes it, becomes free stretch with the part's factor.
void AddParts(QBoxLayout* box, std::initializer_list<TPart> parts) {
    for (const TPart& part : parts) {
        if (part.widget)
            box->addWidget(part.widget, part.stretch);
        else if (part.layout)
            box->addLayout(part.layout, part.stretch);
        else
            box->addStretch(part.stretch);
    }
}

QStatusBar* MakeStatusBar(QWidget* parent) {
    auto* bar = named(new QStatusBar(parent), "StatusBar");
    bar->setSizeGripEnabled(false);
    return bar;
}

QPushButton* MakePlainButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = named(new QPushButton(caption, parent), name);
    // A push button in a dialog is auto-default unless set otherwise, so it would become the
    // default while it has the focus and take Enter.
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* MakeTextBox(QWidget* parent, const char* name) {
    auto* box = named(new QPlainTextEdit(parent), name);
    box->setTabChangesFocus(true);
    return box;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint) {
    auto* box = named(new QCheckBox(caption, parent), name);
    if (!hint.isEmpty()) box->setToolTip(hint);
    return box;
}

TButtonRow* MakeOkRow(QWidget* parent, QPushButton** ok, const QString& caption) {
    auto* row = new TButtonRow(parent, {{QDialogButtonBox::AcceptRole, caption, "OKBtn", ok}});
    (*ok)->setDefault(true);
    return row;
}

QLabel* AddCaptionRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                      int columns) {
    auto* label = new QLabel(caption, grid->parentWidget());
    // A caption's "&" letter leads to its field; without a buddy the "&" would show.
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, columns);
    return label;
}

QSize TElidingLabel::minimumSizeHint() const {
    // Room for the "…" alone: the window keeps its width whatever the text.
    const QMargins m = contentsMargins();
    // Example: an ellipsis 10 pixels wide, contents margins of 1 on each side and margin() 2 give
    // 10 + 1 + 1 + 4 = 16 pixels.
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right() +
                2 * margin(),
            QLabel::minimumSizeHint().height()};
}

bool TElidingLabel::Elided() const {
    // This is the same room as paintEvent computes, so the test matches what is drawn.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().horizontalAdvance(text()) > room.width();
}

void TElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // elidedText returns the text unchanged when it fits the room's width.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

bool TElidingLabel::event(QEvent* event) {
    // The whole text as the tip, only where the label had to cut it.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (Elided())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // The tip event is taken here in both cases, so QLabel's own tip handling never runs for
        // it.
        return true;
    }
    return QLabel::event(event);
}

int TextLinesHeight(const QPlainTextEdit& box, int lines) {
    // The document margin is a real number, and rounding it up keeps the last line from being cut.
    // Example: 3 lines at spacing 16, a margin of 4 and a frame of 1 above and below give 48 + 8 +
    // 2 = 58.
    const int margin = static_cast<int>(std::ceil(box.document()->documentMargin()));
    const QMargins frame = box.contentsMargins();
    return lines * box.fontMetrics().lineSpacing() + 2 * margin + frame.top() + frame.bottom();
}

void TEntryPanelDialog::SetEntryPanel(QWidget* panel, std::function<void()> cancel,
                                      std::function<void()> close) {
    panel_ = panel;
    cancel_ = std::move(cancel);
    close_ = std::move(close);
}

void TEntryPanelDialog::done(int result) {
    // The panel is cancelled before the closing runs, so the closing writes back a state without a
    // half-entered line. `close_` may be unset, but `cancel_` is called whenever the panel is
    // visible.
    if (panel_ && panel_->isVisible()) cancel_();
    if (close_) close_();
    QDialog::done(result);
}

void TEntryPanelDialog::keyPressEvent(QKeyEvent* e) {
    // Only a plain Escape with the panel showing is taken here; returning keeps QDialog from
    // rejecting the window.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && panel_ &&
        panel_->isVisible()) {
        cancel_();
        return;
    }
    QDialog::keyPressEvent(e);
}
