#include <gtest/gtest.h>

#include <QSet>

#include "model/NameKey.h"

namespace {

// The object index keeps names by their keys without building each key: a name of ASCII keyed
// on the fly and any other through NameKey must agree, in the compare and in the hash.
TEST(NameKeyTest, KeyedNamesAreOneExactlyWhenTheirKeysAre) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Licht", "LICHT", true},
        {"Licht Flur", "LICHT_FLUR", true},
        {"Licht", "Licht2", false},
        {"Licht1", "Licht 1", false},
        {"Küche", "KÜCHE", true},
        {"Straße", "STRASSE", true},  // an ASCII key from a name outside ASCII
        {"\u017F", "s", true},        // the long s
        {"\u0131", "i", true},        // the dotless i
        {"`", "@", false},            // the neighbours of the letters stay apart
        {"{", "[", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        SCOPED_TRACE(c.a + std::string(" / ") + c.b);
        ASSERT_EQ(NameKey(a) == NameKey(b), c.same);  // the row states NameKey's own rule
        EXPECT_EQ(TKeyedName(a) == TKeyedName(b), c.same);
        EXPECT_EQ(TKeyedName(b) == TKeyedName(a), c.same);
        if (c.same) {
            EXPECT_EQ(qHash(TKeyedName(a), 7), qHash(TKeyedName(b), 7));
        }
        const QSet<TKeyedName> names{TKeyedName(a)};
        EXPECT_EQ(names.contains(TKeyedName(b)), c.same);
    }
}

}  // namespace
