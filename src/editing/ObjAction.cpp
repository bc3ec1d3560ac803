// TObjActionF: the object action statement dialog, with the actions and values of each type code,
// the statement it builds and the taking apart of an old statement.
#include "editing/ObjAction.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/StatementText.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ObjTypes.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/ClockInpE.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

// Stands for a line break inside a quoted text statement. OKBtnClick joins the Memo lines with
// this character and TakeApart splits on it, so a text of several lines stays one statement line.
constexpr QChar kBel = QChar(7);

// The action phrases of the action list.
const QString kOn = QStringLiteral(" einschalten");
const QString kOff = QStringLiteral(" ausschalten");
const QString kToggle = QStringLiteral(" umschalten");
const QString kSwitch = QStringLiteral(" schalten");
// Each phrase begins with a blank, so a statement is the object name followed directly by the
// phrase, as in "Tor gleich wie  Tor_2". OKBtnClick puts one more blank before the value even when
// the phrase already ends in one, which is where the double blank comes from.
const QString kSameAs = QStringLiteral(" gleich wie ");
const QString kClose = QStringLiteral(" schliessen");
const QString kOpen = QStringLiteral(" öffnen");
const QString kMoveTo = QStringLiteral(" fahren auf");
// Serves as a moving object's action and as the phrase of every text and value-panel statement, so
// it is built in several places as name + " setzen auf" + blank + value.
const QString kSetTo = QStringLiteral(" setzen auf");
// No action list contains this phrase; only TakeApart searches for it. An old statement that uses
// it still sets AktionLb, but findText leaves AktionCB without a selection.
const QString kIsEqual = QStringLiteral(" ist gleich ");

// Codes whose statement sets a value in the value panel: dimmers, room controllers, sensors
// and counters, alarm dialers.
bool IsDimmerOrController(int code) {
    // True for exactly two codes, the dimmer and the room controller. Setup uses it, together with
    // the alarm dialer, to decide which value boxes are pick-only.
    return code == kDimmerObjectType || code == kRoomControllerObjectType;
}

}  // namespace

// The order of each list matters, because ValueActionStartOf returns an index into it from which
// an action needs a value. For a switch, index 4 is " gleich wie ", and for a sender channel it is
// index 3. For a moving object, index 2 starts the actions that need a value: " fahren auf" and "
// gleich wie " with states, and " gleich wie " without them.
QStringList ObjectActions(int typeCode, bool hasStates) {
    switch (typeCode) {
        case kSwitchObjectType:
            return {kOn, kOff, kToggle, kSwitch, kSameAs};
        case kSenderChannelObjectType:
            return {kOn, kOff, kSwitch, kSameAs};
        case kAlarmSwitchObjectType:
            return {kOn, kOff};
        case kMovingObjectType:
            // A moving object offers " fahren auf" only when its type carries state texts, because
            // ListStateTexts fills that action's values from OTypInfo. Setup passes the
            // non-emptiness of OTypInfo as hasStates.
            return hasStates ? QStringList{kClose, kOpen, kMoveTo, kSameAs}
                             : QStringList{kClose, kOpen, kSameAs};
        default:
            // Codes without an action list get an empty list, so AktionCB stays empty and its
            // current index stays -1.
            return {};
    }
}

// The flag is ignored. A moving object starts at 2 with or without states, and in both of its
// lists index 2 is the first action after close and open.
int ValueActionStartOf(int typeCode, bool) {
    switch (typeCode) {
        case kSwitchObjectType:
            // Index 4 in the switch list is " gleich wie ", the only switch action that must name
            // a value. " einschalten" at index 0 may take a duration but is complete without one.
            return 4;
        // A sender channel that follows another needs that other channel, as a switch does.
        case kSenderChannelObjectType:
            return 3;
        case kAlarmSwitchObjectType:
        case kMovingObjectType:
            return 2;
        // This value is not consulted for a text object, because OKBtnClick finishes the text
        // statement before it compares anything with ValueActionStart.
        case kTextObjectType:
            return 1;
        // Codes not listed get 0, so any action they choose from AktionCB counts as one that needs
        // a value.
        default:
            return 0;
    }
}

// DurationWords turns the clock text into words. An empty result yields an empty phrase rather
// than a bare "für", so a time of zero adds nothing to the statement.
QString DurationPhrase(const QString& clockText) {
    const QString words = DurationWords(clockText);
    return words.isEmpty() ? QString() : ForWord() + u' ' + words;
}

