// The mail service: the send queue and `Timer1`'s states, the SMTP and POP3 exchanges with their
// log and activity lines, the acceptance of fetched mails, and the dial-up use around them.
#include "engine/EMailCfg.h"

#include "engine/RunFaces.h"
#include "engine/StatementErrors.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

namespace {
const QString kSendFailed =
    QStringLiteral("Verbindungsaufbau fehlgeschlagen - Mail konnte nicht gesendet werden");
const QString kDialFailed = QStringLiteral("Verbindungsaufbau fehlgeschlagen zu ");
const QString kBrokenOff =
    QStringLiteral("Mail-Server hat Verbindung abgebrochen - Aktion nicht durchgeführt");
constexpr int kActivityLimit = 9;
constexpr int kDefaultWaitSeconds = 10;
constexpr uint16_t kDefaultPop3Port = 110;
constexpr uint16_t kDefaultSmtpPort = 25;
}  // namespace

TEMailCfg::TEMailCfg(const QDBusConnection& bus, QObject* parent) : QObject(parent), RasMan1(bus) {
    Timer1.setInterval(kMailTimerMs);
    connect(&Timer1, &QTimer::timeout, this, &TEMailCfg::Timer1Timer);
    dialWait_.setSingleShot(true);
    connect(&dialWait_, &QTimer::timeout, this, [this] {
        if (dialWaiters_.empty()) return;
        // The wait is over: the attempt ends here rather than coming up unattended later.
        RasMan1.HangUp();
        endDialWait(false);
    });
    connect(&RasMan1, &TRasMan::AsyncEvent, this, &TEMailCfg::asyncEvent);
    connect(&RasMan1, &TRasMan::Error, this, &TEMailCfg::dialError);
}

TEMailCfg::~TEMailCfg() = default;

void TEMailCfg::LoadMailData() {
    dialUpConnected_ = false;
    Pop3Connected = false;
    SmtpConnected = false;
    job_ = TMailJob::None;
    waitingJobs_.clear();
}

// Activity and status ---------------------------------------------------------------------------

void TEMailCfg::addActivity(const QStringList& lines) {
    Activity << lines;
    Q_EMIT ActivityChanged();
}

void TEMailCfg::trimActivity() {
    if (Activity.size() < kActivityLimit) {
        if (!Activity.isEmpty()) Activity << QStringLiteral("----------");
    } else {
        Activity.clear();
    }
    Q_EMIT ActivityChanged();
}

void TEMailCfg::setStatus(const QString& text) {
    Status = text;
    Q_EMIT StatusChanged(text);
}

// The engine's requests -------------------------------------------------------------------------

bool TEMailCfg::QueueMail(const QString& mail) {
    MailQueue << mail;
    return true;
}

void TEMailCfg::StartSendQueue() {
    request(TMailJob::Send);
}

void TEMailCfg::StartFetchMails() {
    request(TMailJob::Fetch);
}

// Jobs --------------------------------------------------------------------------------------------

void TEMailCfg::request(TMailJob job) {
    if (job_ == TMailJob::None) {
        begin(job);
        return;
    }
    // The job asked for again while it waits is still one job: it takes whatever is queued then.
    if (!waitingJobs_.contains(job)) waitingJobs_ << job;
}

void TEMailCfg::begin(TMailJob job) {
    job_ = job;
    switch (job) {
        case TMailJob::Send:
            // The service is held from here on, so that a fetch asked for in the same step waits
            // instead of taking over the timer.
            MailTimerState = MailTimer::ConnectSmtp;
            Timer1.start();
            break;
        case TMailJob::Fetch:
            MailMsg = {};
            Pop3Mode = 2;
            connectPop3(job);
            break;
        case TMailJob::Session:
            Pop3Mode = 1;
            connectPop3(job);
            break;
        case TMailJob::None:
            break;
    }
}

void TEMailCfg::endJob() {
    job_ = TMailJob::None;
    if (!waitingJobs_.isEmpty()) begin(waitingJobs_.takeFirst());
}

QStringList TEMailCfg::TakeMailCommandLines() {
    commandsPending_ = false;
    return std::exchange(MailCommandLines, {});
}

