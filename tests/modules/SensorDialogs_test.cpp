// The sensor module dialogs: value-range sections of measuring sensors listed sorted and edited
// through the menu editor, the alarm and OK sections of alarm sensors with their markers, the
// residual-current disconnector's delay, the weather sensor's address slot and pages; refused
// addresses, names and bounds leave everything as it was.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "editing/EditMakro.h"
#include "editing/ObjectEditorDoor.h"
#include "model/Convert.h"
#include "model/ListHelpers.h"
#include "model/ModelReset.h"
#include "model/ModuleEdit.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/RainCounters.h"
#include "model/StartupDefs.h"
#include "modules/AnalogSensor.h"
#include "modules/Bin2Sensor.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/K8055.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleTexts.h"
#include "view/ExtInp1.h"
#include "view/ExtInpEdt.h"
#include "view/RadioGroup.h"

// Types as a user does, also characters without a key of their own (tests/TestMain.cpp).
void typeText(QWidget* w, const QString& text);

namespace {

// Looks up the catalog row for a module type code, which AddCatalogModule needs in place of the
// code itself.
int catalogRow(int32_t typeCode) {
    return FindModuleRow(typeCode);
}

// The sensor dialogs, each opened on a module of its kind: the dialog with its name and
// description fields.
struct SensorFields {
    std::unique_ptr<QDialog> form;
    TExtInpEdt* name;
    QLineEdit* description;
};
struct SensorDialog {
    int16_t code;
    std::function<SensorFields(const PPSModul&)> open;
};
// Builds one entry per sensor dialog, each holding its type code and a function that opens the
// dialog on a module and hands back its name and description fields, so a test can run the same
// steps over all four dialogs.
std::vector<SensorDialog> sensorDialogs() {
    // The three dialogs opened through SetModule and SetupForType share this helper; the returned
    // unique_ptr takes ownership of the new dialog.
    const auto sensor = [](auto* form, const PPSModul& m, int16_t code) {
        form->SetModule(m);
        form->SetupForType(false, code);
        return SensorFields{std::unique_ptr<QDialog>(form), form->ObjNamEdt, form->ObjBezEdt};
    };
    return {
        {551, [=](const PPSModul& m) { return sensor(new TAnalogSensorF, m, 551); }},
        {553, [=](const PPSModul& m) { return sensor(new TBin2SensorF, m, 553); }},
        {565, [=](const PPSModul& m) { return sensor(new TKWDFITF, m, 565); }},
        {707,
         [](const PPSModul& m) {
             // The weather sensor dialog has no SetupForType: Setup prepares it, and its name and
             // description fields are those of the first page.
             auto* form = new TMTX90ModulF;
             form->SetModule(m);
             form->Setup(false);
             return SensorFields{std::unique_ptr<QDialog>(form), form->Pages[0].ObjNamEdt,
                                 form->Pages[0].ObjBezEdt};
         }},
    };
}

// Gives each test the module fixture plus a menu editor held in a slot. SetUp and TearDown run in
// mirror order, so the editor is freed before the fixture it was made in is torn down.
class SensorDialogTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // The statement words are set up before the editor is made.
        InitStatementWords();
        // The slot owns the editor until TearDown frees it.
        menuEditor.Adopt(new TEditMakroF);
    }
    void TearDown() override {
        menuEditor.Free();
        ModuleFixture::TearDown();
    }
    TMenuMacroEditorSlot menuEditor;
    // Adds a module of the given type from the catalog under the given name and returns it.
    PPSModul module(int32_t typeCode, const QString& name) {
        return AddCatalogModule(catalogRow(typeCode), name);
    }
    // Returns the project object behind device ch of the module, not the dialog's copy of it.
    static TPSObj& channel(const PPSModul& m, int ch) { return *m->Devices[ch]->ObjHandle; }
    // The editor confirms with these statements (none: the section is emptied).
    static void confirmEditor(QStringList statements) {
        // Must be called before the click that opens the editor: the callback answers the next
        // TEditMakroF that opens modally, so that click returns with the statements already put in
        // and OK pressed.
        OnModal<TEditMakroF>([statements](TEditMakroF& e) {
            for (const QString& s : statements) e.PutStatement(s);
            e.OKBtn->click();
        });
    }
    // Flattens the first two columns into "from|to" strings, so a whole grid can be compared in
    // one expectation. An empty cell reads as an empty string, and the grid's trailing empty row
    // gives "|".
    static QStringList grid(const QTableWidget* g) {
        QStringList rows;
        for (int r = 0; r < g->rowCount(); ++r)
            rows << (g->item(r, 0) ? g->item(r, 0)->text() : QString()) + u'|' +
                        (g->item(r, 1) ? g->item(r, 1)->text() : QString());
        return rows;
    }
};

// Checks the range helpers without a dialog. ReadBound takes "," or "." as the separator and
// ignores surrounding blanks, while an empty, non-numeric or doubly separated text reads as
// nothing. Sorting orders rows by their lower bound and keeps the empty row last.
TEST(RangeBounds, BothSeparatorsReadAndRowsSortByTheirLowerBound) {
    for (const auto& [text, value] : std::initializer_list<std::pair<const char*, double>>{
             {"20,0", 20.0}, {"-10.5", -10.5}, {" 7 ", 7.0}})
        EXPECT_EQ(ReadBound(text), value) << text;
    for (const char* bad : {"", "abc", "1,2,3"}) EXPECT_FALSE(ReadBound(bad)) << bad;
    QList<QStringList> rows{{"30,0", "40,0"}, {"5,0", "6,0"}, {"-10,0", "0,0"}, {"", ""}};
    SortRangeRows(rows);
    EXPECT_EQ(rows,
              (QList<QStringList>{{"-10,0", "0,0"}, {"5,0", "6,0"}, {"30,0", "40,0"}, {"", ""}}));
    // A range header carries its bounds after the "VW:" and "BW:" keys. A state section header
    // matches only the key it is asked for: "AE" but not "AB".
    EXPECT_TRUE(IsRangeHeader("-&%SA;VW:1,0;BW:2,0"));
    EXPECT_TRUE(IsStateSectionHeader("-&%SB;AE", "AE"));
    EXPECT_FALSE(IsStateSectionHeader("-&%SB;AE", "AB"));
}

