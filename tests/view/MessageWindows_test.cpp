/*
 * Tests the popup message form and the message list form against the shared model and view
 * globals. ShowMes shows a text, counts timer ticks up to a limit and hides the form on the tick
 * after it. A limit of zero leaves the form up until OK is pressed. ShowMesModal blocks and
 * returns whether OK ended it, so those tests drive the form from a zero-delay single shot that
 * fires inside its modal loop. The list form shows the logged system messages, one battery warning
 * per module, and the modules whose objects' last contact is more than 62 minutes old.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ProjectMarks.h"
#include "view/MsgList.h"
#include "view/ShowMes.h"
#include "view/ViewGlobals.h"
#include "view/ViewReset.h"

namespace {

// A missing widget is recorded as a failure by name, but null is still returned, so callers assert
// before using the pointer.
template <typename T>
T* child(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class ShowMesForm : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetViewGlobals();
    }
    TShowMesF form;
};

TEST_F(ShowMesForm, LayoutAndFirstTickAfterStart) {
    EXPECT_EQ(form.windowTitle(), "Meldung");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(child<QLabel>(form, "MsgTextLb")->wordWrap());
    ASSERT_NE(child<QPushButton>(form, "OKBtn"), nullptr);
    QTimer* timer = child<QTimer>(form, "Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 100);
    // Enabled as laid out; its first tick stops it with the initial limit 0.
    EXPECT_TRUE(timer->isActive());
    form.Timer1Timer();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ShowMesForm, ClosesItselfAtTheTickAfterTheLimit) {
    form.ShowMes("Schnittstelle gefunden", 0, false, 3);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.OKBtn->isVisible());
    EXPECT_EQ(form.MsgTextLb->text(), "Schnittstelle gefunden");
    // With a limit of 3, ticks 1 to 3 keep the form up and the fourth tick hides it and stops the
    // timer.
    for (int tick = 1; tick <= 3; ++tick) {
        form.Timer1Timer();
        EXPECT_TRUE(form.isVisible()) << tick;
    }
    form.Timer1Timer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isActive());

    // A new message while one is shown restarts the count and replaces the text.
    form.ShowMes("erste", 1, false, 2);
    EXPECT_TRUE(form.OKBtn->isVisible());
    form.Timer1Timer();
    form.Timer1Timer();
    // Without the restart, four ticks would pass the limit of 2. Because the count starts again at
    // "zweite", two ticks later the form is still shown.
    form.ShowMes("zweite", 1, false, 2);
    form.Timer1Timer();
    form.Timer1Timer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.MsgTextLb->text(), "zweite");
}

TEST_F(ShowMesForm, NoTicksKeepsTheWindowUntilOk) {
    form.ShowMes("Bitte bestätigen", 0, false, 0);
    EXPECT_TRUE(form.OKBtn->isVisible());
    EXPECT_FALSE(form.Timer1->isActive());
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ShowMesForm, LogsWithDateAndTime) {
    // A fixed clock makes the logged prefix predictable. The third argument true sends the text to
    // the log as "date time >text".
    SetFixedNow(EncodeDate(2024, 5, 12) + EncodeTime(10, 30, 0));
    form.ShowMes("Makro gestartet", 0, true, 5);
    EXPECT_EQ(MessageLines(), QStringList{"12.05.2024 10:30:00 >Makro gestartet"});
}

TEST_F(ShowMesForm, ModalAnswersItselfUnlessOkIsPressed) {
    // The count runs out: false, at the 31st tick for a limit of 30.
    int ticks = 0;
    // The zero-delay shot runs once the modal loop is running and ticks until the form hides
    // itself.
    QTimer::singleShot(0, &form, [&] {
        while (form.isVisible()) {
            form.Timer1Timer();
            ++ticks;
        }
    });
    EXPECT_FALSE(form.ShowMesModal("Laufzeitfehler\r\nAbbrechen?", 30));
    // For a limit of 30, ticks 1 to 30 keep the question up and tick 31 closes it, so the answer
    // is false.
    EXPECT_EQ(ticks, 31);

    QTimer::singleShot(0, &form, [&] {
        form.Timer1Timer();
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(form.ShowMesModal("Laufzeitfehler\r\nAbbrechen?", 30));
}

TEST_F(ShowMesForm, ModalQuestionIsModalEvenOverAShownMessage) {
    // A run-time message may still be on screen when the error trap asks its question.
    form.ShowMes("Zeitüberschreitung", 0, false, 50);
    ASSERT_TRUE(form.isVisible());
    QWidget* modal = nullptr;
    QTimer::singleShot(0, &form, [&] {
        // This is read inside the modal loop: the already shown, non-modal form has become the
        // active modal widget.
        modal = QApplication::activeModalWidget();
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(form.ShowMesModal("Laufzeitfehler\r\nAbbrechen?", 30));
    EXPECT_EQ(modal, &form);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ShowMesForm, ClosingBringsBackAHiddenMainWindow) {
    QWidget main;
    MainWindow = &main;
    form.Timer1Timer();  // the start tick closes the never shown window
    EXPECT_FALSE(main.isVisible());
    form.ShowMes("Hardwareverbindung wurde automatisch aktiviert", 0, false, 1);
    // The limit is 1, so the first tick keeps the form and the second closes it and shows the
    // hidden MainWindow.
    form.Timer1Timer();
    form.Timer1Timer();
    EXPECT_TRUE(main.isVisible());
    // main is a local, so the global is cleared before it is destroyed.
    MainWindow = nullptr;
}

// ----- The message list -----

class MsgListForm : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetViewGlobals();
    }
    void TearDown() override { ResetModelGlobals(); }

    // An object bound to a device of a module, as the project loader links them.
    void addChannel(const PPSModul& module, const QString& objName, bool battery, bool timeout,
                    TDateTime lastContact) {
        PPSObj obj = CreateObject(objName);  // listed in ObjectList by its creation
        ASSERT_TRUE(obj.Alive());
        PDevice dev = CreateDevice();
        dev->DNam = objName;
        dev->ModHandle = module;
        dev->ObjHandle = obj;
        dev->DBattery = battery;
        dev->DTimeout = timeout;
        DeviceList.AddObject(objName, dev);
        // The links run both ways: the device names its module and object, the module lists the
        // device, and the object points back to it.
        module->Devices.append(dev);
        obj->DevHandle = dev;
        obj->Run.LastContact = lastContact;
    }
    PPSModul addModule(const QString& name) {
        PPSModul m = CreateModule();
        m->MName = name;
        ModuleList.AddObject(name, m);
        return m;
    }
};

TEST_F(MsgListForm, ShowsAndDeletesSystemMessages) {
    TMsgListF form;
    EXPECT_EQ(form.windowTitle(), "Meldungen");
    QComboBox* choice = child<QComboBox>(form, "MsgAuswCB");
    QListWidget* list = child<QListWidget>(form, "ListBox1");
    QPushButton* del = child<QPushButton>(form, "DelBtn");
    ASSERT_TRUE(choice && list && del);
    // Only choice 0 lists system messages. Choice 1 hides the delete button and choice 2 lists
    // time-outs.
    EXPECT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(2), "Zeitüberschreitungen");
    EXPECT_EQ(del->text(), "&Löschen");

    LogMessage("12.05.2024 10:00:00 >Start");
    LogMessage("12.05.2024 10:05:00 >Ende");
    form.show();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "12.05.2024 10:05:00 >Ende");
    EXPECT_TRUE(del->isVisible());

    // A click puts the line into the hint, so a long line can be read whole.
    form.ListBox1Click(list->item(1));
    EXPECT_EQ(list->toolTip(), "12.05.2024 10:05:00 >Ende");

    choice->setCurrentIndex(1);
    EXPECT_FALSE(del->isVisible());
    choice->setCurrentIndex(0);
    // Deleting at choice 0 empties both the list and the message log.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(MessageLines().isEmpty());
    LogMessage("neu");
    // The new log line is shown only once FillList reads the log again.
    form.FillList();
    EXPECT_EQ(list->count(), 1);
}

TEST_F(MsgListForm, BatteryAndTimeoutLists) {
    const TDateTime now = EncodeDate(2024, 5, 12) + EncodeTime(12, 0, 0);
    SetFixedNow(now);
    PPSModul window = addModule("Fenster");
    PPSModul door = addModule("Tuer");
    // Fenster links has battery and time-out flags and a last contact of 63 minutes ago, so it
    // counts in both lists.
    addChannel(window, "Fenster links", true, true, now - EncodeTime(1, 3, 0));
    addChannel(window, "Fenster rechts", true, false, now);
    // 62 minutes exactly is not yet "more than 62".
    addChannel(door, "Tuer", false, true, now - EncodeTime(1, 2, 0));

    // Fenster has two battery devices but yields one line, so warnings are per module. Tuer's
    // device has no battery flag.
    EXPECT_EQ(BatteryWarningLines(), QStringList{" Batterie-Warnung von Fenster"});
    EXPECT_EQ(TimeoutLines(now),
              QStringList{"Fenster, letzte Meldung : " + DateTimeToStr(now - EncodeTime(1, 3, 0))});

    TMsgListF form;
    form.show();
    form.MsgAuswCB->setCurrentIndex(2);
    ASSERT_EQ(form.ListBox1->count(), 1);
    // The time of the line is 12:00 minus 1:03, which gives 10:57. Tuer, at exactly 62 minutes, is
    // left out.
    EXPECT_EQ(form.ListBox1->item(0)->text(), "Fenster, letzte Meldung : 12.05.2024 10:57:00");
}

}  // namespace
