// The automation back end: object and variable descriptions by position or name, setting values
// and starting macros for clients, the special names, and the change list with its signal.
#include "engine/Automation.h"

#include <algorithm>
#include <limits>

#include "engine/EngineGlobals.h"
#include "engine/ObjValues.h"
#include "engine/RunControl.h"
#include "engine/RunTick.h"
#include "engine/Symbols.h"
#include "engine/ValueSink.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ObjTypes.h"
#include "model/ProjectMaint.h"

namespace {
// The port each back end starts with and the one DefaultAutomationPort returns; its defaults send
// no signal and report no modal window.
TAutomationPort noPort;

// For n = 3 the key is "3Z:", under which a type info holds its third state text.
QString StateKey(int n) {
    return QString::number(n) + QStringLiteral("Z:");
}

// The state texts of a type info, each followed by ";", up to the first absent or empty one.
QString StateTexts(const QString& typeInfo) {
    QString texts;
    // The loop ends at the first empty state. For example, states "Aus" and "Ein" followed by no
    // third one give "Aus;Ein;".
    for (int n = 1;; ++n) {
        const QString state = GetKeyValue(StateKey(n), typeInfo);
        if (state.isEmpty()) return texts;
        texts += state + u';';
    }
}

int16_t AsSmallint(int count) {
    // Only the upper end is clamped, so a count of 40000 reports 32767 instead of wrapping to a
    // negative Smallint.
    return static_cast<int16_t>(std::min<int>(count, std::numeric_limits<int16_t>::max()));
}

[[noreturn]] void IndexOutside(int32_t idx, int count) {
    // The client receives this text as the failed call's message; the function never returns.
    throw EAutomationIndex(QStringLiteral("Index %1 außerhalb der Liste (%2 Einträge)")
                               .arg(idx)
                               .arg(count)
                               .toStdString());
}

bool Unused(const TAutomation::Run& run, int objIndex) {
    // An index with no object counts as used, so a missing owner never marks a variable "*NU".
    const TPSObj* obj = run.RunObject(objIndex);
    return obj && !obj->Used;
}

// The descriptions of object `idx` of the run's object list, once that list is current.
int DescribeObject(const TAutomation::Run& run, int32_t idx, TObjDescription& d) {
    // ObjNam is cleared before the lookup, so an index without an object changes only that field
    // and leaves the others as the client passed them.
    d.ObjNam.clear();
    const TPSObj* obj = run.RunObject(idx);
    if (!obj) return 0;
    d.ObjNam = obj->ObjName;
    d.ObjTyp = obj->Used ? obj->Typ : QStringLiteral("*NU");
    d.ObjBez = obj->OBez;
    // The kind character is taken as an unsigned byte, so its code lies between 0 and 255.
    d.ObjArt = static_cast<int16_t>(static_cast<uint8_t>(obj->OArt));
    d.HdwTyp = obj->HdwTyp;
    d.ObjTypO = obj->ObjTypO;
    d.ObjAusw = StateTexts(obj->OTypInfo);
    // Outside a run the value comes back empty.
    d.ObjVal = ExecRunning ? ObjectValueText(run.Values(), idx) : QString();
    return 1;
}
}  // namespace

TRunValues TAutomation::Run::Values() const {
    return {.RunObjectList = RunObjectList,
            .Symbols = Symbols,
            .Macros = Macros,
            .SilentSet = SilentSet};
}

TAutomationPort* DefaultAutomationPort() {
    return &noPort;
}

// It wants the setters' calls only while a client follows the changes.
TAutomation::TAutomation(const Run& run)
    : TChangeNotifier(&ChangeTracking), Port(&noPort), run_(run) {
    run_.Notifier = this;
}

TAutomation::~TAutomation() {
    // The replacement's flag is always false, so setters that outlive this back end reach a
    // notifier that never asks for their calls. The swap happens only while this object is still
    // installed, so a later notifier stays in place.
    static constexpr bool kNeverWatching = false;
    static TChangeNotifier silent(&kNeverWatching);
    if (run_.Notifier == this) run_.Notifier = &silent;
}

void TAutomation::followObjectList() {
    // During a run the copy is left alone, because its positions are the ones the run uses.
    if (ExecRunning) return;
    TStrList<PPSObj>& copy = run_.RunObjectList;
    bool same = copy.Count() == ObjectList.Count();
    for (int i = 0; same && i < copy.Count(); ++i)
        same = copy.Objects(i).Get() == ObjectList.Objects(i).Get() &&
               copy.Strings(i) == ObjectList.Strings(i);
    // The copy is rebuilt only when the count, an object pointer or a name differs; otherwise it
    // stays as it is.
    if (same) return;
    copy.Clear();
    for (int i = 0; i < ObjectList.Count(); ++i)
        copy.AddObject(ObjectList.Strings(i), ObjectList.Objects(i));
}