// Three sections are stored unsorted (30, 5, -10), and the grid lists them sorted as -10, 5, 30,
// followed by one empty row for a new entry.
TEST_F(SensorDialogTest, RangesAreListedSortedAndANewRangeWritesItsSection) {
    const PPSModul m = module(552, "Keller");
    TPSObj& o = channel(m, 0);
    for (const char* from : {"30,0", "5,0", "-10,0"})
        o.Pgm << SectionLines(o.ObjName, 3, QString(), from, "99,0", {"Lampe einschalten"});
    TAnalogSensorF form;
    form.SetModule(m);
    form.SetupForType(false, 552);
    form.show();
    // What the dialog shows and stores: its copy of the object.
    TPSObj& shown = *form.EditedModule()->Devices[0]->ObjHandle;
    EXPECT_EQ(grid(form.SteGrid), (QStringList{"-10,0|99,0", "5,0|99,0", "30,0|99,0", "|"}));
    // This type shows no channel box.
    EXPECT_TRUE(form.ChannelCB->isHidden());

    // Emptying the copy's program and reloading the ranges leaves an empty grid, so the new range
    // is the only one stored.
    shown.Pgm.clear();
    form.LoadRanges();
    form.FloatInpVon->setText("20");
    form.FloatInpBis->setText("25,5");  // the program's number format, whatever the machine's
    // Answers the editor that the new-range click opens.
    confirmEditor({"Lampe einschalten"});
    QTest::mouseClick(form.NewRangeBtn, Qt::LeftButton);
    // One range takes five lines: the header with both bounds, the condition, each statement
    // prefixed with "-&", the end of the condition and the end marker of the section.
    ASSERT_EQ(shown.Pgm.size(), 5);
    EXPECT_EQ(shown.Pgm[0], "-&%SA;VW:20,0;BW:25,5");
    // Both bounds come out with one decimal and a comma: "20" becomes "20,0".
    EXPECT_EQ(shown.Pgm[1], "-#WENN " + shown.ObjName + " ZWISCHEN 20,0 UND 25,5 DANN");
    EXPECT_EQ(shown.Pgm[2], "-&Lampe einschalten");
    EXPECT_EQ(shown.Pgm[3], "-#ENDEWENN");
    EXPECT_EQ(shown.Pgm[4], "-&%E");
    EXPECT_EQ(grid(form.SteGrid), (QStringList{"20,0|25,5", "|"}));
    // After adding a range the bound fields are emptied for the next entry.
    EXPECT_TRUE(form.FloatInpVon->text().isEmpty());

    // Deleting the only range leaves one empty row and no section.
    form.SteGrid->setCurrentCell(0, 0);
    QTest::mouseClick(form.DelRangeBtn, Qt::LeftButton);
    EXPECT_TRUE(shown.Pgm.isEmpty());
    EXPECT_EQ(grid(form.SteGrid), QStringList{"|"});
}

// A range whose header a hand edit or an older program wrote ("." or "," in its bounds, no
// decimals) comes back from the menu editor's untouched OK as the same range, whichever decimal
// separator the program's number format has.
TEST_F(SensorDialogTest, StoredBoundsComeBackFromAnUntouchedOkAsTheSameNumbers) {
    struct Case {
        const char* from;
        const char* to;
    };
    // Each case is a stored header in a different spelling: no decimals, a dot or a comma,
    // negative bounds, and a thousand-sized value. Each must come back as the same number
    // whichever separator is active.
    const Case cases[] = {
        {"10", "20.5"},     {"10.0", "20.5"}, {"10.25", "20.5"}, {"10,25", "20,5"},
        {"-10.5", "-2"},    {"-7,25", "0.5"}, {"-1234.5", "99"},
    };
    // Reads a number with either separator, so the checks compare values rather than spellings;
    // "20.5" and "20,5" both read as 20.5.
    const auto value = [](const QString& text) {
        double v = 0;
        EXPECT_TRUE(TryStrToFloatEitherSep(text, v)) << text.toStdString();
        return v;
    };
    // The destructor restores the global number format even when an ASSERT leaves the test early,
    // so later tests do not run with the separator changed here.
    struct FormatBack {
        ~FormatBack() { ResetFmtSettings(); }
    } back;
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        // The editor's number fields take the program's format when they are made.
        menuEditor.Free();
        FmtSettings.DecimalSeparator = separator;
        // The thousand separator is set to the other sign, so the two never clash: with "," as the
        // decimal, "." groups thousands, and the reverse.
        FmtSettings.ThousandSeparator = separator == u',' ? u'.' : u',';
        menuEditor.Adopt(new TEditMakroF);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.from) + " / " + c.to + " with " + char(separator.unicode()));
            // Each case starts from a new module holding exactly one section.
            const PPSModul m = module(552, "Keller");
            TPSObj& live = channel(m, 0);
            live.Pgm = SectionLines(live.ObjName, 3, QString(), c.from, c.to, {"Lampe einschalten"});
            TAnalogSensorF form;
            form.SetModule(m);
            form.SetupForType(false, 552);
            form.show();
            const TPSObj& shown = *form.EditedModule()->Devices[0]->ObjHandle;
            // The grid shows the bounds exactly as they were stored, not reformatted.
            ASSERT_EQ(grid(form.SteGrid).first(), QString(c.from) + u'|' + c.to);
            // Selecting the row is what lets WorkAnwBtn open the editor on this range.
            form.SteGrid->setCurrentCell(0, 0);
            QString shownFrom, shownTo;
            // The editor's bound fields are read as the editor opens and then confirmed unchanged,
            // so any drift comes only from reading and writing the bounds back.
            OnModal<TEditMakroF>([&](TEditMakroF& e) {
                shownFrom = e.Wert1Edt->text();
                shownTo = e.Wert2Edt->text();
                QTest::mouseClick(e.OKBtn, Qt::LeftButton);
            });
            QTest::mouseClick(form.WorkAnwBtn, Qt::LeftButton);
            // No message box may appear on the way.
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'/').toStdString();
            EXPECT_EQ(value(shownFrom), value(c.from)) << shownFrom.toStdString();
            EXPECT_EQ(value(shownTo), value(c.to)) << shownTo.toStdString();

            // The header and the condition read back hold the range as it was.
            ASSERT_EQ(shown.Pgm.size(), 5);
            // The rewritten header must still parse as a range header and hold the same values
            // under "VW:" and "BW:".
            const QString header = shown.Pgm[0];
            ASSERT_TRUE(IsRangeHeader(header)) << header.toStdString();
            EXPECT_EQ(value(GetKeyValue("VW:", header)), value(c.from)) << header.toStdString();
            EXPECT_EQ(value(GetKeyValue("BW:", header)), value(c.to)) << header.toStdString();
            // The condition reads "-#WENN name ZWISCHEN from UND to DANN", which is seven words;
            // the lower bound is word 3 and the upper bound word 5. This holds only while the
            // object name has no blanks.
            const QStringList condition = shown.Pgm[1].split(u' ');
            ASSERT_EQ(condition.size(), 7) << shown.Pgm[1].toStdString();
            EXPECT_EQ(value(condition[3]), value(c.from)) << shown.Pgm[1].toStdString();
            EXPECT_EQ(value(condition[5]), value(c.to)) << shown.Pgm[1].toStdString();
            EXPECT_EQ(shown.Pgm[2], "-&Lampe einschalten");
            const QStringList row = grid(form.SteGrid).first().split(u'|');
            EXPECT_EQ(value(row[0]), value(c.from));
            EXPECT_EQ(value(row[1]), value(c.to));
        }
    }
}

