// The sender module dialog: its key grid and picture panel as tables, the dialog's load and store,
// the macro buttons, and a whole learning and run against the converter simulator.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/ObjectEditorDoor.h"
#include "editing/SelectMakro.h"
#include "model/Catalogue.h"
#include "model/Owned.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "modules/BinSensor.h"
#include "modules/IOHdw.h"
#include "modules/ModuleCreation.h"
#include "view/ExtCtrlObj.h"
#include "view/ExtInpEdt.h"
#include "view/ZBKSpezInp.h"

namespace {

const QString k8 = QStringLiteral("        ");

TEST(SenderGrid, HeadingsRowsAndLabelsFollowTheModelAndTheChannelMode) {
    struct Case {
        int32_t code;
        bool single;
        int devices;
        QString header;
        QStringList labels;
    };
    const Case cases[] = {
        {402, false, 4, "Tastenpaar", {"Reihe 1", "Reihe 2"}},
        {402, true, 4, "Taste", {k8 + "1", k8 + "2", k8 + "3", k8 + "4"}},
        {401, false, 2, "Tastenpaar", {k8 + "1", k8 + "2"}},
        {419, true, 10, "Kanal ", {}},  // filled below: 0 to 9
        {414, false, 2, "Kanal ", {"Reihe 1", "Reihe 2"}},
        {438, false, 1, "Taste", {k8 + "1"}},
        {403, false, 3, "Tastenpaar", {"Reihe 1", "Reihe 2", "Reihe 3"}},  // 4 rows, 3 devices
        {401, true, 2, "Taste", {k8 + "1", k8 + "2"}},  // mode 2 of a 401: only its two devices
    };
    for (Case c : cases) {
        if (c.code == 419)
            for (int i = 0; i < 10; ++i) c.labels << k8 + QString::number(i);
        const TSenderModel* model = FindSenderModel(c.code);
        ASSERT_NE(model, nullptr) << c.code;
        const TKeyGrid g = KeyGridLabels(c.code, model->Keys, c.single, c.devices);
        EXPECT_EQ(g.Header, c.header) << c.code;
        EXPECT_EQ(g.Labels, c.labels) << c.code << " single " << c.single;
    }
    EXPECT_EQ(FindSenderModel(408), nullptr);
}

TEST(SenderGrid, PanelKeysAndChannelsBothWays) {
    struct Case {
        int32_t code;
        bool single;
        int id;  // released button
        int channel;
        QList<int> lit;
    };
    const Case cases[] = {
        {404, false, 13, 3, {3, 13}},
        {404, false, 1013, 3, {3, 13}},  // a long press selects the
                                         // same channel
        {404, true, 13, 13, {13}},
        {402, false, 3, 1, {1, 3}},
        {409, false, 3, 1, {2, 3}},
        {410, false, 0, 0, {0, 1}},
        {410, true, 2, 2, {2}},
    };
    for (const Case& c : cases) {
        const int keys = FindSenderModel(c.code)->Keys;
        const int channel = ChannelOfPanelButton(c.code, keys, c.single, c.id);
        EXPECT_EQ(channel, c.channel) << c.code << " id " << c.id;
        EXPECT_EQ(PanelButtonsOfChannel(c.code, keys, c.single, channel), c.lit) << c.code;
    }
}

class SenderDialog : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        addressWait.Adopt(new TIOHdwF);
    }
    void TearDown() override {
        dialog.reset();
        addressWait.Free();
        ModuleFixture::TearDown();
    }
    TOwned<TIOHdwF> addressWait{IOHdwF};
    TBinSensorF& open(int32_t code, const QString& name = "Wand") {
        module = AddCatalogModule(FindModuleRow(code), name);
        EXPECT_TRUE(module.Alive());
        MarkProjectUnchanged();  // set by the module's creation
        dialog = std::make_unique<TBinSensorF>();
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
    QString cellText(int row, int column) {
        const QTableWidgetItem* item = dialog->SteGrid->item(row - 1, column);
        return item ? item->text() : QString();
    }
    void select(int row, int column) { dialog->SteGrid->setCurrentCell(row - 1, column); }
    void releaseOnPanel(int id) {
        TShape* s = dialog->ActionPanel->Buttons[dialog->ActionPanel->IndexOfId(id)].Shape;
        QTest::mouseClick(s, Qt::LeftButton);
    }
    PPSModul module;
    std::unique_ptr<TBinSensorF> dialog;
};

