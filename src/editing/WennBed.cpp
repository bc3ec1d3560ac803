// TWennBedF: the condition statement dialog, with its object lists, operators and values per
// object kind, the condition line it builds and the taking apart of an old line.
#include "editing/WennBed.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "editing/SelectMakro.h"
#include "editing/StatementText.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/SortOrder.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/ClockInpE.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

// The Typ text of room controller objects, which IsController compares with.
const QString kConditionController = QStringLiteral("TQW25k-Raumregler");
const QString kTempSensor = QStringLiteral("TempSensor");
const QString kDuration = QStringLiteral("Schaltdauer");
const QString kDate = QStringLiteral("Datum");
// The compiler reads the shutter's state words as " GEOEFFNET " and " GESCHLOSSEN ".
const QString kOpened = QStringLiteral(" geoeffnet ");
// Blanks on both sides like kOpened; TakeApart compares operators trimmed, so "geschlossen" read
// back from a line still finds it.
const QString kClosed = QStringLiteral(" geschlossen ");
// Shown by WertCBExit and OKBtnClick when TypedValueValid refuses a typed value.
const QString kBadRange = QStringLiteral("Ungültiger Zahlenbereich für dieses Gerät");

bool IsController(const TPSObj& obj) {
    return obj.Typ == kConditionController;
}
// An entry naming a measured or set temperature of a room controller.
bool IsTemperatureEntry(const QString& entry) {
    // Takes the part after the last dot: it must be the string table's temperature word, the one
    // TemperatureSuffix puts after its dot, or "Solltemperatur".
    const qsizetype dot = entry.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString part = entry.mid(dot + 1);
    return part == LoadStr(64847) || part == QStringLiteral("Solltemperatur");
}
QStringList AlarmOperators() {
    return {LoadStr(64875), LoadStr(64876)};
}

}  // namespace

// The operators of a comparison with a value, in the order the operator list shows them.
QStringList CompareOperators() {
    return {QStringLiteral("ist"),     QStringLiteral("ist nicht"), QStringLiteral("grösser"),
            QStringLiteral("kleiner"), QStringLiteral("<="),        QStringLiteral(">=")};
}

// " und " is looked for before " oder ", and only the first place is split. Example: "wenn A ist 1
// oder B ist 2 dann" gives "wenn A ist 1 dann" and "wenn B ist 2 dann" with link "oder"; both
// halves keep the "wenn ... dann" form that ComparisonPartsOf expects. Without a link the whole
// line is the first part.
TConditionSplit SplitCondition(const QString& line) {
    TConditionSplit split{line, QString(), QString()};
    for (const QString& link : {QStringLiteral("und"), QStringLiteral("oder")}) {
        const QString word = u' ' + link + u' ';
        const qsizetype p = line.indexOf(word);
        if (p < 0) continue;
        split.first = line.left(p) + QStringLiteral(" dann");
        split.second = QStringLiteral("wenn ") + line.mid(p + word.size());
        split.link = link;
        break;
    }
    return split;
}

// Traces: "wenn Wohnzimmer_Licht ist 1 dann" gives name "Wohnzimmer Licht", op "ist", value "1".
// "wenn Rollo geoeffnet dann" has no operator between name and last word, so "geoeffnet" becomes
// the op and the value stays empty. "X im Sommer" first joins "im Sommer" as the value, then moves
// it to the op.
TComparisonParts ComparisonPartsOf(const QString& part) {
    TComparisonParts parts;
    QString body = part;
    const qsizetype wenn = body.indexOf(QStringLiteral("wenn"));
    if (wenn >= 0) body = body.mid(wenn + 4);
    const qsizetype dann = body.lastIndexOf(QStringLiteral("dann"));
    if (dann >= 0) body = body.left(dann);
    body = body.trimmed();
    const qsizetype first = body.indexOf(u' ');
    parts.name = UnderscoresToBlanks(first < 0 ? body : body.left(first));
    if (first < 0) return parts;
    const qsizetype last = body.lastIndexOf(u' ');
    parts.value = body.mid(last + 1);
    parts.op = body.mid(first, last - first).trimmed();
    if (parts.op == u"im") {
        parts.value = QStringLiteral("im ") + parts.value;
        parts.op.clear();
    }
    if (parts.op.isEmpty()) {
        parts.op = parts.value;
        parts.value.clear();
    }
    return parts;
}

