#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringList>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "view/ButtonRow.h"
#include "view/Named.h"

namespace {

// The application's style answering a desktop's button order and, as KDE's and GNOME's do, that
// dialog buttons carry icons.
class DesktopOrderStyle : public QProxyStyle {
public:
    DesktopOrderStyle(QStyle* base, int layout) : QProxyStyle(base), layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout) return layout_;
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    int layout_;
};

// A window with a text field, closed by OK, Abbrechen and Hilfe and shown at a width that leaves
// room on the left. A plain window, not a dialog: a dialog makes its first button the default
// itself, a window leaves that to whoever builds it.
struct RowWindow {
    QWidget dialog;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    TButtonRow* row = nullptr;

    RowWindow() {
        auto* field = new QLineEdit(&dialog);
        row = new TButtonRow(
            &dialog,
            {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn},
             {QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "CancelBtn", &CancelBtn},
             {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn}});
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(row);
        dialog.resize(500, 90);
    }
};

class ButtonRowOnDesktop : public ::testing::TestWithParam<QDialogButtonBox::ButtonLayout> {
protected:
    void SetUp() override {
        styleName_ = QApplication::style()->name();
        QApplication::setStyle(
            new DesktopOrderStyle(QStyleFactory::create(styleName_), GetParam()));
    }
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(styleName_)); }

private:
    QString styleName_;
};

TEST_P(ButtonRowOnDesktop, KeepsTheWindowsOrderAtTheRightAndTheButtonsSize) {
    RowWindow d;
    QPushButton plain(QStringLiteral("Abbrechen"), &d.dialog);
    d.dialog.show();
    EXPECT_EQ(d.CancelBtn->sizeHint(), plain.sizeHint());
    ASSERT_NE(d.OKBtn, nullptr);
    EXPECT_EQ(d.dialog.findChild<QPushButton*>("CancelBtn"), d.CancelBtn);
    EXPECT_EQ(d.HelpBtn->text(), "&Hilfe");
    EXPECT_GT(d.OKBtn->x(), d.row->width() / 3);
    EXPECT_LT(d.OKBtn->x(), d.CancelBtn->x());
    EXPECT_LT(d.CancelBtn->x(), d.HelpBtn->x());
    EXPECT_EQ(d.row->buttonRole(d.CancelBtn), QDialogButtonBox::RejectRole);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ButtonRowOnDesktop,
                         ::testing::Values(QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout,
                                           QDialogButtonBox::KdeLayout,
                                           QDialogButtonBox::GnomeLayout));

TEST(ButtonRow, LeavesTheDefaultButtonToTheWindow) {
    RowWindow d;
    d.dialog.show();
    EXPECT_FALSE(d.OKBtn->isDefault());
    d.CancelBtn->setDefault(true);
    d.dialog.hide();
    d.dialog.show();
    EXPECT_TRUE(d.CancelBtn->isDefault());
    EXPECT_FALSE(d.OKBtn->isDefault());
}

TEST(ButtonRow, TakesNoRoomWithAllItsButtonsHidden) {
    RowWindow d;
    d.OKBtn->hide();
    d.CancelBtn->hide();
    d.dialog.show();
    EXPECT_TRUE(d.row->isVisible()) << "one button left";
    d.HelpBtn->hide();
    EXPECT_FALSE(d.row->isVisible());
    d.CancelBtn->show();
    EXPECT_TRUE(d.row->isVisible());
    EXPECT_TRUE(d.CancelBtn->isVisible());
    EXPECT_FALSE(d.OKBtn->isVisible());
}

TEST(ButtonRow, OtherOrderOnRequest) {
    QWidget dialog;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* row = new TButtonRow(
        &dialog,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OKBtn", &ok},
         {QDialogButtonBox::RejectRole, QStringLiteral("&Abbruch"), "CancelBtn", &cancel}});
    row->UseLayout(QDialogButtonBox::GnomeLayout);
    (new QVBoxLayout(&dialog))->addWidget(row);
    dialog.show();
    EXPECT_LT(cancel->x(), ok->x());
}

// A row whose buttons share its width, as under an editing panel: they fill the row from edge to
// edge in their order, and still do after the box lays its buttons out again for a new style.
TEST(ButtonRow, SharedWidthFillsTheRowEvenAfterANewLayout) {
    RowWindow d;
    d.row->ShareWidth();
    d.dialog.show();
    QApplication::processEvents();
    const auto fillsTheRow = [&d] {
        EXPECT_EQ(d.OKBtn->x(), 0);
        EXPECT_LT(d.OKBtn->x(), d.CancelBtn->x());
        EXPECT_LT(d.CancelBtn->x(), d.HelpBtn->x());
        EXPECT_EQ(d.HelpBtn->geometry().right(), d.row->width() - 1);
        EXPECT_GT(d.OKBtn->width(), d.OKBtn->sizeHint().width());
    };
    fillsTheRow();
    d.row->UseLayout(QDialogButtonBox::WinLayout);
    d.row->setStyle(d.row->style());
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(d.row, &styleChange);
    QApplication::processEvents();
    fillsTheRow();

    RowWindow plain;
    plain.dialog.show();
    EXPECT_GT(plain.OKBtn->x(), 0) << "a row of its own width stands behind free room";
}

// A window that makes its buttons among its other parts and places them once the row is
// complete: Tab reaches them where and in the order they were made, not in the order shown at
// the end of the window.
TEST(ButtonRow, TabFollowsTheOrderTheButtonsWereMade) {
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(named(new QLineEdit(&dialog), "Before"));
    auto* row = new TButtonRow(&dialog, {});
    row->KeepCreationOrder();
    QPushButton* help = row->Make(QStringLiteral("&Hilfe"), "HelpBtn");
    QPushButton* ok = row->Make(QStringLiteral("OK"), "OKBtn");
    layout->addWidget(named(new QLineEdit(&dialog), "After"));
    row->Place(ok, QDialogButtonBox::AcceptRole);
    row->Place(help, QDialogButtonBox::HelpRole);
    layout->addWidget(row);
    dialog.show();

    QStringList chain;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
    EXPECT_EQ(chain, (QStringList{"Before", "HelpBtn", "OKBtn", "After"}));
    EXPECT_LT(ok->x(), help->x());  // shown in the row's own order
}

}  // namespace
