#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <memory>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/RelObj.h"
#include "model/DeviceModels.h"
#include "model/ListHelpers.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/RainCounters.h"
#include "modules/IRDeviceDef.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"
#include "view/Image.h"

namespace {

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// What the name dialog was offered each time it opened.
struct NameAsked {
    QString caption, prompt, offered;
};

// The module selection's port with the entries a test sets in place of the defaults.
struct TTestModuleSelection : TModuleSelectionPort {
    std::function<void()> fillObjectList, refreshRunView;
    std::function<void(ModuleDialog, QWidget*, const PPSModul&, int32_t)> openModuleDialog;

    void FillObjectList() override {
        if (fillObjectList) fillObjectList();
    }
    void RefreshRunView() override {
        if (refreshRunView) refreshRunView();
    }
    void OpenModuleDialog(ModuleDialog dialog, QWidget* owner, const PPSModul& module,
                          int32_t typeCode) override {
        if (!openModuleDialog)
            return TModuleSelectionPort::OpenModuleDialog(dialog, owner, module, typeCode);
        openModuleDialog(dialog, owner, module, typeCode);
    }
};

class ModulAuswTest : public ModuleFixture {
protected:
    TTestModuleSelection selection;

    void SetUp() override {
        ModuleFixture::SetUp();
        InstallModuleSelectionPort(&selection);
        selection.fillObjectList = [this] { ++objectListFills; };
        ESInfo.FirmwareVersion = 140;
        window = std::make_unique<TModulAuswF>();
        window->show();
    }
    void TearDown() override {
        window.reset();
        InstallModuleSelectionPort(nullptr);
        ModuleFixture::TearDown();
    }

    // The name dialog answers with the texts in order (keeping what it offers for an empty
    // answer); after the last one it is cancelled.
    void answerNames(QStringList answers) {
        TestPort().AnswerText = [this,
                                 answers](const TTextRequest& r) mutable -> std::optional<QString> {
            asked.append({r.caption, r.prompt, r.value});
            if (answers.isEmpty()) return std::nullopt;
            const QString next = answers.takeFirst();
            return next.isNull() ? r.value : next;
        };
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void selectCatalogRow(int row) {
        for (int i = 0; i < window->ModulAuswLB->count(); ++i)
            if (window->ModulAuswLB->item(i)->text() == CatalogEntryText(row))
                window->ModulAuswLB->setCurrentRow(i);
    }
    void selectModule(const QString& name) {
        const auto found = window->Modulbox->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QListWidget* box = window->Modulbox;
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(found.first()).center());
        ASSERT_EQ(box->currentItem(), found.first());
    }

    std::unique_ptr<TModulAuswF> window;
    QList<NameAsked> asked;
    int objectListFills = 0;
};

// At its default size the window shows every entry of both lists whole: the catalogue's model
// names with their descriptions, and module names of the longest length allowed.
TEST_F(ModulAuswTest, ListEntriesAreNotCutAtTheDefaultSize) {
    AddCatalogModule(0, QString("Bewegungsmelder Treppenhaus Süd").leftJustified(32, u'W'));
    window->FillModulbox();
    QApplication::processEvents();
    for (QListWidget* list : {window->ModulAuswLB, window->Modulbox}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_GT(list->count(), 0);
        const QFontMetrics fm(list->font());
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            EXPECT_LE(fm.horizontalAdvance(text) + 4, list->viewport()->width())
                << text.toStdString();
        }
    }
}

// The buttons stand in a column of their own at the right; Tab still reaches them after the
// module description in the order they were always made, and Enter edits the module.
TEST_F(ModulAuswTest, TabReachesTheButtonsAfterTheDescriptionInTheirOrder) {
    const auto nextStop = [](QWidget* w) {
        for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible()) return n;
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* at = window->ShowModulTypMB;
    for (QPushButton* b : {window->EditModulBtn, window->DelModulBtn, window->DelAllModulBtn,
                           window->CloseBtn, window->HelpBtn}) {
        at = nextStop(at);
        EXPECT_EQ(at, b) << b->objectName().toStdString();
    }
    EXPECT_TRUE(window->EditModulBtn->isDefault());
}

