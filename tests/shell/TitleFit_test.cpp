// Windows wide enough for their titles: a narrow window is widened when shown and when its title
// changes, never beyond its maximum width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "modules/IOHdw.h"
#include "shell/TitleFit.h"

namespace {

int boldTextWidth(const QString& text) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(text);
}

// A small dialog: its contents alone would make it narrower than its title.
std::unique_ptr<QDialog> smallDialog(const QString& title) {
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle(title);
    auto* layout = new QVBoxLayout(d.get());
    layout->addWidget(new QLabel(QStringLiteral("Ja"), d.get()));
    return d;
}

TEST(TitleFit, WindowsAreWideEnoughForTheirTitles) {
    InstallTitleFit();
    // The address-learning window of the program.
    TIOHdwF wait;
    wait.show();
    EXPECT_GE(wait.width(), boldTextWidth(wait.windowTitle()) + 96);
    // A title set while the window shows.
    auto d = smallDialog(QStringLiteral("OK"));
    d->show();
    const QString longer =
        QStringLiteral("Raumregler-Einstellungen für das Obergeschoss empfangen");
    d->setWindowTitle(longer);
    EXPECT_GE(d->width(), boldTextWidth(longer) + 96);
    // A window that may not grow so far keeps its maximum width.
    auto narrow = smallDialog(longer);
    narrow->setMaximumWidth(150);
    narrow->show();
    EXPECT_EQ(narrow->width(), 150);
}

}  // namespace
