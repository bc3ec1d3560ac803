/*
 * Checks the device-address parser and formatter for each address kind. Kind 2 is a decimal number
 * from 4 to 65535 in two bytes, and kind 3 a twelve-digit form of digits 1 to 4 in three bytes.
 * Kind 5 is four digits, a dash and a byte value, and kind 6 four digits in two bytes.
 * ParseDeviceAddress returns no value on refusal and puts the refusal text into an optional out
 * parameter. Most tests end by checking that the scripted user port shows no box.
 */
#include <gtest/gtest.h>

#include "ScriptedUserPort.h"
#include "model/DevAddr.h"

namespace {

// These are the exact refusal texts the parser hands back, compared character for character.
const char kRange[] = "Adresse muss zwischen 4 und 65535 liegen";
const char kRz64[] =
    "Adresse ungültig - Die Adresse muss im Adressformat für RZ64-Module eingegeben werden";
const char kDashed[] = "Adresse ungültig - Das Format für dieses Gerät ist 9999-99";
const char kThermo[] = "Adresse ungültig - 4 Stellen von 0000-9999 erforderlich";

// The parser shows no box itself: its caller shows the refusal.
class DevAddrTest : public ::testing::Test {
protected:
    QStringList boxes() const { return TestPort().BoxTexts(); }
};

TEST_F(DevAddrTest, ReadsEveryKind) {
    struct Case {
        int kind;
        const char* text;
        int count;
        std::array<uint8_t, 4> bytes;
    };
    // Kind 2 stores the number high byte first: 4660 is 18 * 256 + 52. Kind 3 reads each group of
    // four digits 1 to 4 as base-4 digits of one byte, each less one, so "1111" is 0, "2222" is 85
    // and "4444" is 255. Kinds 5 and 6 read the four digits as two two-digit bytes, and kind 5
    // takes the number after the dash as the third byte.
    const Case cases[] = {
        {2, "4660", 2, {18, 52, 0, 0}},
        {2, "4", 2, {0, 4, 0, 0}},
        {2, "65535", 2, {255, 255, 0, 0}},
        {2, "4660  \t", 2, {18, 52, 0, 0}},  // trailing blanks and controls are dropped
        {3, "111122223333", 3, {0, 85, 170, 0}},
        {3, "11112222-3333", 3, {0, 85, 170, 0}},  // house code + "-" + group
        {3, "444411114444", 3, {255, 0, 255, 0}},
        {5, "0102-3", 3, {1, 2, 3, 0}},
        {5, "9999-255", 3, {99, 99, 255, 0}},
        {6, "0305", 2, {3, 5, 0, 0}},
        {6, "9999", 2, {99, 99, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto a = ParseDeviceAddress(c.kind, 1003, QString::fromUtf8(c.text));
        ASSERT_TRUE(a.has_value()) << c.kind << " " << c.text;
        EXPECT_EQ(a->Type, 1003) << c.text;
        EXPECT_EQ(a->Count, c.count) << c.text;
        EXPECT_EQ(a->Bytes, c.bytes) << c.text;
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DevAddrTest, BlankTextIsTheEmptyLocalAddress) {
    for (int kind : {2, 3, 5, 6, 9}) {
        // Carriage return, line feed and blanks all count as blank text, for every kind tried.
        const auto a = ParseDeviceAddress(kind, 1003, " \r\n");
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->Type, 4);
        EXPECT_EQ(a->Count, 0);
        EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{}));
    }
    // Kind 9 fits none of the forms, so even a digit text gives an address with no bytes counted.
    const auto other = ParseDeviceAddress(9, 4, "1234");  // unknown kind: type only
    EXPECT_EQ(other->Count, 0);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DevAddrTest, RefusesTextsThatDoNotFitTheForm) {
    struct Case {
        int kind;
        const char* text;
        const char* message;
    };
    // Kind 2 refuses anything but a whole number in range, all with one message. Kind 3 refuses a
    // wrong length, any separator but a single dash after the eighth digit, and digits outside 1
    // to 4. Kind 5 needs exactly four digits, one dash and a value up to 255.
    const Case cases[] = {
        {2, "abc", kRange},
        {2, "70000", kRange},
        {2, "3", kRange},
        {2, "-5", kRange},
        {2, "12a", kRange},
        {3, "4444", kRz64},
        {3, "44441111222", kRz64},     // short of the third group
        {3, "1111 2222-3333", kRz64},  // grouped display form
        {3, "1111x2223333", kRz64},
        {3, "111122223330", kRz64},  // RZ64 digits are 1 to 4 only
        {3, "511122223333", kRz64},
        {3, "11112222-9333", kRz64},
        {5, "01023", kDashed},
        {5, "010-23", kDashed},
        {5, "0x02-3", kDashed},
        {5, "0102-", kDashed},
        {5, "0102--1", kDashed},
        {5, "0102-256", kDashed},  // a byte, not wrapped
        {5, "0102-999", kDashed},
        {6, "03x5", kThermo},
        {6, "03", kThermo},
        {6, "-305", kThermo},
    };
    for (const Case& c : cases) {
        QString refusal;
        EXPECT_FALSE(ParseDeviceAddress(c.kind, 4, QString::fromUtf8(c.text), &refusal).has_value())
            << c.kind << " " << c.text;
        EXPECT_EQ(refusal, QString::fromUtf8(c.message)) << c.text;
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DevAddrTest, WritesEveryKind) {
    struct Case {
        int kind;
        std::array<uint8_t, 4> bytes;
        const char* text;
    };
    const Case cases[] = {
        {2, {18, 52, 0, 0}, "4660"},
        {2, {0, 4, 0, 0}, "4"},
        {3, {0, 85, 170, 0}, "111122223333"},
        {3, {27, 228, 255, 0}, "123443214444"},
        {5, {1, 2, 3, 0}, "0102-3"},
        {5, {99, 0, 255, 0}, "9900-255"},
        {6, {3, 5, 0, 0}, "0305"},
        {7, {3, 5, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        // The same type and count are used for every kind, so the text comes out by kind and
        // bytes; kind 7 has no text form and gives an empty text.
        TDeviceAddress a{4, 3, c.bytes};
        EXPECT_EQ(FormatDeviceAddress(c.kind, a), c.text) << c.kind;
    }
}

// Every byte value survives the way out and back in for the forms that can hold it.
TEST_F(DevAddrTest, RoundTripsEveryByte) {
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        // The middle byte runs opposite to the others, so each byte position meets every value
        // within the loop.
        const TDeviceAddress rz{4, 3, {b, static_cast<uint8_t>(255 - v), b, 0}};
        const auto back = ParseDeviceAddress(3, 4, FormatDeviceAddress(3, rz));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_EQ(back->Bytes, rz.Bytes) << v;
        const TDeviceAddress dec{4, 2, {b, static_cast<uint8_t>(v ^ 0x5A), 0, 0}};
        const int n = dec.Bytes[0] * 256 + dec.Bytes[1];
        // The parser refuses kind 2 values below 4, so only values from 4 can round-trip.
        if (n >= 4) {
            EXPECT_EQ(ParseDeviceAddress(2, 4, FormatDeviceAddress(2, dec))->Bytes, dec.Bytes);
        }
        // Kinds 5 and 6 write their first two bytes as two-digit decimal pairs, so only values up
        // to 99 fit there. Using 99 - v keeps the second byte in range too.
        if (v < 100) {
            const TDeviceAddress th{4, 2, {b, static_cast<uint8_t>(99 - v), 0, 0}};
            EXPECT_EQ(ParseDeviceAddress(6, 4, FormatDeviceAddress(6, th))->Bytes, th.Bytes);
            const TDeviceAddress da{4, 3, {b, static_cast<uint8_t>(99 - v), b, 0}};
            EXPECT_EQ(ParseDeviceAddress(5, 4, FormatDeviceAddress(5, da))->Bytes, da.Bytes);
        }
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DevAddrTest, GroupsAndCompactsRz64Texts) {
    struct Case {
        const char* in;
        const char* grouped;
        const char* compact;
    };
    // GroupAddressText puts a space after the fourth digit and a dash after the eighth digit of a
    // twelve-digit text and leaves other texts as they are. CompactAddressText takes those marks
    // out again.
    const Case cases[] = {
        {"111122223333", "1111 2222-3333", "111122223333"},  // 12 digits stay compact
        {"1111 2222-3333", "1111 2222-3333", "111122223333"},
        {"1111", "1111", "1111"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupAddressText(c.in), c.grouped) << c.in;
        EXPECT_EQ(CompactAddressText(c.in), c.compact) << c.in;
    }
    EXPECT_EQ(CompactAddressText(GroupAddressText("432112344321")), "432112344321");
}

}  // namespace
