// The printout through the main window's "Drucken": the objects with their definitions, macros,
// hardware link and time tables, the modules with their devices, the presence simulation, page
// breaks with page numbers in a real PDF read back as text, and a printer that cannot be opened.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "ShellFixture.h"
#include "model/ProjectMarks.h"
#include "shell/ErrorTrap.h"
#include "shell/Usprtdlg.h"

namespace {

// The pages of a PDF as text, each line with its blanks collapsed and its ligatures ("fi") as
// letters, empty lines dropped.
QList<QStringList> pdfPages(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QList<QStringList> pages;
    const QStringList raw = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    for (const QString& page : raw) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.simplified().isEmpty())
                lines << line.simplified().normalized(QString::NormalizationForm_KC);
        if (!lines.isEmpty()) pages << lines;
    }
    return pages;
}

class Printout : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        file = TestRoot() + "/Druck.pdf";
        QFile::remove(file);
    }
    // Prints through the dialog's button to a PDF and reads it back.
    QList<QStringList> print(TUsPrtDlgF& d) {
        d.Printer().setOutputFormat(QPrinter::PdfFormat);
        d.Printer().setOutputFileName(file);
        TrapExceptions(d.PrintBtn, [&d] { d.PrintBtnClick(); });
        return pdfPages(file);
    }
    TPSObj* object(const QString& name) {
        TPSObj* o = CreateObject(name).Get();
        o->Typ = "Schalter";
        return o;
    }
    QString file;
};

TEST_F(Printout, ObjectsWithDefinitionsMacroHardwareAndTimeTable) {
    TPSObj* flur = object("Flur");
    flur->OBez = "Flurlicht";
    flur->Activ = false;
    flur->Beep = true;
    flur->SpCtrl = "Licht Flur";
    flur->Plan = {TPlan{.View = "Erdgeschoss"}, TPlan{.View = "Keller"}};
    // The editors' markers are not printed, nor are the module dialogs' section markers.
    flur->Pgm = {"-&%SB;AB", "-WENN Flur=1 DANN", "-&Zaehler:=Zaehler+1", "-&%E", "-ENDEWENN"};
    flur->ACode = 4;
    flur->ExeRec = true;
    flur->TimT = QStringList{"Mo-Fr;06:30:00;1;Zaehler", "Sa;08:00:00;0;"};
    PPSModul modul = CreateModule();
    modul->MName = "Aktor1";
    ModuleList.AddObject("Aktor1", modul);
    PDevice kanal = CreateDevice();
    kanal->DNam = "Kanal1";
    kanal->ModHandle = modul;
    flur->DevHandle = kanal;
    object("Leer");  // no macro: left out without definitions and hardware
    TPSObj* makro = object("Nacht");
    makro->Pgm = {"-Flur:=0"};
    makro->ACode = 254;

    TUsPrtDlgF d;
    d.show();
    d.PrtAktEintrCB->setChecked(false);
    const auto pages = print(d);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], (QStringList{"Liste Objekte",
                                     "Objekt: Flur Flurlicht",
                                     "Typ: Schalter",
                                     "Darstellung in Ansicht : Erdgeschoss, Keller",
                                     "Definitionen:",
                                     "Deaktiviert beim Start",
                                     "Ton beim Umschalten",
                                     "Text für Aktionsmenü (Sprachsteuerung): Licht Flur",
                                     "Makro wird jede Minute aktiviert",
                                     "Ausführung bei Empfang von Kanal1",
                                     "WENN Flur=1 DANN",
                                     "Zaehler:=Zaehler+1",
                                     "ENDEWENN",
                                     "Verbunden mit Anschluss Kanal1 des Moduls Aktor1",
                                     "Zeittabelle",
                                     "Mo-Fr 06:30:00 1 für Zaehler",
                                     "Sa 08:00:00 0",
                                     "Objekt: Leer Leer",
                                     "Typ: Schalter",
                                     "Objekt: Nacht Nacht",
                                     "Typ: Schalter",
                                     "Makro nicht zeitgesteuert aktiviert",
                                     "Flur:=0",
                                     "1"}));

    // Without definitions and hardware, only objects with a macro are printed; only the
    // selected ones while "nur markierte Einträge" is ticked, and none selected prints the
    // heading alone.
    d.PrtObjDefCB->setChecked(false);
    d.PrtHdwCB->setChecked(false);
    d.PrtMakroCB->setChecked(false);
    d.TimeTablesCB->setChecked(false);
    EXPECT_EQ(print(d),
              (QList<QStringList>{{"Liste Objekte", "Objekt: Flur Flurlicht", "Typ: Schalter",
                                   "Objekt: Nacht Nacht", "Typ: Schalter", "1"}}));
    d.PrtAktEintrCB->setChecked(true);
    EXPECT_EQ(print(d), (QList<QStringList>{{"Liste Objekte", "1"}}));
    d.ObjListBox->item(2)->setSelected(true);
    EXPECT_EQ(print(d),
              (QList<QStringList>{{"Liste Objekte", "Objekt: Nacht Nacht", "Typ: Schalter", "1"}}));
}

