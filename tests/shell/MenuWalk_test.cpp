// Every entry of the main window's menus and every button of its tool bar, used one after another
// in the program as main() makes it: each must show something (a window, a question, a file or
// text request, the help) or change the run's state. An entry that does nothing fails here.

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <set>

#include "ShellFixture.h"
#include "editing/EditMakro.h"
#include "link/CommK8055.h"
#include "model/ProjectMarks.h"
#include "modules/IOHdw.h"
#include "modules/ModulAusw.h"
#include "shell/Cancel.h"
#include "shell/DesktopUserPort.h"
#include "shell/EMailCfg.h"
#include "shell/Eingabe.h"
#include "shell/Einstell.h"
#include "shell/EinstellGeneralPage.h"
#include "shell/EinstellMacroPage.h"
#include "shell/EinstellMailPage.h"
#include "shell/EinstellObjectPage.h"
#include "shell/EinstellViewPage.h"
#include "shell/NoBreakMess.h"
#include "shell/Usprtdlg.h"
#include "view/Extwin1.h"
#include "view/HdwInterf.h"
#include "view/MsgList.h"
#include "view/ShowInfo.h"
#include "view/ShowMes.h"

namespace {

// The X server's view of the windows, read through the window manager's root properties: only
// under a real X server with a window manager running (the test's display under xvfb-run with
// tests/xvfb/with_wm.sh), empty elsewhere.
QString rootProperty(const char* name) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(5000)) return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}
bool underWindowManager() {
    return rootProperty("_NET_SUPPORTING_WM_CHECK").contains(QLatin1String("window id"));
}
// The managed windows from the bottom to the top of the stack.
QList<WId> stackingOrder() {
    const QString text = rootProperty("_NET_CLIENT_LIST_STACKING");
    QList<WId> ids;
    const int at = text.indexOf(u'#');
    if (at < 0) return ids;
    for (const QString& id : text.mid(at + 1).split(u',', Qt::SkipEmptyParts))
        ids << id.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// `w` stands above `below` in the window manager's stack (the topmost window when `below` is
// null). The manager takes a moment to stack a window.
void expectAbove(QWidget* w, QWidget* below) {
    SCOPED_TRACE(w->objectName().toStdString());
    ASSERT_NE(w->windowHandle(), nullptr);
    QElapsedTimer waited;
    waited.start();
    QList<WId> order;
    // The X window of a widget is its window handle's (a widget's own id can be a stale one after
    // its flags changed).
    const auto xid = [](QWidget* widget) { return widget->windowHandle()->winId(); };
    const auto placed = [&] {
        order = stackingOrder();
        const qsizetype self = order.indexOf(xid(w));
        if (self < 0) return false;
        if (!below) return self == order.size() - 1;
        const qsizetype other = order.indexOf(xid(below));
        return other >= 0 && self > other;
    };
    while (!placed() && waited.elapsed() < 3000) QTest::qWait(50);
    EXPECT_TRUE(placed()) << (below ? "not above " + below->objectName().toStdString()
                                    : std::string("not the topmost window"));
}

// A window the program opened is owned (transient for its owner, the main window at the root of
// the chain) and stands above `below` in the window manager's stack: the topmost window for a
// modal one, above the main window for every other. The run window alone has no owner: it stays
// when the main window is minimised, and a main window "immer im Vordergrund" stays above it.
void expectOwnedAndAbove(QWidget* w, QWidget* below) {
    SCOPED_TRACE(w->objectName().toStdString());
    QWindow* handle = w->windowHandle();
    ASSERT_NE(handle, nullptr);
    if (w == IntRunF && below == MainF && EinstData.MAINF) return expectAbove(MainF, IntRunF);
    if (w != IntRunF) EXPECT_NE(handle->transientParent(), nullptr) << "has no owner";
    expectAbove(w, below);
}

// What the user can see of the program at one moment.
struct TSeen {
    std::set<QWidget*> windows;  // visible top-level windows
    qsizetype boxes = 0, texts = 0, files = 0, help = 0;
    bool running = false, paused = false;
    int viewImage = 0;
    bool serviceFile = false;

    static TSeen now() {
        TSeen s;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) s.windows.insert(w);
        s.boxes = TestPort().Boxes.size();
        s.texts = TestPort().TextRequests.size();
        s.files = TestPort().FileRequests.size();
        s.help = TestPort().HelpAddresses.size();
        s.running = ExecRunning;
        s.paused = ExecStopped;
        s.viewImage = MainF->ViewBtnImage;
        s.serviceFile = QFileInfo::exists(AutomationServiceFileName());
        return s;
    }
};

