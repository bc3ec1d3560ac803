#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "ScriptedUserPort.h"
#include "model/UserPort.h"

namespace {

TEST(UserPort, BoxesAndQuestionsReachThePort) {
    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return r.buttons == BoxButtons::YesNo ? int(IdNo) : int(IdOk);
    };
    EXPECT_FALSE(ConfirmYesNo("Wirklich?"));
    ShowErrorBox("Kaputt");
    ASSERT_EQ(TestPort().Boxes.size(), 2);
    EXPECT_EQ(TestPort().Boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(TestPort().Boxes[1].caption, "Fehler");
    EXPECT_EQ(TestPort().Boxes[1].icon, BoxIcon::Error);
}

TEST(UserPort, TextInputLosesTrailingBlanksAndCancelEmptiesTheValue) {
    TestPort().AnswerText = [](const TTextRequest& r) {
        return std::optional<QString>(r.prompt + "  ");
    };
    QString value = "alt";
    EXPECT_TRUE(AskUserText("Eingabe", "Wohnzimmer", value, 2, 32));
    EXPECT_EQ(value, "Wohnzimmer");
    EXPECT_EQ(TestPort().TextRequests.value(0).value, "alt");  // the field starts with it
    TestPort().AnswerText = {};
    EXPECT_FALSE(AskUserText("Eingabe", "Wohnzimmer", value, 2, 32));
    EXPECT_EQ(value, "");
}

// Records on which thread the port was reached.
struct ThreadWatchingPort : TScriptedUserPort {
    QList<QThread*> threads;
    int Box(const TBoxRequest& r) override {
        threads << QThread::currentThread();
        return TScriptedUserPort::Box(r);
    }
    void StatusText(const QString& t) override {
        threads << QThread::currentThread();
        TScriptedUserPort::StatusText(t);
    }
    void Beep(unsigned k) override {
        threads << QThread::currentThread();
        TScriptedUserPort::Beep(k);
    }
    void Help(const QUrl& a) override {
        threads << QThread::currentThread();
        TScriptedUserPort::Help(a);
    }
};

// From another thread nothing reaches the port there: notices wait for the GUI thread, and a
// question is answered at once with its refusal, while the GUI thread is blocked on the caller.
TEST(UserPort, OffTheGuiThreadNoticesAreQueuedAndQuestionsRefused) {
    ThreadWatchingPort port;
    port.AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
    port.AnswerText = [](const TTextRequest&) { return std::optional<QString>("Antwort"); };
    port.AnswerFile = [](const TFileRequest&) { return QString("/tmp/x.SPG"); };
    TUserPortSwap swap(&port);

    struct Case {
        BoxButtons buttons;
        int answer;
    };
    const Case cases[] = {
        {BoxButtons::Ok, IdOk},
        {BoxButtons::OkCancel, IdCancel},
        {BoxButtons::YesNo, IdNo},
        {BoxButtons::YesNoCancel, IdCancel},
    };
    QList<int> answers;
    bool textAnswered = true;
    QString text = "vorher";
    QString file = "vorher";
    std::thread worker([&] {
        for (const Case& c : cases) answers << AskUser("Frage", "Titel", c.buttons);
        textAnswered = AskUserText("Eingabe", "Name", text, 2, 32);
        file = ChooseFile(TFileRequest{});
        SetStatusText("Empfang");
        MessageBeep(kBeepHand);
        OpenHelpAddress(QUrl("file:///hilfe.chm#html/x"));
    });
    worker.join();  // the GUI thread waits: a question waiting for it would never return

    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(answers.value(i), cases[i].answer) << i;
    EXPECT_FALSE(textAnswered);
    EXPECT_EQ(text, "");
    EXPECT_EQ(file, "");
    EXPECT_TRUE(port.threads.isEmpty());

    QCoreApplication::processEvents();
    // Only the plain box is shown, then the notices, all on the GUI thread.
    EXPECT_EQ(port.BoxTexts(), QStringList{"Frage"});
    EXPECT_EQ(port.StatusTexts, QStringList{"Empfang"});
    EXPECT_EQ(port.Beeps, QList<unsigned>{kBeepHand});
    EXPECT_EQ(port.HelpAddresses.size(), 1);
    EXPECT_TRUE(port.TextRequests.isEmpty());
    EXPECT_TRUE(port.FileRequests.isEmpty());
    ASSERT_EQ(port.threads.size(), 4);
    for (QThread* t : port.threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

TEST(UserPort, WithoutAPortBoxesAnswerOkAndQuestionsRefuse) {
    TUserPortSwap swap(nullptr);
    EXPECT_EQ(AskUser("Hinweis"), IdOk);
    EXPECT_EQ(AskUser("Frage", QString(), BoxButtons::YesNo), IdNo);
    QString value = "x";
    EXPECT_FALSE(AskUserText("Eingabe", "Name", value, 2, 32));
    EXPECT_TRUE(ChooseFile(TFileRequest{}).isEmpty());
    MessageBeep(kBeepHand);  // nothing to reach, nothing breaks
}

}  // namespace
