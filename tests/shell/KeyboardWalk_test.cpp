// Every window of the program is usable from the keyboard alone: Tab reaches each of its fields
// (no field keeps Tab for itself and no part of the window is left out of the chain), no Alt
// letter belongs to two controls shown together, and no button that deletes or empties is ever
// the button Return presses, neither as the window's default nor by having had the focus.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <set>

#include "MadeWindows.h"
#include "ShellFixture.h"
#include "editing/RelObj.h"
#include "editing/SelectObj.h"
#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "link/IRTrans.h"
#include "model/Items.h"
#include "model/TimeSlots.h"
#include "modules/IRModul.h"
#include "modules/K8055.h"
#include "view/AudioPlayer.h"
#include "view/CommCon.h"
#include "view/Debug.h"
#include "view/GetBitMap.h"
#include "view/HdwInterf.h"
#include "view/IRTrans.h"
#include "view/TQWWin.h"

namespace {

// The Alt letter a caption marks (lower case), or a null character.
QChar altLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&') continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).isSpace() ? QChar() : caption.at(i + 1).toLower();
    }
    return {};
}

// Shown in the window itself (a window owned by it is a window of its own).
bool shown(const QWidget* w, const QWidget& window) {
    return w->window() == &window && w->isVisibleTo(&window);
}

// The captions of the window that carry an Alt letter as the window shows now: its buttons, the
// labels that lead to a field, its group boxes, the tabs of its shown tab widgets, its menus.
std::multimap<QChar, QString> altLetters(QWidget& window) {
    std::multimap<QChar, QString> letters;
    const auto note = [&](const QString& caption) {
        if (const QChar c = altLetter(caption); !c.isNull()) letters.emplace(c, caption);
    };
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (shown(b, window)) note(b->text());
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->buddy() && shown(l, window)) note(l->text());
    for (QGroupBox* g : window.findChildren<QGroupBox*>())
        if (shown(g, window)) note(g->title());
    for (QTabWidget* t : window.findChildren<QTabWidget*>())
        if (shown(t, window))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i)) note(t->tabText(i));
    for (QMenuBar* m : window.findChildren<QMenuBar*>())
        if (shown(m, window))
            for (QAction* a : m->actions())
                if (a->isVisible()) note(a->text());
    return letters;
}

// The Alt letters on two controls at once, on each page of the window's tab widgets.
std::set<QString> altClashes(QWidget& window) {
    std::set<QString> clashes;
    const auto look = [&] {
        const std::multimap<QChar, QString> letters = altLetters(window);
        for (auto it = letters.begin(); it != letters.end();) {
            const auto [from, to] = letters.equal_range(it->first);
            if (std::distance(from, to) > 1) {
                QStringList captions;
                for (auto c = from; c != to; ++c) captions << u'"' + c->second + u'"';
                clashes.insert(window.objectName() + QStringLiteral(": Alt+") +
                               it->first.toUpper() + QStringLiteral(" on ") +
                               captions.join(QStringLiteral(", ")));
            }
            it = to;
        }
    };
    look();
    for (QTabWidget* t : window.findChildren<QTabWidget*>()) {
        if (t->window() != &window) continue;
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i) || !t->isTabEnabled(i)) continue;
            t->setCurrentIndex(i);
            look();
        }
        t->setCurrentIndex(was);
    }
    return clashes;
}

