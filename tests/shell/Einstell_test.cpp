// The settings window driven offscreen: what each page shows for a project and the settings, and
// what it stores; the views, objects and macros it creates, renames and deletes; the place data
// and its files; the mail schedule and the folders.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ShellFixture.h"
#include "editing/EditingGlobals.h"
#include "editing/Layout.h"
#include "editing/NewObj.h"
#include "editing/ObjDef.h"
#include "editing/ObjDefPages.h"
#include "editing/RelObj.h"
#include "editing/TypDef.h"
#include "model/Astro1.h"
#include "model/Einstell.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/Text1252.h"
#include "shell/Einstell.h"
#include "view/Astro1.h"
#include "view/ClockInpE.h"
#include "view/Extwin1.h"

namespace {

// Runs `act` on the next modal dialog once it is open.
void onModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            onModal(act);
            return;
        }
        act(w);
    });
}

class Settings : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        w = EinstellF;
        ASSERT_NE(w, nullptr);
        answers.clear();
        TestPort().AnswerText = [this](const TTextRequest& r) -> std::optional<QString> {
            prompts << r.prompt;
            if (answers.isEmpty()) return std::nullopt;
            return answers.takeFirst();
        };
    }
    void show() {
        w->show();
        w->FormActivate();
    }
    // The entries a list shows, whether a list widget or the list box of object names.
    QStringList items(const QAbstractItemView* list) {
        QStringList r;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            r << list->model()->index(i, 0).data().toString();
        return r;
    }
    TPSObj* object(const QString& name, const QString& typ = "Zeichen", char art = kArtText) {
        PPSObj h = CreateObject(name);
        h->Typ = typ;
        h->OArt = art;
        return h.Get();
    }
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    TEinstellF* w = nullptr;
    QStringList answers;  // text inputs answered in order; Cancel after the last
    QStringList prompts;
};

// Views page --------------------------------------------------------------------------------------

TEST_F(Settings, NewViewsAreCheckedAskedAgainAndStoredWithUnderscores) {
    show();
    answers = {"   ", "Erd geschoss"};
    w->ViewPage->NewAnsBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({kNoViewName}));
    answers = {"erd Geschoss", "Bad;Flur", "Keller"};
    w->ViewPage->NewAnsBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({kNoViewName, kViewExists, kViewNameBadChar}));
    EXPECT_EQ(items(w->ViewPage->AnsichtLB), QStringList({"Erd_geschoss", "Keller"}));
    EXPECT_EQ(ViewList.Keys(), QStringList({"Erd_geschoss", "Keller"}));
    EXPECT_EQ(ViewList.Objects(1)->Color, 0xFFFFFF);
    EXPECT_TRUE(ProjectIsChanged());
    // Cancel makes nothing.
    w->ViewPage->NewAnsBtn->click();
    EXPECT_EQ(ViewList.Count(), 2);
}

TEST_F(Settings, RenamingAndDeletingAViewMovesOrEmptiesItsPlacements) {
    for (const char* name : {"Flur", "Keller"}) {
        auto v = std::make_shared<TViewInfo>();
        v->Name = name;
        ViewList.AddObject(name, v);
    }
    TPSObj* lampe = object("Lampe");
    lampe->Plan = {TPlan{"Flur", 1, 2, 3, 4}, TPlan{"Keller", 5, 6, 7, 8}};
    show();
    w->ViewPage->AnsichtLB->setCurrentRow(0);
    MarkProjectUnchanged();
    answers = {"Keller"};  // another view's name: refused, nothing changes
    w->ViewPage->RenameBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({kViewExists}));
    EXPECT_EQ(prompts.last(), "Bitte geben Sie die neue Bezeichnung ein:");
    answers = {"Erster Stock"};
    w->ViewPage->RenameBtn->click();
    EXPECT_EQ(lampe->Plan[0].View, "Erster_Stock");
    EXPECT_TRUE(ProjectIsChanged());
    w->ViewPage->ViewPageExit();
    EXPECT_EQ(ViewList.Keys(), QStringList({"Erster_Stock", "Keller"}));

    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
    w->ViewPage->AnsichtLB->setCurrentRow(1);
    w->ViewPage->AnsDelBtn->click();
    EXPECT_EQ(ViewList.Count(), 2);
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
    w->ViewPage->AnsDelBtn->click();
    EXPECT_EQ(ViewList.Keys(), QStringList({"Erster_Stock"}));
    EXPECT_EQ(lampe->Plan[1].View, "");
    EXPECT_EQ(lampe->Plan[0].View, "Erster_Stock");
}

TEST_F(Settings, APictureFromThePictureFolderIsStoredBareAnyOtherWithItsPath) {
    const QString pictures = dir + "/Bilder/";
    const QString elsewhere = dir + "/anderswo/";
    QDir().mkpath(pictures);
    QDir().mkpath(elsewhere);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(pictures + "haus.bmp", "BMP"));
    ASSERT_TRUE(image.save(elsewhere + "garten.bmp", "BMP"));
    writeFile(elsewhere + "kaputt.bmp", "BM kein Bild");
    // A name the project file cannot hold: it would come back as "?haus.bmp".
    const QString greek = pictures + QString::fromUtf8("\u03A9haus.bmp");
    ASSERT_TRUE(image.save(greek, "BMP"));
    auto v = std::make_shared<TViewInfo>();
    v->Name = "Flur";
    ViewList.AddObject("Flur", v);
    show();
    w->Verzeichnisse->SysLibBMPEdt->setText(dir + "/Bilder");  // typed without the closing "/"
    w->ViewPage->AnsichtLB->setCurrentRow(0);
    struct Case {
        QString chosen;
        QString picture;
        bool bare;
        QStringList boxes;
    } cases[] = {
        {pictures + "haus.bmp", "haus.bmp", true, {}},
        {elsewhere + "garten.bmp", elsewhere + "garten.bmp", false, {}},
        {elsewhere + "kaputt.bmp",
         elsewhere + "garten.bmp",
         false,
         {kPictureFault.arg(elsewhere + "kaputt.bmp")}},
        {greek, elsewhere + "garten.bmp", false, {kPictureFault.arg(greek)}},
    };
    for (const Case& c : cases) {
        TestPort().Reset();
        TestPort().AnswerFile = [&](const TFileRequest&) { return c.chosen; };
        w->ViewPage->BitmapBtn->click();
        EXPECT_EQ(v->Picture, c.picture) << c.chosen.toStdString();
        EXPECT_EQ(v->PictureInBmpDir, c.bare);
        EXPECT_EQ(TestPort().BoxTexts(), c.boxes);
    }
    EXPECT_TRUE(w->ViewPage->DelBitMBtn->isEnabled());
    w->ViewPage->DelBitMBtn->click();
    EXPECT_EQ(v->Picture, "");
    EXPECT_TRUE(w->ViewPage->PictPath->text().isEmpty());
}

