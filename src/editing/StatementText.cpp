// What the statement dialogs share: duration words, half-typed times, quotable texts, the
// string table's statement words and the time inputs' status message.
#include "editing/StatementText.h"

#include <QComboBox>
#include <QStatusBar>
#include <algorithm>

#include "model/Convert.h"
#include "model/ProjectMaint.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"

namespace {
QString Seconds() {
    return LoadStr(65209);
}  // "Sekunden"
QString Minutes() {
    return LoadStr(65210);
}  // "Minuten"
}  // namespace

// The text is trimmed first, so blanks around a value taken from a macro line do not turn a number
// into a non-number.
bool IsMacroNumber(const QString& text) {
    double value = 0;
    return TryStrToFloatEitherSep(text.trimmed(), value);
}

// Compares values rather than texts, so "21" finds an entry "21,0" as well as "21"; the first
// entry that reads as the same value wins, and entries that read as no number are skipped.
int NumberItemIndex(const QComboBox& list, const QString& value) {
    double wanted = 0, shown = 0;
    if (!TryStrToFloatEitherSep(value.trimmed(), wanted)) return -1;
    for (int i = 0; i < list.count(); ++i)
        if (TryStrToFloatEitherSep(list.itemText(i).trimmed(), shown) && shown == wanted) return i;
    return -1;
}

// Example: at depth 2 the room is kMaxProgramLine - 1 - 4; a negative depth counts as 0, which is
// also the room of a dialog opened outside any block.
int StatementRoom(int depth) {
    return kMaxProgramLine - 1 - 2 * std::max(depth, 0);
}

bool RefuseLongStatement(const QString& statement, int room) {
    if (statement.size() <= room) return false;
    // The message's second number is the excess: a statement of room + 3 characters reports 3.
    ShowErrorBox(LineTooLongText(room, static_cast<int>(statement.size()) - room));
    return true;
}

QString ModeSuffix() {
    return u'.' + LoadStr(64846);
}
QString TemperatureSuffix() {
    return u'.' + LoadStr(64847);
}
QString WindowSuffix() {
    return u'.' + LoadStr(64805);
}
QString AlarmSuffix() {
    return u'.' + LoadStr(64804);
}
QString ForWord() {
    return LoadStr(65222);
}
QString StepWord() {
    return LoadStr(64852);
}
QString SpeedWord() {
    return LoadStr(65225);
}

// Blanks become zeros before any check, so a partly filled time reads as zeros there. Traces:
// "00:00:45" starts with "00:00" and gives "45 Sekunden"; "00:07:00" has zero hours and seconds
// and gives "7 Minuten"; "01:30:00" comes back unchanged. A text shorter than 8 characters gives
// the empty text.
QString DurationWords(const QString& clockText) {
    QString t = clockText.left(32);
    t.replace(u' ', u'0');
    if (t.size() < 8 || t == u"00:00:00") return {};
    if (t.startsWith(u"00:00")) return QString::number(t.mid(6, 2).toInt()) + u' ' + Seconds();
    if (t.left(2) == u"00" && t.mid(6, 2) == u"00")
        return QString::number(t.mid(3, 2).toInt()) + u' ' + Minutes();
    return t;
}

// twoDigits takes up to two characters before " word" and pads a single digit: "7 Minuten" gives
// "07". Seconds are tested first, so words holding both give a seconds time.
QString ClockOfDurationWords(const QString& words) {
    const auto twoDigits = [&](const QString& word) {
        const qsizetype p = words.indexOf(u' ' + word);
        QString n = words.left(p < 0 ? 0 : p).trimmed().left(2);
        if (n.size() == 1) n.prepend(u'0');
        return n;
    };
    if (words.contains(Seconds())) return QStringLiteral("00:00:") + twoDigits(Seconds());
    if (words.contains(Minutes()))
        return QStringLiteral("00:") + twoDigits(Minutes()) + QStringLiteral(":00");
    return words;
}

// Looks at the parts starting at 0, 3 and 6: "1 " in the hour part has one blank and one digit and
// gives true, while "  " or "12" do not.
bool IsHalfTypedTime(const QString& clockText) {
    for (int part = 0; part < 3; ++part) {
        const QString p = clockText.mid(part * 3, 2);
        if (p.size() == 2 && (p[0] == u' ') != (p[1] == u' ')) return true;
    }
    return false;
}

bool IsQuotableText(const QString& text) {
    for (QChar c : text)
        if (c == u'"' || c.unicode() < 32 || c.unicode() == 127) return false;
    // The project file would keep a character without a Windows-1252 byte as "?", and the
    // compiler takes "/&/" for the start of the line's note even inside quotes.
    return IsAnsiText(text) && !text.contains(kNoteMarker);
}

// Example: a"b becomes "a""b", which MacroLiteralText turns back into a"b.
QString MacroLiteral(const QString& text) {
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString MacroLiteralText(const QString& between) {
    return QString(between).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// Only lParam 1 with wParam 1 or 2 shows the correction; lParam 0 clears it, and any other pair
// leaves the bar as it is.
void ShowTimeInputCheck(QStatusBar* bar, int wParam, int lParam) {
    if (lParam == 0)
        bar->clearMessage();
    else if ((wParam == 1 || wParam == 2) && lParam == 1)
        bar->showMessage(kTimeCorrected);
}