TEST_F(ModulAuswTest, TheCatalogueIsListedByFamily) {
    EXPECT_EQ(window->windowTitle(), "Modulauswahl");
    EXPECT_EQ(window->ModulSelCB->count(), 3);
    EXPECT_EQ(window->ModulSelCB->itemText(2), "KWD-Module");
    EXPECT_TRUE(window->BSHBtn->isHidden());
    EXPECT_EQ(BaseTypeList.Count(), 14);  // the window's creation loads the built-in types

    struct Case {
        int filter, count, firstRow, lastRow;
    };
    // "Alle Module" ends with the entry that creates an infrared device.
    for (const Case& c : {Case{1, 34, 0, 33}, Case{2, 7, 34, 40}, Case{0, 44, 0, 42}}) {
        window->ModulSelCB->setCurrentIndex(c.filter);
        const QStringList listed = texts(window->ModulAuswLB);
        EXPECT_EQ(listed.size(), c.count) << c.filter;
        EXPECT_EQ(listed.first(), CatalogEntryText(c.firstRow));
        EXPECT_EQ(listed.value(c.filter == 0 ? c.count - 2 : c.count - 1),
                  CatalogEntryText(c.lastRow));
        if (c.filter == 0) EXPECT_EQ(listed.last(), "IRGeraet - Infrarot-Gerät");
        for (const char* never : {"QX17", "K8055", "LVM7"})
            EXPECT_TRUE(listed.filter(never).isEmpty()) << never;
        EXPECT_EQ(window->ModulAuswLB->currentRow(), 0);
        EXPECT_FALSE(window->SelModImg->Picture().isNull());
    }
    EXPECT_EQ(CatalogEntryText(0), "RZ64 W11 - Schaltsteckdose");

    // A window just made, before it is ever shown, already offers every model.
    window.reset();
    TModulAuswF fresh;
    EXPECT_EQ(fresh.ModulSelCB->currentIndex(), kAllModules);
    EXPECT_EQ(fresh.ModulAuswLB->count(), 44);
    fresh.show();
    EXPECT_EQ(fresh.ModulAuswLB->count(), 44);
}

TEST_F(ModulAuswTest, TakingTheSameRowOverThreeTimesCountsTheProposalUp) {
    answerNames({QString(), QString(), QString()});
    for (int i = 0; i < 3; ++i) click(window->GetModulBtn);

    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].caption, "Eingabe");
    EXPECT_EQ(asked[0].prompt, "Bezeichnung für das Modul");
    EXPECT_EQ(asked[0].offered, "Schaltsteckdose");
    EXPECT_EQ(asked[1].offered, "Schaltsteckdose1");
    EXPECT_EQ(asked[2].offered, "Schaltsteckdose2");
    EXPECT_EQ(texts(window->Modulbox),
              (QStringList{"Schaltsteckdose", "Schaltsteckdose1", "Schaltsteckdose2"}));
    EXPECT_EQ(window->Modulbox->currentItem()->text(), "Schaltsteckdose2");
    EXPECT_EQ(window->ShowModulTypMB->toPlainText(), "RZ64 W11\nSchaltsteckdose");
    EXPECT_FALSE(window->UseModImg->Picture().isNull());
    EXPECT_FALSE(window->UseModImg->Transparent());
    EXPECT_EQ(ObjectList.Keys(),
              (QStringList{"Schaltsteckdose", "Schaltsteckdose1", "Schaltsteckdose2"}));
    EXPECT_EQ(objectListFills, 3);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ModulAuswTest, TheNameIsAskedAgainUntilItIsUsableOrCancelled) {
    AddCatalogModule(0, "Schaltsteckdose");
    window->FillModulbox();
    // A taken name in another case, a blank one, then a name of 40 letters that is cut to 32.
    answerNames({"schaltsteckdose", "   ", QString(40, u'x')});
    click(window->GetModulBtn);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].offered, "Schaltsteckdose1");
    EXPECT_EQ(asked[1].offered, "schaltsteckdose");  // the same text again
    EXPECT_EQ(asked[2].offered, "");                 // an empty field after an empty name
    EXPECT_EQ(boxes(),
              (QStringList{"Dieser Modulname existiert schon", "Kein Modulname eingegeben"}));
    EXPECT_EQ(texts(window->Modulbox), (QStringList{"Schaltsteckdose", QString(32, u'x')}));

    // Cancel creates nothing, but the settings window's object list is refreshed.
    asked.clear();
    answerNames({});
    const int fills = objectListFills;
    click(window->GetModulBtn);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(ModuleList.Count(), 2);
    EXPECT_EQ(objectListFills, fills + 1);
}

// The name of a new module keeps the same rule as a module dialog's name field: a pasted or
// answered name with national characters or a leading digit is refused and asked again.
TEST_F(ModulAuswTest, ANewModulesNameKeepsTheModuleNameRule) {
    answerNames({"Kellerlüfter", "2 Keller", "Keller Nord"});
    click(window->GetModulBtn);
    const QString invalid = QString::fromUtf8(
        "Der Modulname ist ungültig - Es sind nur Buchstaben (ohne Sonderzeichen), Zahlen und "
        "Leerzeichen erlaubt.\nDas erste Zeichen muss ein Buchstabe sein.");
    EXPECT_EQ(boxes(), (QStringList{invalid, invalid}));
    EXPECT_EQ(ModuleList.Keys(), QStringList{"Keller Nord"});
}

TEST_F(ModulAuswTest, UsedModulesAreListedInGermanOrderAlsoWhenOneIsAdded) {
    for (const char* name : {"Zimmer", "Ärger", "bad"}) AddCatalogModule(0, name);
    window->FillModulbox();
    EXPECT_EQ(texts(window->Modulbox), (QStringList{"Ärger", "bad", "Zimmer"}));
    answerNames({"Ofen"});
    click(window->GetModulBtn);
    EXPECT_EQ(texts(window->Modulbox), (QStringList{"Ärger", "bad", "Ofen", "Zimmer"}));
    EXPECT_EQ(window->Modulbox->currentItem()->text(), "Ofen");
}

