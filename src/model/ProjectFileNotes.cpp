// What the project file tells the user: the skipped lines logged and counted in one box, each kind
// of note under its own head and foot, and the program lines too long for the file. Where the
// notes are made is said in ProjectFileNotes.h.
#include "model/ProjectFileNotes.h"

#include "model/EnumRows.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/MsgLog.h"
#include "model/ProjectMaint.h"
#include "model/UserPort.h"

namespace ProjectFileDetail {
namespace {

constexpr char kSkippedLog[] = "Projektdatei %1: Zeile %2 übersprungen: %3";
constexpr char kSkippedMore[] = "Projektdatei %1: %2 weitere Zeilen übersprungen";
constexpr char kSkippedOne[] =
    "Die Datei %1 enthält eine unbekannte Zeile; sie wurde übersprungen:\rZeile %2: %3";
constexpr char kSkippedMany[] =
    "Die Datei %1 enthält %2 unbekannte Zeilen; sie wurden übersprungen.\r"
    "Die erste ist Zeile %3: %4";
constexpr char kLongLinesMore[] = "… und %1 weitere";
constexpr char kLongLine[] = "Makro %1: %2";

// A box that lists lines: the head above them and the foot below.
struct ListedBox {
    const char* head;
    const char* foot;
};

// The question before a save that would cut program lines; the foot names the limit (%1).
constexpr ListedBox kCutLinesBox{
    "Diese Makrozeilen sind länger, als eine Projektdatei sie speichern kann:",
    "Beim Speichern werden sie auf %1 Zeichen gekürzt und laufen dann womöglich nicht mehr.\r"
    "Trotzdem speichern? (Nein: die Zeilen bleiben im Programm ganz erhalten, und Sie können "
    "sie kürzen.)",
};

// A load's notes, a box a kind; the head names the file (%1).
struct NoteBox {
    NoteKind kind;
    ListedBox box;
};
// clang-format off
constexpr NoteBox kNoteBoxes[] = {
    {NoteKind::Passwords,    {"In der Datei %1 sind Kennwortzeilen beschädigt:",
                              "Der Kennwortschutz bleibt, soweit er lesbar ist; gespeichert wird "
                              "er wie gelesen."}},
    // Lines joined, lines missing, values the next save would no longer write.
    {NoteKind::Lines,        {"In der Datei %1 sind Zeilen beschädigt:",
                              "Bitte prüfen Sie diese Einträge vor dem nächsten Speichern."}},
    {NoteKind::Devices,      {"In der Datei %1 tragen Geräte denselben Namen:",
                              "Bitte prüfen Sie diese Geräte vor dem nächsten Speichern."}},
    {NoteKind::Modules,      {"In der Datei %1 tragen Module denselben Namen:",
                              "Bitte prüfen Sie diese Module vor dem nächsten Speichern."}},
    {NoteKind::Objects,      {"In der Datei %1 tragen Objekte denselben Namen:",
                              "Bitte prüfen Sie diese Objekte vor dem nächsten Speichern."}},
    {NoteKind::Views,        {"In der Datei %1 tragen Ansichten denselben Namen:",
                              "Bitte prüfen Sie diese Ansichten vor dem nächsten Speichern."}},
    // Order numbers that disagree with the objects the devices name.
    {NoteKind::OrderNumbers, {"In der Datei %1 passen Ordnungsnummern nicht zu den Geräten, die "
                              "sie verbinden:",
                              "Jedes Gerät bleibt bei dem Objekt, das seine Zeile \"DONam=\" "
                              "nennt, außer dieses hat sein eigenes Gerät."}},
    // Program lines the file holds but cannot store again whole: the next save would cut them.
    {NoteKind::LongLines,    {"Die Datei %1 enthält Makrozeilen, die länger sind, als eine "
                              "Projektdatei sie speichern kann:",
                              "Bitte kürzen Sie diese Zeilen vor dem nächsten Speichern; sonst "
                              "werden sie dabei gekürzt."}},
};
// clang-format on
static_assert(OneRowPerEnumerator(kNoteBoxes, &NoteBox::kind));

// A box text: the head, the first lines, how many more, the foot.
QString listedText(const QString& head, const QStringList& lines, const QString& foot) {
    constexpr qsizetype kShown = 10;
    QString text = head;
    for (const QString& line : lines.mid(0, kShown)) text += u'\r' + line;
    if (lines.size() > kShown)
        text += u'\r' + QString::fromUtf8(kLongLinesMore).arg(lines.size() - kShown);
    return text + u'\r' + foot;
}

// The lines logged each under the file's name, then shown in one box between head and foot.
int logAndAsk(const QString& file, const QStringList& lines, const QString& head,
              const QString& foot, BoxButtons buttons) {
    for (const QString& line : lines) LogEvent("Projektdatei " + file + ": " + line);
    return AskUser(listedText(head, lines, foot), QString(), buttons, BoxIcon::Warning);
}

}  // namespace

void SkippedLines::add(int lineNo, const QString& line) {
    if (!watched_) return;
    const QString text = withPasswordHidden(line);
    if (count_ == 0) {
        firstNo_ = lineNo;
        first_ = text;
    }
    if (++count_ <= kMaxLogged)
        LogEvent(QString::fromUtf8(kSkippedLog).arg(file_, QString::number(lineNo), text));
}

void SkippedLines::report() const {
    if (count_ == 0) return;
    if (count_ > kMaxLogged)
        LogEvent(QString::fromUtf8(kSkippedMore).arg(file_, QString::number(count_ - kMaxLogged)));
    const QString text =
        count_ == 1 ? QString::fromUtf8(kSkippedOne).arg(file_, QString::number(firstNo_), first_)
                    : QString::fromUtf8(kSkippedMany)
                          .arg(file_, QString::number(count_), QString::number(firstNo_), first_);
    AskUser(text, QString(), BoxButtons::Ok, BoxIcon::Warning);
}

QString withPasswordHidden(const QString& line) {
    // A password line may stand inside another line whose line end was lost (" View=...;255@XTPA=
    // geheim"): everything from its key's "=" on is hidden, and without a "=" right after the key
    // everything after "@XT".
    const qsizetype at = line.indexOf(u"@XT");
    if (at < 0) return line;
    const qsizetype eq = line.indexOf(u'=', at);
    const qsizetype shown = eq >= 0 && eq <= at + 5 ? eq + 1 : at + 3;
    return line.left(shown) + QStringLiteral("…");
}

void reportNotes(const QString& file, const QStringList& lines, NoteKind kind) {
    if (lines.isEmpty()) return;
    const ListedBox& box = kNoteBoxes[static_cast<size_t>(kind)].box;
    logAndAsk(file, lines, QString::fromUtf8(box.head).arg(file), QString::fromUtf8(box.foot),
              BoxButtons::Ok);
}

QStringList overlongProgramLines() {
    QStringList lines;
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        if (!o) continue;
        for (qsizetype i = 0; i < o->Pgm.size(); ++i)
            if (const int excess = ProgramLineExcess(o->Pgm.at(i)); excess > 0)
                lines << QString::fromUtf8(kLongLine).arg(
                    o->ObjName, LineTooLongText(kMaxProgramLine, excess, static_cast<int>(i) + 1));
    }
    return lines;
}

bool overlongLinesMayBeCut(const QString& path) {
    const QStringList overlong = overlongProgramLines();
    if (overlong.isEmpty()) return true;
    return logAndAsk(path, overlong, QString::fromUtf8(kCutLinesBox.head),
                     QString::fromUtf8(kCutLinesBox.foot).arg(kMaxProgramLine),
                     BoxButtons::YesNo) == IdYes;
}

}  // namespace ProjectFileDetail