// The reverse of DurationPhrase. Everything up to and including "für " is dropped and the
// remaining words are converted; a rest that lacks "für " is converted whole.
QString ClockOfDurationPhrase(const QString& rest) {
    const QString head = ForWord() + u' ';
    const qsizetype p = rest.indexOf(head);
    return ClockOfDurationWords(p < 0 ? rest : rest.mid(p + head.size()));
}

// These codes are edited in Panel2 and always produce "Name setzen auf value". Setup, TakeApart
// and OKBtnClick each test this first and branch away from the action-list path.
bool UsesValuePanel(int typeCode) {
    switch (typeCode) {
        case kDimmerObjectType:
        case kRoomControllerObjectType:
        case kClimateSensorObjectType:
        case kLightSensorObjectType:
        case kWindSensorObjectType:
        case kRainAmountObjectType:
        case kAlarmDialerObjectType:
            return true;
        default:
            return false;
    }
}

// Builds two alternative panels: Panel1 for action statements and text, and Panel2 for set-to
// values. Setup shows one of them and hides the other. DauerEdt and NewValCB share one grid cell,
// and AktionCBClick shows at most one of the two.
TObjActionF::TObjActionF(QWidget* owner) : TStatementDialog(owner) {
    setObjectName(QStringLiteral("ObjActionF"));
    setWindowTitle(QStringLiteral("Anweisung erstellen"));
    Panel1 = named(new QWidget(this), "Panel1");
    ObjNamLb = named(new QLabel(Panel1), "ObjNamLb");
    ObjNamLb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ObjNamLb->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    AktionTxtLb = named(new QLabel(QStringLiteral("Aktion"), Panel1), "AktionTxtLb");
    AktionCB = named(new QComboBox(Panel1), "AktionCB");
    AktionCB->setMinimumWidth(160);
    AktionLb = named(new QLabel(Panel1), "AktionLb");
    NewValLb = named(new QLabel(Panel1), "NewValLb");
    DauerTxtLb = named(new QLabel(QStringLiteral("Zeitdauer"), Panel1), "DauerTxtLb");
    DauerEdt = named(new TClockInpE(Panel1), "DauerEdt");
    DauerEdt->SetEditMask(QStringLiteral("99:99:99;1;_"));
    DauerEdt->Setup(1, ClockCheck::MinSec, this);
    NewValCB = named(new QComboBox(Panel1), "NewValCB");
    NewValCB->setMinimumWidth(160);
    Memo = MakeTextBox(Panel1, "Memo");
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Memo gets this dialog as event filter, so eventFilter can turn typed control characters into
    // blanks before they reach the text.
    Memo->installEventFilter(this);
    auto* g1 = new QGridLayout(Panel1);
    g1->addWidget(AktionTxtLb, 0, 1);
    g1->addWidget(ObjNamLb, 1, 0);
    g1->addWidget(AktionCB, 1, 1);
    g1->addWidget(AktionLb, 2, 1);
    g1->addWidget(NewValLb, 2, 2);
    g1->addWidget(DauerTxtLb, 0, 2);
    g1->addWidget(DauerEdt, 1, 2);
    g1->addWidget(NewValCB, 1, 2);
    g1->addWidget(Memo, 3, 0, 1, 3);

    Panel2 = named(new QWidget(this), "Panel2");
    ObjZNamLb = named(new QLabel(Panel2), "ObjZNamLb");
    ObjZNamLb->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    AktionLb2 = named(new QLabel(QStringLiteral("setzen auf"), Panel2), "AktionLb2");
    NewZValCB = named(new QComboBox(Panel2), "NewZValCB");
    NewZValCB->setMinimumWidth(160);
    GeschwLb = named(new QLabel(QStringLiteral("Geschwindigkeit"), Panel2), "GeschwLb");
    GeschwCB = named(new QComboBox(Panel2), "GeschwCB");
    auto* g2 = new QGridLayout(Panel2);
    g2->addWidget(ObjZNamLb, 0, 0);
    g2->addWidget(AktionLb2, 0, 1);
    g2->addWidget(NewZValCB, 0, 2);
    g2->addWidget(GeschwLb, 1, 1);
    g2->addWidget(GeschwCB, 1, 2);

    auto* buttons = okCancelRow();
    StatusBar = MakeStatusBar(this);
    Stack(new QVBoxLayout(this), {Panel1, Panel2, buttons, StatusBar});
    // Panel2 starts hidden; Setup swaps the panels for codes that use the value panel.
    Panel2->hide();

    // activated fires only on a user's choice, not on setCurrentIndex. That is why TakeApart and
    // RestoreValue call AktionCBClick and NewValCBClick themselves.
    connect(AktionCB, &QComboBox::activated, this, &TObjActionF::AktionCBClick);
    connect(NewValCB, &QComboBox::activated, this, &TObjActionF::NewValCBClick);
    connect(NewZValCB, &QComboBox::activated, this, &TObjActionF::NewZValCBChange);
    connect(DauerEdt, &QLineEdit::editingFinished, this, &TObjActionF::DauerEdtExit);
    // The clock input reports its check results through Notify, and they are shown in the dialog's
    // status bar.
    connect(DauerEdt, &TClockInpE::Notify, this,
            [this](int, int wParam, int lParam) { ShowTimeInputCheck(StatusBar, wParam, lParam); });
    ConnectClicks(this,
                  {{OKBtn, &TObjActionF::OKBtnClick}, {CancelBtn, &TObjActionF::CancelBtnClick}});
}

