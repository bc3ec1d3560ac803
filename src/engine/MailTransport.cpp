// The mail connections: one worker thread owns the libcurl handles of the SMTP and the POP3
// session, runs the requests in their order and posts each result back to the asking thread.
#include "engine/MailTransport.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>

#include <QUrl>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/MailText.h"

namespace {
// The libcurl global setup runs once per process, when the first worker is constructed.
std::once_flag curlInit;

// Turns a libcurl result code into the German text that a failed TMailResult carries in Error; a
// code not listed here becomes "Fehler" followed by its numeric value.
QString ErrorText(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("Server-Name unbekannt");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("Server nicht erreichbar");
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("Zeitüberschreitung");
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("Anmeldung abgelehnt");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("Verschlüsselte Verbindung fehlgeschlagen");
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return QStringLiteral("Ungültige Antwort des Servers");
        // A write error is what libcurl reports when collect refuses data; perform reports the
        // refused oversize case itself, before this mapping is reached.
        case CURLE_WRITE_ERROR:
        case CURLE_FILESIZE_EXCEEDED:
            return QStringLiteral("Mail zu groß");
        // The progress callback returns 1 once the worker is stopping, which ends the running
        // transfer with this code.
        case CURLE_ABORTED_BY_CALLBACK:
            return QStringLiteral("Abgebrochen");
        case CURLE_UPLOAD_FAILED:
        case CURLE_SEND_ERROR:
            return QStringLiteral("Server nimmt Mail nicht an");
        case CURLE_REMOTE_ACCESS_DENIED:
            return QStringLiteral("Zugriff verweigert");
        default:
            return QStringLiteral("Fehler %1").arg(static_cast<int>(code));
    }
}
}  // namespace

