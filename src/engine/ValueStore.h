// The value store files "SAVEVAL.CSY" (SICHERN and LADEN) and "SAVEVALI.CSY" (the crash recovery):
// fixed 130-byte records of a name and a value text, written whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TRunValues;

constexpr int kStoreRecordSize = 130;
constexpr int kStoreTextMax = 64;

// One record as it lies in the file: length byte + 64 characters of the name, the same of the
// value text (Windows-1252).
#pragma pack(push, 1)
struct TStoreRecord {
    uint8_t NameLen = 0;
    char Name[kStoreTextMax] = {};
    uint8_t ValueLen = 0;
    char Value[kStoreTextMax] = {};
};
#pragma pack(pop)
static_assert(sizeof(TStoreRecord) == kStoreRecordSize);

// The records of a store file's bytes. A length above 64 reads as 64; a partial record at the
// end is not read (`damaged` tells of it).
std::vector<TStoreRecord> ParseStoreRecords(const QByteArray& bytes, bool* damaged = nullptr);
QByteArray StoreRecordBytes(const std::vector<TStoreRecord>& records);
// A record's name and value (cut to 64 characters), and the texts back.
TStoreRecord MakeStoreRecord(const QString& name, const QString& value);
QString StoreRecordName(const TStoreRecord& r);
QString StoreRecordValue(const TStoreRecord& r);
// The store files in the data folder.
QString ValueStorePath(bool recovery);
// The value store of a run: mode 1 saves, 2 restores the named values ("SAVEVAL.CSY"); -1 and -2
// do the same on the recovery file "SAVEVALI.CSY". False when the file could not be used.
bool SaveRestoreValues(const TRunValues& run, int mode, const QString& names);
