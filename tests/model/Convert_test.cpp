#include <gtest/gtest.h>

#include "model/Convert.h"

namespace {

TEST(Convert, FloatToStrGeneralForm) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-1.5, "-1,5"},
        {0.1 + 0.2, "0,3"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2,5E-7"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {-0.0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), QString(c.text)) << c.value;
}

TEST(Convert, FormatFloatMasks) {
    struct Case {
        const char* mask;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0.0", 21.5, "21,5"},
        {"0.0", 0.15, "0,2"},
        {"0.00", 2.675, "2,68"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.001, "0,00"},
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0", 1234567, "1.234.567"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"00", 5, "05"},
        {"#", 0, ""},
        {"0", 1234, "1234"},
        {"0.0 'kWh'", 3.25, "3,3 kWh"},
        {"\"Temp \"0.0", -4.25, "Temp -4,3"},
        {"0.0;(0.0);'null'", -2, "(2,0)"},
        {"0.0;(0.0);'null'", 0, "null"},
        {"0.0;(0.0);'null'", 0.01, "null"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"", 2.5, "2,5"},
        {"#.###", 0.5, ",5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), QString::fromUtf8(c.text))
            << c.mask << " " << c.value;
}

TEST(Convert, StrToFloatRefusesGroupSeparators) {
    double v = -1;
    EXPECT_TRUE(TryStrToFloat(" 12,5 ", v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(TryStrToFloat("12,", v));
    EXPECT_DOUBLE_EQ(v, 12);
    EXPECT_TRUE(TryStrToFloat("-1,5E3", v));
    EXPECT_DOUBLE_EQ(v, -1500);
    for (const char* bad : {"", ",", "1.500", "1,5,0", "abc", "1e", "1,5x", "1e999"})
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    EXPECT_THROW(StrToFloat("x"), EConvertError);
}

}  // namespace
