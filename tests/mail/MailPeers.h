// The real peers of the mail tests on loopback: the SMTP server (python3-aiosmtpd) and the POP3
// server of tests/peers, each started by the test and ended by its process id, and a test
// certificate for TLS made with openssl when a test asks for it.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#ifndef PEERS_DIR
#error "PEERS_DIR names tests/peers"
#endif

// The interpreter that has Debian's Python packages (not a user's own Python first on the path).
inline QString DebianPython() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                             : QStringLiteral("python3");
}

// One peer process, ended by its id when the test ends.
class PeerProcess {
public:
    PeerProcess(const QString& script, QStringList arguments, const QString& folder) {
        ready_ = folder + "/ready-" + QFileInfo(script).baseName();
        QFile::remove(ready_);
        arguments.prepend(QStringLiteral(PEERS_DIR "/") + script);
        arguments << "--ready" << ready_;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(DebianPython(), arguments);
    }
    ~PeerProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
    // The port it listens on; 0 when it did not come up within 10 s.
    uint16_t port() {
        for (int i = 0; i < 200 && !QFile::exists(ready_); ++i) QTest::qWait(50);
        QFile f(ready_);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return static_cast<uint16_t>(f.readAll().trimmed().toUInt());
    }

private:
    QProcess process_;
    QString ready_;
};

// A self-signed certificate for 127.0.0.1, trusted by the program's connections through the
// OpenSSL variable for as long as the object lives.
class TestCertificate {
public:
    explicit TestCertificate(const QString& folder)
        : cert(folder + "/cert.pem"), key(folder + "/key.pem") {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                  "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1"});
        made = openssl.waitForFinished(30000) && openssl.exitCode() == 0 && QFile::exists(cert);
        if (made) qputenv("SSL_CERT_FILE", cert.toLocal8Bit());
    }
    ~TestCertificate() { qunsetenv("SSL_CERT_FILE"); }
    QString cert, key;
    bool made = false;
};

// The messages the SMTP peer took, one JSON object each.
inline QList<QJsonObject> ReceivedMails(const QString& file) {
    QList<QJsonObject> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
    return out;
}