TEST_F(ModulAuswTest, RefusalsBeforeTheNameIsAsked) {
    answerNames({QString()});
    // All thousand proposals of a base name taken.
    for (int i = 0; i < 1000; ++i) {
        const QString name = i == 0 ? QString("Dimmsteckdose") : QString("Dimmsteckdose%1").arg(i);
        PPSModul m = CreateModule();
        m->MName = name;
        ModuleList.AddObject(name, m);
    }
    window->FillModulbox();
    selectCatalogRow(1);
    click(window->GetModulBtn);
    // No radio address left for an actor.
    for (int h = 0; h < 4; ++h) fillHouseCode(static_cast<uint16_t>(kHouseCode + h));
    selectCatalogRow(0);
    click(window->GetModulBtn);
    // Nothing selected.
    window->ModulAuswLB->setCurrentRow(-1);
    click(window->GetModulBtn);

    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0],
              "Objekt kann nicht angelegt werden, zu viele Bezeichner \"Dimmsteckdose\", bitte "
              "vergeben Sie eigene Namen");
    EXPECT_TRUE(shown[1].startsWith("Keine freie Funkadresse mehr"));
    EXPECT_EQ(shown[2], "Kein Eintrag ausgewählt");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(ModuleList.Count(), 1000);
    EXPECT_TRUE(ObjectList.IsEmpty());
}

TEST_F(ModulAuswTest, WeatherSensorsWarnOnOldInterfacesAndStopAtTwo) {
    answerNames({QString(), QString(), QString()});
    ESInfo.FirmwareVersion = 139;
    selectCatalogRow(42);
    click(window->GetModulBtn);
    EXPECT_EQ(
        boxes(),
        QStringList{"Der Wettersensor wird von der angeschlossenen Hardware nicht unterstützt"});
    EXPECT_EQ(TestPort().Boxes.first().icon, BoxIcon::Warning);
    ESInfo.FirmwareVersion = 140;
    click(window->GetModulBtn);
    click(window->GetModulBtn);
    EXPECT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes().last(), "Mehr als zwei MTX90-Wettersensoren sind nicht zulässig");
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(texts(window->Modulbox), (QStringList{"MTX90", "MTX901"}));
    EXPECT_EQ(ObjectList.Count(), 16);

    // Both deleted at once: a new one can come again.
    answerBoxes({IdYes});
    click(window->DelAllModulBtn);
    asked.clear();
    answerNames({QString()});
    click(window->GetModulBtn);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(texts(window->Modulbox), QStringList{"MTX90"});
}

// A project whose switch actor is placed on a view, timed, simulated and traced, beside a
// shutter that a macro moves.
class ModuleDeletionTest : public ModulAuswTest {
protected:
    void SetUp() override {
        ModulAuswTest::SetUp();
        AddCatalogModule(0, "Licht Flur");
        AddCatalogModule(29, "Rollo");
        auto view = std::make_shared<TViewInfo>();
        view->Name = "Erdgeschoss";
        ViewList.AddObject(view->Name, view);
        object("Licht_Flur").Plan.append(TPlan{"Erdgeschoss", 10, 20, 32, 32});
        MakroTimeList.Add("Täglich;06:30:00;Licht_Flur");
        AnwSimList.Add("1;08:00;09:00;Licht_Flur;");
        DebugEntries << "Licht_Flur";
        TPSObj& scene = *CreateObject("Szene");
        scene.Pgm << "-** Licht_Flur bleibt hier aus"
                  << "-Anzeige:=\"Licht_Flur\""
                  << "-&Rollo runterfahren";
        window->FillModulbox();
        MarkProjectUnchanged();
    }
    // The saved project's lines outside the macro text.
    static QStringList savedLines() {
        QStringList out;
        for (const QByteArray& line : BuildProjectBytes(0).split('\n'))
            if (!line.startsWith(" *Pgm=")) out << QString::fromLatin1(line.trimmed());
        return out;
    }
};

TEST_F(ModuleDeletionTest, DeletingAModuleLeavesNothingThatNamesItsObjects) {
    ASSERT_FALSE(savedLines().filter("Licht_Flur").isEmpty());
    ASSERT_EQ(savedLines().filter("@Plan").size(), 1);
    selectModule("Licht Flur");
    answerBoxes({IdYes});
    click(window->DelModulBtn);
    // Comments and quoted text are no references: the module went after the one question.
    EXPECT_EQ(boxes(), QStringList{"Soll das Modul wirklich gelöscht werden?"});
    EXPECT_EQ(texts(window->Modulbox), QStringList{"Rollo"});
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_EQ(objectListFills, 1);
    const QStringList saved = savedLines();
    EXPECT_TRUE(saved.filter("Licht_Flur").isEmpty()) << saved.join('|').toStdString();
    EXPECT_TRUE(saved.filter("@Plan").isEmpty());  // its placement went with it
    expectNoDanglingHandles();

    // The saved project loads back to the same lists.
    QTemporaryDir dir;
    ASSERT_TRUE(SaveProject(dir.filePath("Haus.SPG")));
    ResetProject();
    ASSERT_TRUE(LoadProject(dir.filePath("Haus.SPG")));
    EXPECT_EQ(ObjectList.Keys(), (QStringList{"Rollo", "Szene"}));
    EXPECT_EQ(DeviceList.Keys(), QStringList{"Rollo"});
    EXPECT_TRUE(MakroTimeList.IsEmpty() && AnwSimList.IsEmpty() && DebugEntries.isEmpty());
    expectNoDanglingHandles();
}

