// The object editor's macro page and time-table page on their own: program lines, generated
// statements and section markers, trigger class and tick rate, the warning, declared variables,
// unstorable text; the time table's value lists by device, its checked time cells, its rows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "MacroFixture.h"
#include "ModalDriver.h"
#include "editing/EditMakro.h"
#include "editing/MacroText.h"
#include "model/ListHelpers.h"
#include "model/ProjectMaint.h"
#include "view/ClockInpE.h"

namespace {

class MakroPage : public MacroTest {
protected:
    TObjDefMakroPage page{NoFrame()};
};

TEST_F(MakroPage, GeneratedStatementsStayFirstAndSectionsLockTheMenuEditor) {
    TPSObj* o = add("Sensor");
    o->Pgm = QStringList{"-&Lampe einschalten", "-&%SB;", "-#AB", "-\u00A7Notiz", "-x:=1"};
    page.ShowObject(o->Handle, 0, 0);
    EXPECT_TRUE(page.AutoAnwLB->isVisibleTo(&page));
    EXPECT_EQ(ListTexts(page.AutoAnwLB), (QStringList{"Lampe einschalten", "AB"}));
    EXPECT_FALSE(page.MakroMenBtn->isEnabled());
    EXPECT_EQ(page.MemoLines(), (QStringList{"#Notiz", "x:=1"}));
    page.AnwMBox->appendPlainText("#neu");
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(o->Pgm, (QStringList{"-&Lampe einschalten", "-&%SB;", "-#AB", "-\u00A7Notiz", "-x:=1",
                                   "-\u00A7neu"}));

    page.AutoToManBtn->click();
    EXPECT_FALSE(page.AutoAnwLB->isVisibleTo(&page));
    EXPECT_TRUE(page.MakroMenBtn->isEnabled());
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(o->Pgm,
              (QStringList{"-Lampe einschalten", "-AB", "-\u00A7Notiz", "-x:=1", "-\u00A7neu"}));
}

// The menu editor is one window for the whole run; opened from a macro page it is a window of that
// page's editor (its transient owner), so that it stays above the editor it blocks, and afterwards
// it belongs where it did before.
TEST_F(MakroPage, TheMenuEditorOpensAsAWindowOfTheEditorThatOpensIt) {
    TMenuMacroEditorSlot menuEditor;
    menuEditor.Adopt(new TEditMakroF);
    QWidget* home = menuEditor.get()->parentWidget();
    TPSObj* o = add("Licht");
    page.ShowObject(o->Handle, 0, 0);
    page.show();
    ASSERT_TRUE(page.MakroMenBtn->isEnabled());
    bool owned = false;
    OnModal<TEditMakroF>([&](TEditMakroF& e) {
        owned = e.parentWidget() == &page && e.windowHandle() &&
                e.windowHandle()->transientParent() == page.windowHandle();
        e.reject();
    });
    page.MakroMenBtn->click();
    EXPECT_TRUE(owned);
    EXPECT_EQ(menuEditor.get()->parentWidget(), home);
}

TEST_F(MakroPage, TriggerClassAndTickRateRoundTrip) {
    TPSObj* o = add("Takt");
    page.ShowObject(o->Handle, 0, 0);
    EXPECT_EQ(page.SWCB->currentIndex(), 0);
    EXPECT_FALSE(page.PermTicksCB->isVisibleTo(&page));
    // The default 10 fits no item: OK keeps it.
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(o->PermTicks, 10);
    EXPECT_EQ(o->ACode, 254);

    page.SWCB->setCurrentIndex(1);
    EXPECT_TRUE(page.PermTicksCB->isVisibleTo(&page));
    page.PermTicksCB->setCurrentText("10");
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(o->ACode, 1);
    EXPECT_EQ(o->PermTicks, 3);
    page.ShowObject(o->Handle, 0, 0);
    EXPECT_EQ(page.PermTicksCB->currentText(), "10");

    // "*INIT" has no trigger class of the list: none is shown and OK keeps it.
    TPSObj* init = add("*INIT");
    init->ACode = 255;
    page.ShowObject(init->Handle, 0, 0);
    EXPECT_EQ(page.SWCB->currentIndex(), -1);
    EXPECT_FALSE(page.SWCB->isEnabled());
    EXPECT_FALSE(page.VGrid->isEnabled());
    ASSERT_TRUE(page.AcceptOK(*init));
    EXPECT_EQ(init->ACode, 255);
}

TEST_F(MakroPage, TheSendWarningComesOncePerRun) {
    TPSObj* o = add("Schnell");
    page.ShowObject(o->Handle, 0, 0);
    page.SWCB->setCurrentIndex(3);  // "jede Minute"
    page.SendeZuwCB->click();
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_TRUE(TestPort().Boxes[0].text.startsWith(
        "Achtung !\nDieses Makro wird in kurzen Zeitintervallen ausgeführt und die Option "
        "\"Senden auch bei Zuweisung ohne Änderung\" ist ausgewählt."));
    EXPECT_EQ(TestPort().Boxes[0].icon, BoxIcon::Warning);
    page.SendeZuwCB->click();
    page.SendeZuwCB->click();
    TPSObj* other = add("Anderes");
    other->ACode = 1;
    other->SndZuw = true;
    page.ShowObject(other->Handle, 0, 0);
    EXPECT_EQ(TestPort().Boxes.size(), 1);
}

TEST_F(MakroPage, DeclaredVariablesKeepTheirTwentyCharacterFields) {
    TypDefList.AddObject("Lueftung",
                         std::make_shared<TStrObj>(TStrObj{"Lueftung;1Z:aus;2Z:ein", 1}));
    TPSObj* o = add("Vars");
    o->VarDef = QStringList{FormatVarDef({"Modus", "Lueftung", "ein"}),
                            FormatVarDef({"Zaehler", "Zahl", "0"})};
    page.ShowObject(o->Handle, 0, 0);
    EXPECT_EQ(page.VGrid->rowCount(), 3);  // one empty row at the end
    // The start value of a state type is chosen among its states.
    page.VGrid->setCurrentCell(0, 2);
    EXPECT_TRUE(page.StartwCBox->isVisibleTo(&page));
    EXPECT_EQ(
        [&] {
            QStringList items;
            for (int i = 0; i < page.StartwCBox->count(); ++i)
                items << page.StartwCBox->itemText(i);
            return items;
        }(),
        (QStringList{"aus", "ein"}));
    EXPECT_EQ(page.StartwCBox->currentText(), "ein");
    page.StartwCBox->setCurrentIndex(0);
    // A number's start value is typed; no list.
    page.VGrid->setCurrentCell(1, 2);
    EXPECT_FALSE(page.StartwCBox->isVisibleTo(&page));
    // A name typed in the last row gets a new empty row; the type list sets its type.
    page.VGrid->setItem(2, 0, new QTableWidgetItem("Neu"));
    page.VGrid->setCurrentCell(2, 1);
    EXPECT_EQ(page.VGrid->rowCount(), 4);
    page.VarTypCBox->setCurrentText("Uhr");
    // The grid's editor takes at most 20 characters.
    page.VGrid->setCurrentCell(1, 0);
    page.VGrid->editItem(page.VGrid->item(1, 0));
    auto* line = page.VGrid->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maxLength(), 20);
    page.VGrid->setCurrentCell(0, 0);
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(o->VarDef, (QStringList{FormatVarDef({"Modus", "Lueftung", "aus"}),
                                      FormatVarDef({"Zaehler", "Zahl", "0"}),
                                      FormatVarDef({"Neu", "Uhr", ""})}));
    // "&Löschen" takes the current row out.
    page.VGrid->setCurrentCell(1, 0);
    page.DelVarBtn->click();
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(o->VarDef.size(), 2);
    EXPECT_TRUE(o->VarDef.at(1).startsWith("Neu"));
}