// A bound that cannot be read stops the new range before any editor opens. The box names the
// column: "x" as the lower bound reports column 1, and an empty upper bound reports column 2.
TEST_F(SensorDialogTest, BoundsThatDoNotReadOpenNoEditorAndLeaveNoRow) {
    const PPSModul m = module(552, "Keller");
    TAnalogSensorF form;
    form.SetModule(m);
    form.SetupForType(false, 552);
    form.show();
    for (const auto& [from, to, message] :
         {std::tuple{"x", "5", "Ungültiges Zahlenformat in Spalte 1"},
          std::tuple{"5", "", "Ungültiges Zahlenformat in Spalte 2"}}) {
        // answerBoxes({}) starts a fresh record, so boxes() holds only what this round shows.
        answerBoxes({});
        form.FloatInpVon->setText(from);
        form.FloatInpBis->setText(to);
        QTest::mouseClick(form.NewRangeBtn, Qt::LeftButton);
        EXPECT_EQ(boxes(), QStringList{message});
        EXPECT_EQ(grid(form.SteGrid), QStringList{"|"});
        EXPECT_TRUE(channel(m, 0).Pgm.isEmpty());
    }
}

// Switches to the bar display and sets the bar's lower bound above its upper bound.
TEST_F(SensorDialogTest, BarBoundsAreCorrectedAndTheAddressIsSharedByBothChannels) {
    const PPSModul m = module(551, "Bad");
    TAnalogSensorF form;
    form.SetModule(m);
    form.SetupForType(false, 551);
    form.show();
    EXPECT_FALSE(form.ChannelCB->isHidden());
    form.Darstellungsart->Button(1)->click();
    EXPECT_TRUE(form.BalkenPnl->isVisible());
    // With the upper bound at 50, a lower bound of 60 is corrected to 49, one below the upper
    // bound, and the dialog beeps.
    form.BalkenPnl->ZBis->setValue(50);
    form.BalkenPnl->ZVon->setValue(60);
    EXPECT_EQ(form.BalkenPnl->ZVon->value(), 49);
    EXPECT_EQ(TestPort().Beeps.last(), kBeepHand);

    // The humidity channel: the address goes to both devices.
    form.ChannelCB->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
    // signal is sent by hand to run the dialog's channel change.
    Q_EMIT form.ChannelCB->activated(1);
    EXPECT_EQ(form.EinheitLb->text(), "%");
    // the temperature channel was stored on the change, into the dialog's copy
    EXPECT_EQ(channel(form.EditedModule(), 0).RGBoxI, 1);
    EXPECT_EQ(channel(form.EditedModule(), 0).GgeFrom, 49);
    form.AdressEditCB->click();
    // 4660 is 0x1234, so the address is stored high byte first in the first two bytes as 0x12,
    // 0x34, and the remaining two bytes are 0. Every device of the module must receive it.
    form.AdressEdt->setText("4660");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    for (const PDevice& d : m->Devices)
        EXPECT_EQ(d->DAdr.Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0, 0}));
    EXPECT_TRUE(ProjectIsChanged());
}

// A new module name beside an address that is refused: the OK applies nothing, the module keeps
// its name and the project has nothing to save.
TEST_F(SensorDialogTest, ARefusedOkLeavesTheModuleNameAsItWas) {
    // Each case opens a different dialog type on its own module, with the same refused input.
    struct Case {
        int32_t code;
        std::function<TModuleDialog*(const PPSModul&)> open;
    };
    const Case cases[] = {
        {551,
         [](const PPSModul& m) {
             auto* f = new TAnalogSensorF;
             f->SetModule(m);
             f->SetupForType(false, 551);
             return f;
         }},
        {553,
         [](const PPSModul& m) {
             auto* f = new TBin2SensorF;
             f->SetModule(m);
             f->SetupForType(false, 553);
             return f;
         }},
    };
    for (const Case& c : cases) {
        const PPSModul m = module(c.code, "Raum" + QString::number(c.code));
        const QString name = m->MName;
        // The project is marked unchanged before the dialog opens, so ProjectIsChanged afterwards
        // reports only what this OK stored.
        MarkProjectUnchanged();
        const std::unique_ptr<TModuleDialog> form(c.open(m));
        form->show();
        answerBoxes({});
        form->ModNamEdt->setText("Anders");
        form->AdressEditCB->click();
        // 3 lies below the allowed address range, so the OK is refused although the new name alone
        // would be accepted.
        form->AdressEdt->setText("3");
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible()) << c.code;
        EXPECT_EQ(m->MName, name) << c.code;
        // The refused OK must not leave the new name behind in the module list either.
        EXPECT_EQ(ModuleList.IndexOf("Anders"), -1) << c.code;
        EXPECT_FALSE(ProjectIsChanged()) << c.code;
    }
}