// An empty value counts as valid here; whether it is missing is decided by RowText. Type code 51
// takes only whole numbers 0 to 16, the range RowChange lists for it.
bool TypedValueValid(int typeCode, const QString& text) {
    const QString t = TrimTrailingBlanks(text).trimmed();
    if (t.isEmpty()) return true;
    if (typeCode == 51) {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok && n >= 0 && n <= 16;
    }
    // The macro line may come from a file written with either decimal separator; the compiler
    // reads both, so a reopened condition is taken as it stands.
    return IsMacroNumber(t);
}

// The condition is checked against the room of depth 0.
TWennBedF::TWennBedF(QWidget* owner) : QDialog(owner), Room(StatementRoom(0)) {
    setObjectName(QStringLiteral("WennBedF"));
    setWindowTitle(QStringLiteral("Wenn - Bedingung bearbeiten"));
    DayWord = QStringLiteral(" Tag").trimmed();
    TimeWord = QStringLiteral(" Uhrzeit").trimmed();
    auto* panel = named(new QWidget(this), "IFPnl");
    const auto combo = [panel](const char* name) {
        auto* c = named(new QComboBox(panel), name);
        c->setMinimumWidth(150);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    const auto clock = [panel, this](const char* name) {
        auto* c = named(new TClockInpE(panel), name);
        c->SetEditMask(QStringLiteral("aa:99:99;1;_"));
        // The dialog is handed to the clock input so its Notify reaches the status bar through
        // ShowTimeInputCheck.
        c->Setup(1, ClockCheck::Seconds | ClockCheck::Hours, this);
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(c, &TClockInpE::Notify, this, [this](int, int wParam, int lParam) {
            ShowTimeInputCheck(StatusBar, wParam, lParam);
        });
        connect(c, &QWidget::customContextMenuRequested, this, [this, c](const QPoint& at) {
            // Focus goes to the clock first because PutSunTime writes into whichever clock has it.
            c->setFocus();
            SunNeu->exec(c->mapToGlobal(at));
        });
        c->hide();
        return c;
    };
    const auto date = [panel](const char* name) {
        auto* d = named(new QDateEdit(panel), name);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        // A new date input starts at today's date.
        d->setDate(ToQDateTime(Now()).date());
        d->hide();
        return d;
    };
    ObjCB = combo("ObjCB");
    VerglOp = combo("VerglOp");
    WertCB = combo("WertCB");
    ClockInp = clock("ClockInp");
    DatePicker = date("DatePicker");
    VerknBox = combo("VerknBox");
    VerknBox->setMinimumWidth(80);
    // The empty third entry means no second comparison, and it is the starting choice.
    VerknBox->addItems({QStringLiteral("oder"), QStringLiteral("und"), QString()});
    VerknBox->setCurrentIndex(2);
    ObjCB2 = combo("ObjCB2");
    VerglOp2 = combo("VerglOp2");
    WertCB2 = combo("WertCB2");
    ClockInp2 = clock("ClockInp2");
    DatePicker2 = date("DatePicker2");
    WertCB->hide();
    WertCB2->hide();

    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("wenn"), panel), 0, 0);
    grid->addWidget(ObjCB, 0, 1);
    grid->addWidget(VerglOp, 0, 2);
    // The value list, the clock and the date share one cell; RowChange shows at most one of them.
    for (QWidget* w : std::initializer_list<QWidget*>{WertCB, ClockInp, DatePicker})
        grid->addWidget(w, 0, 3);
    grid->addWidget(VerknBox, 1, 1);
    grid->addWidget(ObjCB2, 2, 1);
    grid->addWidget(VerglOp2, 2, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{WertCB2, ClockInp2, DatePicker2})
        grid->addWidget(w, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("dann ..."), panel), 3, 0, 1, 2);
    grid->setColumnMinimumWidth(3, 150);

    SunNeu = named(new QMenu(this), "SunNeu");
    SunsetMnu = SunNeu->addAction(QStringLiteral("Sonnenuntergang"));
    SunsetMnu->setObjectName(QStringLiteral("SunsetMnu"));
    SunriseMnu = SunNeu->addAction(QStringLiteral("Sonnenaufgang"));
    SunriseMnu->setObjectName(QStringLiteral("SunriseMnu"));
    // The clock holds the code "SU" or "SA"; RowText turns it into the string table's word when
    // the line is built.
    connect(SunsetMnu, &QAction::triggered, this, [this] { PutSunTime(QStringLiteral("SU")); });
    connect(SunriseMnu, &QAction::triggered, this, [this] { PutSunTime(QStringLiteral("SA")); });

    auto* buttons = MakeOkCancelRow(this, &OKBtn, &CancelBtn);
    StatusBar = MakeStatusBar(this);
    Stack(new QVBoxLayout(this), {panel, buttons, StatusBar});

    // activated fires only on a user's choice, so Setup's setCurrentIndex does not start a row
    // change; TakeApart calls RowChange itself.
    connect(ObjCB, &QComboBox::activated, this, &TWennBedF::ObjCBChange);
    connect(ObjCB2, &QComboBox::activated, this, &TWennBedF::ObjCB2Change);
    connect(VerglOp, &QComboBox::activated, this, &TWennBedF::VerglOpClick);
    connect(VerglOp2, &QComboBox::activated, this, &TWennBedF::VerglOp2Click);
    ConnectClicks(this, {{OKBtn, &TWennBedF::OKBtnClick}, {CancelBtn, &TWennBedF::CancelBtnClick}});
}

