// The representation chooser: which symbols a caller's code and mask list, user copies and the
// "Mehr anzeigen" list, the current representation returned unchanged, copies and picture files.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "ViewTestReset.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ModelReset.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "view/GetBitMap.h"
#include "view/Image.h"

namespace {

TEST(SymbolListing, CodeAndMaskDecideWhichRowsAreListed) {
    struct Case {
        uint32_t group;
        int16_t typeCode;
        int code;
        uint32_t mask;
        bool listed;
    };
    const Case cases[] = {
        {1, 0, 0, 31, true},
        {0x20, 0, 0, 31, false},
        {0x10000001, 0, 0, 31, false},  // the special group needs the special bit asked for
        {0x10000001, 0, 0, 0x10000001, true},
        {0x10000001, 0, 0, 0x100000FF, true},
        {0x10000001, 0, 0, 1, false},
        {6, 0, 0, 0x10000006, false},  // a special mask wants all of its bits
        {0x10000006, 0, 0, 0x10000004, true},
        {0, 411, 411, 0, true},
        {0, 411, 412, 0, false},
        {0, 9500, 5, 0, true},
        {0, 9500, 0, 0, false},
        {0, 0, 10000, 0, true},
    };
    for (const Case& c : cases) {
        TZustInfoRec row;
        row.GroupMask = c.group;
        row.TypeCode = c.typeCode;
        EXPECT_EQ(SymbolRowListed(row, c.code, c.mask), c.listed)
            << std::hex << c.group << " " << std::dec << c.typeCode << " " << c.code << " "
            << std::hex << c.mask;
    }
}

TEST(SymbolListing, BaseTypeStates) {
    EXPECT_EQ(BaseTypeStates("Rolllade;20/3;1:oben>1;2:unten>2;3:halb>3"),
              (QStringList{"oben", "unten", "halb"}));
    EXPECT_EQ(BaseTypeStates("Licht;1;1:aus>0;2:an>1"), (QStringList{"aus", "an"}));
    EXPECT_TRUE(BaseTypeStates("Zahl;5").isEmpty());
}

class GetBitMap : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        dir = TestRoot() + "/chooser";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        BmpDir = dir + "/";
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(dir + "/x.jpeg", "JPG");
        QFile full(dir + "/x.jpeg");
        full.open(QIODevice::ReadOnly);
        QFile cut(dir + "/cut.jpg");
        cut.open(QIODevice::WriteOnly);
        cut.write(full.read(100));
    }
    void TearDown() override { ResetModelGlobals(); }

    static QStringList captions(const TGetBitmapF& d) {
        QStringList c;
        for (int i = 0; i < d.TypPictLB->count(); ++i) c << d.TypPictLB->item(i)->text();
        return c;
    }
    static void answerTexts(std::deque<QString> answers) {
        TestPort().AnswerText =
            [queue = std::move(answers)](const TTextRequest&) mutable -> std::optional<QString> {
            if (queue.empty()) return std::nullopt;
            QString next = queue.front();
            queue.pop_front();
            return next;
        };
    }
    // The row of the first built-in symbol whose type is one of the base types.
    static int baseTypeRow(const TGetBitmapF& d) {
        for (int i = 0; i < d.TypPictLB->count(); ++i)
            if (d.EntryText(i).startsWith("S;") &&
                BaseTypeList.IndexOf(GetField(3, d.EntryText(i))) >= 0)
                return i;
        return -1;
    }
    QString dir;
};

