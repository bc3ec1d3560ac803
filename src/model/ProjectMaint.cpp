// Operations on the project as a whole: new project, reset and emptying, re-keying, renaming of
// references, run-time addresses, and the automation requests that build or remove items.
#include "model/ProjectMaint.h"

#include <QSet>
#include <algorithm>
#include <utility>

#include "model/BackgroundRelease.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/InstalledPort.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/NameKey.h"
#include "model/ObjTypes.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMarks.h"
#include "model/ProjectText.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"

namespace {
TInstalledPort<TProjectWindowPort> projectWindow;
}  // namespace

TProjectWindowPort& ProjectWindows() {
    return projectWindow.Get();
}

void InstallProjectWindowPort(TProjectWindowPort* port) {
    projectWindow.Install(port);
}

namespace {
constexpr int kMaxProjectName = 64;
// The box that object creation shows for a taken name; a request refused on its precheck shows
// it too, so the user learns why the client's request did nothing.
constexpr char kMaintNameTaken[] = "Es gibt schon ein Objekt mit diesem Namen: ";

void reportNameTaken(const QString& name) {
    ShowErrorBox(QString::fromUtf8(kMaintNameTaken) + name);
}

constexpr int kMaxObjectName = 32;  // what the name inputs take

// A name that arrives from outside passes the rule of the name inputs: a letter first, then
// letters, digits, blanks or "_" ("_" being the stored form of a blank); no national letters;
// no longer than a typed name.
bool validObjectName(const QString& name) {
    if (name.isEmpty() || name.size() > kMaxObjectName) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digit = c >= u'0' && c <= u'9';
        if (i == 0 ? !letter : !(letter || digit || c == u' ' || c == u'_')) return false;
    }
    return true;
}

// Texts that reach a line of the project file must come back as they went in: no control
// characters (C0, DEL or C1: a line end becomes a blank, others vanish at a value's end), and
// no character without a Windows-1252 byte (it becomes "?", and "Ωmega" and "Σmega" one name).
bool unstorable(const QString& text) {
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return !IsAnsiText(text);
}

// The value of "key=" in a ","-terminated request field, up to the next ","; no value when the
// key is absent.
std::optional<QString> requestValue(const QString& field, const QString& key) {
    const qsizetype at = field.indexOf(key);
    if (at < 0) return std::nullopt;
    const qsizetype start = at + key.size();
    const qsizetype end = field.indexOf(u',', start);
    return field.mid(start, end < 0 ? -1 : end - start);
}

// The object kind of "ObjKind=": its first two characters, trimmed.
void applyKind(TPSObj& o, const QString& kindValue, bool setStartValue) {
    const QString kind = kindValue.left(2).trimmed();
    if (kind.isEmpty()) return;
    if (kind.startsWith(u'Z')) {
        const bool real = kind.size() > 1 && kind.at(1) == u'1';
        o.OArt = kArtNumber;
        o.ObjTypO = real ? 91 : 90;
        if (setStartValue)
            o.StartVal = real ? QStringLiteral("0") + FmtSettings.DecimalSeparator + u'0'
                              : QStringLiteral("0");
    } else if (kind.startsWith(u'S')) {
        o.OArt = kArtText;
        o.ObjTypO = 30;
    } else {
        o.OArt = kArtStates;
        o.ObjTypO = 1;
    }
}

void applyType(TPSObj& o, const QString& field) {
    const QString typ = requestValue(field, "ObjTyp=").value_or(QString()).trimmed();
    if (typ.isEmpty()) return;
    o.Typ = typ;
    o.OTypInfo = GetTypeInfo(typ);
    o.OZustInfo = PictureInfoByType(typ);
}

// The "Hardware=" number; checked before anything is created.
std::optional<int> hardwareValue(const QString& field) {
    const QString hw = requestValue(field, "Hardware=").value_or(QString()).trimmed();
    if (hw.isEmpty()) return std::nullopt;
    return StrToInt(hw);  // a text that is no number raises the conversion error
}

// The list with field n (from 1, ";"-separated, quotes protecting) replaced; also the last field,
// which no ";" closes. A list with fewer fields stays as it is.
QString replaceField(int n, const QString& list, const QString& value) {
    int start = 1;
    for (int k = 1; k < n; ++k) {
        const int p = PosOutsideQuotes(u';', list, start);
        if (p < 0) return list;
        start = p + 1;
    }
    const int end = PosOutsideQuotes(u';', list, start);
    const int length = end < 0 ? static_cast<int>(list.size()) - start + 1 : end - start;
    QString out = list;
    return out.replace(start - 1, length, value);
}
}  // namespace