class MenuWalk : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // As main() has it: the main window is up before its timer runs the start-up.
        MainF->show();
        realStack = underWindowManager();
        if (realStack) EXPECT_TRUE(QTest::qWaitForWindowExposed(MainF));
        started();
        // Modal windows are noted and closed as soon as they are up; under a window manager once
        // it has shown them where the user sees them.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || checking) return;
            if (realStack) {
                checking = true;
                expectOwnedAndAbove(w, nullptr);
                checking = false;
            }
            modals << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->objectName());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        closer.start();
    }
    void TearDown() override {
        closer.stop();
        ShellTest::TearDown();
    }

    // What one entry did: the windows it showed or hid, the requests it made, the run's change.
    QStringList effectOf(const std::function<void()>& use) {
        const TSeen before = TSeen::now();
        const qsizetype modalsBefore = modals.size();
        use();
        QApplication::processEvents();
        const TSeen after = TSeen::now();
        QStringList effects;
        for (QWidget* w : after.windows)
            if (!before.windows.count(w)) {
                effects << "zeigt " + w->objectName();
                if (realStack && w != MainF) expectOwnedAndAbove(w, MainF);
            }
        for (QWidget* w : before.windows)
            if (!after.windows.count(w)) effects << "verbirgt " + w->objectName();
        for (qsizetype i = modalsBefore; i < modals.size(); ++i) effects << "modal " + modals[i];
        if (after.boxes > before.boxes) effects << "Meldung " + TestPort().Boxes.last().text;
        if (after.texts > before.texts) effects << "Texteingabe";
        if (after.files > before.files) effects << "Dateiauswahl";
        if (after.help > before.help) effects << "Hilfe";
        if (after.running != before.running) effects << (after.running ? "Start" : "Ende");
        if (after.paused != before.paused) effects << (after.paused ? "Pause" : "weiter");
        if (after.viewImage != before.viewImage)
            effects << QStringLiteral("Bild %1 am Ansichtsknopf").arg(after.viewImage);
        if (after.serviceFile && !before.serviceFile) effects << "D-Bus-Dienst eingetragen";
        return effects;
    }

    QTimer closer;
    QStringList modals;
    bool realStack = false;
    bool checking = false;
};

