// The project file: the writer that turns the whole model into scrambled ".SPG" lines, the
// section reader that fills the global lists again, the binding after loading, and the dialogs.
#include "model/ProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <variant>

#include "model/BackgroundRelease.h"
#include "model/Catalogue.h"
#include "model/CatalogueText.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/EditedFields.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/Paths.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectText.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/SystemErrorText.h"
#include "model/Text1252.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"
#include "resources/StringTable.h"

namespace {
using namespace ProjectFormat;

constexpr char kInvalidName[] = "Ungültiger Name";
constexpr char kNotFound[] = "Datei %1 nicht gefunden";
constexpr char kLoadError[] = "Fehler beim Dateiladen in Zeile ";
// What is wrong with the line a load stopped at, shown below it.
constexpr char kNotANumber[] = "Der Wert ist keine ganze Zahl.";
constexpr char kNoObject[] =
    "Die Zeile gehört zu keinem Objekt: davor fehlt ein gültiges \"@Object=\".";
constexpr char kNoModule[] = "Die Zeile gehört zu keinem Modul: davor fehlt \"MName=\".";
constexpr char kNoDevice[] = "Die Zeile gehört zu keinem Gerät: davor fehlt \"DNam=\".";
constexpr char kCutShort[] =
    "Die Datei endet vorzeitig: die Schlusszeile \"@E\" fehlt (Datei unvollständig).";
// Why the new project's name is asked for right after the error box.
constexpr char kNewAfterError[] =
    "Das Projekt konnte nicht geladen werden. Es wird ein neues Projekt begonnen "
    "(Abbrechen behält die bis zum Fehler gelesenen Einträge unter dem Namen NEU).";
constexpr char kMainObjMissing[] = "Main object %1 not found";
constexpr char kSkippedLog[] = "Projektdatei %1: Zeile %2 übersprungen: %3";
constexpr char kSkippedMore[] = "Projektdatei %1: %2 weitere Zeilen übersprungen";
constexpr char kSkippedOne[] =
    "Die Datei %1 enthält eine unbekannte Zeile; sie wurde übersprungen:\rZeile %2: %3";
constexpr char kSkippedMany[] =
    "Die Datei %1 enthält %2 unbekannte Zeilen; sie wurden übersprungen.\r"
    "Die erste ist Zeile %3: %4";
// Order numbers that disagree with the objects the devices name.
constexpr char kOrdNoHead[] =
    "In der Datei %1 passen Ordnungsnummern nicht zu den Geräten, die sie verbinden:";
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
constexpr char kOrdNoFoot[] =
    "Jedes Gerät bleibt bei dem Objekt, das seine Zeile \"DONam=\" nennt, außer dieses hat "
    "sein eigenes Gerät.";
constexpr char kExists[] = "Dieses Projekt existiert schon !\rSoll es überschrieben werden ?";
// A program line beyond the limit, which no editor lets through, comes only from a file written
// by hand: the load names it, and the save that would cut it asks first. The log keeps the trace
// of every cut.
constexpr char kLineCut[] = "Projektdatei: Zeile %1 des Makros %2 auf %3 Zeichen gekürzt";
constexpr char kLongLine[] = "Makro %1: %2";
constexpr char kLongLinesLoaded[] =
    "Die Datei %1 enthält Makrozeilen, die länger sind, als eine Projektdatei sie speichern "
    "kann:";
constexpr char kLongLinesLoadedFoot[] =
    "Bitte kürzen Sie diese Zeilen vor dem nächsten Speichern; sonst werden sie dabei gekürzt.";
constexpr char kLongLinesSaved[] =
    "Diese Makrozeilen sind länger, als eine Projektdatei sie speichern kann:";
constexpr char kLongLinesSavedFoot[] =
    "Beim Speichern werden sie auf %1 Zeichen gekürzt und laufen dann womöglich nicht mehr.\r"
    "Trotzdem speichern? (Nein: die Zeilen bleiben im Programm ganz erhalten, und Sie können "
    "sie kürzen.)";
constexpr char kLongLinesMore[] = "… und %1 weitere";
// A character that Windows-1252 has no byte for ("Ω", an emoji) is written as "?"; the log keeps
// the value as it was.
constexpr char kEncodingChanged[] =
    "Projektdatei %1: Zeichen ohne Entsprechung in Windows-1252 als \"?\" gespeichert: %2";
// The most devices a module's list is made ready for before they are read.
constexpr int kDevicesReserved = 64;
// The messages show this much of a damaged line; the reader itself takes every line whole.
constexpr int kShownLine = 1023;

// The project file dialogs: they open in the data folder, and a proposed name without a folder
// lies there too, not in the folder the program happened to be started from. The overwrite
// question is ours, with the program's own words.
QString fileDialog(bool save, const QString& proposed) {
    TFileRequest request;
    request.save = save;
    request.folder = DataDir;
    // The filter matches the extension in any letter case: users' files are often "haus.spg".
    request.filter = LoadStr(ProjectText::P_ProjectFilter) + " (*.SPG *.spg)";
    request.defaultSuffix = QStringLiteral("SPG");
    if (save && !proposed.isEmpty())
        request.proposed = HasDirectoryPart(proposed) ? proposed : JoinPath(DataDir, proposed);
    return ChooseFile(request);
}

// A final ".SPG" (any case) becomes ".SPB"; any other name gets ".SPB" appended, so a project
// named without extension never gets a backup called just ".SPB".
QString backupName(const QString& file) {
    if (file.endsWith(".SPG", Qt::CaseInsensitive)) return file.left(file.size() - 4) + ".SPB";
    return file + ".SPB";
}

// ---- The keys -------------------------------------------------------------------------------

// One table per item kind names every key of its block, in the order they are written; the
// writer runs down the table, and the reader finds a key line's row in it. What a key means is
// said once, in its row.

// How a key's value is written and read.
enum class Form : uint8_t {
    Name,          // the item's name; its line creates the item (the section does that)
    Text,          // the text as it stands
    SharedText,    // as Text, a text that many items hold alike (a type's texts): kept once
    Char,          // one character; an empty value reads as a blank
    Number,        // a decimal integer, kept in the width of its field
    Unsigned16,    // as Number, the field's 16 bits written without sign
    SetBy1,        // the line "key=1" while set; the value "1" sets it
    ClearedBy0,    // the line "key=0" while clear; the value "0" clears it
    ClearedBy1,    // the line "key=1" while clear; the value "1" clears it
    SetUnless0,    // the line "key=1" while set; "0" clears it, any other value sets it
    Is1,           // the line "key=1" while set; "1" sets it, any other value clears it
    Lines,         // a key line per entry
    ProgramLines,  // a key line per program line, without its marker; read back behind "-"
    TimeTable,     // a key line per entry of the time table, which the first one makes
    ExtTrans,      // while set: "key=1", then "@ExtTransList" and a line per list entry
    MainObject,    // the main object's code name; read as the name that binding resolves
    BoundObject,   // the code name of the device's object; empty when it is bound to nothing
};

// When a number or text key is written.
enum class When : uint8_t {
    Always,
    UnlessDefault,  // not when the value is the column's default
    Positive,       // only a value above 0
    NotNegative,    // only a value of 0 and above
    Never,          // read, never written
    DataWord0,      // for the devices of the modules that keep their first data word
    DataWord1,      // ... and their second
};

// What older files need on reading.
enum class Quirk : uint8_t {
    None,
    OldTenth,        // version 110 stored tenths
    OldDimmerBox,    // version 110: a dimmer's value box becomes the slider
    OldReceiveFlag,  // version 110 without "P": the key carried the receive flag
    OldTypeName,     // type names that earlier versions wrote
};

// A part of an address field: a byte 0 to 3, its count, or its type (the interface).
template <typename Item>
struct AddressPart {
    TDeviceAddress Item::*address;
    int8_t part;
};
constexpr int8_t kAdrCount = -1;
constexpr int8_t kAdrType = -2;

template <typename Item>
using Field = std::variant<QString Item::*, char Item::*, bool Item::*, uint8_t Item::*,
                           int16_t Item::*, uint16_t Item::*, int32_t Item::*, QStringList Item::*,
                           std::optional<QStringList> Item::*, PPSObj Item::*, AddressPart<Item>>;

template <typename Item>
struct Key {
    std::string_view name;
    Field<Item> field;
    Form form;
    When when = When::Always;
    int32_t def = 0;  // the default of When::UnlessDefault
    Quirk quirk = Quirk::None;
};

using O = TPSObj;
using M = TPSModul;
using D = TDevice;

// clang-format off
constexpr Key<O> kObjectKeys[] = {
//   key            field             form               written when          default  quirk
    {"OBez",        &O::OBez,         Form::Text},
    {"OArt",        &O::OArt,         Form::Char},
    {"OTypInfo",    &O::OTypInfo,     Form::SharedText},
    {"OZustInfo",   &O::OZustInfo,    Form::SharedText},
    {"Typ",         &O::Typ,          Form::SharedText,  When::Always,         0,   Quirk::OldTypeName},
    {"StartVal",    &O::StartVal,     Form::Text},
    {"SpCtrl",      &O::SpCtrl,       Form::Text},
    {"OEdtPg",      &O::OEdtPg,       Form::Number},
    {"InternObj",   &O::InternObj,    Form::Number},
    {"ObjIDNr",     &O::ObjIDNr,      Form::Number},
    {"ObjNr",       &O::ObjNr,        Form::Number},
    {"PermTicks",   &O::PermTicks,    Form::Number},
    {"Bestg",       &O::Bestg,        Form::Number},
    {"OSysVars",    &O::OSysVars,     Form::Text},
    {"OMainObj",    &O::OMainObj,     Form::MainObject},
    {"StatQ",       &O::StatQ,        Form::SetBy1},
    {"ExeRec",      &O::ExeRec,       Form::SetBy1},
    {"SndZuw",      &O::SndZuw,       Form::SetBy1},
    {"InputExec",   &O::InputExec,    Form::SetUnless0,  When::Always,         0,   Quirk::OldReceiveFlag},
    {"unused",      &O::Used,         Form::ClearedBy1},
    {"AutoSize",    &O::AutoSize,     Form::ClearedBy0},
    {"Stretch",     &O::Stretch,      Form::SetBy1},
    {"SpezSt",      &O::SpezSt,       Form::SetBy1},
    {"Activ",       &O::Activ,        Form::ClearedBy0},
    {"Visi",        &O::Visi,         Form::ClearedBy0},
    {"Beep",        &O::Beep,         Form::SetBy1},
    {"Hist",        &O::Hist,         Form::SetBy1},
    {"AutoVisu",    &O::AutoVisu,     Form::SetBy1},
    {"GgeFrom",     &O::GgeFrom,      Form::Number,      When::UnlessDefault,  0,   Quirk::OldTenth},
    {"GgeTo",       &O::GgeTo,        Form::Number,      When::UnlessDefault,  100, Quirk::OldTenth},
    {"DimS",        &O::DimS,         Form::Number},
    {"GgeDirRB",    &O::GgeDirRB,     Form::Number},
    {"GgeCol",      &O::GgeCol,       Form::Number,      When::UnlessDefault,  2},
    {"RGBoxI",      &O::RGBoxI,       Form::Number,      When::Always,         0,   Quirk::OldDimmerBox},
    {"WRTBoxI",     &O::WRTBoxI,      Form::Number},
    {"PanelCh",     &O::PanelCh,      Form::Number,      When::Positive},
    {"PanelRo",     &O::PanelRo,      Form::Number,      When::Positive},
    {"HdwTyp",      &O::HdwTyp,       Form::Number,      When::Positive},
    {"OrdNo",       &O::OrdNo,        Form::Number},
    {"ObjTypO",     &O::ObjTypO,      Form::Number,      When::NotNegative},
    {"OBSInpRG",    &O::OBSInpRG,     Form::Number,      When::NotNegative},
    {"PnlViewIdx",  &O::PnlViewIdx,   Form::Number},
    {"ACode",       &O::ACode,        Form::Number},
    {"Extern",      &O::Extern,       Form::Number,      When::Never},
    {"*Pgm",        &O::Pgm,          Form::ProgramLines},
    {"*VarDef",     &O::VarDef,       Form::Lines},
    {"*TimT",       &O::TimT,         Form::TimeTable},
    {"*Noti",       &O::Noti,         Form::Lines},
    {"ExtTrans",    &O::ExtTrans,     Form::ExtTrans},
};

constexpr Key<M> kModuleKeys[] = {
//   key            field                          form
    {"MName",       &M::MName,                     Form::Name},
    {"MTyp",        &M::MTyp,                      Form::Text},
    {"MResNam",     &M::MResNam,                   Form::Text},
    {"MAnzDev",     &M::MAnzDev,                   Form::Unsigned16},
    {"MTabIdx",     &M::MTabIdx,                   Form::Number},
    {"MID",         &M::MID,                       Form::Number},
    {"MIDSTR",      &M::MIDSTR,                    Form::Text},
    {"MMod",        &M::MMod,                      Form::Unsigned16},
    {"MSysT",       &M::MSysT,                     Form::Unsigned16},
    {"MAdr1",       AddressPart<M>{&M::MAdr, 0},   Form::Number},
    {"ZInfo",       &M::ZInfo,                     Form::Number},
    {"SerNo",       &M::SerNo,                     Form::Text},
};

constexpr Key<D> kDeviceKeys[] = {
//   key            field                                  form              written when
    {"DNam",        &D::DNam,                              Form::Name},
    {"DArt",        &D::DArt,                              Form::Number},
    {"DOrdNo",      &D::DOrdNo,                            Form::Unsigned16},
    {"DForm",       &D::DForm,                             Form::Number},
    {"DID",         &D::DID,                               Form::Number},
    {"DTyp",        &D::DTyp,                              Form::Unsigned16},
    {"DBez",        &D::DBez,                              Form::Text},
    {"DOrt",        &D::DOrt,                              Form::Text},
    {"DZInfo",      &D::DZInfo,                            Form::Text},
    {"DONam",       &D::ObjHandle,                         Form::BoundObject},
    {"DAdrT",       &D::DAdrT,                             Form::Number},
    {"DAdrA",       AddressPart<D>{&D::DAdr, kAdrCount},   Form::Number},
    {"DLtg",        AddressPart<D>{&D::DAdr, kAdrType},    Form::Number},
    {"DSndS",       &D::DSndS,                             Form::Is1},
    {"DAdr1",       AddressPart<D>{&D::DAdr, 0},           Form::Number,     When::UnlessDefault},
    {"DAdr2",       AddressPart<D>{&D::DAdr, 1},           Form::Number,     When::UnlessDefault},
    {"DAdr3",       AddressPart<D>{&D::DAdr, 2},           Form::Number,     When::UnlessDefault},
    {"DAdr4",       AddressPart<D>{&D::DAdr, 3},           Form::Number,     When::UnlessDefault},
    {"Data0",       &D::Data0,                             Form::Number,     When::DataWord0},
    {"Data1",       &D::Data1,                             Form::Number,     When::DataWord1},
    {"Data2",       &D::Data2,                             Form::Number,     When::Never},
};
// clang-format on

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// The field of a number row as a number; 0 for a row of another kind.
template <typename Item>
qint64 numberOf(const Item& item, const Field<Item>& field) {
    return std::visit(Overloaded{
                          [&](AddressPart<Item> a) -> qint64 {
                              const TDeviceAddress& adr = item.*a.address;
                              if (a.part == kAdrCount) return adr.Count;
                              if (a.part == kAdrType) return adr.Type;
                              return adr.Bytes[a.part];
                          },
                          [&](auto member) -> qint64 {
                              using V = std::remove_cvref_t<decltype(item.*member)>;
                              if constexpr (std::is_integral_v<V>)
                                  return item.*member;
                              else
                                  return 0;
                          },
                      },
                      field);
}

// Stores a number in the width of the row's field.
template <typename Item>
void setNumber(Item& item, const Field<Item>& field, int n) {
    std::visit(Overloaded{
                   [&](AddressPart<Item> a) {
                       TDeviceAddress& adr = item.*a.address;
                       if (a.part == kAdrCount)
                           adr.Count = n;
                       else if (a.part == kAdrType)
                           adr.Type = n;
                       else
                           adr.Bytes[a.part] = static_cast<uint8_t>(n);
                   },
                   [&](auto member) {
                       using V = std::remove_cvref_t<decltype(item.*member)>;
                       if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>)
                           item.*member = static_cast<V>(n);
                   },
               },
               field);
}

