// The program's windows on a real X display under a window manager, used with real key presses
// and clicks as a user would: the main window "immer im Vordergrund" over a tour of the windows
// opened from it and from the settings window, the objects list of the settings window by the
// keyboard alone, and a name refused in the sender dialog. Skipped without a window manager (the
// test's display under xvfb-run with tests/xvfb/with_wm.sh).
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <set>

#include "ScriptedUserPort.h"
#include "ShellFixture.h"
#include "XDesktop.h"
#include "model/Catalogue.h"
#include "model/Items.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "modules/BinSensor.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"
#include "shell/DesktopUserPort.h"
#include "shell/EMailCfg.h"
#include "shell/Einstell.h"
#include "shell/EinstellGeneralPage.h"
#include "shell/EinstellMailPage.h"
#include "shell/EinstellObjectList.h"
#include "shell/EinstellObjectPage.h"
#include "shell/EinstellViewPage.h"
#include "view/ExtInpEdt.h"
#include "view/MsgList.h"

namespace {

using namespace XDesktop;

class DesktopTour : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // As main() has it: the main window is up before its timer runs the start-up.
        MainF->show();
        desktop = UnderWindowManager();
        if (desktop) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(MainF));
        }
        started();
        ModulAuswF->hide();
    }

    // The tab of the settings window's page `page` clicked.
    static void clickTab(QWidget* page) {
        QTabWidget* tabs = EinstellF->PageControl1;
        Activate(EinstellF);
        Click(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
        QTest::qWait(200);
    }
    // Entry `row` of a list clicked.
    static void clickEntry(QAbstractItemView* list, int row) {
        Click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        QTest::qWait(200);
    }

    bool desktop = false;
};

// The program's windows that are shown, by their X windows.
QList<QWidget*> shownWindows() {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != MainF && w->isVisible() && w->windowHandle() && Frame(XId(w)).isValid())
            found << w;
    return found;
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// "Hauptfenster immer im Vordergrund" over a tour of the windows a user opens one after another,
// each by a real click, the windows that are not modal left open: the main window stays where the
// user left it, and no window opened covers it while the screen has room beside it; every window
// opened stands above it. Positions and the stack are read from the X server and the window
// manager. With ARVENT_SCREENSHOTS set to a folder, the screen at each step is saved there.
TEST_F(DesktopTour, TheMainWindowOnTopStaysWhereItIsAndNoWindowOpenedCoversIt) {
    if (!desktop) GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(EinstData.MAINF);
    for (const char* name : {"Licht_Flur", "Abend"}) {
        PPSObj o = CreateObject(QString::fromLatin1(name));
        o->Typ = name[0] == 'A' ? QStringLiteral("Makro") : QStringLiteral("Zeichen");
        o->OArt = name[0] == 'A' ? kArtMacro : kArtText;
    }
    auto view = std::make_shared<TViewInfo>();
    view->Name = QStringLiteral("Erdgeschoss");
    ViewList.AddObject(view->Name, view);
    const QString shots = qEnvironmentVariable("ARVENT_SCREENSHOTS");
    TEinstellF& e = *EinstellF;
    const QRect screen = MainF->screen()->availableGeometry();
    const struct {
        const char* name;
        QPoint at;  // where the user left the main window
    } places[] = {
        {"middle", screen.center() - QPoint(MainF->frameGeometry().width() / 2, 0)},
        {"low", QPoint(screen.left() + 40, screen.bottom() - MainF->frameGeometry().height() - 60)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainF && w->isVisible()) w->hide();
        MainF->move(place.at);
        QTest::qWait(400);
        const QRect mainFrame = Frame(XId(MainF));
        ASSERT_TRUE(mainFrame.isValid());
        QStringList faults;
        QString step;
        const auto look = [&] {
            QTest::qWait(400);  // the frames as the manager placed them
            const QRect now = Frame(XId(MainF));
            if (now != mainFrame)
                faults << step + ": main window moved from " + rectText(mainFrame) + " to " +
                              rectText(now);
            const QList<WId> order = StackingOrder();
            const qsizetype main = order.indexOf(XId(MainF));
            for (QWidget* w : shownWindows()) {
                const qsizetype self = order.indexOf(XId(w));
                if (self < 0 || w == IntRunF) continue;
                const QRect f = Frame(XId(w));
                if (self < main) faults << step + ": " + nameOf(w) + " below the main window";
                // A window too large for the room beside the main window stands above it.
                if (self > main && f.intersects(now) &&
                    !PlaceClearOf(f, now, screen).intersects(now))
                    faults << step + ": " + nameOf(w) + " at " + rectText(f) + " covers " +
                                  rectText(now);
            }
            if (!shots.isEmpty())
                MainF->screen()->grabWindow(0).save(
                    QStringLiteral("%1/%2-%3.png")
                        .arg(shots, QString::fromLatin1(place.name), step));
        };
        // A modal window is looked at once it is up, then closed.
        std::set<QWidget*> seen;
        bool looking = false;
        QTimer modal;
        modal.setInterval(50);
        QObject::connect(&modal, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || looking || seen.count(m)) return;
            looking = true;
            seen.insert(m);
            look();
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
            looking = false;
        });
        modal.start();
        const auto opens = [&](const QString& name, const std::function<void()>& open,
                               QWidget* shown = nullptr) {
            step = name;
            const size_t modalsBefore = seen.size();
            open();
            QTest::qWait(600);
            if (shown) {
                if (!QTest::qWaitFor([shown] { return shown->isVisible(); }, 5000))
                    faults << name + ": not shown";
                else
                    look();
            } else if (seen.size() == modalsBefore) {
                faults << name + ": no window";
            }
        };

        opens(
            "Einstellungen",
            [] {
                Activate(MainF);
                Click(MainF->EinstellBtn);
            },
            EinstellF);
        opens("Farbe", [&] {
            clickTab(e.ViewPage);
            clickEntry(e.ViewPage->AnsichtLB, 0);
            Click(e.ViewPage->BKColorBtn);
        });
        opens("Sonnenzeiten", [&] {
            clickTab(e.Allgemein);
            Click(e.Allgemein->AstroBtn);
        });
        opens(
            "e-mail Konfiguration",
            [&] {
                clickTab(e.Email);
                Click(e.Email->MailFormBtn);
            },
            EMailCfgF);
        opens("Ansicht bearbeiten", [&] {
            clickTab(e.ViewPage);
            clickEntry(e.ViewPage->AnsichtLB, 0);
            Click(e.ViewPage->LayOutBtn);
        });
        opens("Objektbezuege", [&] {
            clickTab(e.Objects);
            clickEntry(e.Objects->ObjLB, 0);
            Click(e.Objects->RelObjBtn);
        });
        opens(
            "Modulauswahl",
            [&] {
                clickTab(e.Objects);
                Click(e.Objects->ModulSelBtn);
            },
            ModulAuswF);
        opens(
            "Meldungen",
            [] {
                Activate(MainF);
                Click(MainF->MsgListBtn);
            },
            MsgListF);
        modal.stop();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != MainF && w->isVisible()) w->hide();
}

