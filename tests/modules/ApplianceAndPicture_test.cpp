// The built-in picture chooser (a built-in picture or a file, its kind letter by extension) and
// the home-appliance dialog against a fake of the appliance server's interface: types and active
// appliances, modules made and bound, the server's notices, and the parts of appliance ids.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "ModuleFixture.h"
#include "model/ListHelpers.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "modules/BSHModulDef.h"
#include "modules/IRDeviceDef.h"
#include "modules/SelPicture.h"
#include "view/Image.h"

namespace {

class PictureChooserTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        InitStatementWords();
    }
};

TEST_F(PictureChooserTest, ABuiltInPictureByButtonOrDoubleClickAndNothingOnCancel) {
    TSelPictureF form;
    form.show();
    // The chooser opens with the first row selected and its preview already loaded.
    EXPECT_EQ(form.PictBox->count(), 89);
    EXPECT_EQ(form.PictBox->currentRow(), 0);
    EXPECT_FALSE(form.Image->Picture().isNull());
    // If the caption is missing, findItems gives an empty list, value(0) yields a null item and
    // row() returns -1, which the assertion below stops on.
    const int forward = form.PictBox->row(form.PictBox->findItems("Vorwärts-Taste",
                                                                  Qt::MatchExactly).value(0));
    ASSERT_GE(forward, 0);
    form.PictBox->setCurrentRow(forward);
    QTest::mouseClick(form.SelBtn, Qt::LeftButton);
    // The reference is "R" followed by field 2 of the picture's entry, the same rule the
    // double-click case checks against BuiltinPictureList.
    EXPECT_EQ(form.SelPictRef, "RUB_Z_Forw");
    EXPECT_FALSE(form.isVisible());

    // Each case needs a fresh form because a choice hides the chooser.
    TSelPictureF twice;
    twice.show();
    QListWidgetItem* item = twice.PictBox->item(65);
    twice.PictBox->setCurrentItem(item);
    // Emitting the signal directly runs the form's double-click handler without simulating click
    // positions.
    Q_EMIT twice.PictBox->itemDoubleClicked(item);
    // Row 65 is compared with BuiltinPictureList[65], so the list rows follow that list's order.
    EXPECT_EQ(twice.SelPictRef, "R" + GetField(2, BuiltinPictureList[65]));
    EXPECT_FALSE(twice.isVisible());

    TSelPictureF cancelled;
    cancelled.show();
    QTest::mouseClick(cancelled.BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(cancelled.SelPictRef.isEmpty());
    // Closing the window takes a different path from the Cancel button, and it must leave the
    // reference empty too.
    TSelPictureF closed;
    closed.show();
    closed.close();
    EXPECT_TRUE(closed.SelPictRef.isEmpty());
}

// The buttons stand in a column of their own under the preview; Tab still goes from the list to
// them in the order they read, and Enter takes the picture.
TEST_F(PictureChooserTest, TabGoesFromTheListThroughTheButtonsInTheirOrder) {
    TSelPictureF form;
    form.show();
    // nextStop walks the focus chain from w and returns the first widget Tab would reach, one that
    // accepts Tab focus, is enabled and is visible. It gives nullptr if the walk ends or comes
    // back to w without finding one.
    const auto nextStop = [](QWidget* w) {
        for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible()) return n;
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* at = form.PictBox;
    // From the list, the next three Tab stops must be SelBtn, FromFileBtn and BitBtn2 in that
    // order; the check after the loop shows the chain wraps back to the list.
    for (QPushButton* b : {form.SelBtn, form.FromFileBtn, form.BitBtn2}) {
        at = nextStop(at);
        EXPECT_EQ(at, b);
    }
    EXPECT_EQ(nextStop(form.BitBtn2), form.PictBox);
    // SelBtn being the default button is what lets Enter take the picture.
    EXPECT_TRUE(form.SelBtn->isDefault());
}

// The upper-case ".JPG" still maps to J, so the extension is matched regardless of case. A PNG is
// refused: the reference stays empty, the form stays open and one message is shown.
TEST_F(PictureChooserTest, AFileGetsTheLetterOfItsKindAndOtherFilesAreRefused) {
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpg = dir.filePath("lampe.JPG"), bmp = dir.filePath("lampe.bmp"),
                  png = dir.filePath("lampe.png");
    ASSERT_TRUE(picture.save(jpg, "JPG"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    // Each pair holds a file and its expected reference, the kind letter followed by the full
    // path.
    for (const auto& [file, ref] : {std::pair{jpg, "J" + jpg}, std::pair{bmp, "B" + bmp}}) {
        TSelPictureF form;
        // InitDir becomes the folder of the file request, which is checked after the click.
        form.InitDir = dir.path();
        // The init-capture copies the structured binding, since C++17 lambdas cannot capture
        // structured bindings directly.
        TestPort().AnswerFile = [file = file](const TFileRequest&) { return file; };
        form.show();
        QTest::mouseClick(form.FromFileBtn, Qt::LeftButton);
        EXPECT_EQ(form.SelPictRef, ref);
        EXPECT_EQ(TestPort().FileRequests.last().folder, dir.path());
    }
    TSelPictureF form;
    TestPort().AnswerFile = [png](const TFileRequest&) { return png; };
    form.show();
    QTest::mouseClick(form.FromFileBtn, Qt::LeftButton);
    EXPECT_TRUE(form.SelPictRef.isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes().size(), 1);
}

// The appliance server as the dialog sees it: answers set by the test, calls recorded.
class FakeServer : public IBSHComObj {
public:
    // Each call is recorded as a text line in call order. The tests compare these lines exactly,
    // so their wording matters.
    QStringList calls;
    // The text GetDeviceList hands back; a test sets it before delivering a notice.
    QString devices;
    // Only records the request; the test then calls DeviceListNotice itself to deliver the answer.
    void RequestDevices(int32_t request, int32_t number, QObject*) override {
        calls << QStringLiteral("RequestDevices %1 %2").arg(request).arg(number);
    }
    QString GetDeviceList() override {
        calls << "GetDeviceList";
        return devices;
    }
    void ShowComWindow() override { calls << "ShowComWindow"; }
    void HideComWindow() override { calls << "HideComWindow"; }
    // Records whether a window or null was registered for notices.
    void SetNotifyWindow(QObject* window) override {
        calls << (window ? "SetNotifyWindow" : "SetNotifyWindow nil");
    }
    int32_t SendToAppliance(const QString& target, const QString& command) override {
        calls << "SendToAppliance " + target + " " + command;
        return 0;
    }
    // Not recorded. It answers "vars" plus the type code, so a module made with code 31001 ends up
    // with OSysVars "vars31001".
    int32_t GetTypeSysVars(int32_t typeCode, QString& vars) override {
        vars = QStringLiteral("vars%1").arg(typeCode);
        return 0;
    }
    int32_t OpenServiceWindow(int, int, int32_t typeCode, const QString& id) override {
        calls << QStringLiteral("OpenServiceWindow %1 ").arg(typeCode) + id;
        return 0;
    }
};

class ApplianceTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        answerNames({});
    }
    // Queues answers for the dialog's text prompts, one per prompt in order. A null QString
    // accepts the proposed value r.value, and once the queue is empty every prompt gets nullopt.
    // mutable is needed because takeFirst changes the captured copy. For example, {QString(), "X"}
    // accepts the first proposal and answers "X" to the second prompt.
    void answerNames(QStringList names) {
        TestPort().AnswerText = [names](const TTextRequest& r) mutable -> std::optional<QString> {
            if (names.isEmpty()) return std::nullopt;
            const QString next = names.takeFirst();
            return next.isNull() ? r.value : next;
        };
    }
    // A failed ASSERT inside a helper only leaves the helper, so the calling test runs on.
    static void pick(QListWidget* list, const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->setCurrentItem(found.first());
    }
    FakeServer server;
};

TEST(ApplianceIds, ClassAndSerialParts) {
    struct Case {
        const char* id;
        const char* klass;
        const char* serial;
    };
    // The cases fix the split: a single dot splits there, three dots split at the second one, and
    // an id with no dot gives the whole id as both parts.
    for (const Case& c : {Case{"airconditionEHS.BSH_AirConditioner.4711", "airconditionEHS."
                                                                            "BSH_AirConditioner",
                               "4711"},
                          Case{"herd.0815", "herd", "0815"}, Case{"einzeln", "einzeln", "einzeln"},
                          Case{"a.b.c.d", "a.b", "c.d"}}) {
        EXPECT_EQ(ApplianceClassPart(c.id), c.klass) << c.id;
        EXPECT_EQ(ApplianceSerialPart(c.id), c.serial) << c.id;
    }
}

TEST_F(ApplianceTest, ATypeMakesAnUnboundModuleAndTheTypeIsRegisteredOnce) {
    TBSHModulDefF form(server);
    form.show();
    // Opening the dialog hides the server window, registers the dialog for notices and sends one
    // command, in this order.
    EXPECT_EQ(server.calls, (QStringList{"HideComWindow", "SetNotifyWindow",
                                         "SendToAppliance 0 *FCO=1001"}));
    EXPECT_EQ(form.LB->count(), 5);
    // The transfer button stays hidden while types are listed.
    EXPECT_TRUE(form.TransIDBtn->isHidden());

    answerNames({QString(), "Mein Herd"});
    pick(form.LB, "serve@home Klimagerät");
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    // The proposed name is the type name with "ä" written as "ae".
    EXPECT_EQ(TestPort().TextRequests.last().value, "Klimageraet");
    ASSERT_TRUE(form.Created.Alive());
    const TPSModul& klima = *form.Created;
    // A module made from a type has serial "-", and MIDSTR is the class part, a dot, then that
    // serial.
    EXPECT_EQ(klima.SerNo, "-");
    EXPECT_EQ(klima.MIDSTR, "airconditionEHS.BSH_AirConditioner.-");
    EXPECT_EQ(klima.MID, 31001);
    EXPECT_EQ(klima.MSysT, 31000);
    const TPSObj& obj = *klima.Devices[0]->ObjHandle;
    EXPECT_EQ(obj.OTypInfo, "Klimagerät;1Z:aus;1V:B0;2Z:an;2V:B1");
    EXPECT_EQ(obj.OZustInfo, "Klimagerät;1B:RUB_BSHAirC_ka;2B:RUB_BSHAirC_ke;OZ:1");
    // The value comes from FakeServer::GetTypeSysVars called with the module's MID.
    EXPECT_EQ(obj.OSysVars, "vars31001");
    EXPECT_TRUE(ProjectIsChanged());
    // The service button stays off until the module is bound to an active appliance, as the next
    // test shows.
    EXPECT_FALSE(form.ServiceBtn->isEnabled());

    // A second module of the type: the proposal counts on, the type is not added again.
    answerNames({QString()});
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    // The proposal gets a counter because "Klimageraet" is now taken.
    EXPECT_EQ(TestPort().TextRequests.last().value, "Klimageraet1");
    // filter matches substrings; one hit in each list means the type was registered only once.
    EXPECT_EQ(TypDefList.Keys().filter("Klimagerät").size(), 1);
    EXPECT_EQ(TypDefBList.Keys().filter("Klimagerät").size(), 1);

    // "Mein Herd": object, device and list key Mein_Herd, the module keeps its name; no pictures.
    answerNames({"Mein Herd"});
    pick(form.LB, "serve@home Trockner");
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    ASSERT_TRUE(form.Created.Alive());
    EXPECT_EQ(form.Created->MName, "Mein Herd");
    // The space becomes "_" in the list key and the device name, while MName keeps it.
    EXPECT_EQ(ModuleList.Strings(ModuleList.IndexOfObject(form.Created)), "Mein_Herd");
    EXPECT_EQ(form.Created->Devices[0]->DNam, "Mein_Herd");
    EXPECT_TRUE(form.Created->Devices[0]->ObjHandle->OTypInfo.isEmpty());
    EXPECT_TRUE(form.Created->Devices[0]->ObjHandle->OZustInfo.isEmpty());
    // ModulBox gains one entry per module made: three here, four after the retry below.
    EXPECT_EQ(form.ModulBox->count(), 3);

    // A name any module has is asked again.
    answerNames({"klimageraet", "Herd2"});
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{"Dieser Modulname existiert schon"});
    EXPECT_EQ(form.ModulBox->count(), 4);
    expectNoDanglingHandles();
}

