// Windows wide enough for their titles: a narrow window is widened when shown and when its title
// changes, never beyond its maximum width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "modules/IOHdw.h"
#include "shell/TitleFit.h"
#include "view/IRTrans.h"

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

// The wait for an infrared code names itself: an empty title would show the program's file name,
// cut in the narrow window; and it is wide enough for the title it has.
TEST(TitleFit, TheInfraredWaitNamesItselfAndFitsItsTitle) {
    InstallTitleFit();
    QString title;
    int width = 0, needed = 0;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget* wait = QApplication::activeModalWidget();
        if (!wait) return;
        title = wait->windowTitle();
        width = wait->width();
        needed = TitleBarWidth(title, *wait);
        looked = true;
    });
    EXPECT_TRUE(WaitForIRReceipt(nullptr, [&] { return looked; }));
    EXPECT_EQ(title, "Warte auf Empfang");
    EXPECT_GE(width, needed);
}

}  // namespace
