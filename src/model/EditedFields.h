// The stored fields an edit carries from a dialog's copy into the project, as lists of members,
// the stored fields it leaves out on purpose, and the compile-time check that holds the project
// file's key tables to them.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "model/Items.h"

namespace EditedFields {

// A field the lists below treat apart from the rest, and why.
template <typename Member>
struct Apart {
    Member field;
    std::string_view why;
};
template <typename Member>
Apart(Member, const char*) -> Apart<Member>;

using O = TPSObj;
using M = TPSModul;
using D = TDevice;

// The fields the object editor offers: the general page, the macro page and the time table.
inline constexpr std::tuple kEditor{
    &O::OArt,      &O::Typ,        &O::OTypInfo, &O::OZustInfo, &O::ObjTypO, &O::OBez,
    &O::SpCtrl,    &O::ObjIDNr,    &O::StartVal, &O::Used,      &O::Activ,   &O::Visi,
    &O::InputExec, &O::AutoSize,   &O::Beep,     &O::SpezSt,    &O::Hist,    &O::Stretch,
    &O::GgeFrom,   &O::GgeTo,      &O::GgeCol,   &O::RGBoxI,    &O::WRTBoxI, &O::OBSInpRG,
    &O::NoPicMode, &O::PnlViewIdx, &O::GgeDirRB, &O::PanelRo,   &O::PanelCh, &O::PermTicks,
    &O::ExeRec,    &O::SndZuw,     &O::ACode,    &O::Pgm,       &O::VarDef,  &O::TimT,
};

// What a module dialog may change of an object: the editor's fields and the module's own.
inline constexpr auto kModuleObject = std::tuple_cat(
    kEditor, std::tuple{&O::Noti, &O::HdwTyp, &O::OEdtPg, &O::InternObj, &O::Bestg, &O::OSysVars,
                        &O::StatQ, &O::AutoVisu, &O::DimS, &O::ExtTrans, &O::ExtTransList});

// The stored fields of a device other than its name, number, module type and binding.
inline constexpr std::tuple kDevice{
    &D::DArt, &D::DAdrT, &D::DForm, &D::DBez,  &D::DOrt,  &D::DZInfo,
    &D::DAdr, &D::DTyp,  &D::DSndS, &D::Data0, &D::Data1,
};

// The stored fields of a module other than its name.
inline constexpr std::tuple kModule{
    &M::MTyp, &M::MResNam, &M::MAnzDev, &M::MTabIdx, &M::MID,   &M::MIDSTR,
    &M::MMod, &M::MSysT,   &M::MAdr,    &M::ZInfo,   &M::SerNo,
};

// Stored fields a module edit leaves out: their names, numbers, module type, binding and run-time.
// One table for objects, devices and modules: a row's member says whose field it is, and a key
// table is checked against the rows of its own kind only.
// clang-format off
inline constexpr std::tuple kLeftOut{
    Apart{&O::ObjNr,     "the running number: the project gives it when the object is made"},
    Apart{&O::OrdNo,     "the binding to its device: made when the module makes its objects"},
    Apart{&O::OMainObj,  "the main object's name as read: binding resolves it after a load"},
    Apart{&O::Extern,    "run-time: set while a run binds the object, read and never written"},
    Apart{&D::DNam,      "the name: the edit takes it apart, as the key of the device list"},
    Apart{&D::DOrdNo,    "the binding to its object: made when the module makes its objects"},
    Apart{&D::DID,       "the module type: the module's, not the dialog's"},
    Apart{&D::ObjHandle, "the binding to its object: made when the module makes its objects"},
    Apart{&D::Data2,     "read from older files and never written"},
    Apart{&M::MName,     "the name: a changed name renames the module and its references"},
};

// Fields an edit takes that have no key of their own.
inline constexpr std::tuple kObjectUnkeyed{
    Apart{&O::NoPicMode,    "offered by the object editor; the file keeps no key for it"},
    Apart{&O::ExtTransList, "written under the \"ExtTrans\" key, after its flag"},
};
// clang-format on

// Hands `f` the listed fields, each from every record given.
template <typename Fields, typename F, typename... R>
void each(const Fields& fields, F&& f, R&... r) {
    const auto one = [&](auto member) { f(r.*member...); };
    std::apply([&](auto... member) { (one(member), ...); }, fields);
}

// ---- The check ----------------------------------------------------------------------------
// A module dialog's edit copies the fields its lists name and drops the rest at OK without a
// word. So every key of a table must store a field named above, as taken or left out, and every
// field taken must have a key or a reason. A miss fails the build with the key or member named.
// A key row has a `name` and a `field`: a member pointer, or a part of an address (`address`).

template <typename Member>
constexpr Member memberOf(Member member) {
    return member;
}
template <typename Member>
constexpr Member memberOf(Apart<Member> apart) {
    return apart.field;
}

template <typename A, typename B>
constexpr bool sameMember(A a, B b) {
    if constexpr (std::is_same_v<A, B>)
        return a == b;
    else
        return false;
}

// Whether a key's field is the member; a part of an address stands for the whole address.
template <typename Field, typename Member>
constexpr bool storesMember(const Field& field, Member member) {
    return std::visit(
        [&](auto stored) {
            if constexpr (requires { stored.address; })
                return sameMember(stored.address, member);
            else
                return sameMember(stored, member);
        },
        field);
}

inline constexpr size_t kNoRow = size_t(-1);

// The first key whose field no list given names; kNoRow when every key's is named.
template <typename Key, size_t N, typename... Lists>
constexpr size_t firstKeyUnnamed(const Key (&keys)[N], const Lists&... lists) {
    const auto named = [](const auto& field, const auto& list) {
        return std::apply([&](auto... e) { return (storesMember(field, memberOf(e)) || ...); },
                          list);
    };
    for (size_t i = 0; i < N; ++i)
        if (!(named(keys[i].field, lists) || ...)) return i;
    return kNoRow;
}

// Whether a key stores the member or the member is listed apart with its reason.
template <typename Key, size_t N, typename Apart>
constexpr bool keyedOrApart(const Key (&keys)[N], auto member, const Apart& apart) {
    for (const Key& k : keys)
        if (storesMember(k.field, member)) return true;
    return std::apply([&](auto... a) { return (sameMember(a.field, member) || ...); }, apart);
}

template <size_t N>
struct KeyName {
    char text[N + 1] = {};
    constexpr explicit KeyName(std::string_view name) {
        for (size_t i = 0; i < N; ++i) text[i] = name[i];
    }
};

// Instantiated only for a miss, so that the compiler's message names the key or the member.
template <KeyName Key>
constexpr void storedKeyMissingFromEditLists() {
    static_assert(Key.text[0] == 0, "a stored key the module edit neither takes nor leaves out");
}
template <auto Member>
constexpr void editedFieldWithoutKey() {
    static_assert(Member == nullptr, "the module edit takes a field without a key or a reason");
}

template <auto& Keys, auto& Taken, auto& Unkeyed, size_t... I>
constexpr void requireKeys(std::index_sequence<I...>) {
    const auto one = []<auto Member>() {
        if constexpr (!keyedOrApart(Keys, Member, Unkeyed)) editedFieldWithoutKey<Member>();
    };
    (one.template operator()<std::get<I>(Taken)>(), ...);
}

// True, or the build fails naming the first key no list names, then each field without a key.
template <auto& Keys, auto& Taken, auto& LeftOut, auto& Unkeyed>
constexpr bool matchesKeys() {
    constexpr size_t row = firstKeyUnnamed(Keys, Taken, LeftOut);
    if constexpr (row != kNoRow)
        storedKeyMissingFromEditLists<KeyName<Keys[row].name.size()>(Keys[row].name)>();
    using TakenList = std::remove_cvref_t<decltype(Taken)>;
    requireKeys<Keys, Taken, Unkeyed>(std::make_index_sequence<std::tuple_size_v<TakenList>>());
    return true;
}

inline constexpr std::tuple<> kAllKeyed;

}  // namespace EditedFields
