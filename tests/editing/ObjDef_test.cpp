// The object editor driven through its named controls: what each kind of object shows and
// stores, Cancel and the close box, protection and start pages, state pictures.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "EditingFixture.h"
#include "ModalDriver.h"
#include "editing/EditingGlobals.h"
#include "editing/Editor.h"
#include "editing/ObjDef.h"
#include "editing/ObjDefPages.h"
#include "editing/ObjectEditorDoor.h"
#include "model/ListHelpers.h"
#include "model/ModuleEdit.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "view/GetBitMap.h"
#include "view/Image.h"
#include "view/RadioGroup.h"

namespace {

class ObjDef : public EditingTest {
protected:
    // An editor shown on the object, as an opener leaves it before the user acts.
    std::unique_ptr<TObjDefF> open(TPSObj& obj) {
        auto editor = std::make_unique<TObjDefF>();
        editor->EditedObj = &obj;
        editor->show();
        return editor;
    }
    static PPSObj object(const QString& name, const QString& type, char kind) {
        PPSObj o = CreateObject(name);
        o->Typ = type;
        o->OArt = kind;
        const int t = TypDefList.IndexOf(type);
        if (t >= 0) o->OTypInfo = TypDefList.Objects(t)->Text;
        const int b = TypDefBList.IndexOf(type);
        if (b >= 0) o->OZustInfo = TypDefBList.Objects(b)->Text;
        return o;
    }
    static void pickType(TObjDefF& editor, const QString& type) {
        const int at = editor.ObjTypBox->findText(type);
        ASSERT_GE(at, 0) << type.toStdString();
        editor.ObjTypBox->setCurrentIndex(at);
        Q_EMIT editor.ObjTypBox->activated(at);
    }
    // The saved project without its header line, whose filler is drawn at random.
    static QByteArray projectBody() {
        const QByteArray bytes = BuildProjectBytes(0);
        return bytes.mid(bytes.indexOf('\n') + 1);
    }
    static bool shown(const TObjDefF& editor, const QWidget* w) { return w->isVisibleTo(&editor); }
    static QString firstState(const QString& type) {
        return GetKeyValue("1Z:", TypDefList.Objects(TypDefList.IndexOf(type))->Text);
    }
};

// Each kind of object: which parts of the general page it offers, and what OK stores from them.
TEST_F(ObjDef, EachKindShowsItsPanelsAndStoresWhatWasEdited) {
    struct Case {
        const char* type;
        char kind;
        // general page parts shown (true) or hidden (false)
        bool start, number, textPanel, pictures, inputGroup, checkPanel;
        std::function<void(TObjDefF&)> edit;
        std::function<void(const TPSObj&)> check;
    };
    const Case cases[] = {
        {"Zahl", 'Z', true, true, false, false, false, true,
         [](TObjDefF& e) {
             e.AusgRBox->Button(1)->click();
             e.ZBis->setValue(500);
             e.GgeFarbCBox->setCurrentIndex(4);
             e.StartObjCBox->setEditText("12");
         },
         [](const TPSObj& o) {
             EXPECT_EQ(o.RGBoxI, 1);
             EXPECT_EQ(o.GgeTo, 500);
             EXPECT_EQ(o.GgeCol, 4);
             EXPECT_EQ(o.StartVal, "12");
         }},
        {"Zeichen", 'S', true, false, true, false, false, true,
         [](TObjDefF& e) {
             e.AnzPanelRows->setValue(3);
             e.AnzPanelCh->setValue(17);
         },
         [](const TPSObj& o) {
             EXPECT_EQ(o.PanelRo, 3);
             EXPECT_EQ(o.PanelCh, 17);
         }},
        {"Knopf", 'B', false, false, false, false, false, true,
         [](TObjDefF& e) { e.DoBeepCB->setChecked(true); },
         [](const TPSObj& o) { EXPECT_TRUE(o.Beep); }},
        {"Makro", ' ', false, false, false, false, true, true,
         [](TObjDefF& e) { e.BSInputRG->Button(1)->click(); },
         [](const TPSObj& o) { EXPECT_EQ(o.OBSInpRG, 1); }},
        {"Licht", 'U', true, false, false, true, true, true,
         [](TObjDefF& e) {
             e.StartObjCBox->setCurrentIndex(1);
             e.NoBitMapRG->Button(1)->click();
             e.BitmapSizeCB->setChecked(true);
         },
         [](const TPSObj& o) {
             EXPECT_EQ(o.StartVal, GetKeyValue("2Z:", o.OTypInfo));
             EXPECT_EQ(o.NoPicMode, 1);
             EXPECT_TRUE(o.Stretch);
         }},
        {"TQW25k-Raumregler", 'Z', false, false, false, false, false, false,
         [](TObjDefF& e) { e.ObjSprStEdt->setText("Heizung"); },
         [](const TPSObj& o) {
             EXPECT_EQ(o.SpCtrl, "Heizung");
             EXPECT_EQ(o.ObjTypO, 52);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        freshProject();
        PPSObj o = object("Obj", c.type, c.kind);
        auto editor = open(*o);
        TObjDefF& e = *editor;
        EXPECT_EQ(e.ObjTypBox->currentText(), c.type);
        EXPECT_EQ(e.KindChar, c.kind);
        EXPECT_EQ(shown(e, e.StartObjCBox), c.start);
        EXPECT_EQ(shown(e, e.ZahlPanel), c.number);
        EXPECT_EQ(shown(e, e.PanelPnl), c.textPanel);
        EXPECT_EQ(shown(e, e.BitMapPanel), c.pictures);
        EXPECT_EQ(shown(e, e.BSInputRG), c.inputGroup);
        EXPECT_EQ(shown(e, e.CBPanel), c.checkPanel);
        EXPECT_EQ(shown(e, e.XYPanel), c.kind != ' ');
        e.ObjBezEdt->setText("Anzeige");
        e.HistoryCB->setChecked(true);
        e.ObjActiveCB->setChecked(true);
        c.edit(e);
        QTest::mouseClick(e.OKBtn, Qt::LeftButton);
        EXPECT_EQ(e.result(), QDialog::Accepted);
        EXPECT_EQ(o->OArt, c.kind);
        EXPECT_EQ(o->Typ, c.type);
        EXPECT_EQ(o->OBez, "Anzeige");
        EXPECT_TRUE(o->Hist);
        EXPECT_FALSE(o->Activ);
        c.check(*o);
    }
}

// Cancel and the close box put back everything the dialog wrote while it was open: the saved
// project is the same byte for byte.
TEST_F(ObjDef, CancelAndTheCloseBoxLeaveTheSavedProjectUnchanged) {
    object("Lampe", "Licht", 'U');
    PPSObj number = object("Wert", "Zahl", 'Z');
    number->GgeFrom = 3000;
    number->GgeTo = 4000;
    object("Text", "Zeichen", 'S');
    object("Ablauf", "Makro", ' ');
    const QByteArray before = projectBody();
    for (const bool closeBox : {false, true}) {
        for (int i = 0; i < ObjectList.Count(); ++i) {
            TPSObj& obj = *ObjectList.Objects(i);
            SCOPED_TRACE(obj.ObjName.toStdString() + (closeBox ? " close box" : " Cancel"));
            auto editor = open(obj);
            const char kind = obj.OArt;
            pickType(*editor, "Knopf");
            // The type goes into the editor's copy at once; the object waits for OK.
            EXPECT_EQ(editor->WorkingCopy()->OArt, 'B');
            EXPECT_EQ(obj.OArt, kind);
            editor->ObjBezEdt->setText("anders");
            editor->HistoryCB->setChecked(!obj.Hist);
            if (closeBox)
                editor->close();
            else
                QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
            EXPECT_EQ(editor->result(), QDialog::Rejected);
        }
    }
    EXPECT_EQ(projectBody(), before);
}

// Opening the editor changes nothing by itself: left unchanged by OK, Cancel or the close box it
// leaves nothing to save, and quitting asks no question; a change stored by OK does.
TEST_F(ObjDef, OnlyAChangeStoredByOkMarksTheProject) {
    object("Lampe", "Licht", 'U');
    object("Wert", "Zahl", 'Z');
    object("Text", "Zeichen", 'S');
    object("Ablauf", "Makro", ' ');
    const std::pair<const char*, std::function<void(TObjDefF&)>> ways[] = {
        {"OK", [](TObjDefF& e) { QTest::mouseClick(e.OKBtn, Qt::LeftButton); }},
        {"Abbrechen", [](TObjDefF& e) { QTest::mouseClick(e.CancelBtn, Qt::LeftButton); }},
        {"close box", [](TObjDefF& e) { e.close(); }},
    };
    for (int i = 0; i < ObjectList.Count(); ++i) {
        TPSObj& obj = *ObjectList.Objects(i);
        // Made here without the type code the editor gives a type: stored once as it stores it.
        ways[0].second(*open(obj));
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(obj.ObjName.toStdString() + " " + way);
            MarkProjectUnchanged();
            const QByteArray before = projectBody();
            auto editor = open(obj);
            leave(*editor);
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(projectBody(), before);
            EXPECT_FALSE(ProjectIsChanged());
        }
        MarkProjectUnchanged();
        auto editor = open(obj);
        editor->ObjBezEdt->setText("anders");
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
        EXPECT_TRUE(ProjectIsChanged()) << obj.ObjName.toStdString();
    }
}

// A project as the user has it: saved, and loaded from its file. OK on every kind of object,
// with a time table or without one and under a name with blanks, leaves nothing to save; a
// change typed into the editor does.
TEST_F(ObjDef, OkWithoutAChangeOnALoadedProjectLeavesNothingToSave) {
    object("Licht_Flur", "Licht", 'U');
    object("Wert", "Zahl", 'Z');
    object("Text", "Zeichen", 'S');
    object("Ablauf", "Makro", ' ');
    PPSObj timed = object("Morgens", "Makro", ' ');
    timed->TimT = QStringList{" ;Täglich;07:00:00;"};
    // With the type code the program gives a type, as a project saved by it holds.
    for (int i = 0; i < ObjectList.Count(); ++i) {
        TPSObj& o = *ObjectList.Objects(i);
        o.ObjTypO = TypeCodeOf(o.Typ, o.OZustInfo);
    }
    const QTemporaryDir dir;
    const QString file = dir.filePath("Haus.SPG");
    ASSERT_TRUE(SaveProject(file)) << TestPort().BoxTexts().join('|').toStdString();
    ResetProject();
    ASSERT_TRUE(LoadProject(file));
    ASSERT_EQ(ObjectList.Count(), 5);
    ASSERT_FALSE(ObjectList.Objects(ObjectList.IndexOf("Licht_Flur"))->TimT.has_value());
    for (int i = 0; i < ObjectList.Count(); ++i) {
        TPSObj& obj = *ObjectList.Objects(i);
        SCOPED_TRACE(obj.ObjName.toStdString());
        const QByteArray before = projectBody();
        auto editor = open(obj);
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_FALSE(ProjectIsChanged());
        EXPECT_FALSE(UnsavedUserEdits());
        const QByteArray after = projectBody();
        for (const QByteArray& line : after.split('\n'))
            EXPECT_TRUE(before.split('\n').contains(line)) << line.toStdString();
        MarkProjectUnchanged();
    }
    auto editor = open(*ObjectList.Objects(ObjectList.IndexOf("Licht_Flur")));
    editor->ObjBezEdt->setFocus();
    QTest::keyClicks(editor->ObjBezEdt, " oben");
    QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    EXPECT_TRUE(UnsavedUserEdits());
}

// A representation of its own survives opening and OK; another type chosen by the user brings
// the type's own states and pictures.
TEST_F(ObjDef, OwnRepresentationSurvivesOpeningAndOk) {
    PPSObj o = object("Lampe", "Licht", 'U');
    o->OZustInfo = "Licht;1B:Blampe.bmp;2B:Jfoto.jpg";
    {
        auto editor = open(*o);
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    }
    EXPECT_EQ(o->OZustInfo, "Licht;1B:Blampe.bmp;2B:Jfoto.jpg");
    EXPECT_EQ(o->Typ, "Licht");
    auto editor = open(*o);
    pickType(*editor, "Schalter");
    QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    EXPECT_EQ(o->Typ, "Schalter");
    EXPECT_EQ(o->OTypInfo, TypDefList.Objects(TypDefList.IndexOf("Schalter"))->Text);
    EXPECT_EQ(o->OZustInfo, TypDefBList.Objects(TypDefBList.IndexOf("Schalter"))->Text);
}

// Rules of single fields at OK.
TEST_F(ObjDef, FieldRulesAtOk) {
    // An emptied display name stores the code name.
    PPSObj a = object("Wert_A", "Zahl", 'Z');
    a->OBez = "alt";
    {
        auto e = open(*a);
        e->ObjBezEdt->clear();
        QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    }
    EXPECT_EQ(a->OBez, "Wert_A");

    // Screen input of a number object: 2 shows the box unticked; ticked stores 0, unticked 2.
    for (const bool tick : {false, true}) {
        a->OBSInpRG = 2;
        auto e = open(*a);
        EXPECT_FALSE(e->BSInputCB->isChecked());
        e->BSInputCB->setChecked(tick);
        QTest::mouseClick(e->OKBtn, Qt::LeftButton);
        EXPECT_EQ(a->OBSInpRG, tick ? 0 : 2);
    }

    // A type the box does not know, with type info, shows it in a locked box and keeps it.
    PPSObj b = CreateObject("Fremd");
    b->Typ = "Garagentor";
    b->OArt = 'U';
    b->OTypInfo = "Garagentor;1Z:zu;2Z:auf";
    auto e = open(*b);
    EXPECT_FALSE(e->ObjTypBox->isEnabled());
    EXPECT_EQ(e->ObjTypBox->currentText(), "Garagentor");
    EXPECT_EQ(e->ObjZustBox->count(), 2);
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    EXPECT_EQ(b->Typ, "Garagentor");
    EXPECT_EQ(b->OArt, 'U');
    EXPECT_EQ(b->OTypInfo, "Garagentor;1Z:zu;2Z:auf");
}

// A display name keeps to what the project file holds: a character without a Windows-1252 byte
// is refused as it is typed or pasted, and told beside the field.
TEST_F(ObjDef, TheDisplayNameRefusesWhatTheProjectFileCannotHold) {
    PPSObj a = object("Wert_A", "Zahl", 'Z');
    a->OBez = "alt";
    auto e = open(*a);
    e->ObjBezEdt->clear();
    typeText(e->ObjBezEdt, QString::fromUtf8("Küche \u2600 €"));
    EXPECT_EQ(e->ObjBezEdt->text(), QString::fromUtf8("Küche  €"));
    EXPECT_EQ(QToolTip::text(), "Ungültiges Zeichen eingegeben");
    e->ObjBezEdt->selectAll();
    e->ObjBezEdt->insert(QString::fromUtf8("Sonne \u2600"));  // as pasted
    EXPECT_EQ(e->ObjBezEdt->text(), QString::fromUtf8("Küche  €"));
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    EXPECT_EQ(a->OBez, QString::fromUtf8("Küche  €"));
}

// A typed start value goes into the project file as well: the same refusal.
TEST_F(ObjDef, TheStartValueRefusesWhatTheProjectFileCannotHold) {
    PPSObj a = object("Text_A", "Zeichen", 'S');
    auto e = open(*a);
    ASSERT_TRUE(e->StartObjCBox->isEditable());
    e->StartObjCBox->lineEdit()->clear();
    typeText(e->StartObjCBox->lineEdit(), QString::fromUtf8("Kü\u03a9che €"));
    EXPECT_EQ(e->StartObjCBox->currentText(), QString::fromUtf8("Küche €"));
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    EXPECT_EQ(a->StartVal, QString::fromUtf8("Küche €"));
}

// Stored gauge bounds load as they are; the user's edits are corrected with a beep.
TEST_F(ObjDef, GaugeBoundsAreCorrectedOnlyWhenEdited) {
    PPSObj o = object("Pegel", "Zahl", 'Z');
    o->RGBoxI = 1;
    o->GgeFrom = 3000;
    o->GgeTo = 4000;
    auto e = open(*o);
    EXPECT_EQ(e->ZVon->value(), 3000);
    EXPECT_EQ(e->ZBis->value(), 4000);
    EXPECT_TRUE(TestPort().Beeps.isEmpty());
    e->ZVon->setValue(4000);
    EXPECT_EQ(e->ZVon->value(), 3999);
    e->ZBis->setValue(100);
    EXPECT_EQ(e->ZBis->value(), 4000);
    EXPECT_EQ(TestPort().Beeps, (QList<unsigned>{16, 16}));
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    EXPECT_EQ(o->GgeFrom, 3999);
    EXPECT_EQ(o->GgeTo, 4000);
}

// Protection hides tabs, and tab indexes count only the visible ones.
TEST_F(ObjDef, ProtectionAndStartPagesCountVisibleTabs) {
    // A states object: its kind gives it a time table.
    PPSObj o = object("Lampe", "Licht", 'U');
    struct Case {
        uint32_t rights;
        QStringList tabs;
    };
    const Case cases[] = {
        {0, {"Allgemein", "Makro", "Zeit-Tabelle", "Hardware"}},
        {0x20, {"Makro", "Zeit-Tabelle", "Hardware"}},
        {0x10, {"Allgemein", "Zeit-Tabelle", "Hardware"}},
        {0x02, {"Allgemein", "Makro", "Zeit-Tabelle"}},
        // The object's kind shows the time table again, but only to be read.
        {0x80, {"Allgemein", "Makro", "Zeit-Tabelle", "Hardware"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        UserRights = c.rights;
        LastObjDefPage = 0;
        auto e = open(*o);
        QStringList tabs;
        for (int i = 0; i < e->PageControl->count(); ++i) tabs << e->PageControl->tabText(i);
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(e->PageControl->currentIndex(), 0);
        EXPECT_EQ(e->ObjTypBox->isEnabled(), (c.rights & 0x03) == 0);
        EXPECT_EQ(e->TimeTabPg->DelAllBtn->isEnabled(), (c.rights & 0x80) == 0);
    }
    // A number object has no time table, whatever the rights say.
    {
        UserRights = 0;
        PPSObj number = object("Wert", "Zahl", 'Z');
        auto e = open(*number);
        QStringList tabs;
        for (int i = 0; i < e->PageControl->count(); ++i) tabs << e->PageControl->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Allgemein", "Makro", "Hardware"}));
    }
    UserRights = 0x20;
    {
        auto e = open(*o);
        EXPECT_EQ(e->PageControl->currentWidget(), e->MakroPg);
    }

    // The last tab is kept; a start page above 1 means the macro page.
    UserRights = 0;
    {
        auto e = open(*o);
        e->PageControl->setCurrentIndex(1);
        QTest::mouseClick(e->CancelBtn, Qt::LeftButton);
    }
    EXPECT_EQ(LastObjDefPage, 1);
    {
        TObjDefF e;
        EXPECT_EQ(e.StartPage, 1);
        e.EditedObj = o.Get();
        e.StartPage = 3;
        e.show();
        EXPECT_EQ(e.PageControl->currentWidget(), e.MakroPg);
    }
    // The start and stop macros open on their macro page.
    PPSObj init = CreateObject("*INIT");
    auto e = open(*init);
    EXPECT_EQ(e->PageControl->currentWidget(), e->MakroPg);
}

// "Hilfe" jumps to the topic of the page shown; with every page hidden by protection, to the
// editor's general topic.
TEST_F(ObjDef, HelpShowsThePageTopicOrTheGeneralOne) {
    QTemporaryDir dir;
    const QString programDir = ProgramDir;
    SetProgramDir(dir.path());
    QFile(dir.filePath(BaseName + ".chm")).open(QIODevice::WriteOnly);
    PPSObj lamp = object("Lampe", "Licht", 'U');
    PPSObj number = object("Wert", "Zahl", 'Z');
    struct Case {
        TPSObj* obj;
        uint32_t rights;
        int tab;  // the tab shown
        int tabs;
        const char* topic;
    };
    const Case cases[] = {
        {lamp.Get(), 0, 0, 4, "obje0rlc"},       {lamp.Get(), 0, 1, 4, "obje0e25"},
        {lamp.Get(), 0, 2, 4, "objTimeTab"},     {lamp.Get(), 0, 3, 4, "obje9omv"},
        {number.Get(), 0x32, -1, 0, "obje0rlc"},  // no page left to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.topic) + " tab " + std::to_string(c.tab));
        UserRights = c.rights;
        auto e = open(*c.obj);
        ASSERT_EQ(e->PageControl->count(), c.tabs);
        e->PageControl->setCurrentIndex(c.tab);
        TestPort().HelpAddresses.clear();
        QTest::mouseClick(e->HelpBtn, Qt::LeftButton);
        ASSERT_EQ(TestPort().HelpAddresses.size(), 1);
        EXPECT_EQ(TestPort().HelpAddresses[0].fragment(), QStringLiteral("html/") + c.topic);
        EXPECT_TRUE(TestPort().Boxes.isEmpty());
    }
    UserRights = 0;
    SetProgramDir(programDir);
    ResetMessageLog();
}

// State pictures chosen as files: their references, and the files that are refused.
TEST_F(ObjDef, StatePicturesFromFiles) {
    // A ";" in the path would split the list the reference is stored in.
    QDir().mkpath(otherDir + "/a;b");
    writePicture(otherDir + "/a;b/x.bmp", "BMP");
    struct Case {
        QString file;
        QString stored;  // OZustInfo after OK; empty: refused with the file's message
    };
    const Case cases[] = {
        {bmpDir + "/foto.jpg", "Tor;;1B:Jfoto.jpg"},
        {bmpDir + "/lampe.bmp", "Tor;;1B:Blampe.bmp"},
        {otherDir + "/fern.bmp", "Tor;;1B:B" + otherDir + "/fern.bmp"},
        {otherDir + "/bild.jpeg", "Tor;;1B:J" + otherDir + "/bild.jpeg"},
        {otherDir + "/bild.png", ""},
        {otherDir + "/kaputt.jpg", ""},
        {otherDir + "/weg.jpg", ""},
        {otherDir + "/a;b/x.bmp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu;2Z:auf", 2}));
        PPSObj o = CreateObject("Tor1");
        o->Typ = "Tor";
        o->OArt = 'U';
        o->OTypInfo = "Tor;1Z:zu;2Z:auf";
        auto e = open(*o);
        ASSERT_EQ(e->ObjZustBox->currentRow(), 0);
        EXPECT_TRUE(e->ZustBitBtn->isEnabled());
        chooseFile(c.file);
        TestPort().Boxes.clear();
        QTest::mouseClick(e->ZustBitBtn, Qt::LeftButton);
        QTest::mouseClick(e->OKBtn, Qt::LeftButton);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(TestPort().BoxTexts(),
                      QStringList{"Die Datei " + c.file + "\nist fehlerhaft oder nicht vorhanden"});
            EXPECT_EQ(o->OZustInfo, "");
        } else {
            EXPECT_TRUE(TestPort().Boxes.isEmpty());
            EXPECT_EQ(o->OZustInfo, c.stored);
        }
        freshProject();
    }
}

// Removing a state's picture, and the message without a selected state.
TEST_F(ObjDef, RemovingAStatePicture) {
    PPSObj o = object("Lampe", "Licht", 'U');
    o->OZustInfo = "Licht;1B:Blampe.bmp;2B:Jfoto.jpg";
    auto e = open(*o);
    EXPECT_TRUE(e->BitMapDelBtn->isEnabled());
    EXPECT_FALSE(e->TypIm->Picture().isNull());
    e->ObjZustBox->setCurrentRow(1);
    EXPECT_TRUE(e->BitmapFileLb->text().contains("foto.jpg"));
    QTest::mouseClick(e->BitMapDelBtn, Qt::LeftButton);
    EXPECT_EQ(e->StateInfo, "Licht;1B:Blampe.bmp");
    EXPECT_FALSE(e->BitMapDelBtn->isEnabled());
    e->ObjZustBox->setCurrentRow(-1);
    e->BitMapDelBtnClick();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Kein Eintrag ausgewählt"});
}

// "Bildsymbole": the chosen representation becomes the object's, with its type and states.
TEST_F(ObjDef, PictureSymbolsSetRepresentationAndType) {
    PPSObj o = object("Lampe", "Zahl", 'Z');
    o->Plan.append(TPlan{"Flur", 10, 10, 5, 5});
    auto e = open(*o);
    // Choose the first built-in symbol whose type is a state type of the program.
    int row = -1;
    QString type;
    whenModal([&](QWidget* w) {
        auto* chooser = qobject_cast<TGetBitmapF*>(w);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Objektdarstellung für Lampe auswählen");
        for (int i = 0; i < chooser->TypPictLB->count() && row < 0; ++i)
            if (TypDefList.IndexOf(GetField(3, chooser->EntryText(i))) >= 0) row = i;
        ASSERT_GE(row, 0);
        type = GetField(3, chooser->EntryText(row));
        chooser->TypPictLB->setCurrentRow(row);
        QTest::mouseClick(chooser->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(e->GetSymBtn, Qt::LeftButton);
    const TPSObj& copy = *e->WorkingCopy();
    EXPECT_EQ(copy.Typ, type);
    EXPECT_EQ(GetField(1, copy.OZustInfo), type);
    EXPECT_EQ(e->ObjTypBox->currentText(), type);
    EXPECT_GT(e->ObjZustBox->count(), 0);
    EXPECT_GT(copy.Plan.first().Width, 0);
    EXPECT_EQ(o->Typ, "Zahl");  // the object waits for OK
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    EXPECT_EQ(o->OArt, 'U');
    EXPECT_EQ(o->Typ, type);
    EXPECT_EQ(GetField(1, o->OZustInfo), type);
    EXPECT_GT(o->Plan.first().Width, 0);
}

// The hardware page names the bound device and its module.
TEST_F(ObjDef, HardwarePageShowsTheBoundDevice) {
    PPSModul m = CreateModule();
    m->MName = "Flur";
    ModuleList.AddObject("Flur", m);
    PDevice d = CreateDevice();
    d->DNam = "Deckenlicht";
    d->DTyp = 5;
    d->ModHandle = m;
    DeviceList.AddObject("Deckenlicht", d);
    PPSObj bound = object("Deckenlicht", "Licht", 'U');
    bound->DevHandle = d;
    auto e = open(*bound);
    EXPECT_EQ(e->DeviceLb->text(), "Flur / Deckenlicht");
    EXPECT_FALSE(e->DeviceBox->isEnabled());
    EXPECT_EQ(e->DeviceBox->currentItem()->text(), "Deckenlicht");
    EXPECT_FALSE(e->DevicePnl->isHidden());
    m->MName = "Deckenlicht";
    auto same = open(*bound);
    EXPECT_EQ(same->DeviceLb->text(), "Deckenlicht");
    PPSObj free = object("Frei", "Zahl", 'Z');
    auto f = open(*free);
    EXPECT_TRUE(f->DevicePnl->isHidden());
    EXPECT_TRUE(f->DeviceBox->isEnabled());
}

}  // namespace

// The one way into the editor: where it opens (the start page, else the tab it was last closed
// on), which line the macro page selects and with which error text, over which owner, and the
// rights that keep it shut while the editor's own protection still hides pages.
TEST_F(ObjDef, TheEntryOpensTheEditorAtItsStartOverItsOwner) {
    PPSObj o = object("Lampe", "Licht", 'U');
    o->Pgm = QStringList{"-A:=1", "-B:=2", "-C:=3"};
    QDialog owner;
    owner.show();
    const uint16_t inThirdLine = 14;  // within the "C" line of the memo
    struct Case {
        const char* name;
        uint32_t rights;
        uint16_t lastPage;
        TObjectEditorStart start;
        QString page;  // the tab shown; empty: refused, nothing shown
        int line;      // the memo line selected, -1 none
        bool errorText;
        bool ok;  // closed with OK, else with Abbrechen
    };
    const Case cases[] = {
        {"no page: the last one", 0, 1, {}, "Makro", -1, false, true},
        {"a view's lamp", 0, 1, {.Page = 0, .ErrCode = 1}, "Allgemein", 0, false, false},
        {"a reference",
         0,
         0,
         {.Page = 1, .ErrCode = 1, .ErrPos = inThirdLine},
         "Makro",
         2,
         false,
         false},
        {"a compile error",
         0,
         0,
         {.Page = 1, .ErrCode = -20, .ErrPos = inThirdLine},
         "Makro",
         2,
         true,
         false},
        {"settings window, object settings locked",
         Rights::ObjectSettings,
         0,
         {.Page = std::nullopt, .ErrCode = 0, .ErrPos = 0, .LockedBy = Rights::Macros},
         "Makro",
         -1,
         false,
         false},
        {"object settings locked", Rights::ObjectSettings, 0, {}, "", -1, false, false},
        {"macros locked", Rights::Macros, 0, {.Page = 1, .ErrCode = 1}, "", -1, false, false},
        {"macros locked, settings window",
         Rights::Macros,
         0,
         {.Page = std::nullopt, .ErrCode = 0, .ErrPos = 0, .LockedBy = Rights::Macros},
         "",
         -1,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserRights = c.rights;
        LastObjDefPage = c.lastPage;
        QString page;
        int line = -2;
        QString errorText;
        bool errorShown = false;
        const QWidget* ownedBy = nullptr;
        bool modal = false;
        const QPointer<QTimer> user = OnModal<TObjDefF>([&](TObjDefF& e) {
            page = e.PageControl->tabText(e.PageControl->currentIndex());
            const QTextCursor cursor = e.MakroPg->AnwMBox->textCursor();
            line = cursor.hasSelection() ? cursor.block().blockNumber() : -1;
            errorShown = !e.MakroPg->PgmErrPn->isHidden();
            errorText = e.MakroPg->PgmErrLb->text();
            ownedBy = e.parentWidget();
            modal = e.isModal();
            QTest::mouseClick(c.ok ? e.OKBtn : e.CancelBtn, Qt::LeftButton);
        });
        const TObjectEditorResult result = OpenObjectEditor(&owner, *o, c.start);
        delete user.data();  // also where the editor was refused and never came
        if (c.page.isEmpty()) {
            EXPECT_EQ(result, TObjectEditorResult::Refused);
            EXPECT_TRUE(page.isEmpty());
            continue;
        }
        EXPECT_EQ(result, c.ok ? TObjectEditorResult::Accepted : TObjectEditorResult::Cancelled);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(errorShown, c.start.ErrCode != 0);
        EXPECT_EQ(!errorText.isEmpty(), c.errorText) << errorText.toStdString();
        EXPECT_EQ(ownedBy, &owner);
        EXPECT_TRUE(modal);
    }
    UserRights = 0;
}

// Where the editor's OK goes is the target's to say: a module dialog's copy takes the edit alone,
// unmarked until the dialog applies its edit; a live object takes it marked. A live object handed
// in as the edit's copy takes nothing, and the editor ends as cancelled; so does the copy handed
// in as a live object, which would otherwise mark the project at the editor's close, before the
// module dialog is closed or cancelled.
TEST_F(ObjDef, OkStoresWhereTheTargetSays) {
    const PPSObj lamp = object("Lampe", "Licht", 'U');
    const PDevice device = CreateDevice();
    device->DNam = "Lampe";
    device->ObjHandle = lamp;
    lamp->DevHandle = device;
    const PPSModul module = CreateModule();
    module->MName = "Lampe";
    module->Devices = {device};
    device->ModHandle = module;
    TModuleEdit edit(module);
    TPSObj& copy = *edit.CopyObject(lamp);
    struct Case {
        const char* name;
        TObjectEditTarget target;
        TObjectEditorResult result;
        bool copyTakes;
        bool liveTakes;
    };
    const Case cases[] = {
        {"the edit's copy", {edit, copy}, TObjectEditorResult::Accepted, true, false},
        {"a live object as the copy", {edit, *lamp}, TObjectEditorResult::Cancelled, false, false},
        {"the live object", {*lamp}, TObjectEditorResult::Accepted, false, true},
        {"the edit's copy as a live object", {copy}, TObjectEditorResult::Cancelled, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.name);
        const QString copyBefore = copy.OBez;
        const QString liveBefore = lamp->OBez;
        MarkProjectUnchanged();
        const QPointer<QTimer> user = OnModal<TObjDefF>([&text](TObjDefF& e) {
            e.ObjBezEdt->setText(text);
            QTest::mouseClick(e.OKBtn, Qt::LeftButton);
        });
        EXPECT_EQ(OpenObjectEditor(nullptr, c.target, {}), c.result);
        delete user.data();
        EXPECT_EQ(copy.OBez, c.copyTakes ? text : copyBefore);
        EXPECT_EQ(lamp->OBez, c.liveTakes ? text : liveBefore);
        EXPECT_EQ(ProjectIsChanged(), c.liveTakes);
    }
}
