#include <gtest/gtest.h>

#include <QSet>
#include <random>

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
        if (c.same) {
            EXPECT_EQ(qHash(TListKey(a), 7), qHash(TListKey(b), 7));
        }
        const QSet<TListKey> names{TListKey(a)};
        EXPECT_EQ(names.contains(TListKey(b)), c.same);
    }
}

// The row IndexOf finds, by walking the keys with the list's rule.
int WalkIndexOf(const TStrList<int>& list, const QString& key) {
    for (int i = 0; i < list.Count(); ++i)
        if (SameListKey(list.Strings(i), key)) return i;
    return -1;
}

// Lookups by name answer as a walk does through every way a list changes: rows added, inserted,
// removed, re-keyed, sorted, rewritten in place and taken, with keys that differ only in letter
// case (ASCII and beyond) and keys that occur twice, where the first row counts. The lists grow
// past the size from which lookups are indexed, and lookups come both between single changes and
// in runs.
TEST(StrListLookup, AnswersAsTheWalkDoesThroughEveryChange) {
    const QStringList pool = {
        "Licht",       "LICHT",  "licht",   "Küche",   "KÜCHE",   "kÜche",
        "\u212Aeller", "keller", "Keller",  "Straße",  "STRASSE", "strasse",
        "\u1E9E",      "ß",      "Pumpe_1", "pumpe 1", "",
    };
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const auto key = [&] {
            // Mostly many distinct names, so that the list outgrows a short scan.
            return pick(3) == 0 ? pool[pick(pool.size())]
                                : QStringLiteral("N%1").arg(pick(400)) + (pick(2) ? "a" : "A");
        };
        TStrList<int> list;
        for (int step = 0; step < 600; ++step) {
            switch (pick(14)) {
                case 0:
                    list.Insert(pick(list.Count() + 1), key(), step);
                    break;
                case 1:
                    list.Delete(pick(std::max(list.Count(), 1)));
                    break;
                case 2:
                    if (list.Count() > 0) list.SetString(pick(list.Count()), key());
                    break;
                case 3:
                    if (pick(10) == 0) list.Sort();
                    break;
                case 4:
                    if (pick(20) == 0) list.SetSorted(!list.Sorted());
                    break;
                case 5:
                    if (pick(60) == 0) list.Clear();
                    break;
                case 6:
                    if (list.Count() > 0) list.Objects(pick(list.Count())) = step;
                    break;
                case 7:
                    if (pick(8) == 0)
                        for (auto& row : list)
                            if (pick(30) == 0) row.key = key();
                    break;
                case 8:
                    if (pick(80) == 0) {
                        std::vector<TStrList<int>::Row> rows = list.TakeRows();
                        for (auto& r : rows) list.AddObject(r.key, r.item);
                    }
                    break;
                default:
                    list.AddObject(key(), step);
            }
            // A run of lookups, so that the index is made and then used.
            const int lookups = pick(4) == 0 ? 150 : 3;
            for (int q = 0; q < lookups; ++q) {
                const QString k = pick(4) == 0 && list.Count() > 0
                                      ? list.Strings(pick(list.Count())).toUpper()
                                      : key();
                ASSERT_EQ(list.IndexOf(k), WalkIndexOf(list, k))
                    << "seed " << seed << " step " << step << " key " << k.toStdString();
            }
            const TStrList<int> copy = list;
            const QString k = key();
            ASSERT_EQ(copy.IndexOf(k), WalkIndexOf(list, k)) << "a copy, seed " << seed;
        }
    }
}

}  // namespace
