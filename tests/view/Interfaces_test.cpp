// The windows of the interfaces and of the run information, driven offscreen: the LAN unit
// editor with its refusals, the connection marks, the LAN host settings, the infrared module
// list with learning from a transceiver's message, and the run statistics.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string_view>

#include "../peers/ConverterPeer.h"
#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "ViewTestReset.h"
#include "engine/IntRunEngine.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/CommConLan.h"
#include "link/IRTrans.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "model/GlobalDefs.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "view/CommCon.h"
#include "view/HdwInterf.h"
#include "view/IRTrans.h"
#include "view/ShowInfo.h"

namespace {

TEST(RunInfoText, ActiveTimeInHoursThenDaysAndHours) {
    ResetForViewTest();
    const TDateTime start = EncodeDate(2024, 3, 4) + EncodeTime(8, 0, 0);
    const std::pair<double, const char*> cases[] = {
        {0, "0,000 Stunden"},
        {30.0 / 24, "30,000 Stunden"},
        {1 + 23.5 / 24, "47,500 Stunden"},
        {3 + 2.0 / 24, "3 Tage 2,000 Stunden"},
    };
    for (const auto& [span, text] : cases) EXPECT_EQ(RunTimeText(start, start + span), text);
}

TEST(RunInfoWindow, ShowsTheCountersKeepsOldNamesAndSwitchesTheInputLog) {
    ResetForViewTest();
    QTemporaryDir dir;
    DataDir = dir.path() + u'/';
    TIntRun run(SymbolTable);
    run.Control->RunStartTime = Now() - 30.0 / 24;
    TShowInfoF f;
    f.Run = &run;
    f.LastReceiveDevLb->setText("vorher");
    SendStats.Count = 7;
    SendStats.LastName = "Lampe";
    SendStats.Last = EncodeTime(12, 30, 5);
    f.show();
    EXPECT_EQ(f.SendCounterLb->text(), "7");
    EXPECT_EQ(f.ReceiveCounterLb->text(), "0");
    EXPECT_EQ(f.LastReceiveDevLb->text(), "vorher");
    EXPECT_EQ(f.LastSendToDevLb->text(), "Lampe-12:30:05");
    EXPECT_TRUE(f.ActRunTimeLb->text().startsWith("30,0"));
    QTest::mouseClick(f.LogFileCB, Qt::LeftButton);
    EXPECT_TRUE(EinstData.IOLOG);
    EXPECT_TRUE(run.Control->IOLogOpen());
    QTest::mouseClick(f.LogFileCB, Qt::LeftButton);
    EXPECT_FALSE(run.Control->IOLogOpen());
    f.move(40, 50);
    QTest::mouseClick(f.OBBtn, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(EinstData.IWLEFT, f.x());
    ResetTransferGlobals();
}

// A new run, also one of another project, begins without the last source and target of the
// run before; within the run a label keeps its text until something new arrives.
TEST(RunInfoWindow, ANewRunForgetsTheLastSourceAndTargetOfTheRunBefore) {
    ResetForViewTest();
    TIntRun run(SymbolTable);
    run.Control->RunStartTime = Now();
    TShowInfoF f;
    f.FollowRun(&run);
    f.show();
    f.LastReceiveDevLb->setText("Fenster-12:00:00");
    f.LastSendToDevLb->setText("Lampe-12:00:01");
    run.Notify(TRunChange::Started);  // resumed after a pause: the same run
    EXPECT_EQ(f.LastReceiveDevLb->text(), "Fenster-12:00:00");
    run.Notify(TRunChange::Running);
    run.Notify(TRunChange::Figures);
    EXPECT_EQ(f.LastReceiveDevLb->text(), "");
    EXPECT_EQ(f.LastSendToDevLb->text(), "");
    f.FollowRun(nullptr);
    ResetTransferGlobals();
}

class InterfaceDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        LanActive = true;
        MaxInterfaceIdx = 20;
        comm = std::make_unique<TCommConF>();
        server = std::make_unique<TLanServer>(*comm);
        dlg = std::make_unique<THdwInterfF>();
        dlg->show();
    }
    void TearDown() override {
        dlg.reset();
        server.reset();
        comm.reset();
        ResetForViewTest();
    }
    // Adds a unit through the editor.
    void addUnit(const QString& ip, int index, const QString& name, const QString& password) {
        QTest::mouseClick(dlg->NewWLIFBtn, Qt::LeftButton);
        dlg->WLIFIPAdrEdt->setText(ip);
        dlg->LANIdxCB->setCurrentIndex(dlg->LANIdxCB->findText(QString::number(index)));
        dlg->WLIFNameEdt->setText(name);
        dlg->WLIFPasswEdt->setText(password);
        QTest::mouseClick(dlg->WLIFPnlOKBtn, Qt::LeftButton);
    }
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TLanServer> server;
    std::unique_ptr<THdwInterfF> dlg;
};

