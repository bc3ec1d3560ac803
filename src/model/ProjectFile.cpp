// The project file (".SPG") as the program uses it: saving the whole project, loading a file into
// the global lists, the open and save dialogs. The parts live beside it: the key tables in
// ProjectFileKeys.h, the writer in ProjectFileWriter, the reader in ProjectFileReader (values in
// ProjectFileValues.h, rivals and passwords in ProjectFileRivals.cpp and ProjectFilePasswords.cpp),
// what a load or a save tells the user in ProjectFileNotes, binding in ProjectFileBinding.
#include "model/ProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <exception>

#include "model/BackgroundRelease.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/Paths.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFileBinding.h"
#include "model/ProjectFileNotes.h"
#include "model/ProjectFileReader.h"
#include "model/ProjectFileWriter.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/ProjectText.h"
#include "model/SystemErrorText.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"
#include "resources/StringTable.h"

namespace {
using namespace ProjectFormat;
using ProjectFileDetail::bindItems;
using ProjectFileDetail::decodeLine;
using ProjectFileDetail::LineError;
using ProjectFileDetail::LineFault;
using ProjectFileDetail::NoteKind;
using ProjectFileDetail::overlongLinesMayBeCut;
using ProjectFileDetail::overlongProgramLines;
using ProjectFileDetail::ProjectReader;
using ProjectFileDetail::ProjectWriter;
using ProjectFileDetail::reportNotes;
using ProjectFileDetail::SkippedLines;
using ProjectFileDetail::withPasswordHidden;
using ProjectFileDetail::writeProject;

constexpr char kInvalidName[] = "Ungültiger Name";
constexpr char kNotFound[] = "Datei %1 nicht gefunden";
constexpr char kLoadError[] = "Fehler beim Dateiladen in Zeile ";
// Why the new project's name is asked for right after the error box.
constexpr char kNewAfterError[] =
    "Das Projekt konnte nicht geladen werden. Es wird ein neues Projekt begonnen "
    "(Abbrechen behält die bis zum Fehler gelesenen Einträge unter dem Namen NEU).";
constexpr char kExists[] = "Dieses Projekt existiert schon !\rSoll es überschrieben werden ?";
// A character that Windows-1252 has no byte for ("Ω", an emoji) is written as "?"; the log keeps
// the value as it was.
constexpr char kEncodingChanged[] =
    "Projektdatei %1: Zeichen ohne Entsprechung in Windows-1252 als \"?\" gespeichert: %2";
// A file an editor saved as UTF-8 may hold a character Windows-1252 has no byte for; the log
// names its line, never its text, which may be a password.
constexpr char kUtf8Changed[] =
    "Projektdatei %1, Zeile %2: Zeichen ohne Entsprechung in Windows-1252 als \"?\" gelesen";
// The messages show this much of a damaged line; the reader itself takes every line whole.
constexpr int kShownLine = 1023;

// The project file dialogs: they open in the data folder, and a proposed name without a folder
// lies there too, not in the folder the program happened to be started from. The overwrite
// question is ours, with the program's own words.
QString fileDialog(bool save, const QString& proposed) {
    TFileRequest request;
    request.save = save;
    request.folder = DataDir;
    // The filter matches the extension in any letter case: users' files are often "haus.spg".
    request.filter = LoadStr(ProjectText::P_ProjectFilter) + " (*.SPG *.spg)";
    request.defaultSuffix = QStringLiteral("SPG");
    if (save && !proposed.isEmpty())
        request.proposed = HasDirectoryPart(proposed) ? proposed : JoinPath(DataDir, proposed);
    return ChooseFile(request);
}

// A final ".SPG" (any case) becomes ".SPB"; any other name gets ".SPB" appended, so a project
// named without extension never gets a backup called just ".SPB".
QString backupName(const QString& file) {
    if (file.endsWith(".SPG", Qt::CaseInsensitive)) return file.left(file.size() - 4) + ".SPB";
    return file + ".SPB";
}

// A line of a file saved as UTF-8 (see Header::utf8) in the Windows-1252 bytes the reader takes,
// in `room`: a password's ten characters and a name's umlauts come back as they were typed. A
// line that is not valid UTF-8 stays as it is: the editor kept a Windows-1252 file's bytes. True
// when a character without a Windows-1252 byte became "?".
bool utf8LineAsAnsi(QByteArrayView& line, QByteArray& room) {
    if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) return false;
    const std::optional<QString> text = ProjectFormat::EditedUtf8Line(line);
    if (!text) return false;
    ToAnsiInto(*text, room);
    line = room;
    return !IsAnsiText(*text);
}

}  // namespace

