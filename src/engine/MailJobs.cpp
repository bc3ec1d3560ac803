// The run engine's side of mail: the schedule of the automatic fetch, the command lines of accepted
// mails (macros started by name, the rest handed to "MailEmpfang"), and the jobs it hands over.
#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "engine/MailText.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "resources/StringTable.h"

void TRunTick::CheckMailPolling() {
    if (MailPollStep(MailData, DayOfWeek(Now()), run_.StepTime, NextFetch)) FetchRequested = true;
}

void TRunTick::StartSendQueue() {
    run_.Mail->StartSendQueue();
}

void TRunTick::StartFetchMails() {
    run_.Mail->StartFetchMails();
}

void TRunTick::ProcessMailCommands() {
    QString collected;
    for (const QString& line : run_.Mail->TakeMailCommandLines()) {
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
            const int index = run_.RunObjectList.IndexOf(name);
            if (index >= 0) run_.Macros->QueueObjectRun(index);
        }
    }
    if (collected.isEmpty()) return;
    const int index = run_.RunObjectList.IndexOf(LoadStr(65051));
    TPSObj* receiver = run_.RunObject(index);
    if (!receiver) return;
    run_.Macros->SetVarString(receiver->OwnSym, collected, kNoQueueNoSend);
    run_.Macros->QueueObjectRun(index);
}
