#include <gtest/gtest.h>

#include "shell/Main.h"
#include "shell/MsgBox.h"

TEST(MainWindow, OpensWithCaption) {
    TMainF window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vesmaro Arvent");
    EXPECT_EQ(window.objectName(), "MainF");
}

TEST(MsgBoxFacade, TestsAnswerBoxes) {
    MsgBox::SetAnswerer([](const MsgBox::Request& r) {
        return r.buttons == MsgBox::YesNo ? MsgBox::IdNo : MsgBox::IdOk;
    });
    EXPECT_FALSE(MsgBox::Confirm("Wirklich?"));
    MsgBox::Error("Kaputt");
    ASSERT_EQ(MsgBox::Shown().size(), 2);
    EXPECT_EQ(MsgBox::Shown()[1].caption, "Fehler");
}
