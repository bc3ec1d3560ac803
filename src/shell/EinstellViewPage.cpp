// The settings window's views page: the list of the project's views, which it copies from and
// back into `ViewList`, and each view's background picture and colour.
#include "shell/EinstellViewPage.h"

#include <QColorDialog>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "model/Colors.h"
#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/NameKinds.h"
#include "model/Password.h"
#include "model/Paths.h"
#include "model/ProjectEdits.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "shell/EinstellWindows.h"
#include "view/Extwin1.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"

using EinstellParts::button;
using EinstellParts::kNameRole;

namespace {
// Returns the item texts in row order. CheckViewName compares a typed name against these, so names
// added on this page but not yet written back also count.
QStringList namesOf(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}
}  // namespace

// The list takes 2 parts of the width and the preview 3. The page filters events of both the list
// box and the preview picture: focus entering the list runs AnsichtLBEnter, and a double click on
// the picture opens the view editor.
TEinstellViewPage::TEinstellViewPage(QWidget* parent) : TEinstellPage(parent) {
    setObjectName(QStringLiteral("ViewPage"));
    NewAnsBtn = button(this, "NewAnsBtn", QStringLiteral("&Neu"), QStringLiteral("Neue Ansicht"));
    RenameBtn = button(this, "RenameBtn", QStringLiteral("&Umbenennen"),
                       QStringLiteral("markierte Ansicht umbennenen"));
    AnsDelBtn = button(this, "AnsDelBtn", QStringLiteral("&Löschen"),
                       QStringLiteral("markierte Ansicht löschen"));
    AnsDelBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    AnsichtLB = named(new TExtListBox(this), "AnsichtLB");
    AnsichtLB->setToolTip(QStringLiteral("Liste der selbst erstellten Ansichten"));
    AnsichtLB->SetAutoDrag(true);
    LayOutBtn = button(this, "LayOutBtn", QStringLiteral("Ansicht &bearbeiten"),
                       QStringLiteral("Objektpositionen und Grössen festlegen"));
    LayOutBtn->setEnabled(false);
    PreviewPnl = named(new QFrame(this), "PreviewPnl");
    PreviewPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PreviewIm = named(new TImage(PreviewPnl), "PreviewIm");
    PreviewIm->SetCenter(true);
    PreviewIm->SetProportional(true);
    PreviewIm->SetStretch(true);
    PreviewIm->setToolTip(QStringLiteral("Hintergrundbild fur die ausgewahlte Ansicht"));
    PreviewIm->installEventFilter(this);
    Stack(new QVBoxLayout(PreviewPnl), {PreviewIm});
    BitmapBtn = button(this, "BitmapBtn", QStringLiteral("B&ild aussuchen"),
                       QStringLiteral("Bitmap-Bild fur Ansicht aussuchen"));
    DelBitMBtn = button(this, "DelBitMBtn", QStringLiteral("Bild en&tfernen"),
                        QStringLiteral("Das aktuelle Bild entfernen"));
    DelBitMBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    DelBitMBtn->setEnabled(false);
    DrawBtn =
        button(this, "DrawBtn", QStringLiteral("Bild &zeichnen"), QStringLiteral("Bild zeichnen"));
    DrawBtn->setVisible(false);
    ColorPnl = named(new QFrame(this), "ColorPnl");
    ColorPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ColorPnl->setAutoFillBackground(true);
    ColorPnl->setFixedSize(40, 24);
    BKColorBtn = button(this, "BKColorBtn", QStringLiteral("Hintergrund&farbe"),
                        QStringLiteral("Hintergrundfarbe fur die ausgewahlte Ansicht festlegen"));
    PictPath = named(new QLabel(this), "PictPath");
    PictPath->setMinimumWidth(300);

    auto* left = Stack(
        new QVBoxLayout,
        {Stack(new QHBoxLayout, {NewAnsBtn, RenameBtn, AnsDelBtn}), {AnsichtLB, 1}, LayOutBtn});
    auto* file =
        Stack(new QHBoxLayout, {new QLabel(QStringLiteral("Datei :"), this), {PictPath, 1}});
    auto* pictureButtons = Stack(
        new QHBoxLayout, {BitmapBtn, DelBitMBtn, DrawBtn, TPart::Room(), ColorPnl, BKColorBtn});
    auto* right = Stack(new QVBoxLayout, {{PreviewPnl, 1}, file, pictureButtons});
    Stack(new QHBoxLayout(this), {{left, 2}, {right, 3}});

    ConnectClicks(this, {{NewAnsBtn, &TEinstellViewPage::NewAnsBtnClick},
                         {RenameBtn, &TEinstellViewPage::RenameBtnClick},
                         {AnsDelBtn, &TEinstellViewPage::AnsDelBtnClick},
                         {LayOutBtn, &TEinstellViewPage::LayOutBtnClick},
                         {BitmapBtn, &TEinstellViewPage::BitmapBtnClick},
                         {DelBitMBtn, &TEinstellViewPage::DelBitMBtnClick},
                         {BKColorBtn, &TEinstellViewPage::BKColorBtnClick}});
    // Both signals run AnsichtLBClick. A click on the row already selected still refreshes the
    // preview, and keyboard or programmatic selection changes refresh it too. A click that changes
    // the row runs it twice.
    connect(AnsichtLB, &QListWidget::itemClicked, this, [this] { AnsichtLBClick(); });
    connect(AnsichtLB, &QListWidget::currentRowChanged, this, [this] { AnsichtLBClick(); });
    connect(AnsichtLB, &QListWidget::itemDoubleClicked, this, [this] { LayOutBtnClick(); });
    AnsichtLB->installEventFilter(this);
}