TEST_F(MakroPage, TextTheProjectFileCannotHoldIsRefusedAtItsLine) {
    TPSObj* o = add("Paste");
    o->Pgm = QStringList{"-Lampe einschalten"};
    page.ShowObject(o->Handle, 0, 0);
    page.AnwMBox->setPlainText("Lampe einschalten\nText:=\"\u2603\"\nLampe ausschalten");
    EXPECT_FALSE(page.AcceptOK(*o));
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Zeile 2 des Makros enthält ein Steuerzeichen oder ein Zeichen, das "
                          "nicht gespeichert werden kann."});
    EXPECT_EQ(SelectedText(page.AnwMBox), "Text:=\"\u2603\"");
    EXPECT_EQ(o->Pgm, QStringList{"-Lampe einschalten"});  // nothing stored, nothing lost
    EXPECT_EQ(page.MemoLines().size(), 3);
}

// The project file holds 1024 characters of a line after its marker: a memo line up to that
// length is stored and shown again whole; a longer one is refused at its line, with the room it
// has (one less for a line stored behind a guard blank), and nothing is stored. Only the
// characters beyond the room are selected, so that one BackSpace makes the line fit.
TEST_F(MakroPage, LinesBeyondWhatTheProjectFileHoldsAreRefusedAtTheirLine) {
    TPSObj* o = add("Lang");
    const auto statement = [](int length) { return "Text:=\"" + QString(length - 8, u'x') + '"'; };
    struct Case {
        QString line;
        QString refusal;  // empty: stored
        int excess = 0;
    };
    QList<Case> cases;
    for (int length = 1017; length <= 1025; ++length)
        cases.append({statement(length),
                      length <= 1024 ? QString()
                                     : QStringLiteral("Zeile 2 ist um %1 Zeichen zu lang: eine "
                                                      "Makrozeile darf höchstens 1024 Zeichen "
                                                      "lang sein.")
                                           .arg(length - 1024),
                      std::max(length - 1024, 0)});
    cases.append({"&" + QString(1022, u'x'), {}});
    cases.append({"&" + QString(1023, u'x'),
                  "Zeile 2 ist um 1 Zeichen zu lang: eine Makrozeile darf höchstens 1023 Zeichen "
                  "lang sein.",
                  1});
    // Trailing blanks are not stored: they are no part of what is too long.
    cases.append({statement(1026) + "   ",
                  "Zeile 2 ist um 2 Zeichen zu lang: eine Makrozeile darf höchstens 1024 Zeichen "
                  "lang sein.",
                  2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        TestPort().Reset();
        o->Pgm = QStringList{"-Lampe einschalten"};
        page.ShowObject(o->Handle, 0, 0);
        page.AnwMBox->setPlainText("Lampe einschalten\n" + c.line);
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(page.AcceptOK(*o));
            EXPECT_EQ(TestPort().BoxTexts(), QStringList{c.refusal});
            const QString fitting = TrimTrailingBlanks(c.line).chopped(c.excess);
            EXPECT_EQ(SelectedText(page.AnwMBox), TrimTrailingBlanks(c.line).right(c.excess));
            EXPECT_EQ(o->Pgm, QStringList{"-Lampe einschalten"});
            QTest::keyClick(page.AnwMBox, Qt::Key_Backspace);
            TestPort().Reset();
            EXPECT_TRUE(page.AcceptOK(*o));
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
            EXPECT_EQ(page.MemoLines().value(1),
                      fitting + c.line.mid(TrimTrailingBlanks(c.line).size()));
            continue;
        }
        EXPECT_TRUE(page.AcceptOK(*o));
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
        ASSERT_EQ(o->Pgm.size(), 2);
        EXPECT_EQ(ManualLineText(o->Pgm.at(1)), c.line);
        // Opened again, the memo shows the line whole, and OK stores it unchanged.
        const QStringList stored = o->Pgm;
        page.ShowObject(o->Handle, 0, 0);
        EXPECT_EQ(page.MemoLines(), QStringList({"Lampe einschalten", c.line}));
        EXPECT_TRUE(page.AcceptOK(*o));
        EXPECT_EQ(o->Pgm, stored);
    }
}

