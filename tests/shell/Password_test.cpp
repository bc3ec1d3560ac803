// The password and security dialogs: a master password set up twice, slots with their masks, a
// project saved with them and opened again locked until the password is given.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ShellFixture.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMarks.h"
#include "shell/Password.h"
#include "shell/Security.h"

namespace {

void onPasswordModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            onPasswordModal(act);
            return;
        }
        act(w);
    });
}

// The password lines of a saved project file, unscrambled.
QStringList passwordLinesOf(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QList<QByteArray> lines = ProjectFormat::SplitLines(f.readAll());
    const ProjectFormat::Header h = ProjectFormat::ParseHeader(lines.value(0));
    QStringList out;
    for (int i = 1; i < lines.size(); ++i) {
        ProjectFormat::UnscrambleProjectLine(lines[i], h);
        if (lines[i].startsWith("@XT")) out << QString::fromLatin1(lines[i]);
    }
    return out;
}

class Passwords : public ShellTest {
protected:
    // Types an entry into the password window and confirms it.
    static void enter(TPasswordF& p, const QString& text) {
        p.PasswordEdt->clear();
        QTest::keyClicks(p.PasswordEdt, text);
        p.OKBtn->click();
    }
    // The security dialog on its next opening: slot `slot` gets `password` and the mask's boxes.
    static void setSlotOnModal(int slot, const QString& password, uint32_t mask) {
        onPasswordModal([=](QWidget* m) {
            auto* s = qobject_cast<TSecurityF*>(m);
            ASSERT_NE(s, nullptr);
            s->PWBox->setCurrentIndex(slot);
            s->PWBoxChange();
            EXPECT_EQ(s->AdMinLb->isHidden(), slot != 0);
            s->PasswEdt->setText(password);
            for (QCheckBox* b : s->findChildren<QCheckBox*>()) b->setChecked(false);
            if (mask & Rights::SettingsWindows) s->EinstWinCB->setChecked(true);
            if (mask & Rights::TimeTables) s->TimeTablesCB->setChecked(true);
            if (mask & Rights::ModuleWindows) s->ModulWinCB->setChecked(true);
            s->OKBtn->click();
        });
    }
};

TEST_F(Passwords, ANewMasterPasswordIsAskedTwiceAndOpensTheSecurityDialog) {
    TPasswordF p;
    p.show();
    EXPECT_EQ(p.PasswordEdt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(p.PasswordEdt->maxLength(), 10);
    enter(p, "  chef  ");
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.Label1->isHidden());
    EXPECT_EQ(p.FirstEntry, "chef");
    EXPECT_TRUE(p.PasswordEdt->text().isEmpty());
    setSlotOnModal(0, "chef", Rights::SettingsWindows);
    enter(p, "chef");
    EXPECT_EQ(EinstData.UserPassword[0], "chef");
    EXPECT_EQ(EinstData.UserMask[0], int(Rights::SettingsWindows));
    EXPECT_EQ(UserRights, 0u);
    EXPECT_TRUE(ProjectIsChanged());
}

TEST_F(Passwords, DifferentEntriesStoreNoMasterButOpenTheDialogAllTheSame) {
    TPasswordF p;
    p.show();
    enter(p, "eins");
    bool opened = false;
    onPasswordModal([&](QWidget* m) {
        opened = qobject_cast<TSecurityF*>(m) != nullptr;
        static_cast<QDialog*>(m)->reject();
    });
    enter(p, "zwei");
    EXPECT_TRUE(opened);
    EXPECT_TRUE(EinstData.UserPassword[0].isEmpty());
}

TEST_F(Passwords, SlotsStoreTrimmedTenCharactersAndTheRemovalClearsAll) {
    TSecurityF s;
    s.PWBox->setCurrentIndex(2);
    s.PWBoxChange();
    s.PasswEdt->setText("  ab cd  ");
    s.PWBox->setCurrentIndex(3);
    s.PWBoxChange();
    QTest::keyClicks(s.PasswEdt, "12345678901");  // 11 characters: the edit keeps 10
    s.TimeTablesCB->setChecked(true);
    s.OKBtnClick();
    EXPECT_EQ(EinstData.UserPassword[2], "ab cd");
    EXPECT_EQ(EinstData.UserPassword[3], "1234567890");
    EXPECT_EQ(EinstData.UserMask[3], int(Rights::TimeTables));
    TSecurityF again;
    again.PWBox->setCurrentIndex(3);
    again.PWBoxChange();
    EXPECT_TRUE(again.TimeTablesCB->isChecked());
    EXPECT_EQ(again.PasswEdt->echoMode(), QLineEdit::Password);
    again.DelBtnClick();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(EinstData.UserPassword[i].isEmpty());
        EXPECT_EQ(EinstData.UserMask[i], 0);
    }
}

