// The view editor and its object list: drags, marks and the positioning commands written back as
// exact placements, the placing of new objects, which objects the list offers, and removing an
// object from one view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "EditingFixture.h"
#include "editing/Layout.h"
#include "editing/ObjectEditorDoor.h"
#include "editing/SelectObj.h"
#include "model/Items.h"
#include "model/ProjectMarks.h"
#include "view/Extwin1.h"

namespace {

class ViewEditor : public EditingTest {
protected:
    // Every test starts with the two views added here on top of whatever EditingTest::SetUp
    // prepares; tests that loop over cases rebuild both themselves after freshProject.
    void SetUp() override {
        EditingTest::SetUp();
        addViews();
    }

    // An empty project with the two views.
    void addViews() {
        // Both names are also the view names the placements refer to, so a TPlan built with
        // at("Keller", ...) only shows up when the editor is switched to Keller.
        for (const char* name : {"Wohnen", "Keller"}) {
            auto view = std::make_shared<TViewInfo>();
            view->Name = name;
            ViewList.AddObject(name, view);
        }
    }

    // The plans are stored in the order given, so a test's Plan index follows that list: Lampe in
    // ShapeDragsAreStoredExactly has Keller at 0 and Wohnen at 1.
    TPSObj* add(const QString& name, QList<TPlan> plans = {}) {
        PPSObj h = CreateObject(name);
        h->Typ = "Schalter";
        h->Plan = plans;
        return h.Get();
    }

    // The editor on "Wohnen", shown and loaded.
    std::unique_ptr<TLayoutF> open(const QString& view = "Wohnen") {
        // The view name is set before Init, and the shapes are loaded only after the window is
        // shown.
        auto f = std::make_unique<TLayoutF>();
        f->EditViewName = view;
        f->Init();
        f->show();
        f->LoadView();
        return f;
    }

    // Shapes are found by the object name "Shape_" plus the object's name, so a null result means
    // no shape for that object is on the canvas any more.
    static TExtShape* shapeOf(TLayoutF& f, const QString& name) {
        return f.Canvas->findChild<TExtShape*>("Shape_" + name);
    }

