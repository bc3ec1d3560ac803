// The view editor: loading a view's placements into shapes and writing them back, placing new
// objects, the marking, aligning and moving commands, and the way into the object editor.
#include "editing/Layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "editing/ObjectEditorDoor.h"
#include "editing/RelObj.h"
#include "editing/SelectObj.h"
#include "model/Colors.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/Extwin1.h"
#include "view/FormParts.h"
#include "view/Pictures.h"
#include "view/WinCanvas.h"

namespace {
// Shown when the editor is started while the view list is empty; `Init` then stops before touching
// any view.
const QString kNoView =
    QStringLiteral("Erstellen Sie zuerst eine Ansicht, drücken Sie dazu den Knopf [ Neu ]");
const QString kHelpTopic = QStringLiteral("main06ge");
constexpr int kRoomControllerMinWidth = 215;

// Adds a menu entry and gives it an object name, so the entry can be found by name as well as
// through the returned pointer.
QAction* entry(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// Linear search for the first view with this exact name; null entries in the list are skipped, and
// the result is null when no view matches.
TViewInfo* viewNamed(const QString& name) {
    for (int i = 0; i < ViewList.Count(); ++i)
        if (ViewList.Objects(i) && ViewList.Objects(i)->Name == name)
            return ViewList.Objects(i).get();
    return nullptr;
}
// Shapes taken off the view, deleted together once the event that took them off is over: one
// deferred deletion for all of them, where one per shape made every later deletion search the
// queue of posted events. A shape that went with the editor meanwhile is skipped.
class TRetiredShapes : public QObject {
public:
    TRetiredShapes(const QList<TExtShape*>& shapes, QObject* parent) : QObject(parent) {
        shapes_.reserve(static_cast<size_t>(shapes.size()));
        for (TExtShape* s : shapes) shapes_.emplace_back(s);
    }
    ~TRetiredShapes() override {
        // In their order: each is then the first child its canvas has left.
        for (const QPointer<TExtShape>& s : shapes_) delete s.data();
    }

private:
    // `QPointer` turns null when a shape is deleted elsewhere, and deleting null does nothing, so
    // such a shape is skipped without a separate check.
    std::vector<QPointer<TExtShape>> shapes_;
};

// A shape's tag: the position of its object in `ObjectList`.
int shapeTag(const TExtShape* shape) {
    return shape ? shape->property("Tag").toInt() : -1;
}
}  // namespace

// Worked example: with a text height of 13 and a caption 40 wide, the placement is 40 + 26 = 66
// wide and 39 high; a width below 30 is raised to 30.
QSize NewPlacementSize(const QString& caption) {
    TWinFont font;
    font.Family = QStringLiteral("System");
    font.SetSize(8);
    font.Bold = true;
    const QFontMetrics fm(font.ToQFont());
    const int th = fm.height();
    int h = 3 * th;
    int w = fm.horizontalAdvance(caption) + 2 * th;
    if (w < 30) w = 30;
    if (h < 10) h = 30;
    return {w, h};
}

// ---- Canvas --------------------------------------------------------------------------------

TLayoutCanvas::TLayoutCanvas(TLayoutF& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("LayoutCanvas");
    setAcceptDrops(true);
    setMouseTracking(true);
    setAutoFillBackground(false);
}

// Only the damaged rectangle is filled with the view's colour (or the window colour when the
// edited view is not found); the background picture is then drawn at the origin over it.
void TLayoutCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const TViewInfo* view = viewNamed(form_.EditViewName);
    p.fillRect(event->rect(), view ? ColorFromBGR(view->Color) : palette().window().color());
    if (!form_.BgBitmap.isNull()) p.drawImage(QPoint(0, 0), form_.BgBitmap);
    // The rubber band is drawn only while marking. It is normalized because a drag up or to the
    // left gives it a negative width or height.
    if (form_.Mode == 1) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(form_.RubberRect.normalized());
    }
}

void TLayoutCanvas::mousePressEvent(QMouseEvent* e) {
    form_.FormMouseDown(e->button(), e->position().toPoint(), e->globalPosition().toPoint());
}

void TLayoutCanvas::mouseMoveEvent(QMouseEvent* e) {
    form_.FormMouseMove(e->position().toPoint(), e->buttons());
}

