// The mail settings window: opened by the settings window's e-mail page, edited on a copy that
// its closing puts into effect, with the pages' rules for dial-up, ports and authentication.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "ShellFixture.h"
#include "engine/EMailCfg.h"
#include "shell/EMailCfg.h"
#include "shell/Einstell.h"

namespace {

class EMailCfgTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MailData.POP3 = "pop.example.de";
        MailData.POPPort = 0;
        MailData.SMTPPort = 2525;
        MailData.MailPassw = "geheim";
        MailData.ConMode = 1;
        MailData.RASCon = "Provider";
        MailData.ConTO = 20;
    }
    TEMailCfgF& open() {
        EinstellF->show();
        EinstellF->Email->MailFormBtn->click();
        EXPECT_TRUE(EMailCfgF && EMailCfgF->isVisible());
        return *EMailCfgF;
    }
};

TEST_F(EMailCfgTest, TheSettingsWindowOpensItFilledFromTheSettings) {
    TEMailCfgF& w = open();
    EXPECT_EQ(w.windowTitle(), "e-mail Konfiguration");
    EXPECT_EQ(w.POP3ServerEdt->text(), "pop.example.de");
    EXPECT_EQ(w.POPServerPortSE->value(), 110) << "a stored port of 0 shows the default";
    EXPECT_EQ(w.SMTPServerPortSE->value(), 2525);
    EXPECT_EQ(w.MailPasswEdt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.AktConLb->text(), "Provider");
    EXPECT_EQ(w.TimeOutConnectSE->value(), 20);
    EXPECT_FALSE(w.NetConnectCB->isChecked());
    EXPECT_TRUE(w.ConnectNowBtn->isEnabled());
}

TEST_F(EMailCfgTest, OkStoresThePageShownAndTheNetworkChoice) {
    TEMailCfgF& w = open();
    // The entry is chosen and OK pressed without leaving the page.
    w.ConnectionsLB->addItems({"Provider", "Büro"});
    w.ConnectionsLB->setCurrentRow(1);
    w.SelConnectBtn->click();
    EXPECT_EQ(w.AktConLb->text(), "Büro");
    w.NetConnectCB->click();
    EXPECT_FALSE(w.ConnectNowBtn->isEnabled());
    EXPECT_FALSE(w.ConnectionsLB->isEnabled());
    w.OKBtn->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(MailData.RASCon, "Büro");
    EXPECT_EQ(MailData.ConMode, 2);
}

// OK is the window's only way out: Escape and the close box take the edits over as it does. The
// schedule, edited in the settings window meanwhile, is kept by each.
TEST_F(EMailCfgTest, EveryWayOutTakesTheEditsOverAndKeepsTheSchedule) {
    const std::pair<const char*, std::function<void(TEMailCfgF&)>> ways[] = {
        {"OK", [](TEMailCfgF& w) { w.OKBtn->click(); }},
        {"Escape", [](TEMailCfgF& w) { QTest::keyClick(w.POP3ServerEdt, Qt::Key_Escape); }},
        {"close box", [](TEMailCfgF& w) { w.close(); }},
    };
    int n = 0;
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TEMailCfgF& w = open();
        w.PageControl1->setCurrentIndex(1);
        const QString server = QStringLiteral("server%1.example.de").arg(++n);
        w.POP3ServerEdt->setText(server);
        w.PageControl1->setCurrentIndex(2);  // leaving the page writes the copy only
        EXPECT_NE(MailData.POP3, server);
        w.OnlySubjectEdt->setText(QStringLiteral("Befehl %1").arg(n));
        MailData.RCVMail = true;
        MailData.Interv = 15 + n;
        leave(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(MailData.POP3, server);
        EXPECT_EQ(MailData.SubOK, QStringLiteral("Befehl %1").arg(n));
        EXPECT_TRUE(MailData.RCVMail);
        EXPECT_EQ(MailData.Interv, 15 + n);
        open();
        EXPECT_EQ(w.POP3ServerEdt->text(), server);
        w.hide();
    }
}

TEST_F(EMailCfgTest, SmtpAuthenticationHasItsOwnAccountWhenAsked) {
    TEMailCfgF& w = open();
    w.PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(w.SMTPAuthBtn->isVisible());
    w.AuthentCB->click();
    EXPECT_TRUE(w.SMTPAuthBtn->isVisible());
    w.SMTPAuthBtn->click();
    EXPECT_TRUE(w.AuthentPanl->isVisible());
    EXPECT_FALSE(w.SMTPKontoEdt->isEnabled());
    w.SMTPSameAsPOP3CB->click();
    EXPECT_TRUE(w.SMTPKontoEdt->isEnabled());
    w.SMTPKontoEdt->setText("versand");
    w.SMTPPasswEdt->setText("pw2");
    w.AuthentOKBtn->click();
    EXPECT_FALSE(w.AuthentPanl->isVisible());
    w.OKBtn->click();
    EXPECT_TRUE(MailData.SMTPAuth);
    EXPECT_FALSE(MailData.SMTPAuthD);
    EXPECT_EQ(MailData.SMTPAcc, "versand");
    EXPECT_EQ(MailData.SMTPPassw, "pw2");
}

// The outgoing account panel has only its "OK": an account typed there is taken over however the
// panel goes, also when the window is left or the page turned with the panel still open.
TEST_F(EMailCfgTest, AnOpenAccountPanelIsTakenOverOnEveryWayOut) {
    const std::pair<const char*, std::function<void(TEMailCfgF&)>> ways[] = {
        {"OK", [](TEMailCfgF& w) { w.OKBtn->click(); }},
        {"Escape", [](TEMailCfgF& w) { QTest::keyClick(w.SMTPKontoEdt, Qt::Key_Escape); }},
        {"close box", [](TEMailCfgF& w) { w.close(); }},
        {"page turned",
         [](TEMailCfgF& w) {
             w.PageControl1->setCurrentIndex(2);
             w.OKBtn->click();
         }},
    };
    int n = 0;
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TEMailCfgF& w = open();
        w.PageControl1->setCurrentIndex(1);
        if (!w.AuthentCB->isChecked()) w.AuthentCB->click();
        w.SMTPAuthBtn->click();
        ASSERT_TRUE(w.AuthentPanl->isVisible());
        if (w.SMTPSameAsPOP3CB->isChecked()) w.SMTPSameAsPOP3CB->click();
        const QString account = QStringLiteral("versand%1").arg(++n);
        w.SMTPKontoEdt->setText(account);
        w.SMTPPasswEdt->setText("pw2");
        leave(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(MailData.SMTPAuthD);
        EXPECT_EQ(MailData.SMTPAcc, account);
        EXPECT_EQ(MailData.SMTPPassw, "pw2");
    }
}

TEST_F(EMailCfgTest, ButtonsWithoutTheirPreconditionSayWhy) {
    TEMailCfgF& w = open();
    w.ConnectionsLB->clearSelection();
    w.SelConnectBtn->click();
    w.close();
    MailData.RASCon.clear();
    open();
    w.ConnectNowBtn->click();
    w.PageControl1->setCurrentIndex(3);
    w.GetLastMail->click();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList({"Kein Eintrag ausgewählt", "Keine Verbindung ausgewählt",
                           "Verbindung zu mail-Server konnte nicht aufgebaut werden"}));
}

}  // namespace
