// Two items of one name in a project file, as one damaged byte makes them: of two devices, two
// objects or two modules, the one the rest of the file agrees with stays where it stands, the other
// is freed and told as a note. Two views of one name are decided as their line is read
// (ProjectFileReader.cpp); the notes are shown by ProjectFileNotes.cpp.
#include <QSet>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "model/Catalogue.h"
#include "model/ProjectFileReader.h"

namespace ProjectFileDetail {
namespace {

constexpr char kRivalKept[] =
    "Zwei Geräte heißen %1: das zweite, das wie sein Objekt heißt, bleibt; das erste nennt das "
    "Objekt %2 und wurde übersprungen.";

constexpr char kObjectRivalKept[] =
    "Zwei Objekte heißen %1: das aus Zeile %2 (Nr. %3, „%4“) passt zum Rest der Datei und "
    "bleibt; das aus Zeile %5 (Nr. %6, „%7“) wurde übersprungen.";

// Whether `line` names `name` as a word of its own, in any case.
bool mentions(const QString& line, const QString& name) {
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype at = line.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = line.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + name.size();
        if ((at == 0 || !inWord(line[at - 1])) && (end >= line.size() || !inWord(line[end])))
            return true;
    }
    return false;
}

// How far the rest of the file says that `o` is the object of its name. A device names its
// object ("DONam=") and carries its order number: such a device agrees; a device with its number
// that names an object the file does not hold says that `o` had that name before its name line
// was damaged. Creation gives the display name from the name, and an object's macro mostly
// names the object itself: each agrees a little.
// An object without a single key line is a name line doubled or a stray one: nothing agrees.
int agreement(const TPSObj& o, const QHash<const TDevice*, QString>& named,
              const QSet<TListKey>& objects, const QSet<const TPSObj*>& bare) {
    if (bare.contains(&o)) return std::numeric_limits<int>::min();
    const TListKey own(o.ObjName);
    int score = 0;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (static_cast<uint16_t>(it.key()->DOrdNo) != o.OrdNo) continue;
        const TListKey names(BlanksToUnderscores(*it));
        if (names == own)
            score += 2;
        else if (!objects.contains(names))
            score -= 2;
    }
    if (o.OBez == UnderscoresToBlanks(o.ObjName)) ++score;
    for (const QString& line : o.Pgm) {
        if (mentions(line, o.ObjName)) {
            ++score;
            break;
        }
    }
    return score;
}

// Of an item read aside as a rival and the one listed under its name, the one `rivalWins` prefers
// stays where it stands in the file (on a tie the listed one); the result is {kept, lost}. When the
// listed one is gone the rival takes its place after `before`, and nothing is decided.
template <typename Handle, typename NameOf, typename RivalWins>
std::optional<std::pair<Handle, Handle>> keepOneOfTwo(TStrList<Handle>& list, const Handle& rival,
                                                      const Handle& before, const QString& key,
                                                      NameOf nameOf, RivalWins rivalWins) {
    const TListKey name(nameOf(*rival));
    int at = -1;
    for (int i = 0; i < list.Count() && at < 0; ++i)
        if (const auto* item = list.Objects(i).Get(); item && TListKey(nameOf(*item)) == name)
            at = i;
    if (at < 0) {
        list.Insert(list.IndexOfObject(before) + 1, key, rival);
        return std::nullopt;
    }
    Handle kept = list.Objects(at);
    Handle lost = rival;
    if (rivalWins(*rival, *kept)) {
        std::swap(kept, lost);
        list.Delete(at);
        const int place = list.IndexOfObject(before);
        list.Insert(before.Alive() && place >= 0 ? place + 1 : at, key, kept);
    }
    return std::pair{kept, lost};
}

constexpr char kModuleRivalKept[] =
    "Zwei Module heißen %1: das aus Zeile %2 (Typ %3, Geräte: %4) passt zum Rest der Datei und "
    "bleibt; das aus Zeile %5 (Typ %6, Geräte: %7) wurde mit seinen Geräten übersprungen.";

// How far the file agrees that `m` is the module of its name: its model fits its type code, its
// count of devices fits the devices read, each device carries the module's type code, and a
// device that names its object carries that object's order number. A damaged name line leaves
// all of these to the module it belonged to.
int moduleAgreement(const TPSModul& m, const QHash<const TDevice*, QString>& named) {
    int score = 0;
    if (const QString model = ModuleModelName(m.MID); !model.isEmpty())
        score += model == m.MTyp ? 1 : -1;
    // A count or type code of 0 is one the file did not give: it says nothing.
    if (m.MAnzDev != 0) score += m.MAnzDev == m.Devices.size() ? 1 : -1;
    for (const PDevice& dh : m.Devices) {
        const TDevice* d = dh.Get();
        if (!d) continue;
        if (m.MID != 0) score += d->DID == m.MID ? 1 : -1;
        const auto it = named.constFind(d);
        if (it == named.cend()) continue;
        const int at = ObjectList.IndexOf(BlanksToUnderscores(*it));
        if (const TPSObj* o = at < 0 ? nullptr : ObjectList.Objects(at).Get();
            o && o->OrdNo == static_cast<uint16_t>(d->DOrdNo))
            score += 2;
    }
    return score;
}

