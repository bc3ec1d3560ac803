// TEinstellF: the settings window. Its pages hold the project's views, objects, macros and traced
// objects, the general switches with the place for the sun times, the mail schedule and the
// folders; every change takes effect at once, the settings store writes them at program exit.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ProjectMaint.h"
#include "shell/ShellGlobals.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;
class TClockInpE;
class TExtListBox;
class TImage;
class TPSObj;
struct TViewInfo;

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
    QWidget* ViewPage;
    QWidget* Objects;
    QWidget* ExecEinst;
    QWidget* Allgemein;
    QWidget* Email;
    QWidget* Verzeichnisse;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn1;

    // Views page.
    QPushButton* NewAnsBtn;
    QPushButton* RenameBtn;
    QPushButton* AnsDelBtn;
    TExtListBox* AnsichtLB;
    QPushButton* LayOutBtn;
    QFrame* PreviewPnl;
    TImage* PreviewIm;
    QPushButton* BitmapBtn;
    QPushButton* DelBitMBtn;
    QPushButton* DrawBtn;
    QFrame* ColorPnl;
    QPushButton* BKColorBtn;
    QLabel* PictPath;

    // Objects page.
    QPushButton* ModulSelBtn;
    QListWidget* ObjLB;
    QPushButton* RelObjBtn;
    QFrame* ObjProfPnl;
    QPushButton* NewObjBtn;
    QPushButton* ObjBearbBtn;
    QPushButton* RenameObjBtn;
    QPushButton* DeleteObjBtn;
    QPushButton* TypDefBtn;
    QCheckBox* HideUnusedObjCB;
    QCheckBox* DebugCB;
    QListWidget* DebugLBox;
    QToolButton* ToDebugBoxBtn;
    QToolButton* DeleteDebugEntryBtn;
    QCheckBox* AnzSACB;
    QCheckBox* AnzSUCB;

    // Macros page.
    QListWidget* MakroLB;
    QPushButton* NewMakroBtn;
    QPushButton* EditMakroBtn;
    QPushButton* RenameMakroBtn;
    QPushButton* DelMakroBtn;
    QPushButton* MacroTimesBtn;

    // General page.
    QCheckBox* AutoStartCB;
    QCheckBox* ShowHintCB;
    QCheckBox* HistoryCB;
    QCheckBox* MainVorneCB;
    QCheckBox* MiniMainCB;
    QCheckBox* AutoViewCB;
    QCheckBox* MenMakroManCB;
    QCheckBox* WriteMsgFileCB;
    QCheckBox* SoundCB;
    QCheckBox* AutoSJKorrCB;
    QCheckBox* SpeechOutputReleasedCB;
    QPushButton* AnwSimBtn;
    QPushButton* FontBtn;
    QLabel* EditorFontLb;
    QPushButton* DefSpeechBtn;
    QPushButton* SpeechHlpBtn;
    QComboBox* PLZBox;
    QComboBox* CountryCB;
    QLabel* GeoLLb;
    QLabel* GeoBLb;
    QPushButton* AstroBtn;

    // E-mail page.
    QCheckBox* ScheduleCB;
    QCheckBox* MontagCB;
    QCheckBox* DienstagCB;
    QCheckBox* MittwochCB;
    QCheckBox* DonnerstagCB;
    QCheckBox* FreitagCB;
    QCheckBox* SamstagCB;
    QCheckBox* SonntagCB;
    TClockInpE* StartZeitEdt;
    TClockInpE* EndZeitEdt;
    QSpinBox* IntervallSE;
    QPushButton* MailFormBtn;

    // Directories page.
    QLineEdit* SysLibBMPEdt;
    QPushButton* SearchBMPBtn;
    QLineEdit* SysLibDATEdt;
    QPushButton* SearchDatBtn;
    QLabel* PaintPathLb;
    QLineEdit* PaintPathEdt;
    QPushButton* SearchPaintBtn;

    // The window as a whole.
    void FormShow();
    void FormActivate();
    void UpdateRunState();
    void ApplyProtection();
    void HelpBtn1Click();
    void CloseBtnClick();
    // The project's side: the preview and the list of views emptied with the project.
    void ClearPreview() override;
    void ClearViewList() override;
    // The view list box into `ViewList`, and back.
    void ViewPageExit();
    void FillViewList();

    // Views page.
    void AnsichtLBClick();
    void AnsichtLBEnter();
    void NewAnsBtnClick();
    void RenameBtnClick();
    void AnsDelBtnClick();
    void LayOutBtnClick();
    void BitmapBtnClick();
    void DelBitMBtnClick();
    void BKColorBtnClick();
    // The colour the colour dialog answers; tests answer it (no value: cancelled).
    std::function<std::optional<int32_t>(int32_t start)> ChooseColor;
    // The font dialog likewise: name, size and colour.
    struct FontChoice {
        QString name;
        int size = 10;
        int32_t color = 0;
    };
    std::function<std::optional<FontChoice>(const FontChoice& start)> ChooseFont;
    // The directory selection likewise.
    std::function<QString(const QString& start)> ChooseDirectory;

    // Objects and macros pages.
    void FillObjectList();
    void FillMacroList();
    void ObjectsShow();
    void ObjLBClick();
    void NewObjBtnClick();
    void ObjBearbBtnClick();
    void RenameObjBtnClick();
    void DeleteObjBtnClick();
    void TypDefBtnClick();
    void RelObjBtnClick();
    void ModulSelBtnClick();
    void ToDebugBoxBtnClick();
    void DeleteDebugEntryBtnClick();
    void AnzSACBClick();
    void AnzSUCBClick();
    void ExecEinstEnter();
    void ExecEinstShow();
    void NewMakroBtnClick();
    void EditMakroBtnClick();
    void RenameMakroBtnClick();
    void DelMakroBtnClick();
    void MacroTimesBtnClick();

    // General page.
    void ShowSettings();
    void AllgemeinExit();
    void FontBtnClick();
    void DefSpeechBtnClick();
    void AnwSimBtnClick();
    void LoadGeoPositions();
    void CountryCBClick();
    void PLZBoxChange();
    void TakeGeoPosition();
    void PLZBoxExit();
    void AstroBtnClick();

    // E-mail and directories pages.
    void FillEmailPage();
    void EmailExit();
    void StartZeitEdtExit();
    void StoreDirectories();
    void SearchBMPBtnClick();
    void SearchDatBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void reject() override;                        // Escape closes like the close box
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViewPage();
    void buildObjectsPage();
    void buildMacrosPage();
    void buildGeneralPage();
    void buildEmailPage();
    void buildDirectoriesPage();
    void pageChanging(int newIndex);
    TViewInfo* selectedView() const;
    std::shared_ptr<TViewInfo> viewOf(int row) const;
    void addViewItem(const std::shared_ptr<TViewInfo>& view);
    TPSObj* objectOfItem(QListWidget* list, int row) const;
    TPSObj* selectedObject() const;
    void selectObjectNamed(const QString& codeName);
    // The references check before a delete: true when nothing names the object; otherwise the
    // references are shown under `caption`.
    bool unreferenced(const QString& codeName, const QString& caption);
    void sunDisplayClick(QCheckBox* box, bool rise);
    void storeSwitches();
    // A check box of the general page and the setting it shows and stores.
    struct SettingSwitch {
        QCheckBox* box;
        bool* setting;
    };
    std::vector<SettingSwitch> generalSwitches() const;
    void showEditorFont();
    void showCoordinates();
    void chooseFolder(QLineEdit* edit);

    std::vector<std::shared_ptr<TViewInfo>> views_;  // the views the list box shows
    QString shownPicture_;
    int currentPage_ = 0;
    bool filling_ = false;  // ShowSettings is setting the switches
};

// Help topics of the pages by component name.
QString SettingsHelpTopic(const QString& pageName);
