// The small windows that close with a row of buttons, on a real (virtual) X display,
// photographed into the folder given as the first argument: the sun times, the LAN host, the
// message windows, the time editors, the related objects, the input and password windows,
// the countdown, the further interfaces, the object choice and the macro editor.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

#include "editing/Editor.h"
#include "editing/RelObj.h"
#include "editing/SelectObj.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/StartupDefs.h"
#include "shell/Cancel.h"
#include "shell/Eingabe.h"
#include "shell/NoBreakMess.h"
#include "shell/Password.h"
#include "shell/Security.h"
#include "view/AnwSim.h"
#include "view/Astro1.h"
#include "view/CommCon.h"
#include "view/IRTrans.h"
#include "view/MakroTimes.h"
#include "view/MsgList.h"
#include "view/ShowInfo.h"
#include "view/ShowMes.h"

namespace {

int failures = 0;
void check(bool ok, const QString& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
        ++failures;
    }
}

void shoot(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    check(QTest::qWaitForWindowExposed(&w), name + " is exposed");
    QTest::qWait(100);
    const QImage shot = w.grab().toImage();
    check(!shot.isNull() && shot.width() > 50, name + " is drawn");
    check(shot.save(folder + "/" + name + ".png"), name + " is written");
    w.hide();
}

template <class Form>
void shootNew(const QString& folder, const QString& name,
              const std::function<void(Form&)>& prepare = {}) {
    Form form;
    if (prepare) prepare(form);
    shoot(form, folder, name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: row_screens <folder>\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    InitProgramData();
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    BuildModuleCatalog();
    FillBaseTypeList();
    for (int i = 1; i <= 3; ++i) CreateObject(QStringLiteral("Raum%1").arg(i));

    shootNew<TAstro1F>(folder, QStringLiteral("Astro1"));
    shootNew<TLanHostF>(folder, QStringLiteral("LanHost"), [](TLanHostF& f) {
        f.LocalAddresses = [] {
            return QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20")};
        };
    });
    {
        TShowMesF mes;
        mes.ShowMes(QStringLiteral("Bitte bestätigen"), 1, false, 0);
        shoot(mes, folder, QStringLiteral("ShowMes-OK"));
        mes.ShowMes(QStringLiteral("Schnittstelle gefunden"), 0, false, 3000);
        shoot(mes, folder, QStringLiteral("ShowMes-ohne-OK"));
    }
    shootNew<TShowInfoF>(folder, QStringLiteral("ShowInfo"));
    shootNew<TAnwSimF>(folder, QStringLiteral("AnwSim"));
    shootNew<TMakroTimesF>(folder, QStringLiteral("MakroTimes"));
    shootNew<TRelObjF>(folder, QStringLiteral("RelObj"));
    shootNew<TEingabeF>(folder, QStringLiteral("Eingabe"));
    shootNew<TNoBreakMessF>(folder, QStringLiteral("NoBreakMess"));
    shootNew<TSecurityF>(folder, QStringLiteral("Security"));
    shootNew<TPasswordF>(folder, QStringLiteral("Password"));
    shootNew<TCancelF>(folder, QStringLiteral("Cancel"));
    shootNew<TMsgListF>(folder, QStringLiteral("MsgList"));
    shootNew<TAllInterfacesF>(folder, QStringLiteral("AllInterfaces"));
    shootNew<TSelectObjF>(folder, QStringLiteral("SelectObj"));
    shootNew<TEditorF>(folder, QStringLiteral("Editor"));
    std::fprintf(stderr, failures ? "%d failure(s)\n" : "passed\n", failures);
    return failures ? 1 : 0;
}
