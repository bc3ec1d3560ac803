// A module dialog's whole edit: the module, its devices and their objects copied under handles
// of their own, so that everything the dialog shows, stores and takes back reaches the copy and
// no live record; on OK the copy is applied once, only what the dialog changed.
#pragma once

#include <QList>
#include <QString>

#include "model/Items.h"

class TModuleEdit {
public:
    // Copies the module with its devices and their objects; a nil module gives an empty edit.
    explicit TModuleEdit(const PPSModul& live);
    ~TModuleEdit();  // frees the copies
    TModuleEdit(const TModuleEdit&) = delete;
    TModuleEdit& operator=(const TModuleEdit&) = delete;

    // The copy that the dialog edits, and the module it stands for.
    const PPSModul& Copy() const { return copy_; }
    const PPSModul& Live() const { return live_; }
    // The live item that a copy of this edit stands for; any other handle as it is.
    PPSObj LiveObject(const PPSObj& handle) const;
    PDevice LiveDevice(const PDevice& handle) const;
    // The copy of a live object of the module; any other handle as it is.
    PPSObj CopyObject(const PPSObj& live) const;
    // True when the copy's object other than `self` carries the code name `name` (another
    // channel renamed to it in this edit).
    bool ObjectNameTaken(const QString& name, const TPSObj* self) const;

private:
    friend bool ApplyModuleEdit(TModuleEdit& edit);
    // One record: the live item, the copy the dialog edits and the copy as it was made, which
    // tells what the dialog changed.
    template <typename T>
    struct Part {
        THandle<T> live;
        THandle<T> copy;
        T before;
    };
    PPSModul live_;
    PPSModul copy_;
    TPSModul before_;
    QList<Part<TDevice>> devices_;
    QList<Part<TPSObj>> objects_;
};

// True when `obj` is the copy of a module edit: an edit of it reaches the project only when its
// module edit is applied.
bool IsModuleEditCopy(const TPSObj& obj);
// The live item that an edit's copy stands for; the item's own handle where it is no copy. The
// project's lists hold live items: a check against them asks with these.
PPSObj LiveObjectOf(const TPSObj& obj);
PDevice LiveDeviceOf(const PDevice& device);
PPSModul LiveModuleOf(const TPSModul& module);
// True when another object copy of the edit that copied `obj` carries the code name `name`.
bool NameTakenInModuleEdit(const TPSObj& obj, const QString& name);

// The copy's changes into the live records: each field the dialog changed takes its new value,
// what others changed meanwhile (the object editor, a run) stays. An object's new name is carried
// into the program lines that name it (`RenameObject`); a name they cannot take leaves the object
// and its device their old name. The project is marked changed and the observers are told only
// when a live record changed; the result says whether one did. The copy then counts as applied:
// a second call applies only what changed since.
bool ApplyModuleEdit(TModuleEdit& edit);