void TEMailCfg::Timer1Timer() {
    switch (MailTimerState) {
        case MailTimer::CountMails:
            Timer1.stop();
            MailTimerState = MailTimer::Idle;
            if (Pop3Connected) CountMails();
            break;
        case MailTimer::Send:
            // One mail per timer period; a mail still on its way holds the next one back.
            if (sending_) break;
            if (!MailQueue.isEmpty() && SmtpConnected) {
                sendQueuedMail(MailQueue.takeFirst());
                break;
            }
            Timer1.stop();
            if (SmtpConnected) DisconnectSmtp();
            break;
        case MailTimer::Fetch:
            Timer1.stop();
            CountMails([this] { fetchFrom(1); });
            break;
        case MailTimer::ConnectSmtp:
            Timer1.stop();
            ConnectSmtp();
            break;
        default:
            Timer1.stop();
    }
}

// SMTP ------------------------------------------------------------------------------------------

TMailAccount TEMailCfg::smtpAccount() const {
    TMailAccount a;
    a.Host = MailData.SMTP;
    a.Port = MailData.SMTPPort ? MailData.SMTPPort : kDefaultSmtpPort;
    a.Login = MailData.SMTPAuth;
    a.User = MailData.SMTPAuthD ? MailData.MailUser : MailData.SMTPAcc;
    a.Password = MailData.SMTPAuthD ? MailData.MailPassw : MailData.SMTPPassw;
    return a;
}

void TEMailCfg::ConnectSmtp() {
    trimActivity();
    // The job holds the service from its first step: the connects no longer block the GUI
    // thread, so nothing else may start while one is under way.
    job_ = TMailJob::Send;
    const auto connectServer = [this] {
        transport_.SmtpConnect(smtpAccount(), [this](const TMailResult& r) {
            if (r.Ok) {
                MailTimerState = MailTimer::Send;
                Timer1.start();
                SmtpConnected = true;
                addActivity({LogTimeStamp(), QStringLiteral("Verbunden mit SMTP-Server")});
                return;
            }
            if (SmtpConnected) return;
            addActivity({r.Error});
            LogEvent(kSendFailed);
            endJob();
        });
    };
    connectThroughLine(connectServer, [] { return kSendFailed; });
}

void TEMailCfg::sendQueuedMail(const QString& entry) {
    const auto mail = ParseQueuedMail(entry);
    if (!mail) return;
    QStringList lines = mail->Lines;
    if (Placeholders)
        for (QString& line : lines) line = Placeholders->ExpandPlaceholders(line);
    const QByteArray message =
        BuildMailMessage(MailData.MailAdr, mail->Subject, lines, ToQDateTime(Now()));
    sending_ = true;
    transport_.SmtpSend(
        MailData.MailAdr, mail->Recipient, message,
        [this, recipient = mail->Recipient, subject = mail->Subject](const TMailResult& r) {
            sending_ = false;
            if (r.Ok) {
                addActivity(
                    {QStringLiteral("Mail gesendet an ") + recipient + QLatin1Char(':'), subject});
                return;
            }
            if (r.RecipientRefused)
                LogMessage(LogTimeStamp() + QStringLiteral(" >Error receiving e-mail data"));
            addActivity({QStringLiteral("Server nimmt Mail nicht an"),
                         QStringLiteral("Authentifizierung prüfen")});
            LogEvent(kSendFailed);
            DisconnectSmtp();
        });
}

void TEMailCfg::DisconnectSmtp() {
    SmtpConnected = false;
    // Mails left in the queue wait for the next send job.
    Timer1.stop();
    // The job ends once the connection is closed and a dial-up line hung up, so that the next
    // job does not find its line hung up under it.
    transport_.SmtpDisconnect([this](const TMailResult& r) {
        if (!r.Ok) LogEvent(kBrokenOff);
        addActivity({LogTimeStamp(), QStringLiteral("Verbindung getrennt")});
        if (dialUpConnected_) HangUpDialUp();
        if (job_ == TMailJob::Send) endJob();
    });
}

// POP3 ------------------------------------------------------------------------------------------

TMailAccount TEMailCfg::pop3Account() const {
    TMailAccount a;
    a.Host = MailData.POP3;
    a.Port = MailData.POPPort ? MailData.POPPort : kDefaultPop3Port;
    a.User = MailData.MailUser;
    a.Password = MailData.MailPassw;
    return a;
}

void TEMailCfg::ConnectPop3() {
    const TMailJob job = Pop3Mode == 2 ? TMailJob::Fetch : TMailJob::Session;
    // The dialog's connect on its own open session connects again, as it always did.
    if (job == TMailJob::Session && job_ == TMailJob::Session) {
        connectPop3(job);
        return;
    }
    request(job);
}