QByteArray BuildProjectBytes(unsigned char key) {
    ProjectWriter w(key);
    writeProject(w);
    return w.take();
}

bool SaveProject(const QString& fileName) {
    ScrambleFiles = true;
    if (fileName.trimmed().isEmpty()) {
        ShowErrorBox(QString::fromUtf8(kInvalidName));
        return false;
    }
    QString path = fileName;
    if (!HasDirectoryPart(path)) path = DataDir + path;
    // The text names the file; what really went wrong (a read-only folder, a full disk) stands
    // below it, as the name alone never tells.
    const auto fail = [](const QString& name, int error = LastWriteError()) {
        ShowErrorBox(SaveFailedText(name, error));
        return false;
    };
    // A line the file cannot hold whole is cut only when the user says so.
    if (!overlongLinesMayBeCut(path)) return false;
    const QFileInfo old(path);
    // A file the user made read-only is not replaced, and its backup stays as it was.
    if (old.exists() && !old.isWritable()) return fail(path, EACCES);
    // The new file is written whole before anything else changes: on a full disk the project
    // and its backup both stay as they were.
    TWholeFileWriter writer(path, FileMode::KeepOld);
    if (!writer.Open()) return fail(path);
    ProjectWriter w(DrawLineKey(),
                    [&writer](QByteArrayView chunk) { return writer.Append(chunk); });
    writeProject(w);
    if (!w.finish() || !writer.Finish()) return fail(path);
    for (const QString& value : w.changed())
        LogEvent(QString::fromUtf8(kEncodingChanged).arg(path, value));
    // Without its backup the old file is not replaced: the backup is the user's way back. It
    // keeps the project's permission bits (a private project has a private backup), and the
    // owner may write it, so that it never blocks the next save.
    if (old.exists() && !BackupWholeFile(path, backupName(path))) return fail(backupName(path));
    if (!writer.Commit()) return fail(path);
    MarkProjectUnchanged();
    return true;
}

