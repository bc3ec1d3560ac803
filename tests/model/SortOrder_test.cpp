#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <vector>

#include "model/Items.h"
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

// The quick order of code names by their shown names is the order of the shown names themselves
// sorted by their keys: for names that are plain ASCII and names that are not, names longer than
// the part compared at once and names that share it, a name and its own beginning, the
// characters between the capitals and the small letters, and names of equal keys.
std::vector<QString> sortedByKeys(const std::vector<QString>& codeNames) {
    std::vector<QString> sorted = codeNames;
    SortGermanBy(sorted, [](const QString& code) { return UnderscoresToBlanks(code); });
    return sorted;
}

TEST(SortOrder, CodeNamesSortByTheirShownNamesAsTheKeysOfTheShownNamesDo) {
    const std::vector<QString> tricky = {"Objekt_12",
                                         "objekt 12",
                                         "Objekt_2",
                                         "OBJEKT_12",
                                         "Öllampe",
                                         "Ofen",
                                         "Oellampe",
                                         "Straße",
                                         "Strasse",
                                         "STRASSE_",
                                         "Strauch",
                                         "Licht_Flur",
                                         "Licht Flur",
                                         "Licht.Flur",
                                         "Licht1",
                                         "Licht_",
                                         "Licht",
                                         "",
                                         "_",
                                         " ",
                                         "Licht[",
                                         "Licht^",
                                         "Licht`",
                                         "Licht~",
                                         "Licht{",
                                         "Licht\tFlur",
                                         "Wohnzimmer_Decke_links",
                                         "Wohnzimmer_Decke_rechts",
                                         "Wohnzimmer_Decke",
                                         "wohnzimmer_decke",
                                         "Wohnzimmer_Deckè",
                                         "Wohnzimmer_DeckeÄ",
                                         "Wohnzimmer_DeckeZ",
                                         "Küche_Decke_Licht_Nord",
                                         "Kuche_Decke_Licht_Nord",
                                         "Licht \uFF21",
                                         "Licht_a",
                                         "Licht 𝄞",
                                         "Licht \uE000",
                                         "Zähler_€",
                                         "Zahler_E",
                                         "ÆØÅ",
                                         "AEOA"};
    EXPECT_EQ(
        [&] {
            std::vector<QString> quick = tricky;
            SortByShownName(quick);
            return quick;
        }(),
        sortedByKeys(tricky));

    // And in random lists of names made of the characters that tell the orders apart.
    const QString alphabet = QString::fromUtf8("aAbBzZ_ .09[`~äÄöß\u00E9\uFF21𝄞");
    QRandomGenerator random(76);
    for (int round = 0; round < 200; ++round) {
        std::vector<QString> names;
        const int count = random.bounded(1, 60);
        for (int i = 0; i < count; ++i) {
            QString name = random.bounded(2) ? QStringLiteral("Wohnzimmer_Decke") : QString();
            for (int n = random.bounded(0, 6); n > 0; --n) {
                const qsizetype at = random.bounded(static_cast<int>(alphabet.size()));
                // A character of two halves is taken whole.
                name += alphabet.mid(alphabet[at].isLowSurrogate() ? at - 1 : at,
                                     alphabet[at].isSurrogate() ? 2 : 1);
            }
            names.push_back(name);
        }
        std::vector<QString> quick = names;
        SortByShownName(quick);
        ASSERT_EQ(quick, sortedByKeys(names)) << "round " << round;
    }
}

}  // namespace
