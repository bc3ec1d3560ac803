// The German string table. Each area of the program keeps its rows in its own file under
// strings/, so that the table reads as the list of texts it is; the lookup stringIndex is built once.
#include "resources/StringTable.h"

#include <QHash>

namespace {
// Rows of every area; an id must appear only once (checked by a test).
constexpr StringRow kRows[] = {
#include "resources/strings/general.inc"
#include "resources/strings/foundation.inc"
#include "resources/strings/catalogue.inc"
#include "resources/strings/macro.inc"
#include "resources/strings/suncounters.inc"
#include "resources/strings/projectfile.inc"
#include "resources/strings/debugger.inc"
};

const QHash<int, QString>& stringIndex() {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        for (const StringRow& r : kRows) t.insert(r.id, QString::fromUtf8(r.text));
        return t;
    }();
    return table;
}
}  // namespace

QString LoadStr(int id) { return stringIndex().value(id); }

// For the test that no id is given twice.
int StringTableRowCount() { return static_cast<int>(std::size(kRows)); }
int StringTableDistinctIds() { return static_cast<int>(stringIndex().size()); }
