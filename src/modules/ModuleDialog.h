// TModuleDialog: the skeleton of the module dialogs (actors, senders, sensors, the weather
// station, infrared objects, the K8055 board, home appliances). It owns what they share: the
// module head, the channel object's names, the device's address with its learning, the LAN
// index, the object's symbol, the button row, the status bar, and the close that checks and
// stores through the dialog's hooks. A dialog adds its own panels and lays the parts out.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "model/ModuleEdit.h"
#include "view/ButtonRow.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TExtInpEdt;
class TImage;
class TRadioGroup;
struct TObjectEditorStart;
enum class TObjectEditorResult;

// What tells one module dialog from another before its parts are made.
struct TModuleDialogForm {
    const char* Name;       // the object name ("BinAktorF")
    const char* Caption;    // the window title
    const char* HelpTopic;  // the topic of "&Hilfe"; nullptr where there is no such button
    bool Modal;
    // Escape and the window's close button close as "&Schließen" does, with its checks; else
    // they cancel.
    bool CloseChecks;
};

class TModuleDialog : public QDialog {
    Q_OBJECT
public:
    int32_t TypeCode = 0;
    int Channel = 0;  // the current channel (0 the module's first device)
    PPSObj Obj;       // the current channel's object (the edit's copy)
    QString OldName;  // its code name as loaded

    // The module head.
    QLabel* BezLb = nullptr;
    QLabel* ModTypLb = nullptr;
    QLineEdit* ModNamEdt = nullptr;
    TImage* Image1 = nullptr;
    // The channel object's names.
    TExtInpEdt* ObjNamEdt = nullptr;
    QLineEdit* ObjBezEdt = nullptr;
    // The device: location, address with the change box, LAN index and notes.
    QLineEdit* StandortEdt = nullptr;
    QLineEdit* AdressEdt = nullptr;
    QCheckBox* AdressEditCB = nullptr;
    QComboBox* LANIdxCB = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // The state panels of the battery-powered sensors.
    QLabel* BattPnl = nullptr;
    QLabel* TimeoutPnl = nullptr;
    // The object's symbol.
    TImage* Image2 = nullptr;
    QPushButton* GetSymBtn = nullptr;
    QPushButton* DelSymBtn = nullptr;
    // The button row and the status bar.
    TButtonRow* ButtonRow = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The module to edit, given by the opener before the set-up. The dialog keeps only a copy of
    // it (see `edited`); the module itself changes when the copy is applied. Another module gets
    // a new copy; the same one keeps the copy and what it holds.
    void SetModule(const PPSModul& module);
    // The copy that the dialog shows and stores into (see `edited`).
    const PPSModul& EditedModule() const { return edited(); }

    // The hooks of the close: `CheckData` refuses what cannot be stored (its box said why, the
    // focus is back on the field); `StoreData` stores what the dialog shows, false when
    // something was refused on the way.
    virtual void LoadData() {}
    virtual bool CheckData() { return true; }
    virtual bool StoreData() { return true; }

    // "&Schließen": the checks, the store into the copy, the copy applied to the project whole,
    // then the dialog ends with result 1. A refused check, or an edit whose renames together
    // are refused (a name held twice, a macro line too long), leaves the project as it was and
    // the dialog open.
    void OKBtnClick();
    void HelpBtnClick();
    void ModNamEdtExit();
    // The name check of the name field (also when it is left); false keeps the focus there.
    virtual bool CheckObjectName();
    // True when the name passed; false after its box, the focus back in the field.
    virtual bool ObjNamEdtExit();
    void AdressEditCBClick();
    void WMTextInputCheck(int message, int wParam, int lParam);
    virtual void GetSymBtnClick();
    virtual void DelSymBtnClick();

    void reject() override;

protected:
    // The copy of the module that the dialog shows and stores into: its devices and their
    // objects are copies too, so no live record changes before the edit is applied. Empty until
    // a module is given.
    const PPSModul& edited() const;
    // The copy into the project now, as on OK; true when a record changed. For what a dialog
    // makes at once, which Cancel does not take back.
    bool applyEdit();
    // The edit's copy of a live object of the module (as a shared record names it); any other
    // object as it is.
    PPSObj editedObject(const PPSObj& live) const;

    TModuleDialog(const TModuleDialogForm& form, QWidget* parent);

    // ---- The parts, each made where the dialog wants it in the focus chain.

    // A button of the row, made in the row (the first one makes the row). The row keeps the
    // order in which its buttons were made as their tab order.
    QPushButton* rowButton(const QString& caption, const char* name);
    // "OKBtn" (default, closes through `OKBtnClick`) and "HelpBtn" (the form's help topic).
    QPushButton* makeCloseButton(const QString& caption);
    QPushButton* makeHelpButton();
    // Places the row's buttons: `left` before the stretch, `right` after it, each in the order
    // given (top to bottom when vertical, below a stretch).
    TButtonRow* arrangeButtonRow(std::initializer_list<QPushButton*> left,
                                 std::initializer_list<QPushButton*> right,
                                 Qt::Orientation orientation = Qt::Horizontal);
    // A button that Enter does not press.
    QPushButton* plainButton(const char* name, const QString& caption);
    // Tells a report of the name, address or time input (2936, 2934, 2935) in the status bar,
    // or clears it; a name field's "cleared" leaves the refusal told before it standing.
    void showControlReport(int message, int lParam);
    // The object editor on `obj`; afterwards only the controls whose field the editor changed
    // show it anew (description, `frameChoice` when given, symbol): every other entry stays as the
    // user left it, stored or not.
    void editObjectKeepingEntries(TPSObj& obj, TRadioGroup* frameChoice);
    // The object editor on `copy`, an object of this dialog's edit: its OK stores into the copy,
    // which reaches the project with the dialog's OK and is dropped with its Cancel.
    TObjectEditorResult openObjectEditor(TPSObj& copy, const TObjectEditorStart& start);
    // What every macro button of a module dialog opens: the object editor on `copy`'s "Makro"
    // page, its macro text taking the keys, whatever page the editor was last closed on.
    TObjectEditorResult openMacroPage(TPSObj& copy);

