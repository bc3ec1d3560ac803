// Reading and writing the global-definitions file: user types and pictures, LAN units, the
// shifted line form and the one-time copy that an installation can place beside the program.
#include "model/GlobalDefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ProjectFormat.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"

namespace {
constexpr char kHeader[] = "@V=TKVS200";
// Each byte is raised by 7 modulo 256. With 7 no byte of 9 or from 32 to 255 lands on LF (10)
// or CR (13), so a written line never splits; 11 or more would turn letters such as "ö" into
// line ends.
constexpr int kShift = 7;
constexpr int kMaxText = 255;

QString fileName() {
    return BaseName + ".GLD";
}

void addDefinition(TStrObjList& list, const QString& text) {
    const QString key = GetField(1, text);
    if (list.IndexOf(key) >= 0) return;
    auto def = std::make_shared<TStrObj>();
    def->Text = text;
    def->Kind = 2;
    list.AddObject(key, std::move(def));
}

void addLanUnit(const QString& value) {
    const std::optional<LanUnitEntry> e = ParseLanUnit(value);
    if (!e) return;
    auto unit = std::make_shared<TSimpleClient>();
    unit->Index = e->Index;
    unit->Name = e->Name;
    unit->IPAddress = e->IPAddress;
    unit->Info = e->Info;
    unit->Password = e->Password;
    unit->Connected = false;
    WLIFList.AddObject(e->Key, std::move(unit));
}

void readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = ProjectFormat::SplitLines(file.readAll());
    file.close();
    if (lines.isEmpty()) return;
    // An editor may put a byte order mark before the header; left there, it made a plain file
    // look shifted, and every definition was lost.
    const bool marked = lines.first().startsWith(ProjectFormat::kUtf8Mark);
    const bool scrambled =
        !lines.first().sliced(marked ? ProjectFormat::kUtf8Mark.size() : 0).startsWith('@');
    // A plain header is read like any other line and matches nothing.
    for (int i = scrambled ? 1 : 0; i < lines.size(); ++i) {
        QByteArray bytes = lines.at(i);
        if (scrambled) ShiftGlobalDefsLine(bytes, -1);
        // A line the editor saved as UTF-8 reads as such; one it kept in Windows-1252, as that.
        const QString line = marked && !scrambled
                                 ? ProjectFormat::EditedUtf8Line(bytes).value_or(FromAnsi(bytes))
                                 : FromAnsi(bytes);
        QString value = line;
        if (GetNamedValue("TypDef", value)) {
            addDefinition(TypDefList, value);
            continue;
        }
        value = line;
        if (GetNamedValue("TypDefB", value)) {
            addDefinition(TypDefBList, value);
            continue;
        }
        value = line;
        if (GetNamedValue("WLIF", value)) addLanUnit(value);
    }
}
}  // namespace

void ShiftGlobalDefsLine(QByteArray& line, int direction) {
    for (char& c : line)
        c = static_cast<char>((static_cast<unsigned char>(c) + direction * kShift) & 0xFF);
}

QString LanUnitKey(const TSimpleClient& unit) {
    return QString::number(unit.Index) + u':' + unit.Name + " [ " + unit.IPAddress + " ]," +
           unit.Info;
}

std::optional<LanUnitEntry> ParseLanUnit(const QString& value) {
    const qsizetype colon = value.indexOf(u':');
    if (colon < 0) return std::nullopt;
    int index = 0;
    // A unit index that is no number skips this unit only; the others still load.
    if (!TryStrToInt(value.left(colon), index)) return std::nullopt;
    QString rest = value.mid(colon + 1, kMaxText);
    // The password follows the first "&", with or without a unit type before it: left in the
    // rest it would enter the key, and every save would add another "&".
    QString password;
    if (const qsizetype amp = rest.indexOf(u'&'); amp >= 0) {
        password = rest.mid(amp + 1, kMaxText);
        rest = rest.left(amp);
    }
    const qsizetype open = rest.indexOf(u'[');
    const qsizetype close = rest.indexOf(u']');
    if (open < 0 || close < open) return std::nullopt;
    LanUnitEntry e;
    e.Index = static_cast<int16_t>(index);
    // The writer puts one blank between the name and "[" and one inside each bracket; a line
    // written by hand without them keeps every character of its name and address.
    e.Name = rest.left(open);
    if (e.Name.endsWith(u' ')) e.Name.chop(1);
    e.IPAddress = rest.mid(open + 1, close - open - 1);
    if (e.IPAddress.startsWith(u' ')) e.IPAddress.remove(0, 1);
    if (e.IPAddress.endsWith(u' ')) e.IPAddress.chop(1);
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) e.Info = rest.mid(comma + 1);
    e.Password = password;
    e.Key = QString::number(e.Index) + u':' + rest;
    return e;
}

void SaveGlobalDefs() {
    QByteArray out = ScrambleFiles ? QByteArray(".") + kHeader : QByteArray(kHeader);
    out += "\r\n";
    const auto line = [&out](const QString& text) {
        QByteArray bytes = ToAnsi(text);
        // A control character would shift onto a line end; it goes out as a blank.
        for (char& c : bytes)
            if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
        if (ScrambleFiles) ShiftGlobalDefsLine(bytes, +1);
        out += bytes;
        out += "\r\n";
    };
    line("@TypDefs");
    for (const auto& row : TypDefList)
        if (row.item && row.item->Kind == 2) line("TypDef=" + row.item->Text);
    for (const auto& row : TypDefBList)
        if (row.item && row.item->Kind == 2) line("TypDefB=" + row.item->Text);
    if (!WLIFList.IsEmpty()) {
        line("@WLIFList");
        for (const auto& row : WLIFList)
            line(" WLIF=" + row.key + u'&' + (row.item ? row.item->Password : QString()));
    }
    // The file holds the LAN units' passwords: readable by its owner only. A file that cannot be
    // written keeps its old content, and the user is told.
    const QString path = DataDir + fileName();
    if (!WriteWholeFile(path, out, FileMode::OwnerOnly)) ShowErrorBox(WriteErrorText(path));
}

void LoadGlobalDefs() {
    const QString programCopy = ProgramDir + fileName();
    const QString dataCopy = DataDir + fileName();
    if (!QFileInfo::exists(programCopy)) {
        readFile(dataCopy);
        return;
    }
    // The copy beside the program is read once and then removed. Where the program folder is
    // read-only it cannot go, and then it only seeds an installation that has no file of its own.
    const bool removable = QFileInfo(QFileInfo(programCopy).absolutePath()).isWritable();
    if (!removable && QFileInfo::exists(dataCopy)) {
        readFile(dataCopy);
        return;
    }
    readFile(programCopy);
    QFile::remove(programCopy);
}
