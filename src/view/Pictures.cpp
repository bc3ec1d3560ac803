// Picture references to images: the program's own pictures, BMP files, and JPEG files decoded
// with libjpeg through an error handler that returns instead of ending the process.
#include "view/Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

#include "model/Globals.h"
#include "model/Items.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "resources/BuiltinPictures.h"
#include "view/Image.h"

// Converting to ARGB32 gives every pixel one 32-bit QRgb, so a row can be walked as an array. Only
// the colour bits are compared, so a blue pixel matches whatever its alpha; each match becomes 0,
// fully transparent. A null image is returned as it came.
QImage WithTransparentBlue(const QImage& image) {
    if (image.isNull()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0x00FFFFFF) == (kTransparentRgb & 0x00FFFFFF)) row[x] = 0;
    }
    return out;
}

// ---- JPEG ---------------------------------------------------------------------------------

namespace {
// `pub` must stay the first member: libjpeg hands back `cinfo->err`, a pointer to `pub`, and
// `jpegFail` casts it back to the whole `JpegError`.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into `err->message` before jumping back to the `setjmp` in
// `decodeInto`, which copies it out as the reason.
[[noreturn]] void jpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Corrupt data is reported by libjpeg as a warning and patched over with grey; a picture cut
// off or damaged that way counts as not loadable. Extra bytes between markers are harmless.
void jpegMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a libjpeg warning; higher levels are trace messages and are ignored. Every
    // warning except extraneous data is turned into a failure.
    if (level == -1 && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA) jpegFail(cinfo);
}

// Runs the decoder; between setjmp and the end no object with a destructor lives in this frame,
// so a jump back from the error handler skips nothing.
bool decodeInto(const unsigned char* data, unsigned long size, QImage* image, char* reason) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // The error manager is set up before `jpeg_create_decompress`, so a failure while creating
    // already reaches `jpegFail`.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegFail;
    err.pub.emit_message = jpegMessage;
    err.message[0] = 0;
    // `setjmp` gives nonzero only when `jpegFail` jumps back; the decoder is then torn down and
    // the formatted message copied into the caller's `JMSG_LENGTH_MAX` buffer.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(reason, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // CMYK and YCCK files are read as raw CMYK, four bytes a pixel, to match Format_RGB32;
    // everything else is converted by libjpeg to three-byte RGB for Format_RGB888.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                    cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    // QImage comes out null when its pixels cannot be allocated, so a huge header fails here
    // instead of writing through a null row.
    if (image->isNull()) {
        std::snprintf(reason, JMSG_LENGTH_MAX, "picture too large");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is decoded straight into the image's own row, so no second buffer is
        // needed.
        JSAMPROW row = image->scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Four bytes per pixel come in as C, M, Y, K; Adobe files store them inverted.
            auto* px = reinterpret_cast<QRgb*>(row);
            // The conversion works in place: each pixel's four bytes are read before `px[x]`
            // overwrites them. Adobe bytes 255,255,255,255 give white; a non-Adobe file's 0,0,0,0
            // is inverted to 255 each, which also gives white.
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                const unsigned char* b = row + 4 * x;
                int c = b[0], m = b[1], yy = b[2], k = b[3];
                if (!cinfo.saw_Adobe_marker) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                px[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
}  // namespace

// Empty data is refused before libjpeg sees it. `out` is always assigned: the decoded image, or a
// null one on failure.
bool DecodeJpeg(QByteArrayView data, QImage& out, QString* error) {
    QImage image;
    char reason[JMSG_LENGTH_MAX] = {};
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("empty file");
        out = QImage();
        return false;
    }
    const bool ok = decodeInto(reinterpret_cast<const unsigned char*>(data.data()),
                               static_cast<unsigned long>(data.size()), &image, reason);
    out = ok ? image : QImage();
    if (!ok && error) *error = QString::fromLocal8Bit(reason);
    return ok;
}

// ---- Finding files ------------------------------------------------------------------------

namespace {
// Only an ASCII letter followed by a colon counts, so "C:Haus.bmp" has a drive letter and "Ä:x"
// does not.
bool hasDriveLetter(const QString& name) {
    return name.size() >= 2 && name[1] == u':' && name[0].unicode() < 128 && name[0].isLetter();
}

bool hasDirectoryPart(const QString& name) {
    return name.contains(u'/') || name.contains(u'\\') || hasDriveLetter(name);
}

// "/pics" and "a.bmp" give "/pics/a.bmp"; a folder that already ends in "/" gets no second one.
QString joinDir(const QString& dir, const QString& file) {
    if (dir.isEmpty()) return file;
    return dir.endsWith(u'/') ? dir + file : dir + u'/' + file;
}

// The file under its exact name, else the one whose name matches without regard to case.
QString findInFolder(const QString& path) {
    // The exact name wins. Otherwise the folder's entries, hidden ones included, are scanned and
    // the first case-insensitive match is taken. Empty when nothing matches or the folder cannot
    // be read.
    if (QFileInfo(path).isFile()) return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString wanted = info.fileName();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}
}  // namespace

