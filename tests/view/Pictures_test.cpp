/*
 * Checks how a picture reference becomes an image: its first letter picks the source (a BMP or
 * JPEG in the picture folder, one of the program's built-in pictures, or nothing at all), and the
 * rest names the file or picture. The tests drive LoadPictureBitmapIn with an explicit folder, the
 * wrappers that read the global BmpDir, DecodeJpeg directly, the TImage control through
 * LoadPictureCodeIn, and SizePlacementsToPicture on plan lists. Each test builds its own
 * PictureFolder, so no files are shared between tests. The tests that repoint BmpDir put the old
 * value back before they end.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/Catalogue.h"
#include "model/Items.h"
#include "model/Settings.h"
#include "resources/BuiltinPictures.h"
#include "view/Image.h"
#include "view/Pictures.h"

namespace {
// A picture folder with one BMP and one JPEG, both 40 x 30, red with a pure blue corner.
struct PictureFolder {
    // Owns the temporary folder, so every file written here is removed when the fixture goes out
    // of scope at the end of a test.
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    PictureFolder() {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(200, 0, 0));
        // The 10 x 10 pure blue block at the top left is what mode one keys out; a pixel such as
        // (30, 20) stays red and shows the rest is untouched.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) img.setPixel(x, y, qRgb(0, 0, 255));
        // The file name is mixed case on purpose, because the references use other cases and must
        // still find it.
        EXPECT_TRUE(img.save(dir.filePath("Lamp.BMP"), "BMP"));
        EXPECT_TRUE(img.save(dir.filePath("foto.jpg"), "JPG"));
        QDir(dir.path()).mkdir("sub");
        // Only a full path reaches the file in the subfolder, and its 20 x 10 size tells it apart
        // from the two 40 x 30 pictures.
        EXPECT_TRUE(img.scaled(20, 10).save(dir.filePath("sub/klein.bmp"), "BMP"));
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        // ASSERT_TRUE inside a void helper only leaves the helper; the test itself carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};
}  // namespace

TEST(Pictures, EachKindLoads) {
    PictureFolder folder;
    struct Case {
        QString ref;
        QSize size;
    };
    // A path that names a folder, whether a Windows drive path or a relative one, is not used as
    // given: only its file name is looked up in the picture folder, which is why both such cases
    // give the 40 x 30 lamp.
    const Case cases[] = {
        {"Blamp.bmp", {40, 30}},  // bare name in the folder, any letter case
        {"BLAMP.bmp", {40, 30}},
        {"Jfoto.jpg", {40, 30}},
        {"B" + folder.path() + "/sub/klein.bmp", {20, 10}},  // a path of its own
        {"BC:\\Bilder\\lamp.bmp", {40, 30}},  // a Windows path: its file in the folder
        {"Banderswo\\LAMP.bmp", {40, 30}},    // a missing "\\" path: its file in the folder
        {"RUB_Z_LichtK_1a", {32, 32}},
        {"Rub_z_daemsen_a", {40, 40}},  // the program's pictures ignore letter case
    };
    for (const Case& c : cases) {
        QImage bmp;
        EXPECT_TRUE(LoadPictureBitmapIn(folder.path(), &bmp, c.ref, 0)) << c.ref.toStdString();
        EXPECT_EQ(bmp.size(), c.size) << c.ref.toStdString();
    }
    // JPEG is lossy, so the colour check below uses loose bounds, taken well inside the red area,
    // instead of exact pixel values.
    QImage jpeg;
    ASSERT_TRUE(LoadPictureBitmapIn(folder.path(), &jpeg, "Jfoto.jpg", 0));
    const QColor inner = jpeg.pixelColor(30, 20);
    EXPECT_GT(inner.red(), 150);
    EXPECT_LT(inner.blue(), 60);
}

TEST(Pictures, FailuresAreReportedAndTheProgramGoesOn) {
    PictureFolder folder;
    const QByteArray jpeg = folder.read("foto.jpg");
    // Keeps the first half of a valid JPEG, so the header is sound but the data ends early.
    folder.write("halb.jpg", jpeg.left(jpeg.size() / 2));
    folder.write("kaputt.jpg", QByteArray("\xFF\xD8\xFF\xE0 this is no picture at all", 30));
    folder.write("leer.jpg", QByteArray());
    folder.write("kaputt.bmp", QByteArray("BM not really"));
    for (const char* ref : {"Jhalb.jpg", "Jkaputt.jpg", "Jleer.jpg", "Bkaputt.bmp", "Bfehlt.bmp",
                            "Jfehlt.jpg", "RKeinSolchesBild", "BC:\\Bilder\\fehlt.bmp"}) {
        // The target starts out as a real 5 x 5 image, so the null check after a failed load
        // proves that the load clears it.
        QImage bmp(5, 5, QImage::Format_RGB32);
        EXPECT_FALSE(LoadPictureBitmapIn(folder.path(), &bmp, ref, 0)) << ref;
        EXPECT_TRUE(bmp.isNull()) << ref;
        // With no target image and an unused mode number, each broken or missing reference still
        // reports the failure.
        EXPECT_FALSE(LoadPictureBitmapIn(folder.path(), nullptr, ref, 99)) << ref;
    }
    QString why;
    QImage img;
    // The reason text is filled whenever decoding fails, so a caller can report why.
    EXPECT_FALSE(DecodeJpeg(jpeg.left(jpeg.size() / 2), img, &why));
    EXPECT_FALSE(why.isEmpty());
    // A good picture still loads afterwards.
    EXPECT_TRUE(DecodeJpeg(jpeg, img));
    EXPECT_EQ(img.size(), QSize(40, 30));
}

TEST(Pictures, OtherLettersLoadNothingAndSucceed) {
    PictureFolder folder;
    QImage bmp(3, 3, QImage::Format_RGB32);
    // An unknown source letter loads nothing and still succeeds, so the image keeps its 3 x 3
    // size; an empty reference behaves the same way.
    EXPECT_TRUE(LoadPictureBitmapIn(folder.path(), &bmp, "Xlamp.bmp", 0));
    EXPECT_EQ(bmp.size(), QSize(3, 3));
    EXPECT_TRUE(LoadPictureBitmapIn(folder.path(), &bmp, "", 0));
    EXPECT_TRUE(LoadPictureBitmapIn(folder.path(), nullptr, "Blamp.bmp", 99));
}

TEST(Pictures, ModeOneMakesPureBlueTransparent) {
    PictureFolder folder;
    QImage plain, keyed;
    ASSERT_TRUE(LoadPictureBitmapIn(folder.path(), &plain, "Blamp.bmp", 0));
    // Mode one turns pure blue into full transparency and leaves every other colour opaque and
    // unchanged, as the red at (30, 20) shows.
    ASSERT_TRUE(LoadPictureBitmapIn(folder.path(), &keyed, "Blamp.bmp", 1));
    EXPECT_EQ(plain.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(keyed.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(30, 20)), 255);
    EXPECT_EQ(qRed(keyed.pixel(30, 20)), 200);
}

TEST(Pictures, ImageControlStretchesOnlyLargerPictures) {
    PictureFolder folder;  // the BMP is 40 x 30
    struct Case {
        QSize control;
        bool stretched;
    };
    // Stretching starts once either side of the control is smaller than the 40 x 30 picture: width
    // 39 or height 29 is enough, while an equal or larger control shows the picture unscaled.
    const Case cases[] = {
        {{40, 30}, false}, {{100, 100}, false}, {{39, 100}, true}, {{100, 29}, true}};
    for (const Case& c : cases) {
        TImage image;
        image.resize(c.control);
        EXPECT_TRUE(LoadPictureCodeIn(folder.path(), "Blamp.bmp", &image));
        EXPECT_EQ(image.Stretch(), c.stretched);
        EXPECT_EQ(image.Proportional(), c.stretched);
        // The control is made transparent in every case, whether or not the picture is stretched.
        EXPECT_TRUE(image.Transparent());
        EXPECT_EQ(image.Picture().size(), QSize(40, 30));
    }
    TImage image;
    image.resize(10, 10);
    ASSERT_TRUE(LoadPictureCodeIn(folder.path(), "Blamp.bmp", &image));
    // A 10 x 10 control scales the 40 x 30 picture by 10/40 to 10 x 7.5, kept as 7 rows and
    // centred with (10 - 7) / 2 = 1 row above it.
    EXPECT_EQ(image.PictureRect(), QRect(0, 1, 10, 7));  // proportional, centred
    // A failed load clears the picture and turns stretching off again, so nothing from the earlier
    // picture remains.
    EXPECT_FALSE(LoadPictureCodeIn(folder.path(), "Jfehlt.jpg", &image));
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_FALSE(image.Stretch());
}

TEST(BuiltinPictures, SymbolsLayoutsAndDevicePictures) {
    struct Case {
        const char* name;
        QSize size;
    };
    // The remote-control layouts must have exactly the sizes their key positions assume.
    const Case cases[] = {
        {"UB_RZ64Q71a", {117, 96}},        {"UB_RZ64Q72a", {51, 113}},
        {"UB_RZ64Q73a", {116, 118}},       {"UB_RZ64Q74a", {89, 191}},
        {"UB_RZ64Q75a", {68, 179}},        {"UB_RZ64Q76a", {97, 124}},
        {"UB_RZ64Q77a", {135, 112}},       {"UB_RZ64Q78a", {131, 119}},
        {"UB_Z_Window_g5", {48, 48}},      {"UB_Z_Markise_k3", {40, 40}},
        {"UB_FBTaste6", {32, 32}},         {"UB_TuerFenster2", {40, 40}},
        {"UB_Z_Eye_2", {40, 40}},          {"UB_Z_TasteStop", {32, 32}},
        {"UB_BSHDishwasher_ke", {40, 40}}, {"UB_Z_Taster1_e", {40, 40}},
        {"U_RZ64W11", {120, 120}},         {"U_BSHFREEZER", {120, 120}},
    };
    for (const Case& c : cases) {
        const QImage img = BuiltinPicture(c.name);
        EXPECT_EQ(img.size(), c.size) << c.name;
    }
    // Symbols stand on the transparent blue; a state pair differs.
    const QImage off = BuiltinPicture("UB_Z_LichtK_1a"), on = BuiltinPicture("ub_z_lichtk_1E");
    EXPECT_EQ(off.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_NE(off, on);
    EXPECT_TRUE(BuiltinPicture("UB_Z_Window_k6").isNull());
    EXPECT_TRUE(HasBuiltinPicture("u_rz64q71"));
}

TEST(Pictures, ProgramLoadersUseThePictureFolder) {
    PictureFolder folder;
    const QString saved = BmpDir;
    // BmpDir is joined directly to the file name, so it carries the trailing slash.
    BmpDir = folder.path() + "/";
    QImage bmp;
    EXPECT_TRUE(LoadPictureBitmap(&bmp, "Blamp.bmp"));
    EXPECT_EQ(bmp.size(), QSize(40, 30));
    TImage image;
    EXPECT_TRUE(LoadPictureCode("Jfoto.jpg", &image));
    EXPECT_EQ(image.Picture().size(), QSize(40, 30));
    BmpDir = saved;
}

// Every picture the built-in tables name is one of the program's own.
TEST(BuiltinPictures, EveryNameInTheTablesResolves) {
    // The catalogue and statement tables are empty until these builders run, so they must come
    // before the tables are read.
    BuildModuleCatalog();
    BuildBSHModuleDefs();
    InitStatementWords();
    QStringList names;
    for (const TModuleRec& row : ModuleTable) names << row.PicTag;
    for (const TModuleRec& row : BSHModuleTable) names << row.PicTag;
    // Each list entry is split at ';' and its second field, the picture name, is taken.
    for (const QString& entry : BuiltinPictureList) names << entry.section(u';', 1);
    // A base ending in '#' stands for an 'a' and an 'e' picture; otherwise the digits between '#'
    // and the final character give a count, and the names before '#' numbered 1 to that count are
    // added.
    auto expand = [&](const QString& base) {
        if (base.isEmpty()) return;
        if (base.endsWith(u'#')) {
            names << base.chopped(1) + "a" << base.chopped(1) + "e";
            return;
        }
        const int hash = base.indexOf(u'#');
        const int count = base.mid(hash + 1).chopped(1).toInt();
        for (int i = 1; i <= count; ++i) names << base.left(hash) + QString::number(i);
    };
    for (const TZustInfoRec& row : ZustInfoTable) expand(row.PicBase);
    for (const TZustInfoRec& row : BSHZustInfoTable) expand(row.PicBase);
    for (const char* layout : {"RZ64Q71a", "RZ64Q72a", "RZ64Q73a", "RZ64Q74a", "RZ64Q75a",
                               "RZ64Q76a", "RZ64Q77a", "RZ64Q78a"})
        names << QStringLiteral("UB_") + layout;
    for (const char* key :
         {"Power", "VolUp", "VolDown", "Play", "Stop", "Pause", "StartRec", "Forw", "Backw"})
        names << QStringLiteral("UB_Z_") + key;
    for (int d = 0; d <= 9; ++d) names << "UB_Z_Taste" + QString::number(d);
    // Guards against tables left empty, which would let the loop below pass without checking
    // anything.
    ASSERT_GT(names.size(), 200);
    for (const QString& name : names) {
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(BuiltinPicture(name).isNull()) << name.toStdString();
    }
}

// Placements take the size of a first-state picture only when it really loads: a JPEG sizes
// them, a missing, empty or broken file and a reference without a picture keep every size.
TEST(Pictures, PlacementsAreSizedOnlyFromAPictureThatLoads) {
    PictureFolder folder;
    folder.write("leer.jpg", QByteArray());
    folder.write("leer.bmp", QByteArray());
    folder.write("kaputt.jpg", folder.read("foto.jpg").left(40));
    const QString saved = BmpDir;
    BmpDir = folder.path() + "/";
    struct Case {
        QString ref;
        bool sized;
    };
    const Case cases[] = {
        {"Jfoto.jpg", true},    {"BLamp.BMP", true},   {"Jleer.jpg", false}, {"Bleer.bmp", false},
        {"Jkaputt.jpg", false}, {"Bfehlt.bmp", false}, {"", false},          {"X", false},
    };
    for (const Case& c : cases) {
        // Two plans with the same 64 x 48 size; the second has its view cleared, so it stands for
        // a placement on no view.
        QList<TPlan> plans(2);
        for (TPlan& p : plans) {
            p.View = "EG";
            p.Width = 64;
            p.Height = 48;
        }
        plans[1].View.clear();
        // The return value says whether a picture was loaded and the sizes were changed; a
        // truncated JPEG, an empty file, a missing file or a reference without a picture leaves
        // every plan as it was.
        EXPECT_EQ(SizePlacementsToPicture(plans, c.ref, true), c.sized) << c.ref.toStdString();
        EXPECT_EQ(plans[0].Width, c.sized ? 40 : 64) << c.ref.toStdString();
        EXPECT_EQ(plans[0].Height, c.sized ? 30 : 48) << c.ref.toStdString();
        EXPECT_EQ(plans[1].Width, 64) << c.ref.toStdString();  // on no view: left alone
    }
    BmpDir = saved;
}