TEST_F(SensorDialogTest, RefusedAddressesAndNamesStoreNothing) {
    const PPSModul m = module(553, "Wasser");
    module(553, "Keller");
    // The device gets a learnt address whose four bytes are all checked after every refused OK.
    m->Devices[0]->DAdr = {4, 2, {255, 255, 255, 0}};
    // A macro line that names the sensor and is as long as the project file holds: a longer
    // name would make it longer.
    CreateObject("Alarm")->Pgm = {"-Text:=\"" + QString(1005, u'x') + "\"; Wasser:=1"};
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    // Each case changes one field, found by its object name, to a refused value. The test also
    // changes the description each time, which must not be stored either.
    const Case cases[] = {
        {"AdressEdt", "3", "Adresse muss zwischen 4 und 65535 liegen"},
        {"AdressEdt", "vier", "Adresse muss zwischen 4 und 65535 liegen"},
        {"ObjNamEdt", "Keller", "Es gibt schon ein Objekt mit diesem Namen"},
        {"ModNamEdt", "KELLER", "Dieser Modulname existiert schon"},
        {"ObjNamEdt", "Wasserfall",
         "Der neue Name macht eine Zeile des Makros Alarm zu lang.\rZeile 1 ist um 4 Zeichen zu "
         "lang: eine Makrozeile darf höchstens 1024 Zeichen lang sein."},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no refused input from the previous case carries over.
        TBin2SensorF form;
        form.SetModule(m);
        form.SetupForType(false, 553);
        form.show();
        answerBoxes({});
        form.ObjBezEdt->setText("geändert");
        form.findChild<QLineEdit*>(c.field)->setText(c.text);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible()) << c.field;
        EXPECT_EQ(boxes(), QStringList{c.message}) << c.text;
        // The description typed before the refused OK must not reach the object.
        EXPECT_EQ(channel(m, 0).OBez, "Wasser");
        EXPECT_EQ(channel(m, 0).ObjName, "Wasser");
        EXPECT_EQ(m->MName, "Wasser");
        EXPECT_EQ(m->Devices[0]->DAdr.Bytes, (std::array<uint8_t, 4>{255, 255, 255, 0}));
    }
    // The unchanged address text keeps all four bytes of a learnt address.
    TBin2SensorF form;
    form.SetModule(m);
    form.SetupForType(false, 553);
    form.show();
    // The address text shows the first two bytes 255, 255 as 65535. Leaving that text as it is
    // must keep the last two bytes (255 and 0) as well.
    EXPECT_EQ(form.AdressEdt->text(), "65535");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(m->Devices[0]->DAdr.Bytes, (std::array<uint8_t, 4>{255, 255, 255, 0}));
}