    // Hovers at `from` inside the shape, presses, moves to each point, releases. The events go
    // straight to the shape, so that no pointer state of an earlier test takes part.
    static void dragShape(TExtShape* s, QPoint from, std::initializer_list<QPoint> moves) {
        // The hover comes first so that the shape knows the pointer position before the press,
        // e.g. 2 pixels inside its right edge for a resize.
        sendMouse(s, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        sendMouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // With no moves the release falls on `from`, making the drag a plain click.
        QPoint at = from;
        for (QPoint m : moves) {
            at = m;
            sendMouse(s, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        sendMouse(s, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    static void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        // The global position is mapped from the shape, and sendEvent delivers the event at once
        // without going through the event queue.
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // A press, moves with the left button held and a release on the background.
    static void dragCanvas(TLayoutF& f, QPoint from, std::initializer_list<QPoint> moves) {
        // Unlike dragShape there is no hover before the press, since the background has no edges
        // to find.
        sendMouse(f.Canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QPoint at = from;
        for (QPoint m : moves) {
            at = m;
            sendMouse(f.Canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        sendMouse(f.Canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    // Reads the placement straight from the object, so it shows only what the editor has written
    // back, not the shape's current geometry.
    static QRect stored(const TPSObj* o, int plan = 0) {
        const TPlan& p = o->Plan.at(plan);
        return {p.Left, p.Top, p.Width, p.Height};
    }

    static TPlan at(const char* view, QRect r) {
        TPlan p;
        p.View = view;
        p.Left = r.left();
        p.Top = r.top();
        p.Width = r.width();
        p.Height = r.height();
        return p;
    }
};

TEST_F(ViewEditor, ShapeDragsAreStoredExactly) {
    struct Case {
        const char* name;
        QPoint from;
        std::initializer_list<QPoint> moves;
        QRect end;
    };
    // All cases start from 100,100,80,40: the move adds 30,30 to give 130,130; the right edge
    // moves from 180 to 200, so the width is 100; the left edge moves by -10 to 90 with the right
    // edge still at 180, so the width is 90; the top goes to 90 with the bottom still at 140; the
    // bottom goes to 160; dragging the right edge to x=2 would leave a width of 4, and the
    // placement stays.
    const Case cases[] = {
        {"move", {40, 20}, {{70, 50}}, {130, 130, 80, 40}},
        {"right edge", {78, 20}, {{98, 20}}, {100, 100, 100, 40}},
        {"left edge keeps the right edge", {2, 20}, {{-8, 20}}, {90, 100, 90, 40}},
        {"top edge keeps the bottom edge", {40, 3}, {{40, -7}}, {100, 90, 80, 50}},
        {"bottom edge", {40, 38}, {{40, 58}}, {100, 100, 80, 60}},
        {"right edge below the smallest width is refused", {78, 20}, {{2, 20}}, {100, 100, 80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran only once for the whole test, so each case clears the project and adds the
        // views again.
        freshProject();
        addViews();
        // The Wohnen placement is the second plan, so the editor has to pick the plan by view and
        // leave the Keller plan at index 0 alone.
        TPSObj* lampe =
            add("Lampe", {at("Keller", {1, 2, 3, 4}), at("Wohnen", {100, 100, 80, 40})});
        auto f = open();
        TExtShape* s = shapeOf(*f, "Lampe");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->geometry(), QRect(100, 100, 80, 40));
        dragShape(s, c.from, c.moves);
        // The stored placements are checked only after close, which writes the shapes' geometry
        // into the plans here.
        f->close();
        EXPECT_EQ(stored(lampe, 1), c.end);
        EXPECT_EQ(stored(lampe, 0), QRect(1, 2, 3, 4));  // the other view's placement stays
    }
}

TEST_F(ViewEditor, PositioningCommandsOnMarkedShapes) {
    struct Case {
        const char* name;
        std::function<void(TLayoutF&)> act;
        QRect a, b, c;  // c is never marked
    };
    // A and B are marked; C checks that the commands leave unmarked shapes alone.
    const Case cases[] = {
        {"align left edges at the click",
         [](TLayoutF& f) {
             f.Ausrichtenvertikal1->trigger();
             sendMouse(f.Canvas, QEvent::MouseButtonPress, {50, 300}, Qt::LeftButton,
                       Qt::LeftButton);
         },
         {50, 100, 80, 40},
         {50, 150, 60, 30},
         {300, 300, 40, 40}},
        {"align top edges at the click",
         [](TLayoutF& f) {
             f.Ausrichtenhorizontal2->trigger();
             sendMouse(f.Canvas, QEvent::MouseButtonPress, {400, 20}, Qt::LeftButton,
                       Qt::LeftButton);
         },
         {100, 20, 80, 40},
         {200, 20, 60, 30},
         {300, 300, 40, 40}},
        {"move marked together",
         [](TLayoutF& f) {
             // The drag moves both shapes by 30,15; in the next case a move of -150 puts A at -50,
             // which stops at 0, while B lands at 50, so each shape is stopped on its own.
             f.Verschieben1->trigger();
             dragCanvas(f, {10, 10}, {{20, 15}, {40, 25}});
         },
         {130, 115, 80, 40},
         {230, 165, 60, 30},
         {300, 300, 40, 40}},
        {"moving past the left edge stops there",
         [](TLayoutF& f) {
             f.Verschieben1->trigger();
             dragCanvas(f, {300, 10}, {{150, 10}});
         },
         {0, 100, 80, 40},
         {50, 150, 60, 30},
         {300, 300, 40, 40}},
        {"equal widths",
         [](TLayoutF& f) { f.GleicheBreite1->trigger(); },
         {100, 100, 80, 40},
         {200, 150, 80, 30},
         {300, 300, 40, 40}},
        {"equal heights",
         [](TLayoutF& f) { f.GleicheHhe1->trigger(); },
         {100, 100, 80, 40},
         {200, 150, 60, 40},
         {300, 300, 40, 40}},
        {"after Esc a click starts a rubber band and aligns nothing",
         [](TLayoutF& f) {
             // Esc ends the alignment mode, so the later press starts a rubber band that marks
             // nothing down and right of 50,300, and both placements stay.
             f.Ausrichtenvertikal1->trigger();
             QTest::keyClick(&f, Qt::Key_Escape);
             dragCanvas(f, {50, 300}, {{60, 310}});
         },
         {100, 100, 80, 40},
         {200, 150, 60, 30},
         {300, 300, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        addViews();
        TPSObj* a = add("A", {at("Wohnen", {100, 100, 80, 40})});
        TPSObj* b = add("B", {at("Wohnen", {200, 150, 60, 30})});
        TPSObj* other = add("C", {at("Wohnen", {300, 300, 40, 40})});
        auto f = open();
        // A Ctrl-click 10,10 inside each shape marks A and B together.
        for (const char* name : {"A", "B"})
            QTest::mouseClick(shapeOf(*f, name), Qt::LeftButton, Qt::ControlModifier, {10, 10});
        c.act(*f);
        f->close();
        EXPECT_EQ(stored(a), c.a);
        EXPECT_EQ(stored(b), c.b);
        EXPECT_EQ(stored(other), c.c);
    }
}

TEST_F(ViewEditor, RubberBandMarksOnlyWhenDraggedDownAndRight) {
    add("A", {at("Wohnen", {100, 100, 80, 40})});
    add("B", {at("Wohnen", {200, 150, 60, 30})});
    auto f = open();
    // A band dragged up and to the left marks nothing, even though it covers both shapes.
    dragCanvas(*f, {300, 300}, {{50, 50}});
    for (TExtShape* s : f->Shapes) EXPECT_FALSE(s->Marked);
    // The band 150,90 to 250,200 holds B's corner at 200,150 but not A's at 100,100.
    dragCanvas(*f, {150, 90}, {{250, 200}});
    EXPECT_FALSE(shapeOf(*f, "A")->Marked);  // its corner lies left of the band
    EXPECT_TRUE(shapeOf(*f, "B")->Marked);
    f->Markierungentfernen1->trigger();
    EXPECT_FALSE(shapeOf(*f, "B")->Marked);
    // Removing the marks also leaves the editor in mode 0.
    EXPECT_EQ(f->Mode, 0);
}

TEST_F(ViewEditor, SameWidthWithSmallShapesGivesTheMinimumOfTen) {
    TPSObj* a = add("A", {at("Wohnen", {10, 10, 50, 20})});
    TPSObj* b = add("B", {at("Wohnen", {10, 40, 50, 20})});
    auto f = open();
    // Shapes below the shapes' own minimum are only reachable in the file; set them directly.
    shapeOf(*f, "A")->resize(5, 20);
    shapeOf(*f, "B")->resize(8, 20);
    // With nothing marked the command returns without touching the shapes.
    f->SameWidthClick();  // nothing marked: nothing changes
    EXPECT_EQ(shapeOf(*f, "A")->width(), 5);
    // After every shape is marked, widths of 5 and 8 both come out as 10.
    f->Allesmarkieren1->trigger();
    f->SameWidthClick();
    f->close();
    EXPECT_EQ(stored(a).width(), 10);
    EXPECT_EQ(stored(b).width(), 10);
}

// Placed is already on Wohnen, Unused is not used, and Szene is a macro that is not of type Knopf,
// so only Elsewhere, which is placed only in Keller, and the Knopf macro Taster are offered.
TEST_F(ViewEditor, ObjectListOffersUnplacedUsedObjectsAndTransfersThem) {
    add("Placed", {at("Wohnen", {1, 1, 40, 40})});
    add("Elsewhere", {at("Keller", {1, 1, 40, 40})});
    add("Unused")->Used = false;
    TPSObj* macro = add("Szene");
    macro->OArt = kArtMacro;
    TPSObj* knopf = add("Taster");
    knopf->OArt = kArtMacro;
    knopf->Typ = "Knopf";
    auto f = open();
    f->Objektliste1->trigger();
    TSelectObjF* list = f->SelectObjF;
    ASSERT_TRUE(list->isVisible());
    QStringList offered;
    for (int i = 0; i < list->LayObjLB->count(); ++i) offered << list->LayObjLB->item(i)->text();
    EXPECT_EQ(offered, QStringList({"Elsewhere", "Taster"}));

    // Nothing selected: a message and a beep, nothing placed.
    TestPort().Beeps.clear();
    QTest::mouseClick(list->SelectBtn, Qt::LeftButton);
    EXPECT_EQ(list->Panel1->text(), "Kein Eintrag ausgewählt");
    EXPECT_EQ(TestPort().Beeps.size(), 1);
    EXPECT_EQ(f->Shapes.size(), 1);

    list->LayObjLB->setCurrentRow(0);
    QTest::mouseClick(list->SelectBtn, Qt::LeftButton);
    // Transferring Elsewhere takes it out of the list, so row 0 is now Taster.
    list->LayObjLB->setCurrentRow(0);
    QTest::mouseClick(list->SelectBtn, Qt::LeftButton);
    EXPECT_EQ(list->LayObjLB->count(), 0);
    EXPECT_EQ(list->LayObjLB->currentRow(), -1);
    EXPECT_EQ(f->Shapes.size(), 3);
    list->close();
    f->close();
    const TPSObj* elsewhere = ObjectList.Objects(ObjectList.IndexOf("Elsewhere")).Get();
    ASSERT_EQ(elsewhere->Plan.size(), 2);
    EXPECT_EQ(elsewhere->Plan[1].View, "Wohnen");
    // A new placement starts at 5,5 with the size NewPlacementSize gives for the object.
    const QSize size = NewPlacementSize("Elsewhere");
    EXPECT_EQ(stored(elsewhere, 1), QRect(QPoint(5, 5), size));
    EXPECT_EQ(stored(knopf, 0).topLeft(), QPoint(5, 5));
}

TEST_F(ViewEditor, NewPlacementSizeFollowsTheCaptionFont) {
    const QSize wide = NewPlacementSize("Wohnzimmer Deckenleuchte links");
    const QSize narrow = NewPlacementSize("");
    // An empty caption still gives a width of at least 30; with a height of 21, for example,
    // 2*21/3 is 14, so the width would be 30.
    EXPECT_EQ(narrow.width(), std::max(30, 2 * narrow.height() / 3));
    EXPECT_EQ(wide.height(), narrow.height());
    EXPECT_GT(wide.width(), narrow.width());
    EXPECT_EQ(wide.height() % 3, 0);
}

TEST_F(ViewEditor, DropPlacesAtTheDropPoint) {
    TPSObj* lampe = add("Lampe");
    auto f = open();
    // The object has no placement yet, so the drop creates its only plan.
    f->FormDragDrop(ObjectList.IndexOf("Lampe"), {120, 80});
    ASSERT_NE(shapeOf(*f, "Lampe"), nullptr);
    dragShape(shapeOf(*f, "Lampe"), {10, 10}, {{20, 30}});
    f->close();
    ASSERT_EQ(lampe->Plan.size(), 1);
    // The drop at 120,80 plus the drag by 10,20 gives 130,100.
    EXPECT_EQ(stored(lampe).topLeft(), QPoint(130, 100));
}

TEST_F(ViewEditor, RemovingFromTheViewKeepsOtherViews) {
    TPSObj* a = add("A", {at("Keller", {1, 2, 30, 30}), at("Wohnen", {100, 100, 80, 40})});
    auto f = open();
    f->Objektliste1->trigger();
    // A is already on Wohnen, so the list offers nothing until A is removed.
    EXPECT_EQ(f->SelectObjF->LayObjLB->count(), 0);
    QTest::mouseClick(shapeOf(*f, "A"), Qt::LeftButton, Qt::ControlModifier, {10, 10});
    f->Objektentfernen1->trigger();
    EXPECT_TRUE(f->Shapes.isEmpty());
    EXPECT_EQ(f->SelectObjF->LayObjLB->count(), 1);  // offered again
    f->SelectObjF->close();
    f->close();
    ASSERT_EQ(a->Plan.size(), 2);
    EXPECT_EQ(a->Plan[0].View, "Keller");
    // The Wohnen entry stays in Plan with an empty view instead of being deleted, so index 0 still
    // holds Keller.
    EXPECT_TRUE(a->Plan[1].View.isEmpty());
}

TEST_F(ViewEditor, RoomControllerShapeIsAtLeast215Wide) {
    TPSObj* r = add("Regler", {at("Wohnen", {10, 10, 100, 40})});
    r->Typ = "TQW25k-Raumregler";
    auto f = open();
    // A room controller's shape is widened from the stored 100 to 215, and that width is written
    // back on close.
    EXPECT_EQ(shapeOf(*f, "Regler")->width(), 215);
    f->close();
    EXPECT_EQ(stored(r).width(), 215);
}

TEST_F(ViewEditor, SwitchingViewsStoresAndLoads) {
    TPSObj* a = add("A", {at("Wohnen", {100, 100, 80, 40}), at("Keller", {10, 10, 50, 50})});
    auto f = open();
    dragShape(shapeOf(*f, "A"), {40, 20}, {{50, 30}});
    QAction* keller = nullptr;
    for (QAction* act : f->View->actions())
        if (act->text() == "Keller") keller = act;
    ASSERT_NE(keller, nullptr);
    // Switching to Keller writes the dragged 110,110 into the Wohnen plan at index 0 and loads A's
    // Keller placement.
    keller->trigger();
    EXPECT_EQ(f->windowTitle(), "Ansicht bearbeiten : Keller");
    EXPECT_EQ(shapeOf(*f, "A")->geometry(), QRect(10, 10, 50, 50));
    EXPECT_EQ(stored(a, 0), QRect(110, 110, 80, 40));
}

TEST_F(ViewEditor, ShiftClickOpensTheObjectEditorAndShowsItsChanges) {
    // The port records what the editor was opened with, renames the object and accepts, standing
    // in for a user's edit.
    struct Port : TObjectEditorPort {
        QList<std::tuple<QString, int16_t, uint8_t, int16_t>> opened;
        TObjectEditorResult ShowEditor(QWidget*, const TObjectEditTarget& target,
                                       const TObjectEditorStart& start) override {
            TPSObj& obj = target.Object();
            opened.append({obj.ObjName, start.ErrCode, start.Page.value_or(0),
                           static_cast<int16_t>(start.ErrPos)});
            obj.OBez = "Neuer Name";
            return TObjectEditorResult::Accepted;
        }
    } port;
    // The port is a local of this test and is uninstalled straight after the Shift-click.
    InstallObjectEditorPort(&port);
    TPSObj* fuehler = add("Fuehler", {at("Wohnen", {100, 100, 80, 40})});
    fuehler->HdwTyp = 2;
    auto f = open();
    dragShape(shapeOf(*f, "Fuehler"), {40, 20}, {{50, 30}});
    ASSERT_EQ(shapeOf(*f, "Fuehler")->geometry(), QRect(110, 110, 80, 40));
    QTest::mouseClick(shapeOf(*f, "Fuehler"), Qt::LeftButton, Qt::ShiftModifier, {10, 10});
    InstallObjectEditorPort(nullptr);
    ASSERT_EQ(port.opened.size(), 1);
    EXPECT_EQ(port.opened[0],
              std::make_tuple(QString("Fuehler"), int16_t(1), uint8_t(1), int16_t(0)));
    // The shape is looked up again by name, since after the accepted edit the old pointer may no
    // longer be the shape shown.
    TExtShape* reloaded = shapeOf(*f, "Fuehler");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->CaptionText, "Neuer Name");
    // The dragged position from before the edit survives the reload.
    EXPECT_EQ(reloaded->geometry(), QRect(110, 110, 80, 40));
}

TEST_F(ViewEditor, WithoutViewsTheEditorSaysHowToMakeOne) {
    ViewList.Clear();
    // Reset clears earlier box texts, so only the message from Init is compared.
    TestPort().Reset();
    TLayoutF f;
    f.EditViewName = "Wohnen";
    f.Init();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Erstellen Sie zuerst eine Ansicht, drücken Sie dazu den Knopf [ Neu ]"});
}

// Shapes taken off the view stay until the event that took them off is over, then all go; a
// shape made later is drawn above those made before it; an editor destroyed while its old shapes
// wait to go leaves nothing behind.
TEST_F(ViewEditor, ShapesTakenOffGoTogetherAndNewerShapesLieAbove) {
    for (const char* name : {"A", "B", "C"})
        add(name, {at("Wohnen", {50, 50, 80, 40}), at("Keller", {10, 10, 50, 50})});
    auto f = open();
    // All three shapes share one place, and the last one created, C, lies on top.
    EXPECT_EQ(f->Canvas->childAt(60, 60), shapeOf(*f, "C"));
    QPointer<TExtShape> old = shapeOf(*f, "A");
    // Storing takes the shapes off the view: old is hidden and no longer found by name, but it is
    // still alive until the deferred deletes run.
    f->StorePlacements();
    ASSERT_FALSE(old.isNull());  // it may be the sender of the event that took it off
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(shapeOf(*f, "A"), nullptr);
    // Running the deferred deletes removes every shape that was taken off.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(f->Canvas->findChildren<TExtShape*>().isEmpty());

    f->EditViewName = "Keller";
    f->LoadView();
    EXPECT_EQ(f->Canvas->findChildren<TExtShape*>().size(), 3);
    // After the reload C is again the top shape at Keller's 10,10 place.
    EXPECT_EQ(f->Canvas->childAt(20, 20), shapeOf(*f, "C"));
    old = shapeOf(*f, "B");
    f->close();
    // Destroying the editor takes its shapes with it, so old is null before any deferred delete
    // runs.
    f.reset();
    EXPECT_TRUE(old.isNull());
    // Pending deletes are run here so none are left over for the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