void TEMailCfg::connectPop3(TMailJob job) {
    Pop3Connected = false;
    trimActivity();
    // A second fetch must not restart the session in the middle of a fetch.
    job_ = job;
    const auto connectServer = [this, job] {
        transport_.Pop3Connect(pop3Account(), [this, job](const TMailResult& r) {
            if (!r.Ok) {
                LogEvent(QStringLiteral(" POP3: ") + r.Error);
                addActivity({r.Error});
                LogEvent(QStringLiteral("Verbindungsaufbau zu POP3-Server fehlgeschlagen"));
                endJob();
                return;
            }
            addActivity({LogTimeStamp(), QStringLiteral("Verbunden mit POP3-Server")});
            Pop3Connected = true;
            sizes_ = r.Sizes;
            MailTimerState = job == TMailJob::Fetch ? MailTimer::Fetch : MailTimer::CountMails;
            Timer1.start();
        });
    };
    connectThroughLine(connectServer, [this] { return kDialFailed + MailData.RASCon; });
}

void TEMailCfg::CountMails(std::function<void()> then) {
    transport_.Pop3List([this, then](const TMailResult& r) {
        if (r.Ok) {
            sizes_ = r.Sizes;
            MailCount = static_cast<int>(r.Sizes.size());
        } else {
            addActivity({r.Error});
            sizes_.clear();
            MailCount = 0;
        }
        Q_EMIT MailCountChanged(MailCount);
        if (then) then();
    });
}

void TEMailCfg::fetchFrom(int number) {
    if (number > MailCount || number > sizes_.size()) {
        DisconnectPop3();
        return;
    }
    if (sizes_[number - 1] >= kMaxFetchedMailSize) {
        fetchFrom(number + 1);
        return;
    }
    MailMsg = {};
    transport_.Pop3Retrieve(number, [this, number](const TMailResult& r) {
        if (!r.Ok) {
            addActivity({r.Error});
            fetchFrom(number + 1);
            return;
        }
        MailMsg = ParseMailMessage(r.Data);
        CurrentMail = number;
        if (!AcceptMail()) {
            fetchFrom(number + 1);
            return;
        }
        transport_.Pop3Delete(number, [this, number](const TMailResult& d) {
            if (!d.Ok) {
                addActivity({d.Error});
                DisconnectPop3();
                return;
            }
            fetchFrom(number + 1);
        });
    });
}

bool TEMailCfg::AcceptMail() {
    if (CurrentMail <= 0 || !MailAcceptable(MailMsg, MailData.SubOK, MailData.SndAdrOK))
        return false;
    LogEvent(QStringLiteral("Mail angenommen von ") + MailMsg.From);
    MailCommandLines << MailMsg.Lines;
    commandsPending_ = true;
    return true;
}

void TEMailCfg::GetLastMail(std::function<void(bool)> done) {
    Pop3Mode = 1;
    CurrentMail = -1;
    MailMsg = {};
    CountMails([this, done] {
        if (MailCount <= 0) {
            done(false);
            return;
        }
        const int number = MailCount;
        transport_.Pop3Retrieve(number, [this, number, done](const TMailResult& r) {
            if (r.Ok) {
                MailMsg = ParseMailMessage(r.Data);
                CurrentMail = number;
            }
            done(r.Ok);
        });
    });
}

void TEMailCfg::DeleteCurrentMail() {
    // Only on the open session: the timer below belongs to it.
    if (CurrentMail <= 0 || !Pop3Connected) return;
    transport_.Pop3Delete(CurrentMail, [this](const TMailResult& r) {
        if (!r.Ok) Timer1.stop();
    });
    CurrentMail = -1;
    MailTimerState = MailTimer::CountMails;
    Timer1.start();
}

void TEMailCfg::DisconnectPop3() {
    // A send job under way is not the dialog's to end, nor is its dial-up line.
    if (job_ == TMailJob::Send) return;
    Pop3Connected = false;
    Timer1.stop();
    transport_.Pop3Disconnect([this](const TMailResult& r) {
        // Without the server's answer to QUIT its deletions are void: the mails stay there.
        if (!r.Ok) {
            LogEvent(kBrokenOff + QLatin1Char(' ') + r.Error);
            addActivity({r.Error});
        }
        addActivity(
            {QStringLiteral("Zeit: ") + LogTimeStamp(), QStringLiteral("Verbindung getrennt")});
        if (dialUpConnected_) HangUpDialUp();
        if (job_ == TMailJob::Fetch || job_ == TMailJob::Session) endJob();
    });
}

// Dial-up ---------------------------------------------------------------------------------------

