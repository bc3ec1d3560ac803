// A module dialog marks the project changed only when it changed something a save writes: opened
// from the module selection and left unchanged (by its closing button, Escape or the close box)
// it leaves nothing to save; a changed field does.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Text1252.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"

namespace {
// The project emptied and loaded from `bytes` written as a file, as an older version left it.
bool loadAsFile(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile file(dir.filePath("Alt.SPG"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    ResetProject();
    return LoadProject(file.fileName());
}

class UnchangedDialogTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        InstallModuleSelectionPort(nullptr);
    }
    void TearDown() override {
        window.reset();
        ModuleFixture::TearDown();
    }
    // Opens the module through "&Bearbeiten" and runs `leave` on its dialog.
    void edit(const QString& name, const std::function<void(QDialog&)>& leave) {
        if (!window) {
            window = std::make_unique<TModulAuswF>();
            window->show();
        }
        window->FillModulbox();
        const auto found = window->Modulbox->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        window->Modulbox->setCurrentItem(found.first());
        bool driven = false;
        OnModal<QDialog>([&](QDialog& d) {
            driven = true;
            leave(d);
            // A dialog that refused to close would hang the test: it is ended here.
            if (d.isVisible()) {
                ADD_FAILURE() << "still open: " << d.objectName().toStdString();
                d.QDialog::done(QDialog::Rejected);
            }
        });
        QTest::mouseClick(window->EditModulBtn, Qt::LeftButton);
        EXPECT_TRUE(driven) << name.toStdString();
    }
    // The saved project's lines, header left out; on a failure the lines that differ are told.
    static QStringList savedLines() {
        QStringList lines;
        for (const QByteArray& line : BuildProjectBytes(0).split('\n').mid(1))
            lines << QString::fromLatin1(line.trimmed());
        return lines;
    }
    static std::string changedLines(const QStringList& before) {
        QStringList changed;
        const QStringList after = savedLines();
        for (const QString& line : after)
            if (!before.contains(line)) changed << "+" + line;
        for (const QString& line : before)
            if (!after.contains(line)) changed << "-" + line;
        return changed.join(" | ").toStdString();
    }
    std::unique_ptr<TModulAuswF> window;
};

TEST_F(UnchangedDialogTest, OnlyAChangeMarksTheProject) {
    struct Family {
        int32_t code;
        const char* name;
        const char* field;  // a text the dialog stores
    };
    const Family families[] = {
        {201, "Licht", "ObjBezEdt"},   {402, "Wand", "ObjBezEdt"},
        {551, "Fuehler", "ObjBezEdt"}, {553, "Tuer", "ObjBezEdt"},
        {565, "Trenner", "ObjBezEdt"}, {707, "Wetter", "ModNamEdt"},
        {1071, "Karte", "ModNamEdt"},  {kIRModuleType, "Fernseher", "ObjBezEdt"},
    };
    for (const Family& f : families) {
        if (f.code == kIRModuleType)
            CreateIRDeviceModule(QString::fromUtf8(f.name), IRPresetKeys(true, false, false));
        else
            ASSERT_TRUE(AddCatalogModule(FindModuleRow(f.code), QString::fromUtf8(f.name)).Alive())
                << f.code;
    }
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Schließen", [](QDialog& d) { d.findChild<QPushButton*>("OKBtn")->click(); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const Family& f : families) {
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(std::to_string(f.code) + " " + way);
            MarkProjectUnchanged();
            const QStringList before = savedLines();
            edit(QString::fromUtf8(f.name), leave);
            EXPECT_FALSE(ProjectIsChanged()) << changedLines(before);
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
        }
        SCOPED_TRACE(std::to_string(f.code) + " changed");
        MarkProjectUnchanged();
        edit(QString::fromUtf8(f.name), [&f](QDialog& d) {
            auto* field = d.findChild<QLineEdit*>(f.field);
            ASSERT_TRUE(field);
            field->setText(QStringLiteral("Neu") + QString::fromUtf8(f.name));
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_TRUE(ProjectIsChanged());
    }
}

// Names that the name fields would not let a user type: from an older project (a national
// character, a sign, a trailing "_", a leading digit, more than 32 characters), or a module made
// with a blank whose object has a "_". A dialog closed without editing them keeps every one: the
// object's, its device's and the module's, also where the module is named after its object.
TEST_F(UnchangedDialogTest, NamesTheUserDidNotEditStayAsLoaded) {
    struct Family {
        int32_t code;
        const char* token;  // the module's name, in the forms below
    };
    const Family families[] = {
        {201, "Qlicht"},   {402, "Qwand"},   {421, "Qmeister"},
        {551, "Qfuehler"}, {553, "Qtuer"},   {565, "Qtrenner"},
        {707, "Qwetter"},  {1071, "Qkarte"}, {kIRModuleType, "Qfern"},
    };
    struct Form {
        const char* what;
        const char* name;
        bool older;  // written into a saved project, else given when the module is made
    };
    const Form forms[] = {
        {"national character", "Tür_%1", true},
        {"sign", "%1-Flur", true},
        {"trailing underscore", "%1_", true},
        {"leading digit", "2%1", true},
        {"over 32 characters", "%1_aus_einem_sehr_alten_Projekt", true},
        {"module made with a blank", "TV %1", false},
    };
    for (const Form& form : forms) {
        const auto named = [&form](const Family& f) {
            return QString::fromUtf8(form.name).arg(f.token);
        };
        ResetProject();
        for (const Family& f : families) {
            const QString name = form.older ? QString::fromUtf8(f.token) : named(f);
            if (f.code == kIRModuleType)
                CreateIRDeviceModule(name, IRPresetKeys(true, false, false));
            else
                ASSERT_TRUE(AddCatalogModule(FindModuleRow(f.code), name).Alive()) << f.code;
        }
        if (form.older) {
            QByteArray bytes = BuildProjectBytes(0);
            for (const Family& f : families) bytes.replace(f.token, ToAnsi(named(f)));
            ASSERT_TRUE(loadAsFile(bytes)) << form.what;
        }
        window.reset();
        for (const Family& f : families) {
            SCOPED_TRACE(std::string(form.what) + " " + std::to_string(f.code));
            MarkProjectUnchanged();
            const QStringList before = savedLines();
            edit(named(f), [](QDialog& d) { d.findChild<QPushButton*>("OKBtn")->click(); });
            EXPECT_FALSE(ProjectIsChanged()) << changedLines(before);
            EXPECT_EQ(savedLines(), before);
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
            answerBoxes({});
        }
    }
}

// A name from an older project that the user edits is a new name: the field lets the user's own
// characters pass only by the rule, but what stays of the old name is checked when the dialog
// closes, with the box that says why. Edited back to what was shown, the name is the loaded one
// again. In a dialog of several channels, a channel the user did not touch keeps its name while
// another is renamed in the same OK.
TEST_F(UnchangedDialogTest, AnEditedNameFromAnOlderProjectObeysTheRule) {
    struct Family {
        int32_t code;
        const char* token;
        const char* field;  // the name field of the object shown first
        const char* refusal = "Der Objektname ist ungültig";
    };
    const Family families[] = {
        {201, "Qlicht", "ObjNamEdt"},
        {402, "Qwand", "ObjNamEdt"},
        {421, "Qmeister", "ObjNamEdt"},
        {553, "Qtuer", "ObjNamEdt"},
        {565, "Qtrenner", "ObjNamEdt", "Ungültiges Zeichen für Objektname"},
        {707, "Qwetter", "RegenSObjNamEdt"},
        {kIRModuleType, "Qfern", "ObjNamEdt"},
    };
    const auto older = [](const char* token) { return QString::fromUtf8("Tür_") + token; };
    ResetProject();
    for (const Family& f : families) {
        if (f.code == kIRModuleType)
            CreateIRDeviceModule(QString::fromUtf8(f.token), IRPresetKeys(true, false, false));
        else
            ASSERT_TRUE(AddCatalogModule(FindModuleRow(f.code), f.token).Alive()) << f.code;
    }
    ASSERT_TRUE(AddCatalogModule(FindModuleRow(205), "Qvier").Alive());
    QByteArray bytes = BuildProjectBytes(0);
    for (const Family& f : families) bytes.replace(f.token, ToAnsi(older(f.token)));
    bytes.replace("Qvier", ToAnsi(older("Qvier")));
    ASSERT_TRUE(loadAsFile(bytes));
    window.reset();

    for (const Family& f : families) {
        SCOPED_TRACE(f.code);
        MarkProjectUnchanged();
        const QStringList before = savedLines();
        edit(older(f.token), [this, &f](QDialog& d) {
            auto* field = d.findChild<QLineEdit*>(f.field);
            ASSERT_TRUE(field);
            const QString shown = field->text();
            ASSERT_TRUE(shown.startsWith(QString::fromUtf8("Tür "))) << shown.toStdString();
            field->setCursorPosition(static_cast<int>(shown.size()));
            QTest::keyClicks(field, "X");
            EXPECT_EQ(field->text(), shown + "X");
            d.findChild<QPushButton*>("OKBtn")->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(boxes().value(0).startsWith(QString::fromUtf8(f.refusal)))
                << boxes().join('|').toStdString();
            answerBoxes({});
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_Backspace);
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_FALSE(ProjectIsChanged()) << changedLines(before);
        EXPECT_EQ(savedLines(), before);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
        answerBoxes({});
    }

    // One object of the dialog renamed, the others seen or not and left as loaded: one OK.
    struct Several {
        const char* module;
        const char* field;
        std::function<void(QDialog&)> toSecond;  // shows the object to be renamed
    };
    const Several several[] = {
        {"Qvier", "ObjNamEdt",
         [](QDialog& d) { d.findChild<QSpinBox*>("AktChannelSE")->setValue(2); }},
        {"Qwand", "ObjNamEdt",
         [](QDialog& d) { d.findChild<QTableWidget*>("SteGrid")->setCurrentCell(1, 1); }},
        {"Qwetter", "TempObjNamEdt", [](QDialog&) {}},
    };
    const auto olderNames = [] {
        QStringList names;
        for (int i = 0; i < ObjectList.Count(); ++i)
            if (ObjectList.Strings(i).startsWith(QString::fromUtf8("Tür_")))
                names << ObjectList.Strings(i);
        return names;
    };
    int n = 0;
    for (const Several& c : several) {
        SCOPED_TRACE(c.module);
        const QStringList before = olderNames();
        const QString renamed = QStringLiteral("Flur Licht %1").arg(++n);
        QString replaced;
        edit(older(c.module), [&](QDialog& d) {
            auto* field = d.findChild<QLineEdit*>(c.field);
            ASSERT_TRUE(field);
            c.toSecond(d);
            replaced = BlanksToUnderscores(field->text());
            field->selectAll();
            QTest::keyClicks(field, renamed);
            d.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
        EXPECT_TRUE(replaced.startsWith(QString::fromUtf8("Tür_"))) << replaced.toStdString();
        QStringList expected = before;
        expected.removeAll(replaced);
        EXPECT_EQ(olderNames(), expected);
        EXPECT_GE(ObjectList.IndexOf(BlanksToUnderscores(renamed)), 0);
        answerBoxes({});
    }
}

// The residual-current disconnector's module is named by its object's description. Where the two
// differ (the description edited in the object editor, or an older project), closing the dialog
// unchanged keeps the module's name; a description the user edits here names the module.
TEST_F(UnchangedDialogTest, AModuleNamedByItsDescriptionFollowsItOnlyWhenEdited) {
    const PPSModul m = AddCatalogModule(FindModuleRow(565), "Trenner");
    ASSERT_TRUE(m.Alive());
    TPSObj& o = *m->Devices[0]->ObjHandle;
    o.OBez = "FI Keller";
    MarkProjectUnchanged();
    const QStringList before = savedLines();
    edit("Trenner", [](QDialog& d) { d.findChild<QPushButton*>("OKBtn")->click(); });
    EXPECT_FALSE(ProjectIsChanged()) << changedLines(before);
    EXPECT_EQ(savedLines(), before);
    EXPECT_EQ(m->MName, "Trenner");

    edit("Trenner", [](QDialog& d) {
        auto* description = d.findChild<QLineEdit*>("ObjBezEdt");
        description->selectAll();
        QTest::keyClicks(description, "FI Bad");
        d.findChild<QPushButton*>("OKBtn")->click();
    });
    EXPECT_EQ(m->MName, "FI Bad");
    EXPECT_EQ(o.OBez, "FI Bad");
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

}  // namespace