template <typename Item, typename V>
V& fieldOf(Item& item, const Field<Item>& field) {
    return item.*std::get<V Item::*>(field);
}
template <typename Item, typename V>
const V& fieldOf(const Item& item, const Field<Item>& field) {
    return item.*std::get<V Item::*>(field);
}

// The row of a key, or null. Key lines come by the million in a large project: the length
// is compared first.
template <typename Item, size_t N>
const Key<Item>* findKey(const Key<Item> (&keys)[N], QByteArrayView name) {
    for (const Key<Item>& k : keys)
        if (static_cast<qsizetype>(k.name.size()) == name.size() &&
            memcmp(k.name.data(), name.data(), k.name.size()) == 0)
            return &k;
    return nullptr;
}

// The same, searched from the row found last: an item's keys come in the table's order, and a
// key of many lines (the program lines) repeats, so the next line's key is mostly that row or
// the next. Each name stands in its table once, so the row found is the one a search from the
// top would find.
template <typename Item, size_t N>
const Key<Item>* findKey(const Key<Item> (&keys)[N], QByteArrayView name, size_t& last) {
    size_t i = last < N ? last : 0;
    for (size_t n = 0; n < N; ++n) {
        const Key<Item>& k = keys[i];
        if (static_cast<qsizetype>(k.name.size()) == name.size() &&
            memcmp(k.name.data(), name.data(), k.name.size()) == 0) {
            last = i;
            return &k;
        }
        if (++i == N) i = 0;
    }
    return nullptr;
}