TEST_F(InterfaceDialog, TheUnitEditorStoresUnitsAndRefusesDuplicatesAndBadNames) {
    EXPECT_EQ(dlg->WLIFPasswEdt->echoMode(), QLineEdit::Password);
    QTest::mouseClick(dlg->NewWLIFBtn, Qt::LeftButton);
    EXPECT_EQ(dlg->LANIdxCB->count(), 16);  // never beyond the slots
    QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);

    addUnit("10.0.0.2", 1, "Flur", "geheim");
    ASSERT_EQ(WLIFList.Count(), 1);
    EXPECT_EQ(WLIFList.Strings(0), "1:Flur [ 10.0.0.2 ],WLAN");
    EXPECT_EQ(WLIFList.Objects(0)->Password, "geheim");
    EXPECT_EQ(server->SlotUnit(1), WLIFList.Objects(0));
    EXPECT_FALSE(dlg->WLIFInpPnl->isVisible());

    // The same index again: refused, nothing stored, the editor stays open.
    addUnit("10.0.0.3", 1, "Keller", "");
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Index doppelt vergeben"});
    EXPECT_EQ(WLIFList.Count(), 1);
    EXPECT_TRUE(dlg->WLIFInpPnl->isVisible());
    QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);

    for (const char* bad : {"Kel[ler", "Kel,ler", "A&B"}) {
        TestPort().Reset();
        addUnit("10.0.0.3", 2, bad, "");
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Ungültiges Zeichen eingegeben"}) << bad;
        QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
    }
    EXPECT_EQ(WLIFList.Count(), 1);

    // Actions without a selected line.
    TestPort().Reset();
    dlg->WLANListBox->clearSelection();
    for (QPushButton* b : {dlg->ChgWLIFBtn, dlg->DelWLIFBtn, dlg->CheckClientBtn, dlg->ResetWLBtn})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(TestPort().BoxTexts(), QStringList(4, "Kein Eintrag ausgewählt"));

    // Deleting the unit empties its slot.
    dlg->WLANListBox->item(0)->setSelected(true);
    QTest::mouseClick(dlg->DelWLIFBtn, Qt::LeftButton);
    EXPECT_TRUE(WLIFList.IsEmpty());
    EXPECT_EQ(server->SlotUnit(1), nullptr);
}

