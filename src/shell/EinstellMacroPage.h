// TEinstellMacroPage: the settings window's page "Makros" with the project's macros and their
// execution times.
#pragma once

#include <vector>

#include "shell/EinstellObjectList.h"
#include "shell/EinstellPage.h"

class QPushButton;

// "Makros": the project's macros and their execution times.
class TEinstellMacroPage : public TEinstellPage {
    Q_OBJECT
public:
    explicit TEinstellMacroPage(QWidget* parent);

    TObjectListBox* MakroLB;
    QPushButton* NewMakroBtn;
    QPushButton* EditMakroBtn;
    QPushButton* RenameMakroBtn;
    QPushButton* DelMakroBtn;
    QPushButton* MacroTimesBtn;

    // The macro list filled again only when the project changed since it was filled; its
    // selection and scrolling as a fill leaves them either way.
    void ActivatePage() override;
    void EnterPage() override;
    void RefillList() override { FillMacroList(); }
    void ShowRunState() override;
    void ApplyRights() override;
    std::vector<QPushButton*> MakeAndDeleteButtons() const override;

    void FillMacroList();
    void ExecEinstEnter();
    void ExecEinstShow();
    void NewMakroBtnClick();
    void EditMakroBtnClick();
    void RenameMakroBtnClick();
    void DelMakroBtnClick();
    void MacroTimesBtnClick();

private:
    TProjectListWatch listWatch_;
};