// A password is saved in the project file: a character without a Windows-1252 byte is refused as
// it is typed, so that the password read back is the one the user types.
TEST_F(Passwords, APasswordHoldsOnlyWhatTheProjectFileHolds) {
    TSecurityF s;
    typeText(s.PasswEdt, QString::fromUtf8("ge\u03a9heim€"));
    EXPECT_EQ(s.PasswEdt->text(), QString::fromUtf8("geheim€"));
    s.PasswEdt->insert(QString::fromUtf8("\u03a3"));  // as pasted
    EXPECT_EQ(s.PasswEdt->text(), QString::fromUtf8("geheim€"));
    s.OKBtnClick();
    EXPECT_EQ(EinstData.UserPassword[0], QString::fromUtf8("geheim€"));
}

// The passwords are saved with the project: OK without a change, or a removal of passwords there
// are none of, leaves nothing to save; a changed slot does.
TEST_F(Passwords, OnlyAChangedSlotMarksTheProject) {
    EinstData.UserPassword[0] = "chef";
    EinstData.UserMask[0] = int(Rights::SettingsWindows);
    MarkProjectUnchanged();
    {
        TSecurityF s;
        s.OKBtnClick();
        EXPECT_FALSE(ProjectIsChanged());
    }
    {
        TSecurityF s;
        s.TimeTablesCB->setChecked(true);
        s.OKBtnClick();
        EXPECT_TRUE(ProjectIsChanged());
    }
    for (QString& p : EinstData.UserPassword) p.clear();
    MarkProjectUnchanged();
    TSecurityF s;
    s.DelBtnClick();
    EXPECT_FALSE(ProjectIsChanged());
}