bool NewProject(const QString& reason) {
    // The name is emptied while the dialog asks; a cancelled dialog leaves the old project as
    // it was, its name included.
    const QString previousName = ProjectName;
    ProjectName.clear();
    QString name;
    const QString prompt = LoadStr(ProjectText::P_NewProjectPrompt);
    const bool ok =
        AskUserText(LoadStr(ProjectText::P_NewProjectCaption),
                    reason.isEmpty() ? prompt : reason + u'\n' + prompt, name, 5, kMaxProjectName);
    if (!ok) {
        ProjectName = previousName;
        return false;
    }
    ResetProject();
    name = TrimTrailingBlanks(name.left(kMaxProjectName)).trimmed();
    ProjectName = name.isEmpty() ? QStringLiteral("NEU") : name;
    ProjectFile = ProjectName + ".SPG";
    if (ObjectList.IsEmpty()) CreateDefaultObjects();
    ClearPasswordSlots();
    UserRights = 0;
    ProjectMadeNew();
    return true;
}

void CreateDefaultObjects() {
    PPSObj h = CreateObject("Uhr");
    if (TPSObj* o = h.Get()) {
        o->Pgm = QStringList{QStringLiteral("-Uhr:=UHRZEIT")};
        o->Typ = QStringLiteral("Zeichen");
        o->OArt = kArtText;
        o->ObjTypO = 0;
        o->AutoSize = false;
        o->ACode = kACodeEvery5s;
        o->OBSInpRG = 2;
        o->InternObj = 2;
    }
    MarkProjectChanged();
}

void ResetProject() {
    ClearProject();
    ClearViews();
    ProjectWindows().ClearPreview();
    MarkProjectUnchanged();
    DebugEntries.clear();
}

void ClearProject() {
    PictureDefList.Clear();
    // Every module goes with its devices and their objects, as FreeModuleAt frees them; but the
    // lists are emptied once instead of row by row, which would search them for every device,
    // and the items' memory is given back on a worker (see BackgroundRelease.cpp). Of the rows
    // that name a freed object only the traced entries outlive the emptying.
    const bool dropTraced = !RunEndConfirmed && !DebugEntries.isEmpty();
    QSet<QString> freedNames;
    if (dropTraced)
        for (const auto& row : std::as_const(ModuleList))
            if (const TPSModul* mod = row.item.Peek())
                for (const PDevice& device : mod->Devices)
                    if (const TDevice* d = device.Peek())
                        if (const TPSObj* o = d->ObjHandle.Peek())
                            freedNames.insert(NameKey(o->ObjName));
    TReleasedItems released;
    released.Objects.reserve(ObjectList.Count());
    released.Devices.reserve(DeviceList.Count());
    released.Modules.reserve(ModuleList.Count());
    // The objects in the order they were made, which is mostly the order of their memory; then
    // any bound to a device but not listed.
    for (const auto& row : std::as_const(ObjectList))
        if (auto object = row.item.TakeUnwatched()) released.Objects.push_back(std::move(object));
    for (const auto& row : std::as_const(ModuleList)) {
        const TPSModul* mod = row.item.Peek();
        if (!mod) continue;
        for (const PDevice& device : mod->Devices) {
            const TDevice* d = device.Peek();
            if (!d) continue;
            if (auto object = d->ObjHandle.TakeUnwatched())
                released.Objects.push_back(std::move(object));
            released.Devices.push_back(device.TakeUnwatched());
        }
        released.Modules.push_back(row.item.TakeUnwatched());
    }
    ResetObjectIndex();  // every object went without telling the index
    // A device listed without a module (a project file can leave one) goes too.
    for (const auto& row : std::as_const(DeviceList))
        if (auto device = row.item.TakeUnwatched()) released.Devices.push_back(std::move(device));
    released.ObjectRows = ObjectList.TakeRows();
    released.DeviceRows = DeviceList.TakeRows();
    released.ModuleRows = ModuleList.TakeRows();
    ReleaseInBackground(std::move(released));
    if (!freedNames.isEmpty())
        DebugEntries.removeIf(
            [&freedNames](const QString& entry) { return freedNames.contains(NameKey(entry)); });
    AnwSimList.Clear();
    MakroTimeList.Clear();
    DebVarList.Clear();
    ResetRainRecords();
    MarkProjectUnchanged();
}

void ClearViews() {
    ViewList.Clear();
    ProjectWindows().ClearViewList();
}

