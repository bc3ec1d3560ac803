// The working copy of a module dialog: the module, its devices and their objects copied under
// handles of their own and bound to each other, and the map back to the live records.
#include "model/ModuleEdit.h"

#include <QHash>
#include <memory>

#include "model/Globals.h"
#include "model/NameKey.h"

namespace {
// The identities of the copies (module, devices, objects) of the edits open now, and their edit.
QHash<const void*, const TModuleEdit*>& copies() {
    static QHash<const void*, const TModuleEdit*> all;
    return all;
}

template <typename T>
THandle<T> copyOf(const T& item) {
    return THandle<T>::Make(std::make_unique<T>(item));
}
}  // namespace

TModuleEdit::TModuleEdit(const PPSModul& live) : live_(live) {
    const TPSModul* m = live.Get();
    if (!m) return;
    before_ = *m;
    copy_ = copyOf(*m);
    copy_->Handle = copy_;
    copies().insert(copy_.Identity(), this);
    for (qsizetype i = 0; i < m->Devices.size(); ++i) {
        const PDevice& liveDevice = m->Devices[i];
        const TDevice* d = liveDevice.Get();
        if (!d) continue;  // a freed device stays a nil entry of the copy's list
        Part<TDevice> device{liveDevice, copyOf(*d), *d};
        device.copy->Handle = device.copy;
        device.copy->ModHandle = copy_;
        copy_->Devices[i] = device.copy;
        copies().insert(device.copy.Identity(), this);
        if (const TPSObj* o = d->ObjHandle.Get()) {
            Part<TPSObj> object{d->ObjHandle, copyOf(*o), *o};
            object.copy->Handle = object.copy;
            // The object's device is the copy only where the live one is this device.
            if (o->DevHandle == liveDevice) object.copy->DevHandle = device.copy;
            device.copy->ObjHandle = object.copy;
            copies().insert(object.copy.Identity(), this);
            objects_.append(std::move(object));
        }
        devices_.append(std::move(device));
    }
}

TModuleEdit::~TModuleEdit() {
    for (const Part<TPSObj>& o : objects_) {
        copies().remove(o.copy.Identity());
        o.copy.Free();
    }
    for (const Part<TDevice>& d : devices_) {
        copies().remove(d.copy.Identity());
        d.copy.Free();
    }
    copies().remove(copy_.Identity());
    copy_.Free();
}

PPSObj TModuleEdit::LiveObject(const PPSObj& handle) const {
    for (const Part<TPSObj>& o : objects_)
        if (o.copy == handle) return o.live;
    return handle;
}

PPSObj TModuleEdit::CopyObject(const PPSObj& live) const {
    for (const Part<TPSObj>& o : objects_)
        if (o.live == live) return o.copy;
    return live;
}

bool TModuleEdit::HoldsObjectCopy(const TPSObj& obj) const {
    for (const Part<TPSObj>& o : objects_)
        if (o.copy.Get() == &obj) return true;
    return false;
}

PDevice TModuleEdit::LiveDevice(const PDevice& handle) const {
    for (const Part<TDevice>& d : devices_)
        if (d.copy == handle) return d.live;
    return handle;
}

bool TModuleEdit::ObjectNameTaken(const QString& name, const TPSObj* self) const {
    bool ownRow = false;
    const int at = ObjectList.IndexOf(name);
    for (const Part<TPSObj>& o : objects_) {
        const TPSObj* copy = o.copy.Get();
        if (copy && copy != self && SameName(copy->ObjName, name)) return true;
        if (at >= 0 && ObjectList.Objects(at) == o.live) ownRow = true;
    }
    // An object of this edit answers with its copy's name, checked above.
    return at >= 0 && !ownRow;
}

QList<TNameChange> TModuleEdit::Renames(const TPSObj* self, const QString& pending) const {
    QList<TNameChange> renames;
    for (const Part<TPSObj>& o : objects_) {
        const TPSObj* live = o.live.Get();
        const TPSObj* copy = o.copy.Get();
        if (!live || !copy) continue;
        const QString& name = copy == self ? pending : copy->ObjName;
        if (name != o.before.ObjName && name != live->ObjName)
            renames.append({live->ObjName, name});
    }
    return renames;
}

QString TModuleEdit::Refusal() const {
    for (const Part<TPSObj>& o : objects_) {
        const TPSObj* copy = o.copy.Get();
        // A name the object keeps is its own, even where a file gave another object it too.
        if (copy && o.live.Alive() && !SameName(copy->ObjName, o.live->ObjName) &&
            ObjectNameTaken(copy->ObjName, copy))
            return QString::fromUtf8(kObjectNameTakenText) + QStringLiteral(": ") + copy->ObjName;
    }
    return RenameRefusal(Renames());
}

PPSObj LiveObjectOf(const TPSObj& obj) {
    const TModuleEdit* edit = copies().value(obj.Handle.Identity());
    return edit ? edit->LiveObject(obj.Handle) : obj.Handle;
}

PDevice LiveDeviceOf(const PDevice& device) {
    const TModuleEdit* edit = copies().value(device.Identity());
    return edit ? edit->LiveDevice(device) : device;
}

PPSModul LiveModuleOf(const TPSModul& module) {
    const TModuleEdit* edit = copies().value(module.Handle.Identity());
    return edit ? edit->Live() : module.Handle;
}

bool ObjectNameTakenBesides(const TPSObj& obj, const QString& name) {
    if (const TModuleEdit* edit = copies().value(obj.Handle.Identity()))
        return edit->ObjectNameTaken(name, &obj);
    const int at = ObjectList.IndexOf(name);
    return at >= 0 && !(ObjectList.Objects(at) == obj.Handle);
}

QString ObjectRenameRefusal(const TPSObj& obj, const QString& oldName, const QString& newName) {
    if (const TModuleEdit* edit = copies().value(obj.Handle.Identity()))
        return RenameRefusal(edit->Renames(&obj, newName));
    return RenameRefusal(oldName, newName);
}