// Escape and the title bar's close button close each sensor dialog as "&Schließen" does, with
// its checks: a name it refuses keeps the dialog open and stores nothing.
TEST_F(SensorDialogTest, EscapeAndTheCloseBoxStoreAsSchliessenDoes) {
    // Two ways to leave a dialog without its OK button: closing the window directly, or pressing
    // Escape with the focus in a field.
    const std::pair<const char*, std::function<void(QDialog&, QWidget*)>> ways[] = {
        {"close box", [](QDialog& d, QWidget*) { d.close(); }},
        {"Escape", [](QDialog&, QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    // The taken name every dialog is given.
    module(553, "Keller");
    int n = 0;
    for (const SensorDialog& c : sensorDialogs())
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(std::to_string(c.code) + " " + way);
            // A numbered name for each round, so the modules do not collide with each other.
            const PPSModul m = module(c.code, QStringLiteral("Sensor%1").arg(++n));
            TPSObj& o = channel(m, 0);
            const QString name = o.ObjName;
            SensorFields f = c.open(m);
            f.form->show();
            answerBoxes({});
            // Marked after the dialog opens, so only what leaving the dialog stores counts.
            MarkProjectUnchanged();
            const QString description = QStringLiteral("Neu %1").arg(n);
            f.description->setText(description);
            f.name->setText("Keller");
            leave(*f.form, f.description);
            // The first leave is refused: the dialog stays open, one box is shown, and the new
            // description is not stored.
            EXPECT_TRUE(f.form->isVisible());
            EXPECT_EQ(boxes(), QStringList{"Es gibt schon ein Objekt mit diesem Namen"});
            EXPECT_NE(o.OBez, description);
            answerBoxes({});
            // The dialog shows underscores of a stored name as blanks, so the name is typed back
            // in that form.
            f.name->setText(UnderscoresToBlanks(name));  // the name back as the dialog shows it
            leave(*f.form, f.description);
            EXPECT_FALSE(f.form->isVisible());
            // 1 is QDialog::Accepted: leaving this way ends the dialog as the accept does.
            EXPECT_EQ(f.form->result(), 1);
            EXPECT_EQ(o.OBez, description);
            EXPECT_TRUE(ProjectIsChanged());
        }
}

// A taken name typed into a sensor dialog, then one click on "&Schließen": the click leaves the
// name field, whose refusal is told once; the click then stops, and the dialog stays open.
TEST_F(SensorDialogTest, ARefusedNameIsToldOncePerClick) {
    module(553, "Keller");
    int n = 0;
    for (const SensorDialog& c : sensorDialogs()) {
        SCOPED_TRACE(c.code);
        const PPSModul m = module(c.code, QStringLiteral("Sensor%1").arg(++n));
        SensorFields f = c.open(m);
        QDialog* form = f.form.get();
        QLineEdit* name = f.name;
        form->show();
        // The window must be active for leaving the name field to be a focus change the dialog
        // sees.
        form->activateWindow();
        QApplication::setActiveWindow(form);
        answerBoxes({});
        QTest::mouseClick(name, Qt::LeftButton);
        // Ctrl+A selects the old name, so the typed keys replace it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "Keller");
        // The button is found by object name because the dialogs share no common type here.
        QTest::mouseClick(form->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        EXPECT_EQ(boxes(), QStringList{"Es gibt schon ein Objekt mit diesem Namen"});
        EXPECT_TRUE(form->isVisible());
        // The next click is told again.
        QTest::mouseClick(form->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        // boxes() keeps every box since answerBoxes, so the second click adds exactly one more.
        EXPECT_EQ(boxes().size(), 2);
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(SensorDialogTest, ALanUnitBeyondTheListIsKept) {
    const PPSModul m = module(554, "Rauch");
    // A LAN unit type that the list cannot show as one of its entries. The box shows "20" for it,
    // and OK must write 1020 back unchanged.
    m->Devices[0]->DAdr.Type = 1020;
    TBin2SensorF form;
    form.SetModule(m);
    form.SetupForType(false, 554);
    form.show();
    EXPECT_EQ(form.LANIdxCB->currentText(), "20");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(m->Devices[0]->DAdr.Type, 1020);
}

// Starts with an "AE" section only, so only its marker panel shows.
TEST_F(SensorDialogTest, AlarmSectionMarkersFollowTheProgramLines) {
    const PPSModul m = module(555, "Fenster");
    TPSObj& o = channel(m, 0);
    // Kind 2 with a key and no bounds writes a state section instead of a range section.
    o.Pgm << SectionLines(o.ObjName, 2, "AE", QString(), QString(), {"Lampe ausschalten"});
    TBin2SensorF form;
    form.SetModule(m);
    form.SetupForType(false, 555);
    form.show();
    // What the dialog shows and stores: its copy of the object.
    TPSObj& shown = *form.EditedModule()->Devices[0]->ObjHandle;
    EXPECT_TRUE(form.AEMakroExistsPnl->isVisible());
    EXPECT_FALSE(form.ABMakroExistsPnl->isVisible());

    // Answers the editor that MakroAlarmBtn opens; the new statement creates the "AB" section, and
    // its marker appears.
    confirmEditor({"Lampe einschalten"});
    QTest::mouseClick(form.MakroAlarmBtn, Qt::LeftButton);
    EXPECT_TRUE(form.ABMakroExistsPnl->isVisible());
    EXPECT_TRUE(shown.Pgm.contains("-&%SB;AB"));

    // Cancelled: the lines stay as they are.
    const QStringList before = shown.Pgm;
    OnModal<TEditMakroF>([](TEditMakroF& e) { e.CancelBtn->click(); });
    QTest::mouseClick(form.MakroAEBtn, Qt::LeftButton);
    EXPECT_EQ(shown.Pgm, before);
    EXPECT_TRUE(form.AEMakroExistsPnl->isVisible());

    // Confirmed without statements: the section goes, and its marker.
    OnModal<TEditMakroF>([](TEditMakroF& e) {
        // Removes the statements one by one from the top until the list is empty, then confirms
        // with OK.
        while (e.AnwBox->count() > 0) {
            e.AnwBox->setCurrentRow(0);
            e.DelBtnClick();
        }
        e.OKBtn->click();
    });
    QTest::mouseClick(form.MakroAEBtn, Qt::LeftButton);
    // An emptied section is removed with its header, and its marker panel hides. The other section
    // stays.
    EXPECT_FALSE(shown.Pgm.contains("-&%SB;AE"));
    EXPECT_FALSE(form.AEMakroExistsPnl->isVisible());
    EXPECT_TRUE(form.ABMakroExistsPnl->isVisible());
}

TEST_F(SensorDialogTest, TheGasSensorAndTheProtectionMask) {
    const PPSModul gas = module(557, "Gas");
    // A rights mask is set before setup, so the dialog builds its enabled states from it.
    UserRights = 0x10 | 0x04;
    TBin2SensorF form;
    form.SetModule(gas);
    form.SetupForType(false, 557);
    // This type's battery button reads as an address assignment.
    EXPECT_EQ(form.NewBattBtn->text(), "Adresse &vergeben");
    for (QWidget* w :
         std::initializer_list<QWidget*>{form.MakroAlarmBtn, form.MakroAEBtn, form.MakroBtn,
                                         form.ObjNamEdt, form.GetSymBtn, form.ObjBezEdt})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The location stays editable under the same mask.
    EXPECT_TRUE(form.StandortEdt->isEnabled());
    // UserRights is a global, so it is cleared for the tests that follow.
    UserRights = 0;
}

TEST_F(SensorDialogTest, TheDisconnectorsDelayIsKeptAndSavedAndItsDescriptionNamesTheModule) {
    const PPSModul m = module(565, "FI");
    {
        // The dialog lives in its own scope and is destroyed before the module is checked.
        TKWDFITF form;
        form.SetModule(m);
        form.SetupForType(false, 565);
        form.show();
        // The delay starts at 0, and its spin box allows up to 120.
        EXPECT_EQ(form.PowerDownSecsSE->value(), 0);
        EXPECT_EQ(form.PowerDownSecsSE->maximum(), 120);
        form.PowerDownSecsSE->setValue(45);
        form.ObjBezEdt->setText("Keller FI");
        // Runs the description field's exit step directly, after which the label shows the new
        // text.
        form.ObjBezEdtExit();
        EXPECT_EQ(form.BezLb->text(), "Keller FI");
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    }
    // The description becomes the module name.
    EXPECT_EQ(m->MName, "Keller FI");
    // The delay is stored in the first device's Data0.
    EXPECT_EQ(m->Devices[0]->Data0, 45);

    QTemporaryDir dir;
    const QString file = dir.filePath("FI.SPG");
    ASSERT_TRUE(SaveProject(file));
    // The model is reset and the type list refilled before the load, so the 45 read afterwards can
    // only come from the file.
    ResetModelGlobals();
    FillBaseTypeList();
    ASSERT_TRUE(LoadProject(file));
    ASSERT_EQ(ModuleList.Count(), 1);
    EXPECT_EQ(ModuleList.Objects(0)->Devices[0]->Data0, 45);
}

TEST_F(SensorDialogTest, TheWeatherSensorsAddressSlotPagesAndRainObjects) {
    const PPSModul first = module(707, "Wetter");
    const PPSModul second = module(707, "Dach");
    TMTX90ModulF form;
    form.SetModule(first);
    form.Setup(false);
    form.show();
    // The first module's last address byte is 2 while the box shows "1"; slot 0 corresponds to the
    // byte 1.
    EXPECT_EQ(form.AdressCB->currentText(), "1");
    // The dialog opens on the rain sensor page with 295 in its per-drop field.
    EXPECT_EQ(form.PageControl1->tabText(form.PageControl1->currentIndex()), "Regensensor");
    EXPECT_EQ(form.MLJeTropfenCB->value(), 295);

    // Slot 0 holds the second sensor: refused, nothing changes.
    form.AdressCB->setCurrentIndex(0);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{"Diese Adresse wurde schon an Dach vergeben"});
    EXPECT_TRUE(form.isVisible());
    // The refused OK keeps the old last byte 2.
    EXPECT_EQ(first->Devices[0]->DAdr.Bytes[3], 2);

    // Freed, it is taken: every device of the module and the three rain objects follow.
    answerBoxes({});
    const int at = ModuleList.IndexOfObject(second);
    // The second module is freed and then removed from the list, so slot 0 becomes free.
    FreeModuleAt(at);
    ModuleList.Delete(at);
    form.HistRegenmengeCB->setChecked(true);
    // Switches the wind display to the bars, which shows its panel.
    form.findChild<TRadioGroup*>("WindGDarst")->Button(1)->click();
    EXPECT_FALSE(form.WindGPnl->isHidden());
    // Empties the temperature bar's upper bound. The OK reports it, yet the dialog closes, and the
    // temperature bounds keep -20 to 60.
    form.TempPnl->ZBis->findChild<QLineEdit*>()->clear();
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{"Ungültige Zahleneingabe-Temperatursensor"});
    EXPECT_FALSE(form.isVisible());
    // Every device of the module gets slot 0 as its last byte, 1.
    for (const PDevice& d : first->Devices)
        EXPECT_EQ(d->DAdr.Bytes, (std::array<uint8_t, 4>{255, 255, 255, 1}))
            << d->DNam.toStdString();
    // Only the first rain record is still alive, since the second module was freed. All four rain
    // objects of the first record must now record history.
    const auto record = RainRecords[0].lock();
    ASSERT_TRUE(record);
    EXPECT_TRUE(RainRecords[1].expired());
    for (const PPSObj& o : {record->ObjDay, record->ObjLastHour, record->ObjToday, record->ObjHour})
        EXPECT_TRUE(o->Hist) << o->ObjName.toStdString();
    const TPSObj& temp = object("Wetter_Temp");
    EXPECT_EQ(temp.GgeFrom, -20);
    EXPECT_EQ(temp.GgeTo, 60);
    // The wind object stores the bar display chosen above as 1.
    EXPECT_EQ(object("Wetter_Wind").RGBoxI, 1);
}

// The object editor opened from a sensor dialog shows what it changed; entries typed before it and
// not yet stored stay.
TEST_F(SensorDialogTest, EditingTheMacroKeepsEntriesNotYetStored) {
    // Stands in for the object editor: it shows nothing, changes the target's description, flips
    // its history flag and reports the edit as accepted.
    struct EditorPort : TObjectEditorPort {
        TObjectEditorResult ShowEditor(QWidget*, const TObjectEditTarget& target,
                                       const TObjectEditorStart&) override {
            TPSObj& obj = target.Object();
            obj.OBez = "Vom Editor";
            obj.Hist = !obj.Hist;
            return TObjectEditorResult::Accepted;
        }
    } port;
    // Every object editor opened from here on goes through this port.
    InstallObjectEditorPort(&port);
    const PPSModul alarm = module(553, "Wasser");
    TBin2SensorF bin2;
    bin2.SetModule(alarm);
    bin2.SetupForType(false, 553);
    bin2.show();
    // Text typed into the location and name fields but not yet stored; it must survive the editor
    // round trip.
    bin2.StandortEdt->setText("Keller");
    bin2.ObjNamEdt->setText("Wasser Keller");
    bin2.MakroBtn->click();
    EXPECT_EQ(bin2.StandortEdt->text(), "Keller");
    EXPECT_EQ(bin2.ObjNamEdt->text(), "Wasser Keller");
    // The description field shows what the editor wrote.
    EXPECT_EQ(bin2.ObjBezEdt->text(), "Vom Editor");

    const PPSModul weather = module(707, "Wetter");
    TMTX90ModulF mtx;
    mtx.SetModule(weather);
    mtx.Setup(false);
    mtx.show();
    mtx.Pages[1].ObjNamEdt->setText("Feuchte Dach");
    // The history flag before the editor runs, so the flip can be checked.
    const bool hist = mtx.Pages[0].HistCB->isChecked();
    mtx.TempMakroBtn->click();
    // The port is a local object, so it is removed before the test ends and nothing can reach it
    // afterwards.
    InstallObjectEditorPort(nullptr);
    EXPECT_EQ(mtx.Pages[1].ObjNamEdt->text(), "Feuchte Dach");
    EXPECT_EQ(mtx.Pages[0].ObjBezEdt->text(), "Vom Editor");
    // The first page reflects the editor's changes, and the second page keeps its typed name.
    EXPECT_EQ(mtx.Pages[0].HistCB->isChecked(), !hist);
}

}  // namespace

namespace {
// Each module dialog's object-name field as the user types into it: a refused character is
// told in the dialog's status bar, and still told when the word is typed to its end.
TEST_F(SensorDialogTest, EveryModuleDialogTellsARefusedCharacterOfAName) {
    struct Case {
        int32_t code;
        const char* field;
        std::function<std::unique_ptr<QDialog>(const PPSModul&, int32_t)> open;
    };
    // Opens the dialogs that use SetModule and SetupForType; the weather sensor case opens its
    // own.
    const auto typed = [](auto* d, const PPSModul& m, int32_t code) {
        d->SetModule(m);
        d->SetupForType(false, code);
        return std::unique_ptr<QDialog>(d);
    };
    const Case cases[] = {
        {205, "ObjNamEdt",
         [&](const PPSModul& m, int32_t c) { return typed(new TBinAktorF, m, c); }},
        {401, "ObjNamEdt",
         [&](const PPSModul& m, int32_t c) { return typed(new TBinSensorF, m, c); }},
        {552, "ObjNamEdt",
         [&](const PPSModul& m, int32_t c) { return typed(new TAnalogSensorF, m, c); }},
        {707, "TempObjNamEdt",
         [](const PPSModul& m, int32_t) {
             auto* d = new TMTX90ModulF;
             d->SetModule(m);
             d->Setup(false);
             return std::unique_ptr<QDialog>(d);
         }},
    };
    for (const Case& c : cases) {
        {
            // Each case opens in its own scope, so the dialog is destroyed before ClearProject.
            const std::unique_ptr<QDialog> d = c.open(module(c.code, "Raum"), c.code);
            d->show();
            auto* name = d->findChild<TExtInpEdt*>(c.field);
            auto* bar = d->findChild<QStatusBar*>("StatusBar");
            ASSERT_TRUE(name && bar) << c.code;
            {
                // The field's signals are blocked while it is emptied, so the clearing runs none
                // of its handlers and only the typed text reaches them.
                const QSignalBlocker quiet(name);
                name->clear();
            }
            bar->clearMessage();
            typeText(name, QString::fromUtf8("Küche"));
            // "ü" is refused as it is typed and the remaining characters are kept, so "Küche"
            // becomes "Kche".
            EXPECT_EQ(name->text(), "Kche") << c.code;
            EXPECT_FALSE(bar->currentMessage().isEmpty()) << c.code;
        }
        // Clearing the project frees the name "Raum" for the next case.
        ClearProject();
    }
}
}  // namespace

namespace {
// A module name has at most 32 characters in every dialog that edits one: a 33rd typed is not
// taken.
TEST(ModuleNameField, TakesAtMostThirtyTwoCharacters) {
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"Aktor", [] { return new TBinAktorF; }},
        {"Binärsensor", [] { return new TBinSensorF; }},
        {"Analogsensor", [] { return new TAnalogSensorF; }},
        {"Zweikanal", [] { return new TBin2SensorF; }},
        {"Wettersensor", [] { return new TMTX90ModulF; }},
        {"K8055", [] { return new TK8055F; }},
    };
    // One character more than the field takes.
    const QString typed = QString(33, u'M');
    for (const auto& [what, open] : dialogs) {
        // Each dialog is created without a module, since only the field's length limit is checked.
        const std::unique_ptr<QDialog> d(open());
        auto* name = d->findChild<QLineEdit*>("ModNamEdt");
        ASSERT_NE(name, nullptr) << what;
        name->clear();
        QTest::keyClicks(name, typed);
        EXPECT_EQ(name->text(), typed.left(32)) << what;
    }
}
}  // namespace

namespace {
// The module dialogs' free texts (module name, description, location) keep to what the project
// file holds: a character without a Windows-1252 byte is refused as it is typed, and told.
TEST_F(SensorDialogTest, ModuleDialogTextsRefuseWhatTheProjectFileCannotHold) {
    struct Case {
        int32_t code;
        std::function<QDialog*(const PPSModul&, int32_t)> open;
        QStringList fields;
    };
    // Opens the dialogs that use SetModule and SetupForType and returns them as plain dialogs.
    const auto typed = [](auto* d, const PPSModul& m, int32_t code) {
        d->SetModule(m);
        d->SetupForType(false, code);
        return static_cast<QDialog*>(d);
    };
    const Case cases[] = {
        {205,
         [&](const PPSModul& m, int32_t c) { return typed(new TBinAktorF, m, c); },
         {"ModNamEdt", "ObjBezEdt", "StandortEdt"}},
        {401,
         [&](const PPSModul& m, int32_t c) { return typed(new TBinSensorF, m, c); },
         {"ModNamEdt", "ObjBezEdt", "StandortEdt"}},
        {552,
         [&](const PPSModul& m, int32_t c) { return typed(new TAnalogSensorF, m, c); },
         {"ModNamEdt", "ObjBezEdt", "StandortEdt"}},
        {707,
         [](const PPSModul& m, int32_t) {
             auto* d = new TMTX90ModulF;
             d->SetModule(m);
             d->Setup(false);
             return static_cast<QDialog*>(d);
         },
         {"ModNamEdt", "TempObjBezEdt"}},
    };
    for (const Case& c : cases) {
        {
            // The dialog lives in this scope, so it is gone before ClearProject runs.
            const std::unique_ptr<QDialog> d(c.open(module(c.code, "Raum"), c.code));
            d->show();
            auto* bar = d->findChild<QStatusBar*>("StatusBar");
            ASSERT_NE(bar, nullptr) << c.code;
            for (const QString& field : c.fields) {
                auto* text = d->findChild<QLineEdit*>(field);
                ASSERT_NE(text, nullptr) << c.code << " " << field.toStdString();
                text->clear();
                bar->clearMessage();
                // The last character is refused, while the text before it, blank included, stays.
                typeText(text, QString::fromUtf8("Bad \u2600"));
                EXPECT_EQ(text->text(), "Bad ") << c.code << " " << field.toStdString();
                EXPECT_EQ(bar->currentMessage(), "Ungültiges Zeichen eingegeben")
                    << c.code << " " << field.toStdString();
                // The field gets a valid text back before the next field is checked.
                text->setText("Raum");
            }
        }
        ClearProject();
    }
}
}  // namespace

namespace {
// A module name typed in a module dialog keeps the rule of the name asked for a new module
// ("Kellerlüfter" is refused there): a refused name keeps the dialog open and the module its
// name. The disconnector's description names its module and obeys the same rule.
TEST_F(SensorDialogTest, OneRuleForModuleNamesInEveryDialogThatTypesOne) {
    struct Place {
        int32_t code;
        const char* field;
        std::function<QDialog*(const PPSModul&)> open;
    };
    const auto typed = [](auto* d, const PPSModul& m, int32_t code) -> QDialog* {
        d->SetModule(m);
        d->SetupForType(false, code);
        return d;
    };
    const Place places[] = {
        {205, "ModNamEdt", [&](const PPSModul& m) { return typed(new TBinAktorF, m, 205); }},
        {402, "ModNamEdt", [&](const PPSModul& m) { return typed(new TBinSensorF, m, 402); }},
        {552, "ModNamEdt", [&](const PPSModul& m) { return typed(new TAnalogSensorF, m, 552); }},
        {553, "ModNamEdt", [&](const PPSModul& m) { return typed(new TBin2SensorF, m, 553); }},
        {565, "ObjBezEdt", [&](const PPSModul& m) { return typed(new TKWDFITF, m, 565); }},
        {707, "ModNamEdt",
         [](const PPSModul& m) -> QDialog* {
             auto* d = new TMTX90ModulF;
             d->SetModule(m);
             d->Setup(false);
             return d;
         }},
    };
    // A name together with the box it must raise; nullptr means the name is taken.
    struct Name {
        const char* typed;
        const char* box;  // nullptr: taken
    };
    const Name names[] = {
        {"Türtaster", kInvalidModuleNameText},
        {"Kellerlüfter", kInvalidModuleNameText},
        {"2 Keller", kInvalidModuleNameText},
        {"Keller-Nord", kInvalidModuleNameText},
        {"FLUR", "Dieser Modulname existiert schon"},
        {"   ", "Kein Modulname eingegeben"},
        {"Keller Nord 2", nullptr},
    };
    for (const Place& p : places) {
        for (const Name& n : names) {
            // A "Flur" module exists each round, so "FLUR" collides with it regardless of case.
            module(402, "Flur");
            const PPSModul m = module(p.code, "Raum");
            const QString before = m->MName;
            const std::unique_ptr<QDialog> d(p.open(m));
            d->show();
            answerBoxes({});
            // The disconnector case types into its description, since that names its module.
            d->findChild<QLineEdit*>(p.field)->setText(QString::fromUtf8(n.typed));
            QTest::mouseClick(d->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
            const std::string where = std::to_string(p.code) + " " + n.typed;
            if (n.box) {
                EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(n.box)}) << where;
                EXPECT_TRUE(d->isVisible()) << where;
                EXPECT_EQ(m->MName, before) << where;
            } else {
                EXPECT_EQ(boxes(), QStringList()) << where;
                EXPECT_FALSE(d->isVisible()) << where;
                EXPECT_EQ(m->MName, QString::fromUtf8(n.typed)) << where;
            }
            // Clearing the project each round leaves "Flur" and "Raum" free for the next round.
            ClearProject();
        }
    }
}

// The weather sensor shows every object's name on its own page: a name one page gave up is free
// for another page before the close, so two objects swap names through a third name, typed with
// the keys and each page opened with a click on its tab; the macro line follows both.
TEST_F(SensorDialogTest, TheWeatherSensorsPagesSwapNamesThroughAThirdName) {
    const PPSModul m = module(707, "Wetter");
    TMTX90ModulF form;
    form.SetModule(m);
    form.Setup(false);
    form.show();
    // Active, so that leaving a field is a focus change the dialog sees.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    const QString first = form.Pages[0].ObjNamEdt->text();  // shown with blanks for "_"
    const QString second = form.Pages[1].ObjNamEdt->text();
    // The project's own objects, compared by identity at the end, so the check is that the names
    // moved rather than that the objects were replaced.
    const PPSObj a = LiveObjectOf(*form.Pages[0].Obj);
    const PPSObj b = LiveObjectOf(*form.Pages[1].Obj);
    const PPSObj alarm = CreateObject("Alarm");
    const QString firstCode = BlanksToUnderscores(first);
    const QString secondCode = BlanksToUnderscores(second);
    // A macro line names both objects and must follow the swap.
    alarm->Pgm = {QString("-%1:=1; %2:=2").arg(firstCode, secondCode)};
    MarkProjectUnchanged();
    answerBoxes({});
    const auto type = [&form](int page, const QString& name) {
        QTabBar* tabs = form.PageControl1->tabBar();
        // Opens the page by clicking the centre of its tab, as a user would.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QLineEdit* field = form.Pages[page].ObjNamEdt;
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, name);
        // Tab leaves the field, which is where the dialog takes the name.
        QTest::keyClick(field, Qt::Key_Tab);
    };
    // Page 0 gives up its name for "Zwischen", page 1 takes that freed name, and page 0 then takes
    // page 1's old name, which is free at that moment. No step may raise a box.
    type(0, "Zwischen");
    type(1, first);
    type(0, second);
    EXPECT_EQ(boxes(), QStringList{});
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(a->ObjName, secondCode);
    EXPECT_EQ(b->ObjName, firstCode);
    ASSERT_GE(ObjectList.IndexOf(secondCode), 0);
    ASSERT_GE(ObjectList.IndexOf(firstCode), 0);
    // Each name in the object list must lead to the object that now carries it.
    EXPECT_TRUE(ObjectList.Objects(ObjectList.IndexOf(secondCode)) == a);
    EXPECT_TRUE(ObjectList.Objects(ObjectList.IndexOf(firstCode)) == b);
    // Both names in the macro line are exchanged.
    EXPECT_EQ(alarm->Pgm, QStringList{QString("-%1:=1; %2:=2").arg(secondCode, firstCode)});
}
// The temperature and humidity sensor's two channels swap names through a name in between, the
// channel chosen with the keys in its box.
TEST_F(SensorDialogTest, TheAnalogSensorsChannelsSwapNamesThroughAThirdName) {
    const PPSModul m = module(551, "Bad");
    TAnalogSensorF form;
    form.SetModule(m);
    form.SetupForType(false, 551);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    const QString first = channel(m, 0).ObjName;
    const QString second = channel(m, 1).ObjName;
    // Marked after the dialog opens, so only the OK's storing counts.
    MarkProjectUnchanged();
    answerBoxes({});
    const auto rename = [&form](int ch, const QString& name) {
        form.ChannelCB->setFocus();
        // From the other channel, Up selects channel 0 and Down selects channel 1.
        QTest::keyClick(form.ChannelCB, ch == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(form.ChannelCB->currentIndex(), ch);
        QTest::mouseClick(form.ObjNamEdt, Qt::LeftButton);
        QTest::keyClick(form.ObjNamEdt, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.ObjNamEdt, name);
        QTest::keyClick(form.ObjNamEdt, Qt::Key_Tab);
    };
    // Channel 0 frees its name through "Zwischen", channel 1 takes it, and channel 0 then takes
    // channel 1's freed name.
    rename(0, "Zwischen");
    rename(1, first);
    rename(0, second);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(channel(m, 0).ObjName, second);
    EXPECT_EQ(channel(m, 1).ObjName, first);
    // The devices' names follow their objects.
    EXPECT_EQ(m->Devices[0]->DNam, second);
    EXPECT_EQ(m->Devices[1]->DNam, first);
    EXPECT_TRUE(ProjectIsChanged());
}
}  // namespace
