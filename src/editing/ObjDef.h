// TObjDefF: the object editor "Objekt bearbeiten". One modal dialog over one project object with
// the pages "Allgemein" (type, names, display and input options, state pictures), "Makro",
// "Zeit-Tabelle" (both in ObjDefPages) and "Hardware" (the device the object is bound to).
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>

#include "model/Items.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TImage;
class TModuleEdit;
class TObjDefMakroPage;
class TObjDefTimePage;
class TRadioGroup;

// What the type box's name makes of an object (the type evaluation's table).
struct ObjDefTypeRule {
    char Kind = ' ';                  // "Z", "S", "B", " " (macro) or "U" (a state type)
    bool NumberPanel = false;         // the number types: output kind and bar settings
    const char* StartText = nullptr;  // the start value shown in a plain edit box, or none
    bool SetsTypeCode = false;        // the sensor types take their type code at once
};
ObjDefTypeRule ObjDefTypeRuleOf(const QString& typeName);
// The names the type box offers beside the types of TypDefList.
QStringList ObjDefExtraTypeNames();

class TObjDefF : public QDialog {
    Q_OBJECT
public:
    explicit TObjDefF(QWidget* parent = nullptr);  // FormCreate
    ~TObjDefF() override;                          // FormDestroy

    // Set by the opener before showing ------------------------------------------------------
    // The object edited. The editor works on a copy and applies it on OK; until then, and on
    // Cancel, the object stays as it was.
    TPSObj* EditedObj = nullptr;
    // The copy the pages edit while the editor is open; null before it is first shown.
    const TPSObj* WorkingCopy() const { return work_.Get(); }
    int16_t ErrCode = 0;  // 0, a negative compile error, or 1 (select the line at ErrPos)
    uint16_t ErrPos = 0;
    uint8_t StartPage = 0;  // tab index among the visible tabs; above 1 the "Makro" page
    // The module edit whose copy `EditedObj` is: OK stores into the copy without marking the
    // project. Null for a live object.
    TModuleEdit* EditedCopyOf = nullptr;

    // Working values ------------------------------------------------------------------------
    char KindChar = ' ';
    QString TypeName;   // the type box text, at most 64 characters
    QString TypeInfo;   // working copy of OTypInfo
    QString StateInfo;  // working copy of OZustInfo
    bool FirstShow = false;
    QStringList KeptLines;  // the macro page's generated lines

    // Frame -----------------------------------------------------------------------------------
    QLabel* ObjNamLb;
    QTabWidget* PageControl;
    QWidget* AllgemeinPg;
    TObjDefMakroPage* MakroPg;
    TObjDefTimePage* TimeTabPg;
    QWidget* HdwPg;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    // General page ------------------------------------------------------------------------------
    QComboBox* ObjTypBox;
    QLineEdit* ObjBezEdt;
    QLabel* StartLb;
    QComboBox* StartObjCBox;
    QFrame* CBPanel;
    QCheckBox* UnUsedCB;
    QCheckBox* ObjActiveCB;
    QCheckBox* ObjvisibleCB;
    QCheckBox* InputAktCB;
    QCheckBox* AutoSizeCB;
    QCheckBox* DoBeepCB;
    QCheckBox* SpezStCB;
    QCheckBox* HistoryCB;
    QCheckBox* BSInputCB;
    QLineEdit* ObjSprStEdt;
    QLabel* ObjIDNrLb;
    QLineEdit* ObjIDNrEdt;
    TRadioGroup* BSInputRG;
    QFrame* HdwPnl;  // the kind of hardware, shown for types that can have some
    TRadioGroup* HdwTypRB;
    QListWidget* DarstLB;
    QFrame* XYPanel;
    QFrame* ZahlPanel;
    TRadioGroup* AusgRBox;
    TRadioGroup* AusgWrtRBox;
    QFrame* BalkenPanel;
    QLabel* GgeFarbLb;
    QComboBox* GgeFarbCBox;
    TRadioGroup* GaugeDirRG;
    QSpinBox* ZVon;
    QSpinBox* ZBis;
    QFrame* PanelPnl;
    QSpinBox* AnzPanelRows;
    QSpinBox* AnzPanelCh;
    TRadioGroup* NoBitMapRG;
    TRadioGroup* PnlSelect;
    QCheckBox* BitmapSizeCB;
    QFrame* BitMapPanel;
    QListWidget* ObjZustBox;
    QFrame* TypImPnl;
    TImage* TypIm;
    QPushButton* ZustBitBtn;
    QPushButton* BitMapDelBtn;
    QPushButton* GetSymBtn;
    QLabel* BitmapFileLb;

    // Hardware page ------------------------------------------------------------------------------
    QFrame* DevicePnl;
    QLabel* DeviceLb;
    QListWidget* DeviceBox;
    QFrame* ExtFuncPn;

    // Handlers ---------------------------------------------------------------------------------
    void FormShow();
    void ObjTypBoxChange();
    void ObjZustBoxClick();
    void ZustBitBtnClick();
    void BitMapDelBtnClick();
    void GetSymBtnClick();
    void AusgRBoxClick();
    void ZVonChange();
    void ZBisChange();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void PageControlChange();

    // Pages by visible tab: a hidden page has no tab, so indexes count the visible ones.
    void SetPageVisible(QWidget* page, bool visible);
    bool PageVisible(QWidget* page) const;
    void SelectPage(QWidget* page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildGeneralPage();
    // The general page's steps, in the order they run: the object's own fields on the left (the
    // option boxes among them), the right-hand side with views, number display, text panel and
    // state pictures, the page's layout, its handlers.
    void buildGeneralFields(QWidget* p);
    void buildOptionBoxes(QWidget* p);
    void buildViewSide();
    void buildNumberPanel();
    void buildTextPanel();
    void buildStatePicturePanel();
    void layoutGeneralPage(QWidget* p);
    void connectGeneralPage();
    void buildHardwarePage();
    void applyProtection();
    void fillFromObject();
    void fillStates();
    void showHardware();
    void setStartBoxStyle(int style);
    void storeObject();
    bool isStartStopMacro() const;
    // The macro text takes the focus while the macro page is in front.
    void focusMemoOnMacroPage();

    QList<QWidget*> pageOrder_;
    bool shownOnce_ = false;
    bool loading_ = false;  // values set by code: no bound corrections, no handlers
    // The working copy of `EditedObj`, made when the editor is first shown.
    PPSObj work_;
};