    // "StatusBar" without a size grip; the texts given tell there when they refuse a character.
    QStatusBar* makeStatusBar(std::initializer_list<QLineEdit*> storableTexts);

    // The head of the radio-line actor and sender dialogs in `panel`: "BezLb" in bold,
    // "ModTypLb", and the module picture "Image1" in its frame "ModulPictPnl" (130 x 110), which
    // is returned.
    QFrame* makeFramedHead(QWidget* panel);
    // "ModNamEdt" in `panel`, at most 32 characters.
    QLineEdit* makeModuleNameEdit(QWidget* panel);
    // "Panel5": a framed form of the channel object's name and description.
    QFrame* makeNamesForm();
    // The module's picture (its JPEG resource `MResNam`) in `Image1`.
    void LoadModulePicture();

    // The parts of the KWD sensor dialogs, in their focus order: title, model, module name,
    // picture, state panels, names, location, address with the change box and the learn button
    // (`learnName`, `learnCaption`), LAN index, notes, "&Schließen", "&Hilfe" and the status bar.
    void makeSensorParts(const char* learnName, const QString& learnCaption);
    // The symbol controls, choosing among the representations of `groupMask`.
    void makeSymbolControls(uint32_t groupMask);
    // "ModulPnl" of the measuring and alarm sensors: the title over the model, the module's name
    // and, beside them over `pictureRows` rows, the picture; the grid takes what a dialog adds.
    QGroupBox* sensorHeadPanel(int pictureRows, QGridLayout** grid = nullptr);
    // "Panel5": the channel object's name and description.
    QGroupBox* namesPanel();
    // "Panel1": location, address with the change box and the learn button, LAN index, the
    // symbol controls with `besideSymbol` (may be null) to their right, and the notes.
    QGroupBox* fieldsPanel(QWidget* besideSymbol);

    // The device of the current channel (channel 0 is the module's first device).
    TDevice* channelDevice() const;
    TDevice* firstDevice() const;
    // The module head: read-only names, picture, `MName` in `ModNamEdt` and `BezLb`, model name.
    void setupHead(bool readOnly);
    // The device's object as `Obj` with its names and the device's location in their fields, and
    // its code name as `OldName`; null (nothing shown) when there is no device or no object.
    TPSObj* loadObjectNames(TDevice* dev);
    // The channel's object and device into the common fields (also the state panels' colours).
    void loadCommon();
    // Checks what can be refused before anything is stored: the name and the address text.
    // The address when it reads (blank: the empty address).
    bool checkCommon(TDeviceAddress& address);
    // The common fields into the object and the channel device; the address and the interface
    // into `devices`.
    void storeCommon(const TDeviceAddress& address, const QList<TDevice*>& devices);
    // The description into the object and, when it changed, into the channel's device: the
    // device's own description (a new module's carries the object's name) stays as loaded
    // otherwise, so that closing unchanged changes nothing.
    static void storeDescription(TPSObj& obj, TDevice* dev, const QString& text);
    // `MName` from `ModNamEdt` under the module-name rule; false (after the box) when refused.
    bool storeModuleName();
    // The wait for the device's address telegram; the address learnt goes into `AdressEdt`.
    void relearn(const QString& prompt, int startCommands);
    // Shows an address in `AdressEdt`; storing an unchanged text keeps exactly this address (the
    // decimal text holds only its first two bytes).
    void showAddress(const TDeviceAddress& address);

    // A field left other than for a popup or another window (a box opening is not leaving it)
    // runs its exit: the object's and the module's name fields their own, `field` the dialog's
    // `exit`, which is false when it told the user something.
    void exitLeftField(QObject* watched, QEvent* event, QObject* field,
                       const std::function<bool()>& exit);
    // Runs `check`, the check of leaving `field`, so that its box shows once per change of the
    // field: left again unchanged (Tab pressed again, the focus coming back after the box), the
    // check does not run. `check` is false when it told something.
    void checkOnLeave(QLineEdit* field, const std::function<bool()>& check);
    // Whether a mouse press on `w` at `pos` may go on to the widget; false when the dialog
    // refused what it would do (its box told why). A grid whose rows are channels refuses a
    // press on another row while the channel shown cannot be left, so that the grid keeps its
    // row.
    virtual bool mayPressAt(QWidget* w, const QPoint& pos) {
        Q_UNUSED(w);
        Q_UNUSED(pos);
        return true;
    }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* learnBtn_ = nullptr;
    QString invalidNameText_;
    // Tooltips are cleared when the dialog is shown and the settings hide hints.
    bool clearHintsOnShow_ = false;

private:
    TModuleDialogForm form_;
    // Made when the module is given; an empty edit before.
    mutable std::unique_ptr<TModuleEdit> edit_;
    uint32_t symbolGroups_ = 0;
    // The fields whose check told the user something on leaving, each until its next change.
    QHash<const QLineEdit*, QMetaObject::Connection> toldOnLeave_;
    // The field whose check refused the focus change under way: the click that asked for it
    // stops there (see TPressGuard).
    QPointer<QLineEdit> refusedLeave_;
    class TPressGuard;
    TDeviceAddress shownAddress_;
    void setPanel(QLabel* panel, bool on);
};
