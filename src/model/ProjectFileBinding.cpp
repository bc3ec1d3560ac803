// Binding after a project file is read: objects and devices meet by order number (the name a
// device gives its object settles what the numbers leave open, told as notes), main objects by
// name, old object numbers renumbered, and the records of room controllers and weather sensors.
// Reading the file is in ProjectFileReader.cpp; LoadProject (ProjectFile.cpp) calls this.
#include "model/ProjectFileBinding.h"

#include <QMap>
#include <algorithm>
#include <memory>

#include "model/CatalogueText.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/MsgLog.h"
#include "model/RainCounters.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"

namespace ProjectFileDetail {
namespace {

constexpr char kMainObjMissing[] = "Main object %1 not found";

// Order numbers that disagree with the objects the devices name.
constexpr char kOrdNoRestored[] =
    "Objekt %1 trug die Nummer %2; es erhält wieder die Nummer %3 seines Geräts %4.";
constexpr char kOrdNoDeviceRestored[] =
    "Gerät %1 trug die Nummer %2; es erhält wieder die Nummer %3 seines Objekts %4.";
constexpr char kOrdNoDiffers[] = "Gerät %1 nennt das Objekt %2, das die Nummer %3 trägt, nicht %4.";
constexpr char kOrdNoRepeated[] = "Die Nummer %1 tragen mehrere Objekte: %2.";
constexpr char kOrdNoOwnDevice[] =
    "Gerät %1 nennt das Objekt %2, das sein eigenes Gerät %3 hat; es bleibt beim Objekt %4 "
    "seiner Nummer.";
constexpr char kOrdNoOwnDeviceFree[] =
    "Gerät %1 nennt das Objekt %2, das sein eigenes Gerät %3 hat; es bleibt ohne Objekt.%4";

std::shared_ptr<TTQWData> freshRoomControllerRecord() {
    auto data = std::make_shared<TTQWData>();
    ResetTQWData(*data);
    return data;
}

// The counter record of a weather sensor: the objects of its rain channels 104 to 107, shared by
// the day channel's device and the module's fourth device, and entered in the slot that the
// day channel's fourth address byte names (1 or 2). Without a bound day channel there is nothing
// to count for, and no record is made.
void attachWeatherRecord(TPSModul& m) {
    PDevice channels[4];
    for (const PDevice& dh : m.Devices)
        if (const TDevice* d = dh.Get(); d && d->DTyp >= 104 && d->DTyp <= 107)
            channels[d->DTyp - 104] = dh;
    TDevice* day = channels[0].Get();
    if (!day || !day->ObjHandle.Alive()) {
        LogEvent("Wettersensor " + m.MName + ": kein Tagesregen-Objekt, kein Regenzähler");
        return;
    }
    auto rec = std::make_shared<RainCounters>();
    PPSObj* objects[4] = {&rec->ObjDay, &rec->ObjLastHour, &rec->ObjToday, &rec->ObjHour};
    for (int i = 0; i < 4; ++i)
        if (const TDevice* d = channels[i].Get()) *objects[i] = d->ObjHandle;
    day->Data = rec;
    if (m.Devices.size() >= 4)
        if (TDevice* fourth = m.Devices.at(3).Get()) fourth->Data = rec;
    const int slot = day->DAdr.Bytes[3];
    if (slot == 1 || slot == 2) RainRecords[slot - 1] = rec;
}

// Objects and devices meet by order number, which is unique among the objects of a project. A
// device saved as bound to nothing stays so: its order number is often the 0 that every plain
// object has too. A device also names its object ("DONam"): where the numbers say otherwise (a
// number repeated or changed by damage), the device stays with the object it names, an object
// whose number no other object holds takes its device's number back, and each such case is
// returned as a line for the user.
void bindObjectsAndDevices(const QSet<const TDevice*>& unbound,
                           const QHash<const TDevice*, QString>& named, QStringList& report) {
    // The tables are made as large as the lists at once: grown entry by entry, a large
    // project's tables are moved to larger memory a dozen times each.
    QHash<uint16_t, PDevice> lastDevice;
    lastDevice.reserve(DeviceList.Count());
    for (const auto& row : DeviceList)
        if (const TDevice* d = row.item.Get(); d && !unbound.contains(d))
            lastDevice.insert(static_cast<uint16_t>(d->DOrdNo), row.item);
    QHash<uint16_t, PPSObj> lastObject;
    QHash<TListKey, PPSObj> byName;
    QHash<uint16_t, int> sharing;  // how many objects hold each number
    lastObject.reserve(ObjectList.Count());
    sharing.reserve(ObjectList.Count());
    if (!named.isEmpty()) byName.reserve(ObjectList.Count());
    for (const auto& row : ObjectList) {
        if (const TPSObj* o = row.item.Get()) {
            lastObject.insert(o->OrdNo, row.item);
            ++sharing[o->OrdNo];
            if (!named.isEmpty()) byName.insert(TListKey(row.key), row.item);
        }
    }

    // An object's own device names it and carries its number. Another device that names it
    // with another number had its "DONam=" damaged: it never takes the object from its own.
    // The object each device names, looked up once for both uses; a device that names none
    // (no "DONam=" line) is looked up under the empty name, as any other.
    QHash<const TPSObj*, const TDevice*> ownDevice;
    QHash<const TDevice*, PPSObj> namedObject;
    const PPSObj unnamed = byName.value(TListKey(QString()));
    if (!named.isEmpty()) {
        namedObject.reserve(named.size());
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            const PPSObj object = byName.value(TListKey(*it));
            namedObject.insert(it.key(), object);
            const TPSObj* o = object.Get();
            if (o && o->OrdNo == static_cast<uint16_t>(it.key()->DOrdNo))
                ownDevice.insert(o, it.key());
        }
    }
    const auto takenFrom = [&ownDevice](const TPSObj* o, const TDevice* d) {
        const TDevice* own = ownDevice.value(o);
        return own && own != d;
    };
    for (const auto& row : ObjectList) {
        TPSObj* o = row.item.Get();
        if (!o) continue;
        auto it = lastDevice.constFind(o->OrdNo);
        if (it != lastDevice.constEnd() && !takenFrom(o, it->Get())) o->DevHandle = *it;
    }
    for (const auto& row : DeviceList) {
        TDevice* d = row.item.Get();
        if (!d) continue;
        // Every room controller carries its record, as a new one does: a free channel too, so
        // that binding an object to it later finds the record in place.
        if (IsRoomController(d->DID)) d->Data = freshRoomControllerRecord();
        if (unbound.contains(d)) continue;
        const auto number = static_cast<uint16_t>(d->DOrdNo);
        const auto namedAt = namedObject.constFind(d);
        PPSObj object = namedAt != namedObject.cend() ? *namedAt : unnamed;
        if (object.Alive() && takenFrom(object.Get(), d)) {
            const PPSObj byNumber = lastObject.value(number);
            const bool free = byNumber.Alive() && !takenFrom(byNumber.Get(), d);
            report << QString::fromUtf8(free ? kOrdNoOwnDevice : kOrdNoOwnDeviceFree)
                          .arg(d->DNam, object->ObjName, ownDevice.value(object.Get())->DNam,
                               free ? byNumber->ObjName : QString());
            object = free ? byNumber : PPSObj();
        }
        if (!object.Alive()) object = lastObject.value(number);
        if (!object.Alive() || takenFrom(object.Get(), d)) continue;
        if (object->OrdNo != number) {
            if (sharing.value(object->OrdNo) == 1) {
                // The object's number is its own: the device's was damaged (a lost line reads
                // as 0), and the device takes the object's number back.
                report << QString::fromUtf8(kOrdNoDeviceRestored)
                              .arg(d->DNam, QString::number(number), QString::number(object->OrdNo),
                                   object->ObjName);
                d->DOrdNo = static_cast<int16_t>(object->OrdNo);
            } else if (!lastObject.contains(number)) {
                report << QString::fromUtf8(kOrdNoRestored)
                              .arg(object->ObjName, QString::number(object->OrdNo),
                                   QString::number(number), d->DNam);
                --sharing[object->OrdNo];
                ++sharing[number];
                object->OrdNo = number;
                lastObject.insert(number, object);
            } else {
                report << QString::fromUtf8(kOrdNoDiffers)
                              .arg(d->DNam, object->ObjName, QString::number(object->OrdNo),
                                   QString::number(number));
            }
        }
        object->DevHandle = row.item;
        d->ObjHandle = object;
        d->DArt = static_cast<uint8_t>(object->HdwTyp & 0xFF);
    }
    // A number that a device carries and several objects hold binds by name only. `sharing`
    // counts the holders of each number as the binding left them: only shared numbers are
    // collected, not every object's.
    QMap<uint16_t, QStringList> holders;
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get();
            o && sharing.value(o->OrdNo) > 1 && lastDevice.contains(o->OrdNo))
            holders[o->OrdNo] << o->ObjName;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        if (it->size() > 1)
            report
                << QString::fromUtf8(kOrdNoRepeated).arg(QString::number(it.key()), it->join(", "));
}

