/*
 * Checks the model's colour and path helpers. Stored colours are integers with red in the low byte
 * and blue in the high byte, and values with the top bit set are taken from the application
 * palette. Stored file paths in drive-letter, backslash or UNC form become slash-separated paths,
 * which are then found on disk without regard to letter case. The path cases create a real
 * directory under the test root, so they depend on the file system.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include "TestSupport.h"
#include "model/Colors.h"
#include "model/Paths.h"

namespace {

TEST(Colors, StoredIntegerIsBlueGreenRed) {
    struct Case {
        int32_t bgr;
        int r, g, b;
    };
    // Each entry pairs a stored integer with the channels it must give, and 0x123456 shows the
    // byte order: red 0x56, green 0x34, blue 0x12. The second check turns each colour back into
    // the same integer.
    const Case cases[] = {
        {0x0000FF, 255, 0, 0}, {0xFF0000, 0, 0, 255},        {0x00FFFF, 255, 255, 0},
        {0x008000, 0, 128, 0}, {0x123456, 0x56, 0x34, 0x12}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QColor color = ColorFromBGR(c.bgr);
        EXPECT_EQ(color, QColor(c.r, c.g, c.b)) << std::hex << c.bgr;
        EXPECT_EQ(BGRFromColor(color), c.bgr);
    }
    // Alpha 10 is dropped, so the result equals that of an opaque QColor(1, 2, 3).
    EXPECT_EQ(BGRFromColor(QColor(1, 2, 3, 10)), 0x030201);  // alpha is not stored
}

TEST(Colors, SystemColoursFollowThePalette) {
    // The cast keeps the bit pattern with the top bit set, which makes the value negative as
    // int32_t. IsSystemColor must accept it, while plain 0xFFFFFF is not a system colour.
    const int32_t buttonFace = static_cast<int32_t>(0x8000000Fu);
    EXPECT_TRUE(IsSystemColor(buttonFace));
    EXPECT_FALSE(IsSystemColor(0xFFFFFF));
    EXPECT_EQ(ColorFromBGR(buttonFace), QGuiApplication::palette().color(QPalette::Button));
    // The test expects this index to come out black rather than from the palette.
    EXPECT_EQ(ColorFromBGR(static_cast<int32_t>(0x800000FFu)), QColor(Qt::black));
}

TEST(Paths, StoredFormsNormalised) {
    struct Case {
        const char* stored;
        const char* normal;
        const char* name;
        bool hasDir;
    };
    // A drive letter is dropped with its colon, yet "c:Haus.bmp" still counts as having a
    // directory part. An empty path gives empty results and no directory.
    const Case cases[] = {
        {"C:\\Daten\\Haus.bmp", "/Daten/Haus.bmp", "Haus.bmp", true},
        {"c:Haus.bmp", "Haus.bmp", "Haus.bmp", true},
        {"BMP\\Haus.bmp", "BMP/Haus.bmp", "Haus.bmp", true},
        {"Haus.bmp", "Haus.bmp", "Haus.bmp", false},
        {"\\\\server\\share\\a.jpg", "//server/share/a.jpg", "a.jpg", true},
        {"/home/a/b.jpg", "/home/a/b.jpg", "b.jpg", true},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeStoredPath(c.stored), QString(c.normal)) << c.stored;
        EXPECT_EQ(StoredFileName(c.stored), QString(c.name)) << c.stored;
        EXPECT_EQ(HasDirectoryPart(c.stored), c.hasDir) << c.stored;
    }
    // JoinPath adds a slash only when the base lacks one, and an empty base gives the name alone.
    EXPECT_EQ(JoinPath("/data/", "a"), "/data/a");
    EXPECT_EQ(JoinPath("/data", "a"), "/data/a");
    EXPECT_EQ(JoinPath("", "a"), "a");
}

TEST(Paths, FilesFoundWithoutRegardToCase) {
    const QString root = TestRoot() + "/paths";
    ASSERT_TRUE(QDir().mkpath(root + "/Bilder"));
    QFile f(root + "/Bilder/Haus.BMP");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_EQ(FindFileNoCase(root + "/Bilder", "haus.bmp"), root + "/Bilder/Haus.BMP");
    EXPECT_EQ(FindFileNoCase(root + "/Bilder", "Haus.BMP"), root + "/Bilder/Haus.BMP");
    EXPECT_EQ(FindFileNoCase(root + "/Bilder", "Garten.bmp"), "");
    EXPECT_EQ(FindFileNoCase(root + "/Fehlt", "haus.bmp"), "");
    // A lookup name that contains a directory finds nothing; only a single name inside the given
    // directory is matched without regard to case.
    EXPECT_EQ(FindFileNoCase(root, "bilder/haus.bmp"), "");
    // A relative stored path is resolved against the given base. A stored absolute path with a
    // drive letter ignores the base, as the "/elsewhere" call shows.
    EXPECT_EQ(ResolveStoredPath("BILDER\\haus.bmp", root), root + "/Bilder/Haus.BMP");
    EXPECT_EQ(ResolveStoredPath("C:" + root + "/bilder/HAUS.bmp", "/elsewhere"),
              root + "/Bilder/Haus.BMP");
    EXPECT_EQ(ResolveStoredPath("Bilder\\Garten.bmp", root), "");
    EXPECT_EQ(ResolveStoredPath("", root), "");
}

}  // namespace
