// The single-step debugger's logic without its window: watched variables formatted by their
// class, the word around the caret that a watch asks for, and breakpoint markers.
#include "engine/Debug.h"

#include <algorithm>

#include "engine/Symbols.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/TimeSlots.h"
#include "resources/StringTable.h"

namespace {

// String-table ids of the texts a watch line shows: the invalid-name suffix and the thermostat's
// window states.
constexpr int kInvalidNameId = 64783;  // "Ungültiger Name"
constexpr int kWindowOpenId = 65042;   // " GEOEFFNET "
constexpr int kWindowShutId = 65044;   // " GESCHLOSSEN "

// Looks a name up as given first. A name with a dot stops there, even when not found. Otherwise it
// tries "objName.name", then "name.name". For example, "X" in object "Lamp" tries "X", "Lamp.X",
// "X.X".
int findWatched(const TSymbolTable& symbols, const QString& objName, const QString& name) {
    int sym = symbols.IndexOf(name);
    if (sym >= 0 || name.contains(u'.')) return sym;
    sym = symbols.IndexOf(objName + u'.' + name);
    if (sym >= 0) return sym;
    return symbols.IndexOf(name + u'.' + name);
}

// A thermostat temperature as the room controller reported it: the float's own digits, not the
// noise of its widening.
QString temperatureText(float value) {
    // Seven significant digits keep a float such as 0.1f as "0.1" instead of the digits its
    // widening to double adds.
    return FloatToStrF(value, TFloatFormat::General, 7, 0);
}

// The parts FormatWatchValue joins into "name: value [bracket] (label)".
struct TWatchText {
    QString value;
    QString bracket;  // empty: none
    QString label;
};

TWatchText pseudoText(const TVarSpz& v, const TStrList<PPSObj>& runObjects) {
    // Built once. Stands in when the index is out of range or no object, device or record exists,
    // so the fields show reset values.
    static const TTQWData kReset = ResetTQWRecord();
    const TTQWData* found = nullptr;
    if (v.ObjIdx >= 0 && v.ObjIdx < runObjects.Count())
        if (const TPSObj* obj = runObjects.Objects(v.ObjIdx).Get())
            if (const TDevice* dev = obj->DevHandle.Get()) found = dev->TQWData();
    const TTQWData& rec = found ? *found : kReset;
    const QString& type = v.TypeName;
    // Each pseudo type picks one field of the record. An unknown type gives an empty value with
    // the type name as label.
    if (type == QLatin1String("TQWModus")) return {IntToStr(rec.Mode), {}, QStringLiteral("Modus")};
    if (type == QLatin1String("TQWTemp"))
        return {temperatureText(rec.ActualTemp), {}, QStringLiteral("Temperatur")};
    if (type == QLatin1String("TQWKomfT"))
        return {temperatureText(rec.ComfortTemp), {}, QStringLiteral("Komf-Temp")};
    if (type == QLatin1String("TQWAbsT"))
        return {temperatureText(rec.LoweringTemp), {}, QStringLiteral("Abs-Temp")};
    if (type == QLatin1String("TQWVPos"))
        return {IntToStr(rec.ValvePos), {}, QStringLiteral("Ventilposition")};
    if (type == QLatin1String("TQWWinStat"))
        return {LoadStr(rec.WindowState & kTQWWindowBit ? kWindowOpenId : kWindowShutId),
                {},
                QStringLiteral("Fensterzustand")};
    if (type == QLatin1String("TQWAlarm"))
        return {rec.WindowState & kTQWAlarmBit ? QStringLiteral("1") : QStringLiteral("0"),
                {},
                QStringLiteral("Temp.-Alarm")};
    return {{}, {}, type};
}

TWatchText watchText(const TVariable& var, const TStrList<PPSObj>& runObjects) {
    if (auto* v = std::get_if<TVarReal>(&var)) {
        // Eight decimals with the locale's separator, padded to eleven characters. For example,
        // 3.5 becomes " 3.50000000" (with "," as separator, " 3,50000000").
        QString text = QString::number(v->Value, 'f', 8);
        text.replace(u'.', FmtSettings.DecimalSeparator);
        return {text.rightJustified(11), {}, QStringLiteral("Real")};
    }
    if (auto* v = std::get_if<TVarInt>(&var))
        return {IntToStr(v->Value).rightJustified(11), {}, QStringLiteral("Integer")};
    if (auto* v = std::get_if<TVarUser>(&var))
        return {TypeStateText(v->TypeName, v->State + 1), IntToStr(v->State), v->TypeName};
    if (auto* v = std::get_if<TVarStr>(&var)) return {v->Value, {}, QStringLiteral("Zeichen")};
    if (auto* v = std::get_if<TVarTime>(&var))
        return {DateTimeToStr(v->Value), v->TypeName, QStringLiteral("Zeit")};
    if (auto* v = std::get_if<TVarSpz>(&var)) return pseudoText(*v, runObjects);
    // A variant not handled above gives an empty value and label.
    return {};
}

}  // namespace

QString FormatWatchValue(const TSymbolTable& symbols, const TStrList<PPSObj>& runObjects,
                         const QString& objName, const QString& name) {
    if (name.isEmpty()) return {};
    const int sym = findWatched(symbols, objName, name);
    // An unknown name still yields a line, which IsInvalidWatch recognises by its suffix.
    if (sym < 0) return name + QStringLiteral(": ->") + LoadStr(kInvalidNameId);
    const TWatchText t = watchText(symbols.Objects(sym), runObjects);
    QString line = name + QStringLiteral(": ") + t.value;
    if (!t.bracket.isEmpty()) line += QStringLiteral(" [") + t.bracket + u']';
    return line + QStringLiteral(" (") + t.label + u')';
}

bool IsInvalidWatch(const QString& line) {
    // An empty line also counts as invalid, matching FormatWatchValue's result for an empty name.
    return line.isEmpty() || line.endsWith(LoadStr(kInvalidNameId));
}

TTextRange WatchWordRange(const QString& text, int selStart, int selEnd) {
    const int size = static_cast<int>(text.size());
    int start = std::clamp(selStart, 0, size);
    // End is clamped to at least start, so a reversed selection collapses to the caret at start.
    int end = std::clamp(selEnd, start, size);
    // A caret or single character grows outward over identifier characters on both sides. A longer
    // selection only trims non-identifier characters from its ends and may become empty.
    if (end - start < 2) {
        end = start;
        while (start > 0 && IdentChars.Contains(text.at(start - 1))) --start;
        while (end < size && IdentChars.Contains(text.at(end))) ++end;
    } else {
        while (start < end && !IdentChars.Contains(text.at(start))) ++start;
        while (end > start && !IdentChars.Contains(text.at(end - 1))) --end;
    }
    return {start, end};
}

bool ToggleBreakpoint(QStringList& pgm, int line) {
    // Out-of-range and empty lines are left alone, so indexing the first character below is always
    // valid.
    if (line < 0 || line >= pgm.size() || pgm[line].isEmpty()) return false;
    // A reference into the list's string, so the marker is changed in place.
    QChar& marker = pgm[line][0];
    if (marker == u'-')
        marker = u'>';
    else if (marker == u'>')
        marker = u'-';
    else
        return false;
    return true;
}