// The serial converter is chosen, its port typed and searched in the dialog alone: a name that
// names no port is refused with its cause, a port that is not there is named with its cause, and
// the simulator on a pseudo-terminal is found, stays open and is stored for the next start.
TEST_F(InterfaceDialog, FindsASerialConverterOnATypedPort) {
    QTemporaryDir folder;
    QProcess socat, sim;
    const QString pty = StartConverterPeer(socat, sim, folder.path());
    ASSERT_FALSE(pty.isEmpty());
    struct Peer {
        QProcess &socat, &sim;
        ~Peer() {
            EndByPid(sim);
            EndByPid(socat);
        }
    } peer{socat, sim};
    ASSERT_TRUE(sim.waitForReadyRead(5000));  // "ready"

    ASSERT_EQ(dlg->ConvertCB->itemText(kSerialConverterEntry), "TAV-X4");
    EXPECT_FALSE(dlg->StePnl->isVisible());
    dlg->ConvertCB->setFocus();
    for (int i = 0; i < kSerialConverterEntry; ++i) QTest::keyClick(dlg->ConvertCB, Qt::Key_Down);
    EXPECT_TRUE(dlg->StePnl->isVisible());
    EXPECT_TRUE(dlg->ComPortCB->isEditable());
    EXPECT_EQ(ESInfo.CONTID, kConverterKindTavX4);
    // The stored port and the machine's ports by their Linux names, no fixed COM list.
    const QString stored = ESInfo.COMNAM;
    for (int i = 0; i < dlg->ComPortCB->count(); ++i) {
        const QString port = dlg->ComPortCB->itemText(i);
        EXPECT_TRUE(port == stored || port.startsWith("/dev/tty")) << port.toStdString();
    }

    auto typePort = [&](const QString& name) {
        dlg->ComPortCB->lineEdit()->clear();
        QTest::keyClicks(dlg->ComPortCB->lineEdit(), name);
        Q_EMIT dlg->ComPortCB->lineEdit()->editingFinished();
    };
    typePort("Schnittstelle1");
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{PortRefusedText("Schnittstelle1", LinkText::NotAPortName)});
    EXPECT_EQ(ESInfo.COMNAM, stored);

    TestPort().Reset();
    typePort("/dev/ttyNichtDa7");
    EXPECT_EQ(ESInfo.COMNAM, "/dev/ttyNichtDa7");
    QTest::mouseClick(dlg->AutoDetectBtn, Qt::LeftButton);
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{PortRefusedText("/dev/ttyNichtDa7", LinkText::NoSuchDevice)});
    EXPECT_FALSE(ComActive);
    EXPECT_EQ(dlg->InterfNamLb->text(), "Keine Schnittstelle angeschlossen");
    EXPECT_EQ(ESInfo.CONTID, kConverterKindTavX4);  // nothing found keeps the chosen kind

    TestPort().Reset();
    typePort(pty);
    QTest::mouseClick(dlg->AutoDetectBtn, Qt::LeftButton);
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    EXPECT_TRUE(ComActive);
    EXPECT_EQ(ESInfo.COMNAM, pty);
    EXPECT_EQ(ESInfo.CONTID, kConverterKindTavX4);
    EXPECT_EQ(dlg->InterfNamLb->text(), "TAV-X4");
    EXPECT_EQ(dlg->SoftVersionLb->text(), "7.50");
    EXPECT_EQ(dlg->ZentrCodeEdt->value(), 0x2A);

    // Shown again, the dialog offers the stored port under the serial entry.
    dlg->close();
    dlg->show();
    EXPECT_EQ(dlg->ConvertCB->currentIndex(), kSerialConverterEntry);
    EXPECT_EQ(dlg->ComPortCB->currentText(), pty);
    comm->CloseCom();
}

