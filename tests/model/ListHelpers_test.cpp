#include <gtest/gtest.h>

#include "model/ListHelpers.h"

namespace {

TEST(ListHelpers, GetFieldHonoursQuotesAndMissingFields) {
    struct Case {
        int n;
        const char* list;
        const char* field;
    };
    const Case cases[] = {
        {1, ";b", ""},
        {2, ";b", "b"},
        {3, "a;b", ""},
        {3, "a;b;", ""},
        {0, "a;b", "a"},
        {-5, "a;b", "a"},
        {2, "x;\"a;b\";c", "\"a;b\""},
        {3, "x;\"a;b\";c", "c"},
        {1, "", ""},
        {1, "abc", "abc"},
        {2, "a;;c", ""},
        {3, "a;;c", "c"},
        {2, "\"x;y;z", ""},
        {10000, "a;b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetField(c.n, c.list), QString(c.field)) << c.n << " of " << c.list;
}

TEST(ListHelpers, SetFieldReplacesOnlyClosedFields) {
    struct Case {
        int n;
        const char* list;
        const char* result;
    };
    const Case cases[] = {
        {2, "a;b;c", "a;X;c"},   {3, "a;b;c", "a;b;c"},
        {3, "a;b;c;", "a;b;X;"}, {1, ";b;c", "X;c"},
        {1, "a;b", "X;b"},       {0, "a;b;", "a;b;"},
        {-1, "a;b;", "a;b;"},    {1, "", ""},
        {1, "abc", "abc"},       {2, "a;\"q;r\";", "a;X;r\";"},  // quotes are not considered
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetField(c.n, "X", c.list), QString(c.result)) << c.n << " of " << c.list;
}

TEST(ListHelpers, FieldCountCountsEverySeparatorButALastOne) {
    struct Case {
        const char* list;
        int count;
    };
    const Case cases[] = {{"", 0},      {"   ", 0},  {" \t\r\n", 0}, {"a", 1},      {"a;b;", 2},
                          {"a;b; ", 3}, {"a;;b", 3}, {";", 1},       {"\"a;b\"", 2}};
    for (const Case& c : cases) EXPECT_EQ(FieldCount(c.list), c.count) << c.list;
}

}  // namespace