// Any r other than 0 gives the second row; the row's start index and object are kept per row,
// which RowChange sets and the other methods read.
TWennBedF::Row TWennBedF::row(int r) {
    if (r == 0) return {ObjCB, VerglOp, WertCB, ClockInp, DatePicker, ValueOpStart, CondObj};
    return {ObjCB2, VerglOp2, WertCB2, ClockInp2, DatePicker2, ValueOpStart2, CondObj2};
}

void TWennBedF::FillObjectLists() {
    struct Entry {
        QString text;
        int index;
    };
    // The first entry is empty, with no object index, so a row can be left blank.
    std::vector<Entry> entries{{QString(), -1}};
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const PPSObj& o = ObjectList.Objects(i);
        // Skipped: dead objects, OArt 'B', the Typ named by a string table word, InternObj 2 or
        // more and unused objects.
        if (!o.Alive() || o->OArt == 'B' || o->Typ == LoadStr(64774) || o->InternObj >= 2 ||
            !o->Used)
            continue;
        if (o->DevHandle.Alive() && (o->DevHandle->DID == DeviceCode::ResidualCurrentBreaker ||
                                     o->DevHandle->DID == DeviceCode::AlarmDialer))
            continue;
        const QString name = UnderscoresToBlanks(o->ObjName);
        entries.push_back({name, i});
        // A controller gets four more entries with the member suffixes, all with the controller's
        // ObjectList index as data.
        if (IsController(*o))
            for (const QString& s :
                 {ModeSuffix(), TemperatureSuffix(), WindowSuffix(), AlarmSuffix()})
                entries.push_back({name + s, i});
    }
    // The pseudo entries carry -1, so no object is attached to them.
    for (const QString& pseudo : {TimeWord, DayWord, kDuration, kDate})
        entries.push_back({pseudo, -1});
    SortGermanBy(entries, [](const Entry& e) { return e.text; });
    for (QComboBox* box : {ObjCB, ObjCB2}) {
        box->clear();
        for (const Entry& e : entries) box->addItem(e.text, e.index);
        // Both rows offer the same sorted list, neither with a choice.
        box->setCurrentIndex(-1);
    }
}