// Between runs the converter's port is closed: the dialog probes the stored converter for its
// status, its reset and its central code, closes the port again after each, and says "Keine
// Schnittstelle aktiv" only when the converter does not answer.
TEST_F(InterfaceDialog, ReachesTheStoredConverterBetweenRuns) {
    QTemporaryDir folder;
    QProcess socat, sim;
    const QString pty = StartConverterPeer(socat, sim, folder.path());
    ASSERT_FALSE(pty.isEmpty());
    struct Peer {
        QProcess &socat, &sim;
        ~Peer() {
            EndByPid(sim);
            EndByPid(socat);
        }
    } peer{socat, sim};
    QStringList lines;
    auto simSaid = [&](const QString& part) {
        return QTest::qWaitFor(
            [&] {
                while (sim.canReadLine()) lines << QString::fromLatin1(sim.readLine()).trimmed();
                for (const QString& l : lines)
                    if (l.contains(part)) return true;
                sim.waitForReadyRead(20);
                return false;
            },
            5000);
    };
    ASSERT_TRUE(simSaid("ready"));
    ESInfo.CONTID = kConverterKindTavX4;
    ESInfo.COMNAM = pty;  // found at an earlier start; the last run's end closed the port
    ASSERT_FALSE(ComActive);

    dlg->close();
    dlg->show();
    EXPECT_EQ(dlg->InterfNamLb->text(), "TAV-X4");
    EXPECT_EQ(dlg->SoftVersionLb->text(), "7.50");
    EXPECT_EQ(dlg->ZentrCodeEdt->value(), 0x2A);
    EXPECT_FALSE(ComActive);

    lines.clear();
    QTest::mouseClick(dlg->ResetBtn, Qt::LeftButton);
    EXPECT_TRUE(simSaid("cmd 153")) << lines.join('\n').toStdString();
    EXPECT_FALSE(ComActive);

    lines.clear();
    dlg->ZentrCodeEdt->setValue(7);
    Q_EMIT dlg->ZentrCodeEdt->editingFinished();
    // The EEPROM write of the central code reaches the converter (address 1, the code 7).
    EXPECT_TRUE(simSaid("C9 01 83 07 01 01 07")) << lines.join('\n').toStdString();
    EXPECT_TRUE(simSaid("cmd 153"));
    EXPECT_EQ(comm->ThermostatCentralCode(), 7);
    EXPECT_FALSE(ComActive);

    EndByPid(sim);  // the line is there, the converter does not answer
    dlg->close();
    dlg->show();
    EXPECT_EQ(dlg->InterfNamLb->text(), "Keine Schnittstelle aktiv");
    EXPECT_EQ(dlg->SoftVersionLb->text(), "");  // nothing of the converter found before
    EXPECT_FALSE(ComActive);
}

// Open through a run, the dialog shows after the run's end what is reachable then: the stored
// converter probed again (its port closed after), or nothing when it went away during the run.
TEST_F(InterfaceDialog, AfterARunShowsWhatIsReachableNow) {
    QTemporaryDir folder;
    QProcess socat, sim;
    const QString pty = StartConverterPeer(socat, sim, folder.path());
    ASSERT_FALSE(pty.isEmpty());
    struct Peer {
        QProcess &socat, &sim;
        ~Peer() {
            EndByPid(sim);
            EndByPid(socat);
        }
    } peer{socat, sim};
    ASSERT_TRUE(sim.waitForReadyRead(5000));  // "ready"
    ESInfo.CONTID = kConverterKindTavX4;
    ESInfo.COMNAM = pty;
    dlg->close();
    dlg->show();
    ASSERT_EQ(dlg->InterfNamLb->text(), "TAV-X4");
    struct Case {
        const char* what;
        bool converterStays;
        const char* name;
        const char* version;
    };
    for (const Case c :
         {Case{"the converter stays", true, "TAV-X4", "7.50"},
          Case{"the converter goes during the run", false, "Keine Schnittstelle aktiv", ""}}) {
        SCOPED_TRACE(c.what);
        // The run's start opens the port and the engine tells the dialog.
        ASSERT_TRUE(comm->ProbeSerialConverter(pty, true));
        ExecRunning = true;
        dlg->UpdateRunState();
        EXPECT_TRUE(dlg->InterfPnl->isHidden());
        if (!c.converterStays) EndByPid(sim);
        // The run's end closes the port, then the engine tells the dialog again.
        comm->CloseCom();
        ExecRunning = false;
        dlg->UpdateRunState();
        EXPECT_FALSE(dlg->InterfPnl->isHidden());
        EXPECT_EQ(dlg->InterfNamLb->text(), c.name);
        EXPECT_EQ(dlg->SoftVersionLb->text(), c.version);
        EXPECT_FALSE(ComActive);
    }
}

