// TEinstellF: the settings window. It holds the page control with the six pages (EinstellPages.h:
// views, objects, macros, general switches with the place of the sun times, the mail schedule and
// the folders) and the button row; every change takes effect at once, the settings store writes
// them at program exit.
#pragma once

#include <QDialog>
#include <QString>

#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "shell/EinstellPages.h"
#include "shell/ShellGlobals.h"

class QPushButton;
class QTabWidget;
class QWidget;
class TPSObj;
class TMediaWindows;

// The windows of other parts that the settings window opens. Without them (the defaults) the
// entry does nothing (the references check then names the refusal in an error box).
class TEinstellWindowPort {
public:
    virtual ~TEinstellWindowPort() = default;
    // The object editor on one object, on the macro page when `macroPage`; modal.
    virtual void EditObject(QWidget* owner, TPSObj& obj, bool macroPage) {}
    // The new-object dialog; the code name of the object made, empty after a cancel.
    virtual QString NewObject(QWidget* owner) { return {}; }
    virtual void TypeDefinitions(QWidget* owner) {}
    // The list of macro lines that name an object, shown modally under a caption; false when
    // there is no such list.
    virtual bool ShowReferences(QWidget* owner, const QString& caption, const QString& objectName) {
        return false;
    }
    // The view editor on one view; modal.
    virtual void EditView(QWidget* owner, const QString& viewName) {}
    virtual void ShowMailConfig() {}
};
// The installed port, or one that does nothing; null installs the one that does nothing.
TEinstellWindowPort& EinstellWindows();
void InstallEinstellWindowPort(TEinstellWindowPort* port);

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
    // The general page left: its switches and those of the objects page stored.
    void AllgemeinExit();
    // After a page stored something: the project is marked changed when a save would now write
    // something else.
    void MarkIfChanged() { changeWatch_.MarkIfChanged(); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void reject() override;                        // Escape closes like the close box

private:
    // The general, e-mail and directories pages store what they hold when they are left.
    void storePage(int index);
    void pageChanging(int newIndex);

    int currentPage_ = 0;
    TProjectChangeWatch changeWatch_;
};

// Help topics of the pages by component name.
QString SettingsHelpTopic(const QString& pageName);