void bindMainObjects() {
    // ObjectList's lookup: first row whose key matches in any case. Most projects name no main
    // object, so it is built for the first one that does.
    QHash<TListKey, int> firstRow;
    bool indexed = false;
    for (const auto& row : ObjectList) {
        TPSObj* o = row.item.Get();
        if (!o || o->OMainObj.isEmpty()) continue;
        if (!indexed) {
            for (int i = ObjectList.Count() - 1; i >= 0; --i)
                firstRow.insert(TListKey(ObjectList.Strings(i)), i);
            indexed = true;
        }
        const int at = firstRow.value(TListKey(o->OMainObj), -1);
        if (at < 0) {
            ShowInfoBox(QString::fromUtf8(kMainObjMissing).arg(o->OMainObj));
            continue;
        }
        o->MainObjHandle = ObjectList.Objects(at);
    }
}

}  // namespace

void bindItems(const QSet<const TDevice*>& unbound, const QHash<const TDevice*, QString>& named,
               QStringList& report) {
    const int anwSim = ObjectList.IndexOf(LoadStr(CatalogueText::X_AnwSimObjectName));
    if (anwSim >= 0) AnwSimObject = ObjectList.Objects(anwSim);
    bindObjectsAndDevices(unbound, named, report);
    // Old numbers below 100 get the next free one, as NextObjectNumber gives it after each.
    uint16_t highest = 0;
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get()) highest = std::max(highest, o->ObjNr);
    for (const auto& row : ObjectList) {
        TPSObj* o = row.item.Get();
        if (!o || o->ObjNr >= 100) continue;
        o->ObjNr = static_cast<uint16_t>(highest + 1);
        highest = std::max(highest, o->ObjNr);
    }
    bindMainObjects();
    for (const auto& row : ModuleList) {
        TPSModul* m = row.item.Get();
        if (m && m->MAnzDev == 0 && !m->Devices.isEmpty())
            m->MAnzDev = static_cast<int16_t>(m->Devices.size());
    }
    for (const auto& row : ModuleList)
        if (TPSModul* m = row.item.Get(); m && IsWeatherSensor(m->MID)) attachWeatherRecord(*m);
}

}  // namespace ProjectFileDetail