// Returns -1 when the target handle is dead. No type constant equals -1, so every switch on the
// code falls to its default branch.
int TObjActionF::typeCode() const {
    return TargetObj.Alive() ? TargetObj->ObjTypO : -1;
}

// Lists the used, live objects whose type code equals the target's, except the target itself.
// Underscores become blanks, so "Licht_Flur" appears as "Licht Flur"; OKBtnClick turns the blanks
// back into underscores. TargetObj must be alive, since its name is read for each entry.
void TObjActionF::ListSameTypeObjects(QComboBox* box, const QString& suffix) {
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const PPSObj& o = ObjectList.Objects(i);
        // The target is recognized by its name rather than by its handle.
        if (!o.Alive() || !o->Used || o->ObjTypO != typeCode() || o->ObjName == TargetObj->ObjName)
            continue;
        box->addItem(UnderscoresToBlanks(o->ObjName) + suffix);
    }
}

// Reads the keys "1Z:", "2Z:" and so on from OTypInfo until the first missing or empty one. A gap
// ends the list: with states 1, 2 and 4 only the first two appear.
void TObjActionF::ListStateTexts() {
    for (int n = 1;; ++n) {
        const QString state =
            GetKeyValue(QString::number(n) + QStringLiteral("Z:"), TargetObj->OTypInfo);
        if (state.isEmpty()) break;
        // Each state text is listed in quotes, so the statement carries the quotes too.
        // RestoreValue later compares against this quoted form.
        NewValCB->addItem(u'"' + state + u'"');
    }
}