// Inserted before the first entry that sorts after it in German order, so the list stays sorted; a
// text already present is not added twice.
void TWennBedF::AddDurationEntry(QComboBox* box, const QString& text) {
    if (box->findText(text) >= 0) return;
    int at = 0;
    while (at < box->count() && CompareGerman(box->itemText(at), text) < 0) ++at;
    box->insertItem(at, text, -1);
}

int TWennBedF::rowTypeCode(int r) {
    const Row w = row(r);
    // 0 when the row has no live object, so TypedValueValid then applies the plain number check.
    return w.condObj.Alive() ? w.condObj->ObjTypO : 0;
}

// Rebuilds the row from scratch. valueOpStart decides the value list: -1 never shown by an
// operator; -3 the day case, always shown and quoted in RowText; -4 always shown; 0 or more shown
// once the chosen operator's index is at least that number.
void TWennBedF::RowChange(int r, bool interactive) {
    Row w = row(r);
    w.op->clear();
    w.value->hide();
    w.value->setEditable(false);
    w.value->clear();
    w.clock->hide();
    w.date->hide();
    const QString entry = w.obj->currentText();
    // The entry's data is its ObjectList index; pseudo entries and the blank entry give -1 and
    // thus no object.
    const int index = w.obj->currentIndex() >= 0 ? w.obj->currentData().toInt() : -1;
    w.condObj = ObjectList.InRange(index) ? ObjectList.Objects(index) : PPSObj();
    const int code = w.condObj.Alive() ? w.condObj->ObjTypO : 0;
    w.valueOpStart = -1;
    bool listValues = false;

    if (entry == DayWord) {
        w.op->addItems({QStringLiteral("ist"), QStringLiteral("ist nicht")});
        w.valueOpStart = -3;
        for (const QString& day : WeekdayNames) w.value->addItem(day);
    } else if (entry == TimeWord || entry.startsWith(kDuration)) {
        w.op->addItems(CompareOperators());
        w.clock->show();
        // Only on a user's choice: TSelectMakroF in mode 4 asks for a statement, which is put in
        // parentheses after the word, cut to 64 characters, added as an entry and selected.
        if (entry == kDuration && interactive) {
            TSelectMakroF choice(this);
            choice.Setup(4, QString(), QString());
            if (choice.exec() == QDialog::Accepted && !choice.Statement.isEmpty()) {
                const QString text = (kDuration + u'(' + choice.Statement + u')').left(64);
                AddDurationEntry(w.obj, text);
                w.obj->setCurrentIndex(w.obj->findText(text));
            }
        }
    } else if (entry == kDate) {
        w.op->addItems(CompareOperators());
        w.date->show();
    } else if (!w.condObj.Alive()) {
        w.op->addItems(CompareOperators());
    } else if (code == 0) {
        // A number or text object is compared with a value: without one the line would not
        // compile.
        w.op->addItems(CompareOperators());
        w.valueOpStart = -4;
        w.value->setEditable(true);
        listValues = true;
    } else if (code == 1 || code == 2) {
        w.op->addItems({QStringLiteral("eingeschaltet"), QStringLiteral("ausgeschaltet"),
                        QStringLiteral("ist gleich"), QStringLiteral("ist ungleich")});
        // The first two operators stand alone; "ist gleich" and "ist ungleich" at index 2 and up
        // need a value.
        w.valueOpStart = 2;
        listValues = true;
    } else if (code == 4) {
        w.op->addItems(AlarmOperators());
    } else if (code == 20) {
        w.op->addItems(
            {kOpened, kClosed, QStringLiteral("ist gleich"), QStringLiteral("ist ungleich")});
        w.valueOpStart = 2;
        listValues = true;
    } else if (code == 51) {
        w.op->addItems(CompareOperators());
        w.valueOpStart = -4;
        // 17 entries, the step word followed by 0 to 16.
        for (int i = 0; i <= 16; ++i) w.value->addItem(StepWord() + QString::number(i));
        listValues = true;
    } else if (code == 52 && entry.endsWith(WindowSuffix())) {
        w.op->addItems({QStringLiteral("geschlossen"), QStringLiteral("geoeffnet")});
    } else if (code == 52 && entry.endsWith(AlarmSuffix())) {
        w.op->addItems(AlarmOperators());
    } else if (code == 52 && entry.endsWith(ModeSuffix())) {
        w.op->addItems(CompareOperators());
        w.valueOpStart = -4;
        w.value->addItems({LoadStr(64817), LoadStr(64816), LoadStr(64618), LoadStr(64619)});
        listValues = true;
    } else if (code == 52 && entry.endsWith(TemperatureSuffix())) {
        w.op->addItems(CompareOperators());
        w.valueOpStart = -4;
        w.value->setEditable(true);
        listValues = true;
    } else if (code == 52) {
        w.op->addItems(CompareOperators());
        w.valueOpStart = -4;
        // One decimal and a decimal comma, whatever the locale.
        for (int t = 60; t <= 300; t += 5)
            w.value->addItem(QString::number(t / 10) + u',' + QString::number(t % 10));
        listValues = true;
    } else if (code == 53 || code == 61 || code == 103 || code == 104) {
        w.op->addItems(CompareOperators());
        w.valueOpStart = -4;
        w.value->setEditable(true);
        listValues = true;
    }
    // The value list gets the states and the objects to compare with on top of any fixed entries.
    if (listValues) FillValueList(r, entry);
    if (w.value->isEditable()) {
        // Typed values are checked when the user leaves the box.
        connect(w.value->lineEdit(), &QLineEdit::editingFinished, this,
                [this, r] { WertCBExit(r); });
        w.value->setEditText(QString());
    }
    // Nothing chosen; only the -3 and -4 cases show the value list at once, the others wait for
    // OperatorClick.
    w.value->setCurrentIndex(-1);
    w.op->setCurrentIndex(-1);
    if (w.valueOpStart < -2) w.value->show();
}

