// The object editor and its dialogs on a real (virtual) X display: each page of the editor for a
// state object and a number, the new-object dialog, the type definition and the representation
// chooser are shown and photographed into the folder given as the first argument.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "editing/NewObj.h"
#include "editing/ObjDef.h"
#include "editing/TypDef.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "view/GetBitMap.h"

#include "Shots.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: objdef_screen <folder>\n");
        return 2;
    }
    const TScreenHome home(true);
    QApplication app(argc, argv);
    const QString folder = PictureFolder(argv[1]);
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();

    PPSObj lamp = CreateObject(QStringLiteral("Gartenlicht"));
    lamp->Typ = QStringLiteral("Licht");
    lamp->OArt = kArtStates;
    lamp->OTypInfo = TypDefInfo(lamp->Typ);
    const int pics = TypDefBList.IndexOf(lamp->Typ);
    if (pics >= 0) lamp->OZustInfo = TypDefBList.Objects(pics)->Text;
    lamp->Plan << TPlan{QStringLiteral("Garten"), 10, 10, 40, 40};
    PPSObj level = CreateObject(QStringLiteral("Wasserstand"));
    level->Typ = QStringLiteral("Zahl");
    level->OArt = kArtNumber;
    level->RGBoxI = 1;

    for (TPSObj* obj : {lamp.Get(), level.Get()}) {
        TObjDefF editor;
        editor.EditedObj = obj;
        editor.show();
        for (int i = 0; i < editor.PageControl->count(); ++i) {
            editor.PageControl->setCurrentIndex(i);
            shoot(editor, folder,
                  obj->ObjName + "-" + editor.PageControl->currentWidget()->objectName());
        }
        editor.reject();
    }
    {
        TNewObjF dialog;
        shoot(dialog, folder, QStringLiteral("NewObj"));
    }
    {
        TTypDefF dialog;
        shoot(dialog, folder, QStringLiteral("TypDef"));
        dialog.accept();
    }
    {
        TGetBitmapF chooser;
        chooser.ResultEntry = QStringLiteral("O;Gartenlicht;") + lamp->OZustInfo;
        chooser.LoadTypeList(10000, 0);
        shoot(chooser, folder, QStringLiteral("GetBitmap"));
    }
    std::fprintf(stderr, failures ? "%d failure(s)\n" : "passed\n", failures);
    return failures ? 1 : 0;
}
