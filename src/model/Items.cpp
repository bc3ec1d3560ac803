// Creating and freeing objects, modules and devices, the free numbers, and the small routines
// on names and addresses that the dialogs share.
#include "model/Items.h"

#include <QHash>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/NameKey.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {
constexpr char kNameTaken[] = "Es gibt schon ein Objekt mit diesem Namen";
constexpr char kFree[] = "frei";
constexpr char kAssigned[] = "ja";
constexpr char kRunMacro[] = "Makro ausführen";

// The names and numbers of ObjectList, kept so that CreateObject need not scan the list: the
// NameKey of every row key and of every live object's code name, and the numbers of the live
// objects, each with its count. The rows are followed by the list's version (a change that
// CreateObject did not make rebuilds the index); the objects by the marks their handles leave:
// each object reached since the index last looked is looked at again.
class ObjectIndex {
public:
    bool Taken(const QString& name) { return TakenKey(TKeyedName(name)); }
    bool TakenKey(const TKeyedName& key) { return sync().names_.value(key) > 0; }
    uint16_t NextNumber() {
        sync();
        const uint16_t highest = numbers_.empty() ? 0 : numbers_.rbegin()->first;
        return static_cast<uint16_t>(highest + 1);
    }
    // A new object, just added to the list by CreateObject under a row key with the key of its
    // code name, `key`.
    void Created(const PPSObj& h, TPSObj& obj, const TKeyedName& key, uint64_t versionBefore) {
        if (!valid_ || versionBefore != listVersion_) return;  // the next use rebuilds
        const Look l{true, key, obj.ObjNr};
        seen_.insert(h.Identity(), l);
        names_[key] += 2;  // the row key and the code name
        ++numbers_[l.number];
        listVersion_ = ObjectList.Version();
    }
    void Reached(const PPSObj& h) {
        const std::lock_guard lock(reachedMutex_);
        reached_.push_back(h);
    }
    void Reset() {
        valid_ = false;
        const std::lock_guard lock(reachedMutex_);
        reached_.clear();
    }

private:
    // An object as the index last saw it.
    struct Look {
        bool alive = false;
        TKeyedName name;  // the code name (shares the object's text)
        uint16_t number = 0;
    };

    static void add(QHash<TKeyedName, int>& names, const TKeyedName& key) { ++names[key]; }
    static Look look(const TPSObj* o) {
        return o ? Look{true, TKeyedName(o->ObjName), o->ObjNr} : Look{};
    }
    static Look look(const TPSObj& o) { return look(&o); }
    void count(const Look& l, int by) {
        if (!l.alive) return;
        if ((names_[l.name] += by) <= 0) names_.remove(l.name);
        if ((numbers_[l.number] += by) <= 0) numbers_.erase(l.number);
    }

    ObjectIndex& sync() {
        if (!valid_ || listVersion_ != ObjectList.Version()) {
            rebuild();
            return *this;
        }
        // The list is taken in one swap, and the two lists keep their room: objects are reached
        // between any two creations, and a load creates thousands.
        std::vector<PPSObj>& reached = looking_;
        {
            const std::lock_guard lock(reachedMutex_);
            reached.swap(reached_);
        }
        for (const PPSObj& h : reached) {
            h.ClearMark();  // before looking: a change after this marks it again
            auto it = seen_.find(h.Identity());
            if (it == seen_.end()) continue;  // not an object of the list
            const TPSObj* o = h.Peek();
            if (o && it->alive && o->ObjNr == it->number && o->ObjName == it->name.Text()) continue;
            count(*it, -1);
            *it = look(o);
            count(*it, +1);
        }
        reached.clear();
        return *this;
    }
    void rebuild() {
        {
            const std::lock_guard lock(reachedMutex_);
            reached_.clear();
        }
        names_.clear();
        numbers_.clear();
        seen_.clear();
        const auto& list = ObjectList;  // read only: the list's version stays
        names_.reserve(list.Count() * 2);
        seen_.reserve(list.Count());
        for (const auto& row : list) {
            add(names_, TKeyedName(row.key));
            const Look l = look(row.item.Peek());
            row.item.ClearMark();
            count(l, +1);
            seen_.insert(row.item.Identity(), l);
        }
        listVersion_ = list.Version();
        valid_ = true;
    }