template <typename Item, size_t N>
constexpr bool namesOnce(const Key<Item> (&keys)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (keys[i].name == keys[j].name) return false;
    return true;
}
static_assert(namesOnce(kObjectKeys) && namesOnce(kModuleKeys) && namesOnce(kDeviceKeys));

// A module dialog's edit takes every stored field but those it leaves out with a reason.
static_assert(
    EditedFields::matchesKeys<kObjectKeys, EditedFields::kModuleObject,
                              EditedFields::kObjectLeftOut, EditedFields::kObjectUnkeyed>());
static_assert(EditedFields::matchesKeys<kDeviceKeys, EditedFields::kDevice,
                                        EditedFields::kDeviceLeftOut, EditedFields::kAllKeyed>());
static_assert(EditedFields::matchesKeys<kModuleKeys, EditedFields::kModule,
                                        EditedFields::kModuleLeftOut, EditedFields::kAllKeyed>());

// ---- Writing --------------------------------------------------------------------------------

// Lines go straight into one buffer: the text encoded to Windows-1252, then the line transform
// over the bytes just appended. Given a sink, the writer hands it the buffer whenever a chunk
// is full and starts the next chunk in the same memory: a large project is never held whole.
// The buffer is sized ahead and filled through a plain pointer (a line's parts are short, and a
// QByteArray's resize or append for each of them costs more than the bytes): it grows only
// for a line longer than its slack, or, without a sink, as the file grows.
class ProjectWriter {
public:
    using Sink = std::function<bool(QByteArrayView)>;
    explicit ProjectWriter(unsigned char key, Sink sink = {}) : key_(key), sink_(std::move(sink)) {
        out_.resize(kChunk + kSlack);
    }

    void header() {
        const QByteArray head = BuildHeader(key_);
        put(head.constData(), head.size());
        put("\r\n", 2);
    }
    void line(QStringView text) {
        const qsizetype start = used_;
        append(text);
        close(start);
        if (lossy_) noteChanged(text.toString());
    }
    void line(const char* text) { line(QLatin1String(text)); }
    // A tag and its text ("@Object=" and the name), without a text made of the two.
    void line(QLatin1StringView tag, QStringView text) {
        const qsizetype start = used_;
        put(tag.data(), tag.size());
        append(text);
        close(start);
        if (lossy_) noteChanged(QString(tag).append(text));
    }
    void line(QLatin1String text) {
        const qsizetype start = used_;
        put(text.data(), text.size());
        close(start);
    }
    void key(std::string_view name, QStringView value) {
        const qsizetype start = used_;
        keyStart(name);
        append(value);
        close(start);
        if (lossy_)
            noteChanged(QString::fromLatin1(name.data(), name.size()).append(u'=').append(value));
    }
    void key(std::string_view name, qint64 value) {
        const qsizetype start = used_;
        keyStart(name);
        number(value);
        close(start);
    }
    // A placement: " view;left;top;width;height", the view name joined as text.
    void placement(const TPlan& p) {
        const qsizetype start = used_;
        *room(1) = ' ';
        append(p.View);
        for (int32_t n : {p.Left, p.Top, p.Width, p.Height}) {
            *room(1) = ';';
            number(n);
        }
        close(start);
        if (lossy_) noteChanged(p.View);
    }
    QByteArray take() {
        out_.truncate(used_);
        used_ = 0;
        return std::move(out_);
    }
    // The values written with "?" in place of characters Windows-1252 has no byte for, each as
    // "key=value" (a password line by its key only).
    const QStringList& changed() const { return changed_; }
    // Hands the sink what is left; false when the sink refused a chunk.
    bool finish() {
        flush();
        return ok_;
    }

private:
    // `n` bytes at the end of the buffer, to be filled by the caller.
    char* room(qsizetype n) {
        // Past the end the buffer's own growth applies: its room doubles, so a file held whole is
        // moved only a few times.
        if (used_ + n > out_.size()) out_.resize(used_ + n + kSlack);
        char* at = out_.data() + used_;
        used_ += n;
        return at;
    }
    void put(const char* bytes, qsizetype n) { memcpy(room(n), bytes, static_cast<size_t>(n)); }
    void keyStart(std::string_view name) {
        char* to = room(static_cast<qsizetype>(name.size()) + 2);
        to[0] = ' ';
        memcpy(to + 1, name.data(), name.size());
        to[name.size() + 1] = '=';
    }
    void number(qint64 value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        put(digits, end - digits);
    }
    // A line end inside a value would split the line and let the rest be read as a line of its
    // own, so it goes out as a blank. Characters of Latin-1 are their own byte; the rest (the
    // euro sign and its like) are encoded one by one.
    void append(QStringView text) {
        const qsizetype start = used_;
        char* to = room(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u == u'\r' || u == u'\n') {
                to[i] = ' ';
            } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                to[i] = static_cast<char>(u);
            } else {
                used_ = start + i;
                appendEncoded(text.sliced(i));
                return;
            }
        }
    }
    // A character beyond 16 bits is one character of the text: its two halves give one "?".
    void appendEncoded(QStringView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u == u'\r' || u == u'\n') {
                *room(1) = ' ';
            } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                *room(1) = static_cast<char>(u);
            } else {
                const qsizetype n =
                    QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                        ? 2
                        : 1;
                const QString ch = text.sliced(i, n).toString();
                const QByteArray encoded = ToAnsi(ch);
                if (!IsAnsiText(ch)) lossy_ = true;
                put(encoded.constData(), encoded.size());
                i += n - 1;
            }
        }
    }
    void noteChanged(const QString& line) {
        lossy_ = false;
        const qsizetype eq = line.indexOf(u'=');
        changed_ << (line.startsWith(u"@XT") && eq >= 0 ? line.left(eq + 1) + u'…' : line);
    }
    void close(qsizetype start) {
        ScrambleBytes(out_.data() + start, used_ - start, key_);
        put("\r\n", 2);
        if (sink_ && used_ >= kChunk) flush();
    }
    // After a refused chunk the rest is dropped: the file is not written at all.
    void flush() {
        if (sink_ && ok_ && used_ > 0) ok_ = sink_(QByteArrayView(out_.constData(), used_));
        if (sink_) used_ = 0;
    }

    static constexpr qsizetype kChunk = 256 * 1024;
    static constexpr qsizetype kSlack = 4096;
    unsigned char key_;
    Sink sink_;
    bool ok_ = true;
    bool lossy_ = false;  // the line being written lost a character to its encoding
    QStringList changed_;
    QByteArray out_;  // sized ahead; the bytes written so far are the first `used_`
    qsizetype used_ = 0;
};

void writeViews(ProjectWriter& w) {
    w.line("@InitSt");
    for (const auto& row : ViewList) {
        const TViewInfo* v = row.item.get();
        if (!v) continue;
        w.key("View", QString(v->Name + u';' + v->Picture + u';' + QString::number(v->Color)));
    }
}

void writePasswords(ProjectWriter& w) {
    if (!PasswordSlotsSaved()) return;
    for (int slot = 0; slot < kPasswordSlots; ++slot) {
        const QChar letter(u'A' + slot);
        w.line(QStringLiteral("@XTP") + letter + u'=' + EinstData.UserPassword[slot].left(10));
        w.line(QStringLiteral("@XTC") + letter + u'=' + QString::number(EinstData.UserMask[slot]));
    }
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
                        LogEvent(QString::fromUtf8(kLineCut)
                                     .arg(i + 1)
                                     .arg(item.ObjName)
                                     .arg(kMaxProgramLine));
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

// The list sections after the modules, in the order they are written: their tag, their key,
// the rows to write and how a read row is kept.
struct ListSection {
    const char* tag;
    const char* key;
    QStringList (*rows)();
    void (*add)(const QString& value);
};

// clang-format off
constexpr ListSection kListSections[] = {
//   tag             key          rows written                                 row read
    {"@UsrBMPDefs",  "PicDef",    [] {
                                      QStringList texts;
                                      for (const auto& row : PictureDefList)
                                          if (row.item) texts << row.item->Text;
                                      return texts;
                                  },                                           [](const QString& v) {
                                      auto def = std::make_shared<TStrObj>();
                                      def->Text = v;
                                      def->Kind = 2;
                                      PictureDefList.AddObject(GetField(2, v), std::move(def));
                                  }},
    {"@AnwSimStr",   "AnwSim",    [] { return AnwSimList.Keys(); },           [](const QString& v) { AnwSimList.Add(v); }},
    {"@MakroTimes",  "MakroTime", [] { return MakroTimeList.Keys(); },        [](const QString& v) { MakroTimeList.Add(v); }},
    {"@Debug",       "Debug",     [] { return DebugEntries; },                 [](const QString& v) { DebugEntries.append(v); }},
    {"@DebVars",     "DebVars",   [] { return DebVarList.Keys(); },           [](const QString& v) { DebVarList.Add(v); }},
};
// clang-format on

void writeLists(ProjectWriter& w) {
    for (const ListSection& list : kListSections) {
        const QStringList rows = list.rows();
        if (rows.isEmpty()) continue;
        w.line(list.tag);
        for (const QString& r : rows) w.key(list.key, r);
    }
}

// ---- Reading --------------------------------------------------------------------------------

// Windows-1252 differs from Latin-1 only in 80h..9Fh; most lines have none of those and take the
// fast conversion. The bytes are looked at eight at a time: a byte lies in 80h..9Fh when its top
// bit is set and its two bits below are clear.
bool hasWindowsLetters(QByteArrayView bytes) {
    constexpr quint64 kTop = 0x8080808080808080ull;
    constexpr quint64 kNext = 0x6060606060606060ull;
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        memcpy(&w, p, 8);
        if (w & ~((w & kNext) + kNext) & kTop) return true;
    }
    for (; n > 0; ++p, --n) {
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 0x80 && b <= 0x9F) return true;
    }
    return false;
}

