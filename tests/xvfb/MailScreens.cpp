// The mail settings window on a real (virtual) X display: each of its four pages, filled as a
// user who set up a mail account meets it, written as a picture into the folder given as the
// first argument, so that captions, labels and buttons can be looked at.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "engine/EMailCfg.h"
#include "model/Settings.h"
#include "shell/EMailCfg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mail_screens FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    MailData.POP3 = QStringLiteral("pop.example.de");
    MailData.SMTP = QStringLiteral("smtp.example.de");
    MailData.MailUser = QStringLiteral("haus");
    MailData.MailPassw = QStringLiteral("geheim");
    MailData.MailAdr = QStringLiteral("haus@example.de");
    MailData.SubOK = QStringLiteral("Befehl");
    MailData.SndAdrOK = QStringLiteral("chef@example.de");
    MailData.SMTPAuth = true;
    MailData.ConMode = 1;
    MailData.RASCon = QStringLiteral("Provider");
    MailData.ConTO = 20;

    // No connection manager is reached here: the bus is one nobody serves.
    TEMailCfg service(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                    QStringLiteral("none")));
    service.Activity = {QStringLiteral("13.12.2026 08:00:00"),
                        QStringLiteral("Verbunden mit POP3-Server")};
    TEMailCfgF window(service);
    window.show();
    QTest::qWait(200);
    int failures = 0;
    const char* names[] = {"Verbindung", "mail-Server", "Sicherheit", "Anzeige-Aktivitaet"};
    for (int page = 0; page < window.PageControl1->count(); ++page) {
        window.PageControl1->setCurrentIndex(page);
        if (page == 1) window.SMTPAuthBtn->click();
        QTest::qWait(150);
        const QString file = folder.filePath(QStringLiteral("EMailCfgF-%1.png").arg(names[page]));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "FAILED: %s not written\n", qPrintable(file));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