QString FindPictureFile(const QString& name, const QString& bmpDir) {
    // "C:\Bilder\Haus.BMP" with bmpDir "/home/u/bmp" skips the exact lookup, becomes
    // "C:/Bilder/Haus.BMP", then tries "/home/u/bmp/Haus.BMP" case-blind. When that fails too, the
    // slash form is returned.
    if (!hasDirectoryPart(name)) {
        const QString path = joinDir(bmpDir, name);
        const QString found = findInFolder(path);
        return found.isEmpty() ? path : found;
    }
    QString path = name;
    path.replace(u'\\', u'/');
    // A drive letter never names a folder here; such a path can only be found by its file name.
    if (!hasDriveLetter(name)) {
        const QString found = findInFolder(path);
        if (!found.isEmpty()) return found;
    }
    // Only Windows-style names fall back to the picture folder; a missing path written with "/"
    // alone is returned as it is.
    if (hasDriveLetter(name) || name.contains(u'\\')) {
        const QString found = findInFolder(joinDir(bmpDir, path.section(u'/', -1)));
        if (!found.isEmpty()) return found;
    }
    return path;
}

// ---- Loading references -------------------------------------------------------------------

PictureLoad LoadPictureRef(const QString& ref, const QString& bmpDir, QImage& out, QString* error) {
    // The first character picks the kind and the rest is the name. `fail` clears `out` and
    // reports; NothingToLoad leaves `out` untouched.
    if (ref.isEmpty()) return PictureLoad::NothingToLoad;
    const QChar kind = ref[0];
    const QString name = ref.mid(1);
    auto fail = [&](const QString& why) {
        out = QImage();
        if (error) *error = why;
        return PictureLoad::Failed;
    };
    if (kind == u'R') {
        QImage picture = BuiltinPicture(name);
        if (picture.isNull()) return fail(QStringLiteral("no picture named ") + name);
        out = picture;
        return PictureLoad::Loaded;
    }
    if (kind != u'B' && kind != u'J') return PictureLoad::NothingToLoad;

    const QString path = FindPictureFile(name, bmpDir);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open ") + path);
    const QByteArray data = file.readAll();
    QImage picture;
    if (kind == u'J') {
        QString why;
        if (!DecodeJpeg(data, picture, &why)) return fail(path + QStringLiteral(": ") + why);
    } else if (!picture.loadFromData(data, "BMP")) {
        return fail(path + QStringLiteral(": not a BMP picture"));
    }
    out = picture;
    return PictureLoad::Loaded;
}

// Without a bitmap the picture still loads into `scratch`, so any mode can test a reference. Only
// a failed load gives false; an empty reference or an unknown letter counts as success.
bool LoadPictureBitmapIn(const QString& bmpDir, QImage* bitmap, const QString& ref, int mode) {
    QImage scratch;
    QImage& target = bitmap ? *bitmap : scratch;
    const PictureLoad result = LoadPictureRef(ref, bmpDir, target);
    if (result == PictureLoad::Loaded && mode == 1) target = WithTransparentBlue(target);
    return result != PictureLoad::Failed;
}

bool LoadPictureCodeIn(const QString& bmpDir, const QString& ref, TImage* image) {
    QImage picture;
    bool ok = true;
    // NothingToLoad keeps the control's earlier picture, and the size test below then uses that
    // one.
    switch (LoadPictureRef(ref, bmpDir, picture)) {
        case PictureLoad::Loaded:
            image->SetPicture(picture);
            break;
        case PictureLoad::Failed:
            image->Clear();
            ok = false;
            break;
        case PictureLoad::NothingToLoad:
            break;
    }
    const QSize shown = image->Picture().size();
    // A 100x80 control with a 120x60 picture fails on width, so stretching and proportional
    // scaling are both switched on.
    const bool fits = image->height() >= shown.height() && image->width() >= shown.width();
    image->SetStretch(!fits);
    image->SetProportional(!fits);
    image->SetTransparent(true);
    return ok;
}

bool LoadPictureBitmap(QImage* bitmap, const QString& ref, int mode) {
    return LoadPictureBitmapIn(BmpDir, bitmap, ref, mode);
}

bool LoadPictureCode(const QString& ref, TImage* image) {
    return LoadPictureCodeIn(BmpDir, ref, image);
}

