/*
 * Tests the type and picture tables. GetTypeInfo gives a type's states as "Name;nZ:text;nV:value"
 * and looks in the built-in base types and in user types in TypDefList. TypeStateIndex and
 * StateIndexInInfo turn a state text into a zero-based index, and TypeStateText turns a one-based
 * number back into text. BuildPictureInfo turns a ZustInfoTable row into
 * "Name;nB:picture;OZ:code". The lookups, TypeCodeOf and DefaultPictureInfo build on those rows.
 * Each test starts from a freshly built catalogue and base-type list, and TearDown resets the
 * globals so user types added by one test do not reach the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"

namespace {

class ObjTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        BuildModuleCatalog();
        FillBaseTypeList();
    }
    void TearDown() override { ResetModelGlobals(); }

    static void addUserType(const QString& name, const QString& info) {
        // Kind 2 sets a user type apart from the built-in rows, which carry Kind 1 once the lists
        // are rebuilt.
        TypDefList.AddObject(name, std::make_shared<TStrObj>(TStrObj{info, 2}));
    }
};

TEST_F(ObjTypesTest, TypeInfoFromDescriptors) {
    EXPECT_EQ(GetTypeInfo("Licht"), "Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
    EXPECT_EQ(GetTypeInfo("Rolllade2"),
              "Rolllade2;1Z:oben;1V:B30;2Z:unten;2V:B30;3Z:halb;3V:B8;4Z:viertel;4V:B4;"
              "5Z:dreiviertel;5V:B12");
    // The dialer stays a base type even though the type lists leave it out.
    EXPECT_EQ(GetTypeInfo("QX17"),
              "QX17;1Z:Wartestatus;1V:B0;2Z:Meldung1;2V:B1;3Z:Meldung2;3V:B2;4Z:Meldung3;4V:B3");
    // An unknown type gives an empty string, not an error.
    EXPECT_EQ(GetTypeInfo("Unbekannt"), "");
}

TEST_F(ObjTypesTest, TypeInfoOfUserTypesAndBareDescriptors) {
    addUserType("Ampel", "Ampel;1Z:rot;1V:B0;2Z:gruen;2V:B1");
    EXPECT_EQ(GetTypeInfo("Ampel"), "Ampel;1Z:rot;1V:B0;2Z:gruen;2V:B1");
    EXPECT_EQ(TypDefInfo("Ampel"), "Ampel;1Z:rot;1V:B0;2Z:gruen;2V:B1");
    // A descriptor of name and group only has no states.
    BaseTypeList.AddObject("Nackt", std::make_shared<TStrObj>(TStrObj{"Nackt;2", 1}));
    // The second field of "Nackt;2" is dropped, and with no nZ entries only the name remains.
    EXPECT_EQ(GetTypeInfo("Nackt"), "Nackt");
}

// The index is the state's number minus one: Schalter "an" is 2Z, so 1. "*max" gives the count of
// states. A state text the type lacks gives -2, while an unknown type, a macro, or an empty type
// or state gives -1. AufAbTaste has six states, so "abStop" at 6Z gives 5.
TEST_F(ObjTypesTest, TypeStateIndex) {
    struct Case {
        const char* type;
        const char* state;
        int index;
    };
    const Case cases[] = {
        {"Schalter", "an", 1},    {"Schalter", "aus", 0},      {"Schalter", "*max", 2},
        {"Schalter", "halb", -2}, {"Schalter", "AN", -2},  // state texts compare exactly
        {"schalter", "an", 1},                             // the list key does not
        {"Makro", "an", -1},      {"Unbekannt", "an", -1},     {"", "an", -1},
        {"Schalter", "", -1},     {"AufAbTaste", "abStop", 5}, {"AufAbTaste", "*max", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeStateIndex(c.type, c.state), c.index) << c.type << " / " << c.state;
}

// This function works on an info string already fetched. Unlike TypeStateIndex, it returns -1 for
// a state that is missing. A type without states has a "*max" of 0.
TEST_F(ObjTypesTest, StateIndexInInfo) {
    const QString licht = GetTypeInfo("Licht");
    EXPECT_EQ(StateIndexInInfo(licht, "an"), 1);
    EXPECT_EQ(StateIndexInInfo(licht, "*max"), 2);
    EXPECT_EQ(StateIndexInInfo(licht, "halb"), -1);
    EXPECT_EQ(StateIndexInInfo("Leer", "*max"), 0);
    EXPECT_EQ(StateIndexInInfo("Leer", "an"), -1);
    // The walk stops at the first gap in the numbering.
    EXPECT_EQ(StateIndexInInfo("X;1Z:a;3Z:c", "c"), -1);
}

// The number here is one-based: 4 reads 4Z, "viertel". Rolllade2 has only five states, so 6 gives
// empty, and 0 gives empty too.
TEST_F(ObjTypesTest, TypeStateText) {
    EXPECT_EQ(TypeStateText("Rolllade2", 4), "viertel");
    EXPECT_EQ(TypeStateText("Rolllade2", 6), "");
    EXPECT_EQ(TypeStateText("Licht", 0), "");
    EXPECT_EQ(TypeStateText("Unbekannt", 1), "");
}

// A rebuild refills both lists with the 13 built-in types in the same order. It drops user types
// such as Ampel and leaves out QX17, which GetTypeInfo still knows as a base type.
TEST_F(ObjTypesTest, RebuildLoadsBuiltInTypesWithoutTheDialer) {
    addUserType("Ampel", "Ampel;1Z:rot;1V:B0");
    RebuildTypeLists();
    EXPECT_EQ(TypDefList.Count(), 13);
    EXPECT_EQ(TypDefBList.Count(), 13);
    EXPECT_EQ(TypDefList.IndexOf("QX17"), -1);
    EXPECT_EQ(TypDefBList.IndexOf("QX17"), -1);
    EXPECT_EQ(TypDefList.IndexOf("Ampel"), -1);
    EXPECT_EQ(TypDefList.Strings(0), "Licht");
    EXPECT_EQ(TypDefList.Strings(12), "Auge");
    for (const auto& row : TypDefList) EXPECT_EQ(row.item->Kind, 1);
    // TypDefBList holds each type's picture info, the same text BuildPictureInfo makes from its
    // row.
    EXPECT_EQ(TypDefBList.Objects(0)->Text, "Licht;1B:RUB_Z_LichtK_1a;2B:RUB_Z_LichtK_1e;OZ:1");
    EXPECT_EQ(TypDefInfo("Markise"), "Markise;1Z:oben;1V:B30;2Z:unten;2V:B30;3Z:halb;3V:B8");
}

// The OZ code comes from the row's second field, e.g. {"T", 7, …} gives "OZ:7". The made-up rows
// show that a picture field yielding no pictures leaves an empty section between the semicolons.
TEST_F(ObjTypesTest, BuildPictureInfo) {
    struct Case {
        TZustInfoRec row;
        const char* info;
    };
    const Case cases[] = {
        {ZustInfoTable[0], "Licht;1B:RUB_Z_LichtK_1a;2B:RUB_Z_LichtK_1e;OZ:1"},
        {ZustInfoTable[13],
         "Rolllade;1B:RUB_Z_Window_k1;2B:RUB_Z_Window_k2;3B:RUB_Z_Window_k3;OZ:20"},
        {ZustInfoTable[37], "Auge;1B:RUB_Z_Eye_1;2B:RUB_Z_Eye_2;OZ:99"},
        {{"T", 1, 0, 0, "Plain", "x"}, "T;;OZ:1"},
        {{"T", 7, 0, 0, "Kein#Zaehler+", "x"}, "T;;OZ:7"},
        {{"T", 1, 0, 0, "NurPlus+", "x"}, "T;;OZ:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildPictureInfo(c.row), c.info);
}

TEST_F(ObjTypesTest, PictureLookups) {
    EXPECT_EQ(PictureInfoByType("Licht"), BuildPictureInfo(ZustInfoTable[0]));
    EXPECT_EQ(PictureInfoByName("Markise"),
              "Markise;1B:RUB_Z_Markise_k1;2B:RUB_Z_Markise_k2;3B:RUB_Z_Markise_k3;OZ:20");
    EXPECT_EQ(PictureInfoByGroup(2021),
              "AufAbTaste;1B:RUB_FBTaste1;2B:RUB_FBTaste2;3B:RUB_FBTaste3;4B:RUB_FBTaste4;"
              "5B:RUB_FBTaste5;6B:RUB_FBTaste6;OZ:1");
    // Group 0 lands on the first row. An unknown group, a type in other case, or an unknown name
    // each give empty.
    EXPECT_EQ(PictureInfoByGroup(0), BuildPictureInfo(ZustInfoTable[0]));
    EXPECT_EQ(PictureInfoByGroup(9001), "");
    EXPECT_EQ(PictureInfoByType("licht"), "");  // exact comparison
    EXPECT_EQ(PictureInfoByName("Unbekannt"), "");
}

// A type with a fixed code ignores the OZ in its picture text, as SSensor gives 1 despite OZ:4.
// Auge takes its OZ of 99. Ampel has no OZ and gives 0, and "licht" in lower case is not matched
// and also gives 0.
TEST_F(ObjTypesTest, TypeCodeOf) {
    struct Case {
        const char* type;
        const char* pictures;
        int code;
    };
    const Case cases[] = {
        {"Licht", "", 1},
        {"SSensor", "SSensor;OZ:4", 1},  // fixed code wins over OZ
        {"Dimmer", "", 51},
        {"ASensor", "", 4},
        {"Rolllade2", "", 20},
        {"Feuchtesensor", "", 53},
        {"Lichtsensor", "", 61},
        {"Zeichen", "Zeichen;OZ:5", 0},
        {"TQW25k-Raumregler", "", 52},
        {"ASchalter", "", 9},
        {"Windsensor", "", 103},
        {"Regenmenge", "", 104},
        {"QX17", "", 711},
        {"Auge", "Auge;1B:RUB_Z_Eye_1;OZ:99", 99},
        {"Ampel", "Ampel;1B:Bampel.bmp", 0},
        {"licht", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TypeCodeOf(c.type, c.pictures), c.code) << c.type;
}

TEST_F(ObjTypesTest, DefaultPictureInfoByModuleType) {
    struct Case {
        int32_t code;
        QString expected;
    };
    // A seeded text tells three outcomes apart: replaced, cleared to empty (557, 301) or left as
    // it was (221, 223, 230).
    const QString untouched = "Vorher;1B:Rx;OZ:1";
    const Case cases[] = {
        {201, PictureInfoByName("Stehlampe klein")},
        {202, PictureInfoByType("Licht")},
        {239, PictureInfoByType("Licht")},
        {252, PictureInfoByName("Rolllade klein")},
        {404, PictureInfoByName("Geräteschalter")},
        {402, PictureInfoByName("Lichtschalter klein")},
        {413, PictureInfoByName("Thermosensor")},
        {414, BuildPictureInfo(ZustInfoTable[23])},
        {555, PictureInfoByName("Tür/Fenster")},
        {437, PictureInfoByName("Taster")},
        {557, ""},
        {301, ""},
        {221, untouched},
        {223, untouched},
        {230, untouched},
    };
    for (const Case& c : cases) {
        QString info = untouched;
        DefaultPictureInfo(c.code, info);
        EXPECT_EQ(info, c.expected) << c.code;
    }
}

// The catalogue's models (the dimmers aside, which keep the caller's text) against the picture row
// their objects start with, by row number, so a default that picks a neighbouring row of the same
// type is caught.
TEST_F(ObjTypesTest, DefaultPictureInfoLandsOnItsRow) {
    struct Case {
        int32_t code;
        int row;  // picture row, -1 for an empty result
    };
    const Case cases[] = {
        {201, 4},  {202, 0},  {204, 0},  {205, 0},  {207, 0},  {217, 0},   {218, 0},
        {219, 0},  {239, 0},  {251, 13}, {252, 13}, {401, 21}, {403, 21},  {404, 21},
        {405, 21}, {406, 21}, {407, 21}, {409, 21}, {410, 21}, {419, 21},  {439, 21},
        {402, 18}, {411, 25}, {412, 26}, {413, 27}, {414, 23}, {420, 35},  {555, 35},
        {437, 38}, {438, 38}, {553, 32}, {554, 31}, {557, -1}, {421, -1},  {551, -1},
        {552, -1}, {565, -1}, {301, -1}, {707, -1}, {711, -1}, {1071, -1}, {801, -1},
    };
    for (const Case& c : cases) {
        QString info = "Vorher";
        DefaultPictureInfo(c.code, info);
        // A row of -1 expects the info to be cleared, so the seeded "Vorher" must not survive.
        EXPECT_EQ(info, c.row < 0 ? QString() : BuildPictureInfo(ZustInfoTable[c.row])) << c.code;
    }
}

}  // namespace
