// The view editor's object list: which objects are offered for the edited view, and the request
// to place the chosen one, sent to the editor like the window message it stands for.
#include "editing/SelectObj.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/Globals.h"
#include "model/Items.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/NameListBox.h"
#include "view/Named.h"
#include "view/SortedList.h"

TSelectObjF::TSelectObjF(QWidget* parent) : QDialog(parent) {
    setObjectName("SelectObjF");
    setWindowTitle(QStringLiteral("Objektliste"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    resize(235, 305);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    LayObjLB = named(new TNameListBox(this), "LayObjLB");
    LayObjLB->setDragEnabled(true);
    // Entries can only be dragged out onto the editor; nothing can be dropped into the list.
    LayObjLB->setDragDropMode(QAbstractItemView::DragOnly);
    LayObjLB->setMinimumSize(235, 237);
    layout->addWidget(LayObjLB, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 0);
    // The two buttons share the window's width; Tab reaches them in the order they are made.
    auto* row = MakeSharedWidthRow(this, {});
    CloseBtn = row->Make(QStringLiteral("&Schließen"), "CloseBtn");
    SelectBtn = row->Make(QStringLiteral("Ü&bertragen"), "SelectBtn");
    row->Place(SelectBtn, QDialogButtonBox::ActionRole);
    row->Place(CloseBtn, QDialogButtonBox::ActionRole);
    row->layout()->setSpacing(layout->spacing());
    buttons->addWidget(row);
    layout->addLayout(buttons);
    Panel1 = named(new QLabel(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(Panel1);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(SelectBtn, &QPushButton::clicked, this, &TSelectObjF::SelectBtnClick);
    connect(LayObjLB, &QListWidget::itemClicked, this, [this] { LayObjLBClick(); });
    // A click and a keyboard move of the current row both enable Übertragen. In this file only
    // FormActivate disables it.
    connect(LayObjLB, &QListWidget::currentRowChanged, this, [this] { LayObjLBClick(); });
    connect(LayObjLB, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
    // Registered for project edits here, paired with the removal in the destructor.
    AddProjectObserver(this);
}

TSelectObjF::~TSelectObjF() {
    RemoveProjectObserver(this);
}

void TSelectObjF::ProjectEdited(TProjectEdit, const QString&) {
    // Hidden, it is filled when shown; shown, only a changed offer is refilled, so that an edit
    // which changes nothing here leaves the list where the user scrolled it.
    if (!isVisible()) return;
    std::vector<std::pair<int, QString>> listed;
    for (int i = 0; i < LayObjLB->count(); ++i)
        listed.emplace_back(ObjectIndexOf(LayObjLB->item(i)), LayObjLB->item(i)->text());
    // The list is sorted by name, but offeredObjects is in ObjectList order, so the listed pairs
    // are sorted by index before the comparison. For example, rows "B"(0) and "A"(1) become
    // (0,B),(1,A) and match an unchanged offer.
    std::ranges::sort(listed);
    if (listed != offeredObjects()) FillObjectList();
}

void TSelectObjF::OfferFor(QObject* owner, const QString& viewName) {
    OwnerHandle = owner;
    ListViewName = viewName;
    // While the window is hidden, only the owner and the view are stored, and showEvent fills the
    // list for them.
    if (isVisible()) FillObjectList();
}

int TSelectObjF::ObjectIndexOf(const QListWidgetItem* item) {
    // A null item gives -1. An entry carries its ObjectList position as the UserRole data set by
    // FillObjectList.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

std::vector<std::pair<int, QString>> TSelectObjF::offeredObjects() const {
    std::vector<std::pair<int, QString>> offered;
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const TPSObj* obj = ObjectList.Objects(i).Get();
        if (!obj) continue;
        bool placed = false;
        // An object is skipped as soon as any of its plan entries names the edited view.
        for (const TPlan& p : obj->Plan) placed = placed || p.View == ListViewName;
        if (placed || !obj->Used) continue;
        // Macro objects are offered only when their Typ is "Knopf"; objects of every other kind
        // pass whatever their Typ.
        if (obj->OArt == kArtMacro && obj->Typ != QLatin1String("Knopf")) continue;
        offered.emplace_back(i, obj->ObjName);
    }
    return offered;
}

void TSelectObjF::FillObjectList() {
    // The row number is kept, not the object. After a refill the same row is selected again,
    // clamped to the new count: a selection of 5 with three entries selects row 2, and -1 stays
    // without a selection.
    const int selected = LayObjLB->currentRow();
    LayObjLB->clear();
    for (const auto& [index, name] : offeredObjects()) {
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, index);
        LayObjLB->addItem(item);
    }
    SortListItems(LayObjLB);
    if (selected < 0 || LayObjLB->count() == 0)
        LayObjLB->setCurrentRow(-1);
    else
        LayObjLB->setCurrentRow(std::min(selected, LayObjLB->count() - 1));
    if (LayObjLB->currentRow() < 0) LayObjLB->clearSelection();
}

void TSelectObjF::SelectBtnClick() {
    QListWidgetItem* item = LayObjLB->currentRow() >= 0 ? LayObjLB->currentItem() : nullptr;
    if (!item) {
        Panel1->setText(QStringLiteral("Kein Eintrag ausgewählt"));
        // Without a current entry nothing is sent; the panel shows why and a beep sounds.
        MessageBeep(kBeepHand);
        return;
    }
    Panel1->clear();
    // OwnerHandle is a QPointer, so a destroyed owner leaves it null and no request goes out. The
    // slot is called by name at once, with the entry's ObjectList position as its argument.
    if (OwnerHandle)
        QMetaObject::invokeMethod(OwnerHandle, "PlaceObjectMsg", Qt::DirectConnection,
                                  Q_ARG(int, ObjectIndexOf(item)));
}

void TSelectObjF::LayObjLBClick() {
    SelectBtn->setEnabled(true);
}

void TSelectObjF::FormActivate() {
    // This only disables: on activation with no current row, Übertragen stays off until a row
    // becomes current.
    if (LayObjLB->currentRow() < 0) SelectBtn->setEnabled(false);
}

void TSelectObjF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is filled on every show, because closeEvent empties it and ProjectEdited ignores
    // edits while the window is hidden.
    FillObjectList();
}

void TSelectObjF::closeEvent(QCloseEvent* event) {
    LayObjLB->clear();
    QDialog::closeEvent(event);
}

void TSelectObjF::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // FormActivate runs only when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}