QString decodeLine(QByteArrayView bytes) {
    if (hasWindowsLetters(bytes)) return FromAnsi(bytes);
    return QString::fromLatin1(bytes);
}

// A program line as the object keeps it: "-" and the decoded value, in one text.
QString programLine(QByteArrayView value) {
    if (value == ";") return QStringLiteral("-");
    if (hasWindowsLetters(value)) return u'-' + FromAnsi(value);
    // Made at its size and filled: every byte of such a line is its own character.
    QString line(value.size() + 1, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(line.data());
    to[0] = u'-';
    for (qsizetype i = 0; i < value.size(); ++i) to[i + 1] = static_cast<unsigned char>(value[i]);
    return line;
}

// A line that cannot be read; the message names it and says why.
struct LineError {
    const char* reason;
};

enum class Section { None, Views, Ignored, Module, Device, Plan, Lists, Object, ExtTrans };

// "name=value" as the named-value rule reads it: leading blanks and control characters before
// the name do not count, a blank before "=" does; the value loses trailing blanks and control
// characters, and a value of exactly ";" is empty. One split for all keys of a section.
// The split is made on the line's bytes, which stand one for one for its characters, so that a
// key line costs one text: its value.
bool splitNamed(QByteArrayView line, QByteArrayView& name, QByteArrayView& value) {
    const auto* at = static_cast<const char*>(memchr(line.data(), '=', line.size()));
    if (!at) return false;
    const qsizetype eq = at - line.data();
    const auto code = [&](qsizetype i) { return static_cast<unsigned char>(line[i]); };
    qsizetype start = 0;
    while (start < eq && code(start) <= 32) ++start;
    name = line.sliced(start, eq - start);
    qsizetype end = line.size();
    while (end > eq + 1 && code(end - 1) <= 32) --end;
    value = line.sliced(eq + 1, end - eq - 1);
    return true;
}

// The ASCII characters, each a text of one that needs no memory of its own.
constexpr auto kAsciiChars = [] {
    std::array<char16_t, 128> chars{};
    for (size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char16_t>(i);
    return chars;
}();

// The value of a key line as splitNamed cut it. Most flags and letters are a single ASCII
// character ("1", "0", "Z"): their text points into kAsciiChars instead of being allocated.
QString valueText(QByteArrayView value) {
    if (value == ";") return QString();
    if (value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80)
        return QString::fromRawData(
            reinterpret_cast<const QChar*>(&kAsciiChars[static_cast<unsigned char>(value[0])]), 1);
    return decodeLine(value);
}

int toInt(const QString& value) {
    int n = 0;
    if (!TryStrToInt(value, n)) throw LineError{kNotANumber};
    return n;
}
// The value of bytes that are plain decimal digits, perhaps after "-", as the number rule reads
// them; nothing for any other form (blanks, "+", hexadecimal, more than nine digits), which the
// caller reads as text. Nearly every number in a file has this form.
std::optional<int> plainDecimal(QByteArrayView bytes) {
    const qsizetype sign = !bytes.isEmpty() && bytes[0] == '-' ? 1 : 0;
    const qsizetype digits = bytes.size() - sign;
    if (digits < 1 || digits > 9) return std::nullopt;
    int n = 0;
    for (qsizetype i = sign; i < bytes.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(bytes[i]) - unsigned{'0'};
        if (digit > 9) return std::nullopt;
        n = n * 10 + static_cast<int>(digit);
    }
    return sign ? -n : n;
}

// The same from a key line's value as splitNamed cut it.
int toInt(QByteArrayView value) {
    if (const auto n = plainDecimal(value)) return *n;
    return toInt(valueText(value));
}

// A view colour: the value of the leading digits, with the sign the writer gives the system
// colours (negative numbers); 0 without any digits.
int32_t colourNumber(QStringView text) {
    const bool negative = text.startsWith(u'-');
    quint32 n = 0;
    for (QChar c : text.mid(negative ? 1 : 0)) {
        if (c < u'0' || c > u'9') break;
        n = n * 10 + static_cast<quint32>(c.unicode() - u'0');
    }
    return static_cast<int32_t>(negative ? 0u - n : n);
}

// A line of free text followed by `tail` more fields ("name;picture;colour", "view;left;top;
// width;height"). The fields are counted from the right, so the first one holds whatever the
// user typed, ";" and an unpaired quote included, exactly as the writer put it there. Empty
// when the line has fewer separators; the caller then reads it field by field. The line is a
// text, or the bytes of a line without Windows letters, where each byte is its character.
template <int N, typename View>
std::optional<std::array<View, N>> splitFromRight(View line) {
    std::array<View, N> fields;
    qsizetype end = line.size();
    for (int i = N - 1; i > 0; --i) {
        qsizetype sep = end - 1;
        while (sep >= 0 && line[sep] != u';') --sep;
        if (sep < 0) return std::nullopt;
        fields[i] = line.sliced(sep + 1, end - sep - 1);
        end = sep;
    }
    fields[0] = line.first(end);
    return fields;
}

// The fields as splitFromRight gives them, or else field by field, quotes honoured. The views
// point into `line` or into `store`.
template <int N>
std::array<QStringView, N> fieldsOf(QStringView line, QStringList& store) {
    if (auto fields = splitFromRight<N>(line)) return *fields;
    std::array<QStringView, N> fields;
    const QString whole = line.toString();
    for (int n = 1; n <= N; ++n) store << GetField(n, whole);
    for (int n = 0; n < N; ++n) fields[n] = store.at(n);
    return fields;
}

// A placement value: a 16-bit number, 0 for anything that is not one.
int16_t int16OrZero(QStringView text) {
    int n = 0;
    if (!TryStrToInt(text, n) || n < INT16_MIN || n > INT16_MAX) return 0;
    return static_cast<int16_t>(n);
}
// The same from the bytes of a line without Windows letters.
int16_t int16OrZero(QByteArrayView bytes) {
    // A placement's fields are a few plain digits nearly always.
    if (!bytes.isEmpty() && bytes.size() <= 4) {
        int n = 0;
        qsizetype i = 0;
        for (; i < bytes.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(bytes[i]) - unsigned{'0'};
            if (digit > 9) break;
            n = n * 10 + static_cast<int>(digit);
        }
        if (i == bytes.size()) return static_cast<int16_t>(n);
    }
    const auto n = plainDecimal(bytes);
    if (!n) return int16OrZero(QStringView(QString::fromLatin1(bytes)));
    return *n < INT16_MIN || *n > INT16_MAX ? 0 : static_cast<int16_t>(*n);
}

// A view name read from a placement line, as text or as the bytes of a line without Windows
// letters.
bool sameText(const QString& text, QStringView read) {
    return text == read;
}
bool sameText(const QString& text, QByteArrayView read) {
    return text == QLatin1StringView(read.data(), read.size());
}
QString textOf(QStringView read) {
    return read.toString();
}
QString textOf(QByteArrayView read) {
    return QString::fromLatin1(read);
}

// The current name of a type name that earlier versions wrote; nothing for any other name.
std::optional<QString> renamedType(QStringView typ) {
    if (typ == u"Raumregler") return LoadStr(ProjectText::P_RoomController);
    if (typ == u"KWDFSensor") return QStringLiteral("Feuchtesensor");
    if (typ == u"KWDTSensor") return QStringLiteral("TempSensor");
    return std::nullopt;
}

// What reading a row needs beyond the item: the file's version, the devices saved as bound to
// nothing, and the texts read so far that items share.
struct ReadContext {
    const Header& header;
    QSet<const TDevice*>& unbound;
    QHash<const TDevice*, QString>& named;  // the object each bound device names
    QMultiHash<size_t, QString> shared;
    QString scratch;  // the last value decoded by `decoded`, its room kept from line to line

    // A key line's value as text, decoded into `scratch`: valid up to the next call.
    QStringView decoded(QByteArrayView value) {
        if (value == ";") return {};
        if (hasWindowsLetters(value)) {
            scratch = FromAnsi(value);
        } else {
            scratch.resize(value.size());
            char16_t* to = reinterpret_cast<char16_t*>(scratch.data());
            for (qsizetype i = 0; i < value.size(); ++i)
                to[i] = static_cast<unsigned char>(value[i]);
        }
        return scratch;
    }

    // The text as read before, when it was: one copy for all the items that hold it.
    QString share(QStringView text, const QString* whole = nullptr) {
        const size_t hash = qHash(text);
        for (auto it = shared.constFind(hash); it != shared.cend() && it.key() == hash; ++it)
            if (*it == text) return *it;
        const QString copy = whole ? *whole : text.toString();
        shared.insert(hash, copy);
        return copy;
    }
    QString share(const QString& text) { return share(QStringView(text), &text); }
};

// Stores a number key's value, as its row says.
template <typename Item>
void readNumber(Item& item, const Key<Item>& k, int n, const ReadContext& c) {
    const bool old = c.header.version == 110;
    if (k.quirk == Quirk::OldTenth && old) n /= 10;
    if constexpr (std::is_same_v<Item, TPSObj>) {
        if (k.quirk == Quirk::OldDimmerBox && old && item.Typ == LoadStr(ProjectText::P_Dimmer))
            n = 2;
    }
    setNumber(item, k.field, n);
}

// Reads one key line's value into the item, as its row says.
template <typename Item>
void readKey(Item& item, const Key<Item>& k, const QString& value, ReadContext& c) {
    const bool old = c.header.version == 110;
    const auto flag = [&]() -> bool& { return fieldOf<Item, bool>(item, k.field); };
    switch (k.form) {
        case Form::Name:  // the section made the item
            return;
        case Form::Text:
            fieldOf<Item, QString>(item, k.field) = value;
            return;
        case Form::SharedText: {
            const auto renamed = k.quirk == Quirk::OldTypeName ? renamedType(value) : std::nullopt;
            fieldOf<Item, QString>(item, k.field) = c.share(renamed ? *renamed : value);
            return;
        }
        case Form::Char: {
            const char16_t first = value.isEmpty() ? u' ' : value.at(0).unicode();
            fieldOf<Item, char>(item, k.field) =
                first < 0x80 ? static_cast<char>(first)
                             : static_cast<char>(ToAnsi(value.left(1)).at(0));
            return;
        }
        case Form::Number:
        case Form::Unsigned16:
            readNumber(item, k, toInt(value), c);
            return;
        case Form::SetBy1:
        case Form::ExtTrans:
            flag() = flag() || value == u"1";
            return;
        case Form::ClearedBy0:
            flag() = flag() && value != u"0";
            return;
        case Form::ClearedBy1:
            flag() = flag() && value != u"1";
            return;
        case Form::SetUnless0:
            if constexpr (std::is_same_v<Item, TPSObj>) {
                if (k.quirk == Quirk::OldReceiveFlag && old && !c.header.endsInP) {
                    item.ExeRec = value != u"0";
                    return;
                }
            }
            flag() = value != u"0";
            return;
        case Form::Is1:
            flag() = value == u"1";
            return;
        case Form::Lines:
            fieldOf<Item, QStringList>(item, k.field).append(value);
            return;
        case Form::ProgramLines:
            fieldOf<Item, QStringList>(item, k.field).append(u'-' + value);
            return;
        case Form::TimeTable: {
            auto& table = fieldOf<Item, std::optional<QStringList>>(item, k.field);
            if (!table) table.emplace();
            table->append(value);
            return;
        }
        case Form::MainObject:
            fieldOf<Item, QString>(item, k.field) = value;  // bound after the last line
            return;
        case Form::BoundObject:
            // The device keeps its own name: the object's name only says what the device was
            // bound to, and an empty one that it was bound to nothing. Taking it as the name
            // would give every unbound channel the same empty name, and the next load would
            // fold them into one.
            if constexpr (std::is_same_v<Item, TDevice>) {
                if (value.isEmpty()) {
                    c.unbound.insert(&item);
                    c.named.remove(&item);
                } else {
                    c.unbound.remove(&item);
                    c.named.insert(&item, value);
                }
            }
            return;
    }
}

// Adds the name to the names of a list; false when the list has it already, in any case.
bool addedNew(QSet<TListKey>& names, const QString& name) {
    const qsizetype before = names.size();
    names.insert(TListKey(name));
    return names.size() != before;
}

// A key line's value as its row reads it, kept as bytes until the key is known: a number is
// read from them without a text, and a shared text is looked up by its decoded value, so that
// only a text not read before is copied.
template <typename Item>
void readValue(Item& item, const Key<Item>& k, QByteArrayView value, ReadContext& c) {
    if (k.form == Form::Number || k.form == Form::Unsigned16) {
        readNumber(item, k, toInt(value), c);
    } else if (k.form == Form::SharedText) {
        const QStringView text = c.decoded(value);
        const auto renamed = k.quirk == Quirk::OldTypeName ? renamedType(text) : std::nullopt;
        fieldOf<Item, QString>(item, k.field) = renamed ? c.share(*renamed) : c.share(text);
    } else {
        readKey(item, k, valueText(value), c);
    }
}

// Whether a key line (without its first character) is the line of the key `key`, as splitNamed
// reads it: leading blanks and control characters do not count. Asked of every line of the
// module section: it looks at the line's first bytes only.
bool startsWithName(QByteArrayView line, QByteArrayView key) {
    qsizetype start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
    const QByteArrayView rest = line.sliced(start);
    return rest.startsWith(key) && rest.size() > key.size() && rest[key.size()] == '=';
}

class ProjectReader {
public:
    ~ProjectReader() {
        // A load that stopped before deciding.
        if (rival_.Alive()) FreeDevice(rival_);
        for (const ReadAside<PPSObj>& r : std::as_const(rivalObjects_)) FreePSObj(r.item);
        for (const ReadAside<PPSModul>& r : std::as_const(rivalModules_)) r.item.Free();
    }
    ProjectReader(const ProjectReader&) = delete;
    ProjectReader& operator=(const ProjectReader&) = delete;
    explicit ProjectReader(const Header& header) : header_(header) {
        for (const auto& row : std::as_const(ModuleList)) modules_.insert(TListKey(row.key));
        for (const auto& row : std::as_const(DeviceList)) devices_.insert(TListKey(row.key));
        for (const auto& row : std::as_const(ViewList)) views_.insert(TListKey(row.key));
    }

    // Each handles one line and says whether the line meant anything here; a line that did not
    // (an unknown tag or key, a key line outside any section) is skipped as the format wants,
    // and the caller reports it.
    bool tagLine(QByteArrayView raw);
    // `blankLead`: the line's dropped first character was the writer's blank.
    bool keyLine(QByteArrayView line, bool blankLead = true);
    // The password lines (see readPasswordBlock); true when `whole`, the line with its first
    // character, is one and has been read.
    bool passwordLine(QByteArrayView whole, int lineNo);
    // Reads what is left of the password block at the end of the file.
    void finishPasswords();
    // Ends what the last line left open: a device read aside, the password block.
    void finish() {
        settleRival();
        settleModules();
        settleObjects();
        finishPasswords();
    }
    // Devices of one name decided between, each as a line for the user.
    const QStringList& notes() const { return notes_; }
    // The same for objects and views.
    const QStringList& objectNotes() const { return objectNotes_; }
    const QStringList& moduleNotes() const { return moduleNotes_; }
    const QStringList& viewNotes() const { return viewNotes_; }
    // The number of the line to be read next, for the messages.
    void atLine(int lineNo) { lineNo_ = lineNo; }
    // The damaged password lines, each as a line for the user.
    const QStringList& passwordNotes() const { return passwordNotes_; }
    bool sawEnd() const { return sawEnd_; }
    // Devices whose "DONam" was empty: not bound to any object when the file was saved.
    const QSet<const TDevice*>& unboundDevices() const { return unbound_; }
    // The object name each bound device's "DONam" gave.
    const QHash<const TDevice*, QString>& namedObjects() const { return named_; }

private:
    TPSObj& object() {
        TPSObj* o = object_.Get();
        if (!o) throw LineError{kNoObject};
        return *o;
    }
    TPSModul& module() {
        TPSModul* m = module_.Get();
        if (!m) throw LineError{kNoModule};
        return *m;
    }
    TDevice& device() {
        TDevice* d = device_.Get();
        if (!d) throw LineError{kNoDevice};
        return *d;
    }
    bool viewKey(QByteArrayView name, const QString& value);
    bool moduleKey(QByteArrayView name, QByteArrayView value);
    bool deviceKey(QByteArrayView name, QByteArrayView value);
    bool listKey(QByteArrayView name, const QString& value);
    bool objectKey(QByteArrayView name, QByteArrayView value);
    void placement(QByteArrayView line);
    void placement(QStringView text);
    template <typename View>
    void addPlacement(const std::array<View, 5>& fields);
    void newObject(const QString& name);
    bool tagLine(const QString& raw);
    bool enterSection(Section section);
    void loseAfterDamage();
    void settleRival();
    void settleObjects();
    void settleModules();
    struct StoredPasswordLine {
        int lineNo;
        QByteArray bytes;
    };
    void readPasswordBlock();
    void readPasswordByKey(const StoredPasswordLine& line);
    void readPasswordValue(const StoredPasswordLine& line, int index, qsizetype valueAt,
                           bool damaged);
    // Files of the old version are read as they come; a file of this version is the writer's,
    // whose order tells a damaged start line.
    bool checksStarts() const { return header_.version != 110; }

    Header header_;
    QSet<TListKey> modules_;  // names in ModuleList, DeviceList and ViewList
    QSet<TListKey> devices_;
    QSet<TListKey> views_;
    QSet<const TDevice*> unbound_;
    QHash<const TDevice*, QString> named_;
    ReadContext context_{header_, unbound_, named_, {}, {}};
    QStringList recentViews_;    // shared view names by place in the last objects' lists
    qsizetype lastPlans_ = 0;    // the placements of the object read last
    qsizetype lastProgram_ = 0;  // the program lines of the object read last
    // Where the next key search in each table begins: at the row found last.
    size_t lastObjectKey_ = 0;
    size_t lastModuleKey_ = 0;
    size_t lastDeviceKey_ = 0;
    Section section_ = Section::None;
    PPSObj object_;
    PPSModul module_;
    PDevice device_;
    bool skippingDevice_ = false;  // the same for the current device
    // A second device of a name is read aside, and the one whose name agrees with the object it
    // names stays (see settleRival); the first is listed, the second is not.
    PDevice rival_;
    PDevice rivalOf_;
    QStringList notes_;
    // An item of a name already listed, read aside off its list and decided between later.
    template <typename Handle>
    struct ReadAside {
        Handle item;
        Handle before;  // the item listed last when it was read: it stands after that one
        QString key;    // its name as its line gives it
    };
    // A second object of a name, decided between once the devices that name their objects are
    // read (see settleObjects).
    QList<ReadAside<PPSObj>> rivalObjects_;
    QStringList objectNotes_;
    // A second module of a name, read aside with its devices and decided between once the file
    // is read (see settleModules).
    QList<ReadAside<PPSModul>> rivalModules_;
    QHash<const TPSModul*, int> moduleLines_;  // where each module's name line stands
    QStringList moduleNotes_;
    QStringList viewNotes_;
    int lineNo_ = 0;
    QHash<const TPSObj*, int> objectLines_;  // where each object's name line stands
    int objectKeys_ = 0;                     // the key lines read into the current object
    QSet<const TPSObj*> bare_;               // objects under whose name line no key stood
    // After a damaged line: the current object, module or device is not the one the following
    // key lines belong to, so they are skipped up to the next start, and one damaged line loses
    // at most its own item. A lost device ends at the next " DNam=" of its module; a lost module
    // (its name line damaged) at the next " MName=" or "@ModNext"; a lost object or any other
    // item at the next tag that starts anew. " MName=" starts a module from any lost state.
    enum class Lost : uint8_t { Nothing, Device, Module, Item };
    Lost lost_ = Lost::Nothing;
    // The writer starts every module and device with its name line, right after "@Module",
    // "@ModNext" and "@Device" or after the last key of the device before it, and writes the
    // keys of an item in the order of its table, each once. So the first key line after those
    // tags must be the name line, and a key that goes back in the table is the next device's:
    // its name line was damaged or lost.
    bool startDue_ = false;
    qsizetype lastRow_ = -1;  // the table row of the last key read into the current device
    bool sawEnd_ = false;
    // The password lines right after the views, gathered until the block ends.
    QList<StoredPasswordLine> passwordBlock_;
    bool passwordBlockOpen_ = true;
    QStringList passwordNotes_;
    // The names of the objects that show the sun's times, looked for in every object's name.
    const QString sunSetDisplay_ = LoadStr(ProjectText::P_SunSetDisplay);
    const QString sunRiseDisplay_ = LoadStr(ProjectText::P_SunRiseDisplay);
};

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

constexpr char kRivalsHead[] = "In der Datei %1 tragen Geräte denselben Namen:";
constexpr char kRivalsFoot[] = "Bitte prüfen Sie diese Geräte vor dem nächsten Speichern.";
constexpr char kRivalKept[] =
    "Zwei Geräte heißen %1: das zweite, das wie sein Objekt heißt, bleibt; das erste nennt das "
    "Objekt %2 und wurde übersprungen.";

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

constexpr char kObjectRivalsHead[] = "In der Datei %1 tragen Objekte denselben Namen:";
constexpr char kObjectRivalsFoot[] = "Bitte prüfen Sie diese Objekte vor dem nächsten Speichern.";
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
        objectNotes_ << QString::fromUtf8(kObjectRivalKept)
                            .arg(rival.ObjName)
                            .arg(objectLines_.value(kept.Get()))
                            .arg(kept->ObjNr)
                            .arg(kept->OBez)
                            .arg(objectLines_.value(loser.Get()))
                            .arg(loser->ObjNr)
                            .arg(loser->OBez);
        FreePSObj(loser);
    }
    rivalObjects_.clear();
}