void TWennBedF::FillValueList(int r, const QString& entry) {
    Row w = row(r);
    // Called only from branches reached with a live row object, so condObj may be dereferenced.
    const TPSObj& chosen = *w.condObj;
    // A user type's states "1Z:", "2Z:" ... are offered in quotes, each cut to 64 characters.
    if (chosen.OArt == 'U')
        for (int n = 1;; ++n) {
            const QString state =
                GetKeyValue(QString::number(n) + QStringLiteral("Z:"), chosen.OTypInfo);
            if (state.isEmpty()) break;
            w.value->addItem(u'"' + state.left(64) + u'"');
        }
    const bool controller = IsController(chosen);
    const bool plain = !entry.contains(u'.');
    const bool temperature = IsTemperatureEntry(entry);
    if (controller && plain) w.value->addItem(entry + TemperatureSuffix());
    if (controller && temperature) w.value->addItem(entry.left(entry.lastIndexOf(u'.')));
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const PPSObj& o = ObjectList.Objects(i);
        if (!o.Alive()) continue;
        // Other used objects of the same type code; with a dotted entry and the same Typ the
        // member is carried over, so "Wohnen.Modus" offers "Küche.Modus".
        if (o->Used && o->ObjTypO == chosen.ObjTypO && o->ObjName != chosen.ObjName) {
            const qsizetype dot = entry.indexOf(u'.');
            if (dot >= 0 && o->Typ == chosen.Typ)
                w.value->addItem(UnderscoresToBlanks(o->ObjName) + entry.mid(dot));
            else
                w.value->addItem(o->ObjName);
        }
        // For a controller itself or its temperature, temperature sensors are offered as well.
        if (controller && o->Typ == kTempSensor && (plain || temperature))
            w.value->addItem(o->ObjName);
        if (controller && IsController(*o) && o->ObjName != chosen.ObjName) {
            if (plain) w.value->addItem(o->ObjName + TemperatureSuffix());
            if (temperature) w.value->addItem(o->ObjName);
        }
        // A temperature sensor is offered each controller both as itself and with its temperature
        // suffix.
        if (chosen.Typ == kTempSensor && IsController(*o)) {
            w.value->addItem(o->ObjName);
            w.value->addItem(o->ObjName + TemperatureSuffix());
        }
    }
}