    bool valid_ = false;
    uint64_t listVersion_ = 0;
    QHash<TKeyedName, int> names_;
    std::map<uint16_t, int> numbers_;
    QHash<const void*, Look> seen_;
    std::mutex reachedMutex_;  // objects are reached on other threads too
    std::vector<PPSObj> reached_;
    std::vector<PPSObj> looking_;  // the objects sync is looking at, taken from reached_
};

ObjectIndex& objectIndex() {
    static ObjectIndex index;
    return index;
}
}  // namespace

TTQWData* TDevice::TQWData() const {
    auto* p = std::get_if<std::shared_ptr<TTQWData>>(&Data);
    return p ? p->get() : nullptr;
}

RainCounters* TDevice::RainData() const {
    auto* p = std::get_if<std::shared_ptr<RainCounters>>(&Data);
    return p ? p->get() : nullptr;
}

// Objects ----------------------------------------------------------------------------------------

void NoteObjectReached(const PPSObj& object) {
    objectIndex().Reached(object);
}

void ResetObjectIndex() {
    objectIndex().Reset();
}

bool ObjectNameTaken(const QString& name) {
    return objectIndex().Taken(name);
}

void InitPSObj(TPSObj& obj) {
    obj = TPSObj();
}

namespace {
// Makes the object under `codeName`, its name key `key` known free in the index.
PPSObj createFree(ObjectIndex& index, const QString& name, const QString& codeName,
                  const TKeyedName& key) {
    MarkProjectChanged();
    // Made with the defaults InitPSObj gives; filled through its own reference: the index takes
    // this object in below, unmarked.
    auto item = std::make_unique<TPSObj>();
    TPSObj& obj = *item;
    PPSObj h = PPSObj::Make(std::move(item));
    obj.Handle = h;
    obj.ObjName = codeName;
    obj.OBez = UnderscoresToBlanks(name);
    obj.ObjIDNr = 0;
    obj.OArt = kArtStates;
    obj.Plan.clear();
    if (obj.ObjName == "*INIT" || obj.ObjName == "*END") obj.ACode = kACodeStartStop;
    obj.ObjNr = index.NextNumber();
    const uint64_t before = ObjectList.Version();
    ObjectList.AddObject(name, h);
    index.Created(h, obj, key, before);
    return h;
}
}  // namespace

PPSObj CreateObject(const QString& name) {
    ObjectIndex& index = objectIndex();
    // The code name differs from `name` only in blanks, which a name key reads as "_".
    const QString codeName = BlanksToUnderscores(name);
    const TKeyedName key(codeName);
    if (index.TakenKey(key)) {
        ShowErrorBox(QString::fromUtf8(kNameTaken) + ": " + name);
        return {};
    }
    return createFree(index, name, codeName, key);
}

PPSObj CreateObjectIfFree(const QString& name) {
    ObjectIndex& index = objectIndex();
    const QString codeName = BlanksToUnderscores(name);
    const TKeyedName key(codeName);
    if (index.TakenKey(key)) return {};
    return createFree(index, name, codeName, key);
}

void FreePSObj(const PPSObj& obj) {
    obj.Free();
}

// Modules and devices ----------------------------------------------------------------------------

PDevice CreateDevice() {
    PDevice h = PDevice::Make(std::make_unique<TDevice>());
    h->Handle = h;
    return h;
}

void InitPSModul(TPSModul& module) {
    module.MName.clear();
    module.MTyp.clear();
    module.MResNam.clear();
    module.MAdr = TDeviceAddress();
    module.MTabIdx = 0;
    module.Devices.clear();
}

PPSModul CreateModule() {
    auto item = std::make_unique<TPSModul>();
    InitPSModul(*item);
    PPSModul h = PPSModul::Make(std::move(item));
    h->Handle = h;
    return h;
}

