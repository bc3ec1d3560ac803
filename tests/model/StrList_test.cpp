#include <gtest/gtest.h>

#include <QSet>

#include "model/StrList.h"

namespace {

// Sets of list keys (the loader's names of modules, devices and views) take two names as one
// exactly when the lists do: ASCII folded on the fly and everything else through ListKey must
// agree, in the compare and in the hash.
TEST(ListKeyTest, SetsTakeTwoNamesAsOneExactlyWhenTheListsDo) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Licht", "LICHT", true},
        {"Licht", "Licht2", false},
        {"Licht_1", "licht 1", false},
        {"Küche", "KÜCHE", true},
        {"Ä", "ä", true},
        {"\u212A", "k", true},  // the Kelvin sign folds to a plain k
        {"\u212A", "K", true},
        {"Straße", "STRASSE", false},  // "ß" folds to itself
        {"ß", "\u1E9E", true},         // ... and so does the capital sharp s
        {"@", "`", false},             // the neighbours of the letters stay apart
        {"[", "{", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        SCOPED_TRACE(c.a + std::string(" / ") + c.b);
        ASSERT_EQ(ListKey(a) == ListKey(b), c.same);  // the row states the lists' own rule
        EXPECT_EQ(TListKey(a) == TListKey(b), c.same);
        EXPECT_EQ(TListKey(b) == TListKey(a), c.same);
        if (c.same) EXPECT_EQ(qHash(TListKey(a), 7), qHash(TListKey(b), 7));
        const QSet<TListKey> names{TListKey(a)};
        EXPECT_EQ(names.contains(TListKey(b)), c.same);
    }
}

}  // namespace