// A window that hears of a new appliance or infrared module looks at its object at once: the
// object's device is bound to it and to the module by then, on every telling.
TEST_F(ApplianceTest, ANewModulesObjectIsToldWithItsDeviceBound) {
    TBSHModulDefF form(server);
    form.show();
    struct Case {
        const char* object;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"Klimageraet",
         [&] {
             answerNames({QString()});
             pick(form.LB, "serve@home Klimagerät");
             QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
         }},
        {"Fernseher", [] { CreateIRDeviceModule("Fernseher", IRPresetKeys(true, false, false)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // Declared inside the loop so that each case starts with an empty seen list.
        struct Looker : TProjectObserver {
            QString name;
            QStringList seen;
            // On every edit it records whether the object is listed, has a device, whether that
            // device points back at the object's handle, and whether the device's module handle is
            // alive.
            void ProjectEdited(TProjectEdit, const QString&) override {
                const int at = ObjectList.IndexOf(name);
                const TPSObj* o = at < 0 ? nullptr : ObjectList.Objects(at).Get();
                const TDevice* d = o ? o->DevHandle.Get() : nullptr;
                if (!o)
                    seen << "not listed";
                else if (!d || !(d->ObjHandle == o->Handle) || !d->ModHandle.Alive())
                    seen << "unbound";
                else
                    seen << "bound";
            }
        } looker;
        looker.name = QString::fromUtf8(c.object);
        // Removing the observer before the local goes out of scope keeps the observer list from
        // pointing at a dead object.
        AddProjectObserver(&looker);
        c.make();
        RemoveProjectObserver(&looker);
        // Without at least one notice, the all-bound check below would pass without testing
        // anything.
        ASSERT_FALSE(looker.seen.isEmpty());
        EXPECT_EQ(looker.seen.count("bound"), looker.seen.size())
            << looker.seen.join(", ").toStdString();
    }
}

TEST_F(ApplianceTest, ActiveAppliancesArriveAfterTheNoticeAndBindToOneModule) {
    TBSHModulDefF form(server);
    form.show();
    answerNames({QString()});
    pick(form.LB, "serve@home Klimagerät");
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    const PPSModul klima = form.Created;

    QTest::mouseClick(form.ShowDevicesBtn, Qt::LeftButton);
    // Switching to active appliances sends the request, flips the button text and reveals the
    // transfer button.
    EXPECT_EQ(server.calls.last(), "RequestDevices 10 100");
    EXPECT_EQ(form.ShowDevicesBtn->text(), "&alle Typen anzeigen");
    EXPECT_FALSE(form.TransIDBtn->isHidden());
    server.devices = "airconditionEHS.BSH_AirConditioner.4711;herd0815";
    // The test delivers the notice and then runs the timer handler by hand, notice first, before
    // the list holds the two ids.
    form.DeviceListNotice(10, 2);
    form.Timer1Timer();
    ASSERT_EQ(form.LB->count(), 2);

    // Bind the air conditioner: same class part as the module's.
    pick(form.LB, "airconditionEHS.BSH_AirConditioner.4711");
    pick(form.ModulBox, klima->MName);
    // The transfer is allowed because the appliance's class part matches the module's MIDSTR.
    EXPECT_TRUE(form.TransIDBtn->isEnabled());
    // The flag is cleared so the check after the click shows that the binding itself changed the
    // project.
    MarkProjectUnchanged();
    QTest::mouseClick(form.TransIDBtn, Qt::LeftButton);
    EXPECT_EQ(klima->SerNo, "4711");
    EXPECT_EQ(klima->MIDSTR, "airconditionEHS.BSH_AirConditioner.4711");
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_TRUE(form.ServiceBtn->isEnabled());
    // Now bound: selecting it again refuses a new module for it.
    form.LBClick();
    EXPECT_FALSE(form.SelModulBtn->isEnabled());
    // Binding it to the same id again changes nothing to save.
    MarkProjectUnchanged();
    QTest::mouseClick(form.TransIDBtn, Qt::LeftButton);
    EXPECT_FALSE(ProjectIsChanged());
    QTest::mouseClick(form.ServiceBtn, Qt::LeftButton);
    // The service window gets the module's MID and its full bound id.
    EXPECT_EQ(server.calls.last(), "OpenServiceWindow 31001 airconditionEHS.BSH_AirConditioner.4711");

    // An id without "." belongs to the row with the empty class name, "Herd".
    pick(form.LB, "herd0815");
    answerNames({QString()});
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    ASSERT_TRUE(form.Created.Alive());
    EXPECT_EQ(form.Created->MTyp, "Herd");
    // With no dot in the id, the serial is the whole id, matching ApplianceSerialPart for such
    // ids.
    EXPECT_EQ(form.Created->SerNo, "herd0815");

    // An appliance of a class no row knows makes nothing.
    server.devices = "waschen.BSH_Washer.1";
    form.DeviceListNotice(10, 1);
    form.Timer1Timer();
    pick(form.LB, "waschen.BSH_Washer.1");
    const int modules = ModuleList.Count();
    QTest::mouseClick(form.SelModulBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{"Kein Eintrag ausgewählt"});
    EXPECT_EQ(ModuleList.Count(), modules);
}

TEST_F(ApplianceTest, NoConnectionAndNoAppliancesGoBackToTheTypes) {
    TBSHModulDefF form(server);
    form.show();
    // A count of 0 gives the no-connection status, while a nonzero count with an empty list gives
    // the no-appliances status. Both go back to the five type rows, restore the button text and
    // beep.
    for (const auto& [count, devices, status] :
         {std::tuple{0, "", "Keine Verbindung zur Schnittstelle"},
          std::tuple{3, "", "Keine aktiven Geräte gefunden"}}) {
        QTest::mouseClick(form.ShowDevicesBtn, Qt::LeftButton);
        // Clicking while types are shown switches to appliance mode, so ShowTypes must be false
        // before the notice.
        ASSERT_FALSE(form.ShowTypes);
        server.devices = devices;
        form.DeviceListNotice(10, count);
        form.Timer1Timer();
        EXPECT_TRUE(form.ShowTypes);
        EXPECT_EQ(form.LB->count(), 5);
        EXPECT_EQ(form.StatusBar->currentMessage(), status);
        EXPECT_EQ(form.ShowDevicesBtn->text(), "&aktive Geräte anzeigen");
        EXPECT_EQ(TestPort().Beeps.last(), kBeepHand);
    }
    // Ticking the box asks the server to show its window.
    form.ViewBSHComFormCB->click();
    EXPECT_EQ(server.calls.last(), "ShowComWindow");
}

}  // namespace
