#include <gtest/gtest.h>

#include "model/SortOrder.h"

namespace {

TEST(SortOrder, ListsSortInGermanOrderWithCaseIgnoredAndEqualKeysInPlace) {
    struct Case {
        QStringList in;
        QStringList sorted;
    } cases[] = {
        // Capitals do not come before small letters.
        {{"Zimmer", "bad", "Arbeit"}, {"Arbeit", "bad", "Zimmer"}},
        // Umlauts beside their vowels, "ß" as "ss".
        {{"Öl", "Zimmer", "Ofen", "Ärger", "Apfel", "Straße", "Strauch", "Stube"},
         {"Apfel", "Ärger", "Ofen", "Öl", "Straße", "Strauch", "Stube", "Zimmer"}},
        // Texts that differ only in case or umlaut dots keep the order they came in.
        {{"Lampe", "lampe", "LAMPE"}, {"Lampe", "lampe", "LAMPE"}},
        {{"Muller", "Müller", "Mueller"}, {"Mueller", "Muller", "Müller"}},
        {{"Strasse", "Straße"}, {"Strasse", "Straße"}},
        // A blank and the separators come before letters and digits.
        {{"Licht Flur", "Licht.Wert", "Licht1", "Lichtschalter"},
         {"Licht Flur", "Licht.Wert", "Licht1", "Lichtschalter"}},
    };
    for (const Case& c : cases) {
        QStringList list = c.in;
        SortGerman(list);
        EXPECT_EQ(list, c.sorted) << c.in.join(u',').toStdString();
    }
    EXPECT_LT(CompareGerman("ärger", "Bad"), 0);
    EXPECT_EQ(CompareGerman("Küche", "KUCHE"), 0);
}

}  // namespace
