// What every page of the settings window is to the window: one interface of the steps the window
// takes for all its pages alike, the watch of a list filled from the project, and the small parts
// the pages share.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "model/ProjectEdits.h"

class QCheckBox;
class QPushButton;
class TObjectListBox;
class TPSObj;

// A check box of a page and the setting it shows and stores.
struct TSettingSwitch {
    QCheckBox* box;
    bool* setting;
};

// A page of the settings window. The window takes each step for every page in turn, in the order
// of its tabs; a page acts on the steps its controls need and leaves the others alone. A page
// reaches the window and its sibling pages only through its signals.
class TEinstellPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The check boxes that show a setting. The window sets the boxes of all pages together, the
    // values all read before the first is set: a box's handler may change another setting.
    virtual std::vector<TSettingSwitch> Switches() const { return {}; }
    // The page's controls from the settings, beside its switches.
    virtual void ShowSettings() {}
    // The window is shown: the rest of the page from the settings and the project.
    virtual void ShowPage() {}
    // The window became the active window: the page's lists as the project is now.
    virtual void ActivatePage() {}
    // The page was turned to.
    virtual void EnterPage() {}
    // The page holds what it shows stored: when it is turned away from and when the window closes
    // on it.
    virtual void StorePage() {}
    // The page is turned away from: it stores what it holds.
    virtual void LeavePage() { StorePage(); }
    // The window closes, whichever page is current.
    virtual void ClosePage() {}
    // The buttons as the run state allows them.
    virtual void ShowRunState() {}
    // The buttons that make and delete the page's items: locked during a run each time the window
    // is activated, unlocked otherwise.
    virtual std::vector<QPushButton*> MakeAndDeleteButtons() const { return {}; }
    // The buttons the user's rights lock, disabled.
    virtual void ApplyRights() {}
    // Another page made, renamed or deleted objects: the page's list of them filled again.
    virtual void RefillList() {}

Q_SIGNALS:
    // The buttons of every page to be locked again by the user's rights.
    void ProtectionWanted();
    // The buttons of every page as the run state allows them.
    void RunStateWanted();
    // The page made, renamed or deleted objects: the other lists of objects follow at once.
    void ObjectsEdited();
};

// Whether a list filled from the project still shows it: stale after every edit the project's
// edit port tells, and when the object list has another number of rows than it was filled from
// (rows added or taken out past the port). Refilling a list of thousands of objects each time the
// window is activated would make coming back to it slow.
class TProjectListWatch : public TProjectObserver {
public:
    TProjectListWatch();
    ~TProjectListWatch() override;
    TProjectListWatch(const TProjectListWatch&) = delete;
    TProjectListWatch& operator=(const TProjectListWatch&) = delete;

    bool Stale() const;
    // The list was just filled from the project.
    void Filled();
    void ProjectEdited(TProjectEdit edit, const QString& name) override;

private:
    bool edited_ = true;
    int filledCount_ = -1;
};

// The parts the pages share.
namespace EinstellParts {
extern const QString kNoEntry;
// The data role of a list item that keeps the code name of its object (or the key of its view).
constexpr int kNameRole = Qt::UserRole + 1;

// A page's named button or check box with its caption and, where it has one, its hint.
QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString());
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString());

// The object of `ObjectList` whose code name is `name` (exactly, else without letter case).
TPSObj* objectByCodeName(const QString& name);
// The objects and macros pages list objects under their names with blanks in German order, the
// code name kept; `list` holds these and nothing else afterwards.
void listObjects(TObjectListBox* list, const std::vector<const TPSObj*>& objects);
TPSObj* objectOfItem(const TObjectListBox* list, int row);
// The references check before a delete: true when nothing names the object; otherwise the
// references are shown under `caption` over the window `owner`.
bool unreferenced(QWidget* owner, const QString& codeName, const QString& caption);
}  // namespace EinstellParts
