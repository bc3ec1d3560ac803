// Object types, states and default pictures: the conversions between the built-in descriptors,
// the type-info and picture-info strings, and the type lists that hold them.
#include "model/ObjTypes.h"

#include <memory>

#include "model/Catalogue.h"
#include "model/CatalogueText.h"
#include "model/DeviceModels.h"
#include "model/EnumRows.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "resources/StringTable.h"

using namespace CatalogueText;

namespace {

// Gives empty text both when the key is absent and when its entry carries no object, so callers
// cannot tell the two apart.
QString listText(const TStrObjList& list, const QString& key) {
    const int i = list.IndexOf(key);
    if (i < 0 || !list.Objects(i)) return QString();
    return list.Objects(i)->Text;
}

// Types whose object type code is fixed; any other takes the "OZ:" of its pictures.
struct TypeCodeDef {
    // A string id: TypeCodeOf compares the type name with LoadStr of it.
    int type;
    int16_t code;
};
// clang-format off
constexpr TypeCodeDef kTypeCodes[] = {
    {T_EAGeraet,          kSwitchObjectType},
    {T_Schalter,          kSwitchObjectType},
    {T_Licht,             kSwitchObjectType},
    {T_Taster,            kSwitchObjectType},
    {T_SSensor,           kSwitchObjectType},
    {T_Dimmer,            kDimmerObjectType},
    {T_ASensor,           kAlarmSensorObjectType},
    {T_Rolllade,          kMovingObjectType},
    {T_Rolllade2,         kMovingObjectType},
    {T_Markise,           kMovingObjectType},
    {T_TempSensor,        kClimateSensorObjectType},
    {T_Feuchtesensor,     kClimateSensorObjectType},
    {T_Lichtsensor,       kLightSensorObjectType},
    {T_Zeichen,           0},
    {T_TQW25kRaumregler,  kRoomControllerObjectType},
    {T_ASchalter,         kAlarmSwitchObjectType},
    {T_Windsensor,        kWindSensorObjectType},
    {T_Regenmenge,        kRainAmountObjectType},
    {T_QX17,              kAlarmDialerObjectType},
};
// clang-format on

enum class PicLookup { ByName, ByType, ByGroup, ByTypeCode, Unchanged };
// DefaultPictureInfo indexes kDefaultPictures by the TDefaultPicture value, so the rows must stay
// in enumerator order, as the static_assert below demands.
struct DefaultPictureDef {
    TDefaultPicture picture;
    PicLookup lookup;
    int arg;  // string id for ByName and ByType, group code for ByGroup
};
// clang-format off
//   default picture                      lookup                 of
constexpr DefaultPictureDef kDefaultPictures[] = {
    {TDefaultPicture::ByTypeCode,   PicLookup::ByTypeCode, 0},
    {TDefaultPicture::StandardLamp, PicLookup::ByName,     R_StehlampeKlein},
    {TDefaultPicture::Light,        PicLookup::ByType,     T_Licht},
    {TDefaultPicture::Shutter,      PicLookup::ByName,     R_RollladeKlein},
    {TDefaultPicture::DeviceSwitch, PicLookup::ByName,     R_Geraeteschalter},
    {TDefaultPicture::LightSwitch,  PicLookup::ByName,     R_LichtschalterKlein},
    {TDefaultPicture::Twilight,     PicLookup::ByName,     R_Daemmerungssensor},
    {TDefaultPicture::Rain,         PicLookup::ByName,     R_Regensensor},
    {TDefaultPicture::Thermometer,  PicLookup::ByName,     R_Thermosensor},
    {TDefaultPicture::Motion,       PicLookup::ByName,     R_BewegungsmelderKlein},
    {TDefaultPicture::DoorWindow,   PicLookup::ByName,     R_TuerFenster},
    {TDefaultPicture::Button,       PicLookup::ByName,     R_Taster},
    {TDefaultPicture::WaterAlarm,   PicLookup::ByName,     R_Wassermelder},
    {TDefaultPicture::SmokeAlarm,   PicLookup::ByName,     R_Rauchmelder},
    {TDefaultPicture::NoPicture,    PicLookup::ByGroup,    9001},  // no row carries it: empty
    {TDefaultPicture::Unchanged,    PicLookup::Unchanged,  0},     // dimmers keep what they have
};
// clang-format on
static_assert(OneRowPerEnumerator(kDefaultPictures, &DefaultPictureDef::picture),
              "one lookup per default picture, in the enumerators' order");

// Counts the states of a type-info string the way the state lookups walk it.
int stateWalk(const QString& typeInfo, const QString& stateText, bool& found) {
    // Walks "1Z:", "2Z:", ... until a value is empty or equals the state text. For
    // "X;1Z:Aus;1V:0;2Z:Ein;2V:1" and "Ein", n stops at 2 and 1 is returned. For "*max" the walk
    // runs to the empty "3Z:" and returns 2, the number of states. An empty state text is never
    // found, since the walk only ends on it at the empty value.
    int n = 1;
    QString v = GetKeyValue("1Z:", typeInfo);
    while (!v.isEmpty() && v != stateText) {
        ++n;
        v = GetKeyValue(QString::number(n) + "Z:", typeInfo);
    }
    found = !v.isEmpty() || stateText == "*max";
    return n - 1;
}

}  // namespace

