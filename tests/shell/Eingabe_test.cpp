/*
 * Drives the input dialog TEingabeF offscreen, both shown directly and through the InputDialog
 * helper. The Dialog helper builds one dialog per case, gives it an owner object and counts its
 * Notify signals. The tests check how each input kind filters typed text and why a refused
 * character is reported in the status bar. They also cover the list kinds, which report a choice
 * without closing, and the results of OK, Cancel and a missing owner. The InputDialog tests check
 * that the caller's kind and length become the dialog's, that trailing blanks are dropped, and
 * that a modal answer sends no Notify.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "model/Owned.h"
#include "shell/Eingabe.h"
#include "view/ExtInpEdt.h"
#include "TestSupport.h"

namespace {
// One dialog set up for a given input kind and maximum length, with an owner so that OK and Cancel
// report through Notify.
struct Dialog {
    TEingabeF dlg;
    QObject owner;
    // Declared after dlg, so by member order the spy is built once the dialog exists and can
    // connect to it.
    QSignalSpy done{&dlg, &TEingabeF::Notify};
    Dialog(int kind, int maxLen = 0) {
        dlg.OwnerWnd = &owner;
        dlg.InputKind = kind;
        dlg.MaxLen = maxLen;
        // Called last, once the owner, kind and length are in place, so the field is set up for
        // those values.
        dlg.SetupEdit();
    }
};
}  // namespace

TEST(EingabeF, TextKindsFilterTheEditField) {
    struct Case {
        int kind;
        int maxLen;
        QString typed;
        QString kept;
    };
    // Kind 31 keeps at most 32 characters even when 64 are allowed: 40 typed, 32 kept.
    const Case cases[] = {
        {11, 0, "a b1", "ab1"},          // letters and digits
        {31, 0, "Licht 1_", "Licht 1"},  // object name
        {31, 64, QString(40, u'x'), QString(32, u'x')},
        {32, 5, "äbc d12", "äbcd1"},  // umlauts, at most the given length
        {35, 10, "A-b_c", "A-b_c"},
        {30, 8, "-1,5x", "-1,5"},   // decimal number
        {20, 0, "-1a2,5", "-12,5"}, // whole number: typed like a decimal one, then rounded
        {15, 4, "1 _xyz", "1 _x"},  // any other text kind: only the length
    };
    for (const Case& c : cases) {
        Dialog d(c.kind, c.maxLen);
        d.dlg.show();
        typeText(d.dlg.EingFeld, c.typed);
        EXPECT_EQ(d.dlg.EingFeld->text(), c.kept) << "kind " << c.kind;
    }
}

TEST(EingabeF, RefusedCharacterShowsInStatusBar) {
    Dialog d(31);
    d.dlg.show();
    typeText(d.dlg.EingFeld, "1");
    EXPECT_EQ(d.dlg.EingFeld->text(), "");
    EXPECT_EQ(d.dlg.StatusBar->currentMessage(), "Ungültiges Zeichen für Objektname");

    Dialog other(11);
    other.dlg.show();
    typeText(other.dlg.EingFeld, "a-");
    EXPECT_EQ(other.dlg.StatusBar->currentMessage(), "Ungültiges Zeichen eingegeben");
    // A word typed on after the refusal still shows why a character is missing.
    typeText(other.dlg.EingFeld, "bc");
    EXPECT_EQ(other.dlg.EingFeld->text(), "abc");
    EXPECT_EQ(other.dlg.StatusBar->currentMessage(), "Ungültiges Zeichen eingegeben");
    // Hiding and showing again starts with an empty status bar, as the next check shows.
    other.dlg.hide();
    other.dlg.show();
    EXPECT_EQ(other.dlg.StatusBar->currentMessage(), "");

    Dialog name(31);
    name.dlg.show();
    typeText(name.dlg.EingFeld, "Küche");
    EXPECT_EQ(name.dlg.EingFeld->text(), "Kche");
    EXPECT_EQ(name.dlg.StatusBar->currentMessage(), "Ungültiges Zeichen für Objektname");
}

TEST(EingabeF, ShowsPromptAndTextSelected) {
    Dialog d(31);
    d.dlg.Prompt = "Neuer Name:";
    d.dlg.InputText = "Licht";
    d.dlg.show();
    EXPECT_EQ(d.dlg.windowTitle(), "Eingabe");
    EXPECT_EQ(d.dlg.BezLb->text(), "Neuer Name:");
    EXPECT_EQ(d.dlg.EingFeld->selectedText(), "Licht");
    EXPECT_FALSE(d.dlg.UsrInpLBox->isVisible());
}

TEST(EingabeF, ListChoiceReportsWithoutClosing) {
    Dialog d(kInputKindStateList);
    d.dlg.Prompt = "Zustand wählen";
    d.dlg.UsrInpLBox->addItems({"aus", "an", "halb"});
    d.dlg.show();
    EXPECT_EQ(d.dlg.windowTitle(), "Zustand wählen");
    EXPECT_FALSE(d.dlg.EingFeld->isVisible());
    EXPECT_TRUE(d.dlg.UsrInpLBox->selectedItems().isEmpty());

    QListWidget* list = d.dlg.UsrInpLBox;
    const QRect second = list->visualItemRect(list->item(1));
    // A single click only selects; the count of one below comes from the double click alone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(d.dlg.SelIndex, 1);
    ASSERT_EQ(d.done.size(), 1);
    // The whole argument list of the one Notify is compared as it was emitted.
    EXPECT_EQ(d.done[0], QList<QVariant>({2026, 10, 0}));
    EXPECT_TRUE(d.dlg.isVisible());

    // Enter picks the entry too, and does not press OK.
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(d.dlg.SelIndex, 2);
    EXPECT_EQ(d.done.size(), 2);
    EXPECT_TRUE(d.dlg.isVisible());
}

TEST(EingabeF, OkWithNothingChosenGivesMinusOne) {
    Dialog d(kInputKindViewList);
    d.dlg.UsrInpLBox->addItems({"Erdgeschoss", "Keller"});
    // Preset to 1 to show that OK with nothing selected overwrites it with -1, not keeps it.
    d.dlg.SelIndex = 1;
    d.dlg.show();
    QTest::mouseClick(d.dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(d.dlg.SelIndex, -1);
    EXPECT_EQ(d.done.size(), 1);
    EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
}

TEST(EingabeF, CancelClearsKindAndReports) {
    Dialog d(31);
    d.dlg.InputText = "alt";
    // Runs once exec has started its modal loop, so the typing and the click reach the open
    // dialog.
    QTimer::singleShot(0, [&] {
        typeText(d.dlg.EingFeld, "neu");
        QTest::mouseClick(d.dlg.CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(d.dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(d.dlg.InputKind, 0);
    // The typed "neu" is not taken over: Cancel leaves InputText as it was.
    EXPECT_EQ(d.dlg.InputText, "alt");
    EXPECT_EQ(d.done.size(), 1);
}

TEST(EingabeF, NoReportWithoutOwner) {
    Dialog d(31);
    d.dlg.OwnerWnd = nullptr;
    d.dlg.show();
    QTest::mouseClick(d.dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(d.done.size(), 0);
}

TEST(InputDialog, ReturnsTypedTextWithoutTrailingBlanks) {
    // The new dialog is adopted as EingabeF, so InputDialog drives the instance the test holds.
    TOwned<TEingabeF> input{EingabeF};
    TEingabeF* dlg = input.Adopt(new TEingabeF);
    QString value = "Alt";
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg->BezLb->text(), "Bezeichnung:");
        EXPECT_EQ(dlg->EingFeld->selectedText(), "Alt");
        dlg->EingFeld->clear();
        typeText(dlg->EingFeld, "Projekt A  ");
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    // Kind 2 with 32 characters becomes dialog kind 31, checked below.
    EXPECT_TRUE(InputDialog("Eingabe", "Bezeichnung:", value, 2, 32));
    EXPECT_EQ(value, "Projekt A");
    EXPECT_EQ(dlg->InputKind, 31);

    QTimer::singleShot(0, [&] { QTest::keyClick(dlg->EingFeld, Qt::Key_Escape); });
    // Escape gives up: the call returns false and the value is emptied, not left as before.
    EXPECT_FALSE(InputDialog("Eingabe", "Bezeichnung:", value, 2, 32));
    EXPECT_EQ(value, "");
}

TEST(InputDialog, KindsTranslateToDialogKinds) {
    struct Case {
        int kind;
        int maxLen;
        QString typed;
        QString result;
        int dialogKind;
    };
    const Case cases[] = {
        {1, 64, "Makro 1", "Makro1", 11},
        {2, 64, QString(40, u'n'), QString(32, u'n'), 31},
        {3, 6, "Größe12", "Größe1", 32},
        {5, 300, "Tür-3", "Tür-3", 35},  // the maximum is 8 bits: 300 gives 44
        {20, 0, "-7x", "-7", 20},
    };
    // One dialog serves all cases; each call sets its kind and length anew.
    TOwned<TEingabeF> input{EingabeF};
    TEingabeF* dlg = input.Adopt(new TEingabeF);
    for (const Case& c : cases) {
        QString value;
        QTimer::singleShot(0, [&] {
            typeText(dlg->EingFeld, c.typed);
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(InputDialog("Eingabe", "?", value, c.kind, c.maxLen));
        EXPECT_EQ(value, c.result) << "kind " << c.kind;
        EXPECT_EQ(dlg->InputKind, c.dialogKind);
        // Only the low byte survives: 64 stays 64, 300 becomes 300 & 0xFF = 44.
        EXPECT_EQ(dlg->MaxLen, c.maxLen & 0xFF);
    }
}

// A name input says which kind of name refuses a character: module and view names are no
// object names.
TEST(InputDialog, ARefusedCharacterNamesTheKindOfName) {
    TOwned<TEingabeF> input{EingabeF};
    TEingabeF* dlg = input.Adopt(new TEingabeF);
    const std::pair<QString, QString> cases[] = {
        {"Modulname", "Ungültiges Zeichen für Modulname"},
        {"Ansichtsname", "Ungültiges Zeichen für Ansichtsname"},
        {"Makroname", "Ungültiges Zeichen für Makroname"},
        {"Objektname", "Ungültiges Zeichen für Objektname"},
    };
    for (const auto& [kind, text] : cases) {
        QString value;
        QString shown;
        QTimer::singleShot(0, [&] {
            // The ü is refused whatever the kind of name, so "Küche" becomes "Kche".
            typeText(dlg->EingFeld, QString::fromUtf8("Küche"));
            shown = dlg->StatusBar->currentMessage();
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        });
        // The sixth argument is the kind of name that the refusal message names.
        EXPECT_TRUE(InputDialog("Eingabe", "?", value, 2, 32, kind));
        EXPECT_EQ(shown, text);
        EXPECT_EQ(value, "Kche");  // what the field shows is what the caller gets
    }
}

TEST(InputDialog, ModalAnswerDoesNotReachTheRunView) {
    TOwned<TEingabeF> input{EingabeF};
    TEingabeF* dlg = input.Adopt(new TEingabeF);
    QObject runView;
    // An owner is set, which would let a non-modal OK report; the modal call still sends nothing.
    dlg->OwnerWnd = &runView;
    QSignalSpy spy(dlg, &TEingabeF::Notify);
    QString value;
    QTimer::singleShot(0, [&] {
        typeText(dlg->EingFeld, "Keller");
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(InputDialog("Eingabe", "Name", value, 2, 32));
    EXPECT_EQ(spy.size(), 0);
}
