// The actor module dialog: its type table, load and store of each kind of actor, the shutter run
// times, the channel picture panel, and "Einstellen" against the converter simulator.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <vector>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/ObjDef.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/ListHelpers.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"
#include "view/ClockInpE.h"
#include "view/ExtCtrlObj.h"
#include "view/ExtInpEdt.h"
#include "view/RadioGroup.h"
#include "view/ZBKSpezInp.h"

namespace {

TEST(ActorTypes, EachFamilyGetsItsValueListAndParts) {
    struct Case {
        int32_t code;
        QString heading;
        QString first, last;
        int values;
        bool channels, timerTable, three, shutter, alarm;
    };
    const Case cases[] = {
        {201, "ein/aus", "aus", "an", 2, false, true, false, false, false},
        {205, "ein/aus", "aus", "an", 2, true, true, false, false, false},
        {218, "", "", "", 0, true, false, false, false, false},
        {221, "Wert", "aus", "an", 18, false, true, false, false, false},
        {251, "Wert", " öffnen", " schliessen", 2, false, true, true, true, false},
        {301, "Wert", "OFF", "ON", 51, false, true, true, false, false},
        {711, "", "", "", 0, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const TActorTypeSetup s = ActorTypeSetup(c.code);
        EXPECT_EQ(s.ValueHeading, c.heading) << c.code;
        EXPECT_EQ(s.Values.size(), c.values) << c.code;
        if (c.values) {
            EXPECT_EQ(s.Values.first(), c.first) << c.code;
            EXPECT_EQ(s.Values.last(), c.last) << c.code;
        }
        EXPECT_EQ(s.Channels, c.channels) << c.code;
        EXPECT_EQ(s.TimerTable, c.timerTable) << c.code;
        EXPECT_EQ(s.ThreeColumns, c.three) << c.code;
        EXPECT_EQ(s.ShutterTimes, c.shutter) << c.code;
        EXPECT_EQ(s.AlarmDialer, c.alarm) << c.code;
    }
    EXPECT_EQ(ActorTypeSetup(221).Values[1], "Stufe1");
    // The module name is edited where the module has one beside its objects' names.
    for (int32_t code : {205, 218, 711, 203}) EXPECT_TRUE(ActorTypeSetup(code).ModuleName) << code;
    for (int32_t code : {201, 224, 252, 301}) EXPECT_FALSE(ActorTypeSetup(code).ModuleName) << code;
}

TEST(ActorTypes, ShutterRunTimesAreAddedWhereMissing) {
    struct Case {
        QString in, out;
        QStringList states;
        int total;
    };
    const Case cases[] = {
        {"Rolllade;1Z:auf;2Z:zu", "Rolllade;1Z:auf;2Z:zu;1V:B30;2V:B30", {}, 30},
        {"R;1Z:auf;1V:B40;2Z:zu;2V:B40;3Z:halb;4Z:Pos.1;5Z:tief",
         "R;1Z:auf;1V:B40;2Z:zu;2V:B40;3Z:halb;4Z:Pos.1;5Z:tief;3V:B5;4V:B10;5V:B15",
         {"halb", "Pos.1", "tief"},
         40},
        {"R;1V:Bxx;2V:B9;3Z:halb;3V:B7", "R;1V:Bxx;2V:B9;3Z:halb;3V:B7", {"halb"}, 20},
        {"R;11V:B3;12V:B4", "R;11V:B3;12V:B4;1V:B30;2V:B30", {}, 30},  // "11V:" is no "1V:"
    };
    for (const Case& c : cases) {
        QString info = c.in;
        const TShutterTimes t = EnsureShutterRunTimes(info);
        EXPECT_EQ(info, c.out);
        EXPECT_EQ(t.States, c.states) << c.in.toStdString();
        EXPECT_EQ(t.TotalSeconds, c.total) << c.in.toStdString();
    }
}

class ActorDialog : public ModuleFixture {
protected:
    void TearDown() override {
        dialog.reset();
        ModuleFixture::TearDown();
    }
    TBinAktorF& open(int32_t code, const QString& name = "Licht") {
        if (!module.Alive()) module = AddCatalogModule(FindModuleRow(code), name);
        EXPECT_TRUE(module.Alive()) << code;
        MarkProjectUnchanged();  // set by the module's creation
        dialog = std::make_unique<TBinAktorF>();
        dialog->SetModule(module);
        dialog->SetupForType(false, code);
        dialog->show();
        return *dialog;
    }
    // While the dialog is open, what it has stored is its copy; after it closed, the project.
    const PPSModul& shown() const {
        return dialog && dialog->isVisible() ? dialog->EditedModule() : module;
    }
    TPSObj& channelObject(int c) { return *shown()->Devices[c]->ObjHandle; }
    TDevice& channelDevice(int c) { return *shown()->Devices[c]; }
    void row(int r, const QString& value, const QString& day, const QString& time,
             const QString& duration = {}) {
        QTableWidget* g = dialog->SteGrid;
        const QStringList cells{value, day, time, duration};
        for (int c = 0; c < g->columnCount(); ++c) g->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    PPSModul module;
    std::unique_ptr<TBinAktorF> dialog;
};

// "Makro": the channel is stored first, so that the object editor (above the dialog, on its
// macro page) shows what was typed; what the editor changed is shown afterwards.
TEST_F(ActorDialog, TheMacroButtonStoresOpensTheEditorAboveAndReloads) {
    TBinAktorF& f = open(201);
    f.ObjBezEdt->setText("Vor dem Editor");
    QString seen, page;
    const QWidget* owner = nullptr;
    OnModal<TObjDefF>([&](TObjDefF& e) {
        seen = e.ObjBezEdt->text();
        page = e.PageControl->tabText(e.PageControl->currentIndex());
        owner = e.parentWidget();
        e.ObjBezEdt->setText("Im Editor");
        e.OKBtn->click();
    });
    f.MakroBtn->click();
    EXPECT_EQ(seen, "Vor dem Editor");
    EXPECT_EQ(page, "Makro");
    EXPECT_EQ(owner, &f);
    EXPECT_EQ(f.ObjBezEdt->text(), "Im Editor");
}

// What the object editor stores from a module dialog is the dialog's edit: nothing reaches the
// project while the dialog is open, and its close applies it with the rest as one edit.
TEST_F(ActorDialog, TheEditorsOkReachesTheProjectWithTheDialogsClose) {
    struct Recorder : TProjectObserver {
        void ProjectEdited(TProjectEdit edit, const QString&) override { seen.push_back(edit); }
        std::vector<TProjectEdit> seen;
    } recorder;
    TBinAktorF& f = open(201);
    const PPSObj live = module->Devices[0]->ObjHandle;
    const bool before = live->Hist;
    AddProjectObserver(&recorder);
    // A field only the editor shows, so that only the editor's OK can have changed it.
    OnModal<TObjDefF>([](TObjDefF& e) {
        e.HistoryCB->setChecked(!e.HistoryCB->isChecked());
        QTest::mouseClick(e.OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(f.MakroBtn, Qt::LeftButton);
    EXPECT_EQ(channelObject(0).Hist, !before);  // the dialog's copy
    EXPECT_EQ(live->Hist, before);
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_TRUE(recorder.seen.empty());

    QTest::mouseClick(f.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(live->Hist, !before);
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_EQ(recorder.seen, std::vector{TProjectEdit::ModuleEdited});
    RemoveProjectObserver(&recorder);
}

TEST_F(ActorDialog, ASwitchActorStoresItsChannelOnClose) {
    TBinAktorF& f = open(201);
    EXPECT_EQ(f.windowTitle(), "RZ64 Empfänger");
    EXPECT_TRUE(f.ChannelPnl->isHidden());
    EXPECT_EQ(f.SteGrid->horizontalHeaderItem(0)->text(), "ein/aus");
    EXPECT_EQ(f.SteGrid->columnCount(), 4);
    f.ObjNamEdt->setText("Flur Licht");
    f.ObjBezEdt->setText("Deckenlampe");
    f.StandortEdt->setText("Flur");
    f.AdresseEdt->SetText("121314212223");
    f.Memo1->setPlainText("erste\nzweite");
    row(0, "an", "Montag", "06:30:00", "00:10:00");
    row(1, "aus", "Täglich", "", "");       // no time: told, not dropped
    row(2, "", "Täglich", "07:00:00", "");  // no value: told, not dropped
    f.OKBtn->click();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(boxes(),
              QStringList{"Zeile 2 der Zeit-Tabelle ist unvollständig: Es fehlt die Uhrzeit."});
    EXPECT_FALSE(channelObject(0).TimT && !channelObject(0).TimT->isEmpty());
    answerBoxes({});
    row(1, "", "", "", "");
    f.OKBtn->click();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(boxes(),
              QStringList{"Zeile 3 der Zeit-Tabelle ist unvollständig: Es fehlt der Wert."});
    row(2, "", "", "", "");
    f.OKBtn->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const TPSObj& o = channelObject(0);
    const TDevice& d = channelDevice(0);
    EXPECT_EQ(o.ObjName, "Flur_Licht");
    EXPECT_EQ(d.DNam, "Flur_Licht");
    EXPECT_EQ(d.DBez, "Deckenlampe");
    EXPECT_EQ(d.DOrt, "Flur");
    EXPECT_EQ(d.DAdrT, 3);
    EXPECT_EQ(d.DAdr.Type, 4);
    EXPECT_EQ(d.DAdr.Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(o.Noti, (QStringList{"erste", "zweite"}));
    EXPECT_EQ(*o.TimT, QStringList{"an;Montag;06:30:00;00:10:00"});
    EXPECT_EQ(module->MName, "Flur Licht");  // no module name field: the object's name
    EXPECT_GE(ObjectList.IndexOf("Flur_Licht"), 0);
    EXPECT_TRUE(ProjectIsChanged());
}

// An address that does not read (half typed, or emptied by a wrong key over a selection) is not
// stored, and the dialog neither closes nor changes channel; only a device without an address may
// stay without one.
TEST_F(ActorDialog, AnUnreadableAddressKeepsTheDialogOpenAndStoresNothing) {
    const QString rz64 =
        "Adresse ungültig - Die Adresse muss im Adressformat für RZ64-Module eingegeben werden";
    struct Case {
        int32_t code;
        bool hadAddress;
        QString typed;
        QString box;  // empty: taken
    };
    const Case cases[] = {
        {201, true, "", rz64},
        {201, true, "1212", rz64},
        {201, false, "", ""},
        {201, true, "121314212223", ""},
        {301, true, "", "Adresse ungültig - 4 Stellen von 0000-9999 erforderlich"},
        {301, true, "0305", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " for " + std::to_string(c.code));
        dialog.reset();
        answerBoxes({});
        module = AddCatalogModule(FindModuleRow(c.code), "Licht");
        TDevice& d = channelDevice(0);
        d.DAdr = !c.hadAddress   ? TDeviceAddress{4, 0, {}}
                 : c.code == 301 ? TDeviceAddress{4, 2, {3, 5, 0, 0}}
                                 : TDeviceAddress{4, 3, {0x12, 0x34, 0x56, 0}};
        const TDeviceAddress before = d.DAdr;
        TBinAktorF& f = open(c.code);
        f.AdresseEdt->SetText(c.typed);
        f.StandortEdt->setText("Flur");
        f.OKBtn->click();
        if (c.box.isEmpty()) {
            EXPECT_FALSE(f.isVisible());
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
            EXPECT_EQ(d.DOrt, "Flur");
            EXPECT_EQ(d.DAdr.Count, c.typed.isEmpty() ? 0 : c.code == 301 ? 2 : 3);
        } else {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(boxes(), QStringList{c.box});
            EXPECT_EQ(d.DOrt, "");
            EXPECT_TRUE(SameDeviceAddress(d.DAdr, before));
            EXPECT_EQ(d.DAdr.Count, before.Count);
            EXPECT_FALSE(ProjectIsChanged());
        }
    }

    // Nor does another channel take over while the shown one's address cannot be stored.
    module = PPSModul();
    dialog.reset();
    answerBoxes({});
    TBinAktorF& f = open(205, "Vier");
    f.AdresseEdt->SetText("1212");
    f.AktChannelSE->setValue(2);
    EXPECT_EQ(f.CurrentChannel(), 1);
    EXPECT_EQ(f.AktChannelSE->value(), 1);
    EXPECT_EQ(boxes(), QStringList{rz64});
}

// A thermostat's temperatures are stored and shown in the program's number format: a row's "21,0"
// from the list (or a "21.5" typed) is still "21,0" and "21,5" in the dialog once the project was
// saved and loaded again, and the list opened on the cell has that temperature as its entry.
TEST_F(ActorDialog, TheRoomControllerKeepsItsDecimalCommasThroughASaveAndALoad) {
    TBinAktorF& f = open(301, "Heizung");
    EXPECT_TRUE(f.SendAdrBtn->isHidden());
    EXPECT_EQ(f.SteGrid->columnCount(), 3);
    row(0, "OFF", "Täglich", "22:00:00");
    row(1, "21,0", "Montag-Freitag", "Sonnenaufgang");
    row(2, "21.5", "Samstag", "07:00:00");
    row(3, "ON", "Sonntag", "08:00:00");
    f.OKBtn->click();
    const QStringList stored{"5,5;Täglich;22:00:00;", "21,0;Montag-Freitag;Sonnenaufgang;",
                             "21,5;Samstag;07:00:00;", "30,5;Sonntag;08:00:00;"};
    EXPECT_EQ(*channelObject(0).TimT, stored);
    EXPECT_EQ(channelDevice(0).DAdrT, 6);

    QTemporaryDir folder;
    const QString file = folder.filePath("Haus.SPG");
    ASSERT_TRUE(SaveProject(file));
    dialog.reset();
    module = PPSModul();
    ResetProject();
    ASSERT_TRUE(LoadProject(file));
    ASSERT_EQ(ModuleList.Count(), 1);
    module = ModuleList.Objects(0);
    TBinAktorF& g = open(301);
    QStringList shown;
    for (int r = 0; r < 4; ++r) shown << g.SteGrid->item(r, 0)->text();
    EXPECT_EQ(shown, (QStringList{"OFF", "21,0", "21,5", "ON"}));
    // The cell's list opens on its temperature, and an OK without a change stores the same rows.
    g.SteGrid->setCurrentCell(1, 0);
    EXPECT_EQ(g.ValCB->currentText(), "21,0");
    g.SteGrid->setCurrentCell(1, 1);
    g.OKBtn->click();
    EXPECT_EQ(*channelObject(0).TimT, stored);
}

TEST_F(ActorDialog, AShutterKeepsItsRunTimesInTheTypeInfo) {
    TBinAktorF& f = open(251, "Rollo");
    TPSObj& o = *module->Devices[0]->ObjHandle;
    EXPECT_FALSE(f.RolloPnl->isHidden());
    o.OTypInfo = "Rolllade;1Z:offen;2Z:zu;3Z:halb;4Z:Spalt";
    TBinAktorF& g = open(251);
    EXPECT_EQ(g.RolloZustCB->count(), 2);
    EXPECT_EQ(g.GesLaufSE->value(), 30);
    EXPECT_EQ(g.ZustLaufSE->value(), 5);
    EXPECT_EQ(g.ValCB->count(), 2 + 4);  // öffnen, schliessen and the four state texts
    g.ZustLaufSE->setValue(12);
    g.RolloZustCB->setCurrentIndex(1);  // state 4: the run time of state 3 is kept
    EXPECT_EQ(g.ZustLaufSE->value(), 10);
    g.GesLaufSE->setValue(45);
    g.OKBtn->click();
    EXPECT_EQ(GetKeyValue("1V:", o.OTypInfo), "B45");
    EXPECT_EQ(GetKeyValue("2V:", o.OTypInfo), "B45");
    EXPECT_EQ(GetKeyValue("3V:", o.OTypInfo), "B12");
    EXPECT_EQ(GetKeyValue("4V:", o.OTypInfo), "B10");
}

TEST_F(ActorDialog, TheFourChannelSwitchChangesChannelsByPanelAndRefusesBadNames) {
    TBinAktorF& f = open(205, "Vier");
    ASSERT_NE(f.ChannelPanel, nullptr);
    EXPECT_TRUE(f.ModulPictPnl->isHidden());
    EXPECT_EQ(f.AktChannelSE->maximum(), 4);
    EXPECT_TRUE(f.ChannelPanel->IsLit(0));
    f.StandortEdt->setText("Bad");
    QTest::mouseClick(f.ChannelPanel->Buttons[2].Shape, Qt::LeftButton);
    EXPECT_EQ(f.CurrentChannel(), 3);
    EXPECT_EQ(f.AktChannelSE->value(), 3);
    EXPECT_FALSE(f.ChannelPanel->IsLit(0));
    EXPECT_TRUE(f.ChannelPanel->IsLit(2));
    EXPECT_EQ(channelDevice(0).DOrt, "Bad");  // channel 1 stored on the change

    {
        const QSignalBlocker raw(f.ObjNamEdt);  // as if typed past the field's own checks
        f.ObjNamEdt->setText("1 Licht");
    }
    f.AktChannelSE->setValue(4);
    EXPECT_EQ(f.CurrentChannel(), 3);
    EXPECT_EQ(f.AktChannelSE->value(), 3);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith("Der Objektname ist ungültig"));

    answerBoxes({});
    f.ObjNamEdt->setText(QString());
    f.AktChannelSE->setValue(4);  // emptied: the old name comes back
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(f.CurrentChannel(), 4);
    EXPECT_EQ(channelObject(2).ObjName, channelDevice(2).DNam);
    EXPECT_FALSE(channelObject(2).ObjName.isEmpty());
}

// Another channel's name typed, then a click on the channel's up arrow: the name is refused once
// and the channel stays.
TEST_F(ActorDialog, ATakenNameIsRefusedOnceWhenTheChannelArrowIsClicked) {
    TBinAktorF& f = open(205, "Vier");
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    answerBoxes({});
    QTest::mouseClick(f.ObjNamEdt, Qt::LeftButton);
    QTest::keyClick(f.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.ObjNamEdt, UnderscoresToBlanks(channelObject(1).ObjName));
    QTest::mouseClick(f.AktChannelSE, Qt::LeftButton, {}, QPoint(f.AktChannelSE->width() - 6, 4));
    EXPECT_EQ(boxes(), QStringList{"Es gibt schon ein Objekt mit diesem Namen"});
    EXPECT_EQ(f.CurrentChannel(), 1);
    EXPECT_EQ(f.AktChannelSE->value(), 1);
}

// The time cell offers the sun's times on its popup menu, and the character code 12 moves on from
// the value list as Tab does.
TEST_F(ActorDialog, TheTimeCellsPopupGivesTheSunsTimesAndCode12MovesOn) {
    TBinAktorF& f = open(201);
    const std::pair<int, QString> picks[] = {{0, "Sonnenaufgang"}, {1, "Sonnenuntergang"}};
    for (const auto& [entry, stored] : picks) {
        f.SteGrid->setCurrentCell(entry, 2);
        ASSERT_TRUE(f.ClockEdt->isVisible());
        QTimer::singleShot(0, [entry = entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            menu->actions().at(entry)->trigger();
            menu->close();
        });
        QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(2, 2),
                              f.ClockEdt->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(f.ClockEdt, &ask);
        f.SteGrid->setCurrentCell(entry, 1);  // the time input is left
        ASSERT_NE(f.SteGrid->item(entry, 2), nullptr);
        EXPECT_EQ(f.SteGrid->item(entry, 2)->text(), stored);
    }

    f.SteGrid->setCurrentCell(3, 0);
    ASSERT_TRUE(f.ValCB->isVisible());
    f.ValCB->setCurrentIndex(f.ValCB->findText("an"));
    QKeyEvent formFeed(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier, QString(QChar(12)));
    QApplication::sendEvent(f.ValCB, &formFeed);
    ASSERT_NE(f.SteGrid->item(3, 0), nullptr);
    EXPECT_EQ(f.SteGrid->item(3, 0)->text(), "an");
    EXPECT_EQ(f.SteGrid->currentColumn(), 1);
    EXPECT_TRUE(f.TagCB->isVisible());
    EXPECT_FALSE(f.ValCB->isVisible());
}

// Keys in the timer table end a cell's edit, never the dialog: Return in the time cell, and Return
// after a value was chosen from the list (the focus stays off "Alle löschen"). An incomplete row
// also keeps the channel from changing.
TEST_F(ActorDialog, ReturnInTheTimerTableEndsTheCellNotTheDialog) {
    TBinAktorF& f = open(205, "Vier");
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTableWidget* g = f.SteGrid;
    const auto click = [g](int r, int c) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(r, c)).center());
    };
    click(0, 0);
    ASSERT_TRUE(f.ValCB->view()->isVisible());
    QAbstractItemView* list = f.ValCB->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(f.ValCB->findText("an"), 0)).center());
    EXPECT_NE(QApplication::focusWidget(), f.DelAllBtn);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(boxes().isEmpty());  // no "delete every row" question
    EXPECT_TRUE(f.isVisible());

    click(0, 1);
    ASSERT_TRUE(f.TagCB->view()->isVisible());
    list = f.TagCB->view();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(f.TagCB->findText("Montag"), 0)).center());
    click(0, 2);
    ASSERT_TRUE(f.ClockEdt->isVisible());
    f.ClockEdt->SetText(QString());
    f.ClockEdt->setCursorPosition(0);
    QTest::keyClicks(f.ClockEdt, "0630");
    QTest::keyClick(f.ClockEdt, Qt::Key_Return);  // half typed: refused, the dialog stays
    EXPECT_EQ(boxes(), QStringList{"Ungültige Uhrzeit"});
    EXPECT_TRUE(f.isVisible());
    answerBoxes({});
    click(0, 2);
    f.ClockEdt->SetText(QString());
    f.ClockEdt->setCursorPosition(0);
    QTest::keyClicks(f.ClockEdt, "063000");
    QTest::keyClick(f.ClockEdt, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(g->item(0, 2)->text(), "06:30:00");

    // A row with a value only: told when the channel is to change, which then stays.
    click(1, 0);
    list = f.ValCB->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(f.ValCB->findText("aus"), 0)).center());
    f.AktChannelSE->setValue(2);
    EXPECT_EQ(f.CurrentChannel(), 1);
    EXPECT_EQ(boxes(), QStringList{"Zeile 2 der Zeit-Tabelle ist unvollständig: Es fehlen der "
                                   "Tag und die Uhrzeit."});
    row(1, "", "", "", "");
    f.AktChannelSE->setValue(2);
    EXPECT_EQ(f.CurrentChannel(), 2);
    EXPECT_EQ(*channelObject(0).TimT, QStringList{"an;Montag;06:30:00;"});
}