bool SaveProjectAs() {
    const QString chosen = fileDialog(true, ProjectFile);
    if (chosen.isEmpty()) return false;
    if (QFileInfo::exists(chosen) && AskUser(QString::fromUtf8(kExists), QString(),
                                             BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return false;
    // A save that did not happen (refused, or failed) leaves the project under its old name.
    if (!SaveProject(chosen)) return false;
    ProjectFile = chosen;
    ProjectName = StripExtension(QFileInfo(chosen).fileName());
    return true;
}

bool ChooseProject() {
    const QString chosen = fileDialog(false, QString());
    if (chosen.isEmpty()) return false;
    ProjectFile = chosen;
    MarkProjectUnchanged();
    return true;
}

bool LoadProject(const QString& fileName) {
    if (TrimTrailingBlanks(fileName).isEmpty()) return false;
    // A project emptied just before is still being given back; allocating beside that would
    // make both slower, as they share the allocator.
    WaitForReleases();
    ProjectFile = fileName;
    QString path = fileName;
    if (!QFileInfo::exists(path)) path = DataDir + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        ShowErrorBox(QString::fromUtf8(kNotFound).arg(fileName));
        return false;
    }
    // The slots are the project's: a file that stores none leaves none from the project before.
    ClearPasswordSlots();
    TDeviceLines lines(file);
    QByteArrayView first;
    const bool anyLine = lines.Next(first);
    const Header header = ParseHeader(anyLine ? first.toByteArray() : QByteArray());
    ProjectReader reader(header);
    SkippedLines skipped(fileName, header.version != 110);
    int lineNo = 1;
    QByteArray bytes;       // room for the line being read, unscrambled
    QByteArrayView whole;   // the line, or what is left of it after a line it held
    QByteArray handedBack;  // what the password reader left of a line
    QByteArray transcoded;  // a UTF-8 line in Windows-1252
    // A tag line is read whole, a key line without its first character; every line comes back
    // as long as it was written.
    const auto content = [&whole]() {
        return whole.startsWith('@') ? whole : whole.sliced(std::min<qsizetype>(whole.size(), 1));
    };
    // The line as the messages show it.
    const auto current = [&content]() -> QString {
        const QByteArrayView line = content();
        return decodeLine(line.first(std::min<qsizetype>(line.size(), kShownLine)));
    };
    try {
        for (QByteArrayView raw; lines.Next(raw); ++lineNo) {
            whole = UnscrambleProjectLineInto(raw, bytes, header);
            if (header.utf8 && utf8LineAsAnsi(whole, transcoded))
                LogEvent(QString::fromUtf8(kUtf8Changed).arg(path, QString::number(lineNo + 1)));
            reader.atLine(lineNo + 1);
            // A line whose line end was lost holds the next one: each is read as its own line,
            // and the join is told.
            for (;;) {
                bool known = false;
                if (reader.mayBePasswordLine(whole)) {
                    // The password reader may take a password line out of the line and hand
                    // back the rest, which is then read as any line.
                    QByteArray line = whole.toByteArray();
                    known = reader.passwordLine(line, lineNo + 1);
                    if (!known && line != whole) {
                        handedBack = std::move(line);
                        whole = handedBack;
                    }
                }
                if (!known)
                    known = whole.startsWith('@')
                                ? reader.tagLine(content())
                                : reader.keyLine(content(), whole.startsWith(' '));
                if (!known) {
                    skipped.add(lineNo + 1, current());
                    reader.lineSkipped();
                }
                const char* next = reader.takeNextLine();
                if (!next) break;
                const QByteArrayView rest(next, whole.data() + whole.size() - next);
                reader.noteJoin(lineNo + 1, whole.first(next - whole.data()), rest);
                whole = rest;
            }
        }
        reader.finish();
        // Every file this version writes ends with "@E"; without it the file was cut short.
        // Files of the old version are taken as they end: nothing says they all carry it.
        if (!reader.sawEnd() && header.version != 110) {
            if (!anyLine) lineNo = 0;  // the message names the line after the last one
            whole = {};
            throw LineError{LineFault::CutShort};
        }
    } catch (const LineError& error) {
        MarkProjectUnchanged();
        const QString line = withPasswordHidden(current());
        ShowErrorBox(QString::fromUtf8(kLoadError) + QString::number(lineNo + 1) + ": " +
                     (line.startsWith(u'@') ? line.mid(1) : line) + u'\r' +
                     QString::fromUtf8(error.reason()));
        if (!NewProject(QString::fromUtf8(kNewAfterError))) {
            // The partial project stays visible, but never under the damaged file's name: a
            // later save must not overwrite the original with it.
            ProjectName = QStringLiteral("NEU");
            ProjectFile = QStringLiteral("NEU.SPG");
        }
        return false;
    }
    QStringList numbers;
    try {
        bindItems(reader.unboundDevices(), reader.namedObjects(), numbers);
    } catch (const std::exception&) {
        // Binding errors end the binding; what was bound so far stays.
    }
    MarkProjectUnchanged();
    skipped.report();
    reportNotes(fileName, reader.passwordNotes(), NoteKind::Passwords);
    reportNotes(fileName, reader.lineNotes(), NoteKind::Lines);
    reportNotes(fileName, reader.notes(), NoteKind::Devices);
    reportNotes(fileName, reader.moduleNotes(), NoteKind::Modules);
    reportNotes(fileName, reader.objectNotes(), NoteKind::Objects);
    reportNotes(fileName, reader.viewNotes(), NoteKind::Views);
    reportNotes(fileName, numbers, NoteKind::OrderNumbers);
    reportNotes(fileName, overlongProgramLines(), NoteKind::LongLines);
    return true;
}