// What the reference list showed when the module selection opened it.
struct ReferenceListSeen {
    QString caption, heading;
    QStringList lines;
};

// Answers the next reference list: a plain OK, or a double click on its heading (the user insists
// on deleting). Any other modal window is closed, so that a wrong window cannot hang the test.
void answerReferenceList(bool insist, ReferenceListSeen& seen) {
    QTimer::singleShot(0, [insist, &seen] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* refs = qobject_cast<TRelObjF*>(modal);
        if (!refs) {
            if (modal) modal->close();
            return;
        }
        seen = {refs->windowTitle(), refs->HeadLab->text(), texts(refs->RelObjLB)};
        if (insist)
            QTest::mouseDClick(refs->HeadLab, Qt::LeftButton);
        else
            refs->BitBtn1->click();
    });
}

TEST_F(ModuleDeletionTest, ANameThatFirstAppearsInsideALongerWordStillKeepsTheModule) {
    ObjectList.Objects(ObjectList.IndexOf("Szene"))->Pgm = {"-Licht_Flurlampe:=1; Licht_Flur:=0"};
    selectModule("Licht Flur");
    ReferenceListSeen seen;
    answerReferenceList(false, seen);
    click(window->DelModulBtn);
    EXPECT_EQ(seen.lines, QStringList{"Szene  :  Licht_Flurlampe:=1; Licht_Flur:=0"});
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_GE(ModuleList.IndexOf("Licht Flur"), 0);
    EXPECT_FALSE(ProjectIsChanged());  // kept: nothing to save
}

TEST_F(ModuleDeletionTest, ADeletionDeclinedLeavesNothingToSave) {
    selectModule("Licht Flur");
    answerBoxes({IdNo});
    click(window->DelModulBtn);
    EXPECT_EQ(boxes(), QStringList{"Soll das Modul wirklich gelöscht werden?"});
    EXPECT_GE(ModuleList.IndexOf("Licht Flur"), 0);
    EXPECT_FALSE(ProjectIsChanged());
}

TEST_F(ModuleDeletionTest, AModuleAMacroUsesStaysUnlessTheUserInsists) {
    selectModule("Rollo");
    ReferenceListSeen seen;
    answerReferenceList(false, seen);
    click(window->DelModulBtn);
    EXPECT_EQ(seen.caption, "Das Modul wird verwendet und kann nicht gelöscht werden");
    EXPECT_EQ(seen.heading, "Rollo  wird in folgenden Makros verwendet:");
    EXPECT_EQ(seen.lines, QStringList{"Szene  :  Rollo runterfahren"});
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_GE(ModuleList.IndexOf("Rollo"), 0);
    EXPECT_EQ(objectListFills, 1);

    // A double click on the list's heading deletes in spite of the references.
    ReferenceListSeen insisted;
    answerReferenceList(true, insisted);
    answerBoxes({IdYes});
    click(window->DelModulBtn);
    EXPECT_EQ(insisted.lines, seen.lines);
    EXPECT_EQ(boxes(), QStringList{"Soll das Modul wirklich gelöscht werden?"});
    EXPECT_LT(ModuleList.IndexOf("Rollo"), 0);
    expectNoDanglingHandles();
}

TEST_F(ModuleDeletionTest, DeletingAllModulesAsksOnceAndIgnoresReferences) {
    answerBoxes({IdNo});
    click(window->DelAllModulBtn);
    EXPECT_EQ(ModuleList.Count(), 2);
    EXPECT_FALSE(ProjectIsChanged());

    answerBoxes({IdYes});
    click(window->DelAllModulBtn);
    EXPECT_EQ(boxes(),
              QStringList{"Es sollen alle Module gelöscht werden, wollen Sie fortfahren?"});
    EXPECT_TRUE(ModuleList.IsEmpty() && DeviceList.IsEmpty());
    EXPECT_EQ(ObjectList.Keys(), QStringList{"Szene"});
    EXPECT_EQ(window->Modulbox->count(), 0);
    EXPECT_TRUE(window->UseModImg->Picture().isNull());
    EXPECT_TRUE(ProjectIsChanged());  // or the deletion would not be saved
    EXPECT_TRUE(MakroTimeList.IsEmpty() && AnwSimList.IsEmpty() && DebugEntries.isEmpty());
    expectNoDanglingHandles();
}