// Must run before the dialog is shown. It stores the arguments, picks the panel, fills the lists
// and sets InputKind, which showEvent uses to choose the first focus.
void TObjActionF::Setup(const PPSObj& makroObj, const PPSObj& targetObj,
                        const QString& oldStatement, const QString& name) {
    MakroObj = makroObj;
    TargetObj = targetObj;
    OldStatement = oldStatement;
    InputKind = 1;
    // With a dead target the controls keep whatever an earlier Setup left in them. OKBtnClick then
    // returns at once with an empty Statement.
    if (!TargetObj.Alive()) return;
    ObjNamLb->setText(UnderscoresToBlanks(TargetObj->ObjName));
    // Hides and empties every optional control first, so one dialog can be set up again for a
    // different object without leftovers.
    DauerTxtLb->hide();
    DauerEdt->hide();
    NewValCB->hide();
    Memo->hide();
    GeschwLb->hide();
    GeschwCB->hide();
    NewValLb->clear();
    DauerEdt->SetText(QString());
    AktionLb->clear();
    AktionCB->clear();
    NewZValCB->clear();
    GeschwCB->clear();

    const int code = typeCode();
    const bool hasStates = !TargetObj->OTypInfo.isEmpty();
    ValueActionStart = static_cast<int16_t>(ValueActionStartOf(code, hasStates));
    // A text object has no action list. Only the Memo and the fixed " setzen auf" label are shown,
    // and OKBtnClick quotes the Memo lines.
    if (code == kTextObjectType) {
        NewValCB->hide();
        AktionTxtLb->hide();
        AktionCB->hide();
        Memo->show();
        AktionLb->setText(kSetTo);
        InputKind = 3;
    } else if (UsesValuePanel(code)) {
        Panel1->hide();
        Panel2->show();
        // The label shows the caller's name, not the object's own, and OKBtnClick builds the
        // statement from this label. The name passed here, for example one with the mode suffix,
        // is therefore what the statement addresses.
        ObjZNamLb->setText(name);
        InputKind = 4;
        if (code == kDimmerObjectType) {
            // Adds 17 step entries, StepWord followed by 0 to 16, then three fixed entries, then
            // the dimmers of the same type. NewZValCBChange shows the speed choice only for step
            // entries and two of the fixed ones.
            for (int i = 0; i <= 16; ++i) NewZValCB->addItem(StepWord() + QString::number(i));
            NewZValCB->addItems({LoadStr(64854), LoadStr(64855), LoadStr(64856)});
            ListSameTypeObjects(NewZValCB);
            // The speed box starts with an empty entry at index 0, which means "no speed".
            // OKBtnClick appends a speed only for an index above 0.
            GeschwCB->addItem(QString());
            for (int i = 1; i <= 30; ++i) GeschwCB->addItem(QString::number(i));
            GeschwCB->setCurrentIndex(0);
        } else if (code == kRoomControllerObjectType && name.endsWith(ModeSuffix())) {
            NewZValCB->addItems({LoadStr(64817), LoadStr(64816)});
            ListSameTypeObjects(NewZValCB, ModeSuffix());
        } else if (code == kRoomControllerObjectType) {
            // One decimal and a decimal comma, whatever the locale.
            for (int t = 60; t <= 300; t += 5)
                NewZValCB->addItem(QString::number(t / 10) + u',' + QString::number(t % 10));
            ListSameTypeObjects(NewZValCB);
        } else if (code == kAlarmDialerObjectType) {
            // Lists "Meldung 1" to "Meldung 3". OKBtnClick writes only the chosen index plus one
            // into the statement.
            for (int i = 1; i <= 3; ++i)
                NewZValCB->addItem(QStringLiteral("Meldung ") + QString::number(i));
        } else {
            ListSameTypeObjects(NewZValCB);
        }
        // Dimmer, room controller and alarm dialer boxes are pick-only. The sensor and counter
        // codes are editable, so a number can be typed.
        NewZValCB->setEditable(!IsDimmerOrController(code) && code != kAlarmDialerObjectType);
        // No value is preselected, so OK without a choice or typed number fails the validity
        // check.
        NewZValCB->setCurrentIndex(-1);
    } else {
        Panel2->hide();
        Panel1->show();
        AktionTxtLb->show();
        AktionCB->show();
        AktionCB->addItems(ObjectActions(code, hasStates));
        AktionCB->setCurrentIndex(-1);
    }
    // An old statement is taken apart only after all lists are filled, because the findText and
    // index lookups in TakeApart need the entries to be there.
    if (!OldStatement.isEmpty()) TakeApart();
}