// The boxes the program shows, counted as they come up, each dismissed as a user would once it
// is the active window: with Return, or with a click on its button.
class TBoxes : public QObject {
public:
    explicit TBoxes(bool byClick) : byClick_(byClick) {
        qApp->installEventFilter(this);
        dismiss_.setInterval(50);
        QObject::connect(&dismiss_, &QTimer::timeout, this, [this] {
            if (!pending_ || busy_ || !pending_->isActiveWindow()) return;
            busy_ = true;
            QTest::qWait(200);
            if (byClick_ && pending_) {
                QAbstractButton* b = pending_->defaultButton() ? pending_->defaultButton()
                                                               : pending_->buttons().value(0);
                if (b) Click(b);
            } else {
                Keys({QStringLiteral("Return")});
            }
            pending_ = nullptr;
            busy_ = false;
        });
        dismiss_.start();
    }
    QStringList Shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                Shown << box->text();
                pending_ = box;
            }
        return false;
    }

private:
    bool byClick_;
    bool busy_ = false;
    QPointer<QMessageBox> pending_;
    QTimer dismiss_;
};

// A taken name typed into channel 2 of the sender dialog, then a real click on the first row: the
// refusal comes in one box, whether the box is dismissed with Return or with a click, and the
// dialog stays on channel 2. The boxes are the program's own windows.
TEST_F(DesktopTour, ATakenNameInTheSenderGridIsRefusedWithOneBox) {
    if (!desktop) GTEST_SKIP() << "needs a window manager";
    TDesktopUserPort realBoxes;
    TUserPortSwap swap(&realBoxes);
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "box dismissed by a click" : "box dismissed with Return");
        const PPSModul module = AddCatalogModule(FindModuleRow(404), byClick ? "Fern" : "Wand");
        ASSERT_TRUE(module.Alive());
        const QString firstName = UnderscoresToBlanks(module->Devices.at(0)->ObjHandle->ObjName);
        // Shown modally, as the module selection shows it; the user's steps run inside.
        TBinSensorF f(ModulAuswF);
        f.SetModule(module);
        f.SetupForType(false, 404);
        QStringList shown;
        int channel = -1;
        QTimer::singleShot(0, &f, [&] {
            if (!QTest::qWaitForWindowExposed(&f)) return f.hide();
            Activate(&f);
            const auto clickRow = [&f](int row) {
                Click(f.SteGrid->viewport(),
                      f.SteGrid->visualRect(f.SteGrid->model()->index(row - 1, 1)).center());
                QTest::qWait(300);
            };
            clickRow(2);
            if (f.CurrentChannel() != 1) return f.hide();
            TBoxes boxes(byClick);
            Click(f.ObjNamEdt);
            QTest::qWait(200);
            Keys({QStringLiteral("ctrl+a")});
            Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                 firstName});
            QTest::qWait(300);
            EXPECT_EQ(f.ObjNamEdt->text(), firstName);
            clickRow(1);
            // Time for a second box to come, as it did once the first was gone.
            EXPECT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown.isEmpty(); }, 5000));
            QTest::qWait(2500);
            shown = boxes.Shown;
            channel = f.CurrentChannel();
            f.hide();
        });
        f.exec();
        EXPECT_EQ(shown, QStringList{"Es gibt schon ein Objekt mit diesem Namen"});
        EXPECT_EQ(channel, 1);
    }
}

