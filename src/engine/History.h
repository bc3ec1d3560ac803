// The history files beside the project file: the header file ".HYH" with one record per recorded
// object, rewritten at every run start, and the data file ".HYD" to which every recorded value
// change appends one 16-byte record.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "model/Items.h"
#include "model/StrList.h"

class TValueFace;
class TRunTick;
class THistorySink;

constexpr int kHistoryHeaderSize = 298;
constexpr int kHistoryRecordSize = 16;

// Record types of the data file.
constexpr uint8_t kHistoryValue = 0;
constexpr uint8_t kHistoryTemperature = 11;
constexpr uint8_t kHistoryWindow = 12;

#pragma pack(push, 1)
struct THistoryHeader {
    uint8_t NameLen = 0;
    char Name[32] = {};
    uint8_t Unused1 = 0;
    int16_t ObjNr = 0;
    uint16_t DeviceType = 0;
    int16_t ObjTypO = 0;
    uint8_t StatesLen = 0;
    char States[255] = {};
    uint8_t Zero = 0;
    uint8_t Unused2 = 0;
};
struct THistoryRecord {
    uint8_t Year = 0;  // year - 2000
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    int16_t ObjNr = 0;
    float Value = 0;
    uint8_t Kind = 0;
    uint8_t RecordType = 0;
    uint8_t Zero1 = 0;
    uint8_t Zero2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(THistoryHeader) == kHistoryHeaderSize);
static_assert(sizeof(THistoryRecord) == kHistoryRecordSize);

// The two file names: the project file's folder and its name up to the name's first ".", then
// ".HYH" or ".HYD" (a "." in a folder name does not cut it).
QString HistoryFileName(const QString& projectFile, bool header);
// The header record of an object.
THistoryHeader MakeHistoryHeader(const TPSObj& obj);
// Writes the header file of the run's recorded objects and opens the data file: the sink that
// appends their records, or null (the user has been told) when either file cannot be used.
// Records carry the run's date as the tick keeps it and the object's value as the macro machine
// gives it.
std::unique_ptr<THistorySink> OpenHistoryFiles(const TStrList<PPSObj>& objects,
                                               const TRunTick& tick, TValueFace& values);
// Closes the data file of a sink `OpenHistoryFiles` made.
void CloseHistoryFile(THistorySink& sink);