// Reads OldStatement back into the controls that Setup prepared, so that OK on an unchanged
// statement gives the same statement again.
void TObjActionF::TakeApart() {
    const QString& s = OldStatement;
    const int code = typeCode();
    if (UsesValuePanel(code)) {
        TakeApartSetTo();
        return;
    }
    if (code == kTextObjectType) {
        const QString head = kSetTo + QStringLiteral(" \"");
        const qsizetype p = s.indexOf(head);
        // A text statement without " setzen auf \"" leaves the Memo empty.
        if (p < 0) return;
        // Example: for a statement ending in ` setzen auf "a` + code 7 + `b"`, the rest after the
        // head splits into "a" and `b"`. Chopping the last line leaves "b".
        QStringList lines = s.mid(p + head.size()).split(kBel);
        lines.last().chop(1);  // the closing quote
        Memo->setPlainText(lines.join(u'\n'));
        return;
    }
    // The object name ends at the first blank. A statement without any blank is taken to be a name
    // alone.
    const qsizetype blank = s.indexOf(u' ');
    ObjNamLb->setText(UnderscoresToBlanks(blank < 0 ? s : s.left(blank)));
    QString value;
    bool found = false;
    // The phrases with a value are searched first, and the first one found at index 1 or later
    // wins. A phrase at index 0 would mean there is no name before it, so it is skipped.
    for (const QString& phrase : {kSameAs, kIsEqual, kSetTo, kMoveTo}) {
        const qsizetype p = s.indexOf(phrase);
        if (p < 1) continue;
        AktionLb->setText(phrase);
        AktionCB->setCurrentIndex(AktionCB->findText(phrase));
        // Skips the phrase plus one character. For "Tor gleich wie  Tor_2", as OKBtnClick writes
        // it, the phrase starts at 3 and is 12 characters long, so mid(16) gives "Tor_2".
        value = s.mid(p + phrase.size() + 1);
        found = true;
        break;
    }
    // Handles actions of one word. The action runs from after the first blank to the next blank.
    // For "Licht einschalten für 5 Sekunden" the action is " einschalten" and the rest, "für 5
    // Sekunden", goes to DauerEdt. The last character is left out of the search, so a blank at the
    // very end does not start a duration.
    if (!found && blank > 0) {
        const QString body = s.left(s.size() - 1);
        const qsizetype second = body.indexOf(u' ', blank + 1);
        const QString action =
            u' ' + (second < 0 ? s.mid(blank + 1) : s.mid(blank + 1, second - blank - 1));
        AktionLb->setText(action);
        AktionCB->setCurrentIndex(AktionCB->findText(action));
        if (second >= 0) DauerEdt->SetText(ClockOfDurationPhrase(s.mid(second + 1)));
    }
    // An action that is not in this type's list stops the restore here, leaving only the labels
    // set.
    if (AktionCB->currentIndex() < 0) return;
    // The duration is read before AktionCBClick rebuilds the value controls and written back after
    // it. OKBtnClick then turns it into the phrase again through DauerEdtExit.
    const QString duration = DauerEdt->Text();
    AktionCBClick();
    DauerEdt->SetText(duration);
    // The chosen object or state comes back too, so that OK on a reopened statement gives it
    // unchanged.
    if (!value.isEmpty()) RestoreValue(value);
}

// Compares with blanks and underscores made alike, because the list shows blanks while the
// statement carries underscores: "Tor_2" matches the entry "Tor 2". The first match wins. With no
// match, nothing is selected and NewValLb stays empty.
void TObjActionF::RestoreValue(const QString& value) {
    for (int i = 0; i < NewValCB->count(); ++i) {
        if (BlanksToUnderscores(NewValCB->itemText(i)) != BlanksToUnderscores(value)) continue;
        NewValCB->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so the label that OKBtnClick reads is set here
        // directly.
        NewValCBClick();
        return;
    }
}

// Restores a value-panel statement from the text after " setzen auf " and its blank. Without that
// phrase, nothing is restored.
void TObjActionF::TakeApartSetTo() {
    const QString& s = OldStatement;
    const int code = typeCode();
    const qsizetype p = s.indexOf(kSetTo);
    if (p < 0) return;
    QString value = s.mid(p + kSetTo.size() + 1);
    const qsizetype speed = value.indexOf(SpeedWord());
    if (code == kDimmerObjectType && speed >= 0) {
        // A dimmer's speed follows SpeedWord: "value" + SpeedWord + " 12" selects "12" in GeschwCB
        // and keeps "value" as the value. findText returns -1 for a speed outside 1 to 30, which
        // clears the selection.
        const QString pace = value.mid(speed + SpeedWord().size() + 1).trimmed();
        value = value.left(speed).trimmed();
        GeschwCB->setCurrentIndex(GeschwCB->findText(pace));
    }
    value = TrimTrailingBlanks(value);
    if (code == kAlarmDialerObjectType) {
        // The dialer stores the message number 1 to 3, and the list index is one less. A text that
        // is not a number gives toInt 0, so the index is -1 and nothing is selected.
        NewZValCB->setCurrentIndex(value.toInt() - 1);
        return;
    }
    for (int i = 0; i < NewZValCB->count(); ++i) {
        const QString entry = NewZValCB->itemText(i);
        // Accepts the entry as written or with underscores for blanks, since listed object names
        // show blanks while statements carry underscores.
        if (entry == value || BlanksToUnderscores(entry) == value) {
            NewZValCB->setCurrentIndex(i);
            break;
        }
    }
    // "21.5" of a line written under another format is the list's "21,5".
    if (NewZValCB->currentIndex() < 0)
        NewZValCB->setCurrentIndex(NumberItemIndex(*NewZValCB, value));
    // An editable box keeps a value that is not in the list as typed text. A pick-only box stays
    // without a selection, and OK then reports a bad number.
    if (NewZValCB->currentIndex() < 0 && NewZValCB->isEditable()) NewZValCB->setEditText(value);
    // Shows or hides the speed choice to match the restored value, since setCurrentIndex does not
    // trigger the change handler.
    NewZValCBChange();
}