TEST_F(Printout, ModulesWithTheirDevicesAndThePresenceSimulation) {
    auto module = [](const QString& name, int devices) {
        PPSModul m = CreateModule();
        m->MName = name;
        m->MTyp = "RZ64 Schaltaktor";
        m->MID = 100;
        m->MSysT = 3;
        ModuleList.AddObject(name, m);
        for (int i = 1; i <= devices; ++i) {
            PDevice dev = CreateDevice();
            dev->DNam = QString("%1_K%2").arg(name).arg(i);
            dev->ModHandle = m;
            m->Devices << dev;
        }
        return m;
    };
    module("Doppel", 2);
    module("Einzel", 1);
    AnwSimList.Add("Mo-Fr;18:00:00;22:00:00;Flur;Ein;30;31.12.2024");
    AnwSimList.Add("Sa;19:00:00; ;Bad;Aus;10;");

    TUsPrtDlgF d;
    d.show();
    d.PageControl->setCurrentWidget(d.Modulpage);
    EXPECT_TRUE(d.PrtHdwCB->isChecked());
    EXPECT_FALSE(d.PrtHdwCB->isEnabled());
    d.PrtAktEintrCB->setChecked(false);
    d.PresSimCB->setChecked(true);
    const auto pages = print(d);
    ASSERT_EQ(pages.size(), 1);
    const QStringList& text = pages[0];
    EXPECT_EQ(text.first(), "Liste Module");
    EXPECT_TRUE(text.contains("Modul : Doppel"));
    EXPECT_TRUE(text.contains("Typ: RZ64 Schaltaktor"));
    EXPECT_EQ(text.filter("Taste/Kanal").size(), 2);  // only the module with two devices
    EXPECT_TRUE(text.contains("Taste/Kanal 2"));
    EXPECT_TRUE(text.contains("Anwesenheitssimulation"));
    EXPECT_TRUE(
        text.contains("Flur Ein Mo-Fr zwischen 18:00:00 und 22:00:00 für 30 bis 31.12.2024"));
    EXPECT_TRUE(text.contains("Bad Aus Sa 19:00:00 für 10"));
    d.PageControl->setCurrentWidget(d.ObjPage);
    EXPECT_TRUE(d.PrtHdwCB->isEnabled());
}

// A project of 200 objects fills several pages, each with its number at the foot; the pages
// turn into pictures as a printer would get them.
TEST_F(Printout, TwoHundredObjectsBreakIntoNumberedPages) {
    for (int i = 1; i <= 200; ++i) {
        TPSObj* o = object(QString("Objekt%1").arg(i, 3, 10, QChar(u'0')));
        o->OBez = QString("Raum %1").arg(i);
        o->Pgm = {QString("-Objekt%1:=1").arg(i, 3, 10, QChar(u'0'))};
        o->ACode = 2;
    }
    TUsPrtDlgF d;
    d.show();
    d.PrtAktEintrCB->setChecked(false);
    const auto pages = print(d);
    ASSERT_GT(pages.size(), 5);
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].last(), QString::number(p + 1)) << "page " << p + 1;
        printed += pages[p].filter("Objekt: ");
    }
    ASSERT_EQ(printed.size(), 200);
    EXPECT_EQ(printed.first(), "Objekt: Objekt001 Raum 1");
    EXPECT_EQ(printed.last(), "Objekt: Objekt200 Raum 200");

    const QString pictures = TestRoot() + "/Druckseite";
    QProcess ppm;
    ppm.start("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "2", file, pictures});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    EXPECT_EQ(ppm.exitCode(), 0);
    QImage first(pictures + "-1.png");
    if (first.isNull()) first.load(pictures + "-01.png");
    ASSERT_FALSE(first.isNull());
    EXPECT_LT(first.width(), first.height());  // a portrait page
}

