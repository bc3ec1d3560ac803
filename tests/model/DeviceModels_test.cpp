/*
 * Checks the device-model table kDeviceModels against the module catalogues and against its own
 * rules. Every type code in the built catalogues must fall in exactly one ordinary row of its own.
 * Rows may overlap only inside an open range, and the segment lookup DeviceModelOf must give the
 * same row as a plain walk over the table. The catalogue test builds both module tables first and
 * resets the catalogue afterwards.
 */
#include <gtest/gtest.h>

#include <QList>

#include "model/Catalogue.h"
#include "model/DeviceModels.h"

namespace {

using namespace DeviceModelColumns;

// The rows of the table that hold a code, open ranges apart.
QList<size_t> ownRowsOf(int32_t code) {
    QList<size_t> rows;
    // Open-range rows are skipped, so only ordinary rows holding the code are counted.
    for (size_t i = 0; i < std::size(kDeviceModels); ++i) {
        const TDeviceModel& m = kDeviceModels[i];
        if (!IsOpenRange(m) && code >= m.from && code <= m.to) rows << i;
    }
    return rows;
}

TEST(DeviceModelsTest, EveryCatalogueCodeHasExactlyOneRowOfItsOwn) {
    BuildModuleCatalog();
    BuildBSHModuleDefs();
    QList<int32_t> codes;
    for (const TModuleRec& rec : ModuleTable) codes << rec.TypeCode;
    for (const TModuleRec& rec : BSHModuleTable) codes << rec.TypeCode;
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        const QList<size_t> rows = ownRowsOf(code);
        ASSERT_EQ(rows.size(), 1);
        const TDeviceModel& m = kDeviceModels[rows.first()];
        EXPECT_EQ(m.from, code);
        EXPECT_EQ(m.to, code);
        // Comparing addresses checks that the lookup returns the table entry itself rather than an
        // equal copy.
        EXPECT_EQ(&DeviceModelOf(code), &m);
        EXPECT_NE(m.family, DeviceFamily::None);
    }
    ResetCatalogue();
}

TEST(DeviceModelsTest, RangesOverlapOnlyWhereAnOpenRangeHoldsARowOfItsOwn) {
    EXPECT_TRUE(RowsOverlapOnlyInOpenRanges(kDeviceModels));

    // A plain row over codes 401 to 499; each variant below changes only its range or adds the
    // open-range trait.
    const TDeviceModel wide{401,           499,       0,         F::None,
                            D::Sender,     G::Sender, O::Sender, A::RadioSender,
                            P::ByTypeCode, 0,         "senders"};
    TDeviceModel open = wide;
    open.traits = TraitBit(DeviceTrait::OpenRange);
    TDeviceModel inside = wide;
    inside.from = inside.to = 439;
    TDeviceModel across = wide;
    across.from = 420;
    across.to = 520;
    TDeviceModel backwards = wide;
    backwards.from = 499;
    backwards.to = 401;
    struct Case {
        const char* what;
        std::vector<TDeviceModel> rows;
        bool allowed;
    };
    // A plain row may sit inside an open range only if it stays wholly within it. Two plain rows
    // over the same codes, two open ranges over the same codes, and a row ending before it starts
    // are all refused.
    const Case cases[] = {
        {"a row inside an open range", {open, inside}, true},
        {"two plain rows over the same codes", {wide, inside}, false},
        {"a row reaching out of the open range", {open, across}, false},
        {"two open ranges", {open, open}, false},
        {"a row that ends before it starts", {backwards}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RowsOverlapOnlyInOpenRanges(c.rows), c.allowed) << c.what;
}

// The lookup searches segments of the code axis; the walk over the rows is its reference.
TEST(DeviceModelsTest, TheLookupFindsTheRowTheWalkFinds) {
    // The probe codes are both ends of the code axis and, for every row, its first and last codes
    // and the codes just outside them, where a segment can begin or end.
    std::vector<int64_t> codes = {kLowestDeviceCode, kHighestDeviceCode};
    for (const TDeviceModel& m : kDeviceModels)
        for (int64_t c : {int64_t{m.from} - 1, int64_t{m.from}, int64_t{m.to}, int64_t{m.to} + 1})
            if (c >= kLowestDeviceCode && c <= kHighestDeviceCode) codes.push_back(c);
    for (int64_t c : codes) {
        const int32_t code = static_cast<int32_t>(c);
        const int row = DeviceModelRowByWalk(code);
        // A walk result below zero means no row holds the code, and the lookup must then return
        // kNoDeviceModel itself.
        const TDeviceModel& expected = row < 0 ? kNoDeviceModel : kDeviceModels[row];
        EXPECT_EQ(&DeviceModelOf(code), &expected) << code;
    }
}

}  // namespace
