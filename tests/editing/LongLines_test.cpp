// Macro lines around the longest one the project file holds (1024 characters after the line's
// marker), made through the menu editor and its statement dialogs: a statement that fits its line
// is taken and comes back whole through a save and a load of a real file; a longer one is refused
// in the dialog where it was typed, with the limit named, and nothing is cut.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "StatementFixture.h"
#include "editing/EditMakro.h"
#include "editing/ObjAction.h"
#include "editing/SendEMail.h"
#include "editing/StatementText.h"
#include "editing/WennBed.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"

namespace {

const QString kWennLine = QStringLiteral("wenn Lampe eingeschaltet dann");
const QString kBlockEndLine = QStringLiteral("wenn-Block-Ende");

QString tooLong(int room, int excess) {
    return QStringLiteral(
               "Die Zeile ist um %1 Zeichen zu lang: eine Makrozeile darf höchstens %2 "
               "Zeichen lang sein.")
        .arg(excess)
        .arg(room);
}

class LongLines : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        dir = TestRoot() + "/longlines";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
        editor = std::make_unique<TEditMakroF>();
    }
    void TearDown() override {
        editor.reset();
        StatementTest::TearDown();
    }
    // The menu editor on Flur's macro, the entry `current` current.
    void open(const QStringList& pgm, int current) {
        flur = obj("Flur").Get();
        flur->Pgm = pgm;
        editor->LoadStatements({.EditObj = flur->Handle});
        editor->AnwBox->clearSelection();
        editor->AnwBox->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        if (current >= 0) editor->AnwBox->item(current)->setSelected(true);
    }
    // OK in the menu editor, then the project saved to a real file, emptied and loaded again:
    // Flur's macro as the file gives it back.
    QStringList storeSaveAndLoad() {
        editor->OKBtnClick();
        const QString file = dir + "/Lang.SPG";
        EXPECT_TRUE(SaveProject(file));
        ResetProject();
        DataDir = dir + "/";
        EXPECT_TRUE(LoadProject(file));
        flur = obj("Flur").Get();
        return flur ? flur->Pgm : QStringList();
    }
    // Drives the statement dialog the next step opens: `fill` types into it, OK is clicked; a
    // dialog that stays open refuses, and is then cancelled.
    template <class Dialog>
    void answer(std::function<void(Dialog&)> fill, bool* refused) {
        *refused = false;
        OnModal<Dialog>([fill, refused](Dialog& d) {
            fill(d);
            d.OKBtn->click();
            if (d.isVisible()) {
                *refused = true;
                d.CancelBtn->click();
            }
        });
    }

    QString dir;
    std::unique_ptr<TEditMakroF> editor;
};

// The text statement of the object action dialog is as long as its text: the room of a line is
// 1024 less the menu mark, less two blanks per enclosing block.
TEST_F(LongLines, TextStatementsAroundTheLimitThroughTheMenuEditorASaveAndALoad) {
    const QString head = QStringLiteral("Anzeige setzen auf \"");
    const QString shortOne = head + "a\"";
    struct Place {
        const char* name;
        QStringList pgm;
        int at;          // the statement changed
        QString blanks;  // its indentation there
        int room;
    };
    const Place places[] = {
        {"top", {"-&" + shortOne}, 0, "", 1023},
        {"in a block", {"-&" + kWennLine, "-&  " + shortOne, "-&" + kBlockEndLine}, 1, "  ", 1021},
    };
    for (const Place& p : places)
        for (int length = 1017; length <= 1025; ++length) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(length));
            TestPort().Reset();
            open(p.pgm, p.at);
            const QString statement = head + QString(length - head.size() - 1, u'x') + u'"';
            ASSERT_EQ(statement.size(), length);
            bool refused = false;
            answer<TObjActionF>(
                [&](TObjActionF& d) {
                    d.Memo->setPlainText(statement.mid(head.size()).chopped(1));
                },
                &refused);
            editor->EditBtnClick();  // "Anweisung ändern"
            if (length > p.room) {
                EXPECT_TRUE(refused);
                EXPECT_EQ(TestPort().BoxTexts(), QStringList{tooLong(p.room, length - p.room)});
                EXPECT_EQ(editor->Entries().at(p.at), p.blanks + shortOne);
                continue;
            }
            EXPECT_FALSE(refused);
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
            EXPECT_TRUE(storeSaveAndLoad().contains("-&" + p.blanks + statement));
        }
}