TEST_F(SenderDialog, TheChannelModeBoxRelabelsTheRowsAndMarksTheUnusedObjects) {
    TBinSensorF& f = open(402);
    EXPECT_EQ(f.windowTitle(), "RZ64 Sender");
    EXPECT_FALSE(f.ChannelModeCB->isChecked());
    EXPECT_EQ(f.SteGrid->horizontalHeaderItem(0)->text(), "Tastenpaar");
    ASSERT_EQ(f.GridRows(), 2);
    EXPECT_EQ(cellText(1, 0), "Reihe 1");
    EXPECT_EQ(cellText(2, 1), "frei");
    EXPECT_TRUE(channelObject(1).Used);
    EXPECT_FALSE(channelObject(2).Used);
    EXPECT_FALSE(channelObject(3).Used);
    ASSERT_NE(f.ActionPanel, nullptr);
    EXPECT_TRUE(f.ActionPanel->IsLit(0));
    EXPECT_TRUE(f.ActionPanel->IsLit(2));  // the pair of channel 0

    f.ChannelModeCB->click();
    EXPECT_EQ(f.SteGrid->horizontalHeaderItem(0)->text(), "Taste");
    ASSERT_EQ(f.GridRows(), 4);
    EXPECT_EQ(cellText(4, 0), k8 + "4");
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(channelObject(c).Used) << c;
    f.OKBtn->click();
    EXPECT_EQ(f.result(), 1);
    EXPECT_EQ(module->MMod, 2);
    EXPECT_TRUE(ProjectIsChanged());
}

