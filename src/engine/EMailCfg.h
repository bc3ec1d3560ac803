// TEMailCfg: the mail service of the program. It keeps the send queue and the lines of accepted
// mails, sends over SMTP and fetches over POP3 on the jobs of the run engine, dials up through
// `TRasMan` when the settings say so, and keeps the activity list and status line that its
// dialog (shell/EMailCfg.h) shows. It reads the settings from `MailData` only.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/MailServices.h"
#include "engine/MailText.h"
#include "engine/MailTransport.h"
#include "engine/RasAPI.h"

class TPlaceholderText;

// What `Timer1` does next.
namespace MailTimer {
constexpr int Idle = 0;
constexpr int CountMails = 1;
constexpr int Send = 2;
constexpr int Fetch = 3;
constexpr int ConnectSmtp = 4;
}  // namespace MailTimer

// The exchanges of the service. One runs at a time (they share `Timer1` and its state); a job
// asked for meanwhile waits its turn. `Session` is the POP3 connection of the dialog's buttons.
enum class TMailJob { None, Send, Fetch, Session };

constexpr int kMailTimerMs = 2000;
// Mails of this size or more stay on the server unread.
constexpr qint64 kMaxFetchedMailSize = 5000;

class TEMailCfg : public QObject, public TMailServices {
    Q_OBJECT
public:
    // `bus`: where the dial-up connections are managed (the system bus).
    explicit TEMailCfg(const QDBusConnection& bus = QDBusConnection::systemBus(),
                       QObject* parent = nullptr);
    ~TEMailCfg() override;

    // Fills the "%<name>" placeholders of a mail body with the run's values; may be null.
    TPlaceholderText* Placeholders = nullptr;

    QStringList MailQueue;
    QStringList MailCommandLines;
    bool Pop3Connected = false;
    bool SmtpConnected = false;
    int MailTimerState = MailTimer::Idle;
    int Pop3Mode = 1;  // 1 by the dialog's buttons, 2 the automatic fetch
    int MailCount = 0;
    int CurrentMail = -1;
    TMailMessage MailMsg;
    QStringList Activity;  // the activity list of the dialog
    QString Status;        // its status line
    TRasMan RasMan1;
    QTimer Timer1;

    // At start-up, after the settings are loaded: no connection is up.
    void LoadMailData();

    // TMailServices
    bool QueueMail(const QString& mail) override;
    void StartSendQueue() override;
    void StartFetchMails() override;
    bool MailBusy() override { return job_ != TMailJob::None; }
    bool MailCommandsPending() override { return commandsPending_; }
    QStringList TakeMailCommandLines() override;
    bool StartDialUp(const QString& entry) override;
    bool HangUpDialUp() override;
    QString DialUpEntryName() override;
    bool DialUpConnected() override { return dialUpConnected_; }
    QStringList DialUpEntries() override;

    // The steps of the exchanges (also the dialog's buttons).
    void ConnectSmtp();
    void DisconnectSmtp();
    void ConnectPop3();
    void DisconnectPop3();
    // Asks the server for its mails; `then` runs once the count is known (also after a failure).
    void CountMails(std::function<void()> then = {});
    // The last mail on the server into `MailMsg` (the dialog's "Letzte Mail holen").
    void GetLastMail(std::function<void(bool)> done);
    // Deletes `CurrentMail` on the server and counts again.
    void DeleteCurrentMail();
    // The mail in `MailMsg` checked; an accepted mail's lines wait for the run.
    bool AcceptMail();
    // Dials the entry unless it is connected and waits, at most `waitSeconds` (0: 10 s), without
    // holding up the GUI thread; `done` gets whether the connection is up. A request for the
    // entry being dialled joins that wait; one for another entry ends it as failed.
    void DialUpConnect(const QString& entry, int waitSeconds, std::function<void(bool)> done);
    // The dialog found the connection up.
    void SetDialUpConnected(bool connected) { dialUpConnected_ = connected; }
    void Timer1Timer();

Q_SIGNALS:
    void ActivityChanged();
    void StatusChanged(const QString& text);
    void MailCountChanged(int count);
    void DialUpChanged(bool connected);

private:
    void addActivity(const QStringList& lines);
    void trimActivity();
    void setStatus(const QString& text);
    // The job starts now, or waits when another one runs.
    void request(TMailJob job);
    void begin(TMailJob job);
    // The running job is over; the first waiting one starts.
    void endJob();
    void connectPop3(TMailJob job);
    // Connects to the server at once, or through the dial-up line when the settings say so; a
    // line that does not come up shows the status `dialFailedStatus` gives then and ends the job.
    void connectThroughLine(const std::function<void()>& connectServer,
                            const std::function<QString()>& dialFailedStatus);
    void sendQueuedMail(const QString& entry);
    void fetchFrom(int number);
    void asyncEvent(int state, int error, const QString& text);
    void dialError(int code, const QString& text);
    void endDialWait(bool connected);
    enum class TDialStart { Connected, Dialling, Failed };
    // Dials the entry unless it is up already (a failed dial is logged). A dial of another entry
    // is abandoned: its requests are answered, as failed, only after `onDialling` has run for a
    // dial under way.
    TDialStart dial(const QString& entry, const std::function<void()>& onDialling);
    // Takes the requests waiting for a dial and logs their failure; the caller answers them.
    std::vector<std::function<void(bool)>> abandonDialWait();
    TMailAccount smtpAccount() const;
    TMailAccount pop3Account() const;

    TMailTransport transport_;
    QList<qint64> sizes_;
    TMailJob job_ = TMailJob::None;
    QList<TMailJob> waitingJobs_;
    bool commandsPending_ = false;
    bool dialUpConnected_ = false;
    bool sending_ = false;
    QString dialEntry_;
    std::vector<std::function<void(bool)>> dialWaiters_;
    QTimer dialWait_;
};