// A fact of an item as its note shows it: a number in decimal, a text as it stands.
template <typename T>
QString factText(const T& fact) {
    if constexpr (std::is_arithmetic_v<T>)
        return QString::number(fact);
    else
        return fact;
}

// A note on two items of one name: `text` takes the name, then the line of the item that stays
// and the two facts `facts` gives of it, then the same of the item lost.
template <typename Item, typename Facts>
QString rivalNote(const char* text, const QString& name, const QHash<const Item*, int>& lines,
                  const Item& kept, const Item& lost, Facts facts) {
    const auto [keptFirst, keptSecond] = facts(kept);
    const auto [lostFirst, lostSecond] = facts(lost);
    return QString::fromUtf8(text).arg(
        name, QString::number(lines.value(&kept)), factText(keptFirst), factText(keptSecond),
        QString::number(lines.value(&lost)), factText(lostFirst), factText(lostSecond));
}

}  // namespace

// Of two devices of one name, the one named as the object it names stays: a device is named
// after its object, and a damaged name line gives a device the name of another.
void ProjectReader::settleRival() {
    TDevice* rival = rival_.Get();
    if (!rival) return;
    TDevice* first = rivalOf_.Get();
    const auto agrees = [this](const TDevice* d) {
        return named_.contains(d) && ListKey(BlanksToUnderscores(named_.value(d))) ==
                                         ListKey(BlanksToUnderscores(d->DNam));
    };
    PDevice loser = rival_;
    if (first && agrees(rival) && !agrees(first)) {
        notes_ << QString::fromUtf8(kRivalKept).arg(rival->DNam, named_.value(first));
        DeviceList.SetObject(DeviceList.IndexOfObject(rivalOf_), rival_);
        if (TPSModul* m = first->ModHandle.Get()) m->Devices.removeAll(rivalOf_);
        if (TPSModul* m = rival->ModHandle.Get()) m->Devices.append(rival_);
        loser = rivalOf_;
    }
    unbound_.remove(loser.Get());
    named_.remove(loser.Get());
    FreeDevice(loser);
    rival_ = PDevice();
    rivalOf_ = PDevice();
}

// Of two objects of one name, the one the rest of the file agrees with stays, where it stands in
// the file; on a tie the first. The other is lost, and told.
void ProjectReader::settleObjects() {
    if (const TPSObj* o = object_.Get(); o && objectKeys_ == 0) bare_.insert(o);
    if (rivalObjects_.isEmpty()) return;
    QSet<TListKey> objects;
    for (const auto& row : std::as_const(ObjectList))
        if (const TPSObj* o = row.item.Get()) objects.insert(TListKey(o->ObjName));
    for (const ReadAside<PPSObj>& r : std::as_const(rivalObjects_)) {
        const TPSObj& rival = *r.item;
        const auto settled = keepOneOfTwo(
            ObjectList, r.item, r.before, r.key, [](const TPSObj& o) { return o.ObjName; },
            [&](const TPSObj& a, const TPSObj& b) {
                return agreement(a, named_, objects, bare_) > agreement(b, named_, objects, bare_);
            });
        if (!settled) continue;
        auto [kept, loser] = *settled;
        objectNotes_ << rivalNote(kObjectRivalKept, rival.ObjName, objectLines_, *kept, *loser,
                                  [](const TPSObj& o) {
                                      return std::pair{o.ObjNr, o.OBez};
                                  });
        FreePSObj(loser);
    }
    rivalObjects_.clear();
}

// Of two modules of one name, the one the file agrees with stays, where it stands in the file;
// on a tie the first. The other is freed with its devices, and told.
void ProjectReader::settleModules() {
    for (const ReadAside<PPSModul>& r : std::as_const(rivalModules_)) {
        const TPSModul& rival = *r.item;
        const auto settled = keepOneOfTwo(
            ModuleList, r.item, r.before, r.key, [](const TPSModul& m) { return m.MName; },
            [&](const TPSModul& a, const TPSModul& b) {
                return moduleAgreement(a, named_) > moduleAgreement(b, named_);
            });
        if (!settled) continue;
        auto [kept, loser] = *settled;
        moduleNotes_ << rivalNote(kModuleRivalKept, rival.MName, moduleLines_, *kept, *loser,
                                  [](const TPSModul& m) {
                                      return std::pair{m.MID, m.Devices.size()};
                                  });
        for (const PDevice& dh : std::as_const(loser->Devices)) {
            if (const int row = DeviceList.IndexOfObject(dh); row >= 0) DeviceList.Delete(row);
            unbound_.remove(dh.Get());
            named_.remove(dh.Get());
            FreeDevice(dh);
        }
        loser.Free();
    }
    rivalModules_.clear();
}

}  // namespace ProjectFileDetail
