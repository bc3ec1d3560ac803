// The type definition dialog: new types with ordered states whose pictures move with them, the
// names it refuses, built-in types untouched, and a new type through the definitions file into
// the object editor.
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <deque>

#include "EditingFixture.h"
#include "editing/ObjDef.h"
#include "editing/TypDef.h"
#include "model/GlobalDefs.h"
#include "model/ProjectMarks.h"
#include "view/Extwin1.h"

namespace {

class TypDef : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        dataDir = TestRoot() + "/data";
        QDir(dataDir).removeRecursively();
        QDir().mkpath(dataDir);
        DataDir = dataDir + "/";
    }
    // Text inputs take the answers in order; a missing answer is Cancel.
    static void answerTexts(std::deque<QString> answers) {
        TestPort().AnswerText =
            [queue = std::move(answers)](const TTextRequest&) mutable -> std::optional<QString> {
            if (queue.empty()) return std::nullopt;
            QString next = queue.front();
            queue.pop_front();
            return next;
        };
    }
    static QListWidgetItem* typeItem(TTypDefF& d, const QString& text) {
        const QList<QListWidgetItem*> found = d.TypBox->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QStringList states(TTypDefF& d) {
        QStringList s;
        for (int i = 0; i < d.TypZustLB->count(); ++i) s << d.TypZustLB->item(i)->text();
        return s;
    }
    static QString pictures(const QString& type) {
        const int b = TypDefBList.IndexOf(type);
        return b >= 0 ? TypDefBList.Objects(b)->Text : QString();
    }
    // A new type with states, as the user makes it with the buttons.
    static void newType(TTypDefF& d, const QString& name, const QStringList& stateNames) {
        answerTexts({name});
        QTest::mouseClick(d.NeuTypBtn, Qt::LeftButton);
        for (const QString& s : stateNames) {
            answerTexts({s});
            QTest::mouseClick(d.NeuZustBtn, Qt::LeftButton);
        }
    }
    void pictureFor(TTypDefF& d, int state, const QString& file) {
        d.TypZustLB->setCurrentRow(state);
        d.TypZustLBClick();
        chooseFile(file);
        QTest::mouseClick(d.ZustBitBtn, Qt::LeftButton);
    }
    QString dataDir;
};

