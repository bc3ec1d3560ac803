// TEinstellViewPage: the settings window's page "Ansichten" with the project's views, their
// background picture and colour.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/EinstellPage.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TExtListBox;
class TImage;
struct TViewInfo;

// "Ansichten": the project's views with their background picture and colour.
class TEinstellViewPage : public TEinstellPage {
    Q_OBJECT
public:
    explicit TEinstellViewPage(QWidget* parent);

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

    // Pictures named without a folder lie in the picture folder as typed in `edit` (the
    // directories page's), not yet stored.
    void ReadPictureFolderFrom(const QLineEdit* edit) { pictureFolderEdit_ = edit; }

    void ShowRunState() override;
    void ApplyRights() override;
    void ShowPage() override { FillViewList(); }
    void ActivatePage() override { SelectFirstView(); }
    // The list box is the newer copy of the views until the page is left or the window closes.
    void LeavePage() override { ViewPageExit(); }
    void ClosePage() override { ViewPageExit(); }

    // The view list box from `ViewList`, and back.
    void FillViewList();
    void ViewPageExit();
    void ClearPreview();
    void ClearViewList();
    // The first view selected when none is.
    void SelectFirstView();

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
    QString typedPictureFolder() const;
    std::vector<std::shared_ptr<TViewInfo>> views_;  // the views the list box shows
    QString shownPicture_;
    const QLineEdit* pictureFolderEdit_ = nullptr;
};