// Only the left button ends a rubber band or a move; a right release does nothing here.
void TLayoutCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) form_.FormMouseUp(e->position().toPoint());
}

void TLayoutCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    form_.FormDblClick(e->position().toPoint());
}

// Only drags that come from a list widget, the object list, are accepted; any other source is
// refused here and again in `dragMoveEvent`.
void TLayoutCanvas::dragEnterEvent(QDragEnterEvent* e) {
    if (qobject_cast<QListWidget*>(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TLayoutCanvas::dragMoveEvent(QDragMoveEvent* e) {
    if (qobject_cast<QListWidget*>(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TLayoutCanvas::dropEvent(QDropEvent* e) {
    auto* list = qobject_cast<QListWidget*>(e->source());
    if (!list || !list->currentItem()) {
        e->ignore();
        return;
    }
    // Nothing leaves the list by the drop itself: placing the object refills it.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The dragged item is turned back into its position in `ObjectList`, and the drop point is in
    // canvas coordinates, which are the placement coordinates.
    form_.FormDragDrop(TSelectObjF::ObjectIndexOf(list->currentItem()), e->position().toPoint());
}

// ---- Form ----------------------------------------------------------------------------------

TLayoutF::TLayoutF(QWidget* parent) : QDialog(parent) {
    setObjectName("LayoutF");
    setWindowTitle(QStringLiteral("Ansicht bearbeiten"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    layout->setMenuBar(MainMenu1);

    Objekte = MainMenu1->addMenu(QStringLiteral("&Objekte"));
    Objekte->setObjectName("Objekte");
    Objektliste1 = entry(Objekte, "Objektliste1", QStringLiteral("Objekt&liste..."));
    Objektentfernen1 =
        entry(Objekte, "Objektentfernen1", QStringLiteral("markierte Objekte &entfernen"));
    Markieren1 = MainMenu1->addMenu(QStringLiteral("&Markieren"));
    Markieren1->setObjectName("Markieren1");
    Markierungentfernen1 =
        entry(Markieren1, "Markierungentfernen1", QStringLiteral("Markierung entfernen"));
    Allesmarkieren1 = entry(Markieren1, "Allesmarkieren1", QStringLiteral("Alles markieren"));
    Positionierung1 = MainMenu1->addMenu(QStringLiteral("&Positionierung"));
    Positionierung1->setObjectName("Positionierung1");
    Ausrichtenvertikal1 =
        entry(Positionierung1, "Ausrichtenvertikal1", QStringLiteral("Ausrichten &vertikal"));
    Ausrichtenhorizontal2 =
        entry(Positionierung1, "Ausrichtenhorizontal2", QStringLiteral("Ausrichten h&orizontal"));
    GleicheBreite1 = entry(Positionierung1, "GleicheBreite1", QStringLiteral("Gleiche &Breite"));
    GleicheHhe1 = entry(Positionierung1, "GleicheHhe1", QStringLiteral("Gleiche &Höhe"));
    Verschieben1 = entry(Positionierung1, "Verschieben1", QStringLiteral("&Verschieben"));
    View = MainMenu1->addMenu(QStringLiteral("&Ansicht"));
    View->setObjectName("View");
    Hilfe1 = MainMenu1->addAction(QStringLiteral("Hilfe"));
    Hilfe1->setObjectName("Hilfe1");
    Ende1 = MainMenu1->addAction(QStringLiteral("&Zurück"));
    Ende1->setObjectName("Ende1");

    ObjPopUpAll = new QMenu(this);
    ObjPopUpAll->setObjectName("ObjPopUpAll");
    Objektbearbeiten1 =
        entry(ObjPopUpAll, "Objektbearbeiten1", QStringLiteral("&Objekt bearbeiten"));
    ObjektausAnsichtentfernen1 = entry(ObjPopUpAll, "ObjektausAnsichtentfernen1",
                                       QStringLiteral("Objekt aus Ansicht en&tfernen"));
    Bezge3 = entry(ObjPopUpAll, "Bezge3", QStringLiteral("Bezüge"));
    Bezge3->setToolTip(QStringLiteral("Zeigt an in welchen Programmen das Objekt verwendet wird"));
    ObjPopUpAll->setToolTipsVisible(true);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    QAction* removeMark = entry(PopupMenu, "RemoveMark", QStringLiteral("Markierung entfernen"));
    QAction* markAll = entry(PopupMenu, "Allesmarkieren2", QStringLiteral("Alles markieren"));
    QAction* alignX = entry(PopupMenu, "Ausrichtenx", QStringLiteral("Ausrichten vertikel"));
    QAction* alignY =
        entry(PopupMenu, "Ausrichtenhorizontal1", QStringLiteral("Ausrichten horizontal"));
    QAction* sameW = entry(PopupMenu, "SameWidth", QStringLiteral("Gleiche Breite"));
    QAction* sameH = entry(PopupMenu, "SameHeigth", QStringLiteral("Gleiche Höhe"));
    QAction* moveAll = entry(PopupMenu, "MoveAll", QStringLiteral("Verschieben"));

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setFrameShape(QFrame::NoFrame);
    Canvas = new TLayoutCanvas(*this, ScrollBox);
    ScrollBox->setWidget(Canvas);
    ScrollBox->setWidgetResizable(false);
    layout->addWidget(ScrollBox, 1);
    StatusBar = MakeStatusBar(this);
    layout->addWidget(StatusBar);
    // The window gets a client area of 688 by 546 for the canvas, plus whatever height the menu
    // bar and status bar need.
    resize(688, 546 + MainMenu1->sizeHint().height() + StatusBar->sizeHint().height());

    connect(Objektliste1, &QAction::triggered, this, &TLayoutF::Objektliste1Click);
    connect(Objektentfernen1, &QAction::triggered, this, &TLayoutF::RemoveObjClick);
    // Each marking and positioning entry of the menu has its twin in the popup menu.
    const std::tuple<QAction*, QAction*, void (TLayoutF::*)()> twins[] = {
        {Markierungentfernen1, removeMark, &TLayoutF::RemoveMarkClick},
        {Allesmarkieren1, markAll, &TLayoutF::Allesmarkieren2Click},
        {Ausrichtenvertikal1, alignX, &TLayoutF::AusrichtenxClick},
        {Ausrichtenhorizontal2, alignY, &TLayoutF::AusrichtenyClick},
        {GleicheBreite1, sameW, &TLayoutF::SameWidthClick},
        {GleicheHhe1, sameH, &TLayoutF::SameHeigthClick},
        {Verschieben1, moveAll, &TLayoutF::MoveAllClick},
    };
    for (const auto& [menuEntry, popupEntry, run] : twins)
        for (QAction* a : {menuEntry, popupEntry}) connect(a, &QAction::triggered, this, run);
    // F1 in `keyPressEvent` opens the same help topic.
    connect(Hilfe1, &QAction::triggered, this, [] { ShowHelpTopic(kHelpTopic); });
    connect(Ende1, &QAction::triggered, this, &QWidget::close);
    // `CurShape` is set by hovering over or right-clicking a shape and cleared by any move over
    // the background, so the popup entries act on the shape the menu was opened for.
    connect(Objektbearbeiten1, &QAction::triggered, this, [this] {
        if (CurShape) ShapeToObj(CurShape);
    });
    connect(ObjektausAnsichtentfernen1, &QAction::triggered, this, [this] {
        if (!CurShape) return;
        // Removing one shape from the popup reuses the marked-shapes removal, so any other shapes
        // that are already marked are taken off the view too.
        CurShape->Marked = true;
        RemoveObjClick();
    });
    connect(Bezge3, &QAction::triggered, this, [this] {
        if (!CurShape) return;
        const int index = CurShape->property("Tag").toInt();
        // A tag outside the object list or pointing at an empty entry opens no reference window.
        if (index < 0 || index >= ObjectList.Count() || !ObjectList.Objects(index).Get()) return;
        TRelObjF refs(this);
        refs.ObjectName = ObjectList.Objects(index)->ObjName;
        refs.ScanReferences();
        refs.exec();
    });

    // FormCreate: one entry per view, in the order of the view list.
    for (int i = 0; i < ViewList.Count(); ++i) {
        // A null view entry still gets a menu entry, under its name in the list's strings.
        const QString name = ViewList.Objects(i) ? ViewList.Objects(i)->Name : ViewList.Strings(i);
        QAction* a = View->addAction(name);
        a->setData(name);
        connect(a, &QAction::triggered, this, [this, name] { ViewClick(name); });
    }
    // The shapes are loaded only by `LoadView`, which first runs once the dialog is shown or
    // activated.
    Loaded = false;
    SelectObjF = new TSelectObjF(this);
}

TLayoutF::~TLayoutF() = default;

void TLayoutF::Init() {
    // With no views, an error box appears and no view state changes. An unknown `EditViewName`
    // also returns silently, keeping the old background file and title.
    if (ViewList.Count() == 0) {
        ShowErrorBox(kNoView);
        return;
    }
    const TViewInfo* view = viewNamed(EditViewName);
    if (!view) return;
    // A blank picture name leaves `BgFile` empty, which later both skips the background and keeps
    // state objects from showing pictures.
    BgFile = view->Picture.trimmed().isEmpty() ? QString() : FindPictureFile(view->Picture, BmpDir);
    setWindowTitle(QStringLiteral("Ansicht bearbeiten") + QStringLiteral(" : ") + EditViewName);
    Canvas->update();
}

void TLayoutF::LoadView() {
    // `Loaded` makes the call a no-op until `StorePlacements` has written the shapes back, so
    // repeated activations never stack a second set of shapes.
    if (Loaded) return;
    Loaded = true;
    // 1. Each object's first placement on the view.
    Ed.assign(static_cast<size_t>(ObjectList.Count()), TEdPlace{});
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const TPSObj* obj = ObjectList.Objects(i).Get();
        if (!obj) continue;
        for (int k = 0; k < obj->Plan.size(); ++k) {
            const TPlan& p = obj->Plan[k];
            if (p.View != EditViewName) continue;
            TEdPlace& e = Ed[static_cast<size_t>(i)];
            e.EdOnView = true;
            e.EdPlanIdx = k;
            e.Cur = QRect(p.Left, p.Top, p.Width, p.Height);
            // Only the first plan entry for this view is edited; further entries for the same view
            // stay as they are.
            break;
        }
    }
    // 2. The background, when its file is there.
    BgBitmap = QImage();
    if (!BgFile.isEmpty() && QFileInfo::exists(BgFile)) BgBitmap.load(BgFile);
    // 3. The shapes, in list order.
    Shapes.clear();
    for (int i = 0; i < ObjectList.Count(); ++i) {
        TPSObj* obj = ObjectList.Objects(i).Get();
        // Macro objects get no shape, but their record stays on the view, so `StorePlacements`
        // writes their placement back unchanged from `Cur`.
        if (obj && Ed[static_cast<size_t>(i)].EdOnView && obj->Typ != QLatin1String("Makro"))
            AddObjectShape(*obj, i);
    }
    // 4. The canvas grows to the shapes; nothing is selected.
    fitCanvas();
    Canvas->update();
    // Any shape pointer held from before the reload would point at a shape that has already been
    // retired.
    CurShape = nullptr;
}

void TLayoutF::AddObjectShape(TPSObj& obj, int index) {
    const TEdPlace& e = Ed[static_cast<size_t>(index)];
    // 1. The shape, at the placement, with the object's caption and name.
    auto* s = new TExtShape(Canvas);
    s->setObjectName(QStringLiteral("Shape_") + obj.ObjName);
    // The tag is the object's `ObjectList` position, used by every later lookup; `ShapeIndex`
    // below is the shape's position in `Shapes` instead.
    s->setProperty("Tag", index);
    s->move(e.Cur.topLeft());
    s->CaptionText = obj.OBez;
    const TDevice* device = obj.DevHandle.Get();
    s->TypeCode = static_cast<int16_t>(device ? device->DID : 0);
    s->ObjName = UnderscoresToBlanks(obj.ObjName);
    // 2. Its mouse events.
    connect(s, &TExtShape::OnRightDown, this, &TLayoutF::ShapeRightClick);
    connect(s, &TExtShape::OnShiftClick, this, &TLayoutF::ShapeToObj);
    connect(s, &TExtShape::OnDblClick, this, &TLayoutF::ShapeToObj);
    connect(s, &TExtShape::OnHover, this, &TLayoutF::ShapeHover);
    s->Stretch = true;
    // 3. Into the shape list, as a plain shape for now.
    // The newest child of the canvas is already drawn above the others.
    Shapes.append(s);
    s->show();
    // `Kind` starts blank and is settled below: 'I' for a state picture, otherwise 'B' or 'P'.
    s->ShapeIndex = static_cast<int16_t>(Shapes.size() - 1);
    s->PnlViewIdx = -1;
    s->Kind = ' ';
    s->resize(e.Cur.width(), e.Cur.height());
    // 4. A state object shows its first state picture on a view with a background.
    if (obj.OArt == kArtStates && !BgFile.isEmpty()) {
        // The value under "1B:" in the object's state info is the picture of its first state; the
        // object's own stretch setting applies only when such a value exists.
        QString r = GetKeyValue(QStringLiteral("1B:"), obj.OZustInfo);
        if (!r.isEmpty()) s->Stretch = obj.Stretch;
        if (!r.isEmpty()) {
            // A value starting with 'R' is tried through `LoadPictureBitmap`. Any other value
            // keeps its first character as a prefix, and the rest is a file name resolved in
            // `BmpDir` when it has no directory.
            if (r.startsWith(u'R')) {
                QImage probe;
                if (LoadPictureBitmap(&probe, r, 99) && s->SetBitMap(r, 1)) s->Kind = 'I';
            } else {
                if (!HasDirectoryPart(r.mid(1))) r = r.left(1) + FindPictureFile(r.mid(1), BmpDir);
                // If the file is missing or `SetBitMap` fails, the shape stays blank and becomes a
                // button or a panel.
                if (QFileInfo::exists(r.mid(1)) && s->SetBitMap(r, 1)) s->Kind = 'I';
            }
        }
    }
    // 5. Otherwise a button for a "Knopf", else a panel.
    if (s->Kind == ' ') {
        s->Kind = obj.Typ == QLatin1String("Knopf") ? 'B' : 'P';
        if (s->Kind == 'P') {
            s->PnlViewIdx = static_cast<int16_t>(obj.PnlViewIdx);
            s->GgeDirRB = obj.GgeDirRB;
        }
    }
    // 6. Its least size, never smaller than the shape shows.
    s->UseMinSize = true;
    s->InitShape();
    // Without a picture, this device type is kept at least 215 wide.
    if (obj.Typ == QLatin1String("TQW25k-Raumregler") && !s->HasBitmap)
        s->MinWidth = std::max<int16_t>(s->MinWidth, kRoomControllerMinWidth);
    // A stored placement smaller than the shape's least size is enlarged here, so a later store
    // writes the larger size back.
    s->resize(std::max<int>(s->width(), s->MinWidth), std::max<int>(s->height(), s->MinHeight));
}

void TLayoutF::StorePlacements() {
    // Without a load there are no shapes to read. Resetting `Loaded` first lets the next
    // `LoadView` rebuild them.
    if (!Loaded) return;
    Loaded = false;
    // 1. The shapes' bounds into the working records; the shapes go.
    for (TExtShape* s : Shapes) {
        const int index = shapeTag(s);
        // Shapes whose tag falls outside `Ed` are dropped without writing anything back.
        if (index >= 0 && index < static_cast<int>(Ed.size()))
            Ed[static_cast<size_t>(index)].Cur = s->geometry();
    }
    removeShapes(Shapes);
    Shapes.clear();
    CurShape = nullptr;
    // 2. The working records into the placements.
    std::vector<TPlacementBounds> placements;
    // Both bounds are checked because `ObjectList` may have changed size since `Ed` was built.
    for (int i = 0; i < static_cast<int>(Ed.size()) && i < ObjectList.Count(); ++i) {
        TEdPlace& e = Ed[static_cast<size_t>(i)];
        const PPSObj& obj = ObjectList.Objects(i);
        if (!e.EdOnView || !obj.Get()) continue;
        placements.push_back(
            {obj, e.EdPlanIdx, e.Cur.left(), e.Cur.top(), e.Cur.width(), e.Cur.height()});
        // Clearing the flag keeps a later store without a reload from writing the same placements
        // again.
        e.EdOnView = false;
    }
    ::StorePlacements(EditViewName, placements);
    // 3. The background picture is let go.
    BgBitmap = QImage();
}

void TLayoutF::removeShapes(const QList<TExtShape*>& shapes) {
    if (shapes.isEmpty()) return;
    for (TExtShape* s : shapes) {
        s->hide();
        // With the name cleared, a lookup by name no longer finds a retired shape. Disconnecting
        // from the form stops hover and click signals from reaching it before deletion.
        s->setObjectName(QString());
        s->disconnect(this);
    }
    // A shape may be the sender of the event that removes it: they go once that event is over.
    (new TRetiredShapes(shapes, this))->deleteLater();
}

void TLayoutF::PlaceObject(int index, int x, int y) {
    if (index < 0 || index >= ObjectList.Count() || !ObjectList.Objects(index).Get()) return;
    TPSObj& obj = *ObjectList.Objects(index);
    // Stored first, so that the new placement is not overwritten from an older record.
    StorePlacements();
    const QSize size = NewPlacementSize(obj.OBez);
    TPlan plan;
    plan.View = EditViewName;
    // Coordinates are clamped at zero: a drop at (-4, 12) places the object at (0, 12).
    plan.Left = std::max(0, x);
    plan.Top = std::max(0, y);
    plan.Width = size.width();
    plan.Height = size.height();
    PlaceObjectOnView(obj, plan);
    LoadView();
}

void TLayoutF::PlaceObjectMsg(int index) {
    // A negative index from the object list places nothing.
    if (index >= 0) PlaceObject(index, 5, 5);
}

void TLayoutF::FormDragDrop(int objectIndex, QPoint at) {
    PlaceObject(objectIndex, at.x(), at.y());
}

void TLayoutF::ShapeToObj(TExtShape* shape) {
    const int index = shapeTag(shape);
    // The editor stays shown under the object editor: hiding a modal window would end it.
    FormDeactivate();
    if (index < 0 || index >= ObjectList.Count() || !ObjectList.Objects(index).Get()) {
        MessageBeep(kBeepDefault);
    } else {
        TPSObj& obj = *ObjectList.Objects(index);
        OpenObjectEditor(this, obj,
                         {.Page = static_cast<uint8_t>(obj.HdwTyp == 2 ? 1 : 0), .ErrCode = 1});
        StorePlacements();
    }
    // The view is reloaded in both branches, so changes made in the object editor to caption, type
    // or pictures show at once.
    LoadView();
}

void TLayoutF::ShapeHover(TExtShape* shape) {
    CurShape = shape;
    // The status bar shows "caption (name)", with underscores in the name already turned into
    // blanks.
    StatusBar->showMessage(shape->CaptionText + QStringLiteral(" (") + shape->ObjName +
                           QStringLiteral(")"));
}

void TLayoutF::ShapeRightClick(TExtShape* shape) {
    CurShape = shape;
    ObjPopUpAll->popup(QCursor::pos());
}

QList<TExtShape*> TLayoutF::markedShapes() const {
    // The result is in `Shapes` order, which is the order shapes were added.
    QList<TExtShape*> marked;
    for (TExtShape* s : Shapes)
        if (s->Marked) marked.append(s);
    return marked;
}

void TLayoutF::fitCanvas() {
    // The canvas is never smaller than the visible viewport, so clicks and drops work over the
    // whole window.
    QRect extent(QPoint(0, 0), ScrollBox->viewport()->size());
    if (!BgBitmap.isNull()) extent = extent.united(BgBitmap.rect());
    for (const TExtShape* s : Shapes) extent = extent.united(s->geometry());
    // `QRect` right and bottom are inclusive: an extent from (0,0) to (699,499) gives a 700 by 500
    // canvas.
    Canvas->resize(extent.right() + 1, extent.bottom() + 1);
}

// ---- Mouse on the background ---------------------------------------------------------------

void TLayoutF::FormMouseDown(Qt::MouseButton button, QPoint at, QPoint globalAt) {
    if (button == Qt::LeftButton) {
        LastX = at.x();
        LastY = at.y();
        // With no mode, a left press starts a rubber band at the press point.
        if (Mode == 0) {
            Mode = 1;
            RubberRect = QRect(at, at);
        } else if (Mode == 2 || Mode == 3) {
            for (TExtShape* s : markedShapes())
                s->move(Mode == 2 ? at.x() : s->x(), Mode == 3 ? at.y() : s->y());
            Canvas->update();
        }
    } else if (button == Qt::RightButton) {
        PopupMenu->popup(globalAt);
    }
}

void TLayoutF::FormMouseMove(QPoint at, Qt::MouseButtons buttons) {
    // The mode cursor is set on each move over the background, so a mode chosen from a menu shows
    // its cursor as soon as the mouse returns to the canvas.
    if (ModeActive) Canvas->setCursor(ModeCursor);
    // The pointer is over the background, so no shape is current.
    CurShape = nullptr;
    // Moving needs the left button alone; with another button also held, the shapes stay put.
    if (Mode == 4 && buttons == Qt::LeftButton) {
        const int dx = at.x() - LastX, dy = at.y() - LastY;
        // A shape pushed past the top or left edge would vanish from the view: it stops there.
        for (TExtShape* s : markedShapes())
            s->move(std::max(0, s->x() + dx), std::max(0, s->y() + dy));
        LastX = at.x();
        LastY = at.y();
    } else if (Mode == 1) {
        RubberRect.setBottomRight(at);
        Canvas->update();
    }
    StatusBar->clearMessage();
}

void TLayoutF::FormMouseUp(QPoint at) {
    if (Mode == 1) {
        // Shapes are tested against the press point and the release point. Example: pressing at
        // (10,10) and releasing at (200,150) marks a shape whose top-left is (50,40) but not one
        // at (5,40); a drag up or to the left marks nothing.
        const QRect band(RubberRect.topLeft(), at);
        for (TExtShape* s : Shapes) {
            if (band.left() < s->x() && s->x() < at.x() && band.top() < s->y() && s->y() < at.y()) {
                // Marking only adds: shapes outside the band keep the marks they already had.
                s->Marked = true;
                s->update();
            }
        }
        Mode = 0;
    }
    // The canvas is fitted after every left release, so shapes moved past its edge in mode 4 stay
    // reachable by scrolling.
    fitCanvas();
    Canvas->update();
}

void TLayoutF::FormDblClick(QPoint at) {
    // Every shape under the point is marked, including shapes lying on top of each other.
    for (TExtShape* s : Shapes) {
        if (s->geometry().contains(at)) {
            s->Marked = true;
            s->update();
        }
    }
}

// ---- Commands ------------------------------------------------------------------------------

void TLayoutF::beginMode(uint8_t mode, Qt::CursorShape cursor) {
    // The mode waits for its click or drag on the background; its cursor appears on the next mouse
    // move.
    Mode = mode;
    ModeCursor = cursor;
    ModeActive = true;
}

void TLayoutF::AusrichtenxClick() {
    beginMode(2, Qt::SplitHCursor);
}

void TLayoutF::AusrichtenyClick() {
    beginMode(3, Qt::SplitVCursor);
}

void TLayoutF::MoveAllClick() {
    beginMode(4, Qt::SizeAllCursor);
}

void TLayoutF::EndMode() {
    Mode = 0;
    // Called from Esc and from removing the marks; the cursor goes back to the arrow at once
    // instead of on the next move.
    Canvas->setCursor(Qt::ArrowCursor);
    ModeCursor = Qt::ArrowCursor;
    ModeActive = false;
}

void TLayoutF::markAllShapes(bool marked) {
    for (TExtShape* s : Shapes) {
        s->Marked = marked;
        s->update();
    }
    // The shapes are repainted so their mark shows or goes, then the canvas as well.
    Canvas->update();
}

void TLayoutF::RemoveMarkClick() {
    markAllShapes(false);
    EndMode();
}

void TLayoutF::Allesmarkieren2Click() {
    markAllShapes(true);
}

void TLayoutF::SameWidthClick() {
    // Example: marked widths 40 and 65 both become 65; the result is never below 10.
    const QList<TExtShape*> marked = markedShapes();
    if (marked.isEmpty()) return;
    int w = 10;
    for (const TExtShape* s : marked) w = std::max(w, s->width());
    for (TExtShape* s : marked) s->resize(w, s->height());
}

void TLayoutF::SameHeigthClick() {
    const QList<TExtShape*> marked = markedShapes();
    if (marked.isEmpty()) return;
    int h = 10;
    for (const TExtShape* s : marked) h = std::max(h, s->height());
    for (TExtShape* s : marked) s->resize(s->width(), h);
}

void TLayoutF::RemoveObjClick() {
    const QList<TExtShape*> marked = markedShapes();
    std::vector<PPSObj> takenOff;
    for (TExtShape* s : marked) {
        const int index = shapeTag(s);
        // Shapes with an invalid tag are still taken out of `Shapes`, but no object is passed for
        // them.
        if (index >= 0 && index < ObjectList.Count() && ObjectList.Objects(index).Get()) {
            takenOff.push_back(ObjectList.Objects(index));
            if (index < static_cast<int>(Ed.size()))
                Ed[static_cast<size_t>(index)].EdOnView = false;
        }
        if (CurShape == s) CurShape = nullptr;
    }
    // Only the collected objects are passed, all for the edited view, in the order of the marked
    // shapes.
    TakeObjectsOffView(EditViewName, takenOff);
    Shapes.removeIf([](const TExtShape* s) { return s->Marked; });
    removeShapes(marked);
    // The remaining shapes are renumbered so each `ShapeIndex` matches its new position in
    // `Shapes`.
    for (int i = 0; i < Shapes.size(); ++i) Shapes[i]->ShapeIndex = static_cast<int16_t>(i);
    Canvas->update();
}

void TLayoutF::Objektliste1Click() {
    SelectObjF->OfferFor(this, EditViewName);
    const QRect g = frameGeometry();
    // The object list opens to the left of the editor, at the same top; its left edge is clamped
    // at 0 when there is no room.
    SelectObjF->move(std::max(0, g.left() - SelectObjF->frameGeometry().width()), g.top());
    SelectObjF->show();
}

void TLayoutF::ViewClick(const QString& viewName) {
    // The object list is hidden first, because while it is visible `FormDeactivate` would skip the
    // store and the old view's shapes would never be written back.
    SelectObjF->hide();
    EditViewName = viewName;
    FormDeactivate();
    Init();
    // The store reset `Loaded`, so this loads the new view's shapes.
    FormActivate();
}

void TLayoutF::FormActivate() {
    LoadView();
}

void TLayoutF::FormDeactivate() {
    // While the user works in the object list the shapes stay.
    if (SelectObjF && SelectObjF->isVisible()) return;
    StorePlacements();
}

// ---- Window events -------------------------------------------------------------------------

void TLayoutF::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Activation changes while hidden are ignored, so a closed editor stores nothing twice.
    if (event->type() != QEvent::ActivationChange || !isVisible()) return;
    if (isActiveWindow()) {
        FormActivate();
    } else {
        // Switching into the object list keeps the shapes; any other window stores them.
        QWidget* active = QApplication::activeWindow();
        // Moving to the object list keeps the shapes so objects can still be dropped onto them.
        if (active && active == SelectObjF) return;
        StorePlacements();
    }
}

void TLayoutF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A normal state with a saved width restores the saved geometry; state 2 opens maximized, and
    // other states keep the default size.
    if (ExeWin.STATE == 0 && ExeWin.WIDTH != 0) {
        setGeometry(ExeWin.LEFT, ExeWin.TOP, ExeWin.WIDTH, ExeWin.HEIGHT);
    } else if (ExeWin.STATE == 2) {
        setWindowState(Qt::WindowMaximized);
    }
    LoadView();
}

void TLayoutF::closeEvent(QCloseEvent* event) {
    // Geometry is saved only in the normal state, so a maximized window does not overwrite the
    // stored normal bounds.
    if (ExeWin.STATE == 0 && width() != 0) {
        const QRect g = geometry();
        ExeWin.LEFT = g.left();
        ExeWin.TOP = g.top();
        ExeWin.WIDTH = g.width();
        ExeWin.HEIGHT = g.height();
    }
    SelectObjF->close();
    // Every placement is written back before the editor goes.
    StorePlacements();
    QDialog::closeEvent(event);
}

void TLayoutF::keyPressEvent(QKeyEvent* event) {
    // Esc is taken here, so the dialog's own Esc handling, which would close it, never runs.
    if (event->key() == Qt::Key_Escape) {
        EndMode();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(kHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
