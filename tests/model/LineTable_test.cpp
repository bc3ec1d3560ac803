#include <gtest/gtest.h>

#include "model/LineTable.h"

namespace {

// A row reads back as the text a row of the table always had: five digits a field, values
// outside them clamped, and the record parsed from that text equal to the one kept.
TEST(LineTable, RowsReadAsTheirFiveDigitText) {
    struct Case {
        TLineRow row;
        const char* text;
    };
    const Case cases[] = {
        {{1, 7, 3}, "000010000700003"},
        {{0, 0, 0}, "000000000000000"},
        {{16384, 65536, 99999}, "163846553699999"},
        {{-1, 100000, 123456}, "000009999999999"},
    };
    TLineTable table;
    for (const Case& c : cases) table.Add(c.row);
    ASSERT_EQ(table.Count(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < table.Count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(table.Strings(i), QString(c.text));
        EXPECT_EQ(FormatLineRow(c.row), QString(c.text));
        const auto parsed = ParseLineRow(table.Strings(i));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->object, table.Row(i).object);
        EXPECT_EQ(parsed->offset1, table.Row(i).offset1);
        EXPECT_EQ(parsed->line, table.Row(i).line);
    }
    EXPECT_EQ(table.Keys().size(), table.Count());
    EXPECT_EQ(table.Keys().last(), QString("000009999999999"));
    EXPECT_THROW(table.Strings(table.Count()), std::out_of_range);
    EXPECT_THROW(table.Row(-1), std::out_of_range);
    EXPECT_FALSE(ParseLineRow("00001000070000"));  // a digit short
    EXPECT_FALSE(ParseLineRow("00001x000700003"));
    table.Clear();
    EXPECT_TRUE(table.IsEmpty());
}

}  // namespace
