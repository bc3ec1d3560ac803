// Loading picture references: "R" + the name of one of the program's own pictures, "B" + a BMP
// file, "J" + a JPEG file. A file name without a folder lies in the picture folder.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
struct TPlan;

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
// Sizes placements from the picture a reference stands for (the first state's picture of a
// representation). A reference without a picture (a representation that has none for state 1),
// one that cannot be loaded and an empty picture leave every size as it was: a size of 0 x 0 would
// make the object an invisible, unclickable control on its views. `placedOnly` leaves placements
// on no view alone. True when the sizes were set.
bool SizePlacementsToPicture(QList<TPlan>& plans, const QString& ref, bool placedOnly = false);
// Shows the file of a picture reference in `label` (shortened in the middle, the whole name as its
// hint); a built-in picture ("R...") leaves the label as it is.
void ShowPictureFileName(QLabel* label, const QString& ref);

// Files the user chooses ---------------------------------------------------------------------

// How a chosen file's name is written into its reference.
enum class PictureFileNaming {
    FullPath,         // always the full path
    BareInBmpDir,     // the bare name when the file lies in the picture folder
    BareBmpInBmpDir,  // the bare name only for a BMP file in the picture folder
};
// The German message for a picture file that cannot be taken.
QString PictureFileError(const QString& file);
// The reference for a picture file the user chose: "J" for ".jpg" and ".jpeg", "B" for ".bmp"
// (letter case ignored), then its name as `naming` says. The picture folder is compared as a
// canonical path, letter case counted. No value, with the message in `error`, for any other
// extension, for a ";" in the path (it would split the lists the reference is stored in) and for
// a file that cannot be read as a picture.
std::optional<QString> PictureRefForFile(const QString& file, const QString& bmpDir,
                                         PictureFileNaming naming, QString* error = nullptr);
// The folder a picture dialog opens in: the folder of `file` when it has one, else the picture
// folder; a folder that does not exist (any more) is replaced by the picture folder without its
// trailing separator.
QString PictureDialogFolder(const QString& file, const QString& bmpDir);
// The file filter of the picture dialogs.
QString PictureFileFilter();
// The picture file the user chooses, as its reference named as `naming` says. The dialog opens
// in `folder`, or when that is empty in the folder of `current` (else the picture folder), and
// proposes `current`'s file. No value when the user cancels or when the file cannot be taken;
// the error box has then been shown.
std::optional<QString> ChoosePictureRef(const QString& current, PictureFileNaming naming,
                                        const QString& folder = QString());
