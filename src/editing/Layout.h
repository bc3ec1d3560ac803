// TLayoutF: the view editor. It shows the objects placed on one view as shapes on the view's
// background, lets the user move, resize, mark, align and remove them and place further objects
// from its object list, and writes every placement back into the objects through the model's
// placement operations, which mark the project only when a placement changed.
#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <vector>

class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class TExtShape;
class TPSObj;
class TSelectObjF;
class TLayoutF;

// The editor's drawing surface: its coordinates are the form's client coordinates of the
// placements. It paints the view's colour and background and hands mouse and drop events to
// the form.
class TLayoutCanvas : public QWidget {
    Q_OBJECT
public:
    TLayoutCanvas(TLayoutF& form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TLayoutF& form_;
};

// The editor's working record of one object of `ObjectList` (same position).
struct TEdPlace {
    bool EdOnView = false;  // the object has a placement on the edited view
    int EdPlanIdx = -1;     // that placement's index in the object's `Plan`
    QRect Cur;              // the placement being edited (`CurLeft`, `CurTop`, ...)
};

// The size a new placement gets for an object with display name `caption`: three text heights
// high and the name plus two text heights wide, measured in the shape caption font.
QSize NewPlacementSize(const QString& caption);

class TLayoutF : public QDialog {
    Q_OBJECT
public:
    explicit TLayoutF(QWidget* parent = nullptr);
    ~TLayoutF() override;

    QString EditViewName;
    QString BgFile;
    QImage BgBitmap;
    QList<TExtShape*> Shapes;
    QPointer<TExtShape> CurShape;
    bool Loaded = false;
    uint8_t Mode = 0;  // 0 none, 1 rubber band, 2 align left, 3 align top, 4 move marked
    Qt::CursorShape ModeCursor = Qt::ArrowCursor;
    bool ModeActive = false;
    QRect RubberRect;
    int LastX = 0;
    int LastY = 0;
    std::vector<TEdPlace> Ed;

    QMenuBar* MainMenu1;
    QMenu* Objekte;
    QAction* Objektliste1;
    QAction* Objektentfernen1;
    QMenu* Markieren1;
    QAction* Markierungentfernen1;
    QAction* Allesmarkieren1;
    QMenu* Positionierung1;
    QAction* Ausrichtenvertikal1;
    QAction* Ausrichtenhorizontal2;
    QAction* GleicheBreite1;
    QAction* GleicheHhe1;
    QAction* Verschieben1;
    QMenu* View;
    QAction* Hilfe1;
    QAction* Ende1;
    QMenu* ObjPopUpAll;
    QAction* Objektbearbeiten1;
    QAction* ObjektausAnsichtentfernen1;
    QAction* Bezge3;
    QMenu* PopupMenu;
    QStatusBar* StatusBar;
    QScrollArea* ScrollBox;
    TLayoutCanvas* Canvas;
    TSelectObjF* SelectObjF;

    void Init();
    void LoadView();
    void StorePlacements();
    void AddObjectShape(TPSObj& obj, int index);
    void PlaceObject(int index, int x, int y);
    void ShapeToObj(TExtShape* shape);
    void FormActivate();
    void FormDeactivate();

    // Menu commands.
    void Objektliste1Click();
    void RemoveObjClick();
    void RemoveMarkClick();
    void Allesmarkieren2Click();
    void AusrichtenxClick();
    void AusrichtenyClick();
    void SameWidthClick();
    void SameHeigthClick();
    void MoveAllClick();
    void ViewClick(const QString& viewName);
    void EndMode();

    // Background mouse handling in canvas coordinates.
    void FormMouseDown(Qt::MouseButton button, QPoint at, QPoint globalAt);
    void FormMouseMove(QPoint at, Qt::MouseButtons buttons);
    void FormMouseUp(QPoint at);
    void FormDblClick(QPoint at);
    void FormDragDrop(int objectIndex, QPoint at);

public Q_SLOTS:
    // The object list's place request: the object at `index` in `ObjectList` at (5, 5).
    void PlaceObjectMsg(int index);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShapeHover(TExtShape* shape);
    void ShapeRightClick(TExtShape* shape);
    void fitCanvas();
    // Takes the shapes off the view; they are deleted once the current event is over.
    void removeShapes(const QList<TExtShape*>& shapes);
    QList<TExtShape*> markedShapes() const;
    // A positioning mode (see `Mode`) waiting for its click, shown by its cursor.
    void beginMode(uint8_t mode, Qt::CursorShape cursor);
    void markAllShapes(bool marked);
};
