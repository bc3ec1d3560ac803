// The single-step debugger window in a run with the DEBUG setting: stopped at a breakpoint,
// stepped through its buttons and keys, a breakpoint switched from the window, watched variables
// that follow the run, and watches asked for at the caret or by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>

#include "ScriptedUserPort.h"
#include "ViewTestReset.h"
#include "engine/EngineReset.h"
#include "link/LinkTestSupport.h"
#include "model/ModelReset.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "view/Debug.h"
#include "view/Extwin1.h"
#include "engine/IntRunEngine.h"
#include "view/Intrun.h"

namespace {

// Answers each showing of the debugger window, from inside its modal loop, with the next step;
// what the window showed is recorded first. A showing beyond the steps ends the run.
class TDebuggerScript {
public:
    using Step = std::function<void(TDebugF&)>;
    explicit TDebuggerScript(QList<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
        timer_.start(1);
    }
    QStringList panels, selections, watches;
    int extraShowings = 0;

private:
    void turn() {
        auto* d = qobject_cast<TDebugF*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        panels << d->Panel1->text();
        selections << d->DebugMBox->textCursor().selectedText();
        QStringList lines;
        for (int i = 0; i < d->DebVarLBox->count(); ++i) lines << d->DebVarLBox->item(i)->text();
        watches << lines.join(u'|');
        if (next_ < steps_.size()) {
            steps_[next_++](*d);
        } else {
            ++extraShowings;
            QTest::mouseClick(d->EndBtn, Qt::LeftButton);
        }
    }
    QList<Step> steps_;
    int next_ = 0;
    QTimer timer_;
};

// The watch line of the number object "Zaehler" with a value.
QString counterWatch(int value) {
    return "Zaehler: " + QString::number(value).rightJustified(11) + " (Integer)";
}

void click(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// The caret put into memo line `line` at `column`.
void caretTo(TDebugF& d, int line, int column) {
    QTextCursor c(d.DebugMBox->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    d.DebugMBox->setTextCursor(c);
}

class DebuggerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        TPSObj* count = CreateObject("Zaehler").Get();
        count->Typ = "Zahl";
        count->OArt = 'Z';
        count->VarDef.clear();
        macro = CreateObject("Schritte").Get();
        macro->Pgm = QStringList{"-Zaehler:=1", ">Zaehler:=Zaehler+1", "-Zaehler:=Zaehler+10",
                                 "-Zaehler:=Zaehler+100"};
        EinstData.DEBUG = true;
    }
    void TearDown() override {
        if (ExecRunning) engine.Control->StopExecution();
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
        ResetSettings();
    }
    void start() {
        TCompileErrorRecord error;
        ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning);
        ASSERT_NE(form.RunView->DebugF, nullptr);
    }
    void runMacro() {
        engine.Macros->QueueObjectRun(ObjectList.IndexOf("Schritte"));
        engine.Macros->ProcessRunQueue();
    }
    double counter() {
        double r = 0;
        int32_t i = 0;
        engine.Macros->GetVarValue(SymbolTable.IndexOf("ZAEHLER.ZAEHLER"), r, i);
        return r;
    }

    // The project saved to `file` and loaded from it, as the user opens it: nothing to save.
    void saveAndLoad(const QString& file) {
        ASSERT_TRUE(SaveProject(file));
        ResetProject();
        ASSERT_TRUE(LoadProject(file));
        ASSERT_FALSE(UnsavedUserEdits());
        macro = ObjectList.Objects(ObjectList.IndexOf("Schritte")).Get();
    }

    TSteppedClock clock{EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 1)};
    TIntRun engine{SymbolTable};
    TIntRunF form{engine};
    TPSObj* macro = nullptr;
};

TEST_F(DebuggerWindow, StopsAtABreakpointAndStepsLineByLineWithAWatchedVariable) {
    DebVarList.Add("Zaehler:");  // watched in an earlier session, kept with the project
    start();
    TDebuggerScript script({
        [](TDebugF& d) { click(d.RunBtn); },   // run on from the first statement
        [](TDebugF& d) { click(d.StepBtn); },  // stopped at the breakpoint
        [](TDebugF& d) {                       // a breakpoint on the current line
            caretTo(d, 2, 3);
            click(d.BrkPtBtn);
        },
        [](TDebugF& d) { QTest::keyClick(d.DebugMBox, Qt::Key_F8); },
        [](TDebugF& d) { click(d.EndBtn); },
    });
    runMacro();

    EXPECT_EQ(script.extraShowings, 0);
    EXPECT_EQ(script.panels.value(0), "Schritte (Makro)");
    // Each showing selects its statement's line; the breakpoint shows the same line again with
    // its marker.
    EXPECT_EQ(script.selections,
              (QStringList{"-Zaehler:=1", ">Zaehler:=Zaehler+1", "-Zaehler:=Zaehler+10",
                           ">Zaehler:=Zaehler+10", "-Zaehler:=Zaehler+100"}));
    ASSERT_EQ(script.watches.size(), 5);
    EXPECT_EQ(script.watches[0], counterWatch(0));
    EXPECT_EQ(script.watches[1], counterWatch(1));
    EXPECT_EQ(script.watches[2], counterWatch(2));
    EXPECT_EQ(script.watches[4], counterWatch(12));
    // Stopped before the last statement: the run ends.
    EXPECT_EQ(counter(), 12);
    EXPECT_TRUE(engine.EndRequested);
    EXPECT_EQ(macro->Pgm[2], ">Zaehler:=Zaehler+10");

    engine.Control->StopExecution();
    EXPECT_EQ(form.RunView->DebugF, nullptr);
    EXPECT_EQ(DebVarList.Keys(), QStringList{"Zaehler:"});
}