void RekeyObjectList() {
    for (auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get()) row.key = o->ObjName;
}

void RekeyDeviceList() {
    for (auto& row : DeviceList)
        if (const TDevice* d = row.item.Get()) row.key = d->DNam;
}

void RekeyModuleList() {
    for (auto& row : ModuleList)
        if (const TPSModul* m = row.item.Get()) row.key = m->MName;
}

QString RenameInLine(const QString& line, const QString& oldName, const QString& newName) {
    return RenameInLine(line, QList<TNameChange>{{oldName, newName}});
}

QString RenameInLine(const QString& line, const QList<TNameChange>& renames) {
    const auto named = [&line](const TNameChange& r) {
        return !r.oldName.isEmpty() && line.indexOf(r.oldName, 1, Qt::CaseInsensitive) >= 0;
    };
    if (std::ranges::none_of(renames, named)) return line;
    // The rename also counts "," as a boundary, so that arguments such as STARTE(a,b) follow.
    const auto boundary = [](QChar c) { return c == u',' || NameDelimChars.Contains(c); };
    const QString text = line + u' ';
    QString out = text.left(1);
    qsizetype at = 1;
    while (at < text.size()) {
        const TNameChange* match = nullptr;
        if (boundary(text.at(at - 1))) {
            for (const TNameChange& r : renames) {
                const qsizetype after = at + r.oldName.size();
                if (r.oldName.isEmpty() || after >= text.size() || !boundary(text.at(after)) ||
                    QStringView(text)
                            .mid(at, r.oldName.size())
                            .compare(r.oldName, Qt::CaseInsensitive) != 0)
                    continue;
                match = &r;
                break;
            }
        }
        if (match) {
            out += match->newName;
            at += match->oldName.size();
        } else {
            out += text.at(at++);
        }
    }
    return TrimTrailingBlanks(out);
}

int ProgramLineExcess(const QString& programLine) {
    return static_cast<int>(std::max<qsizetype>(programLine.size() - 1 - kMaxProgramLine, 0));
}

QString LineTooLongText(int room, int excess, int lineNo) {
    const QString line =
        lineNo > 0 ? QStringLiteral("Zeile %1").arg(lineNo) : QStringLiteral("Die Zeile");
    return QStringLiteral(
               "%1 ist um %2 Zeichen zu lang: eine Makrozeile darf höchstens %3 "
               "Zeichen lang sein.")
        .arg(line, QString::number(excess), QString::number(room));
}

QString RenameRefusal(const QString& oldName, const QString& newName) {
    return RenameRefusal(QList<TNameChange>{{oldName, newName}});
}

QString RenameRefusal(const QList<TNameChange>& renames) {
    if (renames.isEmpty()) return {};
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        if (!o) continue;
        for (int i = 0; i < o->Pgm.size(); ++i) {
            // A line already too long (read whole from a file edited by hand) refuses only a
            // rename that makes it longer still.
            const int excess = ProgramLineExcess(RenameInLine(o->Pgm.at(i), renames));
            if (excess <= ProgramLineExcess(o->Pgm.at(i))) continue;
            return QStringLiteral("Der neue Name macht eine Zeile des Makros %1 zu lang.\r")
                       .arg(o->ObjName) +
                   LineTooLongText(kMaxProgramLine, excess, i + 1);
        }
    }
    return {};
}

bool RenameObjectRefs(const QString& oldName, const QString& newName) {
    return RenameObjectRefs(QList<TNameChange>{{oldName, newName}});
}

bool RenameObjectRefs(const QList<TNameChange>& renames) {
    if (!RenameRefusal(renames).isEmpty()) return false;
    for (auto& row : ObjectList) {
        TPSObj* o = row.item.Get();
        if (!o) continue;
        for (QString& line : o->Pgm) line = RenameInLine(line, renames);
    }
    // A row names one object in one field, in either form of its name (a row chosen in a window
    // holds the display name, one written here or by an older project the code name): it takes
    // the new name of the first rename of its old name, once, so that a chain of renames never
    // passes a row on to another object.
    const auto renamed = [&renames](const QString& name) -> const QString* {
        for (const TNameChange& r : renames)
            if (!r.oldName.isEmpty() && SameName(name, r.oldName)) return &r.newName;
        return nullptr;
    };
    const auto follow = [&renamed](QString& key, int field) {
        if (const QString* to = renamed(GetField(field, key))) key = replaceField(field, key, *to);
    };
    for (auto& row : AnwSimList) follow(row.key, 4);
    for (auto& row : MakroTimeList) follow(row.key, 3);
    for (QString& entry : DebugEntries)
        if (const QString* to = renamed(entry)) entry = *to;
    return true;
}

