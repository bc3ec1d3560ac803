// Two items of one name in a project file, as one damaged byte makes them: of two devices, two
// objects, two modules or two views, the one the rest of the file agrees with stays where it
// stands, the other is freed and told as a note; where nothing tells them apart the note says so.
// The notes are shown by ProjectFileNotes.cpp.
#include <QList>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "model/Catalogue.h"
#include "model/ProjectFileReader.h"

namespace ProjectFileDetail {
namespace {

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
// names the object itself: each agrees a little. A macro that names the object by its display
// name, where no object of the file has that name, says the same as such a device: the name
// line was damaged, and display name and macro still carry the name it had.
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
    const QString former = BlanksToUnderscores(o.OBez);
    const bool formerName =
        !o.OBez.isEmpty() && TListKey(former) != own && !objects.contains(TListKey(former));
    if (o.OBez == UnderscoresToBlanks(o.ObjName)) ++score;
    bool mentionsOwn = false;
    bool mentionsFormer = false;
    for (const QString& line : o.Pgm) {
        mentionsOwn = mentionsOwn || mentions(line, o.ObjName);
        mentionsFormer = mentionsFormer || (formerName && mentions(line, former));
    }
    return score + (mentionsOwn ? 1 : 0) - (mentionsFormer ? 1 : 0);
}

// Of an item read aside as a rival and the one listed under its name, the one `weight` gives more
// stays where it stands in the file (on a tie the listed one). The result is {kept, lost, whether
// the weights told them apart}. When the listed one is gone the rival takes its place after
// `before`, and nothing is decided.
template <typename Handle>
struct Settled {
    Handle kept;
    Handle lost;
    bool told;
};

template <typename Handle, typename NameOf, typename Weight>
std::optional<Settled<Handle>> keepOneOfTwo(TStrList<Handle>& list, const Handle& rival,
                                            const Handle& before, const QString& key,
                                            NameOf nameOf, Weight weight) {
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
    const auto rivalWeight = weight(*rival);
    const auto keptWeight = weight(*kept);
    if (rivalWeight > keptWeight) {
        std::swap(kept, lost);
        list.Delete(at);
        const int place = list.IndexOfObject(before);
        list.Insert(before.Alive() && place >= 0 ? place + 1 : at, key, kept);
    }
    return Settled<Handle>{kept, lost, rivalWeight != keptWeight};
}

// Whether `name` is named after `stem` as the program names a module's channels: the stem itself,
// or the stem with a channel number or a suffix after it ("Bad", "Bad2", "Wetter_Temp"), in any
// case; never a longer word ("Lichterkette" is not named after "Licht").
bool namedAfterStem(const QString& name, const QString& stem) {
    const QString n = BlanksToUnderscores(name);
    const QString s = BlanksToUnderscores(stem);
    if (s.isEmpty() || !n.startsWith(s, Qt::CaseInsensitive)) return false;
    return n.size() == s.size() || !n.at(s.size()).isLetter();
}

// The words of a name or text: its runs of letters ("Licht_Bad2" has "Licht" and "Bad").
QStringList wordsOf(const QString& text) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && text.at(i).isLetter();
        if (letter && start < 0) start = i;
        if (!letter && start >= 0) {
            words << text.mid(start, i - start);
            start = -1;
        }
    }
    return words;
}

// Whether two words are one, or grow from one stem of at least four letters, in any case: a
// user names a module and the channels he gives it from the room or the trade they serve
// ("Bad" and "Licht_Bad", "Heizkreis" and "Heizung").
bool sameStem(QStringView a, QStringView b) {
    constexpr qsizetype kStem = 4;
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    return a.size() >= kStem && b.size() >= kStem &&
           a.first(kStem).compare(b.first(kStem), Qt::CaseInsensitive) == 0;
}

// Whether a text shares a word, or the stem of one, with a module's name.
bool sharesAStem(const QString& text, const QStringList& nameWords) {
    for (const QString& word : wordsOf(text))
        for (const QString& own : nameWords)
            if (sameStem(word, own)) return true;
    return false;
}