TEST_F(MakroPage, TheNameListHasTheThermostatsSevenMembers) {
    PDevice thermostat = CreateDevice();
    thermostat->DID = 301;
    TPSObj* heizung = add("Heizung", "TQW25k-Raumregler", 'Z');
    heizung->DevHandle = thermostat;
    TPSObj* o = add("Mac");
    page.ShowObject(o->Handle, 0, 0);
    page.ProgObjBtn->click();
    EXPECT_EQ(ListTexts(page.ProgLB).filter("Heizung").size(), 8);
    page.ProgAnwBtn->click();
    EXPECT_EQ(page.ProgAnwLB->count(), kStatementPhraseCount);
    EXPECT_EQ(page.ProgAnwLB->item(0)->text(), StatementPhrases[0]);  // in their own order
}

// ---- Time table -----------------------------------------------------------------------------

class TimePage : public MacroTest {
protected:
    TObjDefTimePage page{NoFrame()};
    QString lastTyped;  // the time input's text just before it was left
    TPSObj* bound(const QString& name, const QString& typ, char kind, int did) {
        TPSObj* o = add(name, typ, kind);
        o->HdwTyp = 1;
        PDevice d = CreateDevice();
        d->DID = did;
        o->DevHandle = d;
        return o;
    }
    QStringList values() const {
        QStringList items;
        for (int i = 0; i < page.ValCB->count(); ++i) items << page.ValCB->itemText(i);
        return items;
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = page.SteGrid->item(row, column);
        return item ? item->text() : QString();
    }
    void clickCell(int row, int column) {
        const QRect cell = page.SteGrid->visualRect(page.SteGrid->model()->index(row, column));
        QTest::mouseClick(page.SteGrid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Types into the time input of a cell and leaves it as Tab would.
    void typeTime(int row, int column, const QString& typed) {
        clickCell(row, column);
        TClockInpE* edit = column == 2 ? page.ClockEdt : page.DauerEdt;
        ASSERT_TRUE(edit->isVisibleTo(&page));
        edit->SetText(QString());
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, typed);
        lastTyped = edit->Text();
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

TEST_F(TimePage, WhoHasThePageAndWhichValuesItOffers) {
    struct Case {
        const char* typ;
        char kind;
        int did;
        int16_t hdwTyp;
        bool shown;
        int columns;
        const char* header;
        int valueCount;
    };
    const Case cases[] = {
        {"Licht", 'U', 201, 1, true, 4, "ein/aus", 2},
        {"Licht", 'U', 202, 1, true, 4, "ein/aus", 2},  // "Licht" has the duration anyway
        {"Dimmer", 'Z', 225, 1, true, 3, "Wert", 18},
        {"TQW25k-Raumregler", 'Z', 301, 1, true, 3, "Wert", 51},
        {"TempSensor", 'Z', 707, 2, false, 0, "", 0},
        {"Zahl", 'Z', 0, 0, false, 0, "", 0},
        {"Licht", 'U', 707, 1, false, 0, "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QString("O%1").arg(++n);
        TPSObj* o = c.did ? bound(name, c.typ, c.kind, c.did) : add(name, c.typ, c.kind);
        o->HdwTyp = c.hdwTyp;
        if (QString(c.typ) == "Licht") o->OTypInfo = "Licht;1Z:aus;2Z:an";
        page.ShowObject(*o);
        EXPECT_EQ(page.TabVisible(), c.shown) << c.typ << c.did;
        if (!c.shown) continue;
        EXPECT_EQ(page.SteGrid->columnCount(), c.columns) << c.typ << c.did;
        EXPECT_EQ(page.SteGrid->horizontalHeaderItem(0)->text(), c.header) << c.did;
        EXPECT_EQ(page.ValCB->count(), c.valueCount) << c.did;
    }
    page.ShowObject(*bound("Dim", "Dimmer", 'Z', 222));
    EXPECT_EQ(values().mid(0, 3), (QStringList{"aus", "Stufe1", "Stufe2"}));
    EXPECT_EQ(values().last(), "an");
}

TEST_F(TimePage, AThermostatsValuesFollowTheDecimalSeparator) {
    TPSObj* o = bound("Heizung", "TQW25k-Raumregler", 'Z', 301);
    // A row written with "." (under another number format) is shown and stored as the others.
    o->TimT = QStringList{"21,5;Täglich;06:00:00;", "5,5;Täglich;22:00:00;",
                          "30,5;Samstag;08:00:00;", "19.0;Sonntag;09:00:00;"};
    page.ShowObject(*o);
    EXPECT_EQ(values().first(), "OFF");
    EXPECT_EQ(values().at(1), "6,0");
    EXPECT_EQ(values().last(), "ON");
    EXPECT_EQ(cell(0, 0), "21,5");
    EXPECT_EQ(cell(1, 0), "OFF");
    EXPECT_EQ(cell(2, 0), "ON");
    EXPECT_EQ(cell(3, 0), "19,0");
    // Opening and leaving the value cell keeps 21,5 (compared as a number).
    page.SteGrid->setCurrentCell(0, 0);
    EXPECT_EQ(page.ValCB->currentText(), "21,5");
    page.SteGrid->setCurrentCell(0, 1);
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(*o->TimT, (QStringList{"21,5;Täglich;06:00:00;", "5,5;Täglich;22:00:00;",
                                     "30,5;Samstag;08:00:00;", "19,0;Sonntag;09:00:00;"}));
}

TEST_F(TimePage, TimesAreCheckedAndSunTimesTyped) {
    TPSObj* o = bound("Lampe2", "Licht", 'U', 201);
    o->OTypInfo = "Licht;1Z:aus;2Z:an";
    o->TimT = QStringList{"an;Täglich;07:00:00;"};
    page.show();
    page.ShowObject(*o);
    // typed -> cell afterwards and the boxes shown
    struct Case {
        int column;
        const char* typed;
        const char* cell;
        bool refused;
    };
    const Case cases[] = {
        {2, "0730", "07:00:00", true},      // half typed
        {2, "073007", "07:30:00", false},   // seconds in steps of 5
        {2, "sa", "Sonnenaufgang", false},  // upper-case input
        {2, "SU", "Sonnenuntergang", false}, {3, "0015", "", true},
        {3, "001500", "00:15:00", false},
    };
    for (const Case& c : cases) {
        TestPort().Reset();
        const QString before = cell(0, c.column);
        typeTime(0, c.column, c.typed);
        EXPECT_EQ(cell(0, c.column), c.refused ? before : QString(c.cell))
            << c.typed << " as " << lastTyped.toStdString();
        EXPECT_EQ(TestPort().BoxTexts().contains("Ungültige Uhrzeit"), c.refused) << c.typed;
    }
    // An "aus" row has no duration.
    page.SteGrid->setCurrentCell(1, 0);
    page.ValCB->setCurrentText("aus");
    page.SteGrid->setCurrentCell(1, 1);
    TestPort().Reset();
    page.SteGrid->setCurrentCell(1, 3);
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Ausschalten für eine bestimmte Dauer wird nicht unterstützt"});
    EXPECT_FALSE(page.DauerEdt->isVisibleTo(&page));
    // The "aus" row has neither day nor time: it is told, not dropped.
    TestPort().Reset();
    EXPECT_FALSE(page.AcceptOK(*o));
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Zeile 2 der Zeit-Tabelle ist unvollständig: "
                                                 "Es fehlen der Tag und die Uhrzeit."});
    page.SteGrid->setCurrentCell(1, 0);
    page.DelBtn->click();
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(*o->TimT, QStringList{"an;Täglich;Sonnenuntergang;00:15:00"});
}

TEST_F(TimePage, TabMovesOnAndRowsAreDeleted) {
    TPSObj* o = add("Szene");
    o->TimT = QStringList{" ;Montag;07:00:00;", " ;Dienstag;08:00:00;"};
    page.show();
    page.ShowObject(*o);
    // A macro object has no value column: the selection skips it.
    EXPECT_EQ(page.SteGrid->columnWidth(0), 0);
    page.SteGrid->setCurrentCell(0, 0);
    EXPECT_EQ(page.SteGrid->currentColumn(), 1);
    EXPECT_TRUE(page.TagCB->isVisibleTo(&page));
    QTest::keyClick(page.TagCB, Qt::Key_Tab);
    EXPECT_EQ(page.SteGrid->currentColumn(), 2);
    EXPECT_TRUE(page.ClockEdt->isVisibleTo(&page));

    page.SteGrid->setCurrentCell(0, 1);
    page.DelBtn->click();
    EXPECT_EQ(cell(0, 1), "Dienstag");
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdCancel); };
    page.DelAllBtn->click();
    EXPECT_EQ(cell(0, 1), "Dienstag");
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdOk); };
    page.DelAllBtn->click();
    EXPECT_EQ(page.SteGrid->rowCount(), 13);
    EXPECT_EQ(cell(0, 1), "");
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_TRUE(o->TimT->isEmpty());

    page.SteGrid->setCurrentCell(0, 1);
    page.TagCB->setCurrentText("Sonntag");
    typeTime(0, 2, "120000");
    ASSERT_TRUE(page.AcceptOK(*o));
    EXPECT_EQ(*o->TimT, QStringList{" ;Sonntag;12:00:00;"});
}

