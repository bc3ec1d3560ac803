// Object types, their states and their default pictures: the type-info and picture-info strings,
// the type lists built from the built-in descriptors, and the lookups of states and pictures.
#pragma once

#include <QString>
#include <cstdint>

struct TZustInfoRec;

// Object type codes (`ObjTypO`): what a statement can do with an object follows from them.
inline constexpr int16_t kSwitchObjectType = 1;         // lights, devices, switches, buttons
inline constexpr int16_t kSenderChannelObjectType = 2;  // sender channels in double-channel mode
inline constexpr int16_t kAlarmSensorObjectType = 4;
inline constexpr int16_t kAlarmSwitchObjectType = 9;  // "ASchalter"
// The object type of moving objects (shutters, awnings): a state of -10 is their stop request.
inline constexpr int16_t kMovingObjectType = 20;
inline constexpr int16_t kTextObjectType = 30;
inline constexpr int16_t kDimmerObjectType = 51;
inline constexpr int16_t kRoomControllerObjectType = 52;
inline constexpr int16_t kClimateSensorObjectType = 53;  // temperature and humidity
inline constexpr int16_t kLightSensorObjectType = 61;
inline constexpr int16_t kWindSensorObjectType = 103;
inline constexpr int16_t kRainAmountObjectType = 104;
inline constexpr int16_t kAlarmDialerObjectType = 711;

// The type-info string of a type: "Name;1Z:text;1V:code;2Z:...", from the built-in descriptor
// in BaseTypeList, else the text TypDefList holds, else empty.
QString GetTypeInfo(const QString& typeName);
// The text TypDefList holds for the type, or empty.
QString TypDefInfo(const QString& typeName);

// 0-based index of a state in a type-info string; the number of states for "*max"; -1 when the
// string has no such state.
int StateIndexInInfo(const QString& typeInfo, const QString& stateText);
// The same through TypDefList: -1 for "Makro", an empty type or state, or an unknown type; the
// number of states for "*max"; -2 when the type exists without that state.
int TypeStateIndex(const QString& typeName, const QString& stateText);
// Text of state n (1-based) of a type of TypDefList; empty when the type or state is absent.
QString TypeStateText(const QString& typeName, int n);

// Empties TypDefList and TypDefBList and loads the built-in types (all but the alarm dialer).
void RebuildTypeLists();
// Fills BaseTypeList with the 14 built-in descriptors (kind 1) and rebuilds the type lists; the
// module selection does this when it is created.
void FillBaseTypeList();

// Object type code (`ObjTypO`) of a type; for a type without a fixed code the number after "OZ:"
// in the picture-info string, or 0.
int16_t TypeCodeOf(const QString& typeName, const QString& pictureInfo);

// Picture-info string of a picture-symbol row: "Type;1B:Rpic;2B:Rpic...;OZ:code".
QString BuildPictureInfo(const TZustInfoRec& row);
// Picture-info string of the first picture row whose TypeCode, TypeName or DisplayName matches;
// empty when none does.
QString PictureInfoByGroup(int code);
QString PictureInfoByType(const QString& typeName);
QString PictureInfoByName(const QString& displayName);
// The default pictures for the objects of a new module of that type code. For the dimmer codes
// 220 to 230 the caller's text stays as it is.
void DefaultPictureInfo(int32_t moduleTypeCode, QString& pictureInfo);