// A field the user fills or uses: it takes the focus by Tab and is shown and enabled. The inner
// edit of a list or a number box counts as that box; a control laid over a grid's cell is the
// grid's.
bool isField(QWidget* w, const QWidget& window) {
    if (!shown(w, window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
    if (w->focusProxy()) return false;
    QWidget* parent = w->parentWidget();
    if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) return false;
    for (QWidget* p = parent; p && p != &window; p = p->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(p->parentWidget());
            view && view->viewport() == p)
            return false;
    return true;
}

// The fields of the shown and active window that Tab, pressed again and again from where the
// window put the focus, never reaches.
QStringList fieldsTabMisses(QWidget& window) {
    QList<QWidget*> fields;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (isField(w, window)) fields << w;
    if (fields.isEmpty()) return {};
    if (!QApplication::focusWidget() || !window.isAncestorOf(QApplication::focusWidget()))
        fields.first()->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    for (qsizetype step = 0; step < 4 * fields.size() + 40; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !window.isAncestorOf(focus)) break;
        for (QWidget* w = focus; w && w != &window; w = w->parentWidget()) reached.insert(w);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Tab stops at one radio button of a group (the checked one); the arrow keys choose in it.
    const auto groupReached = [&](QWidget* f) {
        auto* radio = qobject_cast<QRadioButton*>(f);
        if (!radio || !radio->autoExclusive()) return false;
        for (QRadioButton* other :
             radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (reached.count(other)) return true;
        return false;
    };
    QStringList missed;
    for (QWidget* f : fields)
        if (!reached.count(f) && !groupReached(f))
            missed << window.objectName() + u'.' +
                          (f->objectName().isEmpty()
                               ? QString::fromLatin1(f->metaObject()->className())
                               : f->objectName());
    return missed;
}

// The buttons that delete or empty something ("Löschen", "Zeile löschen", "Alle löschen",
// "Entfernen", "Leeren" ...) that Return could press: the default button, or one that becomes it
// when it has the focus.
QStringList deletingDefaults(QWidget& window) {
    static const QRegularExpression deletes(QStringLiteral("l[öo]sch|entfern|leer"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->window() != &window) continue;
        QString caption = b->text();
        caption.remove(u'&');
        if (!caption.contains(deletes)) continue;
        if (b->isDefault() || b->autoDefault())
            found << window.objectName() + QStringLiteral(": \"") + caption + u'"';
    }
    return found;
}

struct TWalk {
    QStringList missed, deleting;
    std::set<QString> clashes;

    void walk(QWidget& window) {
        SCOPED_TRACE(window.objectName().toStdString());
        for (const QString& c : altClashes(window)) clashes.insert(c);
        deleting << deletingDefaults(window);
        // A loaded machine can be slow to activate a window, and a message window hides itself on
        // its own timer: ask again before calling it a window that never becomes active.
        bool active = false;
        for (int attempt = 0; attempt < 3 && !active; ++attempt) {
            window.show();
            QApplication::setActiveWindow(&window);
            active = QTest::qWaitForWindowActive(&window);
        }
        if (!active) {
            ADD_FAILURE() << "does not become active";
            return;
        }
        missed << fieldsTabMisses(window);
        window.hide();
    }
};

// A room controller for the thermostat dialog.
struct TWalkRoom : TTQWWinHost {
    PPSObj obj = PPSObj::Make(std::make_unique<TPSObj>());
    PDevice device = CreateDevice();
    TWalkRoom() {
        obj->OBez = QStringLiteral("Bad");
        device->Data = std::make_shared<TTQWData>();
        ResetTQWData(*device->TQWData());
        obj->DevHandle = device;
    }
    ~TWalkRoom() override {
        FreeDevice(device);
        obj.Free();
    }
    double ThermostatValue(const TPSObj&) override { return 21.0; }
    void RequestTQWStatus(const PPSObj&) override {}
};

class KeyboardWalk : public ShellTest {};

TEST_F(KeyboardWalk, EveryWindowIsFilledAndLeftWithTheKeyboard) {
    startUp();
    TWalk walk;
    // The long-lived windows as the program made them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !w->objectName().isEmpty() && !qobject_cast<QMenu*>(w)) walk.walk(*w);
    // The windows made on use.
    std::vector<TWindowMaker> made = WindowsMadeOnUse();
    made.push_back([] { return std::make_unique<TSelectObjF>(); });
    made.push_back([] { return std::make_unique<TRelObjF>(); });
    made.push_back([] { return std::make_unique<TGetBitmapF>(); });
    made.push_back([] {
        auto d = std::make_unique<TIRModulF>();
        d->SetModule(
            CreateIRDeviceModule(QStringLiteral("Fernseher"), IRPresetKeys(true, false, false)));
        d->SetupForType(false, kIRModuleType);
        return std::unique_ptr<QWidget>(std::move(d));
    });
    for (const TWindowMaker& make : made) {
        const std::unique_ptr<QWidget> w = make();
        walk.walk(*w);
    }
    // The windows made by the run, by the interface windows and by the media service.
    {
        TIntRun run(SymbolTable);
        TDebugF debugger(run);
        walk.walk(debugger);
    }
    {
        TIRTransLink link;
        TIRTRansConF infrared(link);
        walk.walk(infrared);
        // The module editor, open as its new-module button opens it.
        infrared.findChild<QWidget*>(QStringLiteral("EditPnl"))->show();
        walk.walk(infrared);
    }
    {
        TLanHostF lanHost;
        walk.walk(lanHost);
        THdwInterfF interfaces;
        // The LAN unit editor, open as its new-unit button opens it.
        interfaces.findChild<QWidget*>(QStringLiteral("WLANPnl"))->show();
        interfaces.findChild<QWidget*>(QStringLiteral("WLIFInpPnl"))->show();
        walk.walk(interfaces);
    }
    {
        TAudioPlayerF player;
        walk.walk(player);
    }
    TWalkRoom room;
    {
        TTQWWinF thermostat(room);
        thermostat.LoadFromObject(room.obj);
        thermostat.ShowMoreBtnClick();
        walk.walk(thermostat);
    }

    QStringList clashes;
    for (const QString& c : walk.clashes) clashes << c;
    EXPECT_TRUE(walk.missed.isEmpty()) << "fields Tab never reaches:\n  "
                                       << walk.missed.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(clashes.isEmpty())
        << "Alt letters on two controls:\n  " << clashes.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(walk.deleting.isEmpty())
        << "buttons that delete and that Return may press:\n  "
        << walk.deleting.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace
