// TModulAuswF: the module selection, where the user builds the hardware side of a project. The
// left list offers the device models of the catalogue; taking one over creates a module with its
// objects and devices. The right list shows the project's modules, to open or delete them.
#pragma once

#include <QDialog>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/DeviceModels.h"
#include "model/Items.h"
#include "model/ProjectEdits.h"
#include "modules/ModulesGlobals.h"

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TImage;

// The object of a catalogue list item: the row's picture tag (empty: no picture) and its row.
struct TResPict {
    QString PicTag;
    int16_t RowIndex = 0;
};
Q_DECLARE_METATYPE(TResPict)

// The items of the family filter `ModulSelCB`.
enum CatalogFilter : int { kAllModules = 0, kRz64Modules = 1, kKwdModules = 2, kOtherModules = 3 };

// The catalogue rows the list offers under a filter, in row order.
QList<int> CatalogRows(int filter);
// The text of a catalogue row in the list: model name, " - ", display name.
QString CatalogEntryText(int row);

// The dialog families that edit a project's modules: the dialog column of the module's device
// model.
using ModuleDialog = TDeviceDialog;
ModuleDialog DialogForModuleType(int32_t typeCode);

// What the right-hand side shows of a project module.
struct ModuleSummary {
    QStringList Lines;     // the model, then the catalogue's display name when a row matches
    bool Editable = true;  // false for home appliances, which have no dialog here
    bool ShowPicture = false;
};
ModuleSummary SummarizeModule(const TPSModul& module);

// The windows of other parts that the module selection keeps up to date. By default a part that
// is not there is simply not told.
class TModuleSelectionPort {
public:
    virtual ~TModuleSelectionPort() = default;
    virtual void FillObjectList() {}  // the settings window's object list
    virtual void RefreshRunView() {}  // the run view, after the window closes
    virtual void RepaintRunView() {}  // when the window goes at program end
    // Opens a module's dialog modally: by default the module dialog of its family.
    virtual void OpenModuleDialog(ModuleDialog dialog, QWidget* owner, const PPSModul& module,
                                  int32_t typeCode);
};
// The installed port, or the default one; null installs the default one.
TModuleSelectionPort& ModuleSelectionWindows();
void InstallModuleSelectionPort(TModuleSelectionPort* port);

// The list of used modules follows the project through the edit port: an edit of the module list
// made elsewhere (a project opened, an automation client's module) refills it at once, shown or
// hidden. Its own edits the window lists itself, as each handler says.
class TModulAuswF : public QDialog, public TProjectObserver {
    Q_OBJECT
public:
    void ProjectEdited(TProjectEdit edit, const QString& name) override;

    explicit TModulAuswF(QWidget* parent = nullptr);
    ~TModulAuswF() override;

    // Refills `ModulAuswLB` from the catalogue by the filter.
    void FillCatalogList();
    // `Modulbox` again from `ModuleList`: sorted names, each carrying its module.
    void FillModulbox();
    // True when the module may be deleted: none of its objects is named in a macro, or the user
    // chose to delete in spite of the references.
    bool CheckModuleUnused(const PPSModul& module);
    // The module of the selected `Modulbox` item, or nil.
    PPSModul SelectedModule() const;

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* ModulSelCB;
    QListWidget* ModulAuswLB;
    QFrame* Panel1;
    TImage* SelModImg;
    QPushButton* GetModulBtn;
    QListWidget* Modulbox;
    QFrame* Panel2;
    TImage* UseModImg;
    QPlainTextEdit* ShowModulTypMB;
    QPushButton* EditModulBtn;
    QPushButton* DelModulBtn;
    QPushButton* DelAllModulBtn;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;
    QPushButton* BSHBtn;

public Q_SLOTS:
    void FormActivate();
    void ModulSelCBChange();
    void ModulAuswLBClick();
    void GetModulBtnClick();
    void ModulBoxClick();
    void EditModulBtnClick();
    void DelModulBtnClick();
    void DelAllModulBtnClick();
    void BSHBtnClick();
    void HelpBtnClick();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closing in any way (the button, the close box, Escape) ends here.
    void done(int result) override;

private:
    void selectModule(const PPSModul& module);
    void insertModuleItem(const PPSModul& module);
    // Refills `Modulbox` when `ModuleList` changed behind its back (an automation request while
    // the window stays active, also while the name dialog is open).
    void followModuleList();
    void fillObjectList();
    // The right-hand picture and type lines emptied: no project module is selected.
    void clearModulePreview();
    // The module list after a creation dialog, with the module it created, if any, selected.
    void showCreated(const PPSModul& created);

    // What `Modulbox` was last filled from (see ModuleListFingerprint); none before the first fill.
    std::optional<size_t> listedFrom_;
    // Set while a handler edits the modules and lists the result itself: the edit port's news of
    // it would refill the list before the handler's own step (behind its dialog, or twice).
    bool listingOwnEdit_ = false;
};

// What the main window's "Modulauswahl" and the start-up of a new project call: shows the
// program's module selection (`ModulAuswF`, made by its owner) without blocking, at `topLeft`
// when given, and brings it to the front.
void ShowModuleSelection(std::optional<QPoint> topLeft = std::nullopt);