TEST_F(ModulAuswTest, DeletingSelectsTheNeighbourBefore) {
    for (const char* name : {"Anna", "Berta", "Clara", "Doris"}) AddCatalogModule(0, name);
    window->FillModulbox();
    struct Step {
        const char* deleted;
        const char* selectedAfter;
    };
    for (const Step& s : {Step{"Anna", "Berta"}, Step{"Doris", "Clara"}, Step{"Clara", "Berta"}}) {
        selectModule(s.deleted);
        click(window->DelModulBtn);
        ASSERT_NE(window->Modulbox->currentItem(), nullptr);
        EXPECT_EQ(window->Modulbox->currentItem()->text(), s.selectedAfter) << s.deleted;
        EXPECT_EQ(window->ShowModulTypMB->toPlainText(), "RZ64 W11\nSchaltsteckdose");
    }
    // "No" keeps the module; the handler ends there.
    answerBoxes({IdNo});
    const int fills = objectListFills;
    click(window->DelModulBtn);
    EXPECT_EQ(texts(window->Modulbox), QStringList{"Berta"});
    EXPECT_EQ(objectListFills, fills);
    // The last one: the picture goes too.
    answerBoxes({});
    click(window->DelModulBtn);
    EXPECT_EQ(window->Modulbox->count(), 0);
    EXPECT_TRUE(window->UseModImg->Picture().isNull());
    EXPECT_TRUE(ObjectList.IsEmpty());
    // Nothing left to delete or open.
    click(window->DelModulBtn);
    click(window->EditModulBtn);
    EXPECT_EQ(boxes(), (QStringList{"Soll das Modul wirklich gelöscht werden?",
                                    "Kein Eintrag ausgewählt", "Kein Eintrag ausgewählt"}));
}

TEST_F(ModulAuswTest, ModulesOpenInTheDialogOfTheirFamily) {
    struct Case {
        int32_t code;
        ModuleDialog dialog;
    };
    const Case cases[] = {
        {200, ModuleDialog::None},
        {201, ModuleDialog::Actor},
        {301, ModuleDialog::Actor},
        {302, ModuleDialog::None},
        {711, ModuleDialog::Actor},
        {401, ModuleDialog::Sender},
        {439, ModuleDialog::Sender},
        {440, ModuleDialog::None},
        {552, ModuleDialog::AnalogSensor},
        {801, ModuleDialog::AnalogSensor},
        {553, ModuleDialog::AlarmSensor},
        {557, ModuleDialog::AlarmSensor},
        {565, ModuleDialog::ResidualCurrent},
        {707, ModuleDialog::WeatherSensor},
        {1071, ModuleDialog::K8055},
        {30001, ModuleDialog::Infrared},
        {31001, ModuleDialog::None},
    };
    for (const Case& c : cases) EXPECT_EQ(DialogForModuleType(c.code), c.dialog) << c.code;

    // The sensor families open their own dialogs (the first also by a double click), and the
    // status line stays quiet.
    struct Opened {
        int32_t code;
        const char* name;
        const char* form;
    };
    const Opened sensors[] = {
        {551, "Wand", "AnalogSensorF"},
        {553, "Tuer", "Bin2SensorF"},
        {565, "Trenner", "KWDFITF"},
        {707, "Wetter", "MTX90ModulF"},
    };
    QStringList opened;
    const auto record = [&opened](QDialog& d) {
        opened << d.objectName();
        d.reject();
    };
    for (const Opened& c : sensors) AddCatalogModule(FindModuleRow(c.code), c.name);
    window->FillModulbox();
    selectModule("Wand");
    OnModal<QDialog>(record);
    QListWidget* box = window->Modulbox;
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {},
                       box->visualItemRect(box->currentItem()).center());
    EXPECT_EQ(opened, QStringList{"AnalogSensorF"});
    for (const Opened& c : sensors) {
        opened.clear();
        selectModule(c.name);
        OnModal<QDialog>(record);
        click(window->EditModulBtn);
        EXPECT_EQ(opened, QStringList{c.form}) << c.code;
    }
    EXPECT_TRUE(TestPort().StatusTexts.isEmpty());
}

