// The K8055 board module dialog: the board address shared by all 17 channel devices (made at
// once, kept on Cancel), the question about an address used twice, the refresh interval and the
// module name, the channel buttons; and a board driven through the stand-in driver library at
// the address the dialog gave.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/ObjDef.h"
#include "link/CommCon.h"
#include "link/CommK8055.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/DeviceModels.h"
#include "model/ModuleEdit.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "modules/K8055.h"

namespace {

class K8055DialogTest : public ModuleFixture {
protected:
    // A board module as a project file holds it: 17 channels DO1..AI2 on one board address.
    PPSModul board(const QString& name, int address) {
        PPSModul m = CreateModule();
        m->MName = name;
        m->MID = DeviceCode::UsbBoard;
        m->MAnzDev = kK8055Channels;
        m->MAdr.Bytes[0] = static_cast<uint8_t>(address);
        const QStringList suffixes{"DO1", "DO2", "DO3", "DO4", "DO5", "DO6", "DO7", "DO8", "AO1",
                                   "AO2", "DI1", "DI2", "DI3", "DI4", "DI5", "AI1", "AI2"};
        for (int k = 1; k <= kK8055Channels; ++k) {
            PPSObj o = CreateObject(name + suffixes[k - 1]);
            PDevice d = CreateDevice();
            d->DNam = o->ObjName;
            d->DID = DeviceCode::UsbBoard;
            d->DAdrT = 71;
            d->DAdr = {71, 2, {static_cast<uint8_t>(address), static_cast<uint8_t>(k), 0, 0}};
            d->ObjHandle = o;
            d->ModHandle = m;
            o->DevHandle = d;
            m->Devices << d;
            DeviceList.AddObject(d->DNam, d);
        }
        ModuleList.AddObject(name, m);
        return m;
    }
    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
};

TEST_F(K8055DialogTest, TheAddressReachesAllChannelsAtOnceAndCancelKeepsNameAndInterval) {
    const PPSModul m = board("Karte", 0);
    K8055TIC = 3;
    TK8055F form;
    form.SetModule(m);
    form.show();
    EXPECT_EQ(form.ModNamEdt->text(), "Karte");
    EXPECT_EQ(form.AdrCB->currentIndex(), 0);
    EXPECT_EQ(form.ATakt->value(), 3);

    MarkProjectUnchanged();
    choose(form.AdrCB, 2);
    EXPECT_TRUE(ProjectIsChanged());
    form.ModNamEdt->setText("Andere");
    form.ATakt->setValue(20);
    // The address chosen again is no change.
    MarkProjectUnchanged();
    choose(form.AdrCB, 2);
    EXPECT_FALSE(ProjectIsChanged());
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());

    EXPECT_EQ(m->MAdr.Bytes[0], 2);
    for (const PDevice& d : m->Devices) EXPECT_EQ(d->DAdr.Bytes[0], 2) << d->DNam.toStdString();
    EXPECT_EQ(m->MName, "Karte");
    EXPECT_EQ(K8055TIC, 3);

    // "&Schließen" stores both.
    form.show();
    form.ModNamEdt->setText("Werkbank");
    form.ATakt->setValue(20);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(m->MName, "Werkbank");
    EXPECT_EQ(K8055TIC, 20);
    EXPECT_TRUE(boxes().isEmpty());
}