// Only the picture is cleared; the selection, the colour panel and the view's stored picture stay
// as they are.
void TEinstellViewPage::ClearPreview() {
    PreviewIm->Clear();
    PictPath->clear();
    shownPicture_.clear();
}

// The list box and views_ are emptied together, so no item key is left that would point to a view
// views_ no longer holds.
void TEinstellViewPage::ClearViewList() {
    AnsichtLB->clear();
    views_.clear();
}

void TEinstellViewPage::SelectFirstView() {
    // Selecting the row runs AnsichtLBClick.
    if (AnsichtLB->count() > 0 && AnsichtLB->currentRow() < 0) AnsichtLB->setCurrentRow(0);
}

void TEinstellViewPage::ShowRunState() {
    RenameBtn->setEnabled(true);
    // While a run is active, LayOutBtn keeps this true because the loop below skips it. Otherwise
    // the loop overrides both buttons by whether a row is selected.
    LayOutBtn->setEnabled(true);
    const QList<QPushButton*> viewButtons = {AnsDelBtn,  RenameBtn, BitmapBtn, DrawBtn,
                                             DelBitMBtn, LayOutBtn, BKColorBtn};
    if (ExecRunning) {
        NewAnsBtn->setEnabled(false);
        for (QPushButton* b : viewButtons)
            if (b != LayOutBtn) b->setEnabled(false);
        ColorPnl->setVisible(false);
    } else {
        NewAnsBtn->setEnabled(true);
        const bool selected = AnsichtLB->currentRow() >= 0;
        for (QPushButton* b : viewButtons) b->setEnabled(selected);
        ColorPnl->setVisible(selected);
    }
}

// This only disables buttons and never enables them. It has to run after ShowRunState, which would
// enable them again.
void TEinstellViewPage::ApplyRights() {
    if (IsLocked(Rights::SymbolsViews))
        for (QPushButton* b : {NewAnsBtn, AnsDelBtn, RenameBtn, LayOutBtn, BKColorBtn, BitmapBtn,
                               DelBitMBtn, DrawBtn})
            b->setEnabled(false);
}

// The base result is returned, so focus and double-click events still reach the list box and the
// picture.
bool TEinstellViewPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AnsichtLB && event->type() == QEvent::FocusIn) {
        AnsichtLBEnter();
    } else if (watched == PreviewIm && event->type() == QEvent::MouseButtonDblClick) {
        LayOutBtnClick();
    }
    return QWidget::eventFilter(watched, event);
}

// The list box's row order becomes the order of the project's views. Rows whose key matches
// nothing in views_ are left out.
void TEinstellViewPage::ViewPageExit() {
    std::vector<std::shared_ptr<TViewInfo>> views;
    for (int row = 0; row < AnsichtLB->count(); ++row)
        if (std::shared_ptr<TViewInfo> v = viewOf(row)) views.push_back(v);
    SetViewOrder(views);
}

// The list is rebuilt from ViewList, skipping rows without a view, and any selection is lost.
void TEinstellViewPage::FillViewList() {
    AnsichtLB->clear();
    views_.clear();
    for (const auto& row : ViewList)
        if (row.item) addViewItem(row.item);
}

// The item stores the view's address as its key. views_ keeps the shared pointer alive, so the key
// stays unique and valid while the item is listed.
void TEinstellViewPage::addViewItem(const std::shared_ptr<TViewInfo>& view) {
    views_.push_back(view);
    auto* item = new QListWidgetItem(view->Name);
    item->setData(kNameRole, QVariant::fromValue(reinterpret_cast<quintptr>(view.get())));
    AnsichtLB->addItem(item);
}

// Searches views_ linearly. Gives null for a row out of range (for example -1 when nothing is
// selected) or for a key views_ does not hold.
std::shared_ptr<TViewInfo> TEinstellViewPage::viewOf(int row) const {
    const QListWidgetItem* item = AnsichtLB->item(row);
    if (!item) return nullptr;
    const auto key = item->data(kNameRole).value<quintptr>();
    for (const auto& v : views_)
        if (reinterpret_cast<quintptr>(v.get()) == key) return v;
    return nullptr;
}

