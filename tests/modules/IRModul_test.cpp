// The infrared device dialogs: keys read from and written into the type strings, the first entry
// of a receive text, the key grid's rows, and a key code learnt from a datagram that a loopback
// transceiver peer sends to the program's UDP port; the creation of a device with preset keys.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <functional>

#include "ModuleFixture.h"
#include "link/IRLearning.h"
#include "link/IRTrans.h"
#include "model/ListHelpers.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"
#include "view/ExtInpEdt.h"

// Types as a user does, also characters without a key of their own (tests/TestMain.cpp).
void typeText(QWidget* w, const QString& text);

namespace {

TEST(IRKeys, TypeStringsRoundTripAndKeysWithoutTextAreLeftOut) {
    const QList<TStateObj> keys{{"Power", "power", "RUB_Z_Power"},
                                {"", "leer", "RUB_Z_Stop"},
                                {"Laut", "vol+", "BC:\\bilder\\laut.bmp"}};
    const QString type = IRKeysTypeInfo("IRGeraet", keys);
    const QString state = IRKeysStateInfo("IRGeraet", keys);
    EXPECT_EQ(type, "IRGeraet;1Z:Power;1V:Spower;2Z:Laut;2V:Svol+;");
    EXPECT_EQ(state, "IRGeraet;1B:RUB_Z_Power;2B:BC:\\bilder\\laut.bmp;");
    EXPECT_EQ(IRKeysOf(type, state), (QList<TStateObj>{keys[0], keys[2]}));
    EXPECT_TRUE(IRKeysOf("IRGeraet;", "IRGeraet;").isEmpty());
}

TEST(IRKeys, OnlyTheFirstEntryOfAReceiveTextIsTaken) {
    struct Case {
        const char* text;
        const char* address;  // nullptr: nothing taken
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"@10.0.0.7,tv,power;", "10.0.0.7", "tv", "power"},
        {"x@10.0.0.7,tv,power;@10.0.0.7,tv,power;@10.0.0.7,tv,power;", "10.0.0.7", "tv", "power"},
        {"@10.0.0.7,tv,vol,0,1;", "10.0.0.7", "tv", "vol,0,1"},
        {"@10.0.0.7,tv,power", nullptr, nullptr, nullptr},   // the entry never ended
        {"@10.0.0.7,power;", nullptr, nullptr, nullptr},     // no code
        {"@10.0.0.7,t[v],power;", nullptr, nullptr, nullptr},
        {"@10.0.0.7,tv,po]wer;", nullptr, nullptr, nullptr},
        {"10.0.0.7,tv,power;", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto r = ParseIRReceipt(QString::fromUtf8(c.text));
        if (!c.address) {
            EXPECT_FALSE(r) << c.text;
            continue;
        }
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->Address, c.address);
        EXPECT_EQ(r->Name, c.name);
        EXPECT_EQ(r->Code, c.code);
    }
}

class IRDialogTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QUdpSocket probe;
        probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        EinstData.IRTRANSPTE = probe.localPort();
        probe.close();
        EinstData.IRTRANSHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.IRTRANSPT = peer.localPort();
        link = std::make_unique<TIRTransLink>();
        IRTransLink = link.get();
    }
    void TearDown() override {
        IRTransLink = nullptr;
        link.reset();
        ModuleFixture::TearDown();
    }
    // A device made as the creation dialog makes it, with the power and volume keys.
    PPSModul device(const QString& name = "Fernseher") {
        return CreateIRDeviceModule(name, IRPresetKeys(true, false, false));
    }
    // Sends `text` from the loopback peer to the program's port shortly after the wait began.
    void sendSoon(const QByteArray& text, int times = 1) {
        QTimer::singleShot(150, [this, text, times] {
            for (int i = 0; i < times; ++i)
                peer.writeDatagram(text, QHostAddress(QStringLiteral("127.0.0.1")),
                                   static_cast<quint16>(EinstData.IRTRANSPTE));
        });
    }
    static QStringList keyTexts(const TIRModulF& form) {
        QStringList out;
        for (const TStateObj& k : form.GridKeys()) out << k.Text;
        return out;
    }
    QUdpSocket peer;
    std::unique_ptr<TIRTransLink> link;
};

