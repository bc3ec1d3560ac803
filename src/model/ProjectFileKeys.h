// The project file's key tables: one per item kind (objects, modules, devices), each row a key of
// the item's block in the order written, with its field, its form and when it is written; the
// access to the field a row names; the list sections after the modules and the password lines'
// keys. The writer (ProjectFileWriter.cpp) and the reader (ProjectFileReader.cpp,
// ProjectFileValues.h, ProjectFilePasswords.cpp) both run on these tables; nothing outside the
// project file's units includes this header.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "model/EditedFields.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/Password.h"

namespace ProjectFileDetail {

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
inline constexpr int8_t kAdrCount = -1;
inline constexpr int8_t kAdrType = -2;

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
inline constexpr Key<O> kObjectKeys[] = {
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

inline constexpr Key<M> kModuleKeys[] = {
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

inline constexpr Key<D> kDeviceKeys[] = {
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
static_assert(EditedFields::matchesKeys<kObjectKeys, EditedFields::kModuleObject,
                                        EditedFields::kLeftOut, EditedFields::kObjectUnkeyed>());
static_assert(EditedFields::matchesKeys<kDeviceKeys, EditedFields::kDevice, EditedFields::kLeftOut,
                                        EditedFields::kAllKeyed>());
static_assert(EditedFields::matchesKeys<kModuleKeys, EditedFields::kModule, EditedFields::kLeftOut,
                                        EditedFields::kAllKeyed>());

// The list sections after the modules, in the order they are written: their tag, their key,
// the rows to write and how a read row is kept.
struct ListSection {
    const char* tag;
    const char* key;
    QStringList (*rows)();
    void (*add)(const QString& value);
};

// clang-format off
inline constexpr ListSection kListSections[] = {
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

// The password lines, right after the views: eight in a fixed order, "@XTPA=", "@XTCA=",
// "@XTPB=" ... (password, then mask, of each slot).
inline constexpr int kPasswordLines = 2 * kPasswordSlots;

// The key of password line `index`, "=" included: slot index / 2, its mask when odd.
inline QByteArray passwordKey(int index) {
    return QByteArray("@XT") + (index % 2 ? 'C' : 'P') + static_cast<char>('A' + index / 2) + '=';
}

}  // namespace ProjectFileDetail