TEST_F(ModulAuswTest, AfterADialogTheListsFollowTheNewNames) {
    const PPSModul module = AddCatalogModule(0, "Licht");
    window->FillModulbox();
    QList<ModuleDialog> opened;
    selection.openModuleDialog = [&](ModuleDialog dialog, QWidget* owner, const PPSModul& m,
                                     int32_t typeCode) {
        EXPECT_EQ(owner, window.get());
        EXPECT_EQ(typeCode, 201);
        opened << dialog;
        // What an actor dialog does with its name fields.
        EXPECT_TRUE(StoreModuleName(*m, "Flurlicht"));
        TDevice& d = *m->Devices[0];
        d.ObjHandle->ObjName = "Flur";
        d.DNam = "Flur";
    };
    click(window->EditModulBtn);
    EXPECT_EQ(opened, QList<ModuleDialog>{ModuleDialog::Actor});
    EXPECT_TRUE(TestPort().StatusTexts.isEmpty());
    EXPECT_EQ(texts(window->Modulbox), QStringList{"Flurlicht"});
    EXPECT_EQ(window->Modulbox->currentItem()->text(), "Flurlicht");
    EXPECT_EQ(ModuleList.Keys(), QStringList{"Flurlicht"});
    EXPECT_EQ(ObjectList.Keys(), QStringList{"Flur"});
    EXPECT_EQ(DeviceList.Keys(), QStringList{"Flur"});
    EXPECT_TRUE(module.Alive());

    // A dialog's name field cannot give a module another module's name, nor none.
    AddCatalogModule(0, "Bad");
    EXPECT_FALSE(StoreModuleName(*module, "BAD"));
    EXPECT_FALSE(StoreModuleName(*module, "  "));
    EXPECT_TRUE(StoreModuleName(*module, "flurLICHT"));
    EXPECT_EQ(module->MName, "flurLICHT");
    EXPECT_EQ(boxes(),
              (QStringList{"Dieser Modulname existiert schon", "Kein Modulname eingegeben"}));
}

TEST_F(ModulAuswTest, AModuleWithoutCatalogueRowOrWithAnApplianceRow) {
    struct Case {
        int32_t mid;
        const char* model;
        const char* picture;
        const char* summary;
        bool editable, pictureShown;
    };
    const Case cases[] = {
        {31001, "Klimagerät", "U_BSHAIRCON", "Klimagerät\nserve@home Klimagerät", false, true},
        {4711, "Eigenbau", "U_RZ64W11", "Eigenbau", true, false},
        {201, "RZ64 W11", "U_GIBTESNICHT", "RZ64 W11\nSchaltsteckdose", true, false},
    };
    for (const Case& c : cases) {
        ClearProject();
        PPSModul m = CreateModule();
        m->MName = "Modul";
        m->MID = c.mid;
        m->MTyp = c.model;
        m->MResNam = c.picture;
        ModuleList.AddObject("Modul", m);
        window->FillModulbox();
        window->Modulbox->setCurrentRow(-1);
        window->ModulBoxClick();  // selects the first entry itself
        EXPECT_EQ(window->ShowModulTypMB->toPlainText(), c.summary) << c.mid;
        EXPECT_EQ(window->EditModulBtn->isEnabled(), c.editable) << c.mid;
        EXPECT_EQ(window->UseModImg->Picture().isNull(), !c.pictureShown) << c.mid;
    }
}

TEST_F(ModulAuswTest, DuringARunModulesCanBeOpenedButNotAddedOrDeleted) {
    ExecRunning = true;
    window->FormActivate();
    EXPECT_FALSE(window->GetModulBtn->isEnabled());
    EXPECT_FALSE(window->DelModulBtn->isEnabled());
    EXPECT_FALSE(window->DelAllModulBtn->isEnabled());
    EXPECT_TRUE(window->EditModulBtn->isEnabled());
    ExecRunning = false;
    window->FormActivate();
    EXPECT_TRUE(window->GetModulBtn->isEnabled() && window->DelModulBtn->isEnabled());
}

TEST_F(ModulAuswTest, TheEntryPointShowsTheOneWindowAndKeepsAProject) {
    window.reset();
    AddCatalogModule(0, "Vorhanden");
    int refreshes = 0;
    selection.refreshRunView = [&refreshes] { ++refreshes; };
    // Made by its owner after the project is there.
    TModulAuswF* const made = ModulAuswF = new TModulAuswF;
    ShowModuleSelection(QPoint(40, 50));
    ASSERT_NE(ModulAuswF, nullptr);
    EXPECT_TRUE(ModulAuswF->isVisible());
    EXPECT_EQ(ModulAuswF->pos(), QPoint(40, 50));
    EXPECT_EQ(texts(ModulAuswF->Modulbox), QStringList{"Vorhanden"});  // made late: kept
    EXPECT_EQ(ModulAuswF, made);
    QTest::mouseClick(ModulAuswF->CloseBtn, Qt::LeftButton);
    EXPECT_FALSE(ModulAuswF->isVisible());
    EXPECT_EQ(refreshes, 1);
    delete ModulAuswF;
    EXPECT_EQ(ModulAuswF, nullptr);
}