// Whole keys change places: state 1 never touches 11 or 21.
TEST(TypDefKeys, SwapOnlyWholeKeys) {
    struct Case {
        const char* pictures;
        int a, b;
        const char* swapped;
    };
    const Case cases[] = {
        {"T;1B:Ba;2B:Bb", 1, 2, "T;2B:Ba;1B:Bb"},
        {"T;2B:Bb;3B:Bc", 3, 2, "T;3B:Bb;2B:Bc"},
        {"T;1B:Ba;11B:Bk;12B:Bl;21B:Bu", 2, 1, "T;2B:Ba;11B:Bk;12B:Bl;21B:Bu"},
        {"T;11B:Bk;12B:Bl", 12, 11, "T;12B:Bk;11B:Bl"},
        {"T;5B:Be", 1, 2, "T;5B:Be"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwapPictureKeys(c.pictures, c.a, c.b), c.swapped) << c.pictures;
}

// A type with three ordered states: moving states carries their pictures, deleting one does not
// renumber them, and the last picture removed takes the picture string with it.
TEST_F(TypDef, StatesKeepTheirPicturesWhenMoved) {
    TTypDefF d;
    d.show();
    newType(d, "Tor", {"zu", "offen", "halb"});
    EXPECT_FALSE(d.ZustPnl->isHidden());
    pictureFor(d, 1, bmpDir + "/lampe.bmp");  // a BMP from the picture folder: bare name
    pictureFor(d, 2, bmpDir + "/foto.jpg");   // a JPEG: always the full path
    EXPECT_EQ(pictures("Tor"), "Tor;2B:Blampe.bmp;3B:J" + bmpDir + "/foto.jpg");

    d.TypZustLB->setCurrentRow(2);
    QTest::mouseClick(d.ZustUpBtn, Qt::LeftButton);
    EXPECT_EQ(states(d), (QStringList{"zu", "halb", "offen"}));
    EXPECT_EQ(d.TypZustLB->currentRow(), 1);
    EXPECT_EQ(pictures("Tor"), "Tor;3B:Blampe.bmp;2B:J" + bmpDir + "/foto.jpg");
    d.TypZustLB->setCurrentRow(0);
    QTest::mouseClick(d.ZustDownBtn, Qt::LeftButton);
    EXPECT_EQ(states(d), (QStringList{"halb", "zu", "offen"}));
    EXPECT_EQ(pictures("Tor"), "Tor;3B:Blampe.bmp;1B:J" + bmpDir + "/foto.jpg");

    d.TypZustLB->setCurrentRow(0);
    QTest::mouseClick(d.DltZustBtn, Qt::LeftButton);
    EXPECT_EQ(states(d), (QStringList{"zu", "offen"}));
    EXPECT_EQ(pictures("Tor"), "Tor;3B:Blampe.bmp;1B:J" + bmpDir + "/foto.jpg");

    d.TypZustLB->setCurrentRow(0);
    d.TypZustLBClick();
    QTest::mouseClick(d.ZustBitDelBtn, Qt::LeftButton);
    EXPECT_EQ(pictures("Tor"), "Tor;3B:Blampe.bmp");

    // The only picture of a type removed: no picture string is left.
    newType(d, "Zaun", {"zu"});
    pictureFor(d, 0, otherDir + "/fern.bmp");
    EXPECT_EQ(pictures("Zaun"), "Zaun;1B:B" + otherDir + "/fern.bmp");
    QTest::mouseClick(d.ZustBitDelBtn, Qt::LeftButton);
    EXPECT_EQ(TypDefBList.IndexOf("Zaun"), -1);
    d.accept();
    const int t = TypDefList.IndexOf("Tor");
    ASSERT_GE(t, 0);
    EXPECT_EQ(TypDefList.Objects(t)->Text, "Tor;1Z:zu;2Z:offen");
    EXPECT_EQ(TypDefList.Objects(t)->Kind, 2);
}

// Names already in use, built-in or the program's own, in any letter case; names the input
// dialog would not let through.
TEST_F(TypDef, RefusedTypeNames) {
    TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu", 2}));
    const int before = TypDefList.Count();
    struct Case {
        QString name;
        QString box;
    };
    const Case cases[] = {
        {"tor", "Dieser Typ existiert schon"},
        {"LICHT", "Dieser Typ existiert schon"},
        {"Zahl", "Dieser Typ existiert schon"},
        {"uhr", "Dieser Typ existiert schon"},
        {"Regenmenge", "Dieser Typ existiert schon"},
        {"1Tor", "Ungültiges Zeichen eingegeben"},
        {"Tor mit Blank", "Ungültiges Zeichen eingegeben"},
        {QString::fromUtf8("Tor\u03c0"), "Ungültiges Zeichen eingegeben"},
        {QString(65, u'a'), "Ungültiges Zeichen eingegeben"},
    };
    {
        TTypDefF d;
        d.show();
        const int listed = d.TypBox->count();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            TestPort().Boxes.clear();
            answerTexts({c.name});
            QTest::mouseClick(d.NeuTypBtn, Qt::LeftButton);
            EXPECT_EQ(TestPort().BoxTexts(), QStringList{c.box});
            EXPECT_EQ(d.TypBox->count(), listed);
        }
        // Cancel and an empty answer stop without a message.
        TestPort().Boxes.clear();
        answerTexts({});
        QTest::mouseClick(d.NeuTypBtn, Qt::LeftButton);
        answerTexts({"  "});
        QTest::mouseClick(d.NeuTypBtn, Qt::LeftButton);
        EXPECT_TRUE(TestPort().Boxes.isEmpty());
        EXPECT_EQ(d.TypBox->count(), listed);
        // Without a selected type there is nothing to add a state to.
        d.TypBox->clearSelection();
        QTest::mouseClick(d.NeuZustBtn, Qt::LeftButton);
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Kein Eintrag ausgewählt"});
    }
    EXPECT_EQ(TypDefList.Count(), before);
}

