// The six pages of the settings window: each a widget with its own controls and handlers that the
// window places in its page control and calls when the page is shown, left or locked.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class TClockInpE;
class TEinstellF;
class TExtListBox;
class TImage;
class TPSObj;
struct TViewInfo;

// A check box of a page and the setting it shows and stores.
struct TSettingSwitch {
    QCheckBox* box;
    bool* setting;
};

// "Ansichten": the project's views with their background picture and colour.
class TEinstellViewPage : public QWidget {
    Q_OBJECT
public:
    explicit TEinstellViewPage(TEinstellF& owner, QWidget* parent);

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

    // The colour the colour dialog answers; tests answer it (no value: cancelled).
    std::function<std::optional<int32_t>(int32_t start)> ChooseColor;

    // The view list box from `ViewList`, and back.
    void FillViewList();
    void ViewPageExit();
    void ClearPreview();
    void ClearViewList();
    // The first view selected when none is.
    void SelectFirstView();
    // The buttons as the run state and the selection allow them.
    void ShowRunState();
    // The buttons the user's rights lock, disabled.
    void ApplyRights();

    void AnsichtLBClick();
    void AnsichtLBEnter();
    void NewAnsBtnClick();
    void RenameBtnClick();
    void AnsDelBtnClick();
    void LayOutBtnClick();
    void BitmapBtnClick();
    void DelBitMBtnClick();
    void BKColorBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TViewInfo* selectedView() const;
    std::shared_ptr<TViewInfo> viewOf(int row) const;
    void addViewItem(const std::shared_ptr<TViewInfo>& view);
    TEinstellF& Owner;
    std::vector<std::shared_ptr<TViewInfo>> views_;  // the views the list box shows
    QString shownPicture_;
};

// "Objekte": the project's objects, the module selection, the traced objects and the objects of
// the sun times' display.
class TEinstellObjectPage : public QWidget {
    Q_OBJECT
public:
    explicit TEinstellObjectPage(TEinstellF& owner, QWidget* parent);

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

    // The page's switches as the settings show them, and as the page stores them.
    std::vector<TSettingSwitch> ShownSwitches() const;
    void StoreSwitches();
    // The traced objects' list from `DebugEntries`.
    void ShowTrace();
    void ShowRunState();
    void ApplyRights();

    void FillObjectList();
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

private:
    TPSObj* selectedObject() const;
    void selectObjectNamed(const QString& codeName);
    void sunDisplayClick(QCheckBox* box, bool rise);
    TEinstellF& Owner;
};

// "Makros": the project's macros and their execution times.
class TEinstellMacroPage : public QWidget {
    Q_OBJECT
public:
    explicit TEinstellMacroPage(TEinstellF& owner, QWidget* parent);

    QListWidget* MakroLB;
    QPushButton* NewMakroBtn;
    QPushButton* EditMakroBtn;
    QPushButton* RenameMakroBtn;
    QPushButton* DelMakroBtn;
    QPushButton* MacroTimesBtn;

    void ShowRunState();
    void ApplyRights();

    void FillMacroList();
    void ExecEinstEnter();
    void ExecEinstShow();
    void NewMakroBtnClick();
    void EditMakroBtnClick();
    void RenameMakroBtnClick();
    void DelMakroBtnClick();
    void MacroTimesBtnClick();

private:
    TEinstellF& Owner;
};

// "Allgemein": the program's switches, the editor font, the speech output and the place of the
// sun times.
class TEinstellGeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit TEinstellGeneralPage(TEinstellF& owner, QWidget* parent);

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

    // The font dialog's answer: name, size and colour; tests answer it (no value: cancelled).
    struct FontChoice {
        QString name;
        int size = 10;
        int32_t color = 0;
    };
    std::function<std::optional<FontChoice>(const FontChoice& start)> ChooseFont;

    // The page's switches and the settings they show and store.
    std::vector<TSettingSwitch> Switches() const;
    void StoreSwitches();
    // The place list loaded and the stored place selected, with its coordinates.
    void ShowPlace();
    void ShowEditorFont();
    void ApplyRights();

    void FontBtnClick();
    void DefSpeechBtnClick();
    void AnwSimBtnClick();
    void LoadGeoPositions();
    void CountryCBClick();
    void PLZBoxChange();
    void TakeGeoPosition();
    void PLZBoxExit();
    void AstroBtnClick();

private:
    void showCoordinates();
    TEinstellF& Owner;
};

// "e-mail": when the mails are fetched.
class TEinstellMailPage : public QWidget {
    Q_OBJECT
public:
    explicit TEinstellMailPage(QWidget* parent);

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

    void FillEmailPage();
    // The period from the stored schedule.
    void ShowTimes();
    void EmailExit();
    void StartZeitEdtExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Verzeichnisse": the folders of the pictures and of the projects.
class TEinstellFolderPage : public QWidget {
    Q_OBJECT
public:
    explicit TEinstellFolderPage(TEinstellF& owner, QWidget* parent);

    QLineEdit* SysLibBMPEdt;
    QPushButton* SearchBMPBtn;
    QLineEdit* SysLibDATEdt;
    QPushButton* SearchDatBtn;
    QLabel* PaintPathLb;
    QLineEdit* PaintPathEdt;
    QPushButton* SearchPaintBtn;

    // The directory selection's answer; tests answer it.
    std::function<QString(const QString& start)> ChooseDirectory;

    void ShowFolders();
    void StoreDirectories();
    void SearchBMPBtnClick();
    void SearchDatBtnClick();

private:
    void chooseFolder(QLineEdit* edit);
    TEinstellF& Owner;
};
