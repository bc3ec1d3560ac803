// The grids edited through controls laid over a cell, on a real (virtual) X display under a
// window manager, each with a list cell's list dropped down by a real click on its control and
// photographed from the screen (the list is a window of its own, which a window's grab leaves
// out) into the folder given as the first argument.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <functional>

#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "view/AnwSim.h"
#include "view/MakroTimes.h"

#include "Shots.h"

namespace {

// Opens the cell by a click, drops its list by a click on the control and photographs the
// window's part of the screen with the list.
void shootDropped(TCellGridF& w, QComboBox* box, int row, int column, const QString& folder,
                  const QString& name) {
    w.show();
    w.activateWindow();
    check(QTest::qWaitForWindowActive(&w), name + " is active");
    const QRect cell = w.SteGrid->visualRect(w.SteGrid->model()->index(row, column));
    QTest::mouseClick(w.SteGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::qWait(100);
    check(box->isVisible(), name + ": the cell's control is shown");
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::qWait(300);
    check(box->view()->isVisible(), name + ": the list is dropped down");
    shootWithPopup(w, *box->view()->window(), folder, name);
    box->hidePopup();
    QTest::qWait(50);
    check(box->isVisible(), name + ": the cell stays open after the list");
    w.hide();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: grid_list_screens <folder>\n");
        return 2;
    }
    const TScreenHome home;
    QApplication app(argc, argv);
    const QString folder = PictureFolder(argv[1]);
    BuildModuleCatalog();
    FillBaseTypeList();
    CreateDayList();
    for (const char* name : {"Wand1", "Licht_im_Flur", "Morgen"}) CreateObject(name);
    for (const char* name : {"Flur_Leuchte", "Lampe"}) {
        PPSObj o = CreateObject(name);
        o->HdwTyp = 1;
        o->ObjTypO = 1;
    }
    MakroTimeList.Add(QStringLiteral("Täglich;08:00:00;Licht_im_Flur"));
    AnwSimList.Add(QStringLiteral("Täglich;18:00:00;19:00:00;Lampe; einschalten;;"));

    const struct {
        const char* name;
        int column;
    } times[] = {{"MakroTimes-Tag", 0}, {"MakroTimes-Makro", 2}};
    for (const auto& t : times) {
        TMakroTimesF w;
        shootDropped(w, t.column == 0 ? w.TagCB : w.MakroCB, 0, t.column, folder,
                     QString::fromLatin1(t.name));
    }
    const struct {
        const char* name;
        int column;
    } presence[] = {{"AnwSim-Tag", 0}, {"AnwSim-Geraet", 3}, {"AnwSim-Aktion", 4}};
    for (const auto& p : presence) {
        TAnwSimF w;
        QComboBox* box = p.column == 0 ? w.TagCB : p.column == 3 ? w.ObjCB : w.ValCB;
        shootDropped(w, box, 0, p.column, folder, QString::fromLatin1(p.name));
    }
    std::fprintf(stderr, failures ? "%d failure(s)\n" : "passed\n", failures);
    return failures ? 1 : 0;
}