// Empty until ReadPictureFolderFrom has attached the directories page's edit.
QString TEinstellViewPage::typedPictureFolder() const {
    return pictureFolderEdit_ ? pictureFolderEdit_->text() : QString();
}

// The raw pointer stays valid only while views_ holds the view.
TViewInfo* TEinstellViewPage::selectedView() const {
    return viewOf(AnsichtLB->currentRow()).get();
}

// The preview, path and delete button are reset first, so a view without a picture shows an empty
// preview. The colour panel shows the view's BGR colour converted for Qt.
void TEinstellViewPage::AnsichtLBClick() {
    PreviewIm->Clear();
    PictPath->clear();
    DelBitMBtn->setEnabled(false);
    shownPicture_.clear();
    if (TViewInfo* v = selectedView()) {
        QPalette pal = ColorPnl->palette();
        pal.setColor(QPalette::Window, ColorFromBGR(v->Color));
        ColorPnl->setPalette(pal);
        if (!v->Picture.isEmpty()) {
            DelBitMBtn->setEnabled(!ExecRunning);
            shownPicture_ = ViewPicturePath(v->Picture, v->PictureInBmpDir, typedPictureFolder());
            const QString shown = v->Picture;
            // A name of 51 characters or more is shortened in the middle to the label's current
            // width. A name of up to 50 is shown whole, even if it is wider than the label.
            PictPath->setText(shown.size() > 50 ? PictPath->fontMetrics().elidedText(
                                                      shown, Qt::ElideMiddle, PictPath->width())
                                                : shown);
            QImage picture;
            // The prefix is chosen by suffix alone: "haus.JPG" gets "J", while "haus.bmp" or any
            // other suffix gets "B".
            const QString ref = (shownPicture_.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)
                                     ? QStringLiteral("J")
                                     : QStringLiteral("B")) +
                                shownPicture_;
            if (LoadPictureRef(ref, BmpDir, picture) == PictureLoad::Loaded) {
                PreviewIm->SetPicture(picture);
            } else {
                // The view keeps its picture name; only the preview stays empty and the delete
                // button stays off.
                ShowErrorBox(kPictureFault.arg(shownPicture_));
                DelBitMBtn->setEnabled(false);
            }
        }
        LayOutBtn->setEnabled(true);
    }
    // Emitted on every call, even when no view is selected.
    Q_EMIT ProtectionWanted();
}

void TEinstellViewPage::AnsichtLBEnter() {
    SelectFirstView();
    Q_EMIT RunStateWanted();
}

void TEinstellViewPage::NewAnsBtnClick() {
    QString typed;
    // The loop asks again after each rejected name, keeping the rejected text in `typed` for
    // editing. It ends only on a cancel or an accepted name of 2 to 32 characters.
    for (;;) {
        if (!AskUserText(QStringLiteral("Eingabe"),
                         QStringLiteral("Bezeichnung für neue Ansicht\r(z.B. Erdgeschoss):"), typed,
                         2, 32, kViewNameKind))
            break;
        const TViewNameCheck check = CheckViewName(typed, namesOf(AnsichtLB));
        if (!check.error.isEmpty()) {
            ShowErrorBox(check.error);
            continue;
        }
        // The new view is appended as the last row, under the name CheckViewName returned.
        addViewItem(AddView(check.name));
        LayOutBtn->setEnabled(true);
        break;
    }
    Q_EMIT ProtectionWanted();
    // The list is written back even after a cancel.
    ViewPageExit();
}

void TEinstellViewPage::RenameBtnClick() {
    const int row = AnsichtLB->currentRow();
    TViewInfo* v = selectedView();
    if (!v) {
        ShowErrorBox(kNoViewSelected);
        return;
    }
    const QString oldName = AnsichtLB->item(row)->text();
    // An OK on the name as shown renames nothing (a name from an older project stays as it is).
    const QString shown = UnderscoresToBlanks(oldName);
    QString typed = shown;
    if (!AskUserText(QStringLiteral("Eingabe"),
                     QStringLiteral("Bitte geben Sie die neue Bezeichnung ein:"), typed, 2, 32,
                     kViewNameKind) ||
        typed == shown)
        return;
    // The list box and the model both take check.name rather than the typed text.
    const TViewNameCheck check = CheckViewName(typed, namesOf(AnsichtLB), row);
    if (!check.error.isEmpty()) {
        ShowErrorBox(check.error);
        return;
    }
    AnsichtLB->item(row)->setText(check.name);
    RenameView(*v, check.name);
}