constexpr char kModuleRivalsHead[] = "In der Datei %1 tragen Module denselben Namen:";
constexpr char kModuleRivalsFoot[] = "Bitte prüfen Sie diese Module vor dem nächsten Speichern.";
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
        moduleNotes_ << QString::fromUtf8(kModuleRivalKept)
                            .arg(rival.MName)
                            .arg(moduleLines_.value(kept.Get()))
                            .arg(kept->MID)
                            .arg(kept->Devices.size())
                            .arg(moduleLines_.value(loser.Get()))
                            .arg(loser->MID)
                            .arg(loser->Devices.size());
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

// ---- Password lines

// The writer puts the four slots right after the views, as eight lines in a fixed order:
// "@XTPA=", "@XTCA=", "@XTPB=" ... (password, then mask, of each slot). A line's place in that
// block names its slot and kind, so a line whose key one damaged byte changed ("@XTPX=",
// "@XTPB=" in slot A's place, "#XTPA=") is still read where it belongs: the protection that can
// be read stays, and the next save does not lose it.
constexpr int kPasswordLines = 2 * kPasswordSlots;

QByteArray passwordKey(int index) {
    return QByteArray("@XT") + (index % 2 ? 'C' : 'P') + static_cast<char>('A' + index / 2) + '=';
}

// The place in the block that a well-formed password line names; -1 for any other line.
int passwordIndexOf(QByteArrayView line) {
    for (int i = 0; i < kPasswordLines; ++i)
        if (line.startsWith(passwordKey(i))) return i;
    return -1;
}

// Whether `line` begins with `key` but for at most one byte.
bool nearlyStartsWith(QByteArrayView line, QByteArrayView key) {
    if (line.size() < key.size()) return false;
    int differ = 0;
    for (qsizetype i = 0; i < key.size(); ++i) differ += line[i] != key[i];
    return differ <= 1;
}

// Where the value of a line that stands for `key` begins: the key with one byte changed, or
// without its "@" (a damaged byte that became a line end split it off). Nothing for a line that
// does not stand for the key.
std::optional<qsizetype> valueStart(QByteArrayView line, QByteArrayView key) {
    if (nearlyStartsWith(line, key)) return key.size();
    if (!line.startsWith('@') && line.startsWith(key.sliced(1))) return key.size() - 1;
    return std::nullopt;
}

bool resemblesPasswordLine(QByteArrayView line) {
    if (line.startsWith("@XT")) return true;
    for (int i = 0; i < kPasswordLines; ++i)
        if (valueStart(line, passwordKey(i))) return true;
    return false;
}

// A password line as the messages show it: its key, never the password.
QString shownPasswordLine(QByteArrayView line) {
    return decodeLine(line.first(std::min<qsizetype>(line.size(), 6))) + u'…';
}

constexpr char kPasswordRead[] = "Zeile %1 (%2) wurde als %3 von „%4“ gelesen.";
constexpr char kPasswordWord[] = "Kennwort";
constexpr char kMaskWord[] = "Sperre";
constexpr char kMaskUnreadable[] =
    "Zeile %1 (%2): die Sperre von „%3“ ist unlesbar; sie sperrt nun alles.";
constexpr char kPasswordUnreadable[] = "Zeile %1 (%2) ist unlesbar und wurde übersprungen.";
constexpr char kPasswordHead[] = "In der Datei %1 sind Kennwortzeilen beschädigt:";
constexpr char kPasswordFoot[] =
    "Der Kennwortschutz bleibt, soweit er lesbar ist; gespeichert wird er wie gelesen.";

bool ProjectReader::passwordLine(QByteArrayView whole, int lineNo) {
    if (passwordBlockOpen_) {
        // Before the block come "@InitSt" and the views; a block of eight, or any other tag,
        // ends it.
        if (passwordBlock_.size() < kPasswordLines && resemblesPasswordLine(whole)) {
            passwordBlock_.append({lineNo, whole.toByteArray()});
            return true;
        }
        if (passwordBlock_.size() < kPasswordLines &&
            (!whole.startsWith('@') || whole.startsWith("@Init")))
            return false;
        finishPasswords();
    }
    if (!whole.startsWith("@XT")) return false;
    readPasswordByKey({lineNo, whole.toByteArray()});
    return true;
}

void ProjectReader::finishPasswords() {
    if (!passwordBlockOpen_) return;
    passwordBlockOpen_ = false;
    readPasswordBlock();
}

// The block as the writer writes it, eight lines of which at most one is not where its key says
// (damaged), is read by place. Any other block (lines lost or doubled, a file of the old version,
// one written by hand) is read line by line by each line's own key.
void ProjectReader::readPasswordBlock() {
    int misplaced = 0;
    for (int i = 0; i < passwordBlock_.size(); ++i)
        misplaced += passwordIndexOf(passwordBlock_[i].bytes) != i;
    if (checksStarts() && passwordBlock_.size() == kPasswordLines && misplaced <= 1) {
        for (int i = 0; i < kPasswordLines; ++i) {
            const StoredPasswordLine& line = passwordBlock_[i];
            if (const auto at = valueStart(line.bytes, passwordKey(i)))
                readPasswordValue(line, i, *at, passwordIndexOf(line.bytes) != i);
            else
                passwordNotes_ << QString::fromUtf8(kPasswordUnreadable)
                                      .arg(line.lineNo)
                                      .arg(shownPasswordLine(line.bytes));
        }
    } else {
        for (const StoredPasswordLine& line : std::as_const(passwordBlock_))
            readPasswordByKey(line);
    }
    passwordBlock_.clear();
}

void ProjectReader::readPasswordByKey(const StoredPasswordLine& line) {
    const int index = passwordIndexOf(line.bytes);
    if (index >= 0) return readPasswordValue(line, index, 6, false);
    // Files of the old version take any other "@XT" line with a slot's letter as its mask.
    const QByteArrayView bytes(line.bytes);
    const qsizetype eq = bytes.indexOf('=');
    if (header_.version == 110 && bytes.startsWith("@XT") && bytes.size() > 4 && eq >= 0) {
        const int slot = static_cast<unsigned char>(bytes[4]) - 'A';
        const bool isPassword = bytes[3] == 'P';
        if (slot >= 0 && slot < kPasswordSlots)
            return readPasswordValue(line, 2 * slot + (isPassword ? 0 : 1), eq + 1, false);
    }
    passwordNotes_ << QString::fromUtf8(kPasswordUnreadable)
                          .arg(line.lineNo)
                          .arg(shownPasswordLine(line.bytes));
}

// The value of password line `index` (slot index / 2, a mask when odd) from `valueAt` on; a mask
// that cannot be read counts as set, so that a damaged line never opens what was locked.
void ProjectReader::readPasswordValue(const StoredPasswordLine& line, int index, qsizetype valueAt,
                                      bool damaged) {
    const int slot = index / 2;
    QByteArrayView value = QByteArrayView(line.bytes).sliced(std::min(valueAt, line.bytes.size()));
    const QString shown = shownPasswordLine(line.bytes);
    if (index % 2 == 0) {
        QString text = decodeLine(value.first(std::min<qsizetype>(value.size(), 255)));
        if (header_.version == 110) text = FromAnsi(UnscrambleOldPassword(ToAnsi(text)));
        EinstData.UserPassword[slot] = text.left(kPasswordLength);
    } else {
        while (!value.isEmpty() && static_cast<unsigned char>(value.back()) <= 32) value.chop(1);
        int mask = 0;
        if (!TryStrToInt(decodeLine(value), mask)) {
            EinstData.UserMask[slot] = static_cast<int32_t>(Rights::Everything);
            passwordNotes_ << QString::fromUtf8(kMaskUnreadable)
                                  .arg(line.lineNo)
                                  .arg(shown, PasswordSlotName(slot));
            return;
        }
        EinstData.UserMask[slot] = mask;
    }
    if (damaged)
        passwordNotes_ << QString::fromUtf8(kPasswordRead)
                              .arg(line.lineNo)
                              .arg(shown, QString::fromUtf8(index % 2 ? kMaskWord : kPasswordWord),
                                   PasswordSlotName(slot));
}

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