bool SizePlacementsToPicture(QList<TPlan>& plans, const QString& ref, bool placedOnly) {
    QImage picture;
    // A null image is checked too, so no placement is ever set to 0 x 0.
    if (LoadPictureRef(ref, BmpDir, picture) != PictureLoad::Loaded || picture.isNull())
        return false;
    for (TPlan& plan : plans) {
        // Placements with an empty `View` lie on no view and are skipped only when `placedOnly` is
        // set.
        if (placedOnly && plan.View.isEmpty()) continue;
        plan.Width = picture.width();
        plan.Height = picture.height();
    }
    return true;
}

// ---- Files the user chooses ---------------------------------------------------------------

QString PictureFileError(const QString& file) {
    return QStringLiteral("Die Datei %1\nist fehlerhaft oder nicht vorhanden").arg(file);
}

namespace {
// `canonicalFilePath` is empty for a path that does not exist. The fallback then only drops
// trailing slashes, keeping a lone "/": "/x/bmp//" becomes "/x/bmp".
QString canonicalFolder(const QString& folder) {
    QString f = folder;
    f.replace(u'\\', u'/');
    const QString canonical = QFileInfo(f).canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    while (f.size() > 1 && f.endsWith(u'/')) f.chop(1);
    return f;
}
}  // namespace

std::optional<QString> PictureRefForFile(const QString& file, const QString& bmpDir,
                                         PictureFileNaming naming, QString* error) {
    auto refuse = [&]() -> std::optional<QString> {
        if (error) *error = PictureFileError(file);
        return std::nullopt;
    };
    // The reference goes into the project file, which holds neither a ";" in it nor a character
    // without a Windows-1252 byte (it would come back as "?", naming a file that is not there).
    if (file.isEmpty() || file.contains(u';') || !IsAnsiText(file)) return refuse();
    // The text checks come first, then the extension, then a real load of the absolute path.
    // Because that path contains a folder, `bmpDir` plays no part in finding it.
    const QFileInfo info(file);
    const QString ext = info.suffix().toLower();
    QChar kind;
    if (ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg"))
        kind = u'J';
    else if (ext == QStringLiteral("bmp"))
        kind = u'B';
    else
        return refuse();
    const QString full = info.absoluteFilePath();
    QImage probe;
    if (LoadPictureRef(QString(kind) + full, bmpDir, probe) != PictureLoad::Loaded) return refuse();
    // "/x/bmp/Haus.jpg" with bmpDir "/x/bmp" gives "JHaus.jpg" under BareInBmpDir. Under
    // BareBmpInBmpDir it gives "J/x/bmp/Haus.jpg", since that mode shortens only BMP files.
    const bool inBmpDir = canonicalFolder(info.absolutePath()) == canonicalFolder(bmpDir);
    const bool bare = inBmpDir && (naming == PictureFileNaming::BareInBmpDir ||
                                   (naming == PictureFileNaming::BareBmpInBmpDir && kind == u'B'));
    // On success a message left over from an earlier call is cleared.
    if (error) error->clear();
    return QString(kind) + (bare ? info.fileName() : full);
}

QString PictureDialogFolder(const QString& file, const QString& bmpDir) {
    QString folder;
    // A bare name resolves into `bmpDir`, so its folder is the picture folder itself.
    if (!file.isEmpty()) {
        const QString path = FindPictureFile(file, bmpDir);
        folder = QFileInfo(path).absolutePath();
    }
    if (folder.isEmpty()) folder = bmpDir;
    if (!QFileInfo(folder).isDir()) {
        folder = bmpDir;
        while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    }
    return folder;
}

QString PictureFileFilter() {
    return QStringLiteral("Bilder (*.jpg *.jpeg *.bmp *.JPG *.JPEG *.BMP *.Jpg *.Jpeg *.Bmp)");
}

std::optional<QString> ChoosePictureRef(const QString& current, PictureFileNaming naming,
                                        const QString& folder) {
    TFileRequest request;
    // An empty chosen name means the dialog was cancelled; the error box appears only when a
    // chosen file is refused.
    request.folder = folder.isEmpty() ? PictureDialogFolder(current, BmpDir) : folder;
    request.filter = PictureFileFilter();
    if (!current.isEmpty()) request.proposed = FindPictureFile(current, BmpDir);
    const QString file = ChooseFile(request);
    if (file.isEmpty()) return std::nullopt;
    QString error;
    std::optional<QString> ref = PictureRefForFile(file, BmpDir, naming, &error);
    if (!ref) ShowErrorBox(error);
    return ref;
}

void ShowPictureFileName(QLabel* label, const QString& ref) {
    // An empty reference also leaves the label alone. The name is shortened to the label's width
    // at this call, and a later resize does not shorten it again.
    if (ref.isEmpty() || ref.startsWith(u'R')) return;
    const QString file = ref.mid(1);
    label->setText(label->fontMetrics().elidedText(file, Qt::ElideMiddle, label->width()));
    label->setToolTip(file);
}