TEST_F(ModulAuswTest, AModuleMadeWhileTheWindowIsOpenIsNeitherProposedNorLost) {
    // An automation request adds modules while the window stays active: the list has not been
    // refilled, yet the proposal and the name check must see them, and the list shows them after
    // the next take-over.
    AddCatalogModule(0, "Schaltsteckdose");
    AddCatalogModule(0, "Keller");
    ASSERT_EQ(window->Modulbox->count(), 0);
    answerNames({QString(), "KELLER", "Garage"});
    click(window->GetModulBtn);
    click(window->GetModulBtn);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].offered, "Schaltsteckdose1");
    EXPECT_EQ(boxes(), QStringList{"Dieser Modulname existiert schon"});
    EXPECT_EQ(texts(window->Modulbox),
              (QStringList{"Garage", "Keller", "Schaltsteckdose", "Schaltsteckdose1"}));
    QStringList names = ModuleList.Keys();
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, texts(window->Modulbox));

    // One module gone and one come behind the window's back: the list follows both.
    DeleteModule("Keller");
    AddCatalogModule(0, "Dachboden");
    answerNames({"Flur"});
    click(window->GetModulBtn);
    EXPECT_EQ(texts(window->Modulbox),
              (QStringList{"Dachboden", "Flur", "Garage", "Schaltsteckdose", "Schaltsteckdose1"}));
}

TEST_F(ModulAuswTest, WeatherSensorsDeletedOneByOneFreeTheirSlots) {
    answerNames({"Garten", "Dach"});
    selectCatalogRow(42);
    click(window->GetModulBtn);
    click(window->GetModulBtn);
    ASSERT_EQ(ModuleList.Count(), 2);
    // The first one goes; its slot is free again, the other keeps its own.
    answerBoxes({IdYes});
    selectModule("Garten");
    click(window->DelModulBtn);
    EXPECT_FALSE(RainRecords[1].lock());
    ASSERT_TRUE(RainRecords[0].lock());
    EXPECT_EQ(RainRecords[0].lock()->ObjDay->ObjName, "Dach_RegenLTag");

    answerNames({"Neu"});
    selectCatalogRow(42);
    click(window->GetModulBtn);
    EXPECT_EQ(object("Neu_Temp").DevHandle->DAdr.Bytes[3], 2);
    EXPECT_EQ(object("Dach_Temp").DevHandle->DAdr.Bytes[3], 1);
    QTemporaryDir dir;
    ASSERT_TRUE(SaveProject(dir.filePath("Wetter.SPG")));
    ResetProject();
    ASSERT_TRUE(LoadProject(dir.filePath("Wetter.SPG")));
    ASSERT_TRUE(RainRecords[0].lock() && RainRecords[1].lock());
    EXPECT_EQ(RainRecords[0].lock()->ObjDay->ObjName, "Dach_RegenLTag");
    EXPECT_EQ(RainRecords[1].lock()->ObjDay->ObjName, "Neu_RegenLTag");
    expectNoDanglingHandles();
}

TEST_F(ModulAuswTest, DeletingOneOfTwoModulesOfTheSameNameFreesTheChosenOne) {
    // A project file may hold two modules whose names differ only in letter case.
    const PPSModul first = AddCatalogModule(0, "Licht");
    const PPSModul second = AddCatalogModule(29, "Rollo");
    second->MName = "LICHT";
    RekeyModuleList();
    window->FillModulbox();
    ASSERT_EQ(texts(window->Modulbox), (QStringList{"Licht", "LICHT"}));
    window->Modulbox->setCurrentRow(1);
    answerBoxes({IdYes});
    click(window->DelModulBtn);
    EXPECT_TRUE(first.Alive());
    EXPECT_FALSE(second.Alive());
    EXPECT_EQ(ObjectList.Keys(), QStringList{"Licht"});
    EXPECT_EQ(texts(window->Modulbox), QStringList{"Licht"});
    expectNoDanglingHandles();
}

TEST_F(ModulAuswTest, EveryOfferedRowShowsItsPictureAndBecomesAModule) {
    answerNames({});
    for (int row : CatalogRows(kAllModules)) {
        SCOPED_TRACE(row);
        selectCatalogRow(row);
        ASSERT_EQ(window->ModulAuswLB->currentItem()->text(), CatalogEntryText(row));
        EXPECT_FALSE(window->SelModImg->Picture().isNull());
        EXPECT_TRUE(window->SelModImg->Transparent());
    }
    int objects = 0;
    for (int row : CatalogRows(kAllModules)) {
        SCOPED_TRACE(row);
        const TModuleRec& rec = ModuleTable[row];
        const auto name = ProposeModuleName(rec.InternalName, ModuleList.Keys());
        ASSERT_TRUE(name);
        const PPSModul m = AddCatalogModule(row, *name);
        ASSERT_TRUE(m.Alive());
        const int channels = IsWeatherSensor(rec.TypeCode) ? 8 : rec.Channels;
        ASSERT_EQ(m->Devices.size(), channels);
        objects += channels;
        for (const PDevice& d : m->Devices) {
            EXPECT_EQ(d->DID, rec.TypeCode);
            EXPECT_FALSE(d->ObjHandle->Typ.isEmpty());
            EXPECT_FALSE(d->ObjHandle->OTypInfo.isEmpty());
            EXPECT_NE(d->ObjHandle->Typ, "Makro");
        }
    }
    EXPECT_EQ(ObjectList.Count(), objects);
    EXPECT_TRUE(boxes().isEmpty());
    expectNoDanglingHandles();
}