// Copies are listed when their mask covers the caller's; "Mehr anzeigen" lists every symbol and
// the user types' pictures but no copies.
TEST_F(GetBitMap, UserCopiesAndTheLongerList) {
    PictureDefList.AddObject(
        "Meine", std::make_shared<TStrObj>(TStrObj{"U31;Meine;Licht;1B:Rx;2B:Ry;OZ:1", 2}));
    PictureDefList.AddObject(
        "Enge", std::make_shared<TStrObj>(TStrObj{"U1;Enge;Licht;1B:Rx;2B:Ry;OZ:1", 2}));
    TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu", 2}));
    TypDefBList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1B:Bt.bmp", 2}));
    TGetBitmapF d;
    d.LoadTypeList(0, 31);
    QStringList c = captions(d);
    EXPECT_TRUE(c.contains("Meine"));
    EXPECT_FALSE(c.contains("Enge"));
    EXPECT_FALSE(c.contains("Tor"));
    d.show();
    QTest::mouseClick(d.MoreBmpsBtn, Qt::LeftButton);
    EXPECT_FALSE(d.MoreBmpsBtn->isEnabled());
    c = captions(d);
    EXPECT_EQ(c.size(), kPictureRows + 1);
    EXPECT_FALSE(c.contains("Meine"));
    EXPECT_EQ(c.last(), "Tor");
    EXPECT_EQ(d.EntryText(c.size() - 1), "X;Tor;Tor;1B:Bt.bmp");
}

// The current representation comes back unchanged.
TEST_F(GetBitMap, CurrentEntryReturnsTheObjectsOwnPictures) {
    TGetBitmapF d;
    d.ResultEntry = "O;Lampe;Licht;1B:Bx.jpeg;2B:Rfehlt;OZ:1";
    d.LoadTypeList(10000, 0);
    EXPECT_EQ(d.TypPictLB->item(0)->text(), "Aktuell: Lampe");
    d.TypPictLB->setCurrentRow(0);
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ResultEntry, "Lampe;Licht;1B:Bx.jpeg;2B:Rfehlt;OZ:1");
    EXPECT_EQ(DropFirstField(d.ResultEntry), "Licht;1B:Bx.jpeg;2B:Rfehlt;OZ:1");
}

// Copying a built-in symbol: an existing name is refused and asked again; the copy is the
// project's and marks it changed.
TEST_F(GetBitMap, CopyingARepresentation) {
    PictureDefList.AddObject("Meine",
                             std::make_shared<TStrObj>(TStrObj{"U31;Meine;Licht;1B:Rx;OZ:1", 2}));
    TGetBitmapF d;
    d.LoadTypeList(10000, 0);
    const int row = baseTypeRow(d);
    ASSERT_GE(row, 0);
    d.TypPictLB->setCurrentRow(row);
    d.TypPictLBClick();
    EXPECT_TRUE(d.NewTypViewBtn->isEnabled());
    EXPECT_FALSE(d.ChgBMP->isEnabled());
    answerTexts({"meine", "Kopie"});
    QTest::mouseClick(d.NewTypViewBtn, Qt::LeftButton);
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Dieser Eintrag existiert schon"});
    EXPECT_EQ(TestPort().TextRequests.size(), 2);
    EXPECT_TRUE(TestPort().TextRequests.at(1).value.isEmpty());
    const int at = PictureDefList.IndexOf("Kopie");
    ASSERT_GE(at, 0);
    const QString source = d.EntryText(row);
    EXPECT_EQ(PictureDefList.Objects(at)->Text, "U" + QString::number(d.AllGroups) + ";Kopie;" +
                                                    DropFirstField(DropFirstField(source)));
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_EQ(d.TypPictLB->currentItem()->text(), "Kopie");
    // A copy of a base type keeps its delete button disabled; a symbol cannot be deleted.
    EXPECT_FALSE(d.DelTypViewBtn->isEnabled());
    d.TypPictLB->setCurrentRow(row);
    d.DelTypViewBtnClick();
    EXPECT_EQ(TestPort().BoxTexts().last(),
              "Standard-Definitionen können nicht gelöscht werden, nur selbst erstellte "
              "Einträge können gelöscht werden");
}