TEST_F(SenderDialog, PanelKeysSelectChannelsAndTheShiftKeyOfTheSmallRemoteToggles) {
    TBinSensorF& f = open(401);
    TEActPanel& p = *f.ActionPanel;
    ASSERT_EQ(p.ShapeCount(), 4);  // three keys and the indicator
    EXPECT_FALSE(p.Buttons[3].Shape->isEnabled());
    EXPECT_FALSE(p.IsLit(3));
    releaseOnPanel(2);  // shift on
    EXPECT_TRUE(f.ShiftOn());
    EXPECT_EQ(f.CurrentChannel(), 1);
    EXPECT_TRUE(p.IsLit(3));
    EXPECT_EQ(p.Buttons[2].Shape->BrushColor, 0xC0C0C0);
    releaseOnPanel(0);
    EXPECT_EQ(f.CurrentChannel(), 1);
    releaseOnPanel(2);  // shift off again
    EXPECT_FALSE(f.ShiftOn());
    EXPECT_EQ(f.CurrentChannel(), 0);
    EXPECT_FALSE(p.IsLit(3));

    dialog.reset();
    TBinSensorF& g = open(404, "Fern");
    releaseOnPanel(13);
    EXPECT_EQ(g.CurrentChannel(), 3);
    EXPECT_EQ(g.SteGrid->currentRow(), 3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(g.ActionPanel->IsLit(i), i == 3 || i == 13) << i;
}

TEST_F(SenderDialog, NamesAreCheckedBeforeAnotherChannelIsShown) {
    TBinSensorF& f = open(402);
    const QString first = channelObject(0).ObjName;
    const QString second = channelObject(1).ObjName;
    // Taken by another object: the channel stays.
    f.ObjNamEdt->setText(UnderscoresToBlanks(second));
    select(2, 1);
    EXPECT_EQ(boxes(), QStringList{"Es gibt schon ein Objekt mit diesem Namen"});
    EXPECT_EQ(f.CurrentChannel(), 0);
    EXPECT_EQ(f.SteGrid->currentRow(), 0);
    // Emptied: the loaded name comes back without a message.
    answerBoxes({});
    f.ObjNamEdt->setText(QString());
    select(2, 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(f.CurrentChannel(), 1);
    EXPECT_EQ(channelObject(0).ObjName, first);
    // A new name is stored, and the list key follows.
    f.ObjNamEdt->setText("Tür Taste");
    f.ObjNamEdt->setText("Flur Taste");
    select(1, 1);
    f.OKBtn->click();
    EXPECT_EQ(channelObject(1).ObjName, "Flur_Taste");
    EXPECT_EQ(channelDevice(1).DNam, "Flur_Taste");
    EXPECT_GE(ObjectList.IndexOf("Flur_Taste"), 0);
}

// The channel mode box stores the channel shown: a name that would make a macro line too long
// is refused there too, and the object, its list key and the macros naming it stay as they were.
TEST_F(SenderDialog, TheChannelModeBoxRefusesARenameThatMakesAMacroLineTooLong) {
    TBinSensorF& f = open(402);
    const QString name = channelObject(0).ObjName;
    const QString line = "-Text:=\"" + QString(1011 - name.size(), u'x') + "\"; " + name + ":=1";
    ASSERT_EQ(line.size(), 1 + kMaxProgramLine);
    const PPSObj alarm = CreateObject("Alarm");
    alarm->Pgm = {line};
    f.ObjNamEdt->setText(UnderscoresToBlanks(name) + "X");
    f.ChannelModeCB->click();
    EXPECT_EQ(boxes().value(0).section(u'\r', 0, 0),
              "Der neue Name macht eine Zeile des Makros Alarm zu lang.");
    EXPECT_FALSE(f.ChannelModeCB->isChecked());
    EXPECT_EQ(f.GridRows(), 2);
    EXPECT_EQ(channelObject(0).ObjName, name);
    EXPECT_EQ(channelDevice(0).DNam, name);
    EXPECT_EQ(ObjectList.Objects(ObjectList.IndexOf(name)), module->Devices[0]->ObjHandle);
    EXPECT_EQ(alarm->Pgm, QStringList{line});
}

// The renames of one "&Schliessen" are one edit: a name is checked against the project as the
// dialog would leave it, and the macros follow all renames at once. A macro line names both
// channels and has room for one character more.
TEST_F(SenderDialog, TheRenamesOfOneCloseAreOneEdit) {
    struct Case {
        const char* what;
        QList<std::pair<int, QString>> typed;  // grid row, then the name typed there
        QStringList boxes;
        QStringList names;  // of channels 1 and 2 after the close
    };
    const QString tooLong =
        "Der neue Name macht eine Zeile des Makros Alarm zu lang.\rZeile 1 ist um 1 Zeichen zu "
        "lang: eine Makrozeile darf höchstens 1024 Zeichen lang sein.";
    const Case cases[] = {
        {"a chain: channel 2 takes the name channel 1 gave up",
         {{1, "Flur"}, {2, "Wand1"}, {1, "Flur"}},
         {},
         {"Flur", "Wand1"}},
        {"a swap through a name in between",
         {{1, "Tmp"}, {2, "Wand1"}, {1, "Wand2"}},
         {},
         {"Wand2", "Wand1"}},
        {"two renames that make the line too long only together",
         {{1, "Wand1X"}, {2, "Wand2X"}},
         {tooLong},
         {"Wand1", "Wand2"}},
        {"a name an object of another module holds",
         {{1, "Flur1"}},
         {"Es gibt schon ein Objekt mit diesem Namen"},
         {"Wand1", "Wand2"}},
    };
    for (const Case& c : cases) {
        AddCatalogModule(FindModuleRow(402), "Flur");
        const QString calls = "; Wand1:=1; Wand2:=0";
        const QString line =
            "-Text:=\"" + QString(kMaxProgramLine - 9 - calls.size(), u'x') + "\"" + calls;
        ASSERT_EQ(line.size(), kMaxProgramLine) << c.what;
        const PPSObj alarm = CreateObject("Alarm");
        alarm->Pgm = {line};
        TBinSensorF& f = open(402);
        answerBoxes({});
        for (const auto& [row, name] : c.typed) {
            if (f.CurrentChannel() != row - 1) select(row, 1);
            f.ObjNamEdt->setText(name);
        }
        f.OKBtn->click();
        EXPECT_EQ(boxes(), c.boxes) << c.what;
        EXPECT_EQ(f.isVisible(), !c.boxes.isEmpty()) << c.what;
        const QStringList now{module->Devices[0]->ObjHandle->ObjName,
                              module->Devices[1]->ObjHandle->ObjName};
        EXPECT_EQ(now, c.names) << c.what;
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(module->Devices[ch]->DNam, c.names[ch]) << c.what;
            EXPECT_TRUE(ObjectList.Objects(ObjectList.IndexOf(c.names[ch])) ==
                        module->Devices[ch]->ObjHandle)
                << c.what;
            EXPECT_TRUE(DeviceList.Objects(DeviceList.IndexOf(c.names[ch])) == module->Devices[ch])
                << c.what;
        }
        QString expected = line;
        expected.replace("Wand1:=", "@1:=").replace("Wand2:=", "@2:=");
        expected.replace("@1", c.names[0]).replace("@2", c.names[1]);
        EXPECT_EQ(alarm->Pgm, QStringList{expected}) << c.what;
        dialog.reset();
        ClearProject();
    }
}

// A name refused on leaving its field is told once per change of the field: neither the focus
// coming back when the box is dismissed with Return nor Tab pressed again brings the box back,
// so a keyboard user can go on. The box here is a real one, a window that takes the focus.
TEST_F(SenderDialog, ARefusalOnLeavingTheNameIsToldOncePerChange) {
    TBinSensorF& f = open(402);
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    int shown = 0;
    TestPort().AnswerBox = [&](const TBoxRequest& r) {
        // A box that keeps coming back is counted, not answered for ever.
        if (++shown > 4) return static_cast<int>(IdOk);
        QMessageBox box(QMessageBox::Critical, QString(), r.text, QMessageBox::Ok, &f);
        QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
        box.exec();
        // The window manager gives the dialog back its activation.
        QApplication::setActiveWindow(&f);
        return static_cast<int>(IdOk);
    };
    f.ObjNamEdt->setFocus();
    f.ObjNamEdt->selectAll();
    QTest::keyClicks(f.ObjNamEdt, "Wand2");
    QTest::keyClick(f.ObjNamEdt, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    // Unchanged, the field is left without a word.
    f.ObjNamEdt->setFocus();
    QTest::keyClick(f.ObjNamEdt, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(f.ObjNamEdt->hasFocus());
    // Changed, it is checked again.
    f.ObjNamEdt->setFocus();
    QTest::keyClick(f.ObjNamEdt, Qt::Key_End);
    QTest::keyClick(f.ObjNamEdt, Qt::Key_Backspace);
    QTest::keyClicks(f.ObjNamEdt, "2");
    QTest::keyClick(f.ObjNamEdt, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    // Close still refuses the name.
    f.OKBtn->click();
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(SenderDialog, TypedAddressesNeedTheBoxAndABadOneKeepsTheOldAddress) {
    TBinSensorF& f = open(402);
    select(1, 2);
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith("Die Adresse sollte nur in Ausnahmefällen"));
    answerBoxes({});
    f.AdressEditCB->click();
    EXPECT_FALSE(f.DelAdrBtn->isHidden());
    select(1, 1);
    select(1, 2);
    ASSERT_FALSE(f.AdrInp->isHidden());
    f.AdrInp->SetText("121314212223");
    f.AdrInpExit();
    EXPECT_EQ(cellText(1, 2), "1213 1421-2223");
    select(2, 1);  // stores channel 0
    EXPECT_EQ(channelDevice(0).DAdr.Count, 3);
    EXPECT_EQ(channelDevice(0).DAdr.Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(channelDevice(0).DAdr.Type, 4);

    // Eleven digits: the cell takes them, the device keeps its address after the message.
    select(1, 2);
    f.AdrInp->SetText("12131421222");
    f.AdrInpExit();
    EXPECT_EQ(cellText(1, 2), "12131421222");
    answerBoxes({});
    select(2, 1);
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(channelDevice(0).DAdr.Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(f.CurrentChannel(), 0);  // and the channel stays until its address reads
    // Deleted: no bytes left.
    select(1, 1);
    f.DelAdrBtnClick();
    select(2, 1);
    EXPECT_EQ(channelDevice(0).DAdr.Count, 0);
}

// A half-typed or emptied address is not stored: "&Schliessen" and the mode box wait for a whole
// one; "A&dresse löschen" is the one way to leave a device without its address.
TEST_F(SenderDialog, AnUnreadableAddressKeepsTheDialogOpenAndStoresNothing) {
    const QString rz64 =
        "Adresse ungültig - Die Adresse muss im Adressformat für RZ64-Module eingegeben werden";
    TBinSensorF& f = open(402);
    const TDeviceAddress before = channelDevice(0).DAdr;
    ASSERT_EQ(before.Count, 3);
    f.AdressEditCB->click();
    for (const QString& typed : {QStringLiteral("12131421222"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        answerBoxes({});
        select(1, 1);
        select(1, 2);
        f.AdrInp->SetText(typed);
        f.AdrInpExit();
        f.StandortEdt->setText("Flur");
        f.OKBtn->click();
        EXPECT_TRUE(f.isVisible());
        f.ChannelModeCB->click();
        EXPECT_FALSE(f.ChannelModeCB->isChecked());
        EXPECT_EQ(boxes(), (QStringList{rz64, rz64}));
        EXPECT_EQ(channelDevice(0).DOrt, "");
        EXPECT_TRUE(SameDeviceAddress(channelDevice(0).DAdr, before));
        EXPECT_FALSE(ProjectIsChanged());
    }
    answerBoxes({});
    f.DelAdrBtnClick();
    f.OKBtn->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(channelDevice(0).DAdr.Count, 0);
    EXPECT_EQ(channelDevice(0).DOrt, "Flur");
}

TEST_F(SenderDialog, AChosenMacroReplacesACallOnlyOnOkAndStatementsAreKept) {
    PPSObj macro = CreateObject("Licht_an");
    macro->Typ = "Makro";
    TBinSensorF& f = open(402);
    TPSObj& key = channelObject(0);
    key.Pgm = QStringList{"-&Makro ausführen Alt"};

    OnModal<TSelectMakroF>([](TSelectMakroF& d) { d.reject(); });
    f.SelectMakroBtn->click();
    EXPECT_EQ(key.Pgm, QStringList{"-&Makro ausführen Alt"});  // Cancel changes nothing

    OnModal<TSelectMakroF>([](TSelectMakroF& d) {
        const auto items = d.MakroLB->findItems("Licht an", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        d.MakroLB->setCurrentItem(items.first());
        d.OKBtn->click();
    });
    f.SelectMakroBtn->click();
    EXPECT_EQ(key.Pgm, QStringList{"-&Makro ausführen Licht_an"});
    EXPECT_EQ(cellText(1, 1), "Licht_an");

    key.Pgm << "-&Lampe ausschalten";
    f.SelectMakroBtn->click();
    EXPECT_EQ(boxes(),
              QStringList{"Es kann nur ein Makro ausgewählt werden, wenn keine Anweisungen "
                          "vorhanden sind"});
    answerBoxes({IdNo});
    f.DelMakroBtn->click();
    EXPECT_EQ(boxes(),
              QStringList{"Das Makro hat 2 Anweisungen, soll es wirklich gelöscht werden?"});
    EXPECT_EQ(key.Pgm.size(), 2);
    answerBoxes({IdYes});
    f.DelMakroBtn->click();
    EXPECT_TRUE(key.Pgm.isEmpty());
    EXPECT_EQ(cellText(1, 1), "frei");
    answerBoxes({});
    f.DelMakroBtn->click();
    EXPECT_EQ(boxes(), QStringList{"Kein Makro zur Auswahl vorhanden"});
}

// Escape and the title bar's close button close as "&Schliessen" does.
TEST_F(SenderDialog, EscapeAndTheCloseBoxStoreAsSchliessenDoes) {
    const std::pair<const char*, void (*)(TBinSensorF&)> ways[] = {
        {"close box", [](TBinSensorF& f) { f.close(); }},
        {"Escape", [](TBinSensorF& f) { QTest::keyClick(f.StandortEdt, Qt::Key_Escape); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TBinSensorF& f = open(402, QStringLiteral("Wand %1").arg(way));
        f.StandortEdt->setText("Flur");
        select(2, 1);  // channel 0 stored
        f.StandortEdt->setText("Küche");
        f.ModNamEdt->setText(QStringLiteral("Anders %1").arg(way));
        leave(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), 1);
        EXPECT_EQ(channelDevice(0).DOrt, "Flur");
        EXPECT_EQ(channelDevice(1).DOrt, "Küche");
        EXPECT_EQ(module->MName, QStringLiteral("Anders %1").arg(way));
        EXPECT_TRUE(ProjectIsChanged());
    }
}

TEST_F(SenderDialog, AModuleNameOfAnotherModuleIsRefused) {
    AddCatalogModule(FindModuleRow(402), "Flur");
    TBinSensorF& f = open(402);
    f.ModNamEdt->setText("flur");
    f.OKBtn->click();
    EXPECT_EQ(boxes(), QStringList{"Dieser Modulname existiert schon"});
    EXPECT_EQ(module->MName, "Wand");
}

// The master-slave sensor has no module name field: its object names the module, and a name
// another module holds keeps the dialog open with the module's and the object's names as they were.
TEST_F(SenderDialog, AnObjectThatNamesItsModuleCannotTakeAnotherModulesName) {
    AddCatalogModule(FindModuleRow(402), "Flur");
    TBinSensorF& f = open(421, "Melder");
    ASSERT_TRUE(f.ModNamEdt->isHidden());
    f.ObjNamEdt->setText("FLUR");
    f.OKBtn->click();
    EXPECT_EQ(boxes(), QStringList{"Dieser Modulname existiert schon"});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(module->MName, "Melder");
    EXPECT_EQ(module->Devices[0]->ObjHandle->ObjName, "Melder");
}

TEST_F(SenderDialog, ALanIndexBeyondTheListIsKept) {
    ASSERT_EQ(MaxInterfaceIdx, 15);
    module = AddCatalogModule(FindModuleRow(402), "Wand");
    module->Devices[0]->DAdr.Type = 1020;
    dialog = std::make_unique<TBinSensorF>();
    dialog->SetModule(module);
    dialog->SetupForType(false, 402);
    EXPECT_EQ(dialog->LANIdxCB->currentText(), "20");
    dialog->OKBtn->click();
    EXPECT_EQ(channelDevice(0).DAdr.Type, 1020);
}

// The object editor opened by "Makro &bearbeiten" stands for itself: what it changed shows, and
// the address, location and name typed or learnt before it are still there to be stored.
TEST_F(SenderDialog, EditingTheMacroKeepsEntriesNotYetStored) {
    struct EditorPort : TObjectEditorPort {
        TObjectEditorResult ShowEditor(QWidget*, const TObjectEditTarget& target,
                                       const TObjectEditorStart&) override {
            TPSObj& obj = target.Object();
            obj.OBez = "Vom Editor";
            obj.Pgm << "-&Licht_an:=1";
            return TObjectEditorResult::Accepted;
        }
    } port;
    InstallObjectEditorPort(&port);
    TBinSensorF& f = open(402);
    f.AdressEditCB->click();
    select(1, 1);
    select(1, 2);
    f.AdrInp->SetText("121314212223");
    f.AdrInpExit();
    f.StandortEdt->setText("Flur");
    f.ObjNamEdt->setText("Taste Flur");
    f.WorkMakro->click();
    InstallObjectEditorPort(nullptr);
    EXPECT_EQ(cellText(1, 2), "1213 1421-2223");
    EXPECT_EQ(f.StandortEdt->text(), "Flur");
    EXPECT_EQ(f.ObjNamEdt->text(), "Taste Flur");
    EXPECT_EQ(f.ObjBezEdt->text(), "Vom Editor");
    EXPECT_EQ(cellText(1, 1), "ja");
    f.OKBtn->click();
    EXPECT_EQ(channelDevice(0).DAdr.Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(channelDevice(0).DOrt, "Flur");
    EXPECT_EQ(channelObject(0).ObjName, "Taste_Flur");
    EXPECT_EQ(channelObject(0).OBez, "Vom Editor");
}

// A taken name typed into channel 2, then a click on row 1: the refusal is told once, and the
// grid keeps showing the channel that stays.
TEST_F(SenderDialog, ATakenNameIsRefusedOnceAndTheGridStaysOnItsChannel) {
    TBinSensorF& f = open(404);
    ASSERT_GE(f.GridRows(), 3);
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    const auto clickRow = [&f](int row) {
        const QRect cell = f.SteGrid->visualRect(f.SteGrid->model()->index(row - 1, 1));
        QTest::mouseClick(f.SteGrid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(2);
    ASSERT_EQ(f.CurrentChannel(), 1);
    answerBoxes({});
    QTest::mouseClick(f.ObjNamEdt, Qt::LeftButton);
    QTest::keyClick(f.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.ObjNamEdt, UnderscoresToBlanks(channelObject(0).ObjName));
    clickRow(1);
    EXPECT_EQ(boxes(), QStringList{"Es gibt schon ein Objekt mit diesem Namen"});
    EXPECT_EQ(f.CurrentChannel(), 1);
    EXPECT_EQ(f.SteGrid->currentRow(), 1);
    QList<int> selectedRows;
    for (const QModelIndex& i : f.SteGrid->selectionModel()->selectedIndexes())
        selectedRows << i.row();
    EXPECT_EQ(selectedRows, QList<int>{1});
    // Each refused click tells it once more; a free name lets the next click through.
    clickRow(1);
    EXPECT_EQ(boxes().size(), 2);
    EXPECT_EQ(f.CurrentChannel(), 1);
    QTest::mouseClick(f.ObjNamEdt, Qt::LeftButton);
    QTest::keyClick(f.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.ObjNamEdt, "Frei");
    clickRow(1);
    EXPECT_EQ(boxes().size(), 2);
    EXPECT_EQ(f.CurrentChannel(), 0);
}

// Renames typed as a user does (a click on the channel's row, the name typed, Tab) across three
// channels of one dialog, closed with a click: the macro line names all three channels, and the
// list rows, devices and program lines follow the renames as one edit.
TEST_F(SenderDialog, RenamesTypedAcrossThreeChannelsAreOneEdit) {
    struct Case {
        const char* what;
        QList<std::pair<int, QString>> typed;  // grid row, then the name typed there
        QStringList boxes;
        QStringList names;  // of channels 1 to 3 after the close
    };
    const QString taken = "Es gibt schon ein Objekt mit diesem Namen";
    const Case cases[] = {
        {"a chain of three",
         {{1, "Neu"}, {2, "Wand1"}, {3, "Wand2"}},
         {},
         {"Neu", "Wand1", "Wand2"}},
        {"a cycle of three through a name in between",
         {{1, "Tmp"}, {3, "Wand1"}, {2, "Wand3"}, {1, "Wand2"}},
         {},
         {"Wand2", "Wand3", "Wand1"}},
        {"a name and back", {{1, "Anders"}, {1, "Wand1"}}, {}, {"Wand1", "Wand2", "Wand3"}},
        {"a new name that differs only in case from the old name another channel gave up",
         {{1, "Licht"}, {2, "WAND1"}},
         {},
         {"Licht", "WAND1", "Wand3"}},
        {"the name of a macro in another letter case",
         {{1, "alarm"}},
         {taken, taken},
         {"Wand1", "Wand2", "Wand3"}},
    };
    for (const Case& c : cases) {
        const PPSObj alarm = CreateObject("Alarm");
        alarm->Pgm = {"-Wand1:=1; Wand2:=2; Wand3:=3"};
        TBinSensorF& f = open(404);
        ASSERT_GE(f.GridRows(), 3);
        // Active, so that leaving a field is a focus change the dialog sees.
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        answerBoxes({});
        int told = 0;
        struct Counter : TProjectObserver {
            int* n;
            void ProjectEdited(TProjectEdit, const QString&) override { ++*n; }
        } counter;
        counter.n = &told;
        AddProjectObserver(&counter);
        for (const auto& [row, name] : c.typed) {
            const QRect cell = f.SteGrid->visualRect(f.SteGrid->model()->index(row - 1, 1));
            QTest::mouseClick(f.SteGrid->viewport(), Qt::LeftButton, {}, cell.center());
            ASSERT_EQ(f.CurrentChannel(), row - 1) << c.what;
            QTest::mouseClick(f.ObjNamEdt, Qt::LeftButton);
            QTest::keyClick(f.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f.ObjNamEdt, name);
            QTest::keyClick(f.ObjNamEdt, Qt::Key_Tab);
        }
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        RemoveProjectObserver(&counter);
        EXPECT_EQ(boxes(), c.boxes) << c.what;
        EXPECT_EQ(f.isVisible(), !c.boxes.isEmpty()) << c.what;
        QStringList now;
        for (int ch = 0; ch < 3; ++ch) now << module->Devices[ch]->ObjHandle->ObjName;
        EXPECT_EQ(now, c.names) << c.what;
        const bool renamed = c.names != QStringList{"Wand1", "Wand2", "Wand3"};
        EXPECT_EQ(ProjectIsChanged(), renamed) << c.what;
        EXPECT_EQ(told > 0, renamed) << c.what;
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(module->Devices[ch]->DNam, c.names[ch]) << c.what;
            EXPECT_TRUE(ObjectList.Objects(ObjectList.IndexOf(c.names[ch])) ==
                        module->Devices[ch]->ObjHandle)
                << c.what;
            EXPECT_TRUE(DeviceList.Objects(DeviceList.IndexOf(c.names[ch])) == module->Devices[ch])
                << c.what;
        }
        EXPECT_EQ(
            alarm->Pgm,
            QStringList{QString("-%1:=1; %2:=2; %3:=3").arg(c.names[0], c.names[1], c.names[2])})
            << c.what;
        dialog.reset();
        ClearProject();
    }
}

// A refused close applies nothing: Escape (which closes as "&Schliessen" does) is refused alike,
// the project stays unmarked and no observer hears of it; the corrected name then closes, once.
TEST_F(SenderDialog, ARefusedCloseAppliesNothingUntilTheNameIsCorrected) {
    AddCatalogModule(FindModuleRow(402), "Flur");
    TBinSensorF& f = open(402);
    int told = 0;
    struct Counter : TProjectObserver {
        int* n;
        void ProjectEdited(TProjectEdit, const QString&) override { ++*n; }
    } counter;
    counter.n = &told;
    AddProjectObserver(&counter);
    answerBoxes({});
    f.ObjNamEdt->setFocus();
    QTest::keyClick(f.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.ObjNamEdt, "Flur1");
    QTest::mouseClick(f.OKBtn, Qt::LeftButton);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_EQ(told, 0);
    EXPECT_EQ(module->Devices[0]->ObjHandle->ObjName, "Wand1");
    EXPECT_EQ(module->Devices[0]->DNam, "Wand1");
    f.ObjNamEdt->setFocus();
    QTest::keyClick(f.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.ObjNamEdt, "Tor");
    QTest::mouseClick(f.OKBtn, Qt::LeftButton);
    RemoveProjectObserver(&counter);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_GT(told, 0);
    EXPECT_EQ(module->Devices[0]->ObjHandle->ObjName, "Tor");
    EXPECT_EQ(module->Devices[0]->DNam, "Tor");
}

// The box of a name refused on leaving its field, dismissed with Escape or with a click on its
// button, does not come back when the field gets the focus again.
TEST_F(SenderDialog, ARefusalBoxDismissedWithEscapeOrTheMouseStaysAway) {
    for (const bool mouse : {false, true}) {
        TBinSensorF& f = open(402);
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        int shown = 0;
        TestPort().AnswerBox = [&](const TBoxRequest& r) {
            if (++shown > 4) return static_cast<int>(IdOk);
            QMessageBox box(QMessageBox::Critical, QString(), r.text, QMessageBox::Ok, &f);
            QTimer::singleShot(0, &box, [&box, mouse] {
                if (mouse)
                    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
                else
                    QTest::keyClick(&box, Qt::Key_Escape);
            });
            box.exec();
            QApplication::setActiveWindow(&f);
            return static_cast<int>(IdOk);
        };
        f.ObjNamEdt->setFocus();
        f.ObjNamEdt->selectAll();
        QTest::keyClicks(f.ObjNamEdt, "Wand2");
        QTest::keyClick(f.ObjNamEdt, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1) << mouse;
        EXPECT_TRUE(f.ObjNamEdt->hasFocus()) << mouse;
        QTest::keyClick(f.ObjNamEdt, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1) << mouse;
        TestPort().AnswerBox = nullptr;
        dialog.reset();
        ClearProject();
    }
}

// A module name obeys one rule wherever it is typed: a letter first, no national characters, at
// most 32 characters; blanks at its ends are cut.
TEST_F(SenderDialog, TheModuleNameFieldKeepsTheModuleNameRule) {
    const QString invalid = QString::fromUtf8(
        "Der Modulname ist ungültig - Es sind nur Buchstaben (ohne Sonderzeichen), Zahlen und "
        "Leerzeichen erlaubt.\nDas erste Zeichen muss ein Buchstabe sein.");
    struct Case {
        QString typed;
        QString stored;  // empty: refused
    };
    const Case cases[] = {
        {"1Flur", {}},
        {"Türtaster", {}},
        {"  Flur 2  ", "Flur 2"},
        {QString(32, u'A'), QString(32, u'A')},
        {QString(33, u'B'), QString(32, u'B')},
    };
    for (const Case& c : cases) {
        TBinSensorF& f = open(402);
        ASSERT_FALSE(f.ModNamEdt->isHidden());
        answerBoxes({});
        f.ModNamEdt->setText(c.typed);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        EXPECT_EQ(f.isVisible(), c.stored.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(module->MName, c.stored.isEmpty() ? QString("Wand") : c.stored)
            << c.typed.toStdString();
        if (c.stored.isEmpty()) EXPECT_EQ(boxes(), QStringList{invalid}) << c.typed.toStdString();
        dialog.reset();
        ClearProject();
    }
}

// A module named outside today's rule by an older project closes unchanged: the rule holds for
// names typed, not for one only shown again.
TEST_F(SenderDialog, AnOlderModuleNameOutsideTheRuleClosesUnchanged) {
    for (const auto& [code, name] :
         {std::pair{402, "Tür Melder"}, std::pair{421, "Tür_Melder"}, std::pair{402, "1 Melder"}}) {
        module = AddCatalogModule(FindModuleRow(code), "Melder");
        ASSERT_TRUE(module.Alive());
        // As an older program wrote it: the module's name kept as it was typed then.
        const int at = ModuleList.IndexOfObject(module);
        module->MName = QString::fromUtf8(name);
        ModuleList.SetString(at, module->MName);
        if (code == 421) RenameObject(*module->Devices[0]->ObjHandle, "Melder");
        const QString objectName = module->Devices[0]->ObjHandle->ObjName;
        MarkProjectUnchanged();
        dialog = std::make_unique<TBinSensorF>();
        dialog->SetModule(module);
        dialog->SetupForType(false, code);
        dialog->show();
        answerBoxes({});
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        EXPECT_EQ(boxes(), QStringList{}) << name;
        EXPECT_FALSE(dialog->isVisible()) << name;
        EXPECT_EQ(module->Devices[0]->ObjHandle->ObjName, objectName) << name;
        if (code != 421) {
            EXPECT_EQ(module->MName, QString::fromUtf8(name)) << name;
            EXPECT_FALSE(ProjectIsChanged()) << name;
        }
        dialog.reset();
        ClearProject();
    }
}
}  // namespace