// Slots edited in the dialog as the user does, in a project loaded from its file: a box ticked,
// another slot shown and the box unticked again leaves nothing to save; left ticked it does.
TEST_F(Passwords, ASlotEditedBackLeavesNothingToSave) {
    EinstData.UserPassword[0] = "chef";
    EinstData.UserMask[0] = int(Rights::SettingsWindows);
    EinstData.UserPassword[1] = "gast";
    const QString file = DataDir + "Haus.SPG";
    ASSERT_TRUE(SaveProject(file));
    const auto slot = [](TSecurityF& s, Qt::Key key) { QTest::keyClick(s.PWBox, key); };
    const struct {
        const char* name;
        std::function<void(TSecurityF&)> edit;
        bool marks;
    } cases[] = {
        {"ticked, other slot, unticked",
         [&](TSecurityF& s) {
             slot(s, Qt::Key_Down);
             QTest::mouseClick(s.TimeTablesCB, Qt::LeftButton);
             slot(s, Qt::Key_Down);
             slot(s, Qt::Key_Up);
             EXPECT_TRUE(s.TimeTablesCB->isChecked());
             QTest::mouseClick(s.TimeTablesCB, Qt::LeftButton);
         },
         false},
        {"ticked, other slot",
         [&](TSecurityF& s) {
             slot(s, Qt::Key_Down);
             QTest::mouseClick(s.TimeTablesCB, Qt::LeftButton);
             slot(s, Qt::Key_Down);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProject();
        ASSERT_TRUE(LoadProject(file));
        ASSERT_EQ(EinstData.UserPassword[1], "gast");
        ASSERT_FALSE(UnsavedUserEdits());
        TSecurityF s;
        s.show();
        c.edit(s);
        QTest::mouseClick(s.OKBtn, Qt::LeftButton);
        EXPECT_EQ(UnsavedUserEdits(), c.marks);
    }
}

TEST_F(Passwords, ASavedProjectOpensLockedUntilThePasswordIsGiven) {
    EinstData.UserPassword[0] = "chef";
    EinstData.UserMask[0] = Rights::SettingsWindows | Rights::TimeTables;
    EinstData.UserPassword[1] = "gast";
    EinstData.UserMask[1] = Rights::ModuleWindows;
    storeLastProject("Haus.SPG", {"Licht"});
    EXPECT_TRUE(EinstData.UserPassword[0].isEmpty());  // the store keeps them with the project
    startUp();
    EXPECT_EQ(EinstData.UserPassword[0], "chef");
    EXPECT_EQ(UserRights, Rights::SettingsWindows | Rights::TimeTables);
    EXPECT_FALSE(MainF->EinstellBtn->isEnabled());
    EXPECT_FALSE(MainF->Einstellungen1->isEnabled());
    EXPECT_FALSE(MainF->Anwesenheitssimulation1->isEnabled());
    EXPECT_TRUE(MainF->Sicherheit1->isVisible());

    struct Case {
        const char* entry;
        uint32_t rights;
        QStringList boxes;
    } cases[] = {
        {"Chef", Rights::Everything, {kWrongPassword}},  // letter case counts
        {"gast", Rights::ModuleWindows, {}},
    };
    for (const Case& c : cases) {
        TestPort().Reset();
        onPasswordModal([&](QWidget* m) {
            auto* p = qobject_cast<TPasswordF*>(m);
            ASSERT_NE(p, nullptr);
            enter(*p, c.entry);
        });
        MainF->Sicherheit1->trigger();
        EXPECT_EQ(UserRights, c.rights) << c.entry;
        EXPECT_EQ(TestPort().BoxTexts(), c.boxes) << c.entry;
    }
    EXPECT_TRUE(MainF->EinstellBtn->isEnabled());
    EXPECT_FALSE(MainF->ModulAuswBtn->isEnabled());
    // The administrator's password opens the security dialog, whose OK unlocks everything.
    onPasswordModal([&](QWidget* m) { enter(*qobject_cast<TPasswordF*>(m), "chef"); });
    setSlotOnModal(0, "chef", Rights::SettingsWindows);
    MainF->Sicherheit1->trigger();
    EXPECT_EQ(UserRights, 0u);
    EXPECT_TRUE(MainF->ModulAuswBtn->isEnabled());
    EXPECT_TRUE(MainF->EinstellBtn->isEnabled());
}

// "Projekt > Neu" after a project with slot passwords: the security dialog of the new project
// shows no slot of the old one, and the new project's file holds only its own master password.
TEST_F(Passwords, ANewProjectShowsAndSavesNoSlotOfTheProjectBefore) {
    EinstData.UserPassword[0] = "chef";
    EinstData.UserMask[0] = Rights::SettingsWindows;
    EinstData.UserPassword[1] = "gast";
    EinstData.UserMask[1] = 192;
    storeLastProject("Haus.SPG", {"Licht"});
    started();
    ASSERT_EQ(EinstData.UserPassword[1], "gast");
    TestPort().AnswerText = [](const TTextRequest&) { return std::optional<QString>("Neubau"); };
    MainF->Neu1->trigger();
    ASSERT_EQ(ProjectName, "Neubau");
    bool shown = false;
    onPasswordModal([&](QWidget* m) {
        auto* p = qobject_cast<TPasswordF*>(m);
        ASSERT_NE(p, nullptr);
        enter(*p, "neu");
        onPasswordModal([&](QWidget* m) {
            auto* s = qobject_cast<TSecurityF*>(m);
            ASSERT_NE(s, nullptr);
            for (int slot = 1; slot < 4; ++slot) {
                QTest::keyClick(s->PWBox, Qt::Key_Down);
                ASSERT_EQ(s->PWBox->currentIndex(), slot);
                EXPECT_TRUE(s->PasswEdt->text().isEmpty()) << slot;
                for (QCheckBox* b : s->findChildren<QCheckBox*>())
                    EXPECT_FALSE(b->isChecked()) << slot << ' ' << b->objectName().toStdString();
            }
            shown = true;
            QTest::mouseClick(s->OKBtn, Qt::LeftButton);
        });
        enter(*p, "neu");
    });
    MainF->Sicherheit1->trigger();
    ASSERT_TRUE(shown);
    MainF->Speichern1->trigger();
    EXPECT_EQ(passwordLinesOf(DataDir + "Neubau.SPG"),
              (QStringList{"@XTPA=neu", "@XTCA=0", "@XTPB=", "@XTCB=0", "@XTPC=", "@XTCC=0",
                           "@XTPD=", "@XTCD=0"}));
}

// A project whose master password line was lost starts locked: the damaged line is told by its
// key, the mask in effect locks everything, and no entry opens the security dialog; a slot read
// whole still gives its mask.
TEST_F(Passwords, AProjectWhoseMasterPasswordLineWasLostStartsLocked) {
    EinstData.UserPassword[0] = "chef";
    EinstData.UserMask[0] = Rights::SettingsWindows;
    EinstData.UserPassword[1] = "gast";
    EinstData.UserMask[1] = Rights::ModuleWindows;
    const QString file = storeLastProject("Haus.SPG", {"Licht"});
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = ProjectFormat::SplitLines(f.readAll());
        const ProjectFormat::Header h = ProjectFormat::ParseHeader(lines.value(0));
        QByteArray plain = "@V=TLK20\r\n";
        for (int i = 1; i < lines.size(); ++i) {
            ProjectFormat::UnscrambleProjectLine(lines[i], h);
            if (!lines[i].startsWith("@XTPA=")) plain += lines[i] + "\r\n";
        }
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(plain);
    }
    startUp();
    EXPECT_EQ(UserRights, Rights::Everything);
    EXPECT_FALSE(MainF->EinstellBtn->isEnabled());
    EXPECT_FALSE(MainF->ModulAuswBtn->isEnabled());
    const QStringList boxes = TestPort().BoxTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(u"Die Zeile @XTPA=… fehlt")) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(u"chef"));
    struct Case {
        const char* entry;
        uint32_t rights;
        QStringList boxes;
    } cases[] = {
        {"chef", Rights::Everything, {kWrongPassword}},
        {"gast", Rights::ModuleWindows, {}},
    };
    for (const Case& c : cases) {
        TestPort().Reset();
        onPasswordModal([&](QWidget* m) {
            auto* p = qobject_cast<TPasswordF*>(m);
            ASSERT_NE(p, nullptr);
            enter(*p, c.entry);
        });
        MainF->Sicherheit1->trigger();
        EXPECT_EQ(UserRights, c.rights) << c.entry;
        EXPECT_EQ(TestPort().BoxTexts(), c.boxes) << c.entry;
    }
}

}  // namespace