int16_t TAutomation::GetObjCnt() const {
    return AsSmallint(ObjectList.Count());
}

int16_t TAutomation::GetVarCnt() const {
    return AsSmallint(run_.Symbols.Count());
}

int TAutomation::SetObjValIdx(int32_t idx, const QString& objVal) {
    return ::SetObjValIdx(run_.Values(), idx, objVal, kQueueAndSend);
}

int TAutomation::SetObjValName(const QString& objNam, const QString& objVal) {
    // The test for "*" reads the untrimmed name, so only trailing blanks are dropped: "*SERVER "
    // is taken as "*SERVER", but " *SERVER" is not a special name.
    if (objNam.startsWith(u'*')) {
        const QString name = objNam.trimmed();
        if (name == QLatin1String("*SERVER")) {
            // Any value other than exactly "ON" switches tracking off.
            ChangeTracking = objVal == QLatin1String("ON");
            return 0;
        }
        if (name == QLatin1String("*HANDLE")) {
            int handle = 0;
            // A value that is not a number leaves the switch as it was.
            if (TryStrToInt(objVal, handle)) ChangeWindow = handle;
            return 0;
        }
        // A request while a dialog is open could free an object that the dialog holds.
        if (IsAutomationRequest(name) && Port->ModalWindowOpen()) return -1;
        const std::optional<int> result = HandleAutomationRequest(name, objVal);
        // A request that made or removed objects is told to the project's observers by the model.
        return result.value_or(0);
    }
    followObjectList();
    return ::SetObjValName(run_.Values(), objNam, objVal, kQueueAndSend);
}

int TAutomation::GetObjValIdx(int32_t idx, TObjDescription& d) {
    followObjectList();
    return DescribeObject(run_, idx, d);
}

int TAutomation::GetObjValName(TObjDescription& d) {
    // Special names cannot be read: the result is 0 and every description stays as the client
    // passed it.
    if (d.ObjNam.startsWith(u'*')) return 0;
    followObjectList();
    d.ObjTyp.clear();
    d.ObjBez.clear();
    d.ObjAusw.clear();
    d.ObjArt = 0;
    d.ObjTypO = 0;
    // A dotted name is answered as a sub-value, with the other descriptions left cleared.
    if (d.ObjNam.contains(u'.')) {
        int hdwTyp = 0;
        const int result = GetSubValue(run_.Values(), d.ObjNam, d.ObjVal, hdwTyp);
        d.HdwTyp = hdwTyp;
        return result;
    }
    const int index = run_.RunObjectList.IndexOf(d.ObjNam);
    if (index < 0) {
        d.ObjVal = QStringLiteral("###");
        return -1;
    }
    return DescribeObject(run_, index, d);
}

int TAutomation::GetObjVal(const QString& objNam, QString& objVal) {
    followObjectList();
    return ::GetObjVal(run_.Values(), objNam, objVal);
}

int TAutomation::RunMakro(const QString& objNam) {
    // The run is checked before the name, so an unknown name outside a run gives -2 rather than
    // -1.
    if (!ExecRunning) return -2;
    const int index = run_.RunObjectList.IndexOf(objNam);
    if (index < 0) return -1;
    // The macro is only queued here; it runs later in the run's own order.
    run_.Macros->QueueObjectRun(index);
    return 1;
}

int TAutomation::Changes() const {
    return ChangeTracking ? static_cast<int>(run_.ChangedNames.size()) : -1;
}

int TAutomation::ChangeList(QString& list) {
    if (!ChangeTracking) return -1;
    // The tick waits while the values are read, so that the list and its values agree.
    const bool wasBusy = run_.Tick->TickBusy();
    run_.Tick->SetTickBusy(true);
    list.clear();
    QString value;
    for (const QString& name : std::as_const(run_.ChangedNames)) {
        ::GetObjVal(run_.Values(), name, value);
        // For example, name A with value 5 adds A="5"; to the list.
        list += name + QStringLiteral("=\"") + value + QStringLiteral("\";");
    }
    const int count = static_cast<int>(run_.ChangedNames.size());
    // Each name is reported once, because the list is emptied after it is read.
    run_.ChangedNames.clear();
    // The earlier busy state is restored instead of being cleared, so a caller that already held
    // the tick keeps it.
    run_.Tick->SetTickBusy(wasBusy);
    return count;
}