void FreeDevice(const PDevice& device) {
    // The data block goes with the device; a weather sensor's counter record is shared by the
    // module's devices and ends with the last one that holds it.
    device.Free();
}

void FreeModuleAt(int index) {
    if (!ModuleList.InRange(index)) return;
    const PPSModul module = ModuleList.Objects(index);
    TPSModul* m = module.Get();
    if (!m) return;
    for (const PDevice& device : m->Devices) {
        TDevice* d = device.Get();
        if (!d) continue;
        const int devRow = DeviceList.IndexOfObject(device);
        if (devRow >= 0) DeviceList.Delete(devRow);
        const PPSObj object = d->ObjHandle;
        if (TPSObj* o = object.Get()) {
            const int objRow = ObjectList.IndexOfObject(object);
            if (objRow >= 0) ObjectList.Delete(objRow);
            if (!RunEndConfirmed) DropRowsNaming(o->ObjName);
            FreePSObj(object);
        }
        FreeDevice(device);
    }
    module.Free();
}

void DeleteModule(const QString& name) {
    const int index = ModuleList.IndexOf(name);
    if (index < 0) return;
    FreeModuleAt(index);
    ModuleList.Delete(index);
}

void DeleteMakroTimesOf(const QString& name) {
    const QString wanted = name.left(64);
    for (int i = MakroTimeList.Count() - 1; i >= 0; --i)
        if (SameName(GetField(3, MakroTimeList.Strings(i)), wanted)) MakroTimeList.Delete(i);
}

void DeleteAnwSimRowsOf(const QString& name) {
    for (int i = AnwSimList.Count() - 1; i >= 0; --i)
        if (SameName(GetField(4, AnwSimList.Strings(i)), name)) AnwSimList.Delete(i);
}

void DropRowsNaming(const QString& name) {
    DeleteMakroTimesOf(name);
    DeleteAnwSimRowsOf(name);
    DebugEntries.removeIf([&name](const QString& entry) { return SameName(entry, name); });
}

// Numbers ----------------------------------------------------------------------------------------

uint16_t NextObjectNumber() {
    return objectIndex().NextNumber();
}

int NewObjectIndex() {
    QSet<int> used;
    for (const auto& row : std::as_const(ObjectList))
        if (const TPSObj* o = row.item.Get()) used.insert(o->OrdNo);
    int n = ObjectList.Count();
    while (used.contains(n)) ++n;
    return n;
}

// Small shared routines --------------------------------------------------------------------------

QString BlanksToUnderscores(const QString& text) {
    QString out = text;
    return out.replace(u' ', u'_');
}

QString UnderscoresToBlanks(const QString& text) {
    QString out = text;
    return out.replace(u'_', u' ');
}

QString StripExtension(const QString& text) {
    const int dot = text.indexOf(u'.');
    return dot < 0 ? text : text.left(dot);
}

QString IntToZeroPadded(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

void FindAddressOwner(const TDeviceAddress& address, const PDevice& own, QString& name) {
    TDeviceAddress wanted = address;
    wanted.Type = 4;
    wanted.Count = 3;
    for (const auto& row : ObjectList) {
        const TPSObj* obj = row.item.Get();
        if (!obj) continue;
        const TDevice* dev = obj->DevHandle.Get();
        if (dev && SameDeviceAddress(dev->DAdr, wanted) && !(dev->Handle == own)) {
            name = dev->DNam;
            return;
        }
    }
}

QString KeyAssignmentText(const TPSObj& obj) {
    if (obj.Pgm.isEmpty()) return QString::fromUtf8(kFree);
    const QString phrase = QString::fromUtf8(kRunMacro);
    if (obj.Pgm.size() == 1) {
        const QString body = obj.Pgm.first().mid(2);
        if (body.startsWith(phrase)) return body.mid(phrase.size() + 1);
    }
    return QString::fromUtf8(kAssigned);
}

void SoundBeep(unsigned kind) {
    if (EinstData.SOUNDBEEP) MessageBeep(kind);
}