namespace {
// A line without its quoted parts: every quotation mark becomes a blank, what it encloses goes.
QString withoutQuotedText(const QString& line) {
    if (!line.contains(u'"')) return line;
    QString out;
    out.reserve(line.size());
    bool inside = false;
    for (QChar c : line) {
        if (c == u'"') {
            inside = !inside;
            out += u' ';
        } else if (!inside) {
            out += c;
        }
    }
    return out;
}
}  // namespace

namespace {
constexpr QChar kStoredHash = QChar(0xA7);

// A text that would read as a generated line or a stored "#" without a blank before it.
bool needsGuardBlank(const QString& text, qsizetype blanks) {
    while (blanks < text.size() && text.at(blanks) == u' ') ++blanks;
    return blanks < text.size() && (text.at(blanks) == u'&' || text.at(blanks) == kStoredHash);
}
}  // namespace

QString ManualLineText(const QString& programLine) {
    QString text = programLine.mid(1);
    if (text.startsWith(kStoredHash)) {
        text[0] = u'#';
    } else if (text.startsWith(u' ') && needsGuardBlank(text, 1)) {
        text.remove(0, 1);
    }
    return text;
}

QString ManualProgramLine(const QString& text) {
    if (text.startsWith(u'#')) return QStringLiteral("-") + kStoredHash + text.mid(1);
    if (needsGuardBlank(text, 0)) return QStringLiteral("- ") + text;
    return u'-' + text;
}

QList<ObjectReference> ScanObjectReferences(const QString& objectName) {
    QList<ObjectReference> hits;
    if (objectName.isEmpty()) return hits;
    const qsizetype length = objectName.size();
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        if (!o || o->ObjName.compare(objectName, Qt::CaseInsensitive) == 0) continue;
        int position = 0;
        for (const QString& line : o->Pgm) {
            const bool menuLine = line.size() > 1 && (line.at(1) == u'&' || line.at(1) == u'#');
            const bool comment = TrimLeadingBlanks(line).startsWith(QStringLiteral("-**"));
            if (!comment) {
                const QString searched = withoutQuotedText(line);
                // Letter case is folded character by character: "ß" never becomes "SS", so
                // positions stay those of the line.
                for (qsizetype at = searched.indexOf(objectName, 0, Qt::CaseInsensitive); at >= 0;
                     at = searched.indexOf(objectName, at + 1, Qt::CaseInsensitive)) {
                    const qsizetype after = at + length;
                    const QChar next = after < searched.size() ? searched.at(after) : QChar(u' ');
                    if ((at == 0 || NameDelimChars.Contains(searched.at(at - 1))) &&
                        (next == u'.' || NameDelimChars.Contains(next))) {
                        const QString text = searched.mid(menuLine ? 2 : 1);
                        const int guard = static_cast<int>(line.size() - 1) -
                                          static_cast<int>(ManualLineText(line).size());
                        hits.append({row.item, text.isEmpty() ? text : TrimLeadingBlanks(text),
                                     menuLine ? -1 : position + static_cast<int>(at) + 1 - guard});
                        break;
                    }
                }
            }
            // The editor shows the line without its marker and its guard blank.
            if (!menuLine) position += static_cast<int>(ManualLineText(line).size()) + 2;
        }
    }
    return hits;
}

void BindObjectAddress(TPSObj& obj) {
    TDevice* d = obj.DevHandle.Get();
    // The kind is set afresh at every binding: an object retyped or unbound since the last run
    // must not read its telegrams as the sensor it was.
    obj.SensorKind = 0;
    if (d && obj.HdwTyp > 0) {
        obj.RunAdr = d->DAdr;
        obj.RunAdr2 = d->DAdr;
        obj.ModType = d->DID;
        obj.Extern = 1;
        if (obj.Typ == u"TempSensor")
            obj.SensorKind = 1;
        else if (obj.Typ == u"Feuchtesensor")
            obj.SensorKind = 2;
    } else {
        obj.Extern = 0;
    }
    if (d) {
        d->DTimeout = false;
        d->DBattery = false;
    }
}