TEST_F(Settings, RunStateAndProtectionLockTheViewButtons) {
    auto v = std::make_shared<TViewInfo>();
    v->Name = "Flur";
    ViewList.AddObject("Flur", v);
    show();
    w->ViewPage->AnsichtLB->setCurrentRow(0);
    const QList<QPushButton*> viewButtons = {w->ViewPage->NewAnsBtn,  w->ViewPage->RenameBtn,
                                             w->ViewPage->AnsDelBtn,  w->ViewPage->BitmapBtn,
                                             w->ViewPage->DelBitMBtn, w->ViewPage->BKColorBtn};
    ExecRunning = true;
    ExecStopped = false;
    w->UpdateRunState();
    EXPECT_EQ(w->windowTitle(), "Einstellungen -  [Ausführung aktiv]");
    for (QPushButton* b : viewButtons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->ViewPage->LayOutBtn->isEnabled());
    EXPECT_TRUE(w->ViewPage->ColorPnl->isHidden());
    ExecStopped = true;
    w->UpdateRunState();
    EXPECT_EQ(w->windowTitle(), "Einstellungen -  [Ausführung gestoppt]");
    ExecRunning = ExecStopped = false;
    UserRights = Rights::SymbolsViews | Rights::TimeTables;
    w->UpdateRunState();
    for (QPushButton* b : viewButtons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(w->ViewPage->LayOutBtn->isEnabled());
    EXPECT_FALSE(w->ExecEinst->MacroTimesBtn->isEnabled());
    EXPECT_FALSE(w->Allgemein->AnwSimBtn->isEnabled());
    EXPECT_TRUE(w->Objects->NewObjBtn->isEnabled());
}

// Turning the pages and closing the window stores them, which changes nothing by itself: quitting
// asks no question. A view's colour chosen on the way does mark the project.
TEST_F(Settings, OnlyAChangeOnAPageMarksTheProjectAndHelpFollowsThePage) {
    writeFile(ProgramDir + BaseName + ".chm", "Hilfe");
    auto v = std::make_shared<TViewInfo>();
    v->Name = "Flur";
    ViewList.AddObject("Flur", v);
    show();
    MarkProjectUnchanged();
    for (int page = w->PageControl1->count() - 1; page >= 0; --page)
        w->PageControl1->setCurrentIndex(page);
    w->close();
    EXPECT_FALSE(ProjectIsChanged());
    show();
    w->ViewPage->AnsichtLB->setCurrentRow(0);
    w->ViewPage->ChooseColor = [](int32_t) { return std::optional<int32_t>(0x00FF00); };
    w->ViewPage->BKColorBtn->click();
    EXPECT_TRUE(ProjectIsChanged());
    w->PageControl1->setCurrentWidget(w->Email);
    w->HelpBtn1->click();
    ASSERT_EQ(TestPort().HelpAddresses.size(), 1);
    EXPECT_TRUE(TestPort().HelpAddresses[0].toString().contains("eins34q4"));
}

// Objects and macros pages ------------------------------------------------------------------------

TEST_F(Settings, ObjectListHidesUnusedObjectsAndUnusedSenderKeys) {
    object("Licht");
    TPSObj* taste = object("Taste_3");
    taste->Used = false;
    PDevice d = CreateDevice();
    d->DID = 405;
    taste->DevHandle = d;
    TPSObj* alt = object("Alt");
    alt->Used = false;
    EinstData.HIDEUNOBJ = false;
    show();
    EXPECT_EQ(items(w->Objects->ObjLB), QStringList({"Alt", "Licht"}));
    w->Objects->HideUnusedObjCB->setChecked(true);  // from code: the handler runs too
    EXPECT_TRUE(EinstData.HIDEUNOBJ);
    EXPECT_EQ(items(w->Objects->ObjLB), QStringList({"Licht"}));
    FreeDevice(d);
}

TEST_F(Settings, ObjectAndMacroListsSortInGermanOrderAlsoAfterARename) {
    for (const char* name : {"Zimmer", "bad", "Öllampe", "Ofen"}) object(name, "Makro", kArtMacro);
    show();
    const QStringList german = {"bad", "Ofen", "Öllampe", "Zimmer"};
    EXPECT_EQ(items(w->Objects->ObjLB), german);
    EXPECT_EQ(items(w->ExecEinst->MakroLB), german);
    w->ExecEinst->MakroLB->setCurrentRow(3);
    answers = {"Abstellraum"};
    w->ExecEinst->RenameMakroBtnClick();
    EXPECT_EQ(items(w->ExecEinst->MakroLB), QStringList({"Abstellraum", "bad", "Ofen", "Öllampe"}));
    EXPECT_EQ(w->ExecEinst->MakroLB->text(w->ExecEinst->MakroLB->currentRow()), "Abstellraum");
    // Renamed to a name further down, the entry goes there, still the current one.
    w->ExecEinst->MakroLB->setCurrentRow(1);
    answers = {"Pumpe"};
    w->ExecEinst->RenameMakroBtnClick();
    EXPECT_EQ(items(w->ExecEinst->MakroLB),
              QStringList({"Abstellraum", "Ofen", "Öllampe", "Pumpe"}));
    EXPECT_EQ(w->ExecEinst->MakroLB->text(w->ExecEinst->MakroLB->currentRow()), "Pumpe");
}

// A macro renamed to a name that sorts far off is shown at its new place, still the chosen one:
// the list scrolls there as it does to any entry made current. Driven by keys alone.
TEST_F(Settings, ARenamedMacroIsScrolledToAtItsNewPlace) {
    for (int i = 0; i < 80; ++i)
        object(QStringLiteral("Makro_%1").arg(i, 2, 10, QChar(u'0')), "Makro", kArtMacro);
    show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_M, Qt::AltModifier);
    ASSERT_EQ(w->PageControl1->currentWidget(), w->ExecEinst);
    TObjectListBox* list = w->ExecEinst->MakroLB;
    const struct {
        Qt::Key key;  // that chooses the macro renamed
        const char* renamed;
        int row;  // where it goes
    } cases[] = {{Qt::Key_End, "Abend", 0}, {Qt::Key_Home, "Zimmer", 79}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renamed);
        QTest::keyClick(list, c.key);
        answers = {c.renamed};
        QTest::keyClick(w, Qt::Key_U, Qt::AltModifier);  // "Makro &umbenennen"
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->text(c.row) == c.renamed; }));
        EXPECT_EQ(list->currentRow(), c.row);
        const QRect shown = list->visualRect(list->currentIndex());
        EXPECT_TRUE(list->viewport()->rect().contains(shown))
            << shown.y() << " in " << list->viewport()->height();
    }
}

// The object and macro lists by keys alone: Tab reaches each list, the keys move through it, and
// Return on the chosen entry deletes nothing, also where the focus came from a delete button.
TEST_F(Settings, TheObjectAndMacroListsByKeysAloneAndReturnDeletesNothing) {
    for (int i = 0; i < 60; ++i)
        object(QStringLiteral("Licht_%1").arg(i, 2, 10, QChar(u'0')), "Makro", kArtMacro);
    const int objects = ObjectList.Count();
    show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct {
        Qt::Key page;  // the mnemonic of its tab
        TObjectListBox* list;
        QPushButton* del;
    } pages[] = {{Qt::Key_O, w->Objects->ObjLB, w->Objects->DeleteObjBtn},
                 {Qt::Key_M, w->ExecEinst->MakroLB, w->ExecEinst->DelMakroBtn}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.list->objectName().toStdString());
        QTest::keyClick(w, p.page, Qt::AltModifier);
        for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != p.list; ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), p.list);
        const struct {
            Qt::Key key;
            const char* current;
        } steps[] = {{Qt::Key_End, "Licht 59"},
                     {Qt::Key_Home, "Licht 00"},
                     {Qt::Key_Down, "Licht 01"},
                     {Qt::Key_PageDown, nullptr},
                     {Qt::Key_PageUp, "Licht 01"}};
        for (const auto& s : steps) {
            QTest::keyClick(p.list, s.key);
            const QString current = p.list->text(p.list->currentRow());
            if (s.current)
                EXPECT_EQ(current, s.current);
            else
                EXPECT_GT(p.list->currentRow(), 2) << current.toStdString();
            // The entry chosen is in sight.
            EXPECT_TRUE(
                p.list->viewport()->rect().contains(p.list->visualRect(p.list->currentIndex())))
                << current.toStdString();
        }
        QTest::keyClick(p.list, Qt::Key_End);
        p.del->setFocus();
        p.list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(p.list, Qt::Key_Return);
        QTest::qWait(300);  // a button clicked by a key comes a moment later
        EXPECT_GE(ObjectList.IndexOf("Licht_59"), 0);
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty())
            << TestPort().BoxTexts().join('|').toStdString();
        // Return is the dialog's: it may close the window, which is shown again.
        if (!w->isVisible()) show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    EXPECT_EQ(ObjectList.Count(), objects);
}