// The objects list of the settings window reached and used with the keyboard alone, with real key
// presses: the window opened from the main window has the focus in the list, which moves
// with the keys; the page's tab leads to the list first; "Namen ändern" (Alt+D) offers the entry
// chosen by the keys.
TEST_F(DesktopTour, TheObjectsListIsReachedAndMovedByTheKeyboardAlone) {
    if (!desktop) GTEST_SKIP() << "needs a window manager";
    for (const char* name : {"Flur", "Keller", "Zimmer"}) {
        PPSObj o = CreateObject(QString::fromLatin1(name));
        o->Typ = QStringLiteral("Zeichen");
        o->OArt = kArtText;
    }
    TObjectListBox* list = EinstellF->Objects->ObjLB;
    // Opened by its button; from here on only keys.
    Activate(MainF);
    Click(MainF->EinstellBtn);
    ASSERT_TRUE(QTest::qWaitFor([] { return EinstellF->isActiveWindow(); }, 5000))
        << EinstellF->isVisible() << " active "
        << (QApplication::activeWindow() ? nameOf(QApplication::activeWindow()).toStdString()
                                         : std::string("(none)"));
    QTest::qWait(300);
    const auto focusName = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? nameOf(f).toStdString() : std::string("(none)");
    };
    EXPECT_EQ(QApplication::focusWidget(), list) << focusName();
    const int first = list->currentRow();
    ASSERT_GE(first, 0);
    Keys({QStringLiteral("Down"), QStringLiteral("Down")});
    EXPECT_EQ(list->currentRow(), first + 2);
    // From the page's tab, the first Tab goes into the list.
    Keys({QStringLiteral("shift+Tab")});
    for (int i = 0; i < 10 && QApplication::focusWidget() != EinstellF->PageControl1->tabBar(); ++i)
        Keys({QStringLiteral("shift+Tab")});
    ASSERT_EQ(QApplication::focusWidget(), EinstellF->PageControl1->tabBar()) << focusName();
    // The list shows whether it has the focus: a frame around its entries in the colour of a
    // chosen entry, there while it has it and gone when it has left.
    const QColor marked = list->palette().color(QPalette::Active, QPalette::Highlight);
    const auto corner = [list] {
        return list->viewport()->grab().toImage().pixelColor(1, list->viewport()->height() / 2);
    };
    EXPECT_NE(corner(), marked);
    Keys({QStringLiteral("Tab")});
    EXPECT_EQ(QApplication::focusWidget(), list) << focusName();
    EXPECT_EQ(corner(), marked);
    Keys({QStringLiteral("Up")});
    EXPECT_EQ(list->currentRow(), first + 1);
    const QString chosen = list->text(list->currentRow());
    Keys({QStringLiteral("alt+d")});
    ASSERT_FALSE(TestPort().TextRequests.isEmpty());
    EXPECT_EQ(TestPort().TextRequests.last().value, chosen);
    EinstellF->hide();
}

}  // namespace