// Built-in types are listed as reserved, show their states, and offer nothing to change.
TEST_F(TypDef, BuiltInTypesCannotBeChanged) {
    const QString text = TypDefList.Objects(TypDefList.IndexOf("Licht"))->Text;
    const QString pics = pictures("Licht");
    TTypDefF d;
    d.show();
    QListWidgetItem* item = typeItem(d, "Licht - reserviert");
    ASSERT_NE(item, nullptr);
    d.TypBox->setCurrentItem(item);
    d.TypBoxClick();
    EXPECT_GT(d.TypZustLB->count(), 0);
    EXPECT_TRUE(d.ZustPnl->isHidden());
    EXPECT_FALSE(d.DelTypBtn->isEnabled());
    EXPECT_FALSE(d.ZustBitBtn->isEnabled());
    EXPECT_FALSE(d.ZustBitDelBtn->isEnabled());
    d.ZustBitBtnClick();
    d.DelTypBtnClick();
    d.accept();
    EXPECT_EQ(TypDefList.Objects(TypDefList.IndexOf("Licht"))->Text, text);
    EXPECT_EQ(pictures("Licht"), pics);
}

// A new type with three ordered states survives the definitions file and a restart, and the
// object editor offers it with its states in order.
TEST_F(TypDef, NewTypeSurvivesTheDefinitionsFileIntoTheEditor) {
    {
        TTypDefF d;
        d.show();
        newType(d, "Sonnensegel", {"eingefahren", "halb", "ausgefahren"});
        pictureFor(d, 2, bmpDir + "/lampe.bmp");
        d.accept();
    }
    SaveGlobalDefs();
    ResetForViewTest();
    DataDir = dataDir + "/";
    BmpDir = bmpDir + "/";
    ASSERT_EQ(TypDefList.IndexOf("Sonnensegel"), -1);
    LoadGlobalDefs();
    ASSERT_GE(TypDefList.IndexOf("Sonnensegel"), 0);
    EXPECT_EQ(pictures("Sonnensegel"), "Sonnensegel;3B:Blampe.bmp");

    PPSObj o = CreateObject("Sonnenschutz");
    TObjDefF e;
    e.EditedObj = o.Get();
    e.show();
    const int at = e.ObjTypBox->findText("Sonnensegel");
    ASSERT_GE(at, 0);
    e.ObjTypBox->setCurrentIndex(at);
    Q_EMIT e.ObjTypBox->activated(at);
    QStringList shown;
    for (int i = 0; i < e.ObjZustBox->count(); ++i) shown << e.ObjZustBox->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"eingefahren", "halb", "ausgefahren"}));
    QTest::mouseClick(e.OKBtn, Qt::LeftButton);
    EXPECT_EQ(o->OArt, 'U');
    EXPECT_EQ(o->OTypInfo, "Sonnensegel;1Z:eingefahren;2Z:halb;3Z:ausgefahren");
    EXPECT_EQ(o->OZustInfo, "Sonnensegel;3B:Blampe.bmp");
}

// Deleting a user type removes its pictures too; closing hands the others back.
TEST_F(TypDef, DeletingAType) {
    TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu", 2}));
    TypDefBList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1B:Blampe.bmp", 2}));
    TypDefList.AddObject("Zaun", std::make_shared<TStrObj>(TStrObj{"Zaun;1Z:zu", 2}));
    {
        TTypDefF d;
        d.show();
        EXPECT_EQ(TypDefList.IndexOf("Tor"), -1);  // held by the dialog while it is open
        d.TypBox->setCurrentItem(typeItem(d, "Tor"));
        d.TypBoxClick();
        EXPECT_TRUE(d.DelTypBtn->isEnabled());
        QTest::mouseClick(d.DelTypBtn, Qt::LeftButton);
        EXPECT_EQ(typeItem(d, "Tor"), nullptr);
        d.close();
    }
    EXPECT_EQ(TypDefList.IndexOf("Tor"), -1);
    EXPECT_EQ(TypDefBList.IndexOf("Tor"), -1);
    EXPECT_GE(TypDefList.IndexOf("Zaun"), 0);
}

}  // namespace