// How far the file agrees that `m` is the module of its name; the larger pair is the module the
// name belongs to. A damaged name line changes the name and nothing else: the damaged copy is as
// whole as the sound one, its type, its count and its devices as true to each other, and the
// larger of the two would win on these alone. So what ties the name to the module comes first:
// the program names a module's devices and their objects after the module (a one-channel module,
// its device and its object carry one name), and where the user named them apart he mostly
// named both from one room or trade, which their names, descriptions or places still show.
// Whether a module is whole decides only between two that their names do not tell apart: each of
// its facts that disagrees (its model with its type code, its count with the devices read, a
// device's type code with the module's, a device's order number with the object it names) counts
// against it; facts that agree are as many as the module is large, and count for nothing.
std::pair<int, int> moduleAgreement(const TPSModul& m,
                                    const QHash<const TDevice*, QString>& named) {
    const QStringList nameWords = wordsOf(m.MName);
    int byName = 0;
    int whole = 0;
    if (const QString model = ModuleModelName(m.MID); !model.isEmpty() && model != m.MTyp) --whole;
    // A count or type code of 0 is one the file did not give: it says nothing.
    if (m.MAnzDev != 0 && m.MAnzDev != m.Devices.size()) --whole;
    for (const PDevice& dh : m.Devices) {
        const TDevice* d = dh.Get();
        if (!d) continue;
        if (m.MID != 0 && d->DID != m.MID) --whole;
        if (namedAfterStem(d->DNam, m.MName)) byName += 2;
        const auto it = named.constFind(d);
        const QString object = it == named.cend() ? QString() : *it;
        if (sharesAStem(d->DNam, nameWords) || sharesAStem(object, nameWords) ||
            sharesAStem(d->DBez, nameWords) || sharesAStem(d->DOrt, nameWords))
            ++byName;
        if (it == named.cend()) continue;
        if (namedAfterStem(object, m.MName)) ++byName;
        const int at = ObjectList.IndexOf(BlanksToUnderscores(object));
        if (const TPSObj* o = at < 0 ? nullptr : ObjectList.Objects(at).Get();
            o && o->OrdNo != static_cast<uint16_t>(d->DOrdNo))
            --whole;
    }
    return {byName, whole};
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

// Of two devices of one name, the one the rest of the file agrees with stays: a device is named
// after its object, and its description is made from the same name; a damaged name line gives a
// device the name of another and leaves both of these with the name it had. On a tie the first
// stays, and the lines of the second are told as skipped.
void ProjectReader::settleRival() {
    constexpr char kRivalKept[] =
        "Zwei Geräte heißen %1: das zweite, das wie sein Objekt heißt, bleibt; das erste nennt das "
        "Objekt %2 und wurde übersprungen.";
    constexpr char kRivalDescribed[] =
        "Zwei Geräte heißen %1: das zweite passt zum Rest der Datei und bleibt; das erste, "
        "beschrieben als „%2“, wurde übersprungen.";
    TDevice* rival = rival_.Get();
    if (!rival) return;
    TDevice* first = rivalOf_.Get();
    const auto agrees = [this](const TDevice* d) {
        return named_.contains(d) && ListKey(BlanksToUnderscores(named_.value(d))) ==
                                         ListKey(BlanksToUnderscores(d->DNam));
    };
    // A description that names no device the file holds is the name the device had.
    const auto weight = [&](const TDevice* d) {
        int score = agrees(d) ? 2 : 0;
        const TListKey described(BlanksToUnderscores(d->DBez));
        if (described == TListKey(BlanksToUnderscores(d->DNam)))
            ++score;
        else if (!d->DBez.isEmpty() && !devices_.contains(described))
            --score;
        return score;
    };
    PDevice loser = rival_;
    if (first && weight(rival) > weight(first)) {
        notes_ << (agrees(rival) && !agrees(first)
                       ? QString::fromUtf8(kRivalKept).arg(rival->DNam, named_.value(first))
                       : QString::fromUtf8(kRivalDescribed).arg(rival->DNam, first->DBez));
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
    constexpr char kObjectRivalKept[] =
        "Zwei Objekte heißen %1: das aus Zeile %2 (Nr. %3, „%4“) passt zum Rest der Datei und "
        "bleibt; das aus Zeile %5 (Nr. %6, „%7“) wurde übersprungen.";
    // Where the file says no more for one than for the other, the first stays, and the note says
    // that this is all the choice there was.
    constexpr char kObjectRivalTie[] =
        "Zwei Objekte heißen %1, und nichts in der Datei unterscheidet sie: das erste aus Zeile %2 "
        "(Nr. %3, „%4“) bleibt; das aus Zeile %5 (Nr. %6, „%7“) wurde übersprungen.";
    if (const TPSObj* o = object_.Get(); o && objectKeys_ == 0) bare_.insert(o);
    if (rivalObjects_.isEmpty()) return;
    QSet<TListKey> objects;
    for (const auto& row : std::as_const(ObjectList))
        if (const TPSObj* o = row.item.Get()) objects.insert(TListKey(o->ObjName));
    for (const ReadAside<PPSObj>& r : std::as_const(rivalObjects_)) {
        const TPSObj& rival = *r.item;
        const auto settled = keepOneOfTwo(
            ObjectList, r.item, r.before, r.key, [](const TPSObj& o) { return o.ObjName; },
            [&](const TPSObj& o) { return agreement(o, named_, objects, bare_); });
        if (!settled) continue;
        objectNotes_ << rivalNote(settled->told ? kObjectRivalKept : kObjectRivalTie,
                                  rival.ObjName, objectLines_, *settled->kept, *settled->lost,
                                  [](const TPSObj& o) {
                                      return std::pair{o.ObjNr, o.OBez};
                                  });
        FreePSObj(settled->lost);
    }
    rivalObjects_.clear();
}

// Of two modules of one name, the one the file agrees with stays, where it stands in the file;
// on a tie the first. The other is freed with its devices, and told.
void ProjectReader::settleModules() {
    constexpr char kModuleRivalKept[] =
        "Zwei Module heißen %1: das aus Zeile %2 (Typ %3, Geräte: %4) passt zum Rest der Datei und "
        "bleibt; das aus Zeile %5 (Typ %6, Geräte: %7) wurde mit seinen Geräten übersprungen.";
    constexpr char kModuleRivalTie[] =
        "Zwei Module heißen %1, und nichts in der Datei unterscheidet sie: das erste aus Zeile %2 "
        "(Typ %3, Geräte: %4) bleibt; das aus Zeile %5 (Typ %6, Geräte: %7) wurde mit seinen "
        "Geräten übersprungen.";
    for (const ReadAside<PPSModul>& r : std::as_const(rivalModules_)) {
        const TPSModul& rival = *r.item;
        const auto settled = keepOneOfTwo(
            ModuleList, r.item, r.before, r.key, [](const TPSModul& m) { return m.MName; },
            [&](const TPSModul& m) { return moduleAgreement(m, named_); });
        if (!settled) continue;
        const PPSModul loser = settled->lost;
        moduleNotes_ << rivalNote(settled->told ? kModuleRivalKept : kModuleRivalTie,
                                  rival.MName, moduleLines_, *settled->kept, *loser,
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

namespace {

// Whether a view's picture is named as the view, without folder and extension, in any case.
bool pictureNamedAfter(const QString& picture, const QString& view) {
    const QString file =
        picture.mid(std::max(picture.lastIndexOf(u'/'), picture.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return TListKey(BlanksToUnderscores(dot < 0 ? file : file.left(dot))) ==
           TListKey(BlanksToUnderscores(view));
}

// The view names the placements give, in the order the file first names each.
QList<TListKey> placedViews() {
    QList<TListKey> order;
    QSet<TListKey> seen;
    for (const auto& row : std::as_const(ObjectList)) {
        const TPSObj* o = row.item.Get();
        if (!o) continue;
        for (const TPlan& p : o->Plan) {
            if (p.View.isEmpty()) continue;
            const TListKey view(p.View);
            if (!seen.contains(view)) {
                seen.insert(view);
                order.append(view);
            }
        }
    }
    return order;
}

// Whether views whose lines give the names `lines` (in the order of the lines) stand as the
// placements first name them: every view both name, in one order. A name given twice counts
// where it is given first.
bool standAsPlaced(const QList<TListKey>& lines, const QList<TListKey>& placed) {
    const QSet<TListKey> onPlan(placed.cbegin(), placed.cend());
    QSet<TListKey> seen;
    QList<TListKey> standing;
    for (const TListKey& name : lines)
        if (onPlan.contains(name) && !seen.contains(name)) {
            seen.insert(name);
            standing.append(name);
        }
    QList<TListKey> named;
    for (const TListKey& name : placed)
        if (seen.contains(name)) named.append(name);
    return standing == named;
}

}  // namespace

// Of two views of one name, the one the rest of the file agrees with stays, where its own line
// stands among the views; on a tie the first, and the note says so. A view is mostly named as its
// picture. And a damaged name line leaves the placements on the view it was naming a view the file
// no longer holds: when exactly one such name is left, one of the two was that view, but the
// placements do not say which. Only the order can: objects placed room after room name the views
// first in the order the views stand. So where one reading of the two lines (the first was the
// missing view, or the second was) puts every placed view where the placements first name it and
// the other does not, that reading is taken. Objects placed one floor, then another and back name
// the views in an order of their own, which mostly agrees with neither reading: then nothing tells
// the two apart. (Where it agrees with the wrong one, the file is the very file a house whose views
// stand in that order would give, placed room after room: nothing could tell.)
void ProjectReader::settleViews() {
    constexpr char kViewRivalKept[] =
        "Zwei Ansichten heißen %1: die mit dem Bild „%2“ bleibt; die mit dem Bild „%3“ aus "
        "Zeile %4 wurde übersprungen.";
    constexpr char kViewRivalReplaced[] =
        "Zwei Ansichten heißen %1: die mit dem Bild „%2“ aus Zeile %3 bleibt; die mit dem "
        "Bild „%4“ davor wurde übersprungen.";
    constexpr char kViewRivalTie[] =
        "Zwei Ansichten heißen %1, und nichts in der Datei unterscheidet sie: die erste aus "
        "Zeile %2 (Bild „%3“) bleibt; die aus Zeile %4 (Bild „%5“) wurde übersprungen.";
    if (rivalViews_.isEmpty()) return;
    const QList<TListKey> placed = placedViews();
    QList<TListKey> missing;
    for (const TListKey& view : placed)
        if (!views_.contains(view)) missing.append(view);
    // Every view read, in the order of its line in the file (two views a lost line end joined
    // share one), with its name as read.
    QList<const TViewInfo*> read;
    for (const auto& row : std::as_const(ViewList))
        if (viewLines_.contains(row.item.get())) read.append(row.item.get());
    for (const std::shared_ptr<TViewInfo>& v : std::as_const(rivalViews_)) read.append(v.get());
    std::stable_sort(read.begin(), read.end(), [&](const TViewInfo* a, const TViewInfo* b) {
        return viewLines_.value(a) < viewLines_.value(b);
    });
    // Whether the views stand as placed when `damaged` was named `name` before its damage.
    const auto placedAsRead = [&](const TViewInfo* damaged, const TListKey& name) {
        QList<TListKey> names;
        for (const TViewInfo* v : std::as_const(read))
            names.append(v == damaged ? name : TListKey(v->Name));
        return standAsPlaced(names, placed);
    };
    for (std::shared_ptr<TViewInfo>& second : rivalViews_) {
        const QString name = second->Name;
        const int at = ViewList.IndexOf(name);
        if (at < 0) {
            ViewList.AddObject(name, std::move(second));
            continue;
        }
        const std::shared_ptr<TViewInfo> first = ViewList.Objects(at);
        const auto weight = [&](const TViewInfo& v) {
            int score = pictureNamedAfter(v.Picture, name) ? 2 : 0;
            for (const TListKey& gone : missing)
                if (pictureNamedAfter(v.Picture, gone.Text())) score -= 2;
            return score;
        };
        int firstWeight = weight(*first);
        int secondWeight = weight(*second);
        if (firstWeight == secondWeight && missing.size() == 1) {
            const bool firstWasGone = placedAsRead(first.get(), missing.front());
            const bool secondWasGone = placedAsRead(second.get(), missing.front());
            if (firstWasGone != secondWasGone) (firstWasGone ? firstWeight : secondWeight) -= 1;
        }
        const QString firstLine = QString::number(viewLines_.value(first.get()));
        const QString secondLine = QString::number(viewLines_.value(second.get()));
        if (secondWeight > firstWeight) {
            viewNotes_ << QString::fromUtf8(kViewRivalReplaced)
                              .arg(name, second->Picture, secondLine, first->Picture);
            // The view that stays keeps its own place among the views, not the damaged line's:
            // their order is the view menu's, and the first is shown at start.
            ViewList.Delete(at);
            const int ownLine = viewLines_.value(second.get());
            int to = 0;
            while (to < ViewList.Count() &&
                   viewLines_.value(ViewList.Objects(to).get()) < ownLine)
                ++to;
            ViewList.Insert(to, name, std::move(second));
        } else if (firstWeight > secondWeight) {
            viewNotes_ << QString::fromUtf8(kViewRivalKept)
                              .arg(name, first->Picture, second->Picture, secondLine);
        } else {
            viewNotes_ << QString::fromUtf8(kViewRivalTie)
                              .arg(name, firstLine, first->Picture, secondLine, second->Picture);
        }
    }
    rivalViews_.clear();
}

}  // namespace ProjectFileDetail