int TAutomation::GetVarValIdx(int32_t idx, TVarDescription& d) {
    // The index is checked before the object list follows the project, so a failed call changes
    // nothing.
    if (!run_.Symbols.InRange(idx)) IndexOutside(idx, run_.Symbols.Count());
    followObjectList();
    d.ObjIdx = -1;
    d.Parent = -1;
    d.VarNam = run_.Symbols.Strings(idx);
    int kind = 0;
    const TVariable& var = run_.Symbols.Objects(idx);
    if (auto* v = std::get_if<TVarReal>(&var)) {
        d.VarTyp = QStringLiteral("FLOAT");
        d.VarVal = FloatToStrF(v->Value, TFloatFormat::Fixed, 8, v->Decimals);
        d.VarAusw.clear();
        d.ObjIdx = v->ObjIdx;
        d.Parent = v->OwnerIdx;
        kind = 3;
    } else if (auto* v = std::get_if<TVarInt>(&var)) {
        d.VarTyp = QStringLiteral("INT");
        d.VarVal = IntToStr(v->Value);
        d.VarAusw.clear();
        d.ObjIdx = v->ObjIdx;
        d.Parent = v->OwnerIdx;
        kind = 2;
    } else if (auto* v = std::get_if<TVarUser>(&var)) {
        d.VarTyp = v->TypeName;
        d.VarAusw = TypDefInfo(v->TypeName);
        d.ObjIdx = v->ObjIdx;
        d.Parent = v->OwnerIdx;
        kind = 1;
    } else if (auto* v = std::get_if<TVarTime>(&var)) {
        // "Datum" gives the date alone, "Uhr" the time alone, and any other type name both. A time
        // variable sets no ObjIdx, so ObjIdx stays -1.
        d.VarTyp = v->TypeName;
        if (v->TypeName == QLatin1String("Datum"))
            d.VarVal = DateToStr(v->Value);
        else if (v->TypeName == QLatin1String("Uhr"))
            d.VarVal = TimeToStr(v->Value);
        else
            d.VarVal = DateTimeToStr(v->Value);
        d.VarAusw.clear();
        d.Parent = v->OwnerIdx;
        kind = 6;
    } else {
        // For any other variant, VarNam is set and ObjIdx and Parent are -1, while VarTyp, VarVal
        // and VarAusw are left as the client passed them.
        return 0;
    }
    // Object 0 is never tested, neither as own object nor as declaring one.
    if (d.ObjIdx > 0 && Unused(run_, d.ObjIdx))
        d.VarTyp = QStringLiteral("*NU");
    else if (d.Parent > 0 && Unused(run_, d.Parent))
        d.VarTyp = QStringLiteral("*NU");
    return kind;
}

int TAutomation::GetObjSysVars(int32_t idx, QString& sysVars) {
    followObjectList();
    const TPSObj* obj = run_.RunObject(idx);
    // This call throws instead of answering 0 as GetObjValIdx does.
    if (!obj) IndexOutside(idx, run_.RunObjectList.Count());
    sysVars = obj->OSysVars;
    return 1;
}

void TAutomation::noteName(const QString& name, int index, int kind) {
    // While SilentSet is on, a change is neither listed nor signalled.
    if (!ChangeTracking || run_.SilentSet) return;
    run_.ChangedNames.Note(name);
    // The signal goes out only while a client has set a non-zero "*HANDLE"; kind 0 marks an object
    // and kind 1 a variable.
    if (ChangeWindow != 0) Port->ChangeSignal(index, kind);
}

void TAutomation::NoteObjectChange(int objIndex) {
    if (!ChangeTracking) return;
    const TPSObj* obj = run_.RunObject(objIndex);
    if (obj) noteName(obj->ObjName, objIndex, 0);
}

void TAutomation::NoteVariableChange(int symIndex) {
    if (!ChangeTracking || !run_.Symbols.InRange(symIndex)) return;
    const QString& key = run_.Symbols.Strings(symIndex);
    const qsizetype dot = key.indexOf(u'.');
    // Only a dotted key is reported, so a variable without an owner part never reaches the change
    // list.
    if (dot < 0) return;
    // An object's own value is reported as the object.
    if (QStringView(key).left(dot) == QStringView(key).mid(dot + 1)) return;
    // For example, "Lampe.Wert" is reported, while "Lampe.Lampe" was dropped above.
    noteName(key, symIndex, 1);
}