TEST_F(MenuWalk, EveryEntryAndToolButtonDoesSomething) {
    struct Entry {
        QString name;
        std::function<void()> use;
        bool enabled;
    };
    const auto act = [](QAction* a) { return Entry{a->objectName(), [a] { a->trigger(); }, true}; };
    const auto btn = [](QToolButton* b) {
        return Entry{b->objectName(), [b] { b->click(); }, true};
    };
    // The help button stays disabled for good; the menu's "Hilfetexte" is the way to the help.
    const auto disabled = [](QToolButton* b) {
        return Entry{b->objectName(), [b] { EXPECT_FALSE(b->isEnabled()); }, false};
    };
    TMainF& m = *MainF;
    // In an order a user could take: the run is started before it is paused and ended, and the
    // program's own end comes last (it is answered "no" to keep the test's program alive).
    const std::vector<Entry> entries = {
        act(m.Neu1),
        act(m.ffnen1),
        act(m.Speichern1),
        act(m.Speichernunter1),
        act(m.Drucken1),
        act(m.Sicherheit1),
        act(m.UpdateMp),
        act(m.Modulauswahl1),
        act(m.Einstellungen1),
        act(m.Anwesenheitssimulation1),
        act(m.MenHdw),
        act(m.AllInterfacesMnP),
        act(m.MpUpdateCOMServer),
        act(m.AudioPlayerMn),
        act(m.Hilfetexte1),
        act(m.Info1),
        act(m.Meldungen1),
        act(m.Start2),
        act(m.Visualisierung1),
        act(m.ExecInfoMnP),
        act(m.Stop2),
        act(m.Ende1),
        btn(m.NewBtn),
        btn(m.OpenTBtn),
        btn(m.SaveBtn),
        btn(m.ModulAuswBtn),
        btn(m.EinstellBtn),
        btn(m.HdwTBtn),
        btn(m.Hdw2Btn),
        disabled(m.HelpTBtn),
        btn(m.MsgListBtn),
        btn(m.RunTBtn),
        btn(m.ViewBtn),
        btn(m.InfoBtn),
        btn(m.StoppTBtn),
        btn(m.EndeTBtn),
        act(m.EndApp),
    };

    // The walk covers every entry there is: one added later without a row here fails.
    QStringList listed;
    for (const Entry& e : entries) listed << e.name;
    for (QAction* a : m.menuBar()->findChildren<QAction*>()) {
        if (a->isSeparator() || a->menu() || a->objectName().isEmpty()) continue;
        EXPECT_TRUE(listed.contains(a->objectName())) << a->objectName().toStdString();
    }
    for (QToolButton* b : m.ToolBar1->findChildren<QToolButton*>()) {
        if (b->objectName().isEmpty() || b->objectName().startsWith("qt_")) continue;
        EXPECT_TRUE(listed.contains(b->objectName())) << b->objectName().toStdString();
    }

    TestPort().AnswerBox = [](const TBoxRequest&) { return IdNo; };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name.toStdString());
        // A window an earlier entry left open would hide that this one shows it again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainF && w->isVisible() && !ExecRunning) w->hide();
        // The registration entry writes the bus's service file again: it is taken away first.
        if (e.name == "MpUpdateCOMServer") QFile::remove(AutomationServiceFileName());
        const QStringList effects = effectOf(e.use);
        // The module selection is placed beside the main window, not over it.
        if ((e.name == "Modulauswahl1" || e.name == "ModulAuswBtn") && ModulAuswF &&
            ModulAuswF->isVisible()) {
            if (realStack) QTest::qWait(300);  // the frames as the manager placed them
            EXPECT_FALSE(MainF->frameGeometry().intersects(ModulAuswF->frameGeometry()))
                << "main " << MainF->frameGeometry().top() << "-" << MainF->frameGeometry().bottom()
                << ", selection " << ModulAuswF->frameGeometry().top() << "-"
                << ModulAuswF->frameGeometry().bottom();
        }
        EXPECT_EQ(effects.isEmpty(), !e.enabled) << "does nothing";
        std::printf("%-26s %s\n", qPrintable(e.name), qPrintable(effects.join("; ")));
    }
}

// "Hauptfenster immer im Vordergrund" keeps the main window and its run commands within reach:
// at the first start the module selection opens beside it, not over it, and a run window as
// large as the screen stays below it, also once the user has clicked into the run window.
TEST_F(MenuWalk, TheMainWindowAlwaysOnTopStaysWithinReach) {
    ASSERT_TRUE(EinstData.MAINF);
    // The start-up found no project: it began a new one and opened the module selection.
    ASSERT_TRUE(ModulAuswF->isVisible());
    if (realStack) QTest::qWait(300);  // the frames as the manager placed them
    EXPECT_FALSE(MainF->frameGeometry().intersects(ModulAuswF->frameGeometry()))
        << "main " << MainF->frameGeometry().top() << "-" << MainF->frameGeometry().bottom()
        << ", selection " << ModulAuswF->frameGeometry().top() << "-"
        << ModulAuswF->frameGeometry().bottom();
    ModulAuswF->hide();

    const QRect screen = MainF->screen()->availableGeometry();
    ExeWin.STATE = 0;
    ExeWin.LEFT = static_cast<int32_t>(screen.left());
    ExeWin.TOP = static_cast<int32_t>(screen.top());
    ExeWin.WIDTH = static_cast<int32_t>(screen.width());
    ExeWin.HEIGHT = static_cast<int32_t>(screen.height());
    MainF->Start2->trigger();
    ASSERT_TRUE(ExecRunning);
    if (!IntRunF->isVisible()) MainF->ViewBtn->click();
    ASSERT_TRUE(IntRunF->isVisible());
    if (realStack) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(IntRunF));
        EXPECT_TRUE(IntRunF->frameGeometry().contains(MainF->frameGeometry()));
        expectAbove(MainF, IntRunF);
        IntRunF->raise();
        IntRunF->activateWindow();
        QTest::qWait(300);
        expectAbove(MainF, IntRunF);
    }
    TestPort().AnswerBox = [](const TBoxRequest&) { return IdYes; };
    MainF->EndeTBtn->click();
    EXPECT_FALSE(ExecRunning);
}

