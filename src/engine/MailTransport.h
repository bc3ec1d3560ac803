// The SMTP and POP3 connections of the mail service over libcurl, on a worker thread of their own:
// every request returns at once and its result comes back on the thread that asked (the GUI
// thread), so that no connect or transfer holds up the run's tick.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// A server and the account on it. `Login` off: the connection authenticates nobody (SMTP only).
struct TMailAccount {
    QString Host;
    uint16_t Port = 0;
    QString User;
    QString Password;
    bool Login = true;
    bool operator==(const TMailAccount&) const = default;
};

struct TMailResult {
    bool Ok = false;
    QString Error;                  // a German text of the failure (never holds a password)
    bool RecipientRefused = false;  // the server refused the recipient of a mail
    bool AlreadyConnected = false;  // a connect found the connection open
    QByteArray Data;                // a retrieved message
    QList<qint64> Sizes;            // the message sizes of a listing, by number from 1
};

// Ports on which the connection is TLS from the first byte; elsewhere STARTTLS is used when the
// server offers it, and plain text otherwise.
constexpr uint16_t kSmtpsPort = 465;
constexpr uint16_t kPop3sPort = 995;
constexpr int kMailConnectTimeoutMs = 12000;
// A retrieved message larger than this ends the transfer: the service only reads small mails,
// and a server that announced a small one must not fill the memory.
constexpr qint64 kMaxRetrievedBytes = 1 << 20;

class TMailWorker;

class TMailTransport : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const TMailResult&)>;
    explicit TMailTransport(QObject* parent = nullptr);
    // Ends a transfer under way and waits for the worker.
    ~TMailTransport() override;

    // SMTP: greeting, EHLO (with the host name), STARTTLS, login; the connection stays open for
    // the mails that follow until `SmtpDisconnect`.
    void SmtpConnect(const TMailAccount& account, Done done);
    void SmtpSend(const QString& sender, const QString& recipient, const QByteArray& message,
                  Done done);
    void SmtpDisconnect(Done done);
    // POP3: login and the listing of the mailbox; then listings, retrievals and deletions on the
    // same session, which `Pop3Disconnect` ends (QUIT makes the deletions final).
    void Pop3Connect(const TMailAccount& account, Done done);
    void Pop3List(Done done);
    void Pop3Retrieve(int number, Done done);
    void Pop3Delete(int number, Done done);
    void Pop3Disconnect(Done done);

private:
    void post(std::function<TMailResult(TMailWorker&)> job, Done done);
    std::unique_ptr<TMailWorker> worker_;
};
