// The menu macro editor and its statement dialogs on a real (virtual) X display: each window is
// set up on a small project as a user meets it and written as a picture into the folder given as
// the first argument, so that captions, labels and buttons can be looked at.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "editing/BuildConnection.h"
#include "editing/EditMakro.h"
#include "editing/MakroSelectFile.h"
#include "editing/MakroWait.h"
#include "editing/ObjAction.h"
#include "editing/SelectMakro.h"
#include "editing/SendEMail.h"
#include "editing/StatementText.h"
#include "editing/WennBed.h"
#include "engine/EngineGlobals.h"
#include "engine/MailServices.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/UserPort.h"
#include "shell/DesktopUserPort.h"

namespace {

// Each failed check adds one here, and main returns 1 at the end if any check failed.
int failures = 0;

// Creates a model object under `name` and fills in its type, kind, type code and hardware type
// before returning a raw pointer taken from the handle. The two objects of kind 'U' and the two of
// kind 'Z' give the action dialogs switch-like and dimmer-like targets.
TPSObj* add(const QString& name, const QString& type, char kind, int16_t code, int16_t hdw) {
    PPSObj h = CreateObject(name);
    h->Typ = type;
    h->OArt = kind;
    h->ObjTypO = code;
    h->HdwTyp = hdw;
    return h.Get();
}

// Waits a fixed 150 ms instead of waiting for exposure. Only a failed save is counted. Hiding the
// window afterwards keeps it off the screen for the next picture.
void shoot(QWidget& w, const QDir& folder, const QString& name) {
    w.show();
    QTest::qWait(150);
    if (!w.grab().save(folder.filePath(name + QStringLiteral(".png")))) {
        std::fprintf(stderr, "FAILED: %s not written\n", qPrintable(name));
        ++failures;
    }
    w.hide();
}

// Mail services whose dial-up list has one entry, so the connection dialog at 222 shows a filled
// choice, while the one at 224, built without them, shows the empty case.
struct PhoneBook : TMailServices {
    QStringList DialUpEntries() override { return {QStringLiteral("Mein Netz")}; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A missing folder argument returns 2, kept apart from the 1 that failed checks return.
    if (argc < 2) return 2;
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    // The catalogue, base types and statement words are set up before any object is made or any
    // dialog reads a statement.
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    TPSObj* flur = add("Flur", "Makro", ' ', 0, 0);
    // Each line of the macro starts with "-&", and the lines inside the "wenn" block are indented
    // by two spaces. This gives the editor an action, a condition block, a wait and a mail
    // statement to list.
    flur->Pgm = {"-&Lampe einschalten",
                 "-&wenn Tag ist \"Montag\" dann",
                 "-&  Rollo fahren auf \"halb\"",
                 "-&  warte 5 Minuten",
                 "-&wenn-Block-Ende",
                 "-&e-mail senden (\"haus@example.de,Alarm\")"};
    add("Lampe", "Licht", 'U', 1, 1)->OTypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
    add("Rollo", "Rollo", 'U', 20, 1)->OTypInfo = QStringLiteral("Rollo;1Z:offen;2Z:zu;3Z:halb");
    add("Dimmer_Bad", "Dimmer", 'Z', 51, 1);
    add("Aussen", "TempSensor", 'Z', 53, 2);

    TEditMakroF editor;
    // The editor opens on Flur's program.
    editor.LoadStatements({.EditObj = flur->Handle});
    shoot(editor, folder, QStringLiteral("EditMakroF"));
    editor.reject();

    TObjActionF action;
    action.Setup(flur->Handle, ObjectList.Objects(ObjectList.IndexOf("Lampe")),
                 QStringLiteral("Lampe einschalten für 30 Sekunden"), QStringLiteral("Lampe"));
    shoot(action, folder, QStringLiteral("ObjActionF"));
    // The same dialog on a kind 'Z' object with a level and a speed, pictured next to the plain
    // switch.
    TObjActionF dimmer;
    dimmer.Setup(flur->Handle, ObjectList.Objects(ObjectList.IndexOf("Dimmer_Bad")),
                 QStringLiteral("Dimmer_Bad setzen auf Stufe5 Geschwindigkeit 10"),
                 QStringLiteral("Dimmer Bad"));
    shoot(dimmer, folder, QStringLiteral("ObjActionF-Dimmer"));

    TWennBedF condition;
    condition.Setup(
        QStringLiteral("wenn Lampe eingeschaltet und Uhrzeit grösser \"12:00:00\" dann"));
    shoot(condition, folder, QStringLiteral("WennBedF"));

    TSelectMakroF choice;
    choice.Setup(5, QStringLiteral("NOSEND(Lampe)"), QStringLiteral("Flur"));
    shoot(choice, folder, QStringLiteral("SelectMakroF"));

    TMakroWaitF wait;
    wait.Setup(QStringLiteral("warte 7 Minuten"));
    shoot(wait, folder, QStringLiteral("MakroWaitF"));

    TMakroSelectFileF file;
    file.Setup(1, QStringLiteral("Wave-Datei abspielen (\"/home/haus/Klingel.wav\")"));
    shoot(file, folder, QStringLiteral("MakroSelectFileF"));

    TSendEmailF mail;
    mail.Setup(QStringLiteral("e-mail senden (\"haus@example.de,Alarm\x07im Keller\")"));
    shoot(mail, folder, QStringLiteral("SendEmailF"));

    // A statement longer than its line may be, refused where it was typed: the box in front of
    // the dialog, on the whole screen.
    TDesktopUserPort desktop;
    InstallUserPort(&desktop);
    TSendEmailF tooLong;
    // The dialog is given the room of a statement nested two blocks deep.
    tooLong.Room = StatementRoom(2);
    tooLong.Setup(QString());
    // With this address and the full text the statement has 1021 characters; two blocks deep its
    // line leaves room for 1019.
    tooLong.emailAdr->setText(QString(41, u'a') + QStringLiteral("@example.de"));
    tooLong.MailTxtB->setPlainText(QString(950, u'x'));
    tooLong.show();
    QTest::qWaitForWindowExposed(&tooLong);
    bool boxShown = false;
    // The check runs from a timer because the refusal box holds click() in its own event loop. The
    // timer records whether some modal widget other than the dialog is active, grabs the whole
    // screen so the separate box is included, and closes the box so click() can return. If nothing
    // blocks, boxShown is still false at the test below.
    QTimer::singleShot(300, [&] {
        QWidget* box = QApplication::activeModalWidget();
        boxShown = box && box != &tooLong;
        const QPixmap screen = tooLong.screen()->grabWindow(0);
        if (!screen.save(folder.filePath(QStringLiteral("SendEmailF-zu-lang.png")))) ++failures;
        if (box) box->close();
    });
    tooLong.OKBtn->click();
    // Refusal means a box appeared and the dialog stayed visible instead of being accepted.
    if (!boxShown || !tooLong.isVisible()) {
        std::fprintf(stderr, "FAILED: the long statement is not refused with a box\n");
        ++failures;
    }
    tooLong.hide();
    // The windows shot afterwards run without the desktop port.
    InstallUserPort(nullptr);

    PhoneBook book;
    TBuildConnectionF dialup(nullptr, &book);
    shoot(dialup, folder, QStringLiteral("BuildConnectionF"));
    TBuildConnectionF none;
    shoot(none, folder, QStringLiteral("BuildConnectionF-leer"));

    // Clears the model globals that the objects and set-up calls filled before the exit code is
    // returned.
    ResetModelGlobals();
    return failures == 0 ? 0 : 1;
}