// Whether a view's picture is named as the view, without folder and extension, in any case.
bool namedAfter(const QString& picture, const QString& view) {
    const QString file =
        picture.mid(std::max(picture.lastIndexOf(u'/'), picture.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return TListKey(BlanksToUnderscores(dot < 0 ? file : file.left(dot))) ==
           TListKey(BlanksToUnderscores(view));
}

constexpr char kViewRivalsHead[] = "In der Datei %1 tragen Ansichten denselben Namen:";
constexpr char kViewRivalsFoot[] = "Bitte prüfen Sie diese Ansichten vor dem nächsten Speichern.";
constexpr char kViewRivalKept[] =
    "Zwei Ansichten heißen %1: die mit dem Bild „%2“ bleibt; die mit dem Bild „%3“ aus Zeile %4 "
    "wurde übersprungen.";
constexpr char kViewRivalReplaced[] =
    "Zwei Ansichten heißen %1: die mit dem Bild „%2“ aus Zeile %3 bleibt; die mit dem Bild „%4“ "
    "davor wurde übersprungen.";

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
                              .arg(viewName, view->Picture)
                              .arg(lineNo_)
                              .arg(first);
            ViewList.SetObject(at, std::move(view));
        } else {
            viewNotes_ << QString::fromUtf8(kViewRivalKept)
                              .arg(viewName, first, view->Picture)
                              .arg(lineNo_);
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

// Lines of a current-version file that meant nothing to the reader. Old files carry lines of
// their time that are read over on purpose; in a file of this version a skipped line is damage,
// and the user hears of it before saving over it: each line is logged with its number (the
// first few hundred; a file of garbage must not flood the log), and the count with the first
// line is shown once after loading.
class SkippedLines {
public:
    SkippedLines(const QString& file, bool watched) : file_(file), watched_(watched) {}
    void add(int lineNo, const QString& line) {
        if (!watched_) return;
        const QString text = shown(line);
        if (count_ == 0) {
            firstNo_ = lineNo;
            first_ = text;
        }
        if (++count_ <= kMaxLogged)
            LogEvent(QString::fromUtf8(kSkippedLog).arg(file_).arg(lineNo).arg(text));
    }
    void report() const {
        if (count_ == 0) return;
        if (count_ > kMaxLogged)
            LogEvent(QString::fromUtf8(kSkippedMore).arg(file_).arg(count_ - kMaxLogged));
        const QString text =
            count_ == 1
                ? QString::fromUtf8(kSkippedOne).arg(file_).arg(firstNo_).arg(first_)
                : QString::fromUtf8(kSkippedMany).arg(file_).arg(count_).arg(firstNo_).arg(first_);
        AskUser(text, QString(), BoxButtons::Ok, BoxIcon::Warning);
    }

private:
    static constexpr int kMaxLogged = 200;
    // A password line shows its key only.
    static QString shown(const QString& line) {
        if (!line.startsWith(u"@XT")) return line;
        const qsizetype eq = line.indexOf(u'=');
        return eq < 0 ? line : line.left(eq + 1) + QStringLiteral("…");
    }

    QString file_;
    bool watched_;
    int count_ = 0;
    int firstNo_ = 0;
    QString first_;
};

// ---- Binding --------------------------------------------------------------------------------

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
    QHash<const TPSObj*, const TDevice*> ownDevice;
    if (!named.isEmpty()) {
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            const TPSObj* o = byName.value(TListKey(*it)).Get();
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
        PPSObj object = byName.value(TListKey(named.value(d)));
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
                              .arg(d->DNam)
                              .arg(number)
                              .arg(object->OrdNo)
                              .arg(object->ObjName);
                d->DOrdNo = static_cast<int16_t>(object->OrdNo);
            } else if (!lastObject.contains(number)) {
                report << QString::fromUtf8(kOrdNoRestored)
                              .arg(object->ObjName)
                              .arg(object->OrdNo)
                              .arg(number)
                              .arg(d->DNam);
                --sharing[object->OrdNo];
                ++sharing[number];
                object->OrdNo = number;
                lastObject.insert(number, object);
            } else {
                report << QString::fromUtf8(kOrdNoDiffers)
                              .arg(d->DNam, object->ObjName)
                              .arg(object->OrdNo)
                              .arg(number);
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
            report << QString::fromUtf8(kOrdNoRepeated).arg(it.key()).arg(it->join(", "));
}

// A box text: the head, the first lines, how many more, the foot.
QString listedText(const QString& head, const QStringList& lines, const QString& foot) {
    constexpr qsizetype kShown = 10;
    QString text = head;
    for (const QString& line : lines.mid(0, kShown)) text += u'\r' + line;
    if (lines.size() > kShown)
        text += u'\r' + QString::fromUtf8(kLongLinesMore).arg(lines.size() - kShown);
    return text + u'\r' + foot;
}

// Notes of one kind from a load, logged each and shown in one box under their heading.
void reportNotes(const QString& file, const QStringList& lines, const char* head,
                 const char* foot) {
    if (lines.isEmpty()) return;
    for (const QString& line : lines) LogEvent("Projektdatei " + file + ": " + line);
    AskUser(listedText(QString::fromUtf8(head).arg(file), lines, QString::fromUtf8(foot)),
            QString(), BoxButtons::Ok, BoxIcon::Warning);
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

void writeProject(ProjectWriter& w) {
    w.header();
    writeProjectBody(w);
}

}  // namespace

// Program lines the writer would cut, named as the editors name a line too long.
QStringList overlongProgramLines() {
    QStringList lines;
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        if (!o) continue;
        for (qsizetype i = 0; i < o->Pgm.size(); ++i)
            if (const int excess = ProgramLineExcess(o->Pgm.at(i)); excess > 0)
                lines << QString::fromUtf8(kLongLine).arg(
                    o->ObjName, LineTooLongText(kMaxProgramLine, excess, static_cast<int>(i) + 1));
    }
    return lines;
}

// ---- Public ---------------------------------------------------------------------------------

QByteArray BuildProjectBytes(unsigned char key) {
    ProjectWriter w(key);
    writeProject(w);
    return w.take();
}

bool SaveProject(const QString& fileName) {
    ScrambleFiles = true;
    if (fileName.trimmed().isEmpty()) {
        ShowErrorBox(QString::fromUtf8(kInvalidName));
        return false;
    }
    QString path = fileName;
    if (!HasDirectoryPart(path)) path = DataDir + path;
    // The text names the file; what really went wrong (a read-only folder, a full disk) stands
    // below it, as the name alone never tells.
    const auto fail = [](const QString& name, int error = LastWriteError()) {
        ShowErrorBox(SaveFailedText(name, error));
        return false;
    };
    // A line the file cannot hold whole is cut only when the user says so.
    if (const QStringList overlong = overlongProgramLines(); !overlong.isEmpty()) {
        for (const QString& line : overlong) LogEvent("Projektdatei " + path + ": " + line);
        const QString text =
            listedText(QString::fromUtf8(kLongLinesSaved), overlong,
                       QString::fromUtf8(kLongLinesSavedFoot).arg(kMaxProgramLine));
        if (AskUser(text, QString(), BoxButtons::YesNo, BoxIcon::Warning) != IdYes) return false;
    }
    const QFileInfo old(path);
    // A file the user made read-only is not replaced, and its backup stays as it was.
    if (old.exists() && !old.isWritable()) return fail(path, EACCES);
    // The new file is written whole before anything else changes: on a full disk the project
    // and its backup both stay as they were.
    TWholeFileWriter writer(path, FileMode::KeepOld);
    if (!writer.Open()) return fail(path);
    ProjectWriter w(DrawLineKey(),
                    [&writer](QByteArrayView chunk) { return writer.Append(chunk); });
    writeProject(w);
    if (!w.finish() || !writer.Finish()) return fail(path);
    for (const QString& value : w.changed())
        LogEvent(QString::fromUtf8(kEncodingChanged).arg(path, value));
    // Without its backup the old file is not replaced: the backup is the user's way back. It
    // keeps the project's permission bits (a private project has a private backup), and the
    // owner may write it, so that it never blocks the next save.
    if (old.exists() && !BackupWholeFile(path, backupName(path))) return fail(backupName(path));
    if (!writer.Commit()) return fail(path);
    MarkProjectUnchanged();
    return true;
}

bool SaveProjectAs() {
    const QString chosen = fileDialog(true, ProjectFile);
    if (chosen.isEmpty()) return false;
    if (QFileInfo::exists(chosen) && AskUser(QString::fromUtf8(kExists), QString(),
                                             BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return false;
    // A save that did not happen (refused, or failed) leaves the project under its old name.
    if (!SaveProject(chosen)) return false;
    ProjectFile = chosen;
    ProjectName = StripExtension(QFileInfo(chosen).fileName());
    return true;
}

bool ChooseProject() {
    const QString chosen = fileDialog(false, QString());
    if (chosen.isEmpty()) return false;
    ProjectFile = chosen;
    MarkProjectUnchanged();
    return true;
}

bool LoadProject(const QString& fileName) {
    if (TrimTrailingBlanks(fileName).isEmpty()) return false;
    // A project emptied just before is still being given back; allocating beside that would
    // make both slower, as they share the allocator.
    WaitForReleases();
    ProjectFile = fileName;
    QString path = fileName;
    if (!QFileInfo::exists(path)) path = DataDir + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        ShowErrorBox(QString::fromUtf8(kNotFound).arg(fileName));
        return false;
    }
    TDeviceLines lines(file);
    QByteArrayView first;
    const bool anyLine = lines.Next(first);
    const Header header = ParseHeader(anyLine ? first.toByteArray() : QByteArray());
    ProjectReader reader(header);
    SkippedLines skipped(fileName, header.version != 110);
    int lineNo = 1;
    QByteArray bytes;  // the line being read, unscrambled
    // A tag line is read whole, a key line without its first character; every line comes back
    // as long as it was written.
    const auto content = [&bytes]() {
        return bytes.startsWith('@')
                   ? QByteArrayView(bytes)
                   : QByteArrayView(bytes).sliced(std::min<qsizetype>(bytes.size(), 1));
    };
    // The line as the messages show it.
    const auto current = [&content]() -> QString {
        const QByteArrayView line = content();
        return decodeLine(line.first(std::min<qsizetype>(line.size(), kShownLine)));
    };
    try {
        for (QByteArrayView raw; lines.Next(raw); ++lineNo) {
            UnscrambleProjectLine(raw, bytes, header);
            reader.atLine(lineNo + 1);
            if (reader.passwordLine(bytes, lineNo + 1)) continue;
            const bool known = bytes.startsWith('@')
                                   ? reader.tagLine(content())
                                   : reader.keyLine(content(), bytes.startsWith(' '));
            if (!known) skipped.add(lineNo + 1, current());
        }
        reader.finish();
        // Every file this version writes ends with "@E"; without it the file was cut short.
        // Files of the old version are taken as they end: nothing says they all carry it.
        if (!reader.sawEnd() && header.version != 110) {
            if (!anyLine) lineNo = 0;  // the message names the line after the last one
            bytes.clear();
            throw LineError{kCutShort};
        }
    } catch (const LineError& error) {
        MarkProjectUnchanged();
        const QString line = current();
        ShowErrorBox(QString::fromUtf8(kLoadError) + QString::number(lineNo + 1) + ": " +
                     (line.startsWith(u'@') ? line.mid(1) : line) + u'\r' +
                     QString::fromUtf8(error.reason));
        if (!NewProject(QString::fromUtf8(kNewAfterError))) {
            // The partial project stays visible, but never under the damaged file's name: a
            // later save must not overwrite the original with it.
            ProjectName = QStringLiteral("NEU");
            ProjectFile = QStringLiteral("NEU.SPG");
        }
        return false;
    }
    QStringList numbers;
    try {
        bindItems(reader.unboundDevices(), reader.namedObjects(), numbers);
    } catch (const std::exception&) {
        // Binding errors end the binding; what was bound so far stays.
    }
    MarkProjectUnchanged();
    skipped.report();
    reportNotes(fileName, reader.passwordNotes(), kPasswordHead, kPasswordFoot);
    reportNotes(fileName, reader.notes(), kRivalsHead, kRivalsFoot);
    reportNotes(fileName, reader.moduleNotes(), kModuleRivalsHead, kModuleRivalsFoot);
    reportNotes(fileName, reader.objectNotes(), kObjectRivalsHead, kObjectRivalsFoot);
    reportNotes(fileName, reader.viewNotes(), kViewRivalsHead, kViewRivalsFoot);
    reportNotes(fileName, numbers, kOrdNoHead, kOrdNoFoot);
    if (const QStringList overlong = overlongProgramLines(); !overlong.isEmpty()) {
        for (const QString& line : overlong) LogEvent("Projektdatei " + fileName + ": " + line);
        AskUser(listedText(QString::fromUtf8(kLongLinesLoaded).arg(fileName), overlong,
                           QString::fromUtf8(kLongLinesLoadedFoot)),
                QString(), BoxButtons::Ok, BoxIcon::Warning);
    }
    return true;
}
