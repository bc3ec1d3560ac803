// TSelectMakroF: the macro choice dialog with its five modes, and the building and reading of
// its statements without a window.
#include "editing/SelectMakro.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Globals.h"
#include "model/Items.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/NameListBox.h"
#include "view/Named.h"

namespace {

// mode  caption                    explanation
struct ChoiceMode {
    const char* caption;
    const char* explanation;
};
// Rows are indexed by mode minus one. ModeRow clamps first, so mode 0 reads row 1 and mode 9 reads
// row 5.
constexpr ChoiceMode kModes[] = {
    {"Makro ausführen",
     "Das ausgewählte Makro wird sofort ausgeführt,\ndanach wird die Ausführung des aktuellen "
     "Makros fortgesetzt"},
    {"Makro starten",
     "Das ausgewählte Makro wird erst nach Beendigung\ndes aktuellen Makros ausgeführt"},
    {"Makro auswählen", "Makro auswählen"},
    {"Schaltzeit des Gerätes", "Schaltzeit des Gerätes"},
    {"Nicht senden an", "Nicht senden an"},
};
const ChoiceMode& ModeRow(int mode) {
    return kModes[std::clamp(mode, 1, 5) - 1];
}

QString RunWord() {
    return LoadStr(65190);
}  // "Makro ausführen"
QString StartWord() {
    return LoadStr(65191);
}  // "Makro starten"
QString NoSendWord() {
    return LoadStr(65056);
}  // "NOSEND"

}  // namespace

bool OfferedForChoice(const TPSObj& obj, int mode, const QString& excludedName) {
    // An object with the excluded code name, an internal object or an unused one is not offered in
    // any mode.
    if (obj.ObjName == excludedName || obj.InternObj != 0 || !obj.Used) return false;
    // Mode 4 offers every HdwTyp above 0 and mode 5 only HdwTyp 1. Modes 1 to 3, and any other
    // mode, offer every HdwTyp except 1, including 0.
    switch (mode) {
        case 4:
            return obj.HdwTyp > 0;
        case 5:
            return obj.HdwTyp == 1;
        default:
            return obj.HdwTyp != 1;
    }
}

QString BuildChoiceStatement(int mode, const QString& entry) {
    if (entry.isEmpty()) return {};
    // List entries show blanks, while statements carry the BlanksToUnderscores form. Modes 3 and 4
    // give the bare name, and mode 5 puts the name in parentheses after the no-send word.
    const QString name = BlanksToUnderscores(entry);
    switch (mode) {
        case 1:
            return RunWord() + u' ' + name;
        case 2:
            return StartWord() + u' ' + name;
        case 5:
            return NoSendWord() + u'(' + name + u')';
        default:
            return name;
    }
}

QString ChoiceNameOf(int mode, const QString& statement) {
    QString name;
    // Modes 1 and 2 need their own word followed by one space, so a start statement read in mode 1
    // gives an empty name.
    if (mode == 1 || mode == 2) {
        const QString head = (mode == 1 ? RunWord() : StartWord()) + u' ';
        if (!statement.startsWith(head)) return {};
        name = statement.mid(head.size());
    } else if (mode == 5) {
        const QString head = NoSendWord() + u'(';
        const qsizetype close = statement.lastIndexOf(u')');
        // The name runs up to the last ")". With no ")" after the head, close is below head.size()
        // and nothing is taken.
        if (!statement.startsWith(head) || close < head.size()) return {};
        name = statement.mid(head.size(), close - head.size());
    }
    // Modes 3 and 4 leave name empty and so always return empty. Any name is cut to 128 characters
    // before UnderscoresToBlanks.
    return UnderscoresToBlanks(name.left(128));
}

TSelectMakroF::TSelectMakroF(QWidget* owner) : TStatementDialog(owner) {
    setObjectName(QStringLiteral("SelectMakroF"));
    Txt1Lb = named(new QLabel(this), "Txt1Lb");
    MakroLB = named(new TNameListBox(this), "MakroLB");
    Stack(new QVBoxLayout(this), {Txt1Lb, MakroLB, okCancelRow()});
    ConnectClicks(this, {{OKBtn, &TSelectMakroF::OKBtnClick}, {CancelBtn, &QDialog::reject}});
    connect(MakroLB, &QListWidget::itemDoubleClicked, this, &TSelectMakroF::OKBtnClick);
}

void TSelectMakroF::Setup(uint8_t mode, const QString& oldStatement, const QString& excludedName) {
    // A mode outside 1 to 5 is clamped the same way ModeRow clamps it, so the filter, the caption
    // and the statement all use one mode.
    Mode = static_cast<uint8_t>(std::clamp<int>(mode, 1, 5));
    ExcludedName = excludedName;
    MakroLB->clear();
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const PPSObj& obj = ObjectList.Objects(i);
        if (obj.Alive() && OfferedForChoice(*obj, Mode, ExcludedName))
            MakroLB->addItem(UnderscoresToBlanks(obj->ObjName));
    }
    setWindowTitle(QString::fromUtf8(ModeRow(Mode).caption));
    Txt1Lb->setText(QString::fromUtf8(ModeRow(Mode).explanation));
    // Only modes 1, 2 and 5 preselect an entry, since ChoiceNameOf returns nothing for 3 and 4.
    // The match is exact against the listed blank-form names, so the list has to be filled first.
    if (oldStatement.isEmpty() || Mode == 3 || Mode == 4) return;
    const auto found = MakroLB->findItems(ChoiceNameOf(Mode, oldStatement), Qt::MatchExactly);
    if (!found.isEmpty()) MakroLB->setCurrentItem(found.first());
}

void TSelectMakroF::showEvent(QShowEvent* event) {
    if (MakroLB->count() == 0) {
        Txt1Lb->setText(QStringLiteral("Kein Makro zur Auswahl vorhanden"));
        // With nothing to choose, only OK remains; BuildStatement then finds no item and the
        // statement is empty.
        MakroLB->hide();
        CancelBtn->hide();
    }
    QDialog::showEvent(event);
}

void TSelectMakroF::BuildStatement() {
    const QListWidgetItem* item = MakroLB->currentItem();
    // A current item that is not selected counts as no choice and gives an empty statement.
    Statement = item && item->isSelected() ? BuildChoiceStatement(Mode, item->text()) : QString();
}

void TSelectMakroF::OKBtnClick() {
    BuildStatement();
    // The dialog accepts even when Statement is empty, for example when nothing is selected.
    accept();
}