// A printer that cannot be opened is told in German, with what failed and no program internals;
// the printer stays usable, so that choosing a PDF file afterwards prints at once.
TEST_F(Printout, APrinterThatCannotBeOpenedIsToldAndStaysUsable) {
    object("Flur");
    struct Case {
        const char* name;
        std::function<void(QPrinter&)> setUp;
        QString box;
    };
    const QString missing = TestRoot() + "/kein/Ordner/Druck.pdf";
    const Case cases[] = {
        {"no printer",
         [](QPrinter& p) {
             p.setOutputFormat(QPrinter::NativeFormat);
             p.setPrinterName(QString());
         },
         "Der Drucker kann nicht geöffnet werden\rEs ist kein Drucker eingerichtet: unter "
         "\"Drucker einrichten\" einen Drucker oder \"In PDF-Datei drucken\" wählen."},
        {"pdf in a missing folder",
         [&missing](QPrinter& p) {
             p.setOutputFormat(QPrinter::PdfFormat);
             p.setOutputFileName(missing);
         },
         "Der Drucker kann nicht geöffnet werden: " + missing +
             "\rUrsache: Datei oder Verzeichnis nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUsPrtDlgF d;
        d.PrtAktEintrCB->setChecked(false);
        TestPort().Boxes.clear();
        c.setUp(d.Printer());
        // The "no printer" case needs a machine without a default printer.
        if (QByteArrayView(c.name) == "no printer" && d.Printer().isValid() &&
            !d.Printer().printerName().isEmpty())
            continue;
        TrapExceptions(d.PrintBtn, [&d] { d.PrintBtnClick(); });
        ASSERT_EQ(TestPort().Boxes.size(), 1);
        EXPECT_EQ(TestPort().Boxes[0].text, c.box);
        EXPECT_FALSE(d.Printer().isValid() && d.Printer().printerState() == QPrinter::Active);
        // The user now chooses a PDF file: it prints, without a further box.
        TestPort().Boxes.clear();
        QFile::remove(file);
        const QList<QStringList> pages = print(d);
        EXPECT_TRUE(TestPort().Boxes.isEmpty()) << TestPort().Boxes.value(0).text.toStdString();
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(pages[0].join(' ').contains("Flur"));
    }
}

TEST_F(Printout, MainWindowEntryOpensTheDialogWithTheProjectLists) {
    object("Flur");
    PPSModul m = CreateModule();
    m->MName = "Aktor1";
    ModuleList.AddObject("Aktor1", m);
    ASSERT_TRUE(MainF->Drucken1->isVisible());
    QStringList objects, modules, title;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TUsPrtDlgF*>(QApplication::activeModalWidget());
        if (!d) return;
        title << d->windowTitle();
        for (int i = 0; i < d->ObjListBox->count(); ++i) objects << d->ObjListBox->item(i)->text();
        for (int i = 0; i < d->ModListBox->count(); ++i) modules << d->ModListBox->item(i)->text();
        d->OKBtn->click();
    });
    MainF->Drucken1->trigger();
    EXPECT_EQ(title, QStringList{"Drucken"});
    EXPECT_TRUE(objects.contains("Flur"));
    EXPECT_EQ(modules, QStringList{"Aktor1"});
    // The print protection bit locks the entry.
    UserRights = 0x40;
    MainF->ApplyProtection();
    EXPECT_FALSE(MainF->Drucken1->isEnabled());
    UserRights = 0;
    MainF->ApplyProtection();
}

}  // namespace