// A descriptor gives one state per field beyond its first two, each read from key "n:" and split
// at the first ">": "Ein>1" becomes "1Z:Ein;1V:1;", and a state without ">" gets an empty code.
QString GetTypeInfo(const QString& typeName) {
    const int base = BaseTypeList.IndexOf(typeName);
    if (base >= 0 && BaseTypeList.Objects(base)) {
        const QString desc = BaseTypeList.Objects(base)->Text;
        QString result = typeName + ";";
        const int count = FieldCount(desc);
        for (int n = 1; n <= count - 2; ++n) {
            const QString state = GetKeyValue(QString::number(n) + ":", desc);
            const int gt = state.indexOf('>');
            const QString text = gt < 0 ? state : state.left(gt);
            const QString code = gt < 0 ? QString() : state.mid(gt + 1);
            result += QString("%1Z:").arg(n) + text + ";" + QString("%1V:").arg(n) + code + ";";
        }
        // Drops the trailing ";"; with no states the result is just the type name.
        result.chop(1);
        return result;
    }
    // Types not in BaseTypeList, or whose entry has no object, fall back to the text TypDefList
    // holds.
    return listText(TypDefList, typeName);
}

QString TypDefInfo(const QString& typeName) {
    return listText(TypDefList, typeName);
}

int StateIndexInInfo(const QString& typeInfo, const QString& stateText) {
    bool found = false;
    const int index = stateWalk(typeInfo, stateText, found);
    return found ? index : -1;
}

// An entry without an object walks an empty string: -2 for any state, 0 for "*max".
int TypeStateIndex(const QString& typeName, const QString& stateText) {
    if (typeName == LoadStr(T_Makro) || typeName.isEmpty() || stateText.isEmpty()) return -1;
    const int i = TypDefList.IndexOf(typeName);
    if (i < 0) return -1;
    bool found = false;
    const int index = stateWalk(TypDefList.Objects(i) ? TypDefList.Objects(i)->Text : QString(),
                                stateText, found);
    return found ? index : -2;
}

QString TypeStateText(const QString& typeName, int n) {
    const QString info = TypDefInfo(typeName);
    // States are 1-based, so n below 1 gives empty text rather than reading "0Z:".
    if (info.isEmpty() || n < 1) return QString();
    return GetKeyValue(QString::number(n) + "Z:", info);
}

// Both lists are cleared first, so a descriptor name missing from BaseTypeList finds nothing in
// TypDefList during the rebuild and gets empty type info. TypDefBList takes the picture row with
// the same TypeName, or empty text.
void RebuildTypeLists() {
    TypDefList.Clear();
    TypDefBList.Clear();
    const QString dialer = LoadStr(T_QX17);
    for (const TTypStrRec& desc : TypStrTable) {
        const QString name = GetField(1, desc);
        if (name == dialer) continue;
        TypDefList.AddObject(name, std::make_shared<TStrObj>(TStrObj{GetTypeInfo(name), 1}));
        TypDefBList.AddObject(name, std::make_shared<TStrObj>(TStrObj{PictureInfoByType(name), 1}));
    }
}

