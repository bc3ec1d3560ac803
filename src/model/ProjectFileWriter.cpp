// The project file's writer: the views, the password lines, each object by the object key table,
// the modules with their devices, the list sections, in the order of the file. The line buffer is
// in ProjectFileWriter.h, the key tables in ProjectFileKeys.h, saving to a file in ProjectFile.cpp.
#include "model/ProjectFileWriter.h"

#include <QLatin1Char>
#include <type_traits>

#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/ProjectFileKeys.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"

namespace ProjectFileDetail {
namespace {

// A program line beyond the limit is cut on writing (the save asks first); the log keeps the trace
// of every cut.
constexpr char kLineCut[] = "Projektdatei: Zeile %1 des Makros %2 auf %3 Zeichen gekürzt";

void writeViews(ProjectWriter& w) {
    w.line("@InitSt");
    for (const auto& row : ViewList) {
        const TViewInfo* v = row.item.get();
        if (!v) continue;
        w.key("View", QString(v->Name + u';' + v->Picture + u';' + QString::number(v->Color)));
    }
}

void writePasswords(ProjectWriter& w) {
    // Lines a load could not read whole go back byte for byte while nobody changed a password:
    // the next load then locks what this one did.
    if (const QList<QByteArray>* kept = KeptPasswordLines()) {
        for (const QByteArray& line : *kept) w.line(QLatin1String(line));
        return;
    }
    const QStringList values = SavedPasswordValues();
    for (int i = 0; i < values.size(); ++i) w.line(QString::fromLatin1(passwordKey(i)) + values[i]);
}

bool written(When when, int32_t def, qint64 n, int32_t moduleType) {
    switch (when) {
        case When::Always:
            return true;
        case When::UnlessDefault:
            return n != def;
        case When::Positive:
            return n > 0;
        case When::NotNegative:
            return n >= 0;
        case When::Never:
            return false;
        case When::DataWord0:
            return HasDeviceTrait(moduleType, DeviceTrait::DataWords);
        case When::DataWord1:
            return HasDeviceTrait(moduleType, DeviceTrait::DataWordsBoth);
    }
    return false;
}

// The key lines of one row; `moduleType` is the type code of the module a device belongs to.
template <typename Item>
void writeKey(ProjectWriter& w, const Item& item, const Key<Item>& k, int32_t moduleType) {
    const auto flag = [&] { return fieldOf<Item, bool>(item, k.field); };
    switch (k.form) {
        case Form::Name:
        case Form::Text:
        case Form::SharedText:
            w.key(k.name, fieldOf<Item, QString>(item, k.field));
            return;
        case Form::Char: {
            const QChar letter(static_cast<uchar>(fieldOf<Item, char>(item, k.field)));
            w.key(k.name, QStringView(&letter, 1));
            return;
        }
        case Form::Number:
        case Form::Unsigned16: {
            const qint64 n = numberOf(item, k.field);
            if (!written(k.when, k.def, n, moduleType)) return;
            w.key(k.name, k.form == Form::Unsigned16 ? qint64{static_cast<uint16_t>(n)} : n);
            return;
        }
        case Form::SetBy1:
        case Form::SetUnless0:
        case Form::Is1:
            if (flag()) w.key(k.name, u"1");
            return;
        case Form::ClearedBy0:
            if (!flag()) w.key(k.name, u"0");
            return;
        case Form::ClearedBy1:
            if (!flag()) w.key(k.name, u"1");
            return;
        case Form::Lines:
            for (const QString& line : fieldOf<Item, QStringList>(item, k.field))
                w.key(k.name, line);
            return;
        case Form::ProgramLines: {
            // The first character of a program line is its marker; the reader restores it as "-".
            const QStringList& lines = fieldOf<Item, QStringList>(item, k.field);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if constexpr (std::is_same_v<Item, TPSObj>) {
                    if (ProgramLineExcess(lines.at(i)) > 0)
                        LogEvent(QString::fromUtf8(kLineCut).arg(QString::number(i + 1),
                                                                 item.ObjName,
                                                                 QString::number(kMaxProgramLine)));
                }
                w.key(k.name, QStringView(lines.at(i)).mid(1, kMaxProgramLine));
            }
            return;
        }
        case Form::TimeTable:
            if (const auto& table = fieldOf<Item, std::optional<QStringList>>(item, k.field))
                for (const QString& line : *table) w.key(k.name, line);
            return;
        case Form::ExtTrans:
            if constexpr (std::is_same_v<Item, TPSObj>) {
                if (!flag()) return;
                w.key(k.name, u"1");
                w.line("@ExtTransList");
                for (const QString& e : item.ExtTransList) w.line(QLatin1Char(' ') + e);
            }
            return;
        case Form::MainObject:
            if constexpr (std::is_same_v<Item, TPSObj>)
                if (const TPSObj* main = item.MainObjHandle.Get()) w.key(k.name, main->ObjName);
            return;
        case Form::BoundObject:
            if constexpr (std::is_same_v<Item, TDevice>) {
                const TPSObj* obj = item.ObjHandle.Get();
                w.key(k.name, obj ? obj->ObjName : QString());
            }
            return;
    }
}

template <typename Item, size_t N>
void writeKeys(ProjectWriter& w, const Item& item, const Key<Item> (&keys)[N],
               int32_t moduleType = 0) {
    for (const Key<Item>& k : keys) writeKey(w, item, k, moduleType);
}

void writeObject(ProjectWriter& w, const TPSObj& o) {
    w.line(QLatin1StringView("@Object="), o.ObjName);
    writeKeys(w, o, kObjectKeys);
    if (!o.Plan.isEmpty()) {
        w.line("@Plan");
        for (const TPlan& p : o.Plan)
            if (!p.View.isEmpty()) w.placement(p);
    }
    w.line("@C");
}

void writeModules(ProjectWriter& w) {
    if (ModuleList.IsEmpty()) return;
    w.line("@Module");
    for (const auto& row : ModuleList) {
        const TPSModul* m = row.item.Get();
        if (!m) continue;
        writeKeys(w, *m, kModuleKeys);
        w.line("@Device");
        for (const PDevice& dh : m->Devices)
            if (const TDevice* d = dh.Get()) writeKeys(w, *d, kDeviceKeys, m->MID);
        w.line("@ModNext");
    }
    w.line("@C");
}

void writeLists(ProjectWriter& w) {
    for (const ListSection& list : kListSections) {
        const QStringList rows = list.rows();
        if (rows.isEmpty()) continue;
        w.line(list.tag);
        for (const QString& r : rows) w.key(list.key, r);
    }
}

// Everything after the header, which holds random filler.
void writeProjectBody(ProjectWriter& w) {
    writeViews(w);
    writePasswords(w);
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get()) writeObject(w, *o);
    writeModules(w);
    writeLists(w);
    w.line("@E");
}

}  // namespace

void writeProject(ProjectWriter& w) {
    w.header();
    writeProjectBody(w);
}

}  // namespace ProjectFileDetail