void TEinstellViewPage::AnsDelBtnClick() {
    if (AskUser(QStringLiteral("Soll die Ansicht wirklich gelöscht werden?"), QString(),
                BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return;
    // With nothing selected, the confirmed deletion falls on the first view.
    if (AnsichtLB->currentRow() < 0 && AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
    const int row = AnsichtLB->currentRow();
    if (row < 0) {
        ShowErrorBox(kNoViewSelected);
    } else {
        const QString name = AnsichtLB->item(row)->text();
        // The view's placements are removed by its name before its item goes.
        DeleteViewPlacements(name);
        const std::shared_ptr<TViewInfo> v = viewOf(row);
        // takeItem hands over the item, so it is deleted here. Erasing from views_ then drops the
        // page's share of the view.
        delete AnsichtLB->takeItem(row);
        std::erase(views_, v);
        if (AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
        NewAnsBtn->setEnabled(true);
    }
    Q_EMIT RunStateWanted();
    // Refreshes the preview for row 0, or clears it when the list is empty. ViewPageExit then
    // stores the order without the deleted view.
    AnsichtLBClick();
    ViewPageExit();
}

void TEinstellViewPage::LayOutBtnClick() {
    if (AnsichtLB->currentRow() < 0 && AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
    TViewInfo* v = selectedView();
    if (!v) return;
    // The list is written back first, so the modal editor sees new views and the current order.
    ViewPageExit();
    EinstellWindows().EditView(window(), v->Name);
}

void TEinstellViewPage::BitmapBtnClick() {
    if (AnsichtLB->currentRow() < 0 && AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
    TViewInfo* v = selectedView();
    if (!v) {
        ShowErrorBox(kNoViewSelected);
        return;
    }
    // A stored name without a folder is resolved in the typed picture folder. The file dialog
    // opens there when that file exists, and in BmpDir otherwise.
    QString start = v->Picture;
    if (!start.isEmpty() && !HasDirectoryPart(start))
        start = ViewPicturePath(start, true, typedPictureFolder());
    TFileRequest request;
    request.filter = QStringLiteral("Bitmap-Bilder (*.BMP *.bmp *.Bmp)");
    request.defaultSuffix = QStringLiteral("BMP");
    if (!start.isEmpty() && QFileInfo::exists(start)) {
        request.folder = QFileInfo(start).absolutePath();
        request.proposed = start;
    } else {
        request.folder = BmpDir;
    }
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty()) return;
    QImage picture;
    // A ";" would split the view's line in the project file, and a character without a
    // Windows-1252 byte would come back as "?", naming a file that is not there.
    if (chosen.contains(u';') || !IsAnsiText(chosen) ||
        LoadPictureRef(QStringLiteral("B") + chosen, BmpDir, picture) != PictureLoad::Loaded) {
        ShowErrorBox(kPictureFault.arg(chosen));
        return;
    }
    PreviewIm->SetPicture(picture);
    const QFileInfo info(chosen);
    // The file name alone is stored only when the file lies in the typed picture folder; otherwise
    // the absolute path is stored. The flag records which of the two was stored. AnsichtLBClick
    // then reloads the preview from the stored reference.
    const bool inBmpDir = SameFolder(info.absolutePath(), typedPictureFolder());
    SetViewPicture(*v, inBmpDir ? info.fileName() : info.absoluteFilePath(), inBmpDir);
    AnsichtLBClick();
}

void TEinstellViewPage::DelBitMBtnClick() {
    if (TViewInfo* v = selectedView()) {
        // Clears both the name and the in-folder flag. repaint shows the empty preview at once
        // rather than at the next event.
        SetViewPicture(*v, QString(), false);
        ClearPreview();
        PreviewIm->repaint();
    } else {
        ShowErrorBox(kNoViewSelected);
    }
    DelBitMBtn->setEnabled(false);
}

void TEinstellViewPage::BKColorBtnClick() {
    TViewInfo* v = selectedView();
    if (!v) {
        ShowErrorBox(kNoViewSelected);
        return;
    }
    std::optional<int32_t> chosen;
    // The ChooseColor hook replaces the dialog when it is set. Colours travel as BGR integers, and
    // a cancel leaves the view unchanged.
    if (ChooseColor) {
        chosen = ChooseColor(v->Color);
    } else {
        QColorDialog dialog(ColorFromBGR(v->Color), window());
        dialog.setWindowTitle(QStringLiteral("Farbe"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() == QDialog::Accepted) chosen = BGRFromColor(dialog.selectedColor());
    }
    if (!chosen) return;
    SetViewColor(*v, *chosen);
    // The panel is painted from the view's colour after SetViewColor, so it shows the value the
    // model holds.
    QPalette pal = ColorPnl->palette();
    pal.setColor(QPalette::Window, ColorFromBGR(v->Color));
    ColorPnl->setPalette(pal);
}
