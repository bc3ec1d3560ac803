// Loading picture references: "R" + the name of one of the program's own pictures, "B" + a BMP
// file, "J" + a JPEG file. A file name without a folder lies in the picture folder.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

class TImage;

// The transparent colour of every loaded picture: pure blue ($FF0000 as a Windows BGR value).
constexpr int kTransparentColorBgr = 0xFF0000;
constexpr QRgb kTransparentRgb = 0xFF0000FF;  // the same as a Qt ARGB value

// The picture with every pure blue pixel fully transparent.
QImage WithTransparentBlue(const QImage& image);

// Decodes a JPEG held in memory. A damaged or cut-off file gives false and a reason; it never
// ends the program.
bool DecodeJpeg(QByteArrayView data, QImage& out, QString* error = nullptr);

// The file a picture name stands for. A name without a folder lies in `bmpDir`; "\" separates
// folders as "/" does; a Windows path that does not exist here is looked for by its file name in
// `bmpDir`; a file missing under its exact name is looked for in its folder without regard to
// letter case. Gives the path to try (which may not exist) when nothing is found.
QString FindPictureFile(const QString& name, const QString& bmpDir);

enum class PictureLoad { Loaded, NothingToLoad, Failed };
// Loads a reference into `out`. Another first letter than R, B or J loads nothing.
PictureLoad LoadPictureRef(const QString& ref, const QString& bmpDir, QImage& out,
                           QString* error = nullptr);

// The two loaders with the picture folder given. Mode 1 of the bitmap loader keys out blue;
// mode 99 only tests (no bitmap is kept); other modes load only.
bool LoadPictureBitmapIn(const QString& bmpDir, QImage* bitmap, const QString& ref, int mode);
// Loads into an image control and sets its stretching (proportional only when the picture is
// larger than the control in either direction) and its transparency.
bool LoadPictureCodeIn(const QString& bmpDir, const QString& ref, TImage* image);

// The loaders of the program, with the picture folder `BmpDir`.
bool LoadPictureBitmap(QImage* bitmap, const QString& ref, int mode = 0);
bool LoadPictureCode(const QString& ref, TImage* image);
