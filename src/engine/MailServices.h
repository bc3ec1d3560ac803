// The mail and dial-up service as the engine's statements, conditions and 5-second step reach it.
// The real service (engine/EMailCfg.h) is installed by the program; until then every request
// logs one line and fails, and nothing is ever sent, fetched or dialled.
#pragma once

#include <QString>
#include <QStringList>

class TMailServices {
public:
    virtual ~TMailServices() = default;

    // SENDEMAIL: one mail (recipient, ",", subject, then the body lines, each after a BEL) joins
    // the send queue. False: no mail service took it.
    virtual bool QueueMail(const QString& mail);
    // The jobs of the engine's 5-second step: send the queue, fetch the mails.
    virtual void StartSendQueue() {}
    virtual void StartFetchMails() {}
    // An exchange is under way; the engine starts no further job meanwhile.
    virtual bool MailBusy() { return false; }
    // The body lines of accepted mails waiting for the run, handed over once (the list empties).
    virtual bool MailCommandsPending() { return false; }
    virtual QStringList TakeMailCommandLines() { return {}; }

    // Dial-up: VERBINDUNGSAUFBAU dials the entry without waiting; VERBINDUNGSENDE hangs up;
    // the entry of the connection; the condition VERBINDUNGOK.
    virtual bool StartDialUp(const QString& entry);
    virtual bool HangUpDialUp();
    virtual QString DialUpEntryName() { return {}; }
    virtual bool DialUpConnected() { return false; }
    // The names of the connections that can be dialled, for the dial-up statement dialog.
    virtual QStringList DialUpEntries() { return {}; }
};

// The service a new engine starts with: it logs and refuses every request.
TMailServices* DefaultMailServices();
