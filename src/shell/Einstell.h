// TEinstellF: the settings window. It holds the page control with the six pages (views, objects,
// macros, general switches with the place of the sun times, the mail schedule and the folders),
// each a `TEinstellPage` it drives alike, and the button row; every change takes effect at once,
// the settings store writes them at program exit.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "shell/EinstellFolderPage.h"
#include "shell/EinstellGeneralPage.h"
#include "shell/EinstellMacroPage.h"
#include "shell/EinstellMailPage.h"
#include "shell/EinstellObjectPage.h"
#include "shell/EinstellViewPage.h"
#include "shell/EinstellWindows.h"
#include "shell/ShellGlobals.h"

class QPushButton;
class QTabWidget;
class QWidget;
class TMediaWindows;

class TEinstellF : public QDialog, public TProjectWindowPort {
    Q_OBJECT
public:
    explicit TEinstellF(QWidget* parent = nullptr);
    ~TEinstellF() override;

    QTabWidget* PageControl1;
    TEinstellViewPage* ViewPage;
    TEinstellObjectPage* Objects;
    TEinstellMacroPage* ExecEinst;
    TEinstellGeneralPage* Allgemein;
    TEinstellMailPage* Email;
    TEinstellFolderPage* Verzeichnisse;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn1;
    // The speech window the general page opens; set by its owner (null: no speech window).
    TMediaWindows* Media = nullptr;

    void FormShow();
    void FormActivate();
    // The buttons of every page as the run state allows them, the caption naming the run state.
    void UpdateRunState();
    // The buttons of every page that the user's rights lock.
    void ApplyProtection();
    void HelpBtn1Click();
    void CloseBtnClick();
    // The project's side: the preview and the list of views emptied with the project.
    void ClearPreview() override;
    void ClearViewList() override;
    // The switches of the general and objects pages, the folders, the place and the traced
    // objects as the settings hold them.
    void ShowSettings();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void reject() override;                        // Escape closes like the close box

private:
    void pageChanging(int newIndex);
    // `step` taken for every page, in the order of the tabs.
    template <class Step>
    void forEachPage(Step step) const {
        for (TEinstellPage* page : pages_) step(page);
    }

    std::vector<TEinstellPage*> pages_;  // in the order of the tabs
    TEinstellPage* currentPage_ = nullptr;
};

// Help topics of the pages by component name.
QString SettingsHelpTopic(const QString& pageName);
