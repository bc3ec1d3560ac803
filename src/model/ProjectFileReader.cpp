// The project file's reader by line kind: tag lines that open a section, key lines read into the
// current object, module, device, view or list, placements, and what a damaged line loses. The
// values of a line are read in ProjectFileValues.h, two items of one name are settled in
// ProjectFileRivals.cpp, the password lines in ProjectFilePasswords.cpp.
#include "model/ProjectFileReader.h"

#include <algorithm>
#include <memory>

#include "model/ProjectFileKeys.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"

namespace ProjectFileDetail {
namespace {

// The most devices a module's list is made ready for before they are read.
constexpr int kDevicesReserved = 64;

struct TagRow {
    const char* tag;
    Section section;
};
// tag            section the following key lines belong to
constexpr TagRow kTags[] = {
    {"@C", Section::None},           {"@InitSt", Section::Views},
    {"@Init", Section::Views},       {"@InitList", Section::Ignored},
    {"@Module", Section::Module},    {"@ModNext", Section::Module},
    {"@Device", Section::Device},    {"@Plan", Section::Plan},
    {"@UsrBMPDefs", Section::Lists}, {"@AnwSimStr", Section::Lists},
    {"@MakroTimes", Section::Lists}, {"@Debug", Section::Lists},
    {"@DebVars", Section::Lists},    {"@ExtTransList", Section::ExtTrans},
};

// An object as CreateObject makes it, but in no list.
PPSObj objectAside(const QString& name) {
    auto item = std::make_unique<TPSObj>();
    TPSObj& obj = *item;
    InitPSObj(obj);
    PPSObj h = PPSObj::Make(std::move(item));
    obj.Handle = h;
    obj.ObjName = BlanksToUnderscores(name);
    obj.OBez = UnderscoresToBlanks(name);
    obj.OArt = kArtStates;
    if (obj.ObjName == "*INIT" || obj.ObjName == "*END") obj.ACode = kACodeStartStop;
    return h;
}

// Whether a view's picture is named as the view, without folder and extension, in any case.
bool namedAfter(const QString& picture, const QString& view) {
    const QString file =
        picture.mid(std::max(picture.lastIndexOf(u'/'), picture.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return TListKey(BlanksToUnderscores(dot < 0 ? file : file.left(dot))) ==
           TListKey(BlanksToUnderscores(view));
}

constexpr char kViewRivalKept[] =
    "Zwei Ansichten heißen %1: die mit dem Bild „%2“ bleibt; die mit dem Bild „%3“ aus Zeile %4 "
    "wurde übersprungen.";
constexpr char kViewRivalReplaced[] =
    "Zwei Ansichten heißen %1: die mit dem Bild „%2“ aus Zeile %3 bleibt; die mit dem Bild „%4“ "
    "davor wurde übersprungen.";

}  // namespace

// Every object brings three tag lines: its start, "@Plan" and "@C". A tag as the writer wrote it
// is read from the line's bytes, and only an object's name becomes a text; any other line, a
// damaged one or one with trailing blanks or Windows letters, is decoded and read as text. No
// row of kTags begins like the tags read first there, so both ways find the same.
bool ProjectReader::tagLine(QByteArrayView raw) {
    settleRival();
    if (raw.startsWith("@Object=") && !hasWindowsLetters(raw)) {
        startDue_ = false;
        lost_ = Lost::Nothing;
        newObject(QString::fromLatin1(raw.sliced(8)));
        section_ = Section::Object;
        return true;
    }
    for (const TagRow& row : kTags)
        if (raw == QByteArrayView(row.tag)) return enterSection(row.section);
    return tagLine(decodeLine(raw));
}

bool ProjectReader::enterSection(Section section) {
    section_ = section;
    // The writer puts "@ExtTransList" only under an object whose transmission flag is set: the
    // tag keeps the flag when its own line was damaged, so that the next save keeps the list.
    if (section == Section::ExtTrans && lost_ == Lost::Nothing)
        if (TPSObj* o = object_.Get()) o->ExtTrans = true;
    // A module's devices, an object's transmission list and its placements belong to the item
    // before them: after a damaged start they are not the current item's either.
    if (section != Section::Device && section != Section::Plan && section != Section::ExtTrans)
        lost_ = Lost::Nothing;
    startDue_ = checksStarts() && (section == Section::Module || section == Section::Device);
    return true;
}

// What a damaged line loses, by where it stands: among a module's devices the rest of the
// current device; among a module's keys only itself (each key is the module's, and a damaged
// "@Device" is told by the device name line after it), or the whole module with its devices when
// it stands for the module's name line; anywhere else the current item.
void ProjectReader::loseAfterDamage() {
    const Lost lost = !checksStarts()               ? Lost::Item
                      : section_ == Section::Device ? Lost::Device
                      : section_ == Section::Module ? (startDue_ ? Lost::Module : Lost::Nothing)
                                                    : Lost::Item;
    if (lost > lost_) lost_ = lost;
    startDue_ = false;
}

bool ProjectReader::tagLine(const QString& raw) {
    const QString tag = TrimRightStr(raw);
    if (tag.startsWith(u"@Object")) {
        // "@Object=" starts an object and a bare "@Object" continues the current one; any other
        // line so begun is a damaged "@Object=", and the keys below it are not the current
        // object's.
        startDue_ = false;
        if (tag.startsWith(u"@Object=")) {
            lost_ = Lost::Nothing;
            newObject(raw.mid(8));
        } else if (tag != u"@Object") {
            lost_ = Lost::Item;
            return false;
        }
        section_ = Section::Object;
        return true;
    }
    if (tag.startsWith(u"@ContObj")) {
        startDue_ = false;
        section_ = Section::Object;
        return true;
    }
    for (const TagRow& row : kTags)
        if (tag == QLatin1StringView(row.tag)) return enterSection(row.section);
    if (tag != u"@E") {
        // A damaged tag ("@ModNexu", "@ModéNext" ...): the keys below it belong to an item
        // that was never started, and read on they would change the one before. Among a
        // module's lines it is one of the module's keys or of a device's, "@Device" or
        // "@ModNext": the keys up to the next device or module are skipped, and those start
        // anew; before a module's name it is that name.
        loseAfterDamage();
        return false;
    }
    sawEnd_ = true;
    return true;
}

TPSObj& ProjectReader::object() {
    TPSObj* o = object_.Get();
    if (!o) throw LineError{LineFault::NoObject};
    return *o;
}

TPSModul& ProjectReader::module() {
    TPSModul* m = module_.Get();
    if (!m) throw LineError{LineFault::NoModule};
    return *m;
}

TDevice& ProjectReader::device() {
    TDevice* d = device_.Get();
    if (!d) throw LineError{LineFault::NoDevice};
    return *d;
}

void ProjectReader::newObject(const QString& name) {
    if (const TPSObj* o = object_.Get(); o && objectKeys_ == 0) bare_.insert(o);
    objectKeys_ = 0;
    if (ObjectNameTaken(BlanksToUnderscores(name))) {
        // One damaged byte can give an object the name of another, before or after it: both
        // are read, and which one stays is decided by the rest of the file.
        const PPSObj before =
            ObjectList.IsEmpty() ? PPSObj() : ObjectList.Objects(ObjectList.Count() - 1);
        rivalObjects_.append({objectAside(name), before, name});
        object_ = rivalObjects_.back().item;
        objectLines_.insert(object_.Get(), lineNo_);
        return;
    }
    object_ = CreateObject(name);
    objectLines_.insert(object_.Get(), lineNo_);
    if (!object_.Alive()) return;
    if (name == sunSetDisplay_) EinstData.SunSetDisplay = true;
    if (name == sunRiseDisplay_) EinstData.SunRiseDisplay = true;
}

bool ProjectReader::keyLine(QByteArrayView line, bool blankLead) {
    // A module's name line starts a module wherever the module section may be: after a damaged
    // "@Module" or "@ModNext", and after any damaged line of the module before.
    if (checksStarts() &&
        (section_ == Section::None || section_ == Section::Module || section_ == Section::Device) &&
        startsWithName(line, "MName")) {
        settleRival();
        section_ = Section::Module;
        lost_ = Lost::Nothing;
        startDue_ = false;
    }
    const bool ofAnItem = section_ == Section::Object || section_ == Section::Module ||
                          section_ == Section::Device || section_ == Section::Plan ||
                          section_ == Section::ExtTrans;
    if (lost_ == Lost::Item && ofAnItem) return false;
    switch (section_) {
        case Section::None:
            // No writer puts key lines here: it is a damaged tag ("@Object=" without its "@")
            // or worse, and a "@Plan" or "@Device" after it would continue the item before.
            lost_ = Lost::Item;
            return false;
        case Section::Ignored:
            return true;  // a section of old files that is read over on purpose
        default:
            break;
    }
    // Placements and transmission entries are free text without a key; the writer's blank in
    // front is all that tells them from a tag that lost its "@" ("XC", "Plan").
    if (!blankLead && checksStarts() &&
        (section_ == Section::Plan || section_ == Section::ExtTrans)) {
        lost_ = Lost::Item;
        return false;
    }
    switch (section_) {
        case Section::Plan:
            placement(line);
            return true;
        case Section::ExtTrans:
            object().ExtTransList.append(decodeLine(line));
            return true;
        default:
            break;
    }
    QByteArrayView name;
    QByteArrayView bytes;
    if (!splitNamed(line, name, bytes)) {
        // Every key of these sections has its "=": this is a damaged line, perhaps a tag whose
        // "@" went ("ModNext"), and the keys after it may not be the current item's. Among a
        // module's lines it may be a device's name line that lost its "=" or a key split by a
        // damaged line end: the next " DNam=" or " MName=" starts anew.
        loseAfterDamage();
        return false;
    }
    switch (section_) {
        case Section::Object:
            return objectKey(name, bytes);
        case Section::Module:
            return moduleKey(name, bytes);
        case Section::Device:
            return deviceKey(name, bytes);
        case Section::Views:
            return viewKey(name, valueText(bytes));
        case Section::Lists:
            return listKey(name, valueText(bytes));
        default:
            return false;
    }
}

bool ProjectReader::viewKey(QByteArrayView name, const QString& value) {
    if (name != "View") return false;
    QStringList store;
    const auto fields = fieldsOf<3>(value, store);
    const QString viewName = fields[0].toString();
    auto view = std::make_shared<TViewInfo>();
    view->Name = viewName;
    view->Picture = fields[1].toString();
    view->PictureInBmpDir = !HasDirectoryPart(view->Picture);
    view->Kind = 0;
    if (!fields[2].isEmpty()) view->Color = colourNumber(fields[2]);
    if (!addedNew(views_, viewName)) {
        // One damaged byte can give a view the name of another. A view is mostly named as its
        // picture: of the two, the one whose picture is named as the view stays, else the first.
        const int at = ViewList.IndexOf(viewName);
        if (at < 0) return true;
        const QString first = ViewList.Objects(at)->Picture;
        if (namedAfter(view->Picture, viewName) && !namedAfter(first, viewName)) {
            viewNotes_ << QString::fromUtf8(kViewRivalReplaced)
                              .arg(viewName, view->Picture, QString::number(lineNo_), first);
            ViewList.SetObject(at, std::move(view));
        } else {
            viewNotes_ << QString::fromUtf8(kViewRivalKept)
                              .arg(viewName, first, view->Picture, QString::number(lineNo_));
        }
        return true;
    }
    ViewList.AddObject(viewName, std::move(view));
    return true;
}

bool ProjectReader::moduleKey(QByteArrayView name, QByteArrayView bytes) {
    if (name == "MName") {
        startDue_ = false;
        const QString value = valueText(bytes);
        module_ = CreateModule();
        module_->MName = value;
        moduleLines_.insert(module_.Get(), lineNo_);
        if (!addedNew(modules_, value)) {
            // One damaged byte can give a module the name of another, before or after it: both
            // are read with their devices, and which one stays is decided by the rest of the file.
            const PPSModul before =
                ModuleList.IsEmpty() ? PPSModul() : ModuleList.Objects(ModuleList.Count() - 1);
            rivalModules_.append({module_, before, value});
            return true;
        }
        ModuleList.AddObject(value, module_);
        return true;
    }
    if (startDue_) {
        // The module's name line is damaged: its keys are not the module's before it.
        lost_ = Lost::Module;
        return false;
    }
    if (lost_ != Lost::Nothing && lost_ != Lost::Device) return false;
    if (name == "DNam" && checksStarts() && module_.Alive()) {
        // A device's name line among the module's keys: "@Device" was damaged.
        section_ = Section::Device;
        return deviceKey(name, bytes);
    }
    if (lost_ == Lost::Device) return false;  // after a damaged key of the module
    const Key<TPSModul>* k = findKey(kModuleKeys, name, lastModuleKey_);
    if (!k) return false;
    readValue(module(), *k, bytes, context_);
    return true;
}

bool ProjectReader::deviceKey(QByteArrayView name, QByteArrayView bytes) {
    // The devices of a module that was never started are lost with it.
    if (lost_ == Lost::Module || lost_ == Lost::Item) return false;
    if (name == "DNam") {
        TPSModul& m = module();
        settleRival();
        lost_ = Lost::Nothing;
        startDue_ = false;
        lastRow_ = 0;
        const QString value = valueText(bytes);
        skippingDevice_ = !addedNew(devices_, value);
        if (skippingDevice_) {
            // Its lines are told as skipped; unless its name agrees with its object and the
            // first one's does not (a damaged name line made the first one take this name).
            if (const int at = DeviceList.IndexOf(value); at >= 0 && checksStarts()) {
                rivalOf_ = DeviceList.Objects(at);
                rival_ = CreateDevice();
                rival_->DNam = value;
                rival_->ModHandle = m.Handle;
            }
            return false;
        }
        device_ = CreateDevice();
        device_->DNam = value;
        device_->ModHandle = m.Handle;
        // The module's count of devices, read before them, sizes its list once; a damaged
        // count only makes the list grow as it goes.
        if (m.Devices.isEmpty() && m.MAnzDev > 0 && m.MAnzDev <= kDevicesReserved)
            m.Devices.reserve(m.MAnzDev);
        m.Devices.append(device_);
        DeviceList.AddObject(value, device_);
        return true;
    }
    const Key<TDevice>* k = findKey(kDeviceKeys, name, lastDeviceKey_);
    if (!k && checksStarts() && findKey(kModuleKeys, name)) {
        // A module's key among the devices: a device's key damaged into one (" DZInfo=" that
        // lost its "D"), as the module's own name line would have started a module. The rest of
        // this device is not to be trusted; the next device starts anew.
        lost_ = Lost::Device;
        return false;
    }
    if (lost_ == Lost::Device) return false;
    if (startDue_) {
        lost_ = Lost::Device;
        return false;
    }
    if (!k) return false;
    if (skippingDevice_) {
        if (TDevice* rival = rival_.Get()) readValue(*rival, *k, bytes, context_);
        return false;
    }
    const qsizetype row = k - std::begin(kDeviceKeys);
    if (checksStarts() && row <= lastRow_) {
        lost_ = Lost::Device;
        return false;
    }
    lastRow_ = row;
    readValue(device(), *k, bytes, context_);
    return true;
}

bool ProjectReader::listKey(QByteArrayView name, const QString& value) {
    for (const ListSection& list : kListSections) {
        if (name == QByteArrayView(list.key)) {
            list.add(value);
            return true;
        }
    }
    return false;
}

// Only the view name of a placement line may need a text of its own, and the views share one.
void ProjectReader::placement(QByteArrayView line) {
    if (hasWindowsLetters(line)) return placement(QStringView(FromAnsi(line)));
    if (const auto fields = splitFromRight<5>(line)) return addPlacement(*fields);
    placement(QStringView(QString::fromLatin1(line)));
}

void ProjectReader::placement(QStringView text) {
    QStringList store;
    addPlacement(fieldsOf<5>(text, store));
}

template <typename View>
void ProjectReader::addPlacement(const std::array<View, 5>& fields) {
    TPSObj& o = object();
    TPlan p;
    // The n-th placement of an object mostly names the view its predecessor's n-th named, and
    // an object mostly has as many placements as its predecessor: its list is made that long at
    // once rather than grown placement by placement.
    const qsizetype at = o.Plan.size();
    if (at == 0) o.Plan.reserve(lastPlans_);
    if (at < recentViews_.size() && sameText(recentViews_[at], fields[0])) {
        p.View = recentViews_[at];
    } else {
        p.View = context_.share(textOf(fields[0]));
        if (at < recentViews_.size())
            recentViews_[at] = p.View;
        else if (at == recentViews_.size())
            recentViews_.append(p.View);
    }
    p.Left = int16OrZero(fields[1]);
    p.Top = int16OrZero(fields[2]);
    p.Width = int16OrZero(fields[3]);
    p.Height = int16OrZero(fields[4]);
    o.Plan.append(std::move(p));
    lastPlans_ = o.Plan.size();
}

bool ProjectReader::objectKey(QByteArrayView name, QByteArrayView value) {
    TPSObj& o = object();
    const Key<TPSObj>* k = findKey(kObjectKeys, name, lastObjectKey_);
    if (!k) return false;
    ++objectKeys_;
    if (k->form == Form::ProgramLines) {
        // An object's macro is mostly as long as its predecessor's, as with the placements.
        QStringList& lines = fieldOf<TPSObj, QStringList>(o, k->field);
        if (lines.isEmpty()) lines.reserve(lastProgram_);
        lines.append(programLine(value));
        lastProgram_ = lines.size();
    } else {
        readValue(o, *k, value, context_);
    }
    return true;
}

}  // namespace ProjectFileDetail