void FillBaseTypeList() {
    BaseTypeList.Clear();
    for (const TTypStrRec& desc : TypStrTable)
        BaseTypeList.AddObject(GetField(1, desc), std::make_shared<TStrObj>(TStrObj{desc, 1}));
    // Must follow the fill: GetTypeInfo reads the descriptors from BaseTypeList.
    RebuildTypeLists();
}

// The fixed codes are checked first, so a type in kTypeCodes ignores its picture info's "OZ:"; the
// "Zeichen" type yields 0.
int16_t TypeCodeOf(const QString& typeName, const QString& pictureInfo) {
    for (const TypeCodeDef& t : kTypeCodes)
        if (typeName == LoadStr(t.type)) return t.code;
    return static_cast<int16_t>(StrToIntZero(GetKeyValue("OZ:", pictureInfo)));
}

// A base ending in "#" gives two pictures with "a" and "e" appended: "Lampe#" yields
// "1B:RLampea;2B:RLampee". A base ending in "+" counts from the number between "#" and "+":
// "Rollo#3+" yields "1B:RRollo1;2B:RRollo2;3B:RRollo3". Any other base, or a "+" without "#",
// leaves the pictures empty: "Type;;OZ:n".
QString BuildPictureInfo(const TZustInfoRec& row) {
    const QString& base = row.PicBase;
    QString pictures;
    if (base.endsWith('#')) {
        const QString p = base.left(base.size() - 1);
        pictures = "1B:R" + p + "a" + ";" + "2B:R" + p + "e";
    } else if (base.endsWith('+')) {
        const int hash = base.indexOf('#');
        if (hash >= 0) {
            const QString p = base.left(hash);
            const int count = StrToIntZero(base.mid(hash + 1, base.size() - hash - 2));
            QStringList fields;
            for (int n = 1; n <= count; ++n)
                fields << QString("%1B:R").arg(n) + p + QString::number(n);
            pictures = fields.join(';');
        }
    }
    return row.TypeName + ";" + pictures + ";OZ:" + QString::number(row.OZ);
}

// A linear scan where the first matching row wins; the two lookups below work the same way on
// TypeName and DisplayName.
QString PictureInfoByGroup(int code) {
    for (const TZustInfoRec& row : ZustInfoTable)
        if (row.TypeCode == code) return BuildPictureInfo(row);
    return QString();
}

QString PictureInfoByType(const QString& typeName) {
    for (const TZustInfoRec& row : ZustInfoTable)
        if (row.TypeName == typeName) return BuildPictureInfo(row);
    return QString();
}

QString PictureInfoByName(const QString& displayName) {
    for (const TZustInfoRec& row : ZustInfoTable)
        if (row.DisplayName == displayName) return BuildPictureInfo(row);
    return QString();
}

// DeviceModelOf chooses the row. ByTypeCode uses the module type code itself as the group code;
// ByName and ByType load the row's string id first. Unchanged returns without touching the
// caller's text.
void DefaultPictureInfo(int32_t moduleTypeCode, QString& pictureInfo) {
    const DefaultPictureDef& d =
        kDefaultPictures[static_cast<size_t>(DeviceModelOf(moduleTypeCode).picture)];
    switch (d.lookup) {
        case PicLookup::ByName:
            pictureInfo = PictureInfoByName(LoadStr(d.arg));
            return;
        case PicLookup::ByType:
            pictureInfo = PictureInfoByType(LoadStr(d.arg));
            return;
        case PicLookup::ByGroup:
            pictureInfo = PictureInfoByGroup(d.arg);
            return;
        case PicLookup::ByTypeCode:
            pictureInfo = PictureInfoByGroup(moduleTypeCode);
            return;
        case PicLookup::Unchanged:
            return;
    }
}