// A modal window opened from the run window as large as the screen is never hidden under the main
// window "immer im Vordergrund": a message box and the input of the run stand above it (the
// closer checks that each modal window is the topmost one before it closes it).
TEST_F(MenuWalk, ModalWindowsOfTheRunWindowStandAboveTheMainWindowOnTop) {
    if (!realStack) GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(EinstData.MAINF);
    ModulAuswF->hide();
    const QRect screen = MainF->screen()->availableGeometry();
    ExeWin.STATE = 0;
    ExeWin.LEFT = static_cast<int32_t>(screen.left());
    ExeWin.TOP = static_cast<int32_t>(screen.top());
    ExeWin.WIDTH = static_cast<int32_t>(screen.width());
    ExeWin.HEIGHT = static_cast<int32_t>(screen.height());
    MainF->Start2->trigger();
    ASSERT_TRUE(ExecRunning);
    if (!IntRunF->isVisible()) MainF->ViewBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(IntRunF));
    IntRunF->raise();
    IntRunF->activateWindow();
    QTest::qWait(300);
    ASSERT_EQ(QApplication::activeWindow(), IntRunF);
    // Above the main window's place, where the box would be hidden if it stayed in the run
    // window's layer.
    MainF->move(screen.center() - QPoint(MainF->width() / 2, MainF->height() / 2));
    QTest::qWait(300);

    TDesktopUserPort desktop;
    const qsizetype before = modals.size();
    desktop.Box(
        {QStringLiteral("Meldung der Ausführung"), {}, BoxButtons::Ok, BoxIcon::Information});
    IntRunF->activateWindow();
    QTest::qWait(300);
    desktop.Text({QStringLiteral("Eingabe"), QStringLiteral("Wert:"), {}, 3, 20});
    EXPECT_EQ(modals.size(), before + 2) << modals.join(", ").toStdString();

    TestPort().AnswerBox = [](const TBoxRequest&) { return IdYes; };
    MainF->EndeTBtn->click();
    EXPECT_FALSE(ExecRunning);
}

// The flag switched off and on again during a run (as the settings window does): the main window
// comes back in its place and above the run window as large as the screen.
TEST_F(MenuWalk, TheFlagSwitchedOffAndOnDuringARunKeepsTheMainWindowOnTop) {
    if (!realStack) GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(EinstData.MAINF);
    ModulAuswF->hide();
    const QRect screen = MainF->screen()->availableGeometry();
    ExeWin.STATE = 0;
    ExeWin.LEFT = static_cast<int32_t>(screen.left());
    ExeWin.TOP = static_cast<int32_t>(screen.top());
    ExeWin.WIDTH = static_cast<int32_t>(screen.width());
    ExeWin.HEIGHT = static_cast<int32_t>(screen.height());
    MainF->Start2->trigger();
    ASSERT_TRUE(ExecRunning);
    if (!IntRunF->isVisible()) MainF->ViewBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(IntRunF));
    QTest::qWait(300);
    const QRect place = MainF->frameGeometry();
    MainF->setStayOnTop(false);
    QTest::qWait(300);
    IntRunF->raise();
    IntRunF->activateWindow();
    QTest::qWait(300);
    MainF->setStayOnTop(true);
    QTest::qWait(300);
    expectAbove(MainF, IntRunF);
    EXPECT_EQ(MainF->frameGeometry().topLeft(), place.topLeft());
    TestPort().AnswerBox = [](const TBoxRequest&) { return IdYes; };
    MainF->EndeTBtn->click();
    EXPECT_FALSE(ExecRunning);
}