TEST_F(IRDialogTest, NewKeysAreInsertedAtTheCursorAndEmptyOnesAreNotStored) {
    const PPSModul m = device();
    TIRModulF form;
    form.SetModule(m);
    form.SetupForType(false, kIRModuleType);
    form.show();
    EXPECT_EQ(keyTexts(form), (QStringList{"Power", "Laut", "Leise"}));

    form.SteGrid->setCurrentCell(2, 0);  // the last key
    QTest::mouseClick(form.NewStateBtn, Qt::LeftButton);
    EXPECT_EQ(keyTexts(form), (QStringList{"Power", "Laut", "", "Leise"}));
    form.SteGrid->setCurrentCell(1, 0);
    QTest::mouseClick(form.DownBtn, Qt::LeftButton);
    EXPECT_EQ(keyTexts(form), (QStringList{"Power", "", "Laut", "Leise"}));
    EXPECT_EQ(form.SteGrid->currentRow(), 2);
    QTest::mouseClick(form.UpBtn, Qt::LeftButton);
    QTest::mouseClick(form.UpBtn, Qt::LeftButton);
    EXPECT_EQ(keyTexts(form), (QStringList{"Laut", "Power", "", "Leise"}));

    // A ";" would split the stored lists: the cell keeps its text.
    form.SteGrid->item(1, 1)->setText("po;wer");
    EXPECT_EQ(form.SteGrid->item(1, 1)->text(), "power");
    EXPECT_EQ(boxes(), QStringList{"Ungültiges Zeichen eingegeben"});

    form.ObjNamEdt->setText("Fernseher Flur");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    const TPSObj& o = *m->Devices[0]->ObjHandle;
    EXPECT_EQ(o.ObjName, "Fernseher_Flur");
    EXPECT_EQ(m->MName, "Fernseher_Flur");
    EXPECT_EQ(o.OTypInfo, "IRGeraet;1Z:Laut;1V:Slaut;2Z:Power;2V:Spower;3Z:Leise;3V:Sleise;");
    EXPECT_EQ(o.OZustInfo, "IRGeraet;1B:RUB_Z_VolUp;2B:RUB_Z_Power;3B:RUB_Z_VolDown;");

    // Loaded again, every key is back.
    TIRModulF again;
    again.SetModule(m);
    again.SetupForType(false, kIRModuleType);
    EXPECT_EQ(keyTexts(again), (QStringList{"Laut", "Power", "Leise"}));
}

TEST_F(IRDialogTest, AKeyCodeIsLearntFromAListedTransceiverOverUdp) {
    EinstData.IRTRANSDEVS = QStringLiteral("Wohnzimmer [127.0.0.1];");
    const PPSModul m = device();
    TIRModulF form;
    form.SetModule(m);
    form.SetupForType(false, kIRModuleType);
    form.show();
    form.SteGrid->setCurrentCell(1, 1);
    // A held key repeats: only the first entry is taken.
    sendSoon("Wohnzimmer,vol_up_01\r\n", 3);
    QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
    EXPECT_EQ(form.SteGrid->item(1, 1)->text(), "vol_up_01");
    ASSERT_EQ(form.UsedIRBox->count(), 1);
    EXPECT_EQ(form.UsedIRBox->item(0)->text(), "Wohnzimmer [127.0.0.1]");
    EXPECT_TRUE(TestPort().Beeps.contains(kBeepExclamation));
    EXPECT_TRUE(boxes().isEmpty());

    // A second code from the same transceiver adds no second entry.
    form.SteGrid->setCurrentCell(0, 1);
    sendSoon("Wohnzimmer,power_01");
    QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
    EXPECT_EQ(form.SteGrid->item(0, 1)->text(), "power_01");
    EXPECT_EQ(form.UsedIRBox->count(), 1);

    // A ";" in a transceiver's text is part of its code, which a key cannot hold: nothing learnt,
    // not the text before it.
    sendSoon("Wohnzimmer,power;@10.9.9.9,tv,play");
    QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
    EXPECT_EQ(form.SteGrid->item(0, 1)->text(), "power_01");
    EXPECT_EQ(form.UsedIRBox->count(), 1);

    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    const TDevice& d = *m->Devices[0];
    EXPECT_EQ(d.DZInfo, "Wohnzimmer [127.0.0.1];");
    EXPECT_EQ(d.ObjHandle->OTypInfo,
              "IRGeraet;1Z:Power;1V:Spower_01;2Z:Laut;2V:Svol_up_01;3Z:Leise;3V:Sleise;");
    EXPECT_FALSE(link->Active());  // the dialog's server ends with it
}