int CreateModuleFromRequest(const QString& request) {
    const QString moduleName = GetField(1, request).trimmed();
    if (moduleName.isEmpty() || unstorable(moduleName)) return 0;
    // The project file keys modules by name: a second module of the same name would have its
    // devices merged into the first one at the next load.
    if (ModuleList.IndexOf(moduleName) >= 0) return 0;
    QStringList channels;
    for (int n = 2;; ++n) {
        const QString field = GetField(n, request).trimmed();
        if (field.isEmpty()) break;
        channels << field + u',';
    }
    // Every name and number is checked first: a refused request creates nothing.
    QSet<QString> names;
    for (const QString& field : channels) {
        const QString name = requestValue(field, "Object=").value_or(QString());
        if (name.isEmpty()) continue;
        if (!validObjectName(name) || unstorable(field)) return 0;
        if (ObjectNameTaken(name) || names.contains(NameKey(name))) {
            reportNameTaken(name);
            return 0;
        }
        names.insert(NameKey(name));
        hardwareValue(field);
    }

    PPSModul module = CreateModule();
    TPSModul& m = *module;
    m.MName = moduleName;
    m.MDesc = moduleName;
    m.MID = 0;
    m.MSysT = 0;
    for (const QString& field : channels) {
        const QString name = requestValue(field, "Object=").value_or(QString());
        if (name.isEmpty()) continue;
        PPSObj obj = CreateObject(name);
        TPSObj& o = *obj;
        applyType(o, field);
        applyKind(o, requestValue(field, "ObjKind=").value_or(QString()), false);
        if (auto hw = hardwareValue(field)) o.HdwTyp = static_cast<int16_t>(*hw);
        if (auto exec = requestValue(field, "Exec=")) o.ExeRec = *exec == u"1";
        PDevice device = CreateDevice();
        TDevice& d = *device;
        d.ObjHandle = obj;
        o.DevHandle = device;
        o.OrdNo = static_cast<uint16_t>(NewObjectIndex());
        d.DOrdNo = static_cast<int16_t>(o.OrdNo);
        d.DNam = o.ObjName;
        d.DBez.clear();
        d.ModHandle = module;
        o.OEdtPg = 0;
        m.Devices.append(device);
    }
    m.MAnzDev = static_cast<int16_t>(m.Devices.size());
    // Through the model's edit, which marks the project: a module without channels makes no
    // object that would.
    AddModule(moduleName, module);
    return 1;
}

int CreateObjectFromRequest(const QString& request) {
    const QString name = GetField(1, request).trimmed();
    QString keys = GetField(2, request).trimmed();
    if (!validObjectName(name) || ObjectList.IndexOf(name) >= 0 || keys.isEmpty()) return 0;
    keys += u',';
    if (unstorable(keys)) return 0;
    const std::optional<QString> desc = requestValue(keys, "Desc=");
    const std::optional<int> hardware = hardwareValue(keys);

    PPSObj obj = CreateObject(name);  // a name that clashes with another form: box, nothing made
    TPSObj* o = obj.Get();
    if (!o) return 0;
    if (desc && !desc->isEmpty()) o->OBez = *desc;
    applyType(*o, keys);
    applyKind(*o, requestValue(keys, "ObjKind=").value_or(QString()), true);
    if (auto exec = requestValue(keys, "Exec=")) o->ExeRec = *exec == u"1";
    if (hardware) o->HdwTyp = static_cast<int16_t>(*hardware);
    if (auto sendAll = requestValue(keys, "SendAll=")) o->SndZuw = sendAll->trimmed() == u"1";
    return 1;
}

int RemoveObjectEntry(const QString& request) {
    QString name = request;
    if (name.endsWith(u';')) name.chop(1);
    name = name.trimmed();
    const int at = ObjectList.IndexOf(name);
    if (at < 0) return 0;
    const PPSObj object = ObjectList.Objects(at);  // a copy: the row goes
    TakeObjectOffList(object);
    return 1;
}

namespace {
using RequestHandler = int (*)(const QString&);
struct RequestRow {
    const char* name;
    RequestHandler handler;
};
// request name       handler
constexpr RequestRow kRequests[] = {
    {"*CREATEMODULE", &CreateModuleFromRequest},
    {"*CREATEOBJECT", &CreateObjectFromRequest},
    {"*DELETEOBJECT", &RemoveObjectEntry},
};

const RequestRow* FindRequest(const QString& objectName) {
    for (const RequestRow& row : kRequests)
        if (objectName.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
}
}  // namespace

bool IsAutomationRequest(const QString& objectName) {
    return FindRequest(objectName) != nullptr;
}

std::optional<int> HandleAutomationRequest(const QString& objectName, const QString& request) {
    const RequestRow* row = FindRequest(objectName);
    if (!row) return std::nullopt;
    if (ExecRunning) return -1;
    return ApplyClientRequest([row, &request] { return row->handler(request); });
}