// Resets the value controls and then decides, by type code and action, between three value
// sources: a list of same-type objects (ValueSource 1), the state texts (ValueSource 2), or a
// duration for a switch's first action (ValueSource 0). Any other action gets no value at all.
void TObjActionF::AktionCBClick() {
    AktionLb->setText(AktionCB->currentText());
    DauerTxtLb->hide();
    DauerEdt->hide();
    NewValCB->hide();
    NewValCB->clear();
    NewValLb->clear();
    // ValueSource tells OKBtnClick whether the value is a name or state that must have its blanks
    // turned into underscores. A duration phrase keeps its blanks.
    ValueSource = 0;
    const int code = typeCode();
    const QString action = AktionCB->currentText();
    if ((code == kSwitchObjectType || code == kSenderChannelObjectType) && action == kSameAs) {
        ListSameTypeObjects(NewValCB);
        ValueSource = 1;
    } else if (code == kSwitchObjectType && AktionCB->currentIndex() == 0) {
        DauerTxtLb->show();
        DauerEdt->show();
        // NewValLb shows "für" as a placeholder until a duration is given. OKBtnClick clears a
        // bare "für", so no empty duration reaches the statement.
        NewValLb->setText(ForWord());
    } else if (code == kMovingObjectType && action == kMoveTo) {
        ListStateTexts();
        ValueSource = 2;
    } else if (code == kMovingObjectType && action == kSameAs) {
        ListSameTypeObjects(NewValCB);
        ValueSource = 1;
    }
    // The value list is shown only when one of the branches filled it, and it starts without a
    // selection.
    if (ValueSource != 0) {
        NewValCB->setCurrentIndex(-1);
        NewValCB->show();
    }
}

void TObjActionF::NewValCBClick() {
    NewValLb->setText(NewValCB->currentText());
}

// The speed choice appears only for a dimmer whose value is one of the step entries or one of two
// of the fixed entries.
void TObjActionF::NewZValCBChange() {
    const QString v = NewZValCB->currentText();
    const bool speed = typeCode() == kDimmerObjectType &&
                       (v == LoadStr(64854) || v == LoadStr(64855) || v.startsWith(StepWord()));
    GeschwLb->setVisible(speed);
    GeschwCB->setVisible(speed);
}

// An empty or zero duration leaves only "für" in NewValLb, which OKBtnClick treats as no value.
// ValueSource 0 keeps the blanks of the phrase.
void TObjActionF::DauerEdtExit() {
    NewValLb->setText(DurationPhrase(DauerEdt->Text()));
    if (NewValLb->text().isEmpty()) NewValLb->setText(ForWord());
    ValueSource = 0;
}