// "Hauptfenster immer im Vordergrund" keeps the main window in front of its own windows too: the
// settings window, and the module selection opened from it, stand beside the main window and
// never cover it, also when the settings window is opened again afterwards.
TEST_F(MenuWalk, TheMainWindowOnTopIsNotCoveredByTheSettingsAndTheModuleSelection) {
    if (!realStack) GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(EinstData.MAINF);
    ModulAuswF->hide();
    // The windows that stand above the main window and cover some of it.
    const auto covering = [] {
        QTest::qWait(300);  // the frames as the manager placed them
        const QList<WId> order = stackingOrder();
        const qsizetype main = order.indexOf(MainF->windowHandle()->winId());
        QStringList found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == MainF || !w->isVisible() || !w->windowHandle()) continue;
            if (order.indexOf(w->windowHandle()->winId()) > main &&
                w->frameGeometry().intersects(MainF->frameGeometry()))
                found << w->objectName();
        }
        return found;
    };
    const QRect screen = MainF->screen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint mainAt;  // where the user left the main window
    };
    const Case cases[] = {
        {"main window top left", screen.topLeft()},
        {"main window in the middle", screen.center() - QPoint(MainF->width() / 2, 0)},
        {"main window low", QPoint(screen.left() + 40, screen.bottom() - MainF->height() - 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainF && w->isVisible()) w->hide();
        MainF->move(c.mainAt);
        QTest::qWait(300);
        MainF->EinstellBtn->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(EinstellF));
        EXPECT_EQ(covering(), QStringList());
        EinstellF->Objects->ModulSelBtn->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ModulAuswF));
        EXPECT_EQ(covering(), QStringList());
        // The settings window brought to the front again, by its entry.
        MainF->EinstellBtn->click();
        EXPECT_EQ(covering(), QStringList());
        ModulAuswF->hide();
        EinstellF->hide();
    }
}

// The main window on top is covered by none of the windows its own entries show beside it: the
// message list, the interface window, the audio player, the run information.
TEST_F(MenuWalk, TheMainWindowOnTopIsNotCoveredByTheWindowsOfItsEntries) {
    if (!realStack) GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(EinstData.MAINF);
    ModulAuswF->hide();
    TMainF& m = *MainF;
    const QRect screen = MainF->screen()->availableGeometry();
    for (QAction* entry : {m.Meldungen1, m.MenHdw, m.AudioPlayerMn, m.ExecInfoMnP}) {
        for (const QPoint at : {screen.topLeft(), screen.center() - QPoint(m.width() / 2, 0)}) {
            SCOPED_TRACE(entry->objectName().toStdString() + " main window at " +
                         std::to_string(at.x()) + "," + std::to_string(at.y()));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != MainF && w->isVisible()) w->hide();
            MainF->move(at);
            QTest::qWait(300);
            entry->trigger();
            QTest::qWait(300);  // the frames as the manager placed them
            const QList<WId> order = stackingOrder();
            const qsizetype main = order.indexOf(MainF->windowHandle()->winId());
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w == MainF || !w->isVisible() || !w->windowHandle() || w->isModal()) continue;
                if (order.indexOf(w->windowHandle()->winId()) > main)
                    EXPECT_FALSE(w->frameGeometry().intersects(MainF->frameGeometry()))
                        << w->objectName().toStdString();
            }
        }
    }
}

