// The value store: saving and restoring named values through their texts, the record layout of
// the two store files, and the whole-file write that keeps the old file on any failure.
#include "engine/ValueStore.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstring>

#include "engine/ObjValues.h"
#include "engine/StatementErrors.h"
#include "engine/Symbols.h"
#include "engine/Tokens.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/WholeFile.h"

namespace {
const QString kAll = QStringLiteral("*ALL");
const QString kAllVariables = QStringLiteral("*ALLV");

void SetField(uint8_t& len, char* chars, const QString& text) {
    const QByteArray bytes = ToAnsi(text).left(kStoreTextMax);
    len = static_cast<uint8_t>(bytes.size());
    std::memcpy(chars, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString Upper(const QString& text) {
    return FromAnsi(UpperAnsi(ToAnsi(text)));
}

// The records of one save, and the names whose texts the file could not hold as they were: a
// character without a Windows-1252 byte is stored as one "?". A text cut to its 64 characters
// is no such change.
class TRecordMaker {
public:
    TStoreRecord operator()(const QString& name, const QString& value) {
        const TStoreRecord r = MakeStoreRecord(name, value);
        if (!name.startsWith(StoreRecordName(r)) || !value.startsWith(StoreRecordValue(r))) {
            changed_ << StoreRecordName(r);
            // The same texts saved again in a loop are the same note; others are told.
            texts_ += name + u'=' + value + u'\x1f';
        }
        return r;
    }
    // One log line for the whole save, so that a save of every value stays readable.
    void Tell(const QString& path) const {
        constexpr int kNamed = 10;
        if (changed_.isEmpty()) return;
        QString names = changed_.mid(0, kNamed).join(QStringLiteral(", "));
        if (changed_.size() > kNamed)
            names += QStringLiteral(" und %1 weitere").arg(changed_.size() - kNamed);
        LogStatementError(
            QStringLiteral("Zeichenkodierung ") + path + u'\x1f' + texts_,
            QStringLiteral("Datei %1: %2 durch die Zeichenkodierung verändert (Zeichen "
                           "ohne Windows-1252-Code als \"?\" gespeichert): %3")
                .arg(path, changed_.size() == 1 ? QStringLiteral("Wert") : QStringLiteral("Werte"),
                     names));
    }

private:
    QStringList changed_;
    QString texts_;
};

bool WriteRecords(const QString& path, const std::vector<TStoreRecord>& records,
                  const TRecordMaker& made) {
    if (!WriteWholeFile(path, StoreRecordBytes(records))) return false;
    made.Tell(path);
    return true;
}
}  // namespace

std::vector<TStoreRecord> ParseStoreRecords(const QByteArray& bytes, bool* damaged) {
    std::vector<TStoreRecord> records(static_cast<size_t>(bytes.size() / kStoreRecordSize));
    if (!records.empty())
        std::memcpy(records.data(), bytes.constData(), records.size() * kStoreRecordSize);
    for (TStoreRecord& r : records) {
        r.NameLen = std::min<uint8_t>(r.NameLen, kStoreTextMax);
        r.ValueLen = std::min<uint8_t>(r.ValueLen, kStoreTextMax);
    }
    if (damaged) *damaged = bytes.size() % kStoreRecordSize != 0;
    return records;
}

QByteArray StoreRecordBytes(const std::vector<TStoreRecord>& records) {
    return QByteArray(reinterpret_cast<const char*>(records.data()),
                      static_cast<qsizetype>(records.size() * kStoreRecordSize));
}

TStoreRecord MakeStoreRecord(const QString& name, const QString& value) {
    TStoreRecord r;
    SetField(r.NameLen, r.Name, name);
    SetField(r.ValueLen, r.Value, value);
    return r;
}

QString StoreRecordName(const TStoreRecord& r) {
    return FromAnsi(QByteArrayView(r.Name, r.NameLen));
}

QString StoreRecordValue(const TStoreRecord& r) {
    return FromAnsi(QByteArrayView(r.Value, r.ValueLen));
}

QString ValueStorePath(bool recovery) {
    return JoinPath(DataDir,
                    recovery ? QStringLiteral("SAVEVALI.CSY") : QStringLiteral("SAVEVAL.CSY"));
}

bool SaveRestoreValues(const TRunValues& run, int mode, const QString& givenNames) {
    // 1. and 2. The file and the mode; the names asked for.
    const QString path = ValueStorePath(mode < 0);
    mode = std::abs(mode);
    if (mode != 1 && mode != 2) return false;
    QString names = Upper(QString(givenNames).remove(u' ')).trimmed();
    const bool all = names == kAll || names == kAllVariables;
    // Number values go without thousands separators, so that they read back.
    auto valueOf = [&run](const QString& name) {
        QString value;
        GetObjVal(run, name, value, true);
        return value;
    };

    TRecordMaker record;
    // 3. A full save replaces the file.
    if (mode == 1 && all) {
        std::vector<TStoreRecord> records;
        if (names == kAll) {
            for (int i = 0; i < run.RunObjectList.Count(); ++i) {
                const TPSObj* obj = run.RunObject(i);
                if (!obj || !obj->Used || obj->ObjName == QLatin1String("Uhr") ||
                    obj->Typ == QLatin1String("Makro"))
                    continue;
                records.push_back(record(obj->ObjName, ObjectValueText(run, i, true)));
            }
        } else {
            for (int s = 0; s < run.Symbols.Count(); ++s) {
                const QString& key = run.Symbols.Strings(s);
                if (key == kConstName) continue;  // constants of the macro text hold no value
                records.push_back(record(key, valueOf(key)));
            }
        }
        return WriteRecords(path, records, record);
    }

    // 4. Every name between two ";".
    if (!all) {
        names.replace(u',', u';');
        if (!names.startsWith(u';')) names.prepend(u';');
        if (!names.endsWith(u';')) names.append(u';');
    }

    // 5. The records in file order.
    QFile file(path);
    QByteArray bytes;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            LogStatementError(QStringLiteral("Lesen ") + path,
                              QStringLiteral("Fehler beim Lesen der Datei ") + path);
            return false;
        }
        bytes = file.readAll();
        file.close();
    }
    bool damaged = false;
    std::vector<TStoreRecord> records = ParseStoreRecords(bytes, &damaged);
    if (damaged)
        LogStatementError(QStringLiteral("beschädigt ") + path,
                          QStringLiteral("Datei %1 beschädigt: %2 Bytes am Ende nicht gelesen")
                              .arg(path, QString::number(bytes.size() % kStoreRecordSize)));

