// The debugger window, the print dialog with a printout, the about box and the six pages of the
// settings window (with its place and country lists open) on a real (virtual) X display,
// photographed into the folder given as the first argument; the printout is kept there as
// "Druck.pdf".
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "shell/Eingabe.h"
#include "shell/Einstell.h"
#include "shell/InfoStd.h"
#include "shell/Usprtdlg.h"
#include "view/Debug.h"
#include "view/ExtInpEdt.h"
#include "view/Extwin1.h"

#include "Shots.h"

namespace {
// Opens the list of a drop-down and photographs the screen around the window (the list is a
// window of its own); the list may reach no further than the screen's middle.
void shootPopup(QWidget& window, QComboBox& box, const QString& folder, const QString& name) {
    box.showPopup();
    QTest::qWait(300);
    QWidget* popup = box.view()->window();
    check(popup->isVisible(), name + " is open");
    check(popup->height() < box.screen()->geometry().height() / 2, name + " is of ordinary height");
    shootWithPopup(window, *popup, folder, name);
    box.hidePopup();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shell_screens <folder>\n");
        return 2;
    }
    const TScreenHome home(true);
    QApplication app(argc, argv);
    const QString folder = PictureFolder(argv[1]);
    BuildModuleCatalog();
    FillBaseTypeList();

    PPSObj macro = CreateObject(QStringLiteral("Abendlicht"));
    macro->Pgm = QStringList{QStringLiteral("-** Licht am Abend"),
                             QStringLiteral("-WENN Uhrzeit>18:00:00 DANN"),
                             QStringLiteral(">  Flur:=Flur+1"), QStringLiteral("-ENDEWENN")};
    macro->ACode = 4;
    macro->SpCtrl = QStringLiteral("Abendlicht");
    macro->TimT = QStringList{QStringLiteral("Mo-Fr;18:30:00;1;Flur")};
    for (int i = 1; i <= 40; ++i) {
        PPSObj o = CreateObject(QStringLiteral("Raum%1").arg(i));
        o->OBez = QStringLiteral("Raum im Haus %1").arg(i);
        o->Pgm = QStringList{QStringLiteral("-Raum%1:=Raum%1+1").arg(i)};
    }
    {
        TIntRun run(SymbolTable);
        SymbolTable.AddObject(QStringLiteral("ABENDLICHT.FLUR"), TVarReal{.Value = 3});
        DebVarList.Add(QStringLiteral("Flur:"));
        DebVarList.Add(QStringLiteral("Garage:"));
        TDebugF debugger(run);
        debugger.ShowHints = 1;
        debugger.LoadSource(*macro);
        debugger.ObjName = macro->ObjName;
        debugger.ObjType = macro->Typ;
        debugger.DebugMBox->setPlainText(macro->Pgm.join(u'\n'));
        debugger.SelStart = LineIndexIn(macro->Pgm, 2);
        debugger.SelLength = static_cast<int32_t>(macro->Pgm[2].size());
        shoot(debugger, folder, QStringLiteral("Debug"));
        check(debugger.DebVarLBox->count() == 2, QStringLiteral("two watch lines"));
        debugger.hide();
    }
    {
        TUsPrtDlgF dialog;
        shoot(dialog, folder, QStringLiteral("Usprtdlg"));
        dialog.PrtAktEintrCB->setChecked(false);
        dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
        dialog.Printer().setOutputFileName(folder + QStringLiteral("/Druck.pdf"));
        dialog.PrintBtnClick();
        check(QFile::exists(folder + QStringLiteral("/Druck.pdf")), QStringLiteral("printout"));
        dialog.hide();
    }
    {
        TInfoStdF box;
        shoot(box, folder, QStringLiteral("InfoStd"));
    }
    {
        for (const char* name : {"Erdgeschoss", "Keller"}) {
            auto view = std::make_shared<TViewInfo>();
            view->Name = QString::fromLatin1(name);
            view->Color = 0x80C0E0;
            ViewList.AddObject(view->Name, view);
        }
        TEinstellF settings;
        settings.show();
        check(QTest::qWaitForWindowExposed(&settings), QStringLiteral("settings are exposed"));
        // Whether the X server activates the window is not ours to decide: the pictures show it
        // activated either way.
        settings.FormActivate();
        for (int page = 0; page < settings.PageControl1->count(); ++page) {
            settings.PageControl1->setCurrentIndex(page);
            shoot(settings, folder,
                  QStringLiteral("Einstell-") + settings.PageControl1->widget(page)->objectName());
        }
        check(settings.PageControl1->count() == 6, QStringLiteral("six settings pages"));
        // The place and country lists opened: names only, in a list of ordinary height.
        settings.PageControl1->setCurrentWidget(settings.Allgemein);
        QComboBox* countries = settings.Allgemein->CountryCB;
        shootPopup(settings, *countries, folder, QStringLiteral("Einstell-Laender"));
        countries->setCurrentIndex(0);
        Q_EMIT countries->activated(0);
        QComboBox* places = settings.Allgemein->PLZBox;
        check(places->isVisible() && places->count() > 1000, QStringLiteral("the German places"));
        shootPopup(settings, *places, folder, QStringLiteral("Einstell-Orte"));
        settings.close();
    }
    {
        // The name input refusing an umlaut of a module name says which kind of name refused it.
        TEingabeF input;
        input.InputKind = 31;
        input.NameKind = QStringLiteral("Modulname");
        input.SetupEdit();
        input.Prompt = QStringLiteral("Bezeichnung für das Modul");
        input.InputText = QStringLiteral("Kche");
        input.show();
        check(QTest::qWaitForWindowExposed(&input), QStringLiteral("input is exposed"));
        input.EingFeld->setCursorPosition(1);
        input.EingFeld->insert(QString::fromUtf8("ü"));
        check(input.StatusBar->currentMessage() ==
                  QString::fromUtf8("Ungültiges Zeichen für Modulname"),
              QStringLiteral("the refusal names the module name"));
        shoot(input, folder, QStringLiteral("Eingabe-Modulname"));
        input.hide();
    }
    std::fprintf(stderr, failures ? "%d failure(s)\n" : "passed\n", failures);
    return failures ? 1 : 0;
}