// A state picture replaced by a file: ".jpeg" is a JPEG; a damaged file is refused with its
// message; a user copy's change reaches the project.
TEST_F(GetBitMap, ChangingAStatePicture) {
    auto copy = std::make_shared<TStrObj>(TStrObj{"U31;Meine;Tor;1B:Rx;2B:Ry;OZ:1", 2});
    PictureDefList.AddObject("Meine", copy);
    TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu;2Z:auf", 2}));
    TGetBitmapF d;
    d.LoadTypeList(0, 31);
    const int row = static_cast<int>(captions(d).indexOf("Meine"));
    ASSERT_GE(row, 0);
    d.TypPictLB->setCurrentRow(row);
    d.TypPictLBClick();
    EXPECT_TRUE(d.DelTypViewBtn->isEnabled());
    d.ZustLB->setCurrentRow(1);
    MarkProjectUnchanged();
    TestPort().AnswerFile = [this](const TFileRequest&) { return dir + "/cut.jpg"; };
    QTest::mouseClick(d.ChgBMP, Qt::LeftButton);
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Die Datei " + dir + "/cut.jpg\nist fehlerhaft oder nicht vorhanden"});
    EXPECT_EQ(copy->Text, "U31;Meine;Tor;1B:Rx;2B:Ry;OZ:1");
    EXPECT_FALSE(ProjectIsChanged());
    TestPort().AnswerFile = [this](const TFileRequest&) { return dir + "/x.jpeg"; };
    QTest::mouseClick(d.ChgBMP, Qt::LeftButton);
    EXPECT_EQ(copy->Text, "U31;Meine;Tor;1B:Rx;2B:J" + dir + "/x.jpeg;OZ:1");
    EXPECT_TRUE(ProjectIsChanged());
    EXPECT_FALSE(d.Image->Picture().isNull());
    // Deleting the copy takes it out of the project.
    QTest::mouseClick(d.DelTypViewBtn, Qt::LeftButton);
    EXPECT_EQ(PictureDefList.IndexOf("Meine"), -1);
    EXPECT_FALSE(captions(d).contains("Meine"));
}

// A picture file whose name the project file cannot hold (it would come back with "?" and name
// a file that is not there) is refused with the message of a faulty file.
TEST_F(GetBitMap, APictureNameWithoutAWindows1252ByteIsRefused) {
    auto copy = std::make_shared<TStrObj>(TStrObj{"U31;Meine;Tor;1B:Rx;2B:Ry;OZ:1", 2});
    PictureDefList.AddObject("Meine", copy);
    TypDefList.AddObject("Tor", std::make_shared<TStrObj>(TStrObj{"Tor;1Z:zu;2Z:auf", 2}));
    const QString greek = dir + QString::fromUtf8("/\u03A9.jpeg");
    ASSERT_TRUE(QFile::copy(dir + "/x.jpeg", greek));
    TGetBitmapF d;
    d.LoadTypeList(0, 31);
    d.TypPictLB->setCurrentRow(static_cast<int>(captions(d).indexOf("Meine")));
    d.TypPictLBClick();
    d.ZustLB->setCurrentRow(1);
    MarkProjectUnchanged();
    TestPort().AnswerFile = [&](const TFileRequest&) { return greek; };
    QTest::mouseClick(d.ChgBMP, Qt::LeftButton);
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Die Datei " + greek + "\nist fehlerhaft oder nicht vorhanden"});
    EXPECT_EQ(copy->Text, "U31;Meine;Tor;1B:Rx;2B:Ry;OZ:1");
    EXPECT_FALSE(ProjectIsChanged());
}

// A representation whose type no longer exists says so.
TEST_F(GetBitMap, UnknownTypeIsReported) {
    TGetBitmapF d;
    d.ResultEntry = "O;Alt;Verschwunden;1B:Bx.bmp";
    d.LoadTypeList(10000, 0);
    d.TypPictLB->setCurrentRow(0);
    d.TypPictLBClick();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Typ Verschwunden nicht gefunden"});
    EXPECT_EQ(d.ZustLB->count(), 0);
}

}  // namespace