// The dialog has its "Abbrechen": Escape and the close box cancel as it does, keeping the name and
// the interval as they were; nothing is left to save.
TEST_F(K8055DialogTest, EscapeAndTheCloseBoxCancelAsAbbrechenDoes) {
    const PPSModul m = board("Karte", 1);
    K8055TIC = 3;
    const std::pair<const char*, std::function<void(TK8055F&)>> ways[] = {
        {"Abbrechen", [](TK8055F& f) { QTest::mouseClick(f.BitBtn1, Qt::LeftButton); }},
        {"Escape", [](TK8055F& f) { QTest::keyClick(f.ModNamEdt, Qt::Key_Escape); }},
        {"close box", [](TK8055F& f) { f.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TK8055F form;
        form.SetModule(m);
        form.show();
        MarkProjectUnchanged();
        form.ModNamEdt->setText("Werkbank");
        form.ATakt->setValue(20);
        leave(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(m->MName, "Karte");
        EXPECT_EQ(K8055TIC, 3);
        EXPECT_FALSE(ProjectIsChanged());
        EXPECT_TRUE(boxes().isEmpty());
    }
}

TEST_F(K8055DialogTest, AnAddressUsedTwiceIsAskedAboutAtEveryClose) {
    const PPSModul first = board("Eins", 1);
    board("Zwei", 1);
    board("Drei", 3);
    answerBoxes({IdNo});
    TK8055F form;
    form.SetModule(first);
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes(), QStringList{"Die Adresse wurde doppelt vergeben. Wollen Sie das Fenster "
                                   "trotzdem schliessen?"});
    EXPECT_EQ(TestPort().Boxes.first().buttons, BoxButtons::YesNo);

    answerBoxes({IdYes});
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(boxes().size(), 1);

    // On a free address nothing is asked.
    answerBoxes({});
    form.show();
    choose(form.AdrCB, 0);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(K8055DialogTest, EachChannelButtonOpensItsObjectAndTheModuleNameFollowsTheRule) {
    const PPSModul m = board("Karte", 0);
    board("Werk", 1);
    TK8055F form;
    form.SetModule(m);
    form.show();
    const std::pair<const char*, int> buttons[] = {
        {"DO1Btn", 1}, {"D06Btn", 6}, {"AA2Btn", 10}, {"DI1Btn", 11}, {"AI2Btn", 17}};
    for (const auto& [name, channel] : buttons) {
        QPushButton* b = form.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        TPSObj* edited = nullptr;
        QTimer::singleShot(0, [&edited] {
            auto* editor = qobject_cast<TObjDefF*>(QApplication::activeModalWidget());
            if (!editor) return;
            edited = editor->EditedObj;
            editor->reject();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(edited) << name;
        EXPECT_EQ(LiveObjectOf(*edited), m->Devices[channel - 1]->ObjHandle) << name;
    }
    // Another module's name is refused: the dialog stays, the name too.
    form.ModNamEdt->setText("WERK");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(m->MName, "Karte");
    EXPECT_EQ(boxes(), QStringList{"Dieser Modulname existiert schon"});
}

// A channel button opens the object editor as every window does: OK applies what it changed to
// the project, Cancel leaves the object as it was, and the rights that lock the editor refuse it
// here too, showing nothing and changing nothing.
TEST_F(K8055DialogTest, AChannelsEditorAppliesOnlyItsOKAndIsRefusedUnderTheLock) {
    const PPSModul m = board("Karte", 0);
    TK8055F form;
    form.SetModule(m);
    form.show();
    struct Case {
        const char* name;
        uint32_t rights;
        bool ok;       // the editor's button, once shown
        bool applied;  // what the editor typed reached the project
    };
    const Case cases[] = {
        {"OK", 0, true, true},
        {"Abbrechen", 0, false, false},
        {"macros locked", Rights::Macros, true, false},
        {"object settings locked", Rights::ObjectSettings, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserRights = c.rights;
        MarkProjectUnchanged();
        const PPSObj live = m->Devices[0]->ObjHandle;
        const QString before = live->OBez;
        const QString typed = QString("Pumpe ") + c.name;
        bool shown = false;
        // What the user does in the editor once it shows.
        const QPointer<QTimer> user = OnModal<TObjDefF>([&](TObjDefF& editor) {
            shown = true;
            editor.ObjBezEdt->setText(typed);
            QTest::mouseClick(c.ok ? editor.OKBtn : editor.CancelBtn, Qt::LeftButton);
        });
        QTest::mouseClick(form.ChannelBtns.first(), Qt::LeftButton);
        delete user.data();  // also where the editor was refused and never came
        EXPECT_EQ(shown, c.rights == 0);
        EXPECT_EQ(live->OBez, c.applied ? typed : before);
        EXPECT_EQ(ProjectIsChanged(), c.applied);
    }
    UserRights = 0;
}

// The board driver of a run finds the board at the address the dialog gave, through the stand-in
// driver library loaded by absolute path from the program folder.
TEST_F(K8055DialogTest, TheStandInDriverDrivesTheBoardAtTheDialogsAddress) {
    QTemporaryDir dir;
    const QString oldProgramDir = ProgramDir;
    ProgramDir = dir.path() + u'/';
    ASSERT_TRUE(QFile::copy(K8055_STUB, ProgramDir + kK8055Library));
    QLibrary stub(ProgramDir + kK8055Library);
    ASSERT_TRUE(stub.load());
    reinterpret_cast<void (*)(int)>(stub.resolve("StubReset"))(0xF);
    const auto digitalOut = reinterpret_cast<long (*)(int)>(stub.resolve("StubDigitalOut"));
    const auto setInputs =
        reinterpret_cast<void (*)(int, long, long, long)>(stub.resolve("StubSetInputs"));

    const PPSModul m = board("Karte", 0);
    {
        TK8055F form;
        form.SetModule(m);
        form.show();
        choose(form.AdrCB, 2);
        form.ATakt->setValue(4);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    }
    ResetLinkGlobals();
    TCommConF comm;
    TCommK8055F boards(comm);
    ASSERT_TRUE(boards.OpenK8055Boards());
    EXPECT_EQ(boards.Timer->interval(), 400);
    // Output 3 of the module: its device's address is the target.
    ASSERT_EQ(
        comm.SendTelegram(m->Devices[2]->DAdr, DeviceCode::UsbBoard, 5, std::vector<uint8_t>{1}),
        1);
    EXPECT_EQ(digitalOut(2), 0b100);
    EXPECT_EQ(digitalOut(0), 0);
    // Input 2 of board 2 arrives from the address of the module's DI2 device.
    setInputs(2, 0b10, 0, 0);
    boards.TimerTimer();
    TReceivedTelegram t;
    ASSERT_EQ(comm.ReceiveTelegram(t), 1);
    EXPECT_TRUE(SameDeviceAddress(t.Source, m->Devices[11]->DAdr));
    boards.CloseK8055Boards();
    stub.unload();
    ProgramDir = oldProgramDir;
}

}  // namespace