// A letter typed into the object or macro list makes the first entry it begins current, in any
// letter case, as in any list of names.
TEST_F(Settings, TypedLettersFindTheEntryInTheObjectAndMacroLists) {
    for (const char* name : {"Abend", "bad", "Öllampe", "Licht_Flur", "Zimmer"})
        object(name, "Makro", kArtMacro);
    show();
    for (TObjectListBox* list : {w->Objects->ObjLB, w->ExecEinst->MakroLB}) {
        SCOPED_TRACE(list->objectName().toStdString());
        w->PageControl1->setCurrentWidget(list->parentWidget());
        const struct {
            const char* typed;
            const char* current;
        } cases[] = {{"z", "Zimmer"}, {"B", "bad"}, {"ö", "Öllampe"}, {"licht f", "Licht Flur"}};
        for (const auto& c : cases) {
            QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search each time
            for (const QChar ch : QString::fromUtf8(c.typed))
                QTest::sendKeyEvent(QTest::Click, list,
                                    ch == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            EXPECT_EQ(list->text(list->currentRow()), QString::fromUtf8(c.current)) << c.typed;
        }
    }
}

// The object page's buttons open the editors the program installs, each on the chosen object.
TEST_F(Settings, ObjectButtonsOpenTheEditingWindows) {
    object("Licht");
    show();
    w->Objects->ObjLB->setCurrentRow(0);
    struct Case {
        const char* name;
        QPushButton* button;
        std::function<bool(QWidget*)> isIt;
    };
    const Case cases[] = {
        {"edit", w->Objects->ObjBearbBtn,
         [](QWidget* d) {
             auto* e = qobject_cast<TObjDefF*>(d);
             return e && e->EditedObj && e->EditedObj->ObjName == u"Licht";
         }},
        {"new", w->Objects->NewObjBtn,
         [](QWidget* d) { return qobject_cast<TNewObjF*>(d) != nullptr; }},
        {"types", w->Objects->TypDefBtn,
         [](QWidget* d) { return qobject_cast<TTypDefF*>(d) != nullptr; }},
        {"references", w->Objects->RelObjBtn,
         [](QWidget* d) {
             auto* r = qobject_cast<TRelObjF*>(d);
             return r && r->ObjectName == u"Licht";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dialog that changed the project fills the list anew.
        w->Objects->ObjLB->setCurrentRow(0);
        bool opened = false;
        onModal([&](QWidget* d) {
            opened = c.isIt(d);
            static_cast<QDialog*>(d)->reject();
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(opened);
    }
}

TEST_F(Settings, DeletingAnObjectChecksReferencesDevicesAndDropsItsMacroTimes) {
    object("Licht");
    TPSObj* flur = object("Flur");
    object("Nacht", "Makro", kArtMacro)->Pgm = {"-&Licht:=0"};
    MakroTimeList.Add("Täglich;22:00:00;Flur");
    QStringList shown;
    windows.showReferences = [&](QWidget*, const QString& caption, const QString& name) {
        shown << caption + ":" + name;
    };
    show();
    w->Objects->ObjLB->setCurrentRow(w->Objects->ObjLB->rowOf("Licht"));
    w->Objects->DeleteObjBtnClick();
    EXPECT_EQ(shown,
              QStringList({"Das Modul wird verwendet und kann nicht gelöscht werden:Licht"}));
    EXPECT_GE(ObjectList.IndexOf("Licht"), 0);

    MarkProjectUnchanged();
    w->Objects->ObjLB->setCurrentRow(w->Objects->ObjLB->rowOf("Flur"));
    w->Objects->DeleteObjBtnClick();
    EXPECT_LT(ObjectList.IndexOf("Flur"), 0);
    EXPECT_TRUE(MakroTimeList.IsEmpty());
    EXPECT_TRUE(ProjectIsChanged());
    (void)flur;

    PPSObj dev = CreateObject("Dimmer");
    dev->DevHandle = CreateDevice();
    w->Objects->FillObjectList();
    w->Objects->ObjLB->setCurrentRow(w->Objects->ObjLB->rowOf("Dimmer"));
    EXPECT_FALSE(w->Objects->DeleteObjBtn->isEnabled());
    w->Objects->DeleteObjBtnClick();
    EXPECT_EQ(TestPort().BoxTexts().last(),
              "Dieses Objekt kann nicht gelöscht werden, weil es zu einem Gerät/Modul gehört.");
    EXPECT_GE(ObjectList.IndexOf("Dimmer"), 0);
    FreeDevice(dev->DevHandle);
}

// Moving through the object list with the keys alone sets the buttons as a click does: an
// object of a device cannot be deleted, the one after it can.
TEST_F(Settings, TheArrowKeysInTheObjectListSetTheButtonsAsAClickDoes) {
    PPSObj dev = CreateObject("Aktor");
    dev->DevHandle = CreateDevice();
    object("Licht");
    show();
    w->PageControl1->setCurrentWidget(w->Objects);
    TObjectListBox* list = w->Objects->ObjLB;
    list->setFocus();
    ASSERT_EQ(list->text(list->currentRow()), "Aktor");
    const struct {
        Qt::Key key;
        const char* current;
        bool deletable;
    } steps[] = {
        {Qt::Key_Down, "Licht", true}, {Qt::Key_Up, "Aktor", false}, {Qt::Key_End, "Licht", true}};
    for (const auto& s : steps) {
        QTest::keyClick(list, s.key);
        EXPECT_EQ(list->text(list->currentRow()), s.current);
        EXPECT_EQ(w->Objects->DeleteObjBtn->isEnabled(), s.deletable) << s.current;
    }
    FreeDevice(dev->DevHandle);
}

// The first row of `list` showing `name`, -1 for none.
int rowOf(const QAbstractItemView* list, const QString& name) {
    const QAbstractItemModel* m = list->model();
    const QModelIndexList found =
        m->match(m->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.isEmpty() ? -1 : found.first().row();
}

// Makes the entry `name` of `list` the current one; a missing entry fails the test.
void selectItem(QAbstractItemView* list, const QString& name) {
    const int row = rowOf(list, name);
    ASSERT_GE(row, 0) << name.toStdString();
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Names from an older project that today's rules refuse: an OK on the name as it is shown renames
// nothing and says nothing, on each of the three lists; a name typed anew is checked as ever.
TEST_F(Settings, AnOKOnANameAsShownRenamesNothing) {
    object("Tür_Melder");
    object("Früh", "Makro", kArtMacro);
    auto view = std::make_shared<TViewInfo>();
    view->Name = "Büro/Keller";
    ViewList.AddObject(view->Name, view);
    show();
    QStringList asked;
    TestPort().AnswerText = [&](const TTextRequest& r) -> std::optional<QString> {
        asked << r.value;
        return r.value;  // OK on the text as it came
    };
    struct Case {
        const char* list;
        QAbstractItemView* widget;
        const char* shown;
        std::function<void()> rename;
    };
    const Case cases[] = {
        {"objects", w->Objects->ObjLB, "Tür Melder", [&] { w->Objects->RenameObjBtnClick(); }},
        {"macros", w->ExecEinst->MakroLB, "Früh", [&] { w->ExecEinst->RenameMakroBtnClick(); }},
        {"views", w->ViewPage->AnsichtLB, "Büro/Keller", [&] { w->ViewPage->RenameBtn->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TestPort().Boxes.clear();
        asked.clear();
        selectItem(c.widget, QString::fromUtf8(c.shown));
        MarkProjectUnchanged();
        c.rename();
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty())
            << TestPort().BoxTexts().join('|').toStdString();
        EXPECT_FALSE(ProjectIsChanged());
        EXPECT_GE(rowOf(c.widget, QString::fromUtf8(c.shown)), 0);
    }
    EXPECT_GE(ObjectList.IndexOf("Tür_Melder"), 0);
    EXPECT_GE(ObjectList.IndexOf("Früh"), 0);
    EXPECT_EQ(ViewList.Keys(), QStringList{"Büro/Keller"});
}

// A rename that cannot happen says why, naming the kind of name; the field asked with takes only
// what a code name holds (no umlauts), so nothing is stored otherwise than typed.
TEST_F(Settings, RefusedRenamesSayWhyAndNameTheKindOfName) {
    object("Licht");
    object("Kuche");
    object("Nacht", "Makro", kArtMacro)->Pgm = {"-&Licht:=0"};
    object("Morgen", "Makro", kArtMacro);
    show();
    QList<TTextRequest> requests;
    TestPort().AnswerText = [&](const TTextRequest& r) -> std::optional<QString> {
        requests << r;
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    };
    struct Case {
        bool macro;  // the macros page, else the objects page
        const char* current;
        const char* answer;
        const char* listed;  // the entry afterwards
        const char* box;     // "" none
    };
    const Case cases[] = {
        {false, "Licht", "KUCHE", "Licht", "Es gibt schon ein Objekt mit diesem Namen: KUCHE"},
        {false, "Licht", "   ", "Licht", "Kein Objektname eingegeben"},
        {false, "Licht", "Kellerlüfter", "Licht", "Ungültiges Zeichen für Objektname"},
        {false, "Licht", "Flur Licht", "Flur Licht", ""},
        {false, "Flur Licht", "flur licht", "flur licht", ""},  // its own name in another case
        {true, "Morgen", "nacht", "Morgen", "Es gibt schon ein Objekt mit diesem Namen: nacht"},
        {true, "Morgen", "", "Morgen", "Kein Makroname eingegeben"},
        {true, "Morgen", "Früh", "Morgen", "Ungültiges Zeichen für Makroname"},
        {true, "Morgen", "Fruh", "Fruh", ""},
    };
    for (const Case& c : cases) {
        TestPort().Boxes.clear();
        requests.clear();
        TObjectListBox* list = c.macro ? w->ExecEinst->MakroLB : w->Objects->ObjLB;
        selectItem(list, c.current);
        answers = {QString::fromUtf8(c.answer)};
        if (c.macro)
            w->ExecEinst->RenameMakroBtnClick();
        else
            w->Objects->RenameObjBtnClick();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].kind, 2) << c.answer;  // a letter first, letters, digits, blanks
        EXPECT_EQ(requests[0].nameKind, c.macro ? "Makroname" : "Objektname");
        EXPECT_GE(list->rowOf(QString::fromUtf8(c.listed)), 0) << c.answer;
        EXPECT_EQ(TestPort().BoxTexts(),
                  *c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList())
            << c.answer;
    }
    EXPECT_GE(ObjectList.IndexOf("flur_licht"), 0);
    EXPECT_EQ(ObjectList.Objects(ObjectList.IndexOf("Nacht"))->Pgm,
              QStringList({"-&flur_licht:=0"}));

    // A rename given up or refused leaves nothing to save; one that is done marks the project.
    const std::pair<const char*, bool> marks[] = {
        {nullptr, false}, {"KUCHE", false}, {"Diele", true}};
    for (const auto& [answer, marked] : marks) {
        MarkProjectUnchanged();
        selectItem(w->Objects->ObjLB, "flur licht");
        answers = answer ? QStringList{QString::fromUtf8(answer)} : QStringList{};
        w->Objects->RenameObjBtnClick();
        EXPECT_EQ(ProjectIsChanged(), marked) << (answer ? answer : "given up");
    }

    // The view names ask as view names.
    requests.clear();
    answers = {"Keller"};
    w->ViewPage->NewAnsBtn->click();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].nameKind, "Ansichtsname");
}

// A longer name makes every macro line that names the object longer: a rename that would take
// one beyond what the project file holds is refused with the reason, from either list.
TEST_F(Settings, ARenameThatWouldMakeAMacroLineTooLongIsRefusedWithItsReason) {
    object("Licht");
    object("Nacht", "Makro", kArtMacro);
    TPSObj* abend = object("Abend", "Makro", kArtMacro);
    // The marker and 1024 characters: the line is full.
    const QString full = "-Text:=\"" + QString(996, u'x') + "\"; Licht:=0; Nacht:=1";
    ASSERT_EQ(full.size(), 1025);
    abend->Pgm = {full};
    show();
    struct Way {
        const char* name;
        TObjectListBox* list;
        const char* item;
        std::function<void()> rename;
    };
    const Way ways[] = {
        {"object list", w->Objects->ObjLB, "Licht", [&] { w->Objects->RenameObjBtnClick(); }},
        {"macro list", w->ExecEinst->MakroLB, "Nacht",
         [&] { w->ExecEinst->RenameMakroBtnClick(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TestPort().Boxes.clear();
        way.list->setCurrentRow(way.list->rowOf(way.item));
        answers = {QString(way.item) + "2"};
        way.rename();
        EXPECT_EQ(TestPort().BoxTexts(),
                  QStringList{"Der neue Name macht eine Zeile des Makros Abend zu lang.\r"
                              "Zeile 1 ist um 1 Zeichen zu lang: eine Makrozeile darf "
                              "höchstens 1024 Zeichen lang sein."});
        EXPECT_EQ(abend->Pgm, QStringList{full});
        EXPECT_GE(ObjectList.IndexOf(way.item), 0);
        EXPECT_GE(way.list->rowOf(way.item), 0);
    }
}

TEST_F(Settings, NewMacrosAreNamedCheckedAndListed) {
    show();
    struct Case {
        const char* answer;
        const char* created;  // "" none
        const char* box;
    } cases[] = {
        {"init", "*INIT", ""},
        {"anwesenheitssimulation", "",
         "Dieser Name ist für das System reserviert und kann nicht benutzt werden"},
        {"Licht aus", "Licht_aus", ""},
        {"   ", "", "Kein Makroname eingegeben"},
    };
    for (const Case& c : cases) {
        TestPort().Boxes.clear();
        answers = {c.answer};
        const int before = ObjectList.Count();
        w->ExecEinst->NewMakroBtnClick();
        if (*c.created) {
            ASSERT_GE(ObjectList.IndexOf(c.created), 0) << c.answer;
            EXPECT_EQ(ObjectList.Objects(ObjectList.IndexOf(c.created))->OArt, kArtMacro);
        } else {
            EXPECT_EQ(ObjectList.Count(), before) << c.answer;
        }
        EXPECT_EQ(TestPort().BoxTexts(),
                  *c.box ? QStringList({QString::fromUtf8(c.box)}) : QStringList())
            << c.answer;
    }
    EXPECT_EQ(items(w->ExecEinst->MakroLB), QStringList({"*INIT", "Licht aus"}));
    EXPECT_EQ(w->ExecEinst->MakroLB->currentRow(), -1);
}

TEST_F(Settings, DeletingAMacroDropsItsTimesUnlessItIsUsed) {
    object("Morgen", "Makro", kArtMacro);
    object("Abend", "Makro", kArtMacro);
    object("Start", "Makro", kArtMacro)->Pgm = {"-&AUFRUFEN Abend"};
    MakroTimeList.Add("Täglich;07:00:00;Morgen");
    MakroTimeList.Add("Täglich;20:00:00;Abend");
    QStringList shown;
    windows.showReferences = [&](QWidget*, const QString& caption, const QString&) {
        shown << caption;
    };
    show();
    for (const char* name : {"Abend", "Morgen"}) {
        w->ExecEinst->MakroLB->setCurrentRow(w->ExecEinst->MakroLB->rowOf(name));
        w->ExecEinst->DelMakroBtnClick();
    }
    EXPECT_EQ(shown,
              QStringList({"Das Makro wird verwendet und kann daher nicht gelöscht werden"}));
    EXPECT_EQ(MakroTimeList.Keys(), QStringList({"Täglich;20:00:00;Abend"}));
    EXPECT_EQ(items(w->ExecEinst->MakroLB), QStringList({"Abend", "Start"}));
}

// Coming back to the window shows what was edited elsewhere through the project's edit port, and
// leaves lists untouched when nothing was: a list of thousands of objects is not filled again on
// every activation. Either way the selection is the one a fresh fill gives.
TEST_F(Settings, ComingBackShowsEditsMadeElsewhereAndRefillsNothingElse) {
    TPSObj* licht = object("Licht");
    object("Abend", "Makro", kArtMacro);
    const PPSObj morgen = object("Morgen", "Makro", kArtMacro)->Handle;
    show();
    TObjectListBox* objects = w->Objects->ObjLB;
    TObjectListBox* macros = w->ExecEinst->MakroLB;
    // A fill gives a list new entries all at once: counted since the lists were last marked.
    QSignalSpy objectFills(objects->model(), &QAbstractItemModel::modelReset);
    QSignalSpy macroFills(macros->model(), &QAbstractItemModel::modelReset);
    const auto markAll = [&] {
        objectFills.clear();
        macroFills.clear();
    };
    const auto unmarked = [&](const TObjectListBox* list) {
        return static_cast<int>((list == objects ? objectFills : macroFills).count());
    };
    markAll();
    objects->setCurrentRow(2);
    macros->setCurrentRow(1);
    w->FormActivate();
    EXPECT_EQ(unmarked(objects), 0);
    EXPECT_EQ(unmarked(macros), 0);
    EXPECT_EQ(objects->currentRow(), 0);
    EXPECT_EQ(macros->currentRow(), -1);

    // Renamed and deleted while the window is in the background: shown on coming back.
    ASSERT_TRUE(RenameObject(*licht, "Lampe"));
    DeleteObject(morgen);
    EXPECT_EQ(items(objects), QStringList({"Abend", "Licht", "Morgen"}));
    w->FormActivate();
    EXPECT_EQ(items(objects), QStringList({"Abend", "Lampe"}));
    EXPECT_EQ(items(macros), QStringList({"Abend"}));

    // An object the new-object dialog makes shows too.
    markAll();
    object("Zimmer");
    w->FormActivate();
    EXPECT_EQ(items(objects), QStringList({"Abend", "Lampe", "Zimmer"}));
}

// What the pages make or change in the project is told to the edit port by the item's name once
// it is made, so that whoever lists views or objects sees it; what changes nothing is not told.
TEST_F(Settings, PageEditsAreToldByNameOnceMadeAndOnlyWhenSomethingChanged) {
    struct Recorder : TProjectObserver {
        QStringList told;  // the edits told with a name, and whether the item is there yet
        void ProjectEdited(TProjectEdit edit, const QString& name) override {
            if (name.isEmpty() || edit != TProjectEdit::Changed) return;
            const bool there = ViewList.IndexOf(name) >= 0 || ObjectList.IndexOf(name) >= 0;
            told << name + (there ? QStringLiteral(" da") : QStringLiteral(" fehlt"));
        }
    } recorder;
    show();
    w->ViewPage->ChooseColor = [](int32_t) { return std::optional<int32_t>(0x00FF00); };
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList told;
    } cases[] = {
        {"new view",
         [&] {
             answers = {"Keller"};
             w->ViewPage->NewAnsBtnClick();
         },
         {"Keller da"}},
        {"new macro",
         [&] {
             answers = {"Licht aus"};
             w->ExecEinst->NewMakroBtnClick();
         },
         {"Licht_aus da"}},
        {"macro name taken",
         [&] {
             answers = {"Licht aus"};
             w->ExecEinst->NewMakroBtnClick();
         },
         {}},
        {"colour",
         [&] {
             w->ViewPage->AnsichtLB->setCurrentRow(0);
             w->ViewPage->BKColorBtnClick();
         },
         {"Keller da"}},
        {"same colour", [&] { w->ViewPage->BKColorBtnClick(); }, {}},
        {"no picture to remove", [&] { w->ViewPage->DelBitMBtnClick(); }, {}},
        {"sunrise shown", [&] { w->Objects->AnzSACB->setChecked(true); }, {"AnzeigeSA da"}},
    };
    for (const auto& c : cases) {
        recorder.told.clear();
        AddProjectObserver(&recorder);
        c.act();
        RemoveProjectObserver(&recorder);
        EXPECT_EQ(recorder.told, c.told) << c.what;
    }
    TPSObj* sun = ObjectList.Objects(ObjectList.IndexOf("AnzeigeSA")).Get();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->Pgm, QStringList({"-&AnzeigeSA:=SONNENAUFGANG"}));
    EXPECT_EQ(sun->ACode, kACodeDayChange);
}

TEST_F(Settings, MacroRightsStopEditingByDoubleClick) {
    object("Nacht", "Makro", kArtMacro);
    int opened = 0;
    fakeObjectEditor([&](QWidget*, TPSObj&, const TObjectEditorStart& start) {
        opened += start.Page == kObjectEditorMacroPage;
        return TObjectEditorResult::Cancelled;
    });
    show();
    w->ExecEinst->MakroLB->setCurrentRow(0);
    UserRights = Rights::Macros;
    w->ExecEinst->EditMakroBtnClick();
    EXPECT_EQ(opened, 0);
    UserRights = 0;
    w->ExecEinst->EditMakroBtnClick();
    EXPECT_EQ(opened, 1);
}

// Locked object settings keep the object editor shut from the settings window as from every
// other window: "Bearbeiten" on the objects page and on the macros page opens nothing.
// The settings window's buttons open the object editor under the object-settings lock (the
// editor then hides its general page); only the macro lock keeps it shut.
TEST_F(Settings, OnlyTheMacroLockKeepsTheEditorShut) {
    object("Licht");
    object("Nacht", "Makro", kArtMacro);
    int opened = 0;
    fakeObjectEditor([&](QWidget*, TPSObj&, const TObjectEditorStart&) {
        ++opened;
        return TObjectEditorResult::Cancelled;
    });
    show();
    w->Objects->ObjLB->setCurrentRow(0);
    w->ExecEinst->MakroLB->setCurrentRow(0);
    const struct {
        uint32_t rights;
        int opened;
    } cases[] = {{Rights::Macros, 0}, {Rights::ObjectSettings, 2}, {0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        opened = 0;
        UserRights = c.rights;
        w->Objects->ObjBearbBtnClick();
        w->ExecEinst->EditMakroBtnClick();
        EXPECT_EQ(opened, c.opened);
        EXPECT_TRUE(TestPort().Boxes.isEmpty());
    }
    UserRights = 0;
}

// "Makro bearbeiten" opens the real object editor on its macro page, also under the
// object-settings lock, where the hidden general page moves every tab one to the left.
TEST_F(Settings, EditingAMacroOpensTheEditorOnItsMacroPage) {
    object("Nacht", "Makro", kArtMacro);
    show();
    w->ExecEinst->MakroLB->setCurrentRow(0);
    for (const uint32_t rights : {0u, uint32_t{Rights::ObjectSettings}}) {
        SCOPED_TRACE(rights);
        UserRights = rights;
        LastObjDefPage = 0;
        QString page;
        onModal([&](QWidget* d) {
            auto* e = qobject_cast<TObjDefF*>(d);
            if (e) page = e->PageControl->tabText(e->PageControl->currentIndex());
            static_cast<QDialog*>(d)->reject();
        });
        w->ExecEinst->EditMakroBtnClick();
        EXPECT_EQ(page, "Makro");
    }
    UserRights = 0;
}

// Opened on its macro page, the object editor takes what the user types into the macro text at
// once: from "Bearbeiten" on the macros page (a macro whose code name holds underscores), from the
// objects page when the editor was last left on that page, and when the user turns to the page.
TEST_F(Settings, TypingIntoTheObjectEditorOnItsMacroPageLandsInTheMacroText) {
    object("Licht_im_Flur", "Makro", kArtMacro);
    object("Flur");
    show();
    struct Case {
        const char* how;
        TEinstellPage* page;
        TObjectListBox* list;
        const char* entry;
        QPushButton* button;
        uint16_t lastPage;  // the tab the editor was last closed on
        bool clickMacroTab;
    } cases[] = {
        {"macros page", w->ExecEinst, w->ExecEinst->MakroLB, "Licht im Flur",
         w->ExecEinst->EditMakroBtn, 0, false},
        {"objects page, last on the macro page", w->Objects, w->Objects->ObjLB, "Flur",
         w->Objects->ObjBearbBtn, 1, false},
        {"objects page, then the macro tab clicked", w->Objects, w->Objects->ObjLB, "Flur",
         w->Objects->ObjBearbBtn, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        w->PageControl1->setCurrentWidget(c.page);
        selectItem(c.list, QString::fromUtf8(c.entry));
        LastObjDefPage = c.lastPage;
        QString memo = QStringLiteral("(not opened)");
        onModal([&](QWidget* d) {
            auto* e = qobject_cast<TObjDefF*>(d);
            if (!e) return static_cast<QDialog*>(d)->reject();
            EXPECT_TRUE(QTest::qWaitForWindowActive(e));
            if (c.clickMacroTab) {
                QTabBar* tabs = e->PageControl->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {},
                                  tabs->tabRect(e->PageControl->indexOf(e->MakroPg)).center());
            }
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClicks(focus ? focus : e, QStringLiteral("SETZE Flur"));
            memo = e->MakroPg->AnwMBox->toPlainText();
            e->reject();
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(memo, QStringLiteral("SETZE Flur"));
    }
}

TEST_F(Settings, SunDisplayBoxesMakeAndRemoveTheirObjects) {
    show();
    w->Objects->AnzSACB->setChecked(true);
    const int i = ObjectList.IndexOf("AnzeigeSA");
    ASSERT_GE(i, 0);
    const TPSObj& sa = *ObjectList.Objects(i);
    EXPECT_EQ(sa.Pgm, QStringList({"-&AnzeigeSA:=SONNENAUFGANG"}));
    EXPECT_EQ(sa.ACode, kACodeDayChange);
    EXPECT_EQ(sa.InternObj, 2);
    EXPECT_TRUE(EinstData.SunRiseDisplay);
    w->Objects->AnzSACB->setChecked(false);
    EXPECT_LT(ObjectList.IndexOf("AnzeigeSA"), 0);
}

TEST_F(Settings, TracedObjectsFollowTheButtons) {
    object("Licht");
    show();
    w->Objects->ObjLB->setCurrentRow(0);
    w->Objects->ToDebugBoxBtn->click();
    w->Objects->ToDebugBoxBtn->click();
    EXPECT_EQ(DebugEntries, QStringList({"Licht", "Licht"}));
    w->Objects->DebugLBox->setCurrentRow(1);
    w->Objects->DeleteDebugEntryBtn->click();
    EXPECT_EQ(DebugEntries, QStringList({"Licht"}));
    EXPECT_EQ(items(w->Objects->DebugLBox), QStringList({"Licht"}));
}

// Edits of the settings window that the user takes back leave nothing to save in a project
// loaded from its file; the same edit left standing does.
TEST_F(Settings, AnEditTakenBackLeavesNothingToSave) {
    auto flur = std::make_shared<TViewInfo>();
    flur->Name = "Flur";
    flur->Color = 0xFFFFFF;
    ViewList.AddObject("Flur", flur);
    object("Licht_Garten");
    const QString file = DataDir + "Haus.SPG";
    ASSERT_TRUE(SaveProject(file));
    const auto click = [](QAbstractItemView* list, int row) {
        const QModelIndex entry = list->model()->index(row, 0);
        list->scrollTo(entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    };
    const auto traceAdd = [&](TEinstellF& w) {
        w.PageControl1->setCurrentWidget(w.Objects);
        click(w.Objects->ObjLB, 0);
        QTest::mouseClick(w.Objects->ToDebugBoxBtn, Qt::LeftButton);
    };
    const auto recolour = [&](TEinstellF& w, int32_t colour) {
        w.PageControl1->setCurrentWidget(w.ViewPage);
        click(w.ViewPage->AnsichtLB, 0);
        w.ViewPage->ChooseColor = [colour](int32_t) { return std::optional<int32_t>(colour); };
        QTest::mouseClick(w.ViewPage->BKColorBtn, Qt::LeftButton);
    };
    const struct {
        const char* name;
        std::function<void(TEinstellF&)> edit;
        bool marks;
    } cases[] = {
        {"traced object added and removed",
         [&](TEinstellF& w) {
             traceAdd(w);
             ASSERT_EQ(w.Objects->DebugLBox->count(), 1);
             click(w.Objects->DebugLBox, 0);
             QTest::mouseClick(w.Objects->DeleteDebugEntryBtn, Qt::LeftButton);
         },
         false},
        {"view colour changed and changed back",
         [&](TEinstellF& w) {
             recolour(w, 0x0000FF);
             recolour(w, 0xFFFFFF);
         },
         false},
        {"traced object added", traceAdd, true},
        {"view colour changed", [&](TEinstellF& w) { recolour(w, 0x0000FF); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->hide();
        ResetProject();
        ASSERT_TRUE(LoadProject(file));
        ASSERT_FALSE(UnsavedUserEdits());
        show();
        c.edit(*w);
        EXPECT_EQ(UnsavedUserEdits(), c.marks);
        w->ViewPage->ChooseColor = nullptr;
    }
}

// The traced entries name their objects in either form; the box shows them as the list holds
// them after a rename and a delete on the objects page, so that "<" takes out the entry shown.
TEST_F(Settings, TracedEntriesFollowARenameAndADeleteOnTheObjectsPage) {
    object("Licht_Flur");
    object("Wand");
    DebugEntries = QStringList{"Licht Flur", "Wand"};
    show();
    selectItem(w->Objects->ObjLB, "Licht Flur");
    answers = {"Decke"};
    w->Objects->RenameObjBtn->click();
    EXPECT_EQ(DebugEntries, QStringList({"Decke", "Wand"}));
    EXPECT_EQ(items(w->Objects->DebugLBox), DebugEntries);
    selectItem(w->Objects->ObjLB, "Decke");
    w->Objects->DeleteObjBtn->click();
    EXPECT_EQ(DebugEntries, QStringList({"Wand"}));
    EXPECT_EQ(items(w->Objects->DebugLBox), DebugEntries);
    w->Objects->DebugLBox->setCurrentRow(0);
    w->Objects->DeleteDebugEntryBtn->click();
    EXPECT_TRUE(DebugEntries.isEmpty());
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join('|').toStdString();
}

TEST_F(Settings, EditViewOpensTheViewEditorWhosePlacementsStay) {
    auto v = std::make_shared<TViewInfo>();
    v->Name = "Flur";
    ViewList.AddObject("Flur", v);
    TPSObj* lampe = object("Lampe", "Schalter", kArtStates);
    TPlan plan;
    plan.View = "Flur";
    plan.Left = 20;
    plan.Top = 30;
    plan.Width = 80;
    plan.Height = 40;
    lampe->Plan = {plan};
    show();
    w->ViewPage->AnsichtLB->setCurrentRow(0);
    // Opened and closed without a move, the editor leaves nothing to save.
    MarkProjectUnchanged();
    onModal([](QWidget* dialog) {
        auto* editor = qobject_cast<TLayoutF*>(dialog);
        ASSERT_NE(editor, nullptr);
        editor->Ende1->trigger();
    });
    w->ViewPage->LayOutBtn->click();
    EXPECT_FALSE(ProjectIsChanged());
    QString caption;
    onModal([&caption](QWidget* dialog) {
        auto* editor = qobject_cast<TLayoutF*>(dialog);
        ASSERT_NE(editor, nullptr);
        caption = editor->windowTitle();
        auto* shape = editor->Canvas->findChild<TExtShape*>("Shape_Lampe");
        ASSERT_NE(shape, nullptr);
        QTest::mouseMove(shape, {40, 20});
        QTest::mousePress(shape, Qt::LeftButton, Qt::NoModifier, {40, 20});
        QTest::mouseMove(shape, {45, 27});
        QTest::mouseRelease(shape, Qt::LeftButton, Qt::NoModifier, {45, 27});
        editor->Ende1->trigger();
    });
    w->ViewPage->LayOutBtn->click();
    EXPECT_EQ(caption, "Ansicht bearbeiten : Flur");
    EXPECT_EQ(
        QRect(lampe->Plan[0].Left, lampe->Plan[0].Top, lampe->Plan[0].Width, lampe->Plan[0].Height),
        QRect(25, 37, 80, 40));
    EXPECT_TRUE(ProjectIsChanged());
}

// General page ------------------------------------------------------------------------------------

TEST_F(Settings, SwitchesShowAndStoreTheirSettings) {
    const struct {
        QCheckBox* box;
        bool TEinstData::*setting;
    } table[] = {
        {w->Allgemein->AutoStartCB, &TEinstData::STARTLASTPGM},
        {w->Allgemein->ShowHintCB, &TEinstData::SHOWHINT},
        {w->Allgemein->HistoryCB, &TEinstData::HIST},
        {w->Allgemein->MainVorneCB, &TEinstData::MAINF},
        {w->Allgemein->MiniMainCB, &TEinstData::MINIMAIN},
        {w->Allgemein->AutoViewCB, &TEinstData::AUTOVIEW},
        {w->Allgemein->MenMakroManCB, &TEinstData::MENMAKROMAN},
        {w->Allgemein->WriteMsgFileCB, &TEinstData::WRITEMSGFILE},
        {w->Allgemein->SoundCB, &TEinstData::SOUNDBEEP},
        {w->Allgemein->AutoSJKorrCB, &TEinstData::SJKORTQW},
        {w->Allgemein->SpeechOutputReleasedCB, &TEinstData::SPEECHOUT},
        {w->Objects->HideUnusedObjCB, &TEinstData::HIDEUNOBJ},
        {w->Objects->DebugCB, &TEinstData::DEBUG},
    };
    for (bool value : {true, false}) {
        for (const auto& s : table) EinstData.*s.setting = value;
        w->ShowSettings();
        for (const auto& s : table)
            EXPECT_EQ(s.box->isChecked(), value) << s.box->objectName().toStdString();
        for (const auto& s : table) s.box->click();
        for (const auto& s : table)
            EXPECT_EQ(EinstData.*s.setting, !value) << s.box->objectName().toStdString();
    }
    EXPECT_FALSE(w->Allgemein->AutoSJKorrCB->isHidden());
    EXPECT_TRUE(w->Allgemein->SoundCB->isHidden());
}

TEST_F(Settings, MainWindowOnTopFollowsTheSwitchAtOnce) {
    MainF->show();
    w->Allgemein->MainVorneCB->setChecked(false);
    EXPECT_FALSE(MainF->windowFlags() & Qt::WindowStaysOnTopHint);
    w->Allgemein->MainVorneCB->setChecked(true);
    EXPECT_TRUE(MainF->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(Settings, APlaceGivesTheSameCoordinatesAndSunTimesUnderAnyLocale) {
    writeFile(dir + "/GEOPOS.DAT",
              "Berlin;13,4;52,5\r\nBonn;7.125;50.733\r\nBonndorf;8.3;47.8\r\n");
    QList<std::pair<QString, QString>> times;
    for (const char* locale : {"de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        AstroData = TAstroData{};
        AstroData.PLZ = "Bonn";
        w->ShowSettings();
        EXPECT_FALSE(w->Allgemein->PLZBox->isHidden());
        EXPECT_TRUE(w->Allgemein->CountryCB->isHidden());
        // The stored name selects the first place beginning with it; the coordinates stay.
        EXPECT_EQ(PlaceNameOf(w->Allgemein->PLZBox->currentText()), "Bonn");
        EXPECT_EQ(AstroData.GeoLangDeg, 10.5);
        w->Allgemein->PLZBox->setCurrentIndex(2);
        w->Allgemein->PLZBox->activated(2);
        EXPECT_EQ(AstroData.PLZ, "Bonndorf");
        w->Allgemein->PLZBox->setCurrentIndex(1);
        w->Allgemein->PLZBox->activated(1);
        EXPECT_EQ(AstroData.GeoLangDeg, 7.125);
        EXPECT_EQ(AstroData.GeoBreitDeg, 50.733);
        EXPECT_EQ(w->Allgemein->GeoLLb->text(), "7,125");
        const TDateTime day = EncodeDate(2024, 6, 21);
        times << std::make_pair(TimeToStr(SunTimes(kSunrise, day)), TimeToStr(SunTimes(2, day)));
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(times[0], times[1]);
    TSunPlace bonn;
    bonn.Longitude = 7.125;
    bonn.Latitude = 50.733;
    EXPECT_EQ(times[0].first, TimeToStr(SunTimes(kSunrise, EncodeDate(2024, 6, 21), bonn)));
}

// A place chosen from the list shows the same coordinates after a save and a load, not the
// tenths of a degree the settings file has always held.
TEST_F(Settings, AChosenPlaceKeepsItsCoordinatesAfterASaveAndALoad) {
    writeFile(dir + "/GEOPOS.DAT", "Berlin;13,4;52,5\r\nFreising;11,57549;48,13743\r\n");
    show();
    w->Allgemein->PLZBox->setCurrentIndex(1);
    w->Allgemein->PLZBox->activated(1);
    EXPECT_EQ(w->Allgemein->GeoLLb->text(), "11,57549");
    EXPECT_EQ(w->Allgemein->GeoBLb->text(), "48,13743");
    w->CloseBtn->click();
    ASSERT_TRUE(SaveSettings());
    AstroData = TAstroData{};
    LoadSettings();
    show();
    EXPECT_EQ(PlaceNameOf(w->Allgemein->PLZBox->currentText()), "Freising");
    EXPECT_EQ(w->Allgemein->GeoLLb->text(), "11,57549");
    EXPECT_EQ(w->Allgemein->GeoBLb->text(), "48,13743");
    w->CloseBtn->click();
}

TEST_F(Settings, BadPlaceLinesAndFilesGiveTheirMessagesAndChangeNothing) {
    writeFile(dir + "/GEOPOS.DAT", "Gut;7.1;50.7\nKaputt;7.1;xx\n");
    w->ShowSettings();
    w->Allgemein->PLZBox->setCurrentIndex(1);
    w->Allgemein->PLZBox->activated(1);
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList({"Error reading GEO-Data line " + PlaceItem("Kaputt;7.1;xx")}));
    EXPECT_EQ(AstroData.GeoLangDeg, 10.5);
    EXPECT_EQ(AstroData.GeoBreitDeg, 51.5);
    // A place beyond the earth is refused the same way, and its file is logged once however
    // often the list is filled; the place stays what it was across a save and a load.
    TestPort().Reset();
    ClearMessages();
    writeFile(dir + "/GEOPOS.DAT", "Gut;7.1;50.7\nIrgendwo;1e300;50\nPol;10;90,5\n");
    for (int shown = 0; shown < 2; ++shown) {
        w->ShowSettings();
        for (int i : {1, 2}) {
            w->Allgemein->PLZBox->setCurrentIndex(i);
            w->Allgemein->PLZBox->activated(i);
        }
    }
    EXPECT_EQ(TestPort().BoxTexts().size(), 4);
    EXPECT_EQ(TestPort().BoxTexts().value(0),
              "Error reading GEO-Data line " + PlaceItem("Irgendwo;1e300;50"));
    EXPECT_EQ(AstroData.GeoLangDeg, 10.5);
    EXPECT_EQ(AstroData.GeoBreitDeg, 51.5);
    EXPECT_EQ(MessageLines()
                  .filter("Ortsdatei " + dir +
                          "/GEOPOS.DAT: 2 Zeile(n) ohne gültige "
                          "Koordinaten werden nicht übernommen, die erste ist Zeile 2: "
                          "Irgendwo;1e300;50")
                  .size(),
              1);
    ASSERT_TRUE(SaveSettings());
    AstroData = TAstroData{};
    AstroData.GeoLangDeg = 0;
    LoadSettings();
    EXPECT_EQ(AstroData.GeoLangDeg, 10.5);
    EXPECT_EQ(AstroData.GeoBreitDeg, 51.5);
    // A single place shows no list.
    writeFile(dir + "/GEOPOS.DAT", "Allein;7.1;50.7\n");
    w->ShowSettings();
    EXPECT_TRUE(w->Allgemein->PLZBox->isHidden());
    // A place file that cannot be read.
    QFile::remove(dir + "/GEOPOS.DAT");
    QDir().mkpath(dir + "/GEOPOS.DAT");
    TestPort().Reset();
    w->ShowSettings();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({"Datei " + dir + "/GEOPOS.DAT nicht gefunden"}));
    QDir(dir + "/GEOPOS.DAT").removeRecursively();
}

TEST_F(Settings, ChoosingACountryCopiesItsPlaceFileIntoTheUserFolder) {
    QFile::remove(UserPlaceFolder() + kPlaceFileName);
    // No country file: the two built-in countries.
    w->ShowSettings();
    EXPECT_FALSE(w->Allgemein->CountryCB->isHidden());
    EXPECT_TRUE(w->Allgemein->PLZBox->isHidden());
    EXPECT_EQ(w->Allgemein->CountryCB->count(), 2);
    writeFile(dir + "/COUNTRIES.DAT", "Deutschland   ;DE\nNirgendland   ;../X\nFehlland  ;FL\n");
    writeFile(dir + "/GEOPOSDE.DAT", "Bonn;7.125;50.733\nBerlin;13.4;52.5\n");
    w->ShowSettings();
    ASSERT_EQ(w->Allgemein->CountryCB->count(), 3);
    for (int i : {1, 2}) {
        w->Allgemein->CountryCB->setCurrentIndex(i);
        w->Allgemein->CountryCB->activated(i);
    }
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({"Datei GEOPOS../X.DAT nicht gefunden",
                                                  "Datei GEOPOSFL.DAT nicht gefunden"}));
    EXPECT_FALSE(QFile::exists(UserPlaceFolder() + kPlaceFileName));
    w->Allgemein->CountryCB->setCurrentIndex(0);
    w->Allgemein->CountryCB->activated(0);
    EXPECT_TRUE(QFile::exists(UserPlaceFolder() + kPlaceFileName));
    EXPECT_FALSE(QFile::exists(dir + "/GEOPOS.DAT"));
    EXPECT_TRUE(w->Allgemein->CountryCB->isHidden());
    EXPECT_FALSE(w->Allgemein->PLZBox->isHidden());
    EXPECT_EQ(w->Allgemein->PLZBox->count(), 2);
    QFile::remove(UserPlaceFolder() + kPlaceFileName);
}

// The place data that ships beside the program, read through the program's own readers.
struct ShippedCountry {
    const char* code;
    double west, east, south, north;  // the country's bounds in degrees
};
constexpr ShippedCountry kShippedCountries[] = {
    {"DE", 5.8, 15.1, 47.2, 55.1},
    {"AT", 9.5, 17.2, 46.3, 49.1},
};

QStringList shippedLines(const QString& file) {
    QFile f(QStringLiteral(PLACE_DATA_DIR "/") + file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return FromAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TEST_F(Settings, ShippedPlaceFilesHoldOneReadablePlaceALineInsideItsCountry) {
    EXPECT_EQ(shippedLines("COUNTRIES.DAT"), QStringList({"Deutschland                     ;DE",
                                                          "Österreich                      ;AT"}));
    for (const ShippedCountry& c : kShippedCountries) {
        const QStringList lines = shippedLines(QStringLiteral("GEOPOS%1.DAT").arg(c.code));
        ASSERT_GT(lines.size(), 1000) << c.code;
        QSet<QString> names;
        for (const QString& line : lines) {
            const QString item = PlaceItem(line);
            const auto coords = PlaceCoordinates(item);
            ASSERT_TRUE(coords.has_value()) << line.toStdString();
            EXPECT_TRUE(coords->first > c.west && coords->first < c.east &&
                        coords->second > c.south && coords->second < c.north)
                << line.toStdString();
            // A stored place name finds its own line again.
            const QString name = PlaceNameOf(item);
            EXPECT_TRUE(name.size() <= 64 && !name.contains(u'?')) << line.toStdString();
            EXPECT_FALSE(names.contains(name.toLower())) << line.toStdString();
            names.insert(name.toLower());
        }
    }
}

// The country list shows the same names, umlauts and all, whether it comes from the shipped
// country file or, where that cannot be read, from the program's own list.
TEST_F(Settings, TheCountriesReadTheSameWithAndWithoutTheCountryFile) {
    QFile::remove(UserPlaceFolder() + kPlaceFileName);
    for (const bool file : {false, true}) {
        SCOPED_TRACE(file ? "shipped file" : "no file");
        if (file)
            ASSERT_TRUE(QFile::copy(QStringLiteral(PLACE_DATA_DIR "/COUNTRIES.DAT"),
                                    dir + "/COUNTRIES.DAT"));
        w->ShowSettings();
        ASSERT_FALSE(w->Allgemein->CountryCB->isHidden());
        QStringList names, lines;
        for (int i = 0; i < w->Allgemein->CountryCB->count(); ++i) {
            names << w->Allgemein->CountryCB->itemText(i);
            lines << w->Allgemein->CountryCB->itemData(i).toString();
        }
        EXPECT_EQ(names, QStringList({"Deutschland", "Österreich"}));
        EXPECT_EQ(lines, shippedLines("COUNTRIES.DAT"));
    }
}

TEST_F(Settings, ChoosingAShippedCountryFillsThePlacesAndATownSetsTheCoordinates) {
    struct Case {
        int country;
        const char* town;
        double longitude, latitude;
    } cases[] = {
        {0, "München", 11.57549, 48.13743},
        {1, "Wien", 16.37208, 48.20849},
    };
    for (const char* file : {"COUNTRIES.DAT", "GEOPOSDE.DAT", "GEOPOSAT.DAT"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(PLACE_DATA_DIR "/") + file, dir + "/" + file));
    for (const Case& c : cases) {
        QFile::remove(UserPlaceFolder() + kPlaceFileName);
        w->ShowSettings();
        ASSERT_FALSE(w->Allgemein->CountryCB->isHidden());
        EXPECT_EQ(w->Allgemein->CountryCB->itemText(1), "Österreich");
        w->Allgemein->CountryCB->setCurrentIndex(c.country);
        w->Allgemein->CountryCB->activated(c.country);
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
        EXPECT_FALSE(w->Allgemein->PLZBox->isHidden());
        EXPECT_GT(w->Allgemein->PLZBox->count(), 1000);
        int town = -1;
        for (int i = 0; i < w->Allgemein->PLZBox->count() && town < 0; ++i)
            if (PlaceNameOf(w->Allgemein->PLZBox->itemText(i)) == QString::fromUtf8(c.town))
                town = i;
        ASSERT_GE(town, 0) << c.town;
        // The list shows the town's name alone, and opens with a few rows, not the screen's
        // height.
        EXPECT_EQ(w->Allgemein->PLZBox->itemText(town), QString::fromUtf8(c.town));
        w->show();
        w->Allgemein->PLZBox->showPopup();
        const QWidget* popup = w->Allgemein->PLZBox->view()->window();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_LT(popup->height(), 20 * w->Allgemein->PLZBox->height());
        w->Allgemein->PLZBox->hidePopup();
        w->Allgemein->PLZBox->setCurrentIndex(town);
        w->Allgemein->PLZBox->activated(town);
        EXPECT_EQ(AstroData.GeoLangDeg, c.longitude);
        EXPECT_EQ(AstroData.GeoBreitDeg, c.latitude);
        EXPECT_EQ(AstroData.PLZ, QString::fromUtf8(c.town));
    }
    QFile::remove(UserPlaceFolder() + kPlaceFileName);
}

TEST_F(Settings, SunTimeSettingsStoreAllOrNothingAndMarkAHandTypedPlace) {
    writeFile(dir + "/GEOPOS.DAT", "Bonn;7.125;50.733\nBerlin;13.4;52.5\n");
    AstroData.PLZ = "Bonn";
    w->ShowSettings();
    struct Case {
        const char* lon;
        const char* lat;
        int sunsetK;
        bool stored;
        const char* plz;
    } cases[] = {
        {"7,5", "515", 20, false, "Bonn"},  // tenths of a degree: out of range
        {"abc", "50", 20, false, "Bonn"},
        {"10,5", "51,5", 15, true, "Bonn"},  // only the correction changed
        {"7,25", "50,5", 15, true, "Benutzerdefiniert"},
    };
    for (const Case& c : cases) {
        TestPort().Reset();
        const TAstroData before = AstroData;
        onModal([&](QWidget* m) {
            auto* d = qobject_cast<TAstro1F*>(m);
            ASSERT_NE(d, nullptr);
            d->GeoLangEdt->setText(c.lon);
            d->GeoBreitEdt->setText(c.lat);
            d->SunsetK->setValue(c.sunsetK);
            d->SunriseFrueh->SetText("  :  :  ");
            d->SunsetSpaet->SetText("21:30:00");
            d->OKBtn->click();
            if (d->isVisible()) d->CancelBtn->click();
        });
        w->Allgemein->AstroBtnClick();
        if (c.stored) {
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << c.lon;
            EXPECT_EQ(AstroData.SUNSETK, c.sunsetK);
            EXPECT_EQ(AstroData.SUNSETZ2, "21:30:00");
            EXPECT_EQ(AstroData.SUNRISEZ1, "");
        } else {
            EXPECT_EQ(TestPort().BoxTexts(), QStringList({"Zahlenwert oder Format ungültig"}));
            EXPECT_EQ(AstroData.GeoLangDeg, before.GeoLangDeg);
            EXPECT_EQ(AstroData.GeoBreitDeg, before.GeoBreitDeg);
            EXPECT_EQ(AstroData.SUNSETK, before.SUNSETK);
        }
        EXPECT_EQ(AstroData.PLZ, c.plz) << c.lon;
    }
    EXPECT_EQ(w->Allgemein->PLZBox->itemText(0), "Benutzerdefiniert");
    EXPECT_EQ(w->Allgemein->PLZBox->currentIndex(), 0);
    EXPECT_EQ(AstroData.GeoLangDeg, 7.25);
    // Choosing "Benutzerdefiniert" again changes nothing.
    w->Allgemein->PLZBox->activated(0);
    EXPECT_EQ(AstroData.GeoLangDeg, 7.25);
}

// E-mail and directories pages --------------------------------------------------------------------

TEST_F(Settings, MailScheduleShowsAndStoresDaysIntervalAndWindow) {
    MailData.Days = 64;
    MailData.Interv = 0;
    show();
    EXPECT_TRUE(w->Email->SamstagCB->isChecked());
    EXPECT_EQ(w->Email->IntervallSE->value(), 2);  // a stored 0 shows as 2
    w->Email->SamstagCB->setChecked(false);
    w->Email->MontagCB->setChecked(true);
    w->Email->SonntagCB->setChecked(true);
    w->Email->StartZeitEdt->SetText("08:00:00");
    w->Email->EndZeitEdt->SetText("18:30:00");
    w->Email->EmailExit();
    EXPECT_EQ(MailData.Days, 3);
    EXPECT_EQ(MailData.Interv, 2);
    EXPECT_EQ(TimeToStr(MailData.StZt), "08:00:00");
    EXPECT_EQ(TimeToStr(MailData.EndZt), "18:30:00");
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    // An equal window is corrected to end a minute before its start.
    w->Email->EndZeitEdt->SetText("08:00:00");
    w->Email->EmailExit();
    EXPECT_EQ(w->Email->EndZeitEdt->Text(), "07:59:00");
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList({"Ungültiger Zeitraum wurde automatisch berichtigt!"}));
    // Both empty: not corrected.
    TestPort().Reset();
    w->Email->StartZeitEdt->SetText("");
    w->Email->EndZeitEdt->SetText("");
    w->Email->StartZeitEdtExit();
    EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
}

TEST_F(Settings, DirectoriesAreStoredAsTypedAndAnUnwritableDataFolderIsRefused) {
    show();
    w->Verzeichnisse->SysLibBMPEdt->setText(dir + "/bilder");
    w->Verzeichnisse->SysLibDATEdt->setText("");
    w->CloseBtn->click();
    EXPECT_EQ(EinstData.DIRBMP, dir + "/bilder/");
    EXPECT_EQ(BmpDir, dir + "/bilder/");
    EXPECT_EQ(EinstData.DIRDAT, "");
    EXPECT_EQ(DataDir, UserDataFolder() + "SPG/");
    // A file where the data folder should be cannot be written into.
    writeFile(dir + "/datei", "x");
    show();
    w->Verzeichnisse->SysLibDATEdt->setText(dir + "/datei");
    w->Verzeichnisse->StoreDirectories();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList({kFolderNotWritable.arg(dir + "/datei/")}));
    EXPECT_EQ(EinstData.DIRDAT, "");
    EXPECT_EQ(w->Verzeichnisse->SysLibDATEdt->text(), "");
}

TEST_F(Settings, TheMainWindowEntriesReachTheWindow) {
    startUp();
    MainF->Einstellungen1->trigger();
    EXPECT_TRUE(w->isVisible());
    MarkProjectUnchanged();
    answers = {"Haus"};
    MainF->Neu1Click();  // a new project closes it
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