TEST_F(IRDialogTest, AnUnknownTransceiverIsTakenOnlyWhenTheUserAgrees) {
    const PPSModul m = device();
    TIRModulF form;
    form.SetModule(m);
    form.SetupForType(false, kIRModuleType);
    form.show();
    form.SteGrid->setCurrentCell(0, 1);
    answerBoxes({IdNo});
    sendSoon("Fremd,power");
    QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{"Unbekannte Infrarot-Schnittstelle Fremd [127.0.0.1] "
                                   "übernehmen?"});
    EXPECT_EQ(form.SteGrid->item(0, 1)->text(), "power");
    EXPECT_EQ(form.UsedIRBox->count(), 0);
    // What the dialog has stored, in its copy of the module.
    EXPECT_TRUE(form.EditedModule()->Devices[0]->DZInfo.isEmpty());

    answerBoxes({IdYes});
    sendSoon("Fremd,power_99");
    QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
    EXPECT_EQ(form.SteGrid->item(0, 1)->text(), "power_99");
    EXPECT_EQ(form.EditedModule()->Devices[0]->DZInfo, "Fremd [127.0.0.1];");

    // "Abbruch" changes nothing.
    QTimer::singleShot(100, [] {
        if (QWidget* wait = QApplication::activeModalWidget()) {
            ASSERT_EQ(wait->objectName(), "WaitRcvDlg");
            QTest::mouseClick(wait->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
    EXPECT_EQ(form.SteGrid->item(0, 1)->text(), "power_99");
}

// "&Schließen" is the dialog's only way out: Escape and the close box store a learnt code as it
// does, and a name it refuses keeps the dialog open.
TEST_F(IRDialogTest, EscapeAndTheCloseBoxKeepALearntCode) {
    EinstData.IRTRANSDEVS = QStringLiteral("Wohnzimmer [127.0.0.1];");
    const std::pair<const char*, std::function<void(TIRModulF&)>> ways[] = {
        {"close box", [](TIRModulF& f) { f.close(); }},
        {"Escape", [](TIRModulF& f) { QTest::keyClick(f.SteGrid, Qt::Key_Escape); }},
    };
    int n = 0;
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        const PPSModul m = device(QStringLiteral("Geraet%1").arg(++n));
        TIRModulF form;
        form.SetModule(m);
        form.SetupForType(false, kIRModuleType);
        form.show();
        form.SteGrid->setCurrentCell(0, 1);
        sendSoon("Wohnzimmer,power_07");
        QTest::mouseClick(form.RcvCodeBtn, Qt::LeftButton);
        ASSERT_EQ(form.SteGrid->item(0, 1)->text(), "power_07");
        MarkProjectUnchanged();
        {
            const QSignalBlocker raw(form.ObjNamEdt);  // as if typed past the field's own checks
            form.ObjNamEdt->setText("1 Fernseher");
        }
        leave(form);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(boxes().value(0).startsWith("Der Objektname ist ungültig"));
        answerBoxes({});
        form.ObjNamEdt->setText(QStringLiteral("Fernseher %1").arg(n));
        leave(form);
        EXPECT_FALSE(form.isVisible());
        const TPSObj& o = *m->Devices[0]->ObjHandle;
        EXPECT_EQ(o.OTypInfo,
                  "IRGeraet;1Z:Power;1V:Spower_07;2Z:Laut;2V:Slaut;3Z:Leise;3V:Sleise;");
        EXPECT_EQ(o.ObjName, QStringLiteral("Fernseher_%1").arg(n));
        EXPECT_TRUE(ProjectIsChanged());
        EXPECT_TRUE(boxes().isEmpty());
        EXPECT_FALSE(link->Active());
    }
}

TEST_F(IRDialogTest, CreationWithPresetKeysNamesAndRefusals) {
    struct Case {
        bool power, digits, recorder;
        int count;
        int firstDigit;  // key number of "Taste0", 0 when none
    };
    for (const Case& c : {Case{true, true, true, 19, 4}, Case{false, true, false, 10, 1},
                          Case{true, false, false, 3, 0}, Case{false, false, true, 6, 0}}) {
        const QList<TStateObj> keys = IRPresetKeys(c.power, c.digits, c.recorder);
        EXPECT_EQ(keys.size(), c.count);
        if (c.firstDigit > 0) {
            EXPECT_EQ(keys[c.firstDigit - 1], (TStateObj{"Taste0", "taste0", "RUB_Z_Taste0"}));
            EXPECT_EQ(keys[c.firstDigit + 8].Text, "Taste9");
        }
    }
    EXPECT_EQ(IRPresetKeys(false, false, true)[3], (TStateObj{"Aufnahme", "aufnahme",
                                                              "RUB_Z_StartRec"}));

    // An object "IRGeraet" exists: the new object is IRGeraet001, the device carries its name.
    CreateObject("IRGeraet");
    TIRDeviceDefF form;
    EXPECT_EQ(form.ModNamEdt->text(), "IRGeraet");
    form.ButtonsCB->setChecked(true);
    QTest::mouseClick(form.CreateDeviceBtn, Qt::LeftButton);
    ASSERT_TRUE(form.Created.Alive());
    const TPSModul& m = *form.Created;
    EXPECT_EQ(m.MName, "IRGeraet");
    EXPECT_EQ(m.MDesc, "Infrarot-Gerät");
    EXPECT_EQ(m.MID, kIRModuleType);
    ASSERT_EQ(m.Devices.size(), 1);
    const TDevice& d = *m.Devices[0];
    EXPECT_EQ(d.DNam, "IRGeraet001");
    EXPECT_EQ(DeviceList.IndexOf("IRGeraet001"), DeviceList.IndexOfObject(m.Devices[0]));
    EXPECT_EQ(d.DArt, 3);
    EXPECT_EQ(d.ObjHandle->ObjName, "IRGeraet001");
    EXPECT_EQ(d.ObjHandle->HdwTyp, 3);
    EXPECT_EQ(GetKeyValue("13Z:", d.ObjHandle->OTypInfo), "Taste9");
    EXPECT_TRUE(d.ObjHandle->OTypInfo.startsWith("IRModul;1Z:Power;1V:Spower;"));
    expectNoDanglingHandles();

    // The next proposal counts on; an existing module name is refused and nothing is made.
    TIRDeviceDefF second;
    EXPECT_EQ(second.ModNamEdt->text(), "IRGeraet1");
    // The name follows the object-name rule, and a refused character is told.
    second.ModNamEdt->clear();
    typeText(second.ModNamEdt, QString::fromUtf8("Küchenradio"));
    EXPECT_EQ(second.ModNamEdt->text(), "Kchenradio");
    EXPECT_EQ(second.StatusBar->currentMessage(), "Ungültiges Zeichen für Modulname");
    second.ModNamEdt->setText("irgeraet");
    const int objects = ObjectList.Count();
    QTest::mouseClick(second.CreateDeviceBtn, Qt::LeftButton);
    EXPECT_FALSE(second.Created.Alive());
    EXPECT_EQ(boxes(), QStringList{"Dieser Modulname existiert schon"});
    EXPECT_EQ(ObjectList.Count(), objects);
    EXPECT_EQ(ModuleList.Count(), 1);
}

// The creation dialog creates only by "Gerät &erstellen": its closing button, Escape and the close
// box all leave without a device, whatever was typed or ticked.
TEST_F(IRDialogTest, TheCreationDialogClosesAlikeOnEveryOtherWayOut) {
    const std::pair<const char*, std::function<void(TIRDeviceDefF&)>> ways[] = {
        {"Schließen", [](TIRDeviceDefF& f) { QTest::mouseClick(f.CloseBtn, Qt::LeftButton); }},
        {"Escape", [](TIRDeviceDefF& f) { QTest::keyClick(f.ModNamEdt, Qt::Key_Escape); }},
        {"close box", [](TIRDeviceDefF& f) { f.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TIRDeviceDefF form;
        form.show();
        form.ModNamEdt->setText("Radio");
        form.RecorderCB->setChecked(true);
        leave(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_FALSE(form.Created.Alive());
        EXPECT_EQ(ModuleList.Count(), 0);
        EXPECT_TRUE(boxes().isEmpty());
    }
}

}  // namespace