// The e-mail statement keeps to its own 1021 characters; in a deeper block the line leaves less.
TEST_F(LongLines, MailStatementsThroughTheMenuEditorASaveAndALoad) {
    const QString text(950, u'x');  // as much as the text field takes
    const QString deep = "-&  " + kWennLine;
    struct Case {
        int length;
        int depth;
        const char* refusal;  // empty: taken
    };
    const Case cases[] = {
        {1017, 0, ""}, {1018, 0, ""}, {1019, 0, ""},     {1020, 0, ""},
        {1021, 0, ""}, {1019, 2, ""}, {1020, 2, "room"}, {1021, 2, "room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at depth " + std::to_string(c.depth));
        TestPort().Reset();
        if (c.depth == 0)
            open({}, -1);
        else
            open({"-&" + kWennLine, deep, "-&  " + kBlockEndLine, "-&" + kBlockEndLine}, 1);
        const QString bare = BuildMailStatement("@b.de", {text});
        const QString address = QString(c.length - bare.size(), u'a') + "@b.de";
        const QString statement = BuildMailStatement(address, {text});
        ASSERT_EQ(statement.size(), c.length);
        bool refused = false;
        answer<TSendEmailF>(
            [&](TSendEmailF& d) {
                d.emailAdr->setText(address);
                d.MailTxtB->setPlainText(text);
            },
            &refused);
        editor->AnwCB->setCurrentIndex(editor->AnwCB->findText("e-mail senden"));
        editor->AnwCBClick();
        const QString blanks(2 * c.depth, u' ');
        if (*c.refusal) {
            EXPECT_TRUE(refused);
            EXPECT_EQ(TestPort().BoxTexts(), QStringList{tooLong(1019, c.length - 1019)});
            continue;
        }
        EXPECT_FALSE(refused);
        const QStringList back = storeSaveAndLoad();
        ASSERT_TRUE(back.contains("-&" + blanks + statement)) << back.join("|").toStdString();
        const TMailParts parts = MailPartsOf(statement);
        EXPECT_EQ(parts.address, address);
        EXPECT_EQ(parts.lines, QStringList{text});
    }
}

// Moving a statement into a block, wrapping it in a condition and typing it in place make its
// line longer too: each is refused where it happens, and the list stays as it was.
TEST_F(LongLines, BlocksAndInPlaceEditsDoNotPushALineBeyondTheLimit) {
    const QString full = "Text:=\"" + QString(1015, u'x') + u'"';  // 1023: fills a top line
    ASSERT_EQ(full.size(), 1023);

    // Wrapped: refused before the condition is asked for.
    open({"-&" + full, "-&warte 5 Sekunden"}, 0);
    bool asked = false;
    const QPointer<QTimer> driver = OnModal<TWennBedF>([&asked](TWennBedF& d) {
        asked = true;
        d.CancelBtn->click();
    });
    editor->ifBtnClick();
    EXPECT_FALSE(asked);
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Zeile 1 ist um 2 Zeichen zu lang: eine Makrozeile darf höchstens "
                          "1021 Zeichen lang sein."});
    EXPECT_EQ(editor->Entries(), QStringList({full, "warte 5 Sekunden"}));
    delete driver.data();  // no dialog came: the driver ends with this test

    // Moved up into a block.
    TestPort().Reset();
    open({"-&" + kWennLine, "-&" + kBlockEndLine, "-&" + full}, 2);
    editor->MoveUpBtnClick();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{tooLong(1021, 2)});
    EXPECT_EQ(editor->Entries(), QStringList({kWennLine, kBlockEndLine, full}));
    EXPECT_EQ(editor->AnwBox->currentRow(), 2);

    // Typed in place: the edit stays open with the text until it fits.
    TestPort().Reset();
    EinstData.MENMAKROMAN = true;
    open({"-&" + kWennLine, "-&" + kBlockEndLine}, 1);
    editor->show();
    editor->InsertAnwClick();
    ASSERT_TRUE(editor->NewAnwEdt->isVisible());
    editor->NewAnwEdt->setText(full);
    editor->NewAnwEdtExit();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{tooLong(1021, 2)});
    EXPECT_TRUE(editor->NewAnwEdt->isVisible());
    EXPECT_EQ(editor->NewAnwEdt->text(), full);
    editor->NewAnwEdt->setText(full.left(1020) + u'"');
    editor->NewAnwEdtExit();
    EXPECT_FALSE(editor->NewAnwEdt->isVisible());
    EXPECT_EQ(editor->Entries(), QStringList({kWennLine, "  " + full.left(1020) + u'"', kBlockEndLine}));
    editor->hide();
}

// The condition dialog refuses a condition longer than the room of its line, and keeps it.
TEST_F(LongLines, TheConditionDialogRefusesAConditionBeyondItsRoom) {
    for (const int room : {static_cast<int>(kWennLine.size()), static_cast<int>(kWennLine.size()) - 1}) {
        TestPort().Reset();
        TWennBedF d;
        d.Room = room;
        d.Setup(kWennLine);
        d.show();
        d.OKBtn->click();
        if (room >= kWennLine.size()) {
            EXPECT_EQ(d.Condition, kWennLine);
            EXPECT_FALSE(d.isVisible());
        } else {
            EXPECT_TRUE(d.Condition.isEmpty());
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(TestPort().BoxTexts(), QStringList{tooLong(room, 1)});
        }
    }
}

}  // namespace