TEST_F(ModulAuswTest, OddModulesFromAFileCanBeShownOpenedAndDeleted) {
    // What a hand-edited or half-written project may leave: no name, an unknown type, a catalogue
    // row out of range, a device list with a freed device and a nil handle, a device without
    // object.
    const PPSModul lost = AddCatalogModule(0, "Verloren");
    const PDevice freed = lost->Devices[0];
    PPSModul odd = CreateModule();
    odd->MName = "";
    odd->MID = -5;
    odd->MTabIdx = 999;
    odd->MResNam = "../../etc/passwd";
    odd->Devices << freed << PDevice() << CreateDevice();
    ModuleList.AddObject("", odd);
    DeleteModule("Verloren");
    ASSERT_FALSE(freed.Alive());
    window->FillModulbox();
    ASSERT_EQ(window->Modulbox->count(), 1);
    window->Modulbox->setCurrentRow(0);
    EXPECT_EQ(window->ShowModulTypMB->toPlainText(), "");
    EXPECT_TRUE(window->UseModImg->Picture().isNull());
    click(window->EditModulBtn);
    answerBoxes({IdYes});
    click(window->DelModulBtn);
    EXPECT_TRUE(ModuleList.IsEmpty());
    EXPECT_EQ(window->Modulbox->count(), 0);
    expectNoDanglingHandles();
}

}  // namespace

namespace {

// "Bearbeiten" opens the dialog of the module's family; the infrared entry of the catalogue opens
// the creation of an infrared device, whose module then stands selected in the list.
TEST_F(ModulAuswTest, TheInfraredEntryCreatesADeviceAndEditOpensTheFamilysDialog) {
    window->ModulSelCB->setCurrentIndex(kAllModules);
    window->ModulAuswLB->setCurrentRow(window->ModulAuswLB->count() - 1);
    OnModal<TIRDeviceDefF>([](TIRDeviceDefF& d) { d.CreateDeviceBtn->click(); });
    click(window->GetModulBtn);
    ASSERT_EQ(texts(window->Modulbox), QStringList{"IRGeraet"});
    EXPECT_EQ(window->Modulbox->currentItem()->text(), "IRGeraet");
    EXPECT_GE(objectListFills, 1);

    QString opened;
    OnModal<QDialog>([&opened](QDialog& d) {
        opened = d.objectName();
        d.reject();
    });
    click(window->EditModulBtn);
    EXPECT_EQ(opened, "IRModulF");

    PPSModul board = CreateModule();
    board->MName = "Karte";
    board->MID = 1071;
    ModuleList.AddObject("Karte", board);
    window->FillModulbox();
    selectModule("Karte");
    OnModal<QDialog>([&opened](QDialog& d) {
        opened = d.objectName();
        d.reject();
    });
    click(window->EditModulBtn);
    EXPECT_EQ(opened, "K8055F");
}

}  // namespace

// The right-hand side shows only modules of the project: after a new or another project, after
// deleting every module, and when the window is shown again, the picture and the type lines of a
// module that is gone are gone too.
TEST_F(ModulAuswTest, NoModuleOfAnEarlierProjectStaysInThePreview) {
    struct Case {
        const char* name;
        std::function<void()> replace;  // what leaves the selected module behind
    };
    const Case cases[] = {
        {"new project, window shown again",
         [this] {
             window->hide();
             ResetProject();
             window->show();
         }},
        {"another project opened",
         [this] {
             ResetProject();
             AddCatalogModule(FindModuleRow(402), QStringLiteral("Taster"));
             window->FillModulbox();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProject();
        AddCatalogModule(FindModuleRow(201), QStringLiteral("Steckdose"));
        window->FillModulbox();
        selectModule(QStringLiteral("Steckdose"));
        ASSERT_FALSE(window->UseModImg->Picture().isNull());
        ASSERT_FALSE(window->ShowModulTypMB->toPlainText().isEmpty());
        c.replace();
        QApplication::processEvents();
        EXPECT_EQ(window->Modulbox->currentItem(), nullptr);
        EXPECT_TRUE(window->UseModImg->Picture().isNull());
        EXPECT_TRUE(window->ShowModulTypMB->toPlainText().isEmpty())
            << window->ShowModulTypMB->toPlainText().toStdString();
    }
}

// The window's foot, the box with a module's type and description, shows both lines whole in the
// window's font, also a larger one.
TEST_F(ModulAuswTest, TheModuleDescriptionShowsBothLinesWhole) {
    const QFont before = QApplication::font();
    for (int points : {before.pointSize(), 16}) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        TModulAuswF f;
        f.show();
        f.ShowModulTypMB->setPlainText(QStringLiteral("RZ64 W11\nSchaltsteckdose"));
        QApplication::processEvents();
        QTextCursor end = f.ShowModulTypMB->textCursor();
        end.movePosition(QTextCursor::End);
        EXPECT_LE(f.ShowModulTypMB->cursorRect(end).bottom(),
                  f.ShowModulTypMB->viewport()->height());
        QApplication::setFont(before);
    }
}