// Example for code 20: "ist gleich" at index 2 reaches valueOpStart 2 and shows the value list,
// kOpened at index 0 hides it.
void TWennBedF::OperatorClick(int r) {
    Row w = row(r);
    w.value->hide();
    if (w.valueOpStart < -2) w.value->show();
    if (w.valueOpStart >= 0 && w.op->currentIndex() >= w.valueOpStart && w.condObj.Alive())
        w.value->show();
}

void TWennBedF::WertCBExit(int r) {
    Row w = row(r);
    // A text equal to the chosen entry's text needs no check.
    if (w.value->currentIndex() >= 0 &&
        w.value->itemText(w.value->currentIndex()) == w.value->currentText())
        return;
    if (TypedValueValid(rowTypeCode(r), w.value->currentText())) return;
    ShowErrorBox(kBadRange);
    // Focus goes back to the box so the value can be corrected.
    w.value->setFocus();
}

void TWennBedF::PutSunTime(const QString& code) {
    (ClockInp->hasFocus() ? ClockInp : ClockInp2)->SetText(code);
}

// Builds "name operator value" with blanks of names as underscores; missing is only ever set,
// never cleared, so both rows share one flag.
QString TWennBedF::RowText(int r, bool& missing) {
    Row w = row(r);
    QString text = BlanksToUnderscores(w.obj->currentText());
    if (text.isEmpty()) missing = true;
    if (w.op->isVisibleTo(this)) {
        if (w.op->currentText().isEmpty()) missing = true;
        text += u' ' + w.op->currentText();
    }
    if (w.clock->isVisibleTo(this)) {
        const QString t = w.clock->Text();
        // Only a fully typed "hh:mm:ss" passes; a blank or half-typed part fails the match.
        static const QRegularExpression kTime(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        if (t.startsWith(QStringLiteral("SA")))
            text += u' ' + LoadStr(64849);
        else if (t.startsWith(QStringLiteral("SU")))
            text += u' ' + LoadStr(64850);
        else if (kTime.match(t).hasMatch())
            text += QStringLiteral(" \"") + t.left(16) + u'"';
        else
            missing = true;  // an empty or half-typed time names no time
    }
    if (w.date->isVisibleTo(this))
        text += QStringLiteral(" \"") +
                DateToShortText(FromQDateTime(w.date->date().startOfDay())) + u'"';
    if (w.value->isVisibleTo(this)) {
        const QString v = w.value->currentText().trimmed();
        if (v.isEmpty()) missing = true;
        // Day names go in quotes; other values have their blanks made underscores like names.
        if (w.valueOpStart == -3)
            text += QStringLiteral(" \"") + v + u'"';
        else
            text += u' ' + BlanksToUnderscores(v);
    }
    return text;
}

void TWennBedF::OKBtnClick() {
    Incomplete = false;
    Condition.clear();
    // A typed value must be one the object accepts before anything is built from it.
    for (int r : {0, 1}) {
        Row w = row(r);
        if (!w.value->isVisibleTo(this) || !w.value->isEditable()) continue;
        if (w.value->findText(w.value->currentText()) >= 0) continue;
        if (!TypedValueValid(rowTypeCode(r), w.value->currentText())) {
            ShowErrorBox(kBadRange);
            w.value->setFocus();
            return;
        }
    }
    bool missing = false;
    QString line = QStringLiteral("wenn ") + RowText(0, missing);
    const QString link = VerknBox->currentText();
    if (!link.isEmpty()) {
        // The second row is written only with a link chosen.
        line += u' ' + link + u' ' + RowText(1, missing);
    } else if (!ObjCB2->currentText().isEmpty() ||
               (VerglOp2->isVisibleTo(this) && !VerglOp2->currentText().isEmpty()) ||
               (WertCB2->isVisibleTo(this) && !WertCB2->currentText().isEmpty())) {
        missing = true;
    }
    if (!missing) {
        Condition = line + QStringLiteral(" dann");
        // Checked against this dialog's own Room; a refusal clears Condition and keeps the dialog
        // open.
        if (RefuseLongStatement(Condition, Room)) {
            Condition.clear();
            return;
        }
        accept();
        return;
    }
    // Stays true when the user answers no and the dialog stays open.
    Incomplete = true;
    // Yes closes with reject, Condition empty and Incomplete true.
    if (AskUser(kIncompleteQuestion, QString(), BoxButtons::YesNo, BoxIcon::Error) == IdYes)
        reject();
}

void TWennBedF::CancelBtnClick() {
    Incomplete = false;
    reject();
}

void TWennBedF::Setup(const QString& condition) {
    // The lists are filled on every call; an empty condition leaves both rows blank.
    FillObjectLists();
    if (condition.isEmpty()) return;
    const TConditionSplit split = SplitCondition(condition);
    if (!split.link.isEmpty()) VerknBox->setCurrentIndex(VerknBox->findText(split.link));
    TakeApart(0, split.first);
    if (!split.second.isEmpty()) TakeApart(1, split.second);
}

void TWennBedF::TakeApart(int r, const QString& part) {
    Row w = row(r);
    const TComparisonParts parts = ComparisonPartsOf(part);
    // A "Schaltdauer(...)" entry from an earlier line is not in the list yet, so it is added for
    // findText to find.
    if (parts.name.startsWith(kDuration)) AddDurationEntry(w.obj, parts.name);
    w.obj->setCurrentIndex(w.obj->findText(parts.name));
    // false: no macro dialog opens while an old line is read back.
    RowChange(r, false);
    if (parts.name.startsWith(kDuration)) {
        w.value->hide();
        w.op->show();
        w.clock->show();
    }
    // Compared trimmed, so kOpened with its blanks matches "geoeffnet" read from the line.
    for (int i = 0; i < w.op->count(); ++i)
        if (w.op->itemText(i).trimmed() == parts.op.trimmed()) {
            w.op->setCurrentIndex(i);
            OperatorClick(r);
            break;
        }
    if (parts.value.isEmpty()) return;
    // A quoted value is looked for with its quotes first: the states of the value list carry
    // them.
    for (int i = 0; i < w.value->count(); ++i) {
        const QString item = w.value->itemText(i);
        if (item == parts.value || BlanksToUnderscores(item) == parts.value) {
            w.value->setCurrentIndex(i);
            return;
        }
    }
    QString value = parts.value;
    // Quotes are stripped by dropping the first and last character: "Mo" in quotes gives Mo.
    if (value.startsWith(u'"')) value = value.mid(1, value.size() - 2);
    if (w.clock->isVisibleTo(this)) {
        // The string table's sun words go back to the codes the clock holds.
        if (value == LoadStr(64849)) value = QStringLiteral("SA");
        if (value == LoadStr(64850)) value = QStringLiteral("SU");
        w.clock->SetText(value);
    } else if (w.date->isVisibleTo(this)) {
        const TDateTime d = ParseDate2000(value);
        // A zero date means the text did not parse; the picker then keeps today's date.
        if (d != 0) w.date->setDate(ToQDateTime(d).date());
    } else {
        // A number found as the same number: "21.5" of a line written under another format is
        // the list's "21,5".
        int i = w.value->findText(value);
        if (i < 0) i = NumberItemIndex(*w.value, value);
        // An editable box not finding the value shows it as typed; a fixed list stays without a
        // choice.
        if (i >= 0)
            w.value->setCurrentIndex(i);
        else if (w.value->isEditable())
            w.value->setEditText(value);
    }
}