// Statement starts empty and stays empty on every early return, so a caller reading it after a
// refused OK gets nothing.
void TObjActionF::OKBtnClick() {
    Statement.clear();
    if (!TargetObj.Alive()) return;
    // The check uses visibility within the dialog, so it applies exactly when AktionCBClick showed
    // the duration. A half-typed time keeps the dialog open with the focus on the time.
    if (DauerEdt->isVisibleTo(this)) {
        if (IsHalfTypedTime(DauerEdt->Text())) {
            ShowErrorBox(kBadTime);
            DauerEdt->setFocus();
            return;
        }
        // Turns the current clock text into the phrase in NewValLb here, so the statement uses
        // what is typed even if editingFinished has not run.
        DauerEdtExit();
    }
    Incomplete = false;
    // The statement goes into the macro being edited; the window that stores that macro marks
    // the project changed when it does.
    const int code = typeCode();
    if (UsesValuePanel(code)) {
        const QString name = BlanksToUnderscores(ObjZNamLb->text());
        QString value = NewZValCB->currentText().trimmed();
        // A value counts as chosen only while the text still equals the selected entry. Editing
        // the text after picking makes it a typed value, which then has to pass IsMacroNumber.
        const bool chosen = NewZValCB->currentIndex() >= 0 &&
                            NewZValCB->itemText(NewZValCB->currentIndex()) == value;
        // A typed value must be a number: anything else would not compile as a value. A value
        // from a line written under another format carries the other decimal separator, which
        // the compiler reads as well.
        const bool valid = !value.isEmpty() && (chosen || IsMacroNumber(value));
        // The dialer accepts only one of its three listed messages, never a typed value.
        if (!valid || (code == kAlarmDialerObjectType && !chosen)) {
            Incomplete = true;
            ShowErrorBox(kBadNumber);
            return;
        }
        if (code == kAlarmDialerObjectType)
            value = QString::number(NewZValCB->currentIndex() + 1);
        else if (!value.startsWith(StepWord()) && value != QStringLiteral("steuern"))
            value = BlanksToUnderscores(value);
        Statement = name + kSetTo + u' ' + value;
        // Index 0 is the empty "no speed" entry.
        if (GeschwCB->currentIndex() > 0 && !GeschwCB->currentText().isEmpty())
            Statement += u' ' + SpeedWord() + u' ' + GeschwCB->currentText();
        accept();
        return;
    }
    const QString name = BlanksToUnderscores(ObjNamLb->text());
    if (code == kTextObjectType) {
        // Quotes and control characters would end the quoted text early.
        QStringList lines;
        // An empty Memo gives no lines, and the statement becomes `Name setzen auf ""`.
        if (!Memo->toPlainText().isEmpty()) lines = Memo->toPlainText().split(u'\n');
        for (QString& line : lines)
            for (QChar& c : line)
                if (c == u'"' || c.unicode() < 32) c = u' ';
        for (const QString& line : lines) {
            // Checks each line after quotes and control characters became blanks. The first line
            // that fails keeps the dialog open.
            if (!IsQuotableText(line)) {
                ShowErrorBox(kBadCharacter);
                Memo->setFocus();
                return;
            }
        }
        // Example: the lines "a" and "b" give `Info setzen auf "a` + code 7 + `b"`, which
        // TakeApart splits again on code 7.
        Statement = name + kSetTo + QStringLiteral(" \"") + lines.join(kBel) + u'"';
        accept();
        return;
    }
    // A bare "für" means no duration was given, so it must not count as a value.
    if (NewValLb->text() == ForWord()) NewValLb->clear();
    // Example: a switch with " gleich wie " (index 4) but no object chosen is incomplete. With no
    // action chosen the index is -1, so nothing is marked incomplete and the dialog accepts with
    // an empty Statement.
    if (AktionCB->currentIndex() >= ValueActionStart && NewValLb->text().isEmpty())
        Incomplete = true;
    if (!AktionLb->text().isEmpty()) {
        Statement = name + AktionLb->text();
        QString value = NewValLb->text();
        if (!value.isEmpty())
            Statement += u' ' + (ValueSource != 0 ? BlanksToUnderscores(value) : value);
    }
    if (!Incomplete) {
        accept();
        return;
    }
    // Yes discards the half-built statement and closes as rejected. No keeps the dialog open so
    // the value can still be given.
    if (AskUser(kIncompleteQuestion, QString(), BoxButtons::YesNo, BoxIcon::Error) == IdYes) {
        Statement.clear();
        reject();
    }
}

void TObjActionF::CancelBtnClick() {
    // Cleared so a caller looking at Incomplete after Cancel does not see the state of an earlier
    // OK.
    Incomplete = false;
    reject();
}

// Focus follows InputKind as Setup set it: 3 is the Memo for text, 4 is the value box of Panel2,
// and anything else is the action list.
void TObjActionF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (InputKind == 3)
        Memo->setFocus();
    else if (InputKind == 4)
        NewZValCB->setFocus();
    else
        AktionCB->setFocus();
}

// Closing through the window frame also clears Incomplete, as Cancel does.
void TObjActionF::closeEvent(QCloseEvent* event) {
    Incomplete = false;
    QDialog::closeEvent(event);
}

// Enter, Backspace, Escape, Tab and Backtab pass through. Any other single control character, such
// as a Ctrl+letter, is replaced by one blank and the key is consumed.
bool TObjActionF::eventFilter(QObject* watched, QEvent* event) {
    // Typed control characters become blanks in the text lines; editing keys work as usual, and
    // Tab moves on to the next field.
    if (watched == Memo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool moves = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (text.size() == 1 && text[0].unicode() < 32 && text[0] != u'\r' && text[0] != u'\n' &&
            text[0] != u'\b' && key->key() != Qt::Key_Escape && !moves) {
            Memo->insertPlainText(QStringLiteral(" "));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