// The windows the settings window opens stand beside the main window "immer im Vordergrund" as
// the settings window itself does, modal or not: the presence simulation and the object editor
// (both once seen covering it), and each other window of its pages. With ARVENT_SCREENSHOTS set
// to a folder, the screen with each window up is saved there.
TEST_F(MenuWalk, TheMainWindowOnTopIsNotCoveredByTheWindowsOfTheSettingsWindow) {
    if (!realStack) GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(EinstData.MAINF);
    ModulAuswF->hide();
    for (const char* name : {"Licht_Flur", "Abend"}) {
        PPSObj o = CreateObject(QString::fromLatin1(name));
        o->Typ = name[0] == 'A' ? QStringLiteral("Makro") : QStringLiteral("Zeichen");
        o->OArt = name[0] == 'A' ? kArtMacro : kArtText;
    }
    auto view = std::make_shared<TViewInfo>();
    view->Name = QStringLiteral("Erdgeschoss");
    ViewList.AddObject(view->Name, view);
    const QString shots = qEnvironmentVariable("ARVENT_SCREENSHOTS");
    // The program's windows above the main window that cover some of it, where the screen has
    // room beside the main window for them (the main window never moves: a window too large for
    // the room beside it stands above it).
    const auto covering = [] {
        const QList<WId> order = stackingOrder();
        const qsizetype main = order.indexOf(MainF->windowHandle()->winId());
        const QRect m = MainF->frameGeometry();
        const QRect free = MainF->screen()->availableGeometry();
        QStringList found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == MainF || !w->isVisible() || !w->windowHandle()) continue;
            const QRect f = w->frameGeometry();
            if (order.indexOf(w->windowHandle()->winId()) > main && f.intersects(m) &&
                !PlaceClearOf(f, m, free).intersects(m))
                found << w->objectName();
        }
        return found;
    };
    TEinstellF& e = *EinstellF;
    const auto onPage = [&e](TEinstellPage* page, QPushButton* button,
                             QAbstractItemView* list = nullptr) {
        return [&e, page, button, list] {
            e.PageControl1->setCurrentWidget(page);
            if (list) list->setCurrentIndex(list->model()->index(0, 0));
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        bool modal;
    };
    const Case cases[] = {
        {"Anwesenheitssimulation", onPage(e.Allgemein, e.Allgemein->AnwSimBtn), true},
        {"Objekt bearbeiten", onPage(e.Objects, e.Objects->ObjBearbBtn, e.Objects->ObjLB), true},
        {"Makro bearbeiten", onPage(e.ExecEinst, e.ExecEinst->EditMakroBtn, e.ExecEinst->MakroLB),
         true},
        {"Ausführungszeiten", onPage(e.ExecEinst, e.ExecEinst->MacroTimesBtn), true},
        {"Ansicht bearbeiten", onPage(e.ViewPage, e.ViewPage->LayOutBtn, e.ViewPage->AnsichtLB),
         true},
        {"Neues Objekt", onPage(e.Objects, e.Objects->NewObjBtn), true},
        {"Typdefinition", onPage(e.Objects, e.Objects->TypDefBtn), true},
        {"Verweise", onPage(e.Objects, e.Objects->RelObjBtn, e.Objects->ObjLB), true},
        {"Sonnenzeiten", onPage(e.Allgemein, e.Allgemein->AstroBtn), true},
        {"e-mail", onPage(e.Email, e.Email->MailFormBtn), false},
    };
    const QRect screen = MainF->screen()->availableGeometry();
    for (const Case& c : cases) {
        for (const QPoint at :
             {screen.topLeft(), screen.center() - QPoint(MainF->width() / 2, 0)}) {
            SCOPED_TRACE(std::string(c.name) + " main window at " + std::to_string(at.x()) + "," +
                         std::to_string(at.y()));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != MainF && w->isVisible()) w->hide();
            MainF->move(at);
            QTest::qWait(300);
            MainF->EinstellBtn->click();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(EinstellF));
            QTest::qWait(300);
            QStringList covered{QStringLiteral("(not shown)")};
            const auto look = [&] {
                QTest::qWait(300);  // the frames as the manager placed them
                covered = covering();
                if (!shots.isEmpty())
                    MainF->screen()->grabWindow(0).save(
                        QStringLiteral("%1/%2-%3.png").arg(shots, c.name).arg(at.x()));
            };
            if (c.modal) {
                closer.stop();
                QTimer wait;
                wait.setInterval(20);
                QObject::connect(&wait, &QTimer::timeout, [&] {
                    QWidget* m = QApplication::activeModalWidget();
                    if (!m || m == EinstellF) return;
                    wait.stop();
                    look();
                    if (auto* d = qobject_cast<QDialog*>(m))
                        d->reject();
                    else
                        m->close();
                });
                wait.start();
                c.open();
                wait.stop();
                closer.start();
            } else {
                c.open();
                look();
            }
            EXPECT_EQ(covered, QStringList());
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != MainF && w->isVisible()) w->hide();
}

// The windows that live from the start-up to the program's end are all there once the start-up
// has run, before any entry is used.
TEST_F(MenuWalk, TheLongLivedWindowsExistAfterTheStartUp) {
    const std::vector<std::pair<const char*, const void*>> windows = {
        {"MainF", MainF},
        {"IntRunF", IntRunF},
        {"IOHdwF", IOHdwF},
        {"ShowMesF", ShowMesF},
        {"ModulAuswF", ModulAuswF},
        {"EinstellF", EinstellF},
        {"MsgListF", MsgListF},
        {"EingabeF", EingabeF},
        {"EditMakroF", MainF ? MainF->findChild<TEditMakroF*>() : nullptr},
        {"ShowInfoF", ShowInfoF},
        {"UsPrtDlgF", UsPrtDlgF},
        {"EMailCfgF", EMailCfgF},
        {"NoBreakMessF", NoBreakMessF},
        {"CancelF", CancelF},
        {"CommConF", CommConF},
        {"HdwInterfF", HdwInterfF},
        {"CommK8055F", CommK8055F},
    };
    for (const auto& [name, window] : windows) EXPECT_NE(window, nullptr) << name;
}

}  // namespace