// Owns one thread and at most one SMTP and one POP3 easy handle. Jobs run one at a time in the
// order they were pushed, so every member after stopping_ is touched only by the worker thread and
// needs no lock; only jobs_ and stopping_ are shared and guarded by mutex_.
class TMailWorker {
public:
    TMailWorker() {
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        // The thread starts last, in the constructor body, when every member is already
        // initialised.
        thread_ = std::thread([this] { loop(); });
    }
    // Jobs still queued are dropped, because loop leaves as soon as stopping_ is set. A transfer
    // under way is cut short by progress, and join then waits for loop to clean up both handles.
    ~TMailWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Notifies after releasing the lock, so the woken worker does not block on it straight away.
    void push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    // Worker thread only ----------------------------------------------------------------------
    TMailResult smtpConnect(const TMailAccount& account) {
        // With a live handle for an equal account, this succeeds with AlreadyConnected and no
        // network traffic; any other account replaces the old session.
        TMailResult r;
        if (smtp_ && account == smtpAccount_) {
            r.Ok = r.AlreadyConnected = true;
            return r;
        }
        closeSmtp();
        smtp_ = curl_easy_init();
        smtpAccount_ = account;
        // On the implicit-TLS port the scheme is smtps; on any other port it is smtp, and
        // setCommon asks for STARTTLS only if the server offers it.
        setCommon(smtp_, account, account.Port == kSmtpsPort ? "smtps" : "smtp",
                  // The EHLO name is the path of an SMTP address.
                  QLatin1Char('/') + account.Host);
        // A NOOP proves the session: greeting, EHLO, STARTTLS and login have passed.
        curl_easy_setopt(smtp_, CURLOPT_CUSTOMREQUEST, "NOOP");
        curl_easy_setopt(smtp_, CURLOPT_NOBODY, 1L);
        r = perform(smtp_);
        // Clearing the custom verb and NOBODY lets later sends on the same handle do a normal MAIL
        // transfer.
        curl_easy_setopt(smtp_, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(smtp_, CURLOPT_NOBODY, 0L);
        // After a failure no handle is left, so smtpSend answers "Nicht verbunden" until a connect
        // succeeds.
        if (!r.Ok) closeSmtp();
        return r;
    }

    TMailResult smtpSend(const QString& sender, const QString& recipient,
                         const QByteArray& message) {
        // Requires a successful smtpConnect first.
        if (!smtp_) return failed(QStringLiteral("Nicht verbunden"));
        const QByteArray from = '<' + sender.toUtf8() + '>';
        const QByteArray to = '<' + recipient.toUtf8() + '>';
        curl_slist* rcpt = curl_slist_append(nullptr, to.constData());
        // readUpload feeds libcurl from this copy, starting at offset 0.
        upload_ = message;
        uploaded_ = 0;
        curl_easy_setopt(smtp_, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(smtp_, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(smtp_, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(smtp_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
        curl_easy_setopt(smtp_, CURLOPT_READFUNCTION, &TMailWorker::readUpload);
        curl_easy_setopt(smtp_, CURLOPT_READDATA, this);
        TMailResult r = perform(smtp_);
        // The recipient option is cleared before the list is freed, so the handle keeps no pointer
        // to freed memory.
        curl_easy_setopt(smtp_, CURLOPT_MAIL_RCPT, nullptr);
        curl_easy_setopt(smtp_, CURLOPT_UPLOAD, 0L);
        curl_slist_free_all(rcpt);
        upload_.clear();
        // trace sets recipientRefused_ during the transfer, and perform resets it at the start of
        // each request.
        if (!r.Ok && recipientRefused_) r.RecipientRefused = true;
        return r;
    }

    TMailResult smtpDisconnect() {
        return quit(smtp_, smtpAccount_, [this] { closeSmtp(); });
    }

    // Reusing a session still issues a LIST, which checks that the session works and refreshes the
    // message sizes.
    TMailResult pop3Connect(const TMailAccount& account) {
        if (pop3_ && account == pop3Account_) {
            TMailResult r = pop3List();
            r.AlreadyConnected = true;
            return r;
        }
        closePop3();
        pop3_ = curl_easy_init();
        pop3Account_ = account;
        setCommon(pop3_, account, account.Port == kPop3sPort ? "pop3s" : "pop3", QString());
        TMailResult r = pop3List();
        if (!r.Ok) closePop3();
        return r;
    }

    // The path "/" makes libcurl send LIST. The answer is parsed into Sizes and the raw text is
    // dropped, e.g. "1 120\r\n2 300" gives sizes 120 and 300.
    TMailResult pop3List() {
        if (!pop3_) return failed(QStringLiteral("Nicht verbunden"));
        setPath(pop3_, pop3Account_, QStringLiteral("/"));
        TMailResult r = perform(pop3_);
        if (!r.Ok) return r;
        const auto sizes = ParsePop3List(r.Data);
        if (!sizes) return failed(QStringLiteral("Ungültige Antwort des Servers"));
        r.Sizes = *sizes;
        r.Data.clear();
        return r;
    }

    TMailResult pop3Retrieve(int number) {
        if (!pop3_) return failed(QStringLiteral("Nicht verbunden"));
        // Path "/n" makes libcurl send RETR n; Data then holds the raw message, limited to
        // kMaxRetrievedBytes by collect.
        setPath(pop3_, pop3Account_, QLatin1Char('/') + QString::number(number));
        return perform(pop3_);
    }

    TMailResult pop3Delete(int number) {
        if (!pop3_) return failed(QStringLiteral("Nicht verbunden"));
        setPath(pop3_, pop3Account_, QLatin1Char('/') + QString::number(number));
        // DELE needs no body; the server applies it only when it answers QUIT.
        curl_easy_setopt(pop3_, CURLOPT_CUSTOMREQUEST, "DELE");
        curl_easy_setopt(pop3_, CURLOPT_NOBODY, 1L);
        TMailResult r = perform(pop3_);
        curl_easy_setopt(pop3_, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(pop3_, CURLOPT_NOBODY, 0L);
        return r;
    }

    TMailResult pop3Disconnect() {
        return quit(pop3_, pop3Account_, [this] { closePop3(); });
    }

private:
    // Only Error is set here; callers use this for failures found before any request is made.
    static TMailResult failed(const QString& text) {
        TMailResult r;
        r.Error = text;
        return r;
    }
    static TMailResult succeeded() {
        TMailResult r;
        r.Ok = true;
        return r;
    }

    // QUIT as a request of its own, so that its answer is seen: a POP3 server makes the
    // deletions of the session final only when it answers it.
    template <typename Close>
    TMailResult quit(CURL* h, const TMailAccount& account, Close close) {
        // Without a session there is nothing to end, which counts as success.
        if (!h) return succeeded();
        // A connection the server has closed meanwhile would be opened afresh for the QUIT,
        // whose answer would then say nothing about this session.
        if (!connectionAlive(h)) {
            close();
            return failed(ErrorText(CURLE_RECV_ERROR));
        }
        setPath(h, account, QStringLiteral("/"));
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "QUIT");
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        // The server closes the connection after its answer: it is not used again.
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
        TMailResult r = perform(h);
        // The handle is freed whatever QUIT returned, so the next connect starts afresh.
        close();
        return r;
    }

    // The session's connection is still open: not closed by the server while it was idle.
    static bool connectionAlive(CURL* h) {
        curl_socket_t socket = CURL_SOCKET_BAD;
        // Without an active socket the connection is treated as gone.
        if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
            socket == CURL_SOCKET_BAD)
            return false;
        pollfd p{socket, POLLIN, 0};
        // A zero timeout means the check never waits.
        if (::poll(&p, 1, 0) <= 0) return true;  // nothing to read: open and quiet
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        char byte = 0;
        // The socket is readable: peeking one byte returns 0 when the server has closed the
        // connection and more than 0 when data is waiting on a connection that is still open.
        return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // stopping_ is checked before a job is taken, so a pending stop wins over waiting
                // jobs.
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs outside the lock, so push never waits for a transfer to finish.
            job();
        }
        // QUIT on both sessions; a server that does not answer is given little time.
        closeSmtp();
        closePop3();
    }

    // The scheme is remembered per handle, because setPath rebuilds the whole URL for every later
    // request.
    void setCommon(CURL* h, const TMailAccount& account, const char* scheme, const QString& path) {
        scheme_[h] = scheme;
        setPath(h, account, path);
        // STARTTLS is used when the server offers it, and plain text otherwise.
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kMailConnectTimeoutMs));
        // A server that stops answering ends the request after 30 quiet seconds.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
        // Keeps libcurl from using signals for timeouts, which a worker thread requires.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TMailWorker::collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        // With progress reporting on, the progress callback can abort a transfer when the worker
        // stops.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TMailWorker::progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TMailWorker::trace);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
        // Verbose mode is what makes libcurl call trace, which detects refused recipients.
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        // The certificate authorities are the system's, or those of the OpenSSL variable.
        const QByteArray caFile = qgetenv("SSL_CERT_FILE");
        if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
        // Credentials are set only when the account asks for a login; libcurl keeps its own copies
        // of these strings, so the local byte arrays may go.
        if (account.Login) {
            const QByteArray user = account.User.toUtf8();
            const QByteArray password = account.Password.toUtf8();
            curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        }
    }

    void setPath(CURL* h, const TMailAccount& account, const QString& path) {
        // Scheme, host, port and path are built into one encoded URL, e.g. pop3s, a host, 995 and
        // "/3" for message 3.
        QUrl url;
        url.setScheme(QString::fromLatin1(scheme_[h]));
        url.setHost(account.Host);
        url.setPort(account.Port);
        url.setPath(path);
        const QByteArray text = url.toEncoded();
        curl_easy_setopt(h, CURLOPT_URL, text.constData());
    }

    // Resets the per-request state before every transfer. Data is returned only on success, and an
    // overflow is reported as too large rather than under libcurl's own code.
    TMailResult perform(CURL* h) {
        received_.clear();
        overflow_ = false;
        inRecipient_ = recipientRefused_ = false;
        const CURLcode code = curl_easy_perform(h);
        TMailResult r;
        r.Ok = code == CURLE_OK;
        if (!r.Ok) r.Error = overflow_ ? ErrorText(CURLE_FILESIZE_EXCEEDED) : ErrorText(code);
        if (r.Ok) r.Data = received_;
        received_.clear();
        return r;
    }

    void closeSmtp() {
        if (smtp_) curl_easy_cleanup(smtp_);
        smtp_ = nullptr;
        // Resetting the account keeps a later connect from matching a handle that is already
        // freed.
        smtpAccount_ = {};
    }
    void closePop3() {
        if (pop3_) curl_easy_cleanup(pop3_);
        pop3_ = nullptr;
        pop3Account_ = {};
    }

    // Returning 0 instead of n makes libcurl abort the transfer. For example, with 10 bytes left
    // below the limit, a 16-byte chunk is refused and overflow_ is set.
    static size_t collect(char* data, size_t size, size_t count, void* self) {
        auto* w = static_cast<TMailWorker*>(self);
        const size_t n = size * count;
        if (w->received_.size() + static_cast<qint64>(n) > kMaxRetrievedBytes) {
            w->overflow_ = true;
            return 0;
        }
        w->received_.append(data, static_cast<qsizetype>(n));
        return n;
    }
    // Copies at most the buffer size per call; returning 0 once upload_ is used up tells libcurl
    // the message is complete.
    static size_t readUpload(char* buffer, size_t size, size_t count, void* self) {
        auto* w = static_cast<TMailWorker*>(self);
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count),
                                                w->upload_.size() - w->uploaded_);
        memcpy(buffer, w->upload_.constData() + w->uploaded_, static_cast<size_t>(n));
        w->uploaded_ += n;
        return static_cast<size_t>(n);
    }
    // Called on the worker thread while stopping_ is written by another thread, hence the lock; a
    // non-zero return aborts the transfer.
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* w = static_cast<TMailWorker*>(self);
        std::lock_guard lock(w->mutex_);
        return w->stopping_ ? 1 : 0;
    }
    // A refused recipient is the answer to RCPT; commands are looked at only for their verb, so
    // that nothing of a login's payload is kept anywhere.
    static int trace(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* w = static_cast<TMailWorker*>(self);
        if (type == CURLINFO_HEADER_OUT)
            w->inRecipient_ = size >= 4 && qstrnicmp(data, "RCPT", 4) == 0;
        else if (type == CURLINFO_HEADER_IN && w->inRecipient_ && size > 0 &&
                 (data[0] == '4' || data[0] == '5'))
            w->recipientRefused_ = true;
        return 0;
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    // Guarded by mutex_; it is read by loop and by progress.
    bool stopping_ = false;

    CURL* smtp_ = nullptr;
    CURL* pop3_ = nullptr;
    TMailAccount smtpAccount_;
    TMailAccount pop3Account_;
    // Keyed by handle and filled in setCommon.
    std::map<CURL*, const char*> scheme_;
    QByteArray received_;
    bool overflow_ = false;
    QByteArray upload_;
    qsizetype uploaded_ = 0;
    bool inRecipient_ = false;
    bool recipientRefused_ = false;
};

