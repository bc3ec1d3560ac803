// Creating and freeing objects, modules and devices, the free numbers, and the small routines
// on names and addresses that the dialogs share.
#include "model/Items.h"

#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/NameKey.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {
constexpr char kNameTaken[] = "Es gibt schon ein Objekt mit diesem Namen";
constexpr char kFree[] = "frei";
constexpr char kAssigned[] = "ja";
constexpr char kRunMacro[] = "Makro ausführen";

// The bulk creation that serves CreateObject, or null.
TBulkObjectCreation* bulkCreation = nullptr;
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

bool ObjectNameTaken(const QString& name) {
    const QString wanted = NameKey(name);
    for (const auto& row : ObjectList) {
        if (HasNameKey(row.key, wanted)) return true;
        const TPSObj* obj = row.item.Get();
        if (obj && HasNameKey(obj->ObjName, wanted)) return true;
    }
    return false;
}

TBulkObjectCreation::TBulkObjectCreation() : outer_(bulkCreation) {
    for (const auto& row : ObjectList) {
        names_.insert(NameKey(row.key));
        if (const TPSObj* o = row.item.Get()) {
            names_.insert(NameKey(o->ObjName));
            ++numbers_[o->ObjNr];
        }
    }
    bulkCreation = this;
}

TBulkObjectCreation::~TBulkObjectCreation() {
    bulkCreation = outer_;
}

bool TBulkObjectCreation::Taken(const QString& name) const {
    return names_.contains(NameKey(name));
}

uint16_t TBulkObjectCreation::NextNumber() const {
    const uint16_t highest = numbers_.empty() ? 0 : numbers_.rbegin()->first;
    return static_cast<uint16_t>(highest + 1);
}

void TBulkObjectCreation::Created(const TPSObj& obj, const QString& key) {
    names_.insert(NameKey(key));
    names_.insert(NameKey(obj.ObjName));
    ++numbers_[obj.ObjNr];
}

void TBulkObjectCreation::Renumber(TPSObj& obj, uint16_t number) {
    auto it = numbers_.find(obj.ObjNr);
    if (it != numbers_.end() && --it->second == 0) numbers_.erase(it);
    obj.ObjNr = number;
    ++numbers_[number];
}

void InitPSObj(TPSObj& obj) {
    obj = TPSObj();
}

PPSObj CreateObject(const QString& name) {
    TBulkObjectCreation* const bulk = bulkCreation;
    if (bulk ? bulk->Taken(name) : ObjectNameTaken(name)) {
        ShowErrorBox(QString::fromUtf8(kNameTaken) + ": " + name);
        return {};
    }
    ProjectChanged = true;
    auto item = std::make_unique<TPSObj>();
    InitPSObj(*item);
    PPSObj h = PPSObj::Make(std::move(item));
    TPSObj& obj = *h;
    obj.Handle = h;
    obj.ObjName = BlanksToUnderscores(name);
    obj.OBez = UnderscoresToBlanks(name);
    obj.ObjIDNr = 0;
    obj.OArt = kArtStates;
    obj.Plan.clear();
    ObjectList.AddObject(name, h);
    if (obj.ObjName == "*INIT" || obj.ObjName == "*END") obj.ACode = kACodeStartStop;
    obj.ObjNr = bulk ? bulk->NextNumber() : NextObjectNumber();
    if (bulk) bulk->Created(obj, name);
    return h;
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
        if (GetField(3, MakroTimeList.Strings(i)) == wanted) MakroTimeList.Delete(i);
}

void DeleteAnwSimRowsOf(const QString& name) {
    for (int i = AnwSimList.Count() - 1; i >= 0; --i)
        if (GetField(4, AnwSimList.Strings(i)) == name) AnwSimList.Delete(i);
}

void DropRowsNaming(const QString& name) {
    DeleteMakroTimesOf(name);
    DeleteAnwSimRowsOf(name);
    DebugEntries.removeIf(
        [&name](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

// Numbers ----------------------------------------------------------------------------------------

uint16_t NextObjectNumber() {
    uint16_t highest = 0;
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get(); o && o->ObjNr > highest) highest = o->ObjNr;
    return static_cast<uint16_t>(highest + 1);
}

int NewObjectIndex() {
    int n = ObjectList.Count();
    for (bool used = true; used;) {
        used = false;
        for (const auto& row : ObjectList) {
            if (const TPSObj* o = row.item.Get(); o && o->OrdNo == n) {
                ++n;
                used = true;
                break;
            }
        }
    }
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
