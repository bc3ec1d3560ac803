#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ScriptedUserPort.h"
#include "shell/DesktopUserPort.h"
#include "shell/Main.h"

TEST(MainWindow, OpensWithCaption) {
    TMainF window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vesmaro Arvent");
    // Not the application's display name, which the platform appends to every window's caption
    // ("Adresse empfangen — Vesmaro Arvent").
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(window.objectName(), "MainF");
}

// The real port shows a message box with the request's words and gives back the button pressed,
// numbered as the classic results.
TEST(DesktopUserPort, BoxesAnswerWithTheButtonPressed) {
    struct Case {
        BoxButtons buttons;
        QMessageBox::StandardButton pressed;
        int answer;
    };
    const Case cases[] = {
        {BoxButtons::Ok, QMessageBox::Ok, IdOk},
        {BoxButtons::OkCancel, QMessageBox::Cancel, IdCancel},
        {BoxButtons::YesNo, QMessageBox::Yes, IdYes},
        {BoxButtons::YesNoCancel, QMessageBox::No, IdNo},
    };
    TDesktopUserPort desktop;
    TUserPortSwap swap(&desktop);
    for (const Case& c : cases) {
        QString shownText, shownCaption;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shownText = box->text();
            shownCaption = box->windowTitle();
            box->button(c.pressed)->click();
        });
        EXPECT_EQ(AskUser("Soll es überschrieben werden ?", "Projekt", c.buttons), c.answer);
        EXPECT_EQ(shownText, "Soll es überschrieben werden ?");
        EXPECT_EQ(shownCaption, "Projekt");
    }
}