// The grid driven as a user does: a click edits the cell under it and drops its list down without
// taking a value; a choice is the cell's, and the focus stays in the grid's editors (never on
// "Alle löschen"); Return ends a cell's edit and opens the current cell's editor again.
TEST_F(TimePage, ClicksAndKeysEditTheCellUnderThePointer) {
    TPSObj* o = bound("Flurlicht", "Licht", 'U', 201);
    o->OTypInfo = "Licht;1Z:aus;2Z:an";
    o->TimT = QStringList{"an;Täglich;07:00:00;"};
    page.resize(520, 360);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.ShowObject(*o);
    const auto cellRect = [this](int row, int column) {
        return page.SteGrid->visualRect(page.SteGrid->model()->index(row, column));
    };
    const auto focusIsOnDelete = [this] {
        return QApplication::focusWidget() == page.DelAllBtn ||
               QApplication::focusWidget() == page.DelBtn;
    };

    // Each cell clicked in turn gets its own editor, laid over it; an empty value cell keeps
    // its emptiness until a value is chosen.
    const std::pair<int, int> clicks[] = {{2, 0}, {3, 2}, {1, 1}, {2, 3}, {4, 2}, {2, 0}};
    for (const auto& [row, column] : clicks) {
        clickCell(row, column);
        QWidget* editor =
            QList<QWidget*>{page.ValCB, page.TagCB, page.ClockEdt, page.DauerEdt}[column];
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            EXPECT_TRUE(box->view()->isVisible()) << row << "," << column;  // the list is open
            box->hidePopup();
        }
        EXPECT_TRUE(editor->isVisibleTo(&page)) << row << "," << column;
        EXPECT_EQ(editor->geometry(), cellRect(row, column)) << row << "," << column;
        EXPECT_EQ(page.SteGrid->currentRow(), row);
        EXPECT_EQ(page.SteGrid->currentColumn(), column);
    }
    EXPECT_EQ(cell(2, 0), "");
    EXPECT_EQ(cell(1, 1), "");

    // A value chosen from the open list.
    ASSERT_TRUE(page.ValCB->isVisibleTo(&page));
    page.ValCB->showPopup();
    QAbstractItemView* list = page.ValCB->view();
    const int an = page.ValCB->findText("an");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(an, 0)).center());
    EXPECT_EQ(cell(2, 0), "an");
    EXPECT_FALSE(focusIsOnDelete());
    // Return ends the edit: no question, nothing else changes, the grid keeps the focus.
    TestPort().Reset();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
    EXPECT_FALSE(page.ValCB->isVisibleTo(&page));
    EXPECT_EQ(QApplication::focusWidget(), page.SteGrid);
    EXPECT_EQ(cell(2, 0), "an");
    // Return on the grid opens the current cell again, with its list.
    QTest::keyClick(page.SteGrid, Qt::Key_Return);
    EXPECT_TRUE(page.ValCB->isVisibleTo(&page));
    EXPECT_TRUE(page.ValCB->view()->isVisible());
    page.ValCB->hidePopup();

    // A time typed and ended with Return is the cell's; the grid has the focus again.
    clickCell(2, 2);
    ASSERT_TRUE(page.ClockEdt->isVisibleTo(&page));
    page.ClockEdt->SetText(QString());
    page.ClockEdt->setCursorPosition(0);
    QTest::keyClicks(page.ClockEdt, "063000");
    QTest::keyClick(page.ClockEdt, Qt::Key_Return);
    EXPECT_EQ(cell(2, 2), "06:30:00");
    EXPECT_FALSE(page.ClockEdt->isVisibleTo(&page));
    EXPECT_EQ(QApplication::focusWidget(), page.SteGrid);
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
}