// Lines of the menu editor and the module dialogs show as the user wrote them: the breakpoint
// marker stays, the editors' own markers do not, and a section marker shows no text.
TEST_F(DebuggerWindow, EditorLinesShowWithoutTheEditorsMarkers) {
    macro->Pgm = QStringList{"-&%SB;AB", ">&Zaehler:=5", "-&%E", "-Zaehler:=Zaehler+1"};
    start();
    QStringList memos;
    TDebuggerScript script({
        [&memos](TDebugF& d) {
            memos << d.DebugMBox->toPlainText();
            click(d.StepBtn);
        },
        [&memos](TDebugF& d) {
            memos << d.DebugMBox->toPlainText();
            click(d.EndBtn);
        },
    });
    runMacro();
    EXPECT_EQ(script.selections, (QStringList{">Zaehler:=5", "-Zaehler:=Zaehler+1"}));
    ASSERT_EQ(memos.size(), 2);
    EXPECT_EQ(memos[0], "-\n>Zaehler:=5\n-\n-Zaehler:=Zaehler+1");
    EXPECT_EQ(memos[1], memos[0]);
}

TEST_F(DebuggerWindow, EscapeRunsOnUntilTheNextBreakpoint) {
    macro->Pgm[3][0] = u'>';
    start();
    TDebuggerScript script({
        [](TDebugF& d) { QTest::keyClick(d.DebugMBox, Qt::Key_Escape); },
        [](TDebugF& d) { click(d.RunBtn); },
        [](TDebugF& d) { click(d.RunBtn); },
    });
    runMacro();
    EXPECT_EQ(script.extraShowings, 0);
    EXPECT_EQ(script.selections,
              (QStringList{"-Zaehler:=1", ">Zaehler:=Zaehler+1", ">Zaehler:=Zaehler+100"}));
    EXPECT_EQ(counter(), 112);
    EXPECT_FALSE(engine.EndRequested);
}

TEST_F(DebuggerWindow, WatchesComeFromTheCaretOrTheInputBox) {
    start();
    TestPort().AnswerText = [](const TTextRequest&) -> std::optional<QString> {
        return QStringLiteral("Nirgends");
    };
    TDebuggerScript script({
        [](TDebugF& d) {
            caretTo(d, 0, 4);  // inside "Zaehler"
            click(d.DebVarBtn);
            caretTo(d, 0, 9);  // on ":=", no name: the input box asks, and "Nirgends" is none
            click(d.DebVarBtn);
            d.DebVarLBox->item(0)->setSelected(true);
            click(d.DelBarBtn);
            caretTo(d, 1, 12);  // the second "Zaehler" of the line
            click(d.DebVarBtn);
            click(d.StepBtn);
        },
        [](TDebugF& d) { click(d.RunBtn); },
    });
    runMacro();
    EXPECT_EQ(script.watches.value(1), counterWatch(1));
    ASSERT_EQ(TestPort().TextRequests.size(), 1);
    EXPECT_EQ(TestPort().TextRequests[0].caption, "Eingabe");
    EXPECT_EQ(TestPort().TextRequests[0].prompt, "Variable:");
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Variable nicht vorhanden"});
    EXPECT_TRUE(ProjectIsChanged());
}

// The watch list is the project's: a watch removed in a run is saved once the user is asked, and
// a list left as it was, or a watch added and removed again, leaves nothing to save.
TEST_F(DebuggerWindow, AWatchRemovedInARunIsAskedToSaveAndStaysRemoved) {
    const QTemporaryDir dir;
    const QString file = dir.filePath("Haus.SPG");
    DebVarList.Add("Zaehler:");
    DebVarList.Add("Schritte:");
    saveAndLoad(file);
    start();
    TDebuggerScript script({
        [](TDebugF& d) {
            d.DebVarLBox->item(0)->setSelected(true);
            click(d.DelBarBtn);
            click(d.RunBtn);
        },
    });
    runMacro();
    engine.Control->StopExecution();
    EXPECT_TRUE(UnsavedUserEdits());
    saveAndLoad(file);
    EXPECT_EQ(DebVarList.Keys(), QStringList{"Schritte:"});
}

TEST_F(DebuggerWindow, AWatchListLeftAsItWasLeavesNothingToSave) {
    const std::pair<const char*, TDebuggerScript::Step> cases[] = {
        {"stepped only", [](TDebugF& d) { click(d.StepBtn); }},
        {"added and removed",
         [](TDebugF& d) {
             caretTo(d, 0, 4);  // inside "Zaehler"
             click(d.DebVarBtn);
             ASSERT_EQ(d.DebVarLBox->count(), 2);
             d.DebVarLBox->item(1)->setSelected(true);
             click(d.DelBarBtn);
             click(d.RunBtn);
         }},
    };
    const QTemporaryDir dir;
    // Once with the ":" the window adds, once as an older project keeps a typed name.
    for (const char* watch : {"Schritte:", "Schritte"}) {
        for (const auto& [name, step] : cases) {
            SCOPED_TRACE(std::string(watch) + ", " + name);
            DebVarList.Clear();
            DebVarList.Add(watch);
            saveAndLoad(dir.filePath("Haus.SPG"));
            start();
            TDebuggerScript script({step, [](TDebugF& d) { click(d.RunBtn); }});
            runMacro();
            engine.Control->StopExecution();
            EXPECT_FALSE(ProjectIsChanged());
            EXPECT_FALSE(UnsavedUserEdits());
        }
    }
}

}  // namespace
