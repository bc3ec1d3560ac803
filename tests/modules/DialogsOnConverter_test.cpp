// The actor and sender dialogs against the serial converter simulator on a pseudo-terminal pair:
// "Einstellen" as the receiver sees it, and a sender learnt, given a macro and pressed in a run.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "../editing/ModalDriver.h"
#include "../engine/ConverterRunFixture.h"
#include "editing/SelectMakro.h"
#include "model/Catalogue.h"
#include "model/Owned.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/IOHdw.h"
#include "modules/ModuleCreation.h"
#include "view/ZBKSpezInp.h"

namespace {

// ---- "Einstellen" against the converter simulator -----------------------------------------------

class ActorOnConverter : public ConverterRun {};

TEST_F(ActorOnConverter, EinstellenSendsTheAddressFrameOnlyForAWholeAddress) {
    const PPSModul m = AddCatalogModule(FindModuleRow(201), "Licht");
    ASSERT_TRUE(m.Alive());
    TBinAktorF f;
    f.SetModule(m);
    f.SetupForType(false, 201);
    ASSERT_TRUE(f.SendAdrBtn->isEnabled());
    TestPort().Beeps.clear();

    f.AdresseEdt->SetText("121314212223");  // 12 34 56
    tell("silent 0");
    f.SendAdrBtn->click();
    EXPECT_TRUE(waitFor("rx 81 09 04 B7 02 01 01 12 34 56 17")) << seen.join('\n').toStdString();
    EXPECT_TRUE(TestPort().Beeps.isEmpty());

    // Blank or short: nothing goes out, the error sound does.
    for (const QString& text : {QString(), QStringLiteral("12131421")}) {
        f.AdresseEdt->SetText(text);
        tell("silent 0");
        f.SendAdrBtn->click();
        QTest::qWait(300);
        readLines();
        for (const QString& line : seen) EXPECT_FALSE(line.startsWith("rx")) << line.toStdString();
    }
    EXPECT_EQ(TestPort().Beeps, (QList<unsigned>{kBeepHand, kBeepHand}));
    EXPECT_EQ(boxes.size(), 1);  // the short text's own message
}

// Between runs the converter's port is closed: "Einstellen" stays offered, probes the stored
// converter for its frame and leaves the port closed again.
TEST_F(ActorOnConverter, EinstellenBetweenRunsProbesTheStoredConverter) {
    comm->CloseCom();  // as a run's end leaves it
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    const PPSModul m = AddCatalogModule(FindModuleRow(201), "Licht");
    ASSERT_TRUE(m.Alive());
    TBinAktorF f;
    f.SetModule(m);
    f.SetupForType(false, 201);
    ASSERT_TRUE(f.SendAdrBtn->isEnabled());
    TestPort().Beeps.clear();
    f.AdresseEdt->SetText("121314212223");
    f.SendAdrBtn->click();
    EXPECT_TRUE(waitFor("rx 81 09 04 B7 02 01 01 12 34 56 17")) << seen.join('\n').toStdString();
    EXPECT_TRUE(TestPort().Beeps.isEmpty());
    EXPECT_FALSE(ComActive);
}

// A second click that the probe between runs lets through sends nothing in the middle of the
// probe: one frame leaves, and the second click beeps.
TEST_F(ActorOnConverter, ASecondEinstellenDuringTheProbeSendsNothing) {
    comm->CloseCom();  // as a run's end leaves it
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    const PPSModul m = AddCatalogModule(FindModuleRow(201), "Licht");
    ASSERT_TRUE(m.Alive());
    TBinAktorF f;
    f.SetModule(m);
    f.SetupForType(false, 201);
    f.AdresseEdt->SetText("121314212223");
    TestPort().Beeps.clear();
    bool duringProbe = false;
    QTimer::singleShot(0, [&] {
        duringProbe = ComActive;
        f.SendAdrBtn->click();
    });
    seen.clear();
    f.SendAdrBtn->click();
    EXPECT_TRUE(duringProbe);
    const QString frame = QStringLiteral("rx 81 09 04 B7 02 01 01 12 34 56 17");
    EXPECT_TRUE(waitFor(frame)) << seen.join('\n').toStdString();
    QTest::qWait(300);  // a second frame would follow at once
    readLines();
    EXPECT_EQ(seen.count(frame), 1) << seen.join('\n').toStdString();
    EXPECT_EQ(TestPort().Beeps.size(), 1);
    EXPECT_FALSE(ComActive);
}

TEST_F(ActorOnConverter, TheAlarmDialerGetsItsOwnFrame) {
    const PPSModul m = AddCatalogModule(FindModuleRow(711), "Waehler");
    ASSERT_TRUE(m.Alive());
    TBinAktorF f;
    f.SetModule(m);
    f.SetupForType(false, 711);
    EXPECT_TRUE(f.AdresseEdt->isHidden());
    f.AdrBit8SE->setValue(0x42);
    f.SendAdrBtn->click();
    // The last byte guards the four before it: 00 ^ 42 ^ 00 ^ E2.
    QByteArray frame = hex("81 0A 04 00 02 01 08 00 42 00 E2 A0");
    SealFrame(frame);
    EXPECT_TRUE(waitFor(rxLine(frame))) << seen.join('\n').toStdString();
}

// ---- Against the converter simulator ---------------------------------------------------------

class SenderOnConverter : public ConverterRun {
protected:
    void SetUp() override {
        ConverterRun::SetUp();
        addressWait.Adopt(new TIOHdwF);
    }
    void TearDown() override {
        addressWait.Free();
        ConverterRun::TearDown();
    }
    TOwned<TIOHdwF> addressWait{IOHdwF};
    void simSends(const QByteArray& frame) {
        sim.write((sendLine(frame) + "\n").toLatin1());
        sim.waitForBytesWritten(1000);
    }
};

TEST_F(SenderOnConverter, ALearntKeyWithAChosenMacroSwitchesTheActorInARun) {
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1)->ObjTypO = 1;
    add("Licht_an", "Makro", ' ', {"&Lampe einschalten"});
    const PPSModul m = AddCatalogModule(FindModuleRow(402), "Wand");
    ASSERT_TRUE(m.Alive());
    {
        TBinSensorF f;
        f.SetModule(m);
        f.SetupForType(false, 402);
        f.show();
        ASSERT_TRUE(f.RecAdrBtn->isEnabled());
        QTimer::singleShot(300, [this] { simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})); });
        f.RecAdrBtn->click();
        EXPECT_EQ(f.SteGrid->item(0, 2)->text(), "1213 1421-2223");
        EXPECT_EQ(IOHdwF->MsgTxt->text(),
                  "Warte auf Adresse\nBitte betätigen Sie die Taste des "
                  "Moduls\num die Adresse zu senden");
        OnModal<TSelectMakroF>([](TSelectMakroF& d) {
            d.MakroLB->setCurrentItem(d.MakroLB->findItems("Licht an", Qt::MatchExactly).value(0));
            d.OKBtn->click();
        });
        f.SelectMakroBtn->click();
        f.OKBtn->click();
    }
    TDevice& key = *m->Devices[0];
    EXPECT_EQ(key.DAdr.Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(key.ObjHandle->Pgm, QStringList{"-&Makro ausführen Licht_an"});
    ASSERT_TRUE(waitFor("cmd 151"));

    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    tell(sendLine(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})));
    ASSERT_TRUE(waitFor("sent"));
    QByteArray actor = hex("81 09 04 00 02 01 01 0A 0B 0C 11");
    SealFrame(actor);
    EXPECT_TRUE(tickUntil(rxLine(actor))) << seen.join('\n').toStdString();
}

}  // namespace

namespace {

TEST_F(SenderOnConverter, ALearntAddressInUseIsWarnedAboutAndStillShown) {
    bound("Alt", "Licht", 'U', 402, {0x12, 0x34, 0x56, 0}, 2)->DevHandle->DNam = "Alt";
    const PPSModul m = AddCatalogModule(FindModuleRow(402), "Wand");
    TBinSensorF f;
    f.SetModule(m);
    f.SetupForType(false, 402);
    QTimer::singleShot(300, [this] { simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})); });
    f.RecAdrBtn->click();
    EXPECT_EQ(boxes, QStringList{"Diese Adresse wurde schon an Alt vergeben"});
    EXPECT_EQ(f.SteGrid->item(0, 2)->text(), "1213 1421-2223");
}

}  // namespace
