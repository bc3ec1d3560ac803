// The new-object dialog driven through its named controls: names made code names, the fields
// an object gets by its type, and the refusals that keep the dialog open.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "EditingFixture.h"
#include "editing/NewObj.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "view/ExtInpEdt.h"

namespace {

class NewObj : public EditingTest {
protected:
    std::unique_ptr<TNewObjF> open() {
        auto dialog = std::make_unique<TNewObjF>();
        dialog->show();
        return dialog;
    }
    static void pick(TNewObjF& d, const QString& type) {
        const QList<QListWidgetItem*> found = d.ObjTypBox->findItems(type, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << type.toStdString();
        d.ObjTypBox->setCurrentItem(found.first());
    }
};

TEST_F(NewObj, NamesAndTypesMakeTheObject) {
    TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu;2Z:auf", 2}));
    TypDefBList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;2B:Blampe.bmp", 2}));
    struct Case {
        const char* typed;
        const char* display;
        const char* type;
        const char* code;  // code name created
        const char* oBez;  // display name stored
        const char* typ;   // type stored
        char kind;
        uint8_t aCode;
    };
    const Case cases[] = {
        {"init", "", "Zahl", "*INIT", "INIT", "Makro", ' ', 255},
        {"End", "", "Knopf", "*END", "END", "Makro", ' ', 255},
        {"Zwei Worte", "", "Zahl", "Zwei_Worte", "Zwei Worte", "Zahl", 'Z', 254},
        {"Licht ", "", "Zeichen", "Licht", "Licht", "Zeichen", 'S', 254},
        {"Taste", "Klingel", "Knopf", "Taste", "Klingel", "Knopf", 'B', 254},
        {"Ablauf", "", "Makro", "Ablauf", "Ablauf", "Makro", ' ', 254},
        {"Garage", "", "Tor", "Garage", "Garage", "Tor", 'U', 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto d = open();
        typeText(d->ObjNam, c.typed);
        d->ObjBez->setText(c.display);
        pick(*d, c.type);
        QTest::mouseClick(d->OkBtn, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->CreatedName, c.code);
        const int at = ObjectList.IndexOf(c.code);
        ASSERT_GE(at, 0);
        const TPSObj& o = *ObjectList.Objects(at);
        EXPECT_EQ(o.ObjName, c.code);
        EXPECT_EQ(o.OBez, c.oBez);
        EXPECT_EQ(o.Typ, c.typ);
        EXPECT_EQ(o.OArt, c.kind);
        EXPECT_EQ(o.ACode, c.aCode);
        ASSERT_EQ(o.Plan.size(), 1);
        EXPECT_TRUE(o.Plan.first().View.isEmpty());
        EXPECT_GT(o.Plan.first().Width, 65);
        if (QString(c.typ) == "Tor") {
            EXPECT_EQ(o.OTypInfo, "Tor;1Z:zu;2Z:auf");
            EXPECT_EQ(o.OZustInfo, "Tor;2B:Blampe.bmp");
        }
    }
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
}

// The observers (the settings window's object list, the run view) hear of the new object once,
// and what they find then is the object as the dialog made it, not a bare one still being filled.
TEST_F(NewObj, ObserversSeeTheObjectCompleteOnce) {
    struct Seen {
        int told = 0;
        QString typ, oBez;
        char kind = 0;
        qsizetype placements = 0;
    };
    struct Watcher : TProjectObserver {
        Seen seen;
        void ProjectEdited(TProjectEdit, const QString&) override {
            ++seen.told;
            const int at = ObjectList.IndexOf("Zwei_Worte");
            if (at < 0 || !ObjectList.Objects(at).Alive()) return;
            const TPSObj& o = *ObjectList.Objects(at);
            seen = {seen.told, o.Typ, o.OBez, o.OArt, o.Plan.size()};
        }
    } watcher;
    AddProjectObserver(&watcher);
    auto d = open();
    typeText(d->ObjNam, "Zwei Worte");
    pick(*d, "Zeichen");
    QTest::mouseClick(d->OkBtn, Qt::LeftButton);
    RemoveProjectObserver(&watcher);
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(watcher.seen.told, 1);
    EXPECT_EQ(watcher.seen.typ, "Zeichen");
    EXPECT_EQ(watcher.seen.oBez, "Zwei Worte");
    EXPECT_EQ(watcher.seen.kind, kArtText);
    EXPECT_EQ(watcher.seen.placements, 1);
}

// A refused OK keeps the dialog open with what was typed; nothing is created.
TEST_F(NewObj, RefusalsKeepTheDialogOpen) {
    CreateObject("Lampe");
    struct Case {
        const char* typed;
        const char* type;  // none: no type chosen
        QStringList boxes;
    };
    const Case cases[] = {
        {"", "Zahl", {"Kein Objektname eingegeben"}},
        {"Wert", nullptr, {"Es muss ein Typ ausgewählt werden"}},
        {"LAMPE",
         "Zahl",
         {"Es gibt schon ein Objekt mit diesem Namen: LAMPE",
          "Es gibt schon ein Objekt mit diesem Namen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TestPort().Boxes.clear();
        auto d = open();
        d->ObjNam->setText(c.typed);
        if (c.type) pick(*d, c.type);
        QTest::mouseClick(d->OkBtn, Qt::LeftButton);
        EXPECT_EQ(TestPort().BoxTexts(), c.boxes);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->ObjNam->text(), c.typed);
        EXPECT_EQ(ObjectList.Count(), 1);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_TRUE(d->CreatedName.isEmpty());
    }
}

// The name input refuses what no code name may hold, as it is typed.
TEST_F(NewObj, NameInputRefusesCharactersAndLength) {
    auto d = open();
    EXPECT_EQ(d->StatusBar->currentMessage(), "");
    typeText(d->ObjNam, QString::fromUtf8("Ga\u03c0rten \u20acLicht"));
    EXPECT_EQ(d->ObjNam->text(), "Garten Licht");
    // Told, and still told when the word is typed to its end.
    EXPECT_EQ(d->StatusBar->currentMessage(), "Ungültiges Zeichen für Objektname");
    d->hide();
    d->show();
    EXPECT_EQ(d->StatusBar->currentMessage(), "");
    typeText(d->ObjNam, "1Abc");
    EXPECT_EQ(d->ObjNam->text(), "Abc");
    d->ObjNam->clear();
    typeText(d->ObjNam, QString(40, u'a'));
    EXPECT_EQ(d->ObjNam->text(), QString(32, u'a'));
}

// The display name keeps to what the project file holds: a character without a Windows-1252
// byte is refused as it is typed or pasted, and told in the status bar.
TEST_F(NewObj, TheDisplayNameRefusesWhatTheProjectFileCannotHold) {
    auto d = open();
    typeText(d->ObjNam, "Licht");
    typeText(d->ObjBez, QString::fromUtf8("Bad \u03a9 oben €"));
    EXPECT_EQ(d->ObjBez->text(), QString::fromUtf8("Bad  oben €"));
    EXPECT_EQ(d->StatusBar->currentMessage(), "Ungültiges Zeichen eingegeben");
    d->ObjBez->insert(QString::fromUtf8("\u03a3"));  // as pasted
    EXPECT_EQ(d->ObjBez->text(), QString::fromUtf8("Bad  oben €"));
    pick(*d, "Zahl");
    QTest::mouseClick(d->OkBtn, Qt::LeftButton);
    const int at = ObjectList.IndexOf("Licht");
    ASSERT_GE(at, 0);
    EXPECT_EQ(ObjectList.Objects(at)->OBez, QString::fromUtf8("Bad  oben €"));
}

// The type list: the defined types in their order, then the four kinds of their own.
TEST_F(NewObj, TypeListEndsWithTheFourKinds) {
    auto d = open();
    const int n = d->ObjTypBox->count();
    ASSERT_EQ(n, TypDefList.Count() + 4);
    EXPECT_EQ(d->ObjTypBox->item(0)->text(), TypDefList.Strings(0));
    QStringList last;
    for (int i = n - 4; i < n; ++i) last << d->ObjTypBox->item(i)->text();
    EXPECT_EQ(last, (QStringList{"Zahl", "Zeichen", "Knopf", "Makro"}));
    EXPECT_EQ(d->LbHinwBez->text(),
              "Wennn keine Bezeichnung ein-\ngegeben wird, wird der Name\nverwendet.");
}

}  // namespace
