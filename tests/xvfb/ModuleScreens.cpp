// The module dialogs of actors and senders, the address-learning wait and the module selection
// on a real (virtual) X display: each is set up on a small project as a user meets it and written
// as a picture into the folder given as the first argument, so that captions, labels and buttons
// can be looked at.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/Owned.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/IOHdw.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"

namespace {

int failures = 0;

void shoot(QWidget& w, const QDir& folder, const QString& name) {
    w.show();
    QTest::qWait(150);
    if (!w.grab().save(folder.filePath(name + QStringLiteral(".png")))) {
        std::fprintf(stderr, "FAILED: %s not written\n", qPrintable(name));
        ++failures;
    }
    w.hide();
}

template <class D>
void shootModule(int32_t code, const QString& name, const QDir& folder) {
    const PPSModul m = AddCatalogModule(FindModuleRow(code), name);
    if (!m.Alive()) {
        std::fprintf(stderr, "FAILED: no module %d\n", code);
        ++failures;
        return;
    }
    D dialog;
    dialog.SetModule(m);
    dialog.SetupForType(false, code);
    shoot(dialog, folder, QStringLiteral("%1-%2").arg(dialog.objectName()).arg(code));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();

    for (int32_t code : {201, 205, 221, 251, 301, 711})
        shootModule<TBinAktorF>(code, QStringLiteral("Aktor %1").arg(code), folder);
    // The actor's timer table as a user meets it: a value cell clicked drops its list down over
    // the cell (the list is a window of its own, so the screen is taken).
    {
        const PPSModul m = AddCatalogModule(FindModuleRow(201), QStringLiteral("Zeitplan"));
        TBinAktorF dialog;
        dialog.SetModule(m);
        dialog.SetupForType(false, 201);
        dialog.show();
        if (QTest::qWaitForWindowExposed(&dialog)) {
            QTableWidget* grid = dialog.SteGrid;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(1, 0)).center());
            QTest::qWait(200);
            const QRect area = dialog.frameGeometry().adjusted(0, 0, 0, 120);
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(
                0, area.x(), area.y(), area.width(), area.height());
            if (!screen.save(folder.filePath(QStringLiteral("BinAktorF-201-Wertliste.png")))) {
                std::fprintf(stderr, "FAILED: the value list was not written\n");
                ++failures;
            }
            dialog.ValCB->hidePopup();
        }
        dialog.hide();
    }
    for (int32_t code : {401, 402, 404, 406, 410, 419})
        shootModule<TBinSensorF>(code, QStringLiteral("Sender %1").arg(code), folder);

    TOwned<TIOHdwF> addressWait{IOHdwF};
    TIOHdwF* wait = addressWait.Adopt(new TIOHdwF);
    wait->MsgTxt->setText(QStringLiteral(
        "Warte auf Adresse\nBitte betätigen Sie die Taste des Moduls\num die Adresse zu senden"));
    wait->Mode = 0;  // shown without polling
    shoot(*wait, folder, QStringLiteral("IOHdwF"));
    addressWait.Free();

    // The module selection at its own size, with the project's modules made above.
    {
        TModulAuswF selection;
        shoot(selection, folder, QStringLiteral("ModulAuswF"));
    }
    return failures == 0 ? 0 : 1;
}
