// The check that holds the project file's key tables to the edit's field lists must see a miss:
// a check that passes every table would hold nothing together. A small record and key table of
// the same shape as the file's, checked at compile time.
#include <QString>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

#include "model/EditedFields.h"

namespace {

using namespace EditedFields;

struct Rec {
    int32_t count = 0;
    QString text;
    TDeviceAddress adr;
    int16_t runTime = 0;  // held by no key
};
struct AdrPart {
    TDeviceAddress Rec::*address;
    int8_t part;
};
struct Row {
    std::string_view name;
    std::variant<int32_t Rec::*, QString Rec::*, AdrPart> field;
};
constexpr Row kRows[] = {
    {"Count", &Rec::count},
    {"Text", &Rec::text},
    {"Adr1", AdrPart{&Rec::adr, 0}},
    {"Adr2", AdrPart{&Rec::adr, 1}},
};

constexpr std::tuple kAll{&Rec::count, &Rec::text, &Rec::adr};
constexpr std::tuple kWithoutText{&Rec::count, &Rec::adr};
constexpr std::tuple kWithoutAdr{&Rec::count, &Rec::text};
constexpr std::tuple kTextApart{Apart{&Rec::text, "left out"}};
constexpr std::tuple kRunTimeApart{Apart{&Rec::runTime, "not stored"}};

// Every key named, a key no list names (by its row), an address named whole for its parts.
static_assert(firstKeyUnnamed(kRows, kAll) == kNoRow);
static_assert(firstKeyUnnamed(kRows, kWithoutText) == 1);
static_assert(firstKeyUnnamed(kRows, kWithoutAdr) == 2);
static_assert(firstKeyUnnamed(kRows, kWithoutText, kTextApart) == kNoRow);
static_assert(firstKeyUnnamed(kRows, kTextApart) == 0);
// One list apart serves every kind of record: another record's field of the same type and name
// leaves none of this table's keys out.
struct OtherRec {
    QString text;
};
constexpr std::tuple kTextApartOfAnother{Apart{&OtherRec::text, "left out elsewhere"}};
static_assert(firstKeyUnnamed(kRows, kWithoutText, kTextApartOfAnother) == 1);

// A field taken needs a key or a reason; a member of another type is never taken for a key's.
static_assert(keyedOrApart(kRows, &Rec::count, kAllKeyed));
static_assert(keyedOrApart(kRows, &Rec::adr, kAllKeyed));
static_assert(!keyedOrApart(kRows, &Rec::runTime, kAllKeyed));
static_assert(keyedOrApart(kRows, &Rec::runTime, kRunTimeApart));

}  // namespace