void TEMailCfg::connectThroughLine(const std::function<void()>& connectServer,
                                   const std::function<QString()>& dialFailedStatus) {
    if (MailData.ConMode != 1) {
        connectServer();
        return;
    }
    DialUpConnect(MailData.RASCon, MailData.ConTO,
                  [this, connectServer, dialFailedStatus](bool connected) {
                      if (connected) {
                          connectServer();
                          return;
                      }
                      setStatus(dialFailedStatus());
                      endJob();
                  });
}

void TEMailCfg::DialUpConnect(const QString& entry, int waitSeconds,
                              std::function<void(bool)> done) {
    // The entry is being dialled already: dialling again would hang up that attempt.
    if (!dialWaiters_.empty() && entry == dialEntry_) {
        dialWaiters_.push_back(std::move(done));
        return;
    }
    const TDialStart start = dial(entry, [&] {
        dialEntry_ = entry;
        dialWaiters_.push_back(std::move(done));
        dialWait_.start((waitSeconds > 0 ? waitSeconds : kDefaultWaitSeconds) * 1000);
    });
    if (start != TDialStart::Dialling) done(start == TDialStart::Connected);
}

TEMailCfg::TDialStart TEMailCfg::dial(const QString& entry,
                                      const std::function<void()>& onDialling) {
    // Another entry replaces the one being dialled; its requests are answered once this dial
    // is under way, so that what they start next finds the state settled.
    const auto abandoned = abandonDialWait();
    TDialStart start = TDialStart::Connected;
    if (RasMan1.IsConnected(entry)) {
        dialUpConnected_ = true;
    } else {
        RasMan1.Entry = entry;
        dialUpConnected_ = false;
        start = RasMan1.Dial() == 0 ? TDialStart::Dialling : TDialStart::Failed;
        // Asked by the dial-up statement in a loop, the failure is told once per run.
        if (start == TDialStart::Failed)
            LogStatementError(QStringLiteral("Wählen ") + entry,
                              kDialFailed + QLatin1Char(':') + entry);
    }
    if (start == TDialStart::Dialling && onDialling) onDialling();
    for (auto& waiter : abandoned) waiter(false);
    return start;
}

std::vector<std::function<void(bool)>> TEMailCfg::abandonDialWait() {
    dialWait_.stop();
    auto waiters = std::exchange(dialWaiters_, {});
    if (!waiters.empty()) LogEvent(kDialFailed + QLatin1Char(':') + dialEntry_);
    return waiters;
}

void TEMailCfg::endDialWait(bool connected) {
    dialWait_.stop();
    auto waiters = std::exchange(dialWaiters_, {});
    if (waiters.empty()) return;
    if (!connected) LogEvent(kDialFailed + QLatin1Char(':') + dialEntry_);
    for (auto& waiter : waiters) waiter(connected);
}

bool TEMailCfg::StartDialUp(const QString& entry) {
    // The entry being dialled for a mail job: that attempt goes on and serves both.
    if (!dialWaiters_.empty() && entry == dialEntry_) return true;
    return dial(entry, {}) != TDialStart::Failed;
}

bool TEMailCfg::HangUpDialUp() {
    // Hanging up ends a dial under way: its requests learn it now rather than at their time-out.
    auto abandoned = abandonDialWait();
    dialUpConnected_ = false;
    Q_EMIT DialUpChanged(false);
    const bool done = RasMan1.HangUp() == 0;
    setStatus(done ? QStringLiteral("Verbindung getrennt") : QString());
    for (auto& waiter : abandoned) waiter(false);
    return done;
}

QString TEMailCfg::DialUpEntryName() {
    return RasMan1.Entry.isEmpty() ? MailData.RASCon : RasMan1.Entry;
}

QStringList TEMailCfg::DialUpEntries() {
    RasMan1.GetEntries();
    return RasMan1.Entries;
}

void TEMailCfg::asyncEvent(int state, int error, const QString&) {
    if (state == RasState::Connected && error == 0) {
        dialUpConnected_ = true;
        Q_EMIT DialUpChanged(true);
        LogEvent(QStringLiteral("Verbindung aufgebaut zu ") + RasMan1.Entry);
        if (!dialWaiters_.empty()) endDialWait(true);
        return;
    }
    if (state == RasState::Disconnected) {
        dialUpConnected_ = false;
        Q_EMIT DialUpChanged(false);
        // A connection that went down before it came up ends the wait at once.
        if (!dialWaiters_.empty()) endDialWait(false);
    }
}

void TEMailCfg::dialError(int, const QString&) {
    LogEvent(kDialFailed + QStringLiteral(": ") + RasMan1.Entry);
}
