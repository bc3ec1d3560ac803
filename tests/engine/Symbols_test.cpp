#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "engine/Symbols.h"
#include "model/Text1252.h"

namespace {

TEST(SymbolTable, NamesAreFoundByTheirExactBytesFirstEntryFirst) {
    TSymbolTable table;
    // Names of every length up to twenty, and pairs apart in their last byte only, without room
    // taken beforehand: the index grows while it is filled.
    QList<QByteArray> names;
    for (int n = 0; n <= 20; ++n) {
        names << QByteArray(n, 'A') << QByteArray(n, 'A') + 'B';
    }
    for (int i = 0; i < 3000; ++i) names << "OBJ" + QByteArray::number(i) + ".WERT";
    names << QByteArray("K\xDC") + "CHE.Z\xC4HLER";
    for (const QByteArray& name : names) table.AddObjectUpper(name, TVarInt{});
    table.AddObjectUpper("OBJ7.WERT", TVarInt{});  // a second entry of a name
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_EQ(table.IndexOfUpper(names[i]), i) << names[i].constData();
        // Read twice: a name is made from its bytes once and then kept.
        ASSERT_EQ(table.Strings(i), FromAnsi(names[i])) << names[i].constData();
        ASSERT_EQ(table.Strings(i), FromAnsi(names[i])) << names[i].constData();
    }
    EXPECT_EQ(table.Strings(names.size()), "OBJ7.WERT");
    EXPECT_EQ(table.Strings(names.size() - 1), QString::fromUtf8("KÜCHE.ZÄHLER"));
    EXPECT_EQ(table.IndexOfUpper("OBJ7.WER"), -1);
    EXPECT_EQ(table.IndexOfUpper("OBJ3000.WERT"), -1);
    EXPECT_EQ(table.IndexOf("obj12.wert"), names.indexOf("OBJ12.WERT"));

    table.Clear();
    EXPECT_EQ(table.IndexOfUpper("OBJ7.WERT"), -1);
    EXPECT_EQ(table.AddObjectUpper("OBJ7.WERT", TVarInt{}), 0);
    EXPECT_EQ(table.IndexOfUpper("OBJ7.WERT"), 0);
}

// The hot paths' lookup by index finds exactly the rows there are: none below 0 (also the
// indexes whose byte offset wraps), none from the count on, none in an empty or cleared table.
TEST(SymbolTable, FindTakesOnlyTheRowsThereAre) {
    TSymbolTable table;
    const int outside[] = {-1, -2, INT_MIN, INT_MIN + 1, 0, 1, INT_MAX};
    for (int index : outside) {
        EXPECT_EQ(table.Find(index), nullptr) << index;
        EXPECT_EQ(std::as_const(table).Find(index), nullptr) << index;
        EXPECT_EQ(table.FindRow(index), nullptr) << index;
    }
    for (int i = 0; i < 1000; ++i) table.AddObject("V" + QString::number(i), TVarInt{.Value = i});
    for (int index : {0, 1, 500, 999}) {
        const TVariable* v = table.Find(index);
        ASSERT_NE(v, nullptr) << index;
        EXPECT_EQ(std::get<TVarInt>(*v).Value, index);
        EXPECT_EQ(std::as_const(table).Find(index), v);
        ASSERT_NE(table.FindRow(index), nullptr);
        EXPECT_EQ(&table.FindRow(index)->item, v);
    }
    for (int index : {1000, 1001, 1 << 20, INT_MAX, -1, -1000, INT_MIN, INT_MIN + 999})
        EXPECT_EQ(table.Find(index), nullptr) << index;
    table.Clear();
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.FindRow(0), nullptr);
}

TEST(SymbolTable, ConstantsAreFoundByClassAndValue) {
    TSymbolTable table;
    table.Reserve(4);
    const int text = table.AddStringConst("08:00:00");
    const int number = table.AddIntConst(8);
    const int real = table.AddRealConst(0.0);
    EXPECT_EQ(table.FindStringConst("08:00:00"), text);
    EXPECT_EQ(table.FindStringConst("08:00:0"), -1);
    EXPECT_EQ(table.FindStringConst(""), -1);
    EXPECT_EQ(table.FindIntConst(8), number);
    EXPECT_EQ(table.FindRealConst(-0.0), real);  // one constant for both zeros
    // A literal added once more is found at its latest entry.
    const int again = table.AddStringConst("08:00:00");
    EXPECT_EQ(table.FindStringConst("08:00:00"), again);
    EXPECT_EQ(table.Strings(again), kConstName);
}

}  // namespace
