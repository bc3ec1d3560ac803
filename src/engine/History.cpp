// The history files of a run: the header file written at the start, the data file opened for
// appending, and one record per change of a recorded object. A write error ends the history for
// the rest of the run with one log line; the run itself goes on.
#include "engine/History.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "engine/EngineHooks.h"
#include "engine/RunFaces.h"
#include "engine/RunTick.h"
#include "engine/ValueSink.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"

namespace {
constexpr uint8_t kWindowBit = 0x20;

template <size_t N>
uint8_t PutShortString(char (&chars)[N], const QByteArray& bytes) {
    const qsizetype n = std::min<qsizetype>(bytes.size(), N);
    std::memcpy(chars, bytes.constData(), static_cast<size_t>(n));
    return static_cast<uint8_t>(n);
}

// The data file of a run and the record being written.
class THistoryFile : public THistorySink {
public:
    THistoryFile(const TStrList<PPSObj>& objects, const TRunTick& tick, TValueFace& values,
                 const QString& path)
        : objects_(objects), tick_(tick), values_(values), file_(path) {}
    bool Open() {
        // An existing history is appended to, never replaced; only a missing one is created.
        // Writing starts after its last whole record: a record torn by an earlier failure is
        // written over, so that every record stays at a multiple of the record size.
        if (!file_.open(QIODevice::ReadWrite)) return false;
        if (file_.isSequential()) return true;
        const qint64 whole = file_.size() / kHistoryRecordSize * kHistoryRecordSize;
        return file_.seek(whole);
    }
    void WriteHistoryRecord(int objIndex) override { Write(objIndex, 0, kHistoryValue); }
    void WriteThermostatRecord(int objIndex, int recordType) override {
        Write(objIndex, 2, static_cast<uint8_t>(recordType));
    }
    void Close() {
        if (file_.isOpen()) file_.close();
    }

private:
    void Write(int objIndex, uint8_t kind, uint8_t recordType);
    const TStrList<PPSObj>& objects_;
    const TRunTick& tick_;
    TValueFace& values_;
    QFile file_;
};

void THistoryFile::Write(int objIndex, uint8_t kind, uint8_t recordType) {
    const TPSObj* obj = RunObjectAt(objects_, objIndex);
    if (!obj || !file_.isOpen()) return;
    THistoryRecord r;
    r.Year = tick_.RunDate()[0];
    r.Month = tick_.RunDate()[1];
    r.Day = tick_.RunDate()[2];
    int h, m, s, ms;
    DecodeTime(Now(), h, m, s, ms);
    r.Hour = static_cast<uint8_t>(h);
    r.Minute = static_cast<uint8_t>(m);
    r.Second = static_cast<uint8_t>(s);
    r.ObjNr = static_cast<int16_t>(obj->ObjNr);
    r.Kind = kind != 0 ? kind : (obj->HdwTyp == 1 || obj->HdwTyp == 2 ? obj->HdwTyp : 2);
    r.RecordType = recordType;
    const TDevice* dev = obj->DevHandle.Get();
    const TTQWData* rec = dev ? dev->TQWData() : nullptr;
    if (IsRoomController(obj->ModType) && recordType == kHistoryTemperature) {
        r.Value = rec ? rec->ActualTemp : -999.0f;
    } else if (IsRoomController(obj->ModType) && recordType == kHistoryWindow) {
        r.Value = rec && (rec->WindowState & kWindowBit) ? 0.0f : 1.0f;
    } else {
        double real = 0;
        int32_t whole = 0;
        values_.GetVarValue(obj->Run.OwnSym, real, whole);
        r.Value = static_cast<float>(real);
    }
    // Each record reaches the file at once: a crash loses no change that was recorded.
    if (file_.write(reinterpret_cast<const char*>(&r), sizeof r) != sizeof r || !file_.flush()) {
        LogEvent(QStringLiteral("Fehler beim Schreiben der Datei ") + file_.fileName());
        file_.close();
    }
}

void ShowOpenError() {
    AskUser(QStringLiteral("Fehler beim Öffnen der History-Datei"), QString(), BoxButtons::Ok,
            BoxIcon::Error);
}
}  // namespace

QString HistoryFileName(const QString& projectFile, bool header) {
    QString path = NormalizeStoredPath(projectFile);
    // A project never saved has a bare name ("NEU.SPG"): its history goes where it would be saved,
    // the data folder, not into whatever folder the program was started from.
    if (!path.startsWith(u'/') && !DataDir.isEmpty()) path = JoinPath(DataDir, path);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    const QString name = path.mid(slash + 1).section(u'.', 0, 0);
    return folder + name + (header ? QStringLiteral(".HYH") : QStringLiteral(".HYD"));
}

THistoryHeader MakeHistoryHeader(const TPSObj& obj) {
    THistoryHeader h;
    h.NameLen = PutShortString(h.Name, ToAnsi(obj.OBez));
    h.ObjNr = static_cast<int16_t>(obj.ObjNr);
    const TDevice* dev = obj.DevHandle.Get();
    const int32_t did = dev ? dev->DID : 0;
    h.DeviceType = static_cast<uint16_t>(did);
    h.ObjTypO = obj.ObjTypO;
    if (obj.OArt == kArtNumber && (did == 0 || HasDeviceTrait(did, DeviceTrait::NumberHistory)))
        h.ObjTypO = did == DeviceCode::SlowShutterB ? 92 : 91;
    QString states;
    for (int n = 1;; ++n) {
        const QString text = GetKeyValue(QString::number(n) + QStringLiteral("Z:"), obj.OTypInfo);
        if (text.isEmpty()) break;
        states += text + u';';
    }
    if (states.endsWith(u';')) states.chop(1);
    h.StatesLen = PutShortString(h.States, ToAnsi(states));
    return h;
}

std::unique_ptr<THistorySink> OpenHistoryFiles(const TStrList<PPSObj>& objects,
                                               const TRunTick& tick, TValueFace& values) {
    // 1. to 3. The header file, whole or not at all.
    QByteArray header;
    for (int i = 0; i < objects.Count(); ++i) {
        const TPSObj* obj = RunObjectAt(objects, i);
        if (!obj || !obj->Hist) continue;
        const THistoryHeader h = MakeHistoryHeader(*obj);
        header.append(reinterpret_cast<const char*>(&h), sizeof h);
    }
    if (!WriteWholeFile(HistoryFileName(ProjectFile, true), header)) {
        ShowOpenError();
        return nullptr;
    }
    // 4. The data file.
    auto file =
        std::make_unique<THistoryFile>(objects, tick, values, HistoryFileName(ProjectFile, false));
    if (!file->Open()) {
        ShowOpenError();
        return nullptr;
    }
    return file;
}

void CloseHistoryFile(THistorySink& sink) {
    static_cast<THistoryFile&>(sink).Close();
}
