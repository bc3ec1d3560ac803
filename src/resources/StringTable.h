// The program's string table: user texts, macro keywords and system-value names by numeric id.
#pragma once

#include <QString>

struct StringRow {
    int id;
    const char* text;  // UTF-8
};

// The text of an id, or an empty text when the table has no such id.
QString LoadStr(int id);
