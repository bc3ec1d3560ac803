// The user port of the test programs: it records every request and answers from a script, so a
// test reads and answers each box, text input and file choice without a window. The test main
// installs one for the whole run and empties it before each test.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "model/UserPort.h"

class TScriptedUserPort : public TUserPort {
public:
    // Answers; the defaults are OK, Cancel for a text input and no file.
    std::function<int(const TBoxRequest&)> AnswerBox;
    std::function<std::optional<QString>(const TTextRequest&)> AnswerText;
    std::function<QString(const TFileRequest&)> AnswerFile;

    // What was asked, in order.
    QList<TBoxRequest> Boxes;
    QList<TTextRequest> TextRequests;
    QList<TFileRequest> FileRequests;
    QStringList StatusTexts;
    QList<unsigned> Beeps;
    QList<QUrl> HelpAddresses;
    QStringList Messages;  // the self-closing message windows
    // The cancel request the code under test reads; cleared like the real one.
    bool Cancel = false;

    // The texts of the boxes shown.
    QStringList BoxTexts() const;
    // Every answer back to its default and every record emptied.
    void Reset();

    int Box(const TBoxRequest& request) override;
    std::optional<QString> Text(const TTextRequest& request) override;
    QString File(const TFileRequest& request) override;
    void StatusText(const QString& text) override;
    void Beep(unsigned kind) override;
    void Help(const QUrl& address) override;
    void TimedMessage(const QString& text, int ticks) override;
    void ClearCancel() override;
    bool CancelPressed() override;
};

// The test program's port (installed by the test main).
TScriptedUserPort& TestPort();

// Installs another port for the life of the object and puts the test port back afterwards.
class TUserPortSwap {
public:
    explicit TUserPortSwap(TUserPort* port) { InstallUserPort(port); }
    ~TUserPortSwap() { InstallUserPort(&TestPort()); }
    TUserPortSwap(const TUserPortSwap&) = delete;
    TUserPortSwap& operator=(const TUserPortSwap&) = delete;
};