// Constructing the worker starts its thread at once.
TMailTransport::TMailTransport(QObject* parent)
    : QObject(parent), worker_(std::make_unique<TMailWorker>()) {}

// Destroying worker_ joins the thread, so no job outlives the transport.
TMailTransport::~TMailTransport() = default;

// The job runs on the worker thread. Its result goes back to this object's thread as a queued
// call, so done always runs there and in the order the jobs finished.
void TMailTransport::post(std::function<TMailResult(TMailWorker&)> job, Done done) {
    // The transport outlives every job: its destructor waits for the worker. A result that
    // arrives while it is being destroyed is dropped with its posted event.
    TMailWorker* worker = worker_.get();
    worker_->push([this, worker, job = std::move(job), done = std::move(done)] {
        TMailResult result = job(*worker);
        QMetaObject::invokeMethod(
            this,
            [done, result] {
                // An empty callback is allowed: the result is then dropped.
                if (done) done(result);
            },
            Qt::QueuedConnection);
    });
}

// Each public request queues exactly one job. Since a single worker runs them in order, a send
// posted after a connect runs after it.
void TMailTransport::SmtpConnect(const TMailAccount& account, Done done) {
    post([account](TMailWorker& w) { return w.smtpConnect(account); }, std::move(done));
}
void TMailTransport::SmtpSend(const QString& sender, const QString& recipient,
                              const QByteArray& message, Done done) {
    post([=](TMailWorker& w) { return w.smtpSend(sender, recipient, message); }, std::move(done));
}
void TMailTransport::SmtpDisconnect(Done done) {
    post([](TMailWorker& w) { return w.smtpDisconnect(); }, std::move(done));
}
void TMailTransport::Pop3Connect(const TMailAccount& account, Done done) {
    post([account](TMailWorker& w) { return w.pop3Connect(account); }, std::move(done));
}
void TMailTransport::Pop3List(Done done) {
    post([](TMailWorker& w) { return w.pop3List(); }, std::move(done));
}
void TMailTransport::Pop3Retrieve(int number, Done done) {
    post([number](TMailWorker& w) { return w.pop3Retrieve(number); }, std::move(done));
}
void TMailTransport::Pop3Delete(int number, Done done) {
    post([number](TMailWorker& w) { return w.pop3Delete(number); }, std::move(done));
}
void TMailTransport::Pop3Disconnect(Done done) {
    post([](TMailWorker& w) { return w.pop3Disconnect(); }, std::move(done));
}
