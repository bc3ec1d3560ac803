// The run engine's side of mail: the schedule of the automatic fetch, the command lines of accepted
// mails (macros started by name, the rest handed to "MailEmpfang"), and the jobs it hands over.
#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "engine/MailText.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "resources/StringTable.h"

void TIntRun::CheckMailPolling() {
    if (MailPollStep(MailData, DayOfWeek(Now()), StepTime, NextFetch)) FetchRequested = true;
}

void TIntRun::StartSendQueue() {
    Mail->StartSendQueue();
}

void TIntRun::StartFetchMails() {
    Mail->StartFetchMails();
}

void TIntRun::ProcessMailCommands() {
    QString collected;
    for (const QString& line : Mail->TakeMailCommandLines()) {
        const auto names = MailStartNames(line);
        if (!names) {
            collected += QLatin1Char(' ') + line;
            continue;
        }
        // Anyone who knows the subject could start macros; only a fixed sender may.
        if (MailData.SndAdrOK.isEmpty()) {
            LogEvent(QStringLiteral("Mail-Befehl ohne festgelegten Absender nicht ausgeführt: ") +
                     line);
            continue;
        }
        for (const QString& name : *names) {
            const int index = RunObjectList.IndexOf(name);
            if (index >= 0) QueueObjectRun(index);
        }
    }
    if (collected.isEmpty()) return;
    const int index = RunObjectList.IndexOf(LoadStr(65051));
    TPSObj* receiver = RunObject(index);
    if (!receiver) return;
    SetVarString(receiver->OwnSym, collected, kNoQueueNoSend);
    QueueObjectRun(index);
}
