/*
 * Checks the built catalogue tables: module rows, picture rows, state descriptors, home-appliance
 * rows and language tables. The fixture rebuilds all tables before every test, and the tests pin
 * values at fixed row indexes, so reordering a table breaks them. The last test checks that every
 * text a table names came out of the string table nonempty.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "model/Catalogue.h"
#include "model/CatalogueText.h"
#include "resources/StringTable.h"

namespace {

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs these three builders afresh, so no test depends on another's state.
        BuildModuleCatalog();
        BuildBSHModuleDefs();
        InitStatementWords();
    }
};

TEST_F(CatalogueTest, FindModuleRowByTypeCode) {
    struct Case {
        int32_t code;
        int row;
    };
    // FindModuleRow gives -1 for 0, for negative codes, for appliance codes from 31001, and for a
    // code found only among picture rows.
    const Case cases[] = {
        {201, 0},   {404, 18}, {301, 41}, {801, 45},   {1071, 44},
        {555, 37},  {0, -1},   {-1, -1},  {31001, -1},  // appliances are not catalogue rows
        {2021, -1},                                     // a picture row's code, not a model
    };
    for (const Case& c : cases) EXPECT_EQ(FindModuleRow(c.code), c.row) << c.code;
}

TEST_F(CatalogueTest, ModuleModelNameByTypeCode) {
    EXPECT_EQ(ModuleModelName(301), "TQW25k");
    EXPECT_EQ(ModuleModelName(409), "RZ64 Q77");
    // An unknown type code gives an empty model name, not an error.
    EXPECT_EQ(ModuleModelName(0), "");
    EXPECT_EQ(ModuleModelName(31003), "");
}

TEST_F(CatalogueTest, RowsCarryTheirTextsFromTheStringTable) {
    // Row index and type code are unrelated: row 4 carries code 223.
    const TModuleRec& dimmer = ModuleTable[4];
    EXPECT_EQ(dimmer.ModelName, "RZ64 W15");
    EXPECT_EQ(dimmer.InternalName, "Dimmer");
    EXPECT_EQ(dimmer.DisplayName, "Dimmer W16");
    EXPECT_EQ(dimmer.PicTag, "U_RZ64W38");
    EXPECT_EQ(dimmer.TypeCode, 223);

    const TModuleRec& contact = ModuleTable[22];
    EXPECT_EQ(contact.InternalName, "TuerFensterKontakt");
    EXPECT_EQ(contact.DisplayName, "Tür-Fenster-Kontakt");
    EXPECT_EQ(contact.Channels, 2);

    const TModuleRec& lvm = ModuleTable[45];
    EXPECT_EQ(lvm.ModelName, "LVM7");
    EXPECT_EQ(lvm.Channels, 17);
    EXPECT_EQ(lvm.Family, 801);
    // Module rows never have a class name, unlike appliance row 0 below; every module row has an
    // internal name.
    for (const TModuleRec& m : ModuleTable) {
        EXPECT_TRUE(m.ClassName.isEmpty()) << m.ModelName.toStdString();
        EXPECT_FALSE(m.InternalName.isEmpty()) << m.ModelName.toStdString();
    }
}

TEST_F(CatalogueTest, SharedModelPictures) {
    // Different rows may share one picture tag.
    EXPECT_EQ(ModuleTable[2].PicTag, "U_RZ64W14");
    EXPECT_EQ(ModuleTable[3].PicTag, "U_RZ64W14");
    EXPECT_EQ(ModuleTable[34].PicTag, "U_KWDW41");
    EXPECT_EQ(ModuleTable[37].PicTag, "U_KWDW41");
}

TEST_F(CatalogueTest, Descriptors) {
    // Descriptors are semicolon fields: the name, a second field, then numbered states written as
    // "number:text>code".
    EXPECT_EQ(TypStrTable[0], "Licht;1;1:aus>B0;2:an>B1");
    EXPECT_EQ(TypStrTable[3],
              "Rolllade2;20/5;1:oben>B30;2:unten>B30;3:halb>B8;4:viertel>B4;5:dreiviertel>B12");
    EXPECT_EQ(
        TypStrTable[11],
        "AufAbTaste;20/6;1:aus>B0;2:an>B1;3:aufStart>B2;4:aufStop>B3;5:abStart>B4;6:abStop>B5");
    EXPECT_EQ(TypStrTable[13], "QX17;2;1:Wartestatus>B0;2:Meldung1>B1;3:Meldung2>B2;4:Meldung3>B3");
}

TEST_F(CatalogueTest, PictureRows) {
    const TZustInfoRec& eye = ZustInfoTable[37];
    EXPECT_EQ(eye.TypeName, "Auge");
    EXPECT_EQ(eye.OZ, 99);
    EXPECT_EQ(eye.TypeCode, 11000);
    EXPECT_EQ(eye.GroupMask, 0x11000000u);
    EXPECT_EQ(eye.PicBase, "UB_Z_Eye_#2+");
    EXPECT_EQ(ZustInfoTable[35].DisplayName, "Tür/Fenster");
    EXPECT_EQ(ZustInfoTable[23].TypeCode, 414);
    // Picture bases stay within 32 characters and display names within 64, and no display name is
    // empty.
    for (const TZustInfoRec& r : ZustInfoTable) {
        EXPECT_LE(r.PicBase.size(), 32);
        EXPECT_LE(r.DisplayName.size(), 64);
        EXPECT_FALSE(r.DisplayName.isEmpty());
    }
}

TEST_F(CatalogueTest, HomeAppliances) {
    EXPECT_EQ(BSHModuleTable[0].ModelName, "Klimagerät");
    EXPECT_EQ(BSHModuleTable[0].ClassName, "airconditionEHS.BSH_AirConditioner");
    EXPECT_EQ(BSHModuleTable[2].InternalName, "Spuelmaschine");
    EXPECT_EQ(BSHModuleTable[4].DisplayName, "serve@home Kühlschrank");
    EXPECT_EQ(BSHModuleTable[4].PicTag, "U_BSHFREEZER");
    // Appliance type codes run consecutively from 31001; each appliance has one channel and family
    // 31000.
    for (int i = 0; i < kBSHModuleRows; ++i) {
        EXPECT_EQ(BSHModuleTable[i].TypeCode, 31001 + i);
        EXPECT_EQ(BSHModuleTable[i].Channels, 1);
        EXPECT_EQ(BSHModuleTable[i].Family, 31000);
    }
    EXPECT_TRUE(BSHModuleTable[1].ClassName.isEmpty());
    // Appliance descriptors use a different form, pairs of "nZ:" and "nV:" fields, and rows may be
    // empty.
    EXPECT_EQ(BSHTypeInfoTable[1], "Herd;1Z:aus;1V:B0;2Z:an;2V:B1");
    EXPECT_TRUE(BSHTypeInfoTable[3].isEmpty());
    EXPECT_EQ(BSHZustInfoTable[2].TypeName, "Spülmaschine");
    EXPECT_EQ(BSHZustInfoTable[2].PicBase, "UB_BSHDishwasher_k#");
    EXPECT_TRUE(BSHZustInfoTable[2].DisplayName.isEmpty());
    EXPECT_TRUE(BSHZustInfoTable[3].TypeName.isEmpty());
}

TEST_F(CatalogueTest, LanguageTables) {
    // Index 0 is Sunday and 6 Saturday.
    EXPECT_EQ(WeekdayNames[0], "Sonntag");
    EXPECT_EQ(WeekdayNames[6], "Samstag");
    struct Case {
        int index;
        const char* phrase;
    };
    const Case phrases[] = {
        {0, " einschalten"},
        {1, " einschalten für \"00:01:00\""},
        {9, "wenn "},
        {43, "STARTWIN("},
        {44, "ANSICHT("},
        {45, "Eingabe(\""},
        {57, "Verbindungsende"},
    };
    for (const Case& c : phrases)
        EXPECT_EQ(StatementPhrases[c.index], QString::fromUtf8(c.phrase)) << c.index;
    EXPECT_EQ(BuiltinPictureList[0], "Lampe klein hängend - aus;UB_Z_LichtK_1a");
    EXPECT_EQ(BuiltinPictureList[53], "Sonne;UB_Z_DAEMSEN_a");
    EXPECT_EQ(BuiltinPictureList[88], "Taste 9;UB_Z_TasteStop");
}

// Every text the tables name must be in the string table, or a row would silently go blank.
TEST_F(CatalogueTest, EveryTableTextIsLoaded) {
    QStringList texts;
    for (const TModuleRec& m : ModuleTable) texts << m.ModelName << m.InternalName << m.DisplayName;
    for (const TModuleRec& m : BSHModuleTable)
        texts << m.ModelName << m.InternalName << m.DisplayName;
    for (const QString& s : WeekdayNames) texts << s;
    for (const QString& s : StatementPhrases) texts << s;
    for (const TZustInfoRec& r : ZustInfoTable) texts << r.TypeName;
    // A descriptor's name is its first field.
    for (const QString& d : TypStrTable) texts << d.section(';', 0, 0);
    // Every state of a descriptor has its text before the ">" of its code.
    for (const QString& d : TypStrTable)
        for (const QString& f : d.split(';').mid(2))
            EXPECT_FALSE(f.section(':', 1).startsWith('>')) << d.toStdString();
    for (const QString& p : BuiltinPictureList) texts << p.section(';', 0, 0);
    // Trimming also catches texts that are only blanks.
    for (const QString& t : texts) EXPECT_FALSE(t.trimmed().isEmpty());
    EXPECT_EQ(LoadStr(CatalogueText::X_BaseName), "ZVK6XXPC");
}

}  // namespace
