// TEinstellObjectPage: the settings window's page "Objekte" with the project's objects, the
// module selection, the traced objects and the objects of the sun times' display.
#pragma once

#include <QString>
#include <vector>

#include "shell/EinstellObjectList.h"
#include "shell/EinstellPage.h"

class QCheckBox;
class QFrame;
class QListWidget;
class QPushButton;
class QToolButton;
class TPSObj;

// "Objekte": the project's objects, the module selection, the traced objects and the objects of
// the sun times' display.
class TEinstellObjectPage : public TEinstellPage {
    Q_OBJECT
public:
    explicit TEinstellObjectPage(QWidget* parent);

    QPushButton* ModulSelBtn;
    TObjectListBox* ObjLB;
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

    // The page's switches as the settings show them.
    std::vector<TSettingSwitch> Switches() const override;
    void ShowSettings() override { ShowTrace(); }
    void ShowPage() override { ObjectsShow(); }
    // The object list filled again only when the project changed since it was filled; the first
    // object is selected either way.
    void ActivatePage() override;
    void EnterPage() override { ObjectsShow(); }
    void ShowRunState() override;
    std::vector<QPushButton*> MakeAndDeleteButtons() const override {
        return {NewObjBtn, DeleteObjBtn};
    }
    void ApplyRights() override;
    void RefillList() override { FillObjectList(); }

    // The page's switches as the page stores them.
    void StoreSwitches();
    // The traced objects' list from `DebugEntries`.
    void ShowTrace();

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
    void selectFirstObject();
    void sunDisplayClick(QCheckBox* box, bool rise);
    TProjectListWatch listWatch_;
};