TEST_F(InterfaceDialog, MarksShowConnectionsAndAClickOnOneIsUndoneWithABeep) {
    addUnit("10.0.0.2", 1, "Flur", "geheim");
    QListWidgetItem* line = dlg->WLANListBox->item(0);
    EXPECT_EQ(line->checkState(), Qt::Unchecked);
    WLIFList.Objects(0)->Connected = true;
    dlg->ShowLanUnits();
    EXPECT_EQ(line->checkState(), Qt::Checked);
    TestPort().Reset();
    line->setCheckState(Qt::Unchecked);  // as a click on the mark does
    EXPECT_EQ(line->checkState(), Qt::Checked);
    EXPECT_EQ(TestPort().Beeps, QList<unsigned>{16});
    WLIFList.Objects(0)->Connected = false;
}

TEST_F(InterfaceDialog, TheLanHostSettingsKeepOneAddressAndBoundedPorts) {
    TLanHostF host;
    host.LocalAddresses = [] { return QStringList{"127.0.0.1", "192.168.1.5"}; };
    EinstData.WLHOSTIP = "192.168.1.5";
    EinstData.WLHOSTPT = 9099;
    MaxInterfaceIdx = 28;
    host.show();
    EXPECT_EQ(host.HostIPs->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(host.WLANPortCB->currentText(), "9099");
    EXPECT_EQ(host.MaxClientsLb->text(), "16");
    host.HostIPs->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Nur ein Server möglich!"});
    EXPECT_EQ(host.HostIPs->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(host.HostIPs->item(1)->checkState(), Qt::Unchecked);
    for (const auto& [text, port] : std::vector<std::pair<QString, int>>{
             {"abc", -1}, {"", 21}, {"0", -1}, {"70000", -1}, {"901", 901}}) {
        host.WLANPortCB->setEditText(text);
        host.WLANPortCBExit();
        EXPECT_EQ(EinstData.WLHOSTPT, port) << text.toStdString();
    }
    bool refreshed = false;
    host.MainInterfaceChanged = [&] { refreshed = true; };
    QTest::mouseClick(host.OKBtn, Qt::LeftButton);
    EXPECT_EQ(EinstData.WLHOSTIP, "127.0.0.1");
    EXPECT_TRUE(refreshed);
}

TEST(InfraredDialog, ModulesAreEditedLearnedOnceAndRefuseSeparators) {
    ResetForViewTest();
    EinstData.IRTRANSDEVS = "Wohnzimmer [10.0.0.7];";
    TIRTransLink link;
    TIRTRansConF f(link);
    f.LocalAddresses = [] { return QStringList{"127.0.0.1"}; };
    f.show();
    ASSERT_EQ(f.DevBox->count(), 1);

    QTest::mouseClick(f.NewBtn, Qt::LeftButton);
    f.NamEdt->setText("Kü;che");
    f.IPEdt->setText("10.0.0.8");
    QTest::mouseClick(f.OKBtn, Qt::LeftButton);
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Ungültiges Zeichen eingegeben"});
    EXPECT_TRUE(f.EditPnl->isVisible());
    f.NamEdt->setText("Küche");
    QTest::mouseClick(f.OKBtn, Qt::LeftButton);
    EXPECT_EQ(f.DevBox->count(), 2);

    // Learning takes the module from the first message, once.
    for (int round = 0; round < 2; ++round) {
        f.WaitForReceive = [&](const std::function<bool()>& received) {
            link.Take("10.0.0.9", "abc,def\r\n");
            return received();
        };
        QTest::mouseClick(f.RcvBtn, Qt::LeftButton);
    }
    EXPECT_EQ(f.DevBox->count(), 3);
    EXPECT_EQ(f.DevBox->item(2)->text(), "abc [10.0.0.9]");
    EXPECT_FALSE(link.ReceiveWaiting());

    f.PortEdt->setText("70000");
    f.PortEEdt->setText("20998");
    f.close();
    EXPECT_EQ(EinstData.IRTRANSDEVS, "Wohnzimmer [10.0.0.7];Küche [10.0.0.8];abc [10.0.0.9];");
    EXPECT_EQ(EinstData.IRTRANSPT, 21000);  // not a port: the previous value stays
    EXPECT_EQ(EinstData.IRTRANSPTE, 20998);
    link.StopServer();
}

}  // namespace

namespace {

// The windows whose close button writes back what they show write it back on every way out:
// Escape and the close box as well as the close button.
using LeaveWindow = std::function<void(QDialog&)>;
const std::pair<const char*, LeaveWindow> kWaysOut[] = {
    {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"close box", [](QDialog& d) { d.close(); }},
};

TEST(InfraredDialog, EveryWayOutKeepsTheModulesAndPorts) {
    for (const auto& [way, leave] : kWaysOut) {
        SCOPED_TRACE(way);
        ResetForViewTest();
        EinstData.IRTRANSDEVS = "Wohnzimmer [10.0.0.7];";
        TIRTransLink link;
        TIRTRansConF f(link);
        f.LocalAddresses = [] { return QStringList{"127.0.0.1"}; };
        f.show();
        QTest::mouseClick(f.NewBtn, Qt::LeftButton);
        f.NamEdt->setText("Küche");
        f.IPEdt->setText("10.0.0.8");
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        f.PortEEdt->setText("20998");
        leave(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(EinstData.IRTRANSDEVS, "Wohnzimmer [10.0.0.7];Küche [10.0.0.8];");
        EXPECT_EQ(EinstData.IRTRANSPTE, 20998);
    }
}

TEST_F(InterfaceDialog, EveryWayOutKeepsTheUnitsAndTheConverter) {
    for (const auto& [way, leave] : kWaysOut) {
        SCOPED_TRACE(way);
        ESInfo.ModelName = "ZVK 620 PC";
        WLIFList.Clear();
        dlg->show();
        addUnit("192.168.1.40", 1, QStringLiteral("Flur%1").arg(way[0]), "geheim");
        dlg->ConvertCB->setFocus();
        dlg->ConvertCB->setCurrentIndex(0);
        QTest::keyClick(dlg->ConvertCB, Qt::Key_Down);
        ASSERT_EQ(dlg->ConvertCB->currentText(), "ZVK 640 PC");
        leave(*dlg);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(ESInfo.ModelName, "ZVK 640 PC");
        EXPECT_EQ(WLIFList.Count(), 1);
    }
}

TEST_F(InterfaceDialog, EveryWayOutOfTheLanHostSettingsTakesThemOver) {
    for (const auto& [way, leave] : kWaysOut) {
        SCOPED_TRACE(way);
        TLanHostF host;
        host.LocalAddresses = [] { return QStringList{"127.0.0.1", "192.168.1.5"}; };
        EinstData.WLHOSTIP = "192.168.1.5";
        EinstData.WLHOSTPT = 9099;
        host.show();
        host.HostIPs->item(1)->setCheckState(Qt::Unchecked);
        host.HostIPs->item(0)->setCheckState(Qt::Checked);
        host.WLANPortCB->setEditText("901");
        bool refreshed = false;
        host.MainInterfaceChanged = [&] { refreshed = true; };
        leave(host);
        EXPECT_FALSE(host.isVisible());
        EXPECT_EQ(EinstData.WLHOSTIP, "127.0.0.1");
        EXPECT_EQ(EinstData.WLHOSTPT, 901);
        EXPECT_TRUE(refreshed);
    }
}

// An entry panel with its own "Abbrechen" keeps Escape as its cancel: the panel closes, the window
// stays. The close box closes the window as "&Schließen" does, and the panel is gone when the
// window is shown again.
TEST_F(InterfaceDialog, EscapeCancelsAnOpenUnitPanelAndTheCloseBoxLeavesNoneOpen) {
    dlg->show();
    addUnit("10.0.0.2", 1, "Flur", "geheim");
    for (const auto& [way, leave] : kWaysOut) {
        SCOPED_TRACE(way);
        dlg->show();
        dlg->WLANListBox->setCurrentRow(0);
        QTest::mouseClick(dlg->ChgWLIFBtn, Qt::LeftButton);
        ASSERT_TRUE(dlg->WLIFInpPnl->isVisible());
        dlg->WLIFNameEdt->setText("Keller");
        leave(*dlg);
        if (std::string_view(way) == "Escape") {
            EXPECT_TRUE(dlg->isVisible());
            dlg->close();
        }
        dlg->show();
        EXPECT_FALSE(dlg->WLIFInpPnl->isVisible());
        EXPECT_TRUE(dlg->WLANListBox->isEnabled());
        EXPECT_EQ(WLIFList.Strings(0), "1:Flur [ 10.0.0.2 ],WLAN");
        dlg->close();
    }
}

TEST(InfraredDialog, EscapeCancelsAnOpenEntryPanelAndTheCloseBoxLeavesNoneOpen) {
    for (const auto& [way, leave] : kWaysOut) {
        SCOPED_TRACE(way);
        ResetForViewTest();
        EinstData.IRTRANSDEVS = "Wohnzimmer [10.0.0.7];";
        TIRTransLink link;
        TIRTRansConF f(link);
        f.LocalAddresses = [] { return QStringList{"127.0.0.1"}; };
        f.show();
        QTest::mouseClick(f.NewBtn, Qt::LeftButton);
        f.NamEdt->setText("Küche");
        leave(f);
        if (std::string_view(way) == "Escape") {
            EXPECT_TRUE(f.isVisible());
            f.close();
        }
        f.show();
        EXPECT_FALSE(f.EditPnl->isVisible());
        EXPECT_EQ(EinstData.IRTRANSDEVS, "Wohnzimmer [10.0.0.7];");
    }
}

TEST(RunInfoWindow, EveryWayOutKeepsItsPlace) {
    for (const auto& [way, leave] : kWaysOut) {
        SCOPED_TRACE(way);
        ResetForViewTest();
        TShowInfoF f;
        f.show();
        f.move(40, 50);
        leave(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(EinstData.IWLEFT, f.x());
        EXPECT_EQ(EinstData.IWTOP, f.y());
    }
}

}  // namespace

namespace {
// With ARVENT_SCREENSHOTS set to a folder, each interface window is saved there as a picture
// (run under xvfb-run to look at them as a user sees them).
TEST(InterfaceScreens, EachWindowCanBeGrabbed) {
    ResetForViewTest();
    LanActive = true;
    const QString folder = qEnvironmentVariable("ARVENT_SCREENSHOTS");
    TCommConF comm;
    TLanServer server(comm);
    auto unit = std::make_shared<TSimpleClient>();
    unit->Index = 1;
    unit->Name = "Flur";
    unit->IPAddress = "192.168.1.40";
    unit->Info = "WLAN";
    WLIFList.AddObject(LanUnitKey(*unit), unit);
    THdwInterfF hdw;
    TLanHostF host;
    host.LocalAddresses = [] { return QStringList{"127.0.0.1", "192.168.1.5"}; };
    TIRTransLink link;
    TIRTRansConF ir(link);
    ir.LocalAddresses = host.LocalAddresses;
    TAllInterfacesF all;
    TShowInfoF info;
    std::vector<std::pair<QWidget*, QString>> windows{
        {&hdw, "interface"}, {&host, "lan-host"}, {&ir, "infrared"}, {&all, "further"},
        {&info, "run-info"}};
    for (auto& [w, name] : windows) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const QPixmap shot = w->grab();
        EXPECT_GT(shot.width(), 100) << name.toStdString();
        if (!folder.isEmpty()) shot.save(folder + u'/' + name + ".png");
    }
    QTest::mouseClick(hdw.NewWLIFBtn, Qt::LeftButton);
    if (!folder.isEmpty()) hdw.grab().save(folder + "/interface-editor.png");
    for (int i = 0; i < kSerialConverterEntry; ++i) QTest::keyClick(hdw.ConvertCB, Qt::Key_Down);
    if (!folder.isEmpty()) hdw.grab().save(folder + "/interface-serial.png");
    ir.Pages->setCurrentIndex(1);
    if (!folder.isEmpty()) ir.grab().save(folder + "/infrared-server.png");
    WLIFList.Clear();
}
}  // namespace
