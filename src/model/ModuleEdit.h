// A module dialog's whole edit: the module, its devices and their objects copied under handles
// of their own, so that everything the dialog shows, stores and takes back reaches the copy and
// no live record; on OK the copy is applied once, only what the dialog changed.
#pragma once

#include <QList>
#include <QString>

#include "model/Items.h"
#include "model/ProjectMaint.h"

// The refusal of a name another object has.
inline constexpr char kObjectNameTakenText[] = "Es gibt schon ein Objekt mit diesem Namen";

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
    // True when `obj` is the copy of one of this edit's objects.
    bool HoldsObjectCopy(const TPSObj& obj) const;
    // True when `name` names an object other than the copy `self` in the project as this edit
    // would leave it: a name an object of the edit gives up is free, a name another copy took is
    // taken, and every other object keeps its own.
    bool ObjectNameTaken(const QString& name, const TPSObj* self) const;
    // The renames the edit makes, live name to the copy's name; with `self` given, that copy's
    // name as `pending` (a name typed but not yet stored).
    QList<TNameChange> Renames(const TPSObj* self = nullptr,
                               const QString& pending = QString()) const;
    // Why the edit cannot be applied, empty when it can: two objects under one name, or a macro
    // line that its renames, made together, would make too long (the message names the line).
    QString Refusal() const;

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

// The live item that an edit's copy stands for; the item's own handle where it is no copy. The
// project's lists hold live items: a check against them asks with these.
PPSObj LiveObjectOf(const TPSObj& obj);
PDevice LiveDeviceOf(const PDevice& device);
PPSModul LiveModuleOf(const TPSModul& module);
// True when `name` names another object than `obj` in the project: for an edit's copy, the
// project as that edit would leave it (`TModuleEdit::ObjectNameTaken`).
bool ObjectNameTakenBesides(const TPSObj& obj, const QString& name);
// Why renaming `obj` from `oldName` to `newName` would make a macro line too long, empty when it
// would not; for an edit's copy, measured with the edit's other renames made at the same time.
QString ObjectRenameRefusal(const TPSObj& obj, const QString& oldName, const QString& newName);

// The copy's changes into the live records: each field the dialog changed takes its new value,
// what others changed meanwhile (the object editor, a run) stays. The objects' new names are
// made as one edit and carried into the program lines that name them. An edit with a `Refusal`
// applies nothing and gives false. The project is marked changed and the observers are told only
// when a live record changed; the result says whether one did. The copy then counts as applied:
// a second call applies only what changed since.
bool ApplyModuleEdit(TModuleEdit& edit);