TEST_F(ActorDialog, LanIndexesAreStoredAndOneBeyondTheListIsKept) {
    LanActive = true;
    TBinAktorF& f = open(201);
    f.LANIdxCB->setCurrentIndex(f.LANIdxCB->findText("3"));
    f.OKBtn->click();
    EXPECT_EQ(channelDevice(0).DAdr.Type, 1003);
    channelDevice(0).DAdr.Type = 1020;
    TBinAktorF& g = open(201);
    EXPECT_EQ(g.LANIdxCB->currentText(), "20");
    g.OKBtn->click();
    EXPECT_EQ(channelDevice(0).DAdr.Type, 1020);
    LanActive = false;
}

// Escape (pressed to close a drop-down, say) and the title bar's close button keep what was typed:
// they close as "&Schliessen" does, and a name it refuses keeps the dialog open.
TEST_F(ActorDialog, EscapeAndTheCloseBoxStoreAsSchliessenDoes) {
    const std::pair<const char*, void (*)(TBinAktorF&)> ways[] = {
        {"close box", [](TBinAktorF& f) { f.close(); }},
        {"Escape", [](TBinAktorF& f) { QTest::keyClick(f.StandortEdt, Qt::Key_Escape); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        module = PPSModul();
        TBinAktorF& f = open(205, QStringLiteral("Vier%1").arg(way[0] == 'c' ? 1 : 2));
        f.StandortEdt->setText("Bad");
        f.AktChannelSE->setValue(2);
        f.StandortEdt->setText("Küche");
        f.ModNamEdt->setText(QStringLiteral("Vierfach %1").arg(way));
        {
            const QSignalBlocker raw(f.ObjNamEdt);  // as if typed past the field's own checks
            f.ObjNamEdt->setText("1 Licht");
        }
        leave(f);
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(boxes().value(0).startsWith("Der Objektname ist ungültig"));
        EXPECT_EQ(channelDevice(1).DOrt, "");
        answerBoxes({});
        f.ObjNamEdt->setText(QStringLiteral("Licht %1").arg(way[0] == 'c' ? "Bad" : "Flur"));
        leave(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(channelDevice(0).DOrt, "Bad");
        EXPECT_EQ(channelDevice(1).DOrt, "Küche");
        EXPECT_EQ(channelObject(1).ObjName, way[0] == 'c' ? "Licht_Bad" : "Licht_Flur");
        EXPECT_EQ(module->MName, QStringLiteral("Vierfach %1").arg(way));
        EXPECT_TRUE(ProjectIsChanged());
        EXPECT_TRUE(boxes().isEmpty());
    }
}

}  // namespace

namespace {

TEST_F(ActorDialog, BearbeitenOpensTheDialogOfTheModulesKind) {
    InstallModuleSelectionPort(nullptr);
    AddCatalogModule(FindModuleRow(201), "Licht");
    AddCatalogModule(FindModuleRow(402), "Wand");
    TModulAuswF window;
    window.show();
    window.FillModulbox();
    QStringList opened;
    auto open = [&](const QString& name) {
        window.Modulbox->setCurrentItem(window.Modulbox->findItems(name, Qt::MatchExactly)[0]);
        QTest::mouseClick(window.EditModulBtn, Qt::LeftButton);
    };
    OnModal<TBinAktorF>([&](TBinAktorF& d) {
        opened << d.windowTitle() + ": " + d.ModNamEdt->text();
        d.reject();
    });
    open("Licht");
    OnModal<TBinSensorF>([&](TBinSensorF& d) {
        opened << d.windowTitle() + ": " + d.ModNamEdt->text();
        d.reject();
    });
    open("Wand");
    EXPECT_EQ(opened, (QStringList{"RZ64 Empfänger: Licht", "RZ64 Sender: Wand"}));
    EXPECT_TRUE(TestPort().StatusTexts.isEmpty());
}

}  // namespace

namespace {

// Every actor and sender of the catalogue opens in its dialog and closes with "&Schliessen"
// leaving its names and addresses as they were.
TEST_F(ActorDialog, EveryCatalogueModuleOfBothFamiliesRoundTripsThroughItsDialog) {
    int opened = 0;
    for (int row = 0; row < static_cast<int>(ModuleTable.size()); ++row) {
        const int32_t code = ModuleTable[row].TypeCode;
        const ModuleDialog kind = DialogForModuleType(code);
        if (kind != ModuleDialog::Actor && kind != ModuleDialog::Sender) continue;
        if (FindModuleRow(code) != row) continue;  // one module per type code
        const PPSModul m = AddCatalogModule(row, QStringLiteral("M%1").arg(row));
        ASSERT_TRUE(m.Alive()) << code;
        QList<TDeviceAddress> before;
        QStringList names;
        for (const PDevice& d : m->Devices) {
            before << d->DAdr;
            names << d->ObjHandle->ObjName;
        }
        if (kind == ModuleDialog::Actor) {
            TBinAktorF f;
            f.SetModule(m);
            f.SetupForType(false, code);
            f.OKBtn->click();
        } else {
            TBinSensorF f;
            f.SetModule(m);
            f.SetupForType(false, code);
            const TSenderModel* model = FindSenderModel(code);
            ASSERT_NE(model, nullptr) << code;
            EXPECT_EQ(f.ActionPanel != nullptr, model->Panel != nullptr) << code;
            EXPECT_EQ(f.ModulPictPnl->isHidden(), !model->Picture) << code;
            EXPECT_EQ(f.ChannelModeCB->isHidden(), !model->Box) << code;
            f.OKBtn->click();
        }
        for (int c = 0; c < m->Devices.size(); ++c) {
            const TDevice& d = *m->Devices[c];
            EXPECT_EQ(d.ObjHandle->ObjName, names[c]) << code;
            EXPECT_EQ(d.DNam, names[c]) << code;
            if (code == 711) {
                // The dialer's one address byte is 1 to 255, on the local interface.
                EXPECT_EQ(d.DAdr.Type, 4);
                EXPECT_EQ(d.DAdr.Count, 1);
                EXPECT_EQ(d.DAdr.Bytes[0], std::max<uint8_t>(1, before[c].Bytes[0]));
                continue;
            }
            // What a dialog shows of a channel it stores back unchanged.
            EXPECT_EQ(d.DAdr.Type, before[c].Type) << code << " channel " << c;
            EXPECT_EQ(d.DAdr.Count, before[c].Count) << code << " channel " << c;
            EXPECT_EQ(d.DAdr.Bytes, before[c].Bytes) << code << " channel " << c;
        }
        EXPECT_TRUE(boxes().isEmpty()) << code << ": " << boxes().join('|').toStdString();
        ++opened;
    }
    EXPECT_GT(opened, 20);
}

// The four-channel switch: three channels pass their names round through a name in between,
// chosen by clicks on the panel and typed with the keys, and the module is renamed in the same
// close; the macro line naming the three follows, and the project is told once the edit is made.
TEST_F(ActorDialog, ThreeChannelsPassTheirNamesRoundWithTheModulesRenameInOneClose) {
    TBinAktorF& f = open(205, "Vier");
    ASSERT_FALSE(f.ModNamEdt->isHidden());
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QStringList names;
    for (int ch = 0; ch < 3; ++ch) names << module->Devices[ch]->ObjHandle->ObjName;
    const PPSObj alarm = CreateObject("Alarm");
    alarm->Pgm = {QString("-%1:=1; %2:=2; %3:=3").arg(names[0], names[1], names[2])};
    MarkProjectUnchanged();
    answerBoxes({});
    const auto type = [&f](QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    };
    const auto rename = [&](int channel, const QString& name) {
        QTest::mouseClick(f.ChannelPanel->Buttons[channel].Shape, Qt::LeftButton);
        ASSERT_EQ(f.CurrentChannel(), channel + 1);
        type(f.ObjNamEdt, name);
    };
    rename(0, "Zwischen");
    rename(2, names[0]);
    rename(1, names[2]);
    rename(0, names[1]);
    type(f.ModNamEdt, "Keller");
    EXPECT_EQ(boxes(), QStringList{});
    QTest::mouseClick(f.OKBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_FALSE(f.isVisible());
    const QStringList after{names[1], names[2], names[0]};
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(module->Devices[ch]->ObjHandle->ObjName, after[ch]) << ch;
        EXPECT_EQ(module->Devices[ch]->DNam, after[ch]) << ch;
        EXPECT_TRUE(ObjectList.Objects(ObjectList.IndexOf(after[ch])) ==
                    module->Devices[ch]->ObjHandle)
            << ch;
    }
    EXPECT_EQ(module->MName, "Keller");
    EXPECT_TRUE(ModuleList.Objects(ModuleList.IndexOf("Keller")) == module);
    EXPECT_EQ(alarm->Pgm,
              QStringList{QString("-%1:=1; %2:=2; %3:=3").arg(after[0], after[1], after[2])});
    EXPECT_TRUE(ProjectIsChanged());
}

}  // namespace
