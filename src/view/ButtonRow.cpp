// The dialogs' button row: a QDialogButtonBox held to the Windows order of its roles and left
// without an automatic default button.
#include "view/ButtonRow.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

#include <algorithm>
#include <map>

#include "view/Named.h"

namespace {
// The style of a row and of its buttons: the application's style in everything but two answers,
// the order the row asks for and no room for icons on its buttons (which a button in a button
// box would otherwise keep free), so that the buttons measure and draw as they do in any other
// place of the window.
class TButtonOrderStyle : public QProxyStyle {
public:
    explicit TButtonOrderStyle(QDialogButtonBox::ButtonLayout layout) : layout_(layout) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout) return layout_;
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return app()->styleHint(hint, option, widget, data);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        app()->drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        app()->drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        app()->drawComplexControl(control, option, painter, widget);
    }
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole) const override {
        app()->drawItemText(painter, rect, flags, pal, enabled, text, textRole);
    }
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                        const QPixmap& pixmap) const override {
        app()->drawItemPixmap(painter, rect, alignment, pixmap);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        return app()->sizeFromContents(type, option, size, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        return app()->subElementRect(element, option, widget);
    }
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override {
        return app()->subControlRect(cc, opt, sc, widget);
    }
    QRect itemTextRect(const QFontMetrics& fm, const QRect& r, int flags, bool enabled,
                       const QString& text) const override {
        return app()->itemTextRect(fm, r, flags, enabled, text);
    }
    QRect itemPixmapRect(const QRect& r, int flags, const QPixmap& pixmap) const override {
        return app()->itemPixmapRect(r, flags, pixmap);
    }
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos, const QWidget* widget) const override {
        return app()->hitTestComplexControl(control, option, pos, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        return app()->pixelMetric(metric, option, widget);
    }
    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                      Qt::Orientation orientation, const QStyleOption* option,
                      const QWidget* widget) const override {
        return app()->layoutSpacing(control1, control2, orientation, option, widget);
    }
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override {
        return app()->standardIcon(standardIcon, option, widget);
    }
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption* opt,
                           const QWidget* widget) const override {
        return app()->standardPixmap(standardPixmap, opt, widget);
    }
    QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                const QStyleOption* opt) const override {
        return app()->generatedIconPixmap(iconMode, pixmap, opt);
    }
    QPalette standardPalette() const override { return app()->standardPalette(); }
    void polish(QWidget* widget) override { app()->polish(widget); }
    void unpolish(QWidget* widget) override { app()->unpolish(widget); }

private:
    static QStyle* app() { return QApplication::style(); }
    QDialogButtonBox::ButtonLayout layout_;
};

// One style per order for the program, owned by the application so that it outlives every
// window.
QStyle* buttonOrderStyle(QDialogButtonBox::ButtonLayout layout) {
    static std::map<int, QPointer<QStyle>> styles;
    QPointer<QStyle>& style = styles[layout];
    if (!style) {
        style = new TButtonOrderStyle(layout);
        style->setParent(qApp);
    }
    return style;
}

// The last widget ahead of `w` in the focus chain that Tab stops at, or null.
QWidget* tabStopBefore(QWidget* w) {
    for (QWidget* p = w->previousInFocusChain(); p && p != w->window();
         p = p->previousInFocusChain())
        if (p->focusPolicy() & Qt::TabFocus) return p;
    return nullptr;
}
}  // namespace

TButtonRow::TButtonRow(QWidget* parent, std::initializer_list<TRowButton> buttons,
                       Qt::Orientation orientation)
    : QDialogButtonBox(orientation, parent) {
    setStyle(buttonOrderStyle(WinLayout));
    if (orientation == Qt::Vertical) SetOrientation(orientation);
    for (const TRowButton& entry : buttons) Add(entry);
}

QPushButton* TButtonRow::Add(const TRowButton& entry) {
    QPushButton* button = Make(entry.caption, entry.name);
    Place(button, entry.role);
    if (entry.field) *entry.field = button;
    return button;
}

QPushButton* TButtonRow::Make(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, this);
    button->setStyle(style());
    if (name) named(button, name);
    made_ << button;
    return button;
}

void TButtonRow::Place(QPushButton* button, QDialogButtonBox::ButtonRole role) {
    QWidget* before = keepCreationOrder_ ? tabStopBefore(this) : nullptr;
    addButton(button, role);
    DropFreeRoom();
    button->installEventFilter(this);
    if (keepCreationOrder_) RepairTabOrder(before);
}

void TButtonRow::SetOrientation(Qt::Orientation orientation) {
    setOrientation(orientation);
    DropFreeRoom();
    if (orientation == Qt::Vertical) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TButtonRow::KeepCreationOrder() {
    keepCreationOrder_ = true;
    RepairTabOrder(tabStopBefore(this));
}

void TButtonRow::RepairTabOrder(QWidget* before) {
    if (before && !made_.isEmpty()) QWidget::setTabOrder(before, made_.first());
    for (int i = 1; i < made_.size(); ++i) QWidget::setTabOrder(made_[i - 1], made_[i]);
}

void TButtonRow::ShareWidth() {
    shareWidth_ = true;
    DropFreeRoom();
}

void TButtonRow::DropFreeRoom() {
    // The box lays its buttons out again, with its free room, whenever its buttons, its
    // orientation or its style change: the room is taken out each time.
    QLayout* box = layout();
    if (!shareWidth_ || !box) return;
    bool dropped = false;
    for (int i = 0; i < box->count(); ++i) {
        QSpacerItem* room = box->itemAt(i)->spacerItem();
        if (!room || room->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed) continue;
        room->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        dropped = true;
    }
    if (dropped) box->invalidate();
}

void TButtonRow::UseLayout(QDialogButtonBox::ButtonLayout layout) {
    setStyle(buttonOrderStyle(layout));
    for (QAbstractButton* b : buttons()) b->setStyle(style());
    DropFreeRoom();
}

bool TButtonRow::event(QEvent* event) {
    // The box would make its first accepting button the default when shown; which button is
    // the default (if any) is the window's choice.
    if (event->type() == QEvent::Show) return QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) DropFreeRoom();
    const bool handled = QDialogButtonBox::event(event);
    // A new style has the box lay its buttons out again, with its free room.
    if (event->type() == QEvent::StyleChange) DropFreeRoom();
    return handled;
}

bool TButtonRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        FollowButtons();
    return QDialogButtonBox::eventFilter(watched, event);
}

void TButtonRow::FollowButtons() {
    // Hidden by the window's own hand, not merely not shown yet.
    const auto hiddenByHand = [](const QWidget* w) {
        return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
    };
    const QList<QAbstractButton*> all = buttons();
    const bool anyShown =
        std::any_of(all.begin(), all.end(), [&](QAbstractButton* b) { return !hiddenByHand(b); });
    if (!anyShown && !hiddenByHand(this)) {
        hiddenForEmpty_ = true;
        hide();
    } else if (anyShown && hiddenForEmpty_) {
        hiddenForEmpty_ = false;
        show();
    }
}

TButtonRow* MakeOkCancelRow(QWidget* parent, QPushButton** ok, QPushButton** cancel,
                            const QString& cancelCaption) {
    auto* row = new TButtonRow(
        parent, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", ok},
                 {QDialogButtonBox::RejectRole, cancelCaption, "CancelBtn", cancel}});
    (*ok)->setDefault(true);
    return row;
}

TButtonRow* MakeSharedWidthRow(QWidget* parent, std::initializer_list<TRowButton> buttons) {
    auto* row = new TButtonRow(parent, buttons);
    row->ShareWidth();
    row->KeepCreationOrder();
    return row;
}