    // Object names are looked up once per call: a store holds thousands of them.
    QHash<QString, int> objectIndex;
    if (mode == 2) {
        objectIndex.reserve(run.RunObjectList.Count());
        for (int i = run.RunObjectList.Count() - 1; i >= 0; --i)
            objectIndex.insert(ListKey(run.RunObjectList.Strings(i)), i);
    }
    auto restore = [&](const TStoreRecord& r) {
        const QString name = StoreRecordName(r);
        // Restored values are shown but neither sent nor allowed to start macros. Names of
        // objects that are gone are skipped.
        if (name.contains(u'.')) {
            SetObjValName(run, name, StoreRecordValue(r), kNoQueueNoSend);
        } else if (const auto found = objectIndex.constFind(ListKey(name));
                   found != objectIndex.cend()) {
            SetObjValIdx(run, *found, StoreRecordValue(r), kNoQueueNoSend);
        }
    };
    for (TStoreRecord& r : records) {
        if (mode == 2 && all) {
            restore(r);
            continue;
        }
        const QString name = Upper(StoreRecordName(r));
        const QString key = u';' + name + u';';
        const qsizetype at = names.indexOf(key);
        if (at < 0) continue;
        if (mode == 2) {
            restore(r);
        } else {
            // Rewritten in place: the bytes behind the new texts stay as they were.
            const TStoreRecord fresh = record(name, valueOf(name));
            r.NameLen = fresh.NameLen;
            std::memcpy(r.Name, fresh.Name, fresh.NameLen);
            r.ValueLen = fresh.ValueLen;
            std::memcpy(r.Value, fresh.Value, fresh.ValueLen);
            names.replace(at, key.size(), QStringLiteral(";"));
        }
    }
    if (mode == 2) return true;

    // 6. Names not yet in the file are appended in their order.
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        records.push_back(record(name, valueOf(name)));
    // 7. The file is written whole.
    return WriteRecords(path, records, record);
}
