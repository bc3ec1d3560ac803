// TRelObjF: the object references list: the scan of every other macro for an object's name, the
// list of the lines found, and the way from a line into the object editor.
#include "editing/RelObj.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "model/ProjectMaint.h"
#include "view/ButtonRow.h"
#include "view/Named.h"

TRelObjF::TRelObjF(QWidget* parent) : QDialog(parent) {
    setObjectName("RelObjF");
    setWindowTitle(QStringLiteral("Objektbezüge"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    HeadLab = named(new QLabel(this), "HeadLab");
    QFont bold = HeadLab->font();
    bold.setBold(true);
    HeadLab->setFont(bold);
    HeadLab->setStyleSheet(QStringLiteral("color: blue"));
    // The filter sends a double click on the heading to HeadLabDblClick through eventFilter,
    // because a QLabel has no click signal of its own.
    HeadLab->installEventFilter(this);
    RelObjLB = named(new QListWidget(this), "RelObjLB");
    Label1 = new QLabel(
        QStringLiteral("Durch Doppelklick auf eine Zeile kann das Makro direkt bearbeitet werden"),
        this);
    Label1->setObjectName("Label1");
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "BitBtn1", &BitBtn1}});
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    layout->addWidget(HeadLab);
    layout->addWidget(RelObjLB, 1);
    layout->addWidget(Label1);
    layout->addWidget(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RelObjLB, &QListWidget::itemDoubleClicked, this, &TRelObjF::RelObjLBDblClick);
}

// Clears and refills three parallel lists, so list row n, rowObjects_[n] and HitPositions[n]
// always describe the same hit. A reference whose object is gone is skipped in all three, which
// keeps them aligned.
void TRelObjF::ScanReferences() {
    RelObjLB->clear();
    HitPositions.clear();
    rowObjects_.clear();
    RefCount = 0;
    for (const ObjectReference& ref : ScanObjectReferences(ObjectName)) {
        const TPSObj* holder = ref.Object.Get();
        if (!holder) continue;
        RelObjLB->addItem(holder->ObjName + QStringLiteral("  :  ") + ref.Text);
        rowObjects_ << ref.Object;
        HitPositions << QString::number(ref.Position);
    }
    HeadLab->setText(ObjectName + u' ' +
                     (RelObjLB->count() == 0
                          ? QStringLiteral(" wird in keinem Makro verwendet")
                          : QStringLiteral(" wird in folgenden Makros verwendet:")));
    // The count is clamped to the int16_t range: 40000 listed lines give 32767, so a `RefCount >
    // 0` test still holds.
    RefCount = static_cast<int16_t>(std::min(RelObjLB->count(), 32767));
}

PPSObj TRelObjF::ObjectOfRow(int row) const {
    // A row outside the list, such as -1 when no row is current, gives an empty PPSObj.
    return row >= 0 && row < rowObjects_.size() ? rowObjects_.at(row) : PPSObj();
}

void TRelObjF::RelObjLBDblClick() {
    const int row = RelObjLB->currentRow();
    if (row < 0 || !RelObjLB->currentItem()) return;
    // Every line that ScanReferences adds carries the "  :  " separator, so a line without it is
    // not a hit and opens nothing.
    if (!RelObjLB->currentItem()->text().contains(QStringLiteral(":  "))) return;
    TPSObj* obj = ObjectOfRow(row).Get();
    if (!obj) return;
    // A menu editor's line (-1) reaches the editor as 65535: the last line of the macro.
    const auto position = static_cast<uint16_t>(HitPositions.value(row).toInt());
    // Page 1 with error code 1 opens the "Makro" page with the hit's line selected and no error
    // text. The result is ignored, so a refused opening also rescans below.
    OpenObjectEditor(this, *obj, {.Page = 1, .ErrCode = 1, .ErrPos = position});
    // The edit may have added or removed references, so the list, the positions and the count are
    // all rebuilt, and the current row is lost.
    ScanReferences();
}

void TRelObjF::HeadLabDblClick() {
    // -1 tells the caller that the user insists on deleting despite the references; reject then
    // ends exec.
    RefCount = -1;
    reject();
}

bool TRelObjF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == HeadLab && event->type() == QEvent::MouseButtonDblClick) {
        HeadLabDblClick();
        // The double click is consumed here; every other event takes the default path.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