// An editor hidden while the page's window is not active (a box over it has just closed, and the
// window manager has not made the page active again) still hands its focus to the grid: once the
// window is active again the grid has it, never a button along the tab chain.
TEST_F(TimePage, AnEditorHiddenWhileTheWindowIsInactiveLeavesTheFocusToTheGrid) {
    TPSObj* o = bound("Flurlicht", "Licht", 'U', 201);
    o->OTypInfo = "Licht;1Z:aus;2Z:an";
    o->TimT = QStringList{"an;Täglich;07:00:00;"};
    page.resize(520, 360);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.ShowObject(*o);
    clickCell(0, 2);
    ASSERT_TRUE(page.ClockEdt->isVisibleTo(&page));
    ASSERT_EQ(QApplication::focusWidget(), page.ClockEdt);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    page.ResetTimeTableEditors();
    EXPECT_FALSE(page.ClockEdt->isVisibleTo(&page));
    EXPECT_EQ(page.focusWidget(), page.SteGrid);

    other.hide();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, page.SteGrid) << (focus ? focus->objectName().toStdString() : "none");
}

// A row holding something but lacking what it needs is told by its number and what it lacks, and
// nothing is stored; an empty row, and a macro object's rows (no value column), need no value.
TEST(TimeTableRows, AnIncompleteRowIsNamedWithWhatItLacks) {
    struct Case {
        QStringList cells;
        bool valueColumn;
        const char* text;  // empty: complete or empty
        int column;
    };
    const Case cases[] = {
        {{"an", "Montag", "", ""},
         true,
         "Zeile 3 der Zeit-Tabelle ist unvollständig: Es fehlt die Uhrzeit.",
         2},
        {{"", "Täglich", "07:00:00", ""},
         true,
         "Zeile 3 der Zeit-Tabelle ist unvollständig: Es fehlt der Wert.",
         0},
        {{"", "", "", "00:10:00"},
         true,
         "Zeile 3 der Zeit-Tabelle ist unvollständig: Es fehlen der Wert, der Tag und die "
         "Uhrzeit.",
         0},
        {{"aus", "", "", ""},
         true,
         "Zeile 3 der Zeit-Tabelle ist unvollständig: Es fehlen der Tag und die Uhrzeit.",
         1},
        {{"", "Sonntag", "12:00:00", ""}, false, "", -1},
        {{"", "Sonntag", "", ""},
         false,
         "Zeile 3 der Zeit-Tabelle ist unvollständig: Es fehlt die Uhrzeit.",
         2},
        {{"", "", "", ""}, true, "", -1},
        {{"an", "Montag", "Sonnenaufgang", ""}, true, "", -1},
    };
    for (const Case& c : cases) {
        const std::optional<TIncompleteRow> gap = IncompleteTimeRow(2, c.cells, c.valueColumn);
        EXPECT_EQ(gap ? gap->Text : QString(), QString::fromUtf8(c.text))
            << c.cells.join('|').toStdString();
        EXPECT_EQ(gap ? gap->Column : -1, c.column) << c.cells.join('|').toStdString();
    }
}

// The object editor's OK with an incomplete row: the row is told and chosen, nothing is stored.
TEST_F(TimePage, AnIncompleteRowKeepsTheEditorOpen) {
    TPSObj* o = bound("Lampe3", "Licht", 'U', 201);
    o->OTypInfo = "Licht;1Z:aus;2Z:an";
    o->TimT = QStringList{"an;Täglich;07:00:00;"};
    page.show();
    page.ShowObject(*o);
    page.SteGrid->setItem(1, 0, new QTableWidgetItem("aus"));
    page.SteGrid->setItem(1, 1, new QTableWidgetItem("Montag"));
    TestPort().Reset();
    EXPECT_FALSE(page.AcceptOK(*o));
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Zeile 2 der Zeit-Tabelle ist unvollständig: Es fehlt die Uhrzeit."});
    EXPECT_EQ(*o->TimT, QStringList{"an;Täglich;07:00:00;"});
    EXPECT_EQ(page.SteGrid->currentRow(), 1);
    EXPECT_EQ(page.SteGrid->currentColumn(), 2);
    EXPECT_TRUE(page.ClockEdt->isVisibleTo(&page));
}

}  // namespace
