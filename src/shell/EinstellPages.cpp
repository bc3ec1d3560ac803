// The pages of the settings window: the views with their pictures, the objects with the traced
// ones, the macros, the general switches with the place data, the mail schedule and the folders.
#include "shell/EinstellPages.h"
#include "view/Named.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "model/Colors.h"
#include "model/Convert.h"
#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/NameKinds.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "modules/ModulAusw.h"
#include "shell/Einstell.h"
#include "shell/Main.h"
#include "view/Astro1.h"
#include "view/ClockInpE.h"
#include "view/Extwin1.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/MakroTimes.h"
#include "view/MediaWindows.h"
#include "view/Pictures.h"
#include "view/SortedList.h"
#include "view/SpeechDef.h"

namespace {
// The error shown when a list action finds no selected row.
const QString kNoEntry = QStringLiteral("Kein Eintrag ausgewählt");
// The caption for the references check before an object is deleted, including the sun display
// objects.
const QString kModuleUsed =
    QStringLiteral("Das Modul wird verwendet und kann nicht gelöscht werden");
// The caption for the references check before a macro is deleted.
const QString kMacroUsed =
    QStringLiteral("Das Makro wird verwendet und kann daher nicht gelöscht werden");
// NewMakroBtnClick refuses this name, trimmed and compared in any letter case.
const QString kPresenceName = QStringLiteral("Anwesenheitssimulation");
// Object items keep their code name under this role, and view items keep the address of their
// TViewInfo as a quintptr. The combo boxes of the general page use Qt::UserRole instead.
constexpr int kNameRole = Qt::UserRole + 1;

// A page's named button or check box with its caption and, where it has one, its hint.
template <class Control>
Control* hinted(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    // An empty hint leaves the control without a tool tip.
    auto* c = named(new Control(caption, parent), name);
    if (!hint.isEmpty()) c->setToolTip(hint);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString()) {
    return hinted<QPushButton>(parent, name, caption, hint);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString()) {
    return hinted<QCheckBox>(parent, name, caption, hint);
}

// The object of `ObjectList` whose code name is `name` (exactly, else without letter case).
TPSObj* objectByCodeName(const QString& name) {
    // The exact pass runs first, so an object named exactly as asked beats one that differs only
    // in letter case.
    for (const auto& row : ObjectList)
        if (TPSObj* o = row.item.Get(); o && o->ObjName == name) return o;
    const int i = ObjectList.IndexOf(name);
    return i >= 0 ? ObjectList.Objects(i).Get() : nullptr;
}

// Out-of-range rows are ignored. After the last object is deleted, std::min(row, -1) passes -1,
// and the selection is left as FillObjectList set it.
void selectRow(QListWidget* list, int row) {
    if (row >= 0 && row < list->count()) list->setCurrentRow(row);
}

// The objects and macros pages list objects under their names with blanks, the code name kept.
void addObjectItem(QListWidget* list, const TPSObj& obj) {
    auto* item = new QListWidgetItem(UnderscoresToBlanks(obj.ObjName));
    item->setData(kNameRole, obj.ObjName);
    list->addItem(item);
}

// QListWidget::item returns null for -1 and for rows past the end, so no selection yields nullptr.
TPSObj* objectOfItem(QListWidget* list, int row) {
    const QListWidgetItem* item = list->item(row);
    return item ? objectByCodeName(item->data(kNameRole).toString()) : nullptr;
}

// The references check before a delete: true when nothing names the object; otherwise the
// references are shown under `caption` over the settings window.
bool unreferenced(QWidget* owner, const QString& codeName, const QString& caption) {
    if (ScanObjectReferences(codeName).isEmpty()) return true;
    if (!EinstellWindows().ShowReferences(owner, caption, codeName)) ShowErrorBox(caption);
    return false;
}

// The day boxes of the mail schedule top down, each with its bit of the stored days (Sunday is
// bit 0).
constexpr struct {
    // A pointer to member, so that the constructor, FillEmailPage and EmailExit can all walk this
    // one table for creating, setting and reading the boxes.
    QCheckBox* TEinstellMailPage::*box;
    const char* name;
    const char* caption;
    // The shift count into MailData.Days and the index into TEmailPage::days. Days = 9 (binary
    // 1001) ticks Sonntag (bit 0) and Mittwoch (bit 3).
    int bit;
} kMailDays[] = {
    {&TEinstellMailPage::MontagCB, "MontagCB", "Montag", 1},
    {&TEinstellMailPage::DienstagCB, "DienstagCB", "Dienstag", 2},
    {&TEinstellMailPage::MittwochCB, "MittwochCB", "Mittwoch", 3},
    {&TEinstellMailPage::DonnerstagCB, "DonnerstagCB", "Donnerstag", 4},
    {&TEinstellMailPage::FreitagCB, "FreitagCB", "Freitag", 5},
    {&TEinstellMailPage::SamstagCB, "SamstagCB", "Samstag", 6},
    {&TEinstellMailPage::SonntagCB, "SonntagCB", "Sonntag", 0},
};

// Returns the shown texts, not the stored keys; CheckViewName compares new view names against
// these.
QStringList namesOf(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}
}  // namespace

// Views page --------------------------------------------------------------------------------------

TEinstellViewPage::TEinstellViewPage(TEinstellF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("ViewPage"));
    NewAnsBtn = button(this, "NewAnsBtn", QStringLiteral("&Neu"), QStringLiteral("Neue Ansicht"));
    RenameBtn = button(this, "RenameBtn", QStringLiteral("&Umbenennen"),
                       QStringLiteral("markierte Ansicht umbennenen"));
    AnsDelBtn = button(this, "AnsDelBtn", QStringLiteral("&Löschen"),
                       QStringLiteral("markierte Ansicht löschen"));
    AnsichtLB = named(new TExtListBox(this), "AnsichtLB");
    AnsichtLB->setToolTip(QStringLiteral("Liste der selbst erstellten Ansichten"));
    AnsichtLB->SetAutoDrag(true);
    LayOutBtn = button(this, "LayOutBtn", QStringLiteral("Ansicht &bearbeiten"),
                       QStringLiteral("Objektpositionen und Grössen festlegen"));
    // Stays disabled until AnsichtLBClick or NewAnsBtnClick enables it for a selected or new view.
    LayOutBtn->setEnabled(false);
    PreviewPnl = named(new QFrame(this), "PreviewPnl");
    PreviewPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PreviewIm = named(new TImage(PreviewPnl), "PreviewIm");
    PreviewIm->SetCenter(true);
    PreviewIm->SetProportional(true);
    PreviewIm->SetStretch(true);
    PreviewIm->setToolTip(QStringLiteral("Hintergrundbild fur die ausgewahlte Ansicht"));
    // A double click on the preview opens the layout editor, just as the button does; see
    // eventFilter.
    PreviewIm->installEventFilter(this);
    Stack(new QVBoxLayout(PreviewPnl), {PreviewIm});
    BitmapBtn = button(this, "BitmapBtn", QStringLiteral("B&ild aussuchen"),
                       QStringLiteral("Bitmap-Bild fur Ansicht aussuchen"));
    DelBitMBtn = button(this, "DelBitMBtn", QStringLiteral("Bild en&tfernen"),
                        QStringLiteral("Das aktuelle Bild entfernen"));
    // Enabled only while the shown view has a picture that loaded, and only outside a run.
    DelBitMBtn->setEnabled(false);
    DrawBtn =
        button(this, "DrawBtn", QStringLiteral("Bild &zeichnen"), QStringLiteral("Bild zeichnen"));
    // Hidden, but still switched by ShowRunState and ApplyRights along with the other buttons.
    DrawBtn->setVisible(false);
    ColorPnl = named(new QFrame(this), "ColorPnl");
    ColorPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel shows a view's colour through its palette's Window role, which is painted only
    // with auto-fill on.
    ColorPnl->setAutoFillBackground(true);
    ColorPnl->setFixedSize(40, 24);
    BKColorBtn = button(this, "BKColorBtn", QStringLiteral("Hinter&grundfarbe"),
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
    // The view list and the picture side share the width 2:3.
    Stack(new QHBoxLayout(this), {{left, 2}, {right, 3}});

    ConnectClicks(this, {{NewAnsBtn, &TEinstellViewPage::NewAnsBtnClick},
                         {RenameBtn, &TEinstellViewPage::RenameBtnClick},
                         {AnsDelBtn, &TEinstellViewPage::AnsDelBtnClick},
                         {LayOutBtn, &TEinstellViewPage::LayOutBtnClick},
                         {BitmapBtn, &TEinstellViewPage::BitmapBtnClick},
                         {DelBitMBtn, &TEinstellViewPage::DelBitMBtnClick},
                         {BKColorBtn, &TEinstellViewPage::BKColorBtnClick}});
    // itemClicked also covers a click on the row that is already current, which emits no
    // currentRowChanged. currentRowChanged covers keys and setCurrentRow from code. A click that
    // changes the row therefore refreshes twice.
    connect(AnsichtLB, &QListWidget::itemClicked, this, [this] { AnsichtLBClick(); });
    connect(AnsichtLB, &QListWidget::currentRowChanged, this, [this] { AnsichtLBClick(); });
    connect(AnsichtLB, &QListWidget::itemDoubleClicked, this, [this] { LayOutBtnClick(); });
    // A focus-in on the list selects its first row when none is selected; see eventFilter and
    // AnsichtLBEnter.
    AnsichtLB->installEventFilter(this);
}

// The image, the path label and shownPicture_ are cleared together so that they keep describing
// the same picture.
void TEinstellViewPage::ClearPreview() {
    PreviewIm->Clear();
    PictPath->clear();
    shownPicture_.clear();
}

// Items hold only the address of an entry of views_, and views_ holds the shared pointers.
// Clearing one without the other would leave viewOf unable to map rows.
void TEinstellViewPage::ClearViewList() {
    AnsichtLB->clear();
    views_.clear();
}

// An existing selection is kept; only a list with no current row gets row 0.
void TEinstellViewPage::SelectFirstView() {
    // Selecting the row runs AnsichtLBClick.
    if (AnsichtLB->count() > 0 && AnsichtLB->currentRow() < 0) AnsichtLB->setCurrentRow(0);
}

// During a run, every view button except LayOutBtn is disabled and the colour swatch is hidden, so
// a view can still be opened but not changed. Outside a run, the buttons follow whether a row is
// selected.
void TEinstellViewPage::ShowRunState() {
    RenameBtn->setEnabled(true);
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

// Only disables, never enables, so it has to follow ShowRunState, AnsichtLBClick and the other
// steps that enable these buttons.
void TEinstellViewPage::ApplyRights() {
    if (IsLocked(Rights::SymbolsViews))
        for (QPushButton* b : {NewAnsBtn, AnsDelBtn, RenameBtn, LayOutBtn, BKColorBtn, BitmapBtn,
                               DelBitMBtn, DrawBtn})
            b->setEnabled(false);
}

// The base result is returned, so the focus and double-click events still reach their widgets.
bool TEinstellViewPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AnsichtLB && event->type() == QEvent::FocusIn) {
        AnsichtLBEnter();
    } else if (watched == PreviewIm && event->type() == QEvent::MouseButtonDblClick) {
        LayOutBtnClick();
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the global ViewList from the rows in their present order, keyed by each view's name, so
// new and deleted views take effect there. Rows without a view are skipped. The layout editor
// opens views from this list.
void TEinstellViewPage::ViewPageExit() {
    ViewList.Clear();
    for (int row = 0; row < AnsichtLB->count(); ++row)
        if (std::shared_ptr<TViewInfo> v = viewOf(row)) ViewList.AddObject(v->Name, v);
}

// Empty rows of ViewList are skipped. The list box and views_ are rebuilt together.
void TEinstellViewPage::FillViewList() {
    AnsichtLB->clear();
    views_.clear();
    for (const auto& row : ViewList)
        if (row.item) addViewItem(row.item);
}

// views_ keeps the view alive, and the item stores its address as the key that viewOf looks up.
// The key stays unique while views_ holds the pointer.
void TEinstellViewPage::addViewItem(const std::shared_ptr<TViewInfo>& view) {
    views_.push_back(view);
    auto* item = new QListWidgetItem(view->Name);
    item->setData(kNameRole, QVariant::fromValue(reinterpret_cast<quintptr>(view.get())));
    AnsichtLB->addItem(item);
}

// A linear search over views_. It returns null for a row outside the list (including -1) and for a
// key no longer in views_, such as one erased by AnsDelBtnClick.
std::shared_ptr<TViewInfo> TEinstellViewPage::viewOf(int row) const {
    const QListWidgetItem* item = AnsichtLB->item(row);
    if (!item) return nullptr;
    const auto key = item->data(kNameRole).value<quintptr>();
    for (const auto& v : views_)
        if (reinterpret_cast<quintptr>(v.get()) == key) return v;
    return nullptr;
}

// The raw pointer stays valid only while views_ holds the view.
TViewInfo* TEinstellViewPage::selectedView() const {
    return viewOf(AnsichtLB->currentRow()).get();
}

// Resets the preview and the delete button first, then fills them for the selected view, if any. A
// picture that fails to load shows an error and leaves its delete button disabled. ApplyProtection
// runs last so that rights lock whatever was enabled here.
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
            // The bmp folder comes from the folder page's edit text, so a folder typed there but
            // not yet stored already applies here.
            shownPicture_ = ViewPicturePath(v->Picture, v->PictureInBmpDir,
                                            Owner.Verzeichnisse->SysLibBMPEdt->text());
            const QString shown = v->Picture;
            // A name of 50 characters or fewer is shown whole. A longer one is shortened in the
            // middle to the label's width, keeping its start and end.
            PictPath->setText(shown.size() > 50 ? PictPath->fontMetrics().elidedText(
                                                      shown, Qt::ElideMiddle, PictPath->width())
                                                : shown);
            QImage picture;
            // The letter in front of the path tells LoadPictureRef the format: "J" for a name
            // ending in .jpg in any case, such as "haus.JPG", and "B" for anything else.
            const QString ref = (shownPicture_.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)
                                     ? QStringLiteral("J")
                                     : QStringLiteral("B")) +
                                shownPicture_;
            if (LoadPictureRef(ref, BmpDir, picture) == PictureLoad::Loaded) {
                PreviewIm->SetPicture(picture);
            } else {
                ShowErrorBox(kPictureFault.arg(shownPicture_));
                DelBitMBtn->setEnabled(false);
            }
        }
        // Any selected view can be opened in the layout editor, with or without a picture.
        LayOutBtn->setEnabled(true);
    }
    Owner.ApplyProtection();
}

// Runs on focus-in, then lets the window set the buttons of every page for the run state.
void TEinstellViewPage::AnsichtLBEnter() {
    SelectFirstView();
    Owner.UpdateRunState();
}

// The loop asks again after a refused name and ends on cancel or an accepted one. Names must be 2
// to 32 characters and are checked against every row, so a duplicate is refused.
void TEinstellViewPage::NewAnsBtnClick() {
    QString typed;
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
        // Marks the project changed only once a name is accepted; a cancel changes nothing.
        MarkProjectChanged();
        auto view = std::make_shared<TViewInfo>();
        view->Name = check.name;
        // The view lives only in views_ and the list box until ViewPageExit below copies it into
        // ViewList.
        addViewItem(view);
        LayOutBtn->setEnabled(true);
        break;
    }
    // These run after a cancel too, so ViewList is rewritten from the list even when nothing was
    // made.
    Owner.ApplyProtection();
    ViewPageExit();
}

// Passing the row makes CheckViewName leave this view's own name out of the duplicate check. The
// dialog starts with the current text, underscores shown as blanks.
void TEinstellViewPage::RenameBtnClick() {
    const int row = AnsichtLB->currentRow();
    TViewInfo* v = selectedView();
    if (!v) {
        ShowErrorBox(kNoViewSelected);
        return;
    }
    const QString oldName = AnsichtLB->item(row)->text();
    QString typed = UnderscoresToBlanks(oldName);
    if (!AskUserText(QStringLiteral("Eingabe"),
                     QStringLiteral("Bitte geben Sie die neue Bezeichnung ein:"), typed, 2, 32,
                     kViewNameKind))
        return;
    const TViewNameCheck check = CheckViewName(typed, namesOf(AnsichtLB), row);
    if (!check.error.isEmpty()) {
        ShowErrorBox(check.error);
        return;
    }
    AnsichtLB->item(row)->setText(check.name);
    RenameView(*v, check.name);
}

// The confirmation comes first. When no row is selected, the first view is picked afterward, so a
// confirmed delete without a selection removes the first view.
void TEinstellViewPage::AnsDelBtnClick() {
    if (AskUser(QStringLiteral("Soll die Ansicht wirklich gelöscht werden?"), QString(),
                BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return;
    if (AnsichtLB->currentRow() < 0 && AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
    const int row = AnsichtLB->currentRow();
    if (row < 0) {
        ShowErrorBox(kNoViewSelected);
    } else {
        const QString name = AnsichtLB->item(row)->text();
        // Drops the view's object placements by its shown name while the row still exists.
        DeleteViewPlacements(name);
        const std::shared_ptr<TViewInfo> v = viewOf(row);
        delete AnsichtLB->takeItem(row);
        // The item is deleted first and then the shared pointer is erased from views_. v keeps the
        // view alive until the end of the block.
        std::erase(views_, v);
        if (AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
        NewAnsBtn->setEnabled(true);
    }
    Owner.UpdateRunState();
    // Refreshes the preview for the new current row, or clears it when the list became empty, and
    // then writes the shortened list to ViewList.
    AnsichtLBClick();
    ViewPageExit();
}

void TEinstellViewPage::LayOutBtnClick() {
    if (AnsichtLB->currentRow() < 0 && AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
    TViewInfo* v = selectedView();
    if (!v) return;
    // Writes the rows to ViewList first, so the editor finds the view, a just-made one included,
    // under its name.
    ViewPageExit();
    EinstellWindows().EditView(&Owner, v->Name);
}

// Starts the file dialog at the stored picture, resolving a bare file name in the bmp folder. A
// file is kept only if it loads and its name has no ";". A picture in the bmp folder is stored by
// file name with PictureInBmpDir set; any other picture is stored by its absolute path.
void TEinstellViewPage::BitmapBtnClick() {
    if (AnsichtLB->currentRow() < 0 && AnsichtLB->count() > 0) AnsichtLB->setCurrentRow(0);
    TViewInfo* v = selectedView();
    if (!v) {
        ShowErrorBox(kNoViewSelected);
        return;
    }
    QString start = v->Picture;
    if (!start.isEmpty() && !HasDirectoryPart(start))
        start = ViewPicturePath(start, true, Owner.Verzeichnisse->SysLibBMPEdt->text());
    TFileRequest request;
    request.filter = QStringLiteral("Bitmap-Bilder (*.BMP *.bmp *.Bmp)");
    request.defaultSuffix = QStringLiteral("BMP");
    // When the stored picture no longer exists, the dialog opens in BmpDir without a proposed
    // file.
    if (!start.isEmpty() && QFileInfo::exists(start)) {
        request.folder = QFileInfo(start).absolutePath();
        request.proposed = start;
    } else {
        request.folder = BmpDir;
    }
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty()) return;
    QImage picture;
    // A ";" would split the view's line in the project file.
    if (chosen.contains(u';') ||
        LoadPictureRef(QStringLiteral("B") + chosen, BmpDir, picture) != PictureLoad::Loaded) {
        ShowErrorBox(kPictureFault.arg(chosen));
        return;
    }
    PreviewIm->SetPicture(picture);
    const QFileInfo info(chosen);
    // For example, with the bmp folder /data/bmp, choosing /data/bmp/eg.bmp stores "eg.bmp" with
    // PictureInBmpDir true, while /home/eg.bmp is stored whole with false.
    if (SameFolder(info.absolutePath(), Owner.Verzeichnisse->SysLibBMPEdt->text())) {
        v->Picture = info.fileName();
        v->PictureInBmpDir = true;
    } else {
        v->Picture = info.absoluteFilePath();
        v->PictureInBmpDir = false;
    }
    Owner.MarkIfChanged();
    // Reloads the preview and the path label from the stored values just written.
    AnsichtLBClick();
}

// Clears the picture name and its folder flag, then repaints so the empty preview shows at once.
// The delete button is disabled whichever branch ran.
void TEinstellViewPage::DelBitMBtnClick() {
    if (TViewInfo* v = selectedView()) {
        v->Picture.clear();
        v->PictureInBmpDir = false;
        ClearPreview();
        PreviewIm->repaint();
        Owner.MarkIfChanged();
    } else {
        ShowErrorBox(kNoViewSelected);
    }
    DelBitMBtn->setEnabled(false);
}

// Uses the ChooseColor hook when one is set, otherwise the Qt dialog. Colours are kept as BGR
// int32 values and converted to QColor for display. A cancel leaves the view unchanged and
// unmarked.
void TEinstellViewPage::BKColorBtnClick() {
    TViewInfo* v = selectedView();
    if (!v) {
        ShowErrorBox(kNoViewSelected);
        return;
    }
    std::optional<int32_t> chosen;
    if (ChooseColor) {
        chosen = ChooseColor(v->Color);
    } else {
        QColorDialog dialog(ColorFromBGR(v->Color), &Owner);
        dialog.setWindowTitle(QStringLiteral("Farbe"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() == QDialog::Accepted) chosen = BGRFromColor(dialog.selectedColor());
    }
    if (!chosen) return;
    v->Color = *chosen;
    Owner.MarkIfChanged();
    QPalette pal = ColorPnl->palette();
    pal.setColor(QPalette::Window, ColorFromBGR(v->Color));
    ColorPnl->setPalette(pal);
}

// Objects page ------------------------------------------------------------------------------------

TEinstellObjectPage::TEinstellObjectPage(TEinstellF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("Objects"));
    ModulSelBtn = button(this, "ModulSelBtn", QStringLiteral("Modulaus&wahl"),
                         QStringLiteral("Auswahl der Hardware-Module"));
    ObjLB = named(new QListWidget(this), "ObjLB");
    ObjLB->setToolTip(QStringLiteral("Alle Objekte des Projekts"));
    RelObjBtn =
        button(this, "RelObjBtn", QStringLiteral("&Be&züge anzeigen"),
               QStringLiteral("Zeigt an in welchen Makros das ausgewählte Objekt verwendet wird"));
    ObjProfPnl = named(new QFrame(this), "ObjProfPnl");
    NewObjBtn = button(ObjProfPnl, "NewObjBtn", QStringLiteral("&Neues Objekt"));
    ObjBearbBtn = button(ObjProfPnl, "ObjBearbBtn", QStringLiteral("&Bearbeiten"));
    RenameObjBtn = button(ObjProfPnl, "RenameObjBtn", QStringLiteral("Namen än&dern"));
    DeleteObjBtn = button(ObjProfPnl, "DeleteObjBtn", QStringLiteral("&Löschen"));
    TypDefBtn = button(ObjProfPnl, "TypDefBtn", QStringLiteral("&Typdefinition"));
    HideUnusedObjCB = checkBox(ObjProfPnl, "HideUnusedObjCB",
                               QStringLiteral("unbenutzte Objekte nicht anzeigen"));
    DebugCB = checkBox(ObjProfPnl, "DebugCB", QStringLiteral("Ablaufverfolgung"));
    DebugLBox = named(new QListWidget(ObjProfPnl), "DebugLBox");
    ToDebugBoxBtn = named(new QToolButton(ObjProfPnl), "ToDebugBoxBtn");
    ToDebugBoxBtn->setText(QStringLiteral(">"));
    ToDebugBoxBtn->setToolTip(QStringLiteral("Objekt zur Ablaufverfolgung hinzufügen"));
    DeleteDebugEntryBtn = named(new QToolButton(ObjProfPnl), "DeleteDebugEntryBtn");
    DeleteDebugEntryBtn->setText(QStringLiteral("<"));
    DeleteDebugEntryBtn->setToolTip(QStringLiteral("Eintrag entfernen"));
    AnzSACB = checkBox(ObjProfPnl, "AnzSACB", QStringLiteral("Anzeige Sonnenaufgang"));
    AnzSUCB = checkBox(ObjProfPnl, "AnzSUCB", QStringLiteral("Anzeige Sonnenuntergang"));

    // Column 0 holds the object buttons, column 1 holds the trace arrows over rows 1 to 4, and
    // column 2 holds the trace list. Row 8 takes the spare height, so the controls stay at the
    // top.
    auto* grid = new QGridLayout(ObjProfPnl);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(NewObjBtn, 0, 0);
    grid->addWidget(ObjBearbBtn, 1, 0);
    grid->addWidget(RenameObjBtn, 2, 0);
    grid->addWidget(DeleteObjBtn, 3, 0);
    grid->addWidget(TypDefBtn, 4, 0);
    grid->addWidget(HideUnusedObjCB, 5, 0, 1, 3);
    grid->addWidget(DebugCB, 0, 1, 1, 2);
    auto* traceButtons =
        Stack(new QVBoxLayout, {ToDebugBoxBtn, DeleteDebugEntryBtn, TPart::Room(0)});
    grid->addLayout(traceButtons, 1, 1, 4, 1);
    grid->addWidget(DebugLBox, 1, 2, 4, 1);
    grid->addWidget(AnzSACB, 6, 0, 1, 3);
    grid->addWidget(AnzSUCB, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);

    auto* left = Stack(new QVBoxLayout, {ModulSelBtn, {ObjLB, 1}, RelObjBtn});
    Stack(new QHBoxLayout(this), {{left, 1}, {ObjProfPnl, 1}});

    ConnectClicks(this, {{ModulSelBtn, &TEinstellObjectPage::ModulSelBtnClick},
                         {RelObjBtn, &TEinstellObjectPage::RelObjBtnClick},
                         {NewObjBtn, &TEinstellObjectPage::NewObjBtnClick},
                         {ObjBearbBtn, &TEinstellObjectPage::ObjBearbBtnClick},
                         {RenameObjBtn, &TEinstellObjectPage::RenameObjBtnClick},
                         {DeleteObjBtn, &TEinstellObjectPage::DeleteObjBtnClick},
                         {TypDefBtn, &TEinstellObjectPage::TypDefBtnClick},
                         {ToDebugBoxBtn, &TEinstellObjectPage::ToDebugBoxBtnClick},
                         {DeleteDebugEntryBtn, &TEinstellObjectPage::DeleteDebugEntryBtnClick}});
    // Only a mouse click refreshes the buttons through this connection. Code that sets the row
    // calls ObjLBClick itself, as FillObjectList and selectObjectNamed do.
    connect(ObjLB, &QListWidget::itemClicked, this, [this] { ObjLBClick(); });
    // Checking the button makes a double click obey the same run state and rights that lock it.
    connect(ObjLB, &QListWidget::itemDoubleClicked, this, [this] {
        if (ObjBearbBtn->isEnabled()) ObjBearbBtnClick();
    });
    // State changes from code run the handlers too, as the start-up and ShowSettings expect.
    connect(HideUnusedObjCB, &QCheckBox::toggled, this, [this](bool on) {
        EinstData.HIDEUNOBJ = on;
        FillObjectList();
    });
    connect(DebugCB, &QCheckBox::toggled, this, [](bool on) { EinstData.DEBUG = on; });
    // Ticking or clearing these boxes makes or deletes objects; see sunDisplayClick.
    connect(AnzSACB, &QCheckBox::toggled, this, &TEinstellObjectPage::AnzSACBClick);
    connect(AnzSUCB, &QCheckBox::toggled, this, &TEinstellObjectPage::AnzSUCBClick);
}

// The sun display boxes are left out of this list. Setting them runs sunDisplayClick, which makes
// or deletes objects.
std::vector<TSettingSwitch> TEinstellObjectPage::ShownSwitches() const {
    return {{HideUnusedObjCB, &EinstData.HIDEUNOBJ}, {DebugCB, &EinstData.DEBUG}};
}

// Reads back the hide box and both sun boxes. DEBUG is not read here; its toggle handler stores
// it.
void TEinstellObjectPage::StoreSwitches() {
    EinstData.HIDEUNOBJ = HideUnusedObjCB->isChecked();
    EinstData.SunRiseDisplay = AnzSACB->isChecked();
    EinstData.SunSetDisplay = AnzSUCB->isChecked();
}

// DebugLBox is built from DebugEntries, and the add and remove handlers keep the two row for row.
void TEinstellObjectPage::ShowTrace() {
    DebugLBox->clear();
    DebugLBox->addItems(DebugEntries);
}

// Enables every button, then disables making and deleting during a run. ApplyRights, called
// afterward, may lock more.
void TEinstellObjectPage::ShowRunState() {
    for (QPushButton* b :
         {NewObjBtn, DeleteObjBtn, ObjBearbBtn, RenameObjBtn, TypDefBtn, ModulSelBtn})
        b->setEnabled(true);
    if (ExecRunning) {
        NewObjBtn->setEnabled(false);
        DeleteObjBtn->setEnabled(false);
    }
}

void TEinstellObjectPage::ApplyRights() {
    if (IsLocked(Rights::Macros))
        for (QPushButton* b : {NewObjBtn, ObjBearbBtn, RenameObjBtn, DeleteObjBtn, TypDefBtn})
            b->setEnabled(false);
    if (IsLocked(Rights::ModuleWindows)) ModulSelBtn->setEnabled(false);
}

// Null when no row is current or when the row's code name no longer names an object.
TPSObj* TEinstellObjectPage::selectedObject() const {
    return objectOfItem(ObjLB, ObjLB->currentRow());
}

// Matches the stored code name exactly. When no row matches, the selection is left as it was.
void TEinstellObjectPage::selectObjectNamed(const QString& codeName) {
    for (int i = 0; i < ObjLB->count(); ++i)
        if (ObjLB->item(i)->data(kNameRole).toString() == codeName) {
            ObjLB->setCurrentRow(i);
            ObjLBClick();
            return;
        }
}

// Refreshes each object's ModType from its device, or 0 without one, before ListedAsObject filters
// it. The list is sorted, and its first row is selected and clicked so the buttons match.
void TEinstellObjectPage::FillObjectList() {
    ObjLB->clear();
    for (const auto& row : ObjectList) {
        TPSObj* o = row.item.Get();
        if (!o) continue;
        const TDevice* d = o->DevHandle.Get();
        o->ModType = d ? d->DID : 0;
        if (ListedAsObject(*o, EinstData.HIDEUNOBJ)) addObjectItem(ObjLB, *o);
    }
    SortListItems(ObjLB);
    if (ObjLB->count() > 0) {
        ObjLB->setCurrentRow(0);
        ObjLBClick();
    }
}

// The selection enables the per-object buttons. NewObjBtn is only ever enabled here, never
// disabled.
void TEinstellObjectPage::ObjectsShow() {
    const bool selected = ObjLB->currentRow() >= 0;
    RelObjBtn->setEnabled(selected);
    ObjBearbBtn->setEnabled(selected);
    RenameObjBtn->setEnabled(selected);
    DeleteObjBtn->setEnabled(selected && !ExecRunning);
    if (selected && !ExecRunning) NewObjBtn->setEnabled(true);
    Owner.ApplyProtection();
}

// An object whose device handle is alive cannot be deleted, the same rule DeleteObjBtnClick
// enforces. Without such a device, or without a selection, making and deleting follow the run
// state.
void TEinstellObjectPage::ObjLBClick() {
    ObjectsShow();
    TPSObj* o = selectedObject();
    if (o && o->DevHandle.Alive()) {
        DeleteObjBtn->setEnabled(false);
    } else {
        DeleteObjBtn->setEnabled(!ExecRunning);
        NewObjBtn->setEnabled(!ExecRunning);
    }
    Owner.ApplyProtection();
}

// NewObject returns the new object's code name, or an empty string when nothing was made. Both
// lists are refilled because the macros page lists objects too. The selection is cleared, then set
// on the new object.
void TEinstellObjectPage::NewObjBtnClick() {
    const QString made = EinstellWindows().NewObject(&Owner);
    FillObjectList();
    Owner.ExecEinst->FillMacroList();
    // FillObjectList selected row 0, so this leaves nothing selected when no object was made.
    ObjLB->setCurrentRow(-1);
    if (!made.isEmpty()) selectObjectNamed(made);
}

void TEinstellObjectPage::ObjBearbBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    EinstellWindows().EditObject(&Owner, *o, false);
}

// The rename runs only when the checked name differs from the current one. Both lists are refilled
// whether or not the name changed.
void TEinstellObjectPage::RenameObjBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    // The field takes only what a code name holds (no umlauts; a blank is stored as "_"), so the
    // name typed is the name stored; a refused name says why.
    QString typed = ObjLB->currentItem()->text();
    if (AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Neuer Objektname:"), typed, 2, 32,
                    kObjectNameKind)) {
        const TObjectNameCheck check = CheckObjectRename(typed, kObjectNameKind, o);
        if (!check.error.isEmpty())
            ShowErrorBox(check.error);
        // A rename that would make a macro line too long is refused, with the reason.
        else if (check.name != o->ObjName && !RenameObject(*o, check.name))
            ShowErrorBox(RenameRefusal(o->ObjName, check.name));
    }
    FillObjectList();
    Owner.ExecEinst->FillMacroList();
}

// Remembers the row so the selection stays near the deleted object. With 6 rows and the last one
// (row 5) deleted, the count drops to 5 and std::min(5, 4) selects row 4.
void TEinstellObjectPage::DeleteObjBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    const int row = ObjLB->currentRow();
    const QString name = o->ObjName;
    // A referenced object is never deleted. The references are shown instead, and the lists are
    // still refilled.
    if (unreferenced(&Owner, name, kModuleUsed)) {
        if (o->DevHandle.Alive()) {
            ShowErrorBox(QStringLiteral(
                "Dieses Objekt kann nicht gelöscht werden, weil es zu einem Gerät/Modul gehört."));
        } else {
            // The rows naming it go too, so that a later object of that name inherits nothing.
            DeleteMakroTimesOf(name);
            DeleteObject(o->Handle);
        }
    }
    FillObjectList();
    Owner.ExecEinst->FillMacroList();
    selectRow(ObjLB, std::min(row, ObjLB->count() - 1));
    // selectRow bypasses itemClicked, so the buttons are refreshed here for the row it set.
    if (ObjLB->currentRow() >= 0) ObjLBClick();
}

void TEinstellObjectPage::TypDefBtnClick() {
    EinstellWindows().TypeDefinitions(&Owner);
}

// An empty caption is passed because this only shows the references and is not a delete check.
void TEinstellObjectPage::RelObjBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(QStringLiteral("Kein Objekt ausgewählt"));
        return;
    }
    EinstellWindows().ShowReferences(&Owner, QString(), o->ObjName);
}

// Opens the module selection at the settings window's top-left corner, then refills the list so it
// shows the project as the selection left it.
void TEinstellObjectPage::ModulSelBtnClick() {
    ShowModuleSelection(Owner.frameGeometry().topLeft());
    FillObjectList();
}

// Adds the object to both DebugEntries and DebugLBox so the two stay row for row. The same object
// can be added more than once.
void TEinstellObjectPage::ToDebugBoxBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) return;
    DebugEntries.append(o->ObjName);
    DebugLBox->addItem(o->ObjName);
}

// Removes the same row from both lists. The size check keeps removeAt within range should
// DebugEntries be shorter than the box.
void TEinstellObjectPage::DeleteDebugEntryBtnClick() {
    const int row = DebugLBox->currentRow();
    if (row < 0) return;
    delete DebugLBox->takeItem(row);
    if (row < DebugEntries.size()) DebugEntries.removeAt(row);
    if (DebugLBox->count() > 0) DebugLBox->setCurrentRow(0);
}

void TEinstellObjectPage::AnzSACBClick() {
    sunDisplayClick(AnzSACB, true);
}

void TEinstellObjectPage::AnzSUCBClick() {
    sunDisplayClick(AnzSUCB, false);
}

// The setting follows the box first. Ticking makes the object unless it already exists. Clearing
// deletes it only when nothing references it; otherwise the box is ticked again and the setting
// restored.
void TEinstellObjectPage::sunDisplayClick(QCheckBox* box, bool rise) {
    // Making or deleting the object marks the project changed; a tick that keeps it does not.
    const QString name = rise ? QStringLiteral("AnzeigeSA") : QStringLiteral("AnzeigeSU");
    (rise ? EinstData.SunRiseDisplay : EinstData.SunSetDisplay) = box->isChecked();
    TPSObj* existing = objectByCodeName(name);
    if (box->isChecked()) {
        if (existing) return;
        PPSObj h = CreateObject(name);
        // When CreateObject fails, nothing more is set.
        if (!h.Alive()) return;
        h->OBez = rise ? QStringLiteral("Sonnenaufgang") : QStringLiteral("Sonnenuntergang");
        h->Typ = QStringLiteral("Zeichen");
        // The object's one program line for sunrise reads "-&AnzeigeSA:=SONNENAUFGANG".
        h->Pgm = {QStringLiteral("-&") + name + QStringLiteral(":=") +
                  (rise ? QStringLiteral("SONNENAUFGANG") : QStringLiteral("SONNENUNTERGANG"))};
        h->OArt = kArtText;
        h->ObjTypO = 0;
        h->ACode = kACodeDayChange;
        h->OBSInpRG = 2;
        h->InternObj = 2;
        return;
    }
    if (!existing) return;
    if (unreferenced(&Owner, name, kModuleUsed)) {
        DeleteObject(existing->Handle);
    } else {
        // Blocks the box's signals so that ticking it again does not run this handler a second
        // time.
        const QSignalBlocker block(box);
        box->setChecked(true);
        (rise ? EinstData.SunRiseDisplay : EinstData.SunSetDisplay) = true;
    }
}

// Macros page -------------------------------------------------------------------------------------

TEinstellMacroPage::TEinstellMacroPage(TEinstellF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("ExecEinst"));
    MakroLB = named(new QListWidget(this), "MakroLB");
    MakroLB->setToolTip(QStringLiteral("Liste der erstellten Makros"));
    NewMakroBtn = button(this, "NewMakroBtn", QStringLiteral("&Neues Makro"),
                         QStringLiteral("Neues Makro anlegen"));
    EditMakroBtn = button(this, "EditMakroBtn", QStringLiteral("Makro &bearbeiten"),
                          QStringLiteral("ausgewahltes Makro bearbeiten"));
    RenameMakroBtn = button(this, "RenameMakroBtn", QStringLiteral("Makro &umbenennen"));
    DelMakroBtn = button(this, "DelMakroBtn", QStringLiteral("Makro &löschen"),
                         QStringLiteral("ausgewahltes Makro löschen"));
    MacroTimesBtn = button(this, "MacroTimesBtn", QStringLiteral("Ausführungs&zeiten"),
                           QStringLiteral("Ausführungszeiten fur Makro festlegen"));
    // The four macro buttons sit at the top, then a gap, then the times button, with spare height
    // below.
    auto* right = Stack(new QVBoxLayout, {NewMakroBtn, EditMakroBtn, RenameMakroBtn, DelMakroBtn});
    right->addSpacing(20);
    AddParts(right, {MacroTimesBtn, TPart::Room(0)});
    Stack(new QHBoxLayout(this), {{MakroLB, 1}, right});

    ConnectClicks(this, {{NewMakroBtn, &TEinstellMacroPage::NewMakroBtnClick},
                         {EditMakroBtn, &TEinstellMacroPage::EditMakroBtnClick},
                         {RenameMakroBtn, &TEinstellMacroPage::RenameMakroBtnClick},
                         {DelMakroBtn, &TEinstellMacroPage::DelMakroBtnClick},
                         {MacroTimesBtn, &TEinstellMacroPage::MacroTimesBtnClick}});
    connect(MakroLB, &QListWidget::itemDoubleClicked, this, [this] { EditMakroBtnClick(); });
}

// Only objects that ListedAsMacro accepts are listed, sorted. No row is selected afterward, unlike
// the objects list.
void TEinstellMacroPage::FillMacroList() {
    MakroLB->clear();
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get(); o && ListedAsMacro(*o)) addObjectItem(MakroLB, *o);
    SortListItems(MakroLB);
}

// Enables every button. ApplyRights and ExecEinstEnter, run after it, disable what the rights and
// the run forbid.
void TEinstellMacroPage::ShowRunState() {
    for (QPushButton* b : {NewMakroBtn, EditMakroBtn, RenameMakroBtn, DelMakroBtn, MacroTimesBtn})
        b->setEnabled(true);
}

void TEinstellMacroPage::ApplyRights() {
    if (IsLocked(Rights::Macros))
        for (QPushButton* b : {NewMakroBtn, EditMakroBtn, RenameMakroBtn, DelMakroBtn})
            b->setEnabled(false);
    if (IsLocked(Rights::TimeTables)) MacroTimesBtn->setEnabled(false);
}

// During a run the execution times cannot be opened; nothing here enables them again.
void TEinstellMacroPage::ExecEinstEnter() {
    if (ExecRunning) MacroTimesBtn->setEnabled(false);
}

// The buttons need only a non-empty list, not a selection. Edit falls back to row 0, and rename
// and delete report kNoEntry without a selection.
void TEinstellMacroPage::ExecEinstShow() {
    const bool any = MakroLB->count() > 0;
    for (QPushButton* b : {EditMakroBtn, RenameMakroBtn, DelMakroBtn}) b->setEnabled(any);
    Owner.ApplyProtection();
}

// The dialog accepts a single character. A name of blanks only is refused, and so is the reserved
// name in any case with blanks around it, for example " anwesenheitssimulation ".
void TEinstellMacroPage::NewMakroBtnClick() {
    QString typed;
    if (!AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Name des Makros"), typed, 1, 32,
                     kMacroNameKind))
        return;
    if (typed.trimmed().isEmpty()) {
        ShowErrorBox(NoNameText(kMacroNameKind));
        return;
    }
    if (typed.trimmed().compare(kPresenceName, Qt::CaseInsensitive) == 0) {
        ShowErrorBox(QStringLiteral(
            "Dieser Name ist für das System reserviert und kann nicht benutzt werden"));
        return;
    }
    // NewMacroCodeName turns the typed name into the code name. A failed CreateObject returns
    // without changing anything.
    PPSObj h = CreateObject(NewMacroCodeName(typed));
    if (!h.Alive()) return;
    h->OArt = kArtMacro;
    MarkProjectChanged();
    FillMacroList();
    // Both lists are refilled because the objects page lists macros too. The selection is cleared
    // afterward.
    Owner.Objects->FillObjectList();
    ExecEinstShow();
    MakroLB->setCurrentRow(-1);
}

void TEinstellMacroPage::EditMakroBtnClick() {
    // A double click reaches this handler directly, without the button's enabled state, so the
    // rights are checked here as well.
    if (IsLocked(Rights::Macros)) return;
    if (MakroLB->currentRow() < 0 && MakroLB->count() > 0) MakroLB->setCurrentRow(0);
    TPSObj* o = objectOfItem(MakroLB, MakroLB->currentRow());
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    EinstellWindows().EditObject(&Owner, *o, true);
}

// Reads the code name from the item before renaming. After a successful rename the item's text and
// key are updated in place and the list is re-sorted, instead of being refilled.
void TEinstellMacroPage::RenameMakroBtnClick() {
    QListWidgetItem* item = MakroLB->currentItem();
    if (!item) {
        ShowErrorBox(kNoEntry);
        return;
    }
    QString typed = item->text();
    if (!AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Neuer Makroname:"), typed, 2, 32,
                     kMacroNameKind))
        return;
    const QString oldName = item->data(kNameRole).toString();
    TPSObj* o = objectByCodeName(oldName);
    const TObjectNameCheck check = CheckObjectRename(typed, kMacroNameKind, o);
    if (!check.error.isEmpty()) {
        ShowErrorBox(check.error);
    } else if (o && check.name != o->ObjName) {
        const QString newName = check.name;
        if (!RenameObject(*o, newName)) {
            ShowErrorBox(RenameRefusal(oldName, newName));
            // After a refused rename the objects list is not refilled, since nothing changed.
            return;
        }
        item->setText(UnderscoresToBlanks(newName));
        item->setData(kNameRole, newName);
        SortListItems(MakroLB);
    }
    Owner.Objects->FillObjectList();
}

// Deletes without asking for confirmation. Only objects with HdwTyp 0 are deleted; others are left
// without a message. A referenced macro is kept and its references are shown.
void TEinstellMacroPage::DelMakroBtnClick() {
    QListWidgetItem* item = MakroLB->currentItem();
    if (!item) {
        ShowErrorBox(kNoEntry);
        return;
    }
    TPSObj* o = objectByCodeName(item->data(kNameRole).toString());
    if (!o || o->HdwTyp != 0) return;
    const QString name = o->ObjName;
    if (!unreferenced(&Owner, name, kMacroUsed)) return;
    // The macro's time rows are deleted before the object, as on the objects page.
    DeleteMakroTimesOf(name);
    DeleteObject(o->Handle);
    Owner.Objects->FillObjectList();
    FillMacroList();
    ExecEinstShow();
    if (MakroLB->count() > 0) MakroLB->setCurrentRow(0);
}

void TEinstellMacroPage::MacroTimesBtnClick() {
    // The editor marks the project changed when the times it writes differ.
    TMakroTimesF dialog(&Owner);
    dialog.exec();
}

// General page ------------------------------------------------------------------------------------

namespace {
// The number of rows shown by an open drop-down list before it scrolls.
constexpr int kListRows = 15;  // rows of an open place or country list

// The name of a line of the country file: field 1, without the blanks that pad it.
QString countryName(const QString& line) {
    return GetField(1, line).trimmed();
}

// Fills a drop-down in one insertion (thousands of towns): each item shows the name of its line
// and carries the line as its data.
void fillNamed(QComboBox* box, const QStringList& lines, QString (*name)(const QString&)) {
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    QList<QStandardItem*> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        auto* item = new QStandardItem(name(line));
        item->setData(line, Qt::UserRole);
        items << item;
    }
    box->clear();
    model->invisibleRootItem()->appendRows(items);
}
}  // namespace

TEinstellGeneralPage::TEinstellGeneralPage(TEinstellF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("Allgemein"));
    AutoStartCB =
        checkBox(this, "AutoStartCB", QStringLiteral("&Letztes Programm automatisch starten"),
                 QStringLiteral("Das letzte Programm wird beim Start automtisch ausgefuhrt"));
    ShowHintCB = checkBox(this, "ShowHintCB", QStringLiteral("Hinweise am &Mauszeiger anzeigen"));
    HistoryCB = checkBox(this, "HistoryCB", QStringLiteral("Historydaten schreiben"));
    MainVorneCB = checkBox(this, "MainVorneCB",
                           QStringLiteral("Hauptfenster immer im Vordergrund vor allen Fenstern"));
    MiniMainCB =
        checkBox(this, "MiniMainCB", QStringLiteral("Hauptfenster verkleinern bei Visualisierung"));
    AutoViewCB = checkBox(this, "AutoViewCB",
                          QStringLiteral("Visualisierung bei Ausführungsstart nicht anzeigen"));
    MenMakroManCB = checkBox(this, "MenMakroManCB",
                             QStringLiteral("manuelle Änderungen in Menu-Makros zulassen"));
    WriteMsgFileCB = checkBox(this, "WriteMsgFileCB",
                              QStringLiteral("Systemmeldungen in Datei Msgfile.txt schreiben"));
    SoundCB = checkBox(this, "SoundCB", QStringLiteral("Akustische Hinweise &unterdrücken"));
    // Hidden, but listed in Switches, so its setting is still shown and stored.
    SoundCB->setVisible(false);
    AutoSJKorrCB =
        checkBox(this, "AutoSJKorrCB", QStringLiteral("Schaltjahr TQW2 automatisch berichtigen"));
    AutoSJKorrCB->setVisible(false);
    auto* speech = named(new QGroupBox(QStringLiteral("Sprachausgabe"), this), "SpeechGB");
    SpeechOutputReleasedCB =
        checkBox(speech, "SpeechOutputReleasedCB", QStringLiteral("Sprachausgabe aktivieren"));
    DefSpeechBtn = button(speech, "DefSpeechBtn", QStringLiteral("Definition &S&prachausgabe"));
    SpeechHlpBtn = button(speech, "SpeechHlpBtn", QStringLiteral("&Info zur Sprachausgabe"));
    Stack(new QVBoxLayout(speech), {SpeechOutputReleasedCB, DefSpeechBtn, SpeechHlpBtn});
    AnwSimBtn = button(this, "AnwSimBtn", QStringLiteral("A&nwesenheitssimulation"),
                       QStringLiteral("Tabelle zur Anwesenheitssimulation"));
    FontBtn = button(this, "FontBtn", QStringLiteral("Editor Schriftart"));
    EditorFontLb = named(new QLabel(this), "EditorFontLb");
    PLZBox = named(new QComboBox(this), "PLZBox");
    PLZBox->setToolTip(QStringLiteral(
        "Die Postleitzahl muss angegeben werden, damit der Sonnenaufgang und Sonnenuntergang "
        "moglichst genau berechnet werden kann"));
    PLZBox->setFixedWidth(240);
    CountryCB = named(new QComboBox(this), "CountryCB");
    // The lists show names; the data lines behind them (a place's numbers, a country's code)
    // are the items' data. A list of thousands of places opens with a few rows, not as tall as
    // the screen, as the style's own drop-down would.
    for (QComboBox* box : {PLZBox, CountryCB}) {
        box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        box->setMaxVisibleItems(kListRows);
    }
    // Starts with the built-in countries, with none selected and the box hidden. LoadGeoPositions
    // shows it when no place file exists.
    fillNamed(CountryCB, kBuiltinCountries, countryName);
    CountryCB->setCurrentIndex(-1);
    CountryCB->setVisible(false);
    GeoLLb = named(new QLabel(this), "GeoLLb");
    GeoBLb = named(new QLabel(this), "GeoBLb");
    AstroBtn = button(this, "AstroBtn", QStringLiteral("&weitere Einstellungen"),
                      QStringLiteral("Genaue geografische Koordinaten und Grenzwerte"));

    // The switches are stacked in this order, with spare height below them.
    auto* switches = new QVBoxLayout;
    for (QCheckBox* b : {AutoStartCB, ShowHintCB, HistoryCB, MainVorneCB, MiniMainCB, AutoViewCB,
                         MenMakroManCB, WriteMsgFileCB, SoundCB, AutoSJKorrCB})
        switches->addWidget(b);
    switches->addStretch();
    auto* right =
        Stack(new QVBoxLayout,
              {AnwSimBtn, Stack(new QHBoxLayout, {FontBtn, {EditorFontLb, 1}}), speech,
               new QLabel(QStringLiteral("Geografischer Ort zur Berechnung Sonnenzeiten :"), this),
               PLZBox, CountryCB});
    auto* coords = new QGridLayout;
    coords->addWidget(new QLabel(QStringLiteral("geo. Länge :"), this), 0, 0);
    coords->addWidget(GeoLLb, 0, 1);
    coords->addWidget(new QLabel(QStringLiteral("geo. Breite :"), this), 1, 0);
    coords->addWidget(GeoBLb, 1, 1);
    coords->addWidget(AstroBtn, 0, 2, 2, 1);
    AddParts(right, {coords, TPart::Room(0)});
    // The switches column and the right column share the width equally.
    Stack(new QHBoxLayout(this), {{switches, 1}, {right, 1}});

    // Each switch takes effect at once (the main window's key hook, for one, suppresses tool
    // tips while SHOWHINT is off).
    for (const TSettingSwitch& s : Switches())
        connect(s.box, &QCheckBox::toggled, this,
                [setting = s.setting](bool on) { *setting = on; });
    // Besides storing MAINF through the switch loop above, this applies stay-on-top to the main
    // window at once, if one exists.
    connect(MainVorneCB, &QCheckBox::toggled, this, [](bool on) {
        if (MainF) MainF->setStayOnTop(on);
    });
    ConnectClicks(this, {{AnwSimBtn, &TEinstellGeneralPage::AnwSimBtnClick},
                         {FontBtn, &TEinstellGeneralPage::FontBtnClick},
                         {DefSpeechBtn, &TEinstellGeneralPage::DefSpeechBtnClick}});
    connect(SpeechHlpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("Sprachausgabe")); });
    // activated fires only on a user's choice, so setCurrentIndex from ShowPlace or
    // LoadGeoPositions does not rewrite the coordinates or the stored place.
    connect(CountryCB, &QComboBox::activated, this, [this] { CountryCBClick(); });
    // The coordinates are taken before the place name is stored.
    connect(PLZBox, &QComboBox::activated, this, [this] {
        PLZBoxChange();
        PLZBoxExit();
    });
    connect(AstroBtn, &QPushButton::clicked, this, &TEinstellGeneralPage::AstroBtnClick);
}

// The label shows the font name with its size, for example "Mono (10)".
void TEinstellGeneralPage::ShowEditorFont() {
    EditorFontLb->setText(EinstData.EditFontName + QStringLiteral(" (") +
                          QString::number(EinstData.EditFontSize) + QStringLiteral(")"));
}

void TEinstellGeneralPage::showCoordinates() {
    GeoLLb->setText(FloatToStr(AstroData.GeoLangDeg));
    GeoBLb->setText(FloatToStr(AstroData.GeoBreitDeg));
}

// There are 11 pairs. The same list drives the constructor's toggle handlers and StoreSwitches, so
// a box added here is both applied at once and stored.
std::vector<TSettingSwitch> TEinstellGeneralPage::Switches() const {
    return {
        {AutoStartCB, &EinstData.STARTLASTPGM},
        {ShowHintCB, &EinstData.SHOWHINT},
        {HistoryCB, &EinstData.HIST},
        {MainVorneCB, &EinstData.MAINF},
        {MiniMainCB, &EinstData.MINIMAIN},
        {AutoViewCB, &EinstData.AUTOVIEW},
        {MenMakroManCB, &EinstData.MENMAKROMAN},
        {WriteMsgFileCB, &EinstData.WRITEMSGFILE},
        {SoundCB, &EinstData.SOUNDBEEP},
        {AutoSJKorrCB, &EinstData.SJKORTQW},
        {SpeechOutputReleasedCB, &EinstData.SPEECHOUT},
    };
}

void TEinstellGeneralPage::StoreSwitches() {
    // Reads every box back into its setting, the hidden ones included.
    for (const TSettingSwitch& s : Switches()) *s.setting = s.box->isChecked();
}

// Rebuilds the place list, then selects the first place whose field 1 starts with the stored PLZ.
// The user-defined place is skipped here, because LoadGeoPositions already puts it at row 0 and
// selects it.
void TEinstellGeneralPage::ShowPlace() {
    LoadGeoPositions();
    if (AstroData.PLZ != kUserDefinedPlace) {
        for (int i = 0; i < PLZBox->count(); ++i)
            if (GetField(1, PLZBox->itemText(i)).startsWith(AstroData.PLZ)) {
                PLZBox->setCurrentIndex(i);
                break;
            }
    }
    showCoordinates();
}

void TEinstellGeneralPage::ApplyRights() {
    if (IsLocked(Rights::Macros)) FontBtn->setEnabled(false);
    if (IsLocked(Rights::TimeTables)) AnwSimBtn->setEnabled(false);
}

// Uses the ChooseFont hook when one is set, otherwise the Qt font dialog. That dialog has no
// colour, so the stored colour is kept. A cancel changes nothing.
void TEinstellGeneralPage::FontBtnClick() {
    const FontChoice start{EinstData.EditFontName, EinstData.EditFontSize, EinstData.EditFontColor};
    std::optional<FontChoice> chosen;
    if (ChooseFont) {
        chosen = ChooseFont(start);
    } else {
        bool ok = false;
        const QFont font =
            QFontDialog::getFont(&ok, QFont(start.name, start.size), &Owner,
                                 QStringLiteral("Schriftart"), QFontDialog::DontUseNativeDialog);
        if (ok) chosen = FontChoice{font.family(), font.pointSize(), start.color};
    }
    if (!chosen) return;
    EinstData.EditFontName = chosen->name;
    // The size is narrowed to int16_t, the type of EinstData.EditFontSize.
    EinstData.EditFontSize = static_cast<int16_t>(chosen->size);
    EinstData.EditFontColor = chosen->color;
    ShowEditorFont();
}

void TEinstellGeneralPage::DefSpeechBtnClick() {
    // Without a media object, or when it returns no speech window, an error box is shown.
    // Otherwise the window opens non-modal and is brought to the front.
    TSpeechDefF* speech = Owner.Media ? Owner.Media->Speech(&Owner) : nullptr;
    if (!speech) {
        ShowErrorBox(QStringLiteral(
            "Fehler bei der Initialisierung der Sprachausgabe\rüberprüfen Sie ob die nötigen "
            "Dateien in Ihrem Betriebssystem installiert sind"));
        return;
    }
    speech->show();
    speech->raise();
}

void TEinstellGeneralPage::AnwSimBtnClick() {
    if (MainF) MainF->Anwesenheitssimulation1Click();
}

// The place list starts with the user-defined entry only when that is the stored place, so the
// entry keeps row 0 through both fills. Without a place file the country chooser replaces the
// place list. A place file that cannot be opened gives an error, and the place list is hidden.
void TEinstellGeneralPage::LoadGeoPositions() {
    QStringList items;
    if (AstroData.PLZ == kUserDefinedPlace) items << kUserDefinedPlace;
    fillNamed(PLZBox, items, PlaceNameOf);
    const QString placeFile = PlaceFilePath();
    if (placeFile.isEmpty()) {
        CountryCB->setVisible(true);
        PLZBox->setVisible(false);
        QFile countries(ProgramDir + kCountryFileName);
        if (!countries.open(QIODevice::ReadOnly)) return;
        const QStringList lines =
            FromAnsi(countries.readAll())
                .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        if (lines.isEmpty()) return;
        fillNamed(CountryCB, lines, countryName);
        CountryCB->setCurrentIndex(-1);
        return;
    }
    QFile file(placeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorBox(QStringLiteral("Datei %1 nicht gefunden").arg(placeFile));
        PLZBox->setVisible(false);
        return;
    }
    const QStringList lines =
        FromAnsi(file.readAll())
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // Each line is turned into its item by PlaceItem. LogRefusedPlaceLines records the lines it
    // did not accept.
    for (const QString& line : lines) items << PlaceItem(line);
    LogRefusedPlaceLines(placeFile, lines);
    fillNamed(PLZBox, items, PlaceNameOf);
    CountryCB->setVisible(false);
    PLZBox->setVisible(true);
    if (AstroData.PLZ == kUserDefinedPlace) PLZBox->setCurrentIndex(0);
    // A place file with fewer than two lines leaves the place list hidden.
    if (lines.size() < 2) PLZBox->setVisible(false);
}

// The country code is field 2 of the chosen line, trimmed; code "DE" names the source
// "GEOPOSDE.DAT". An invalid code, a place file that already exists, or a missing source all
// report the source as not found.
void TEinstellGeneralPage::CountryCBClick() {
    const QString code = GetField(2, CountryCB->currentData().toString()).trimmed();
    const QString source = QStringLiteral("GEOPOS") + code + QStringLiteral(".DAT");
    const QString target = UserPlaceFolder() + kPlaceFileName;
    if (!ValidCountryCode(code) || QFileInfo::exists(target) ||
        !QFileInfo::exists(ProgramDir + source)) {
        ShowErrorBox(QStringLiteral("Datei %1 nicht gefunden").arg(source));
        return;
    }
    // If the folder cannot be made or the copy fails, any partial target is removed, so the next
    // LoadGeoPositions does not find a half-copied place file.
    if (!QDir().mkpath(UserPlaceFolder()) || !QFile::copy(ProgramDir + source, target)) {
        QFile::remove(target);
        ShowErrorBox(kFolderNotWritable.arg(UserPlaceFolder()));
        return;
    }
    CountryCB->setVisible(false);
    LoadGeoPositions();
}

void TEinstellGeneralPage::PLZBoxChange() {
    TakeGeoPosition();
    showCoordinates();
}

// Row 0 holding the user-defined entry keeps the coordinates already in AstroData, as set in the
// astro dialog. For any other row the coordinates are read from its data line, and a line that
// cannot be read shows an error without changing them.
void TEinstellGeneralPage::TakeGeoPosition() {
    const int i = PLZBox->currentIndex();
    if (i < 0) return;
    const QString item = PLZBox->itemData(i).toString();
    if (i == 0 && item == kUserDefinedPlace) return;
    const auto coords = PlaceCoordinates(item);
    if (!coords) {
        ShowErrorBox(QStringLiteral("Error reading GEO-Data line ") + item);
        return;
    }
    AstroData.GeoLangDeg = coords->first;
    AstroData.GeoBreitDeg = coords->second;
}

// Stores the place name of the shown text, not of the data line. It does nothing when no row is
// selected.
void TEinstellGeneralPage::PLZBoxExit() {
    if (PLZBox->currentIndex() < 0) return;
    AstroData.PLZ = PlaceNameOf(PLZBox->currentText());
}

// When the dialog changed the coordinates, the place becomes user-defined, and the list is rebuilt
// so that entry sits at row 0 and is selected. The coordinates are shown afterward either way.
void TEinstellGeneralPage::AstroBtnClick() {
    TAstro1F dialog(&Owner);
    dialog.CoordinatesChanged = false;
    dialog.exec();
    if (dialog.CoordinatesChanged) {
        AstroData.PLZ = kUserDefinedPlace;
        LoadGeoPositions();
        PLZBox->setCurrentIndex(0);
    }
    showCoordinates();
}

// E-mail page -------------------------------------------------------------------------------------

TEinstellMailPage::TEinstellMailPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Email"));
    ScheduleCB = checkBox(this, "ScheduleCB", QStringLiteral("Mails automatisch holen"),
                          QStringLiteral("Wenn diese Option aktiviert ist, werden die e-mails in "
                                         "den zu den festgelegten Zeiten automatisch abgeholt"));
    auto* days = named(new QGroupBox(QStringLiteral("Tage"), this), "TageGB");
    auto* daysLayout = new QVBoxLayout(days);
    // Builds the boxes from the table, Montag first and Sonntag last, storing each in its member
    // through the pointer to member.
    for (const auto& day : kMailDays) {
        this->*day.box = checkBox(days, day.name, QString::fromLatin1(day.caption));
        daysLayout->addWidget(this->*day.box);
    }
    auto* time = named(new QGroupBox(QStringLiteral("Uhrzeit"), this), "UhrzeitGB");
    StartZeitEdt = named(new TClockInpE(time), "StartZeitEdt");
    StartZeitEdt->setToolTip(QStringLiteral("Beginn des Zeitraums"));
    StartZeitEdt->SetText(QStringLiteral("00:00:00"));
    EndZeitEdt = named(new TClockInpE(time), "EndZeitEdt");
    EndZeitEdt->setToolTip(QStringLiteral("Ende des Zeitraums"));
    EndZeitEdt->SetText(QStringLiteral("23:59:00"));
    auto* timeLayout = new QFormLayout(time);
    timeLayout->addRow(QStringLiteral("von"), StartZeitEdt);
    timeLayout->addRow(QStringLiteral("bis"), EndZeitEdt);
    IntervallSE = named(new QSpinBox(this), "IntervallSE");
    // The interval runs from 2 to 999 minutes; setValue clamps a stored value outside that range.
    IntervallSE->setRange(2, 999);
    IntervallSE->setToolTip(
        QStringLiteral("Die mails werden im hier angegebenen Zeitintervall abgeholt"));
    MailFormBtn = button(this, "MailFormBtn", QStringLiteral("e-mail &Konfiguration"),
                         QStringLiteral("Details zur e-mail-Konfiguration (Mail-Server usw.)"));
    auto* interval =
        Stack(new QHBoxLayout, {new QLabel(QStringLiteral("Zeitintervall"), this), IntervallSE,
                                new QLabel(QStringLiteral("Minuten"), this), TPart::Room(0)});
    auto* right = Stack(new QVBoxLayout, {time, interval, TPart::Room(0), MailFormBtn});
    auto* row = Stack(new QHBoxLayout, {days, {right, 1}});
    Stack(new QVBoxLayout(this), {ScheduleCB, {row, 1}});

    // Leaving either time field runs StartZeitEdtExit, which corrects a start and end that are the
    // same.
    StartZeitEdt->installEventFilter(this);
    EndZeitEdt->installEventFilter(this);
    connect(MailFormBtn, &QPushButton::clicked, this, [] { EinstellWindows().ShowMailConfig(); });
}

void TEinstellMailPage::FillEmailPage() {
    ScheduleCB->setChecked(MailData.RCVMail);
    // Each box is ticked when its bit is set in MailData.Days.
    for (const auto& day : kMailDays) (this->*day.box)->setChecked((MailData.Days >> day.bit) & 1);
    IntervallSE->setValue(MailData.Interv);
}

void TEinstellMailPage::ShowTimes() {
    StartZeitEdt->SetText(TimeToStr(MailData.StZt));
    EndZeitEdt->SetText(TimeToStr(MailData.EndZt));
}

// The page is handed to ApplyEmailPage as it stands. days is indexed by each box's bit, so days[0]
// is Sunday. The equal-times correction runs only when both fields parse as times; t serves only
// that check.
void TEinstellMailPage::EmailExit() {
    TEmailPage page;
    page.receive = ScheduleCB->isChecked();
    for (const auto& day : kMailDays) page.days[day.bit] = (this->*day.box)->isChecked();
    page.interval = IntervallSE->value();
    page.start = StartZeitEdt->Text();
    page.end = EndZeitEdt->Text();
    ApplyEmailPage(page);
    TDateTime t = 0;
    if (!TryStrToTime(page.start.trimmed(), t) || !TryStrToTime(page.end.trimmed(), t)) return;
    StartZeitEdtExit();
}

// Acts only when start and end are the same and the start is not the empty mask. The end is moved
// forward by a fixed fraction wrapped by Frac, so the two times differ, and the user is warned.
void TEinstellMailPage::StartZeitEdtExit() {
    const QString start = StartZeitEdt->Text();
    if (start != EndZeitEdt->Text() || start == QStringLiteral("  :  :  ")) return;
    TDateTime t = 0;
    if (!TryStrToTime(start.trimmed(), t)) return;
    EndZeitEdt->SetText(TimeToStr(Frac(t + 0.999306)));
    AskUser(QStringLiteral("Ungültiger Zeitraum wurde automatisch berichtigt!"), QString(),
            BoxButtons::Ok, BoxIcon::Warning);
}

bool TEinstellMailPage::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == StartZeitEdt || watched == EndZeitEdt) && event->type() == QEvent::FocusOut)
        StartZeitEdtExit();
    return QWidget::eventFilter(watched, event);
}

// Directories page --------------------------------------------------------------------------------

TEinstellFolderPage::TEinstellFolderPage(TEinstellF& owner, QWidget* parent)
    : QWidget(parent), Owner(owner) {
    setObjectName(QStringLiteral("Verzeichnisse"));
    SysLibBMPEdt = named(new QLineEdit(this), "SysLibBMPEdt");
    SysLibBMPEdt->setToolTip(
        QStringLiteral("Hier befinden sich die Bitmaps der Objekte und der Ansichten"));
    SearchBMPBtn = button(this, "SearchBMPBtn", QStringLiteral("Durchsuchen"));
    SysLibDATEdt = named(new QLineEdit(this), "SysLibDATEdt");
    SysLibDATEdt->setToolTip(
        QStringLiteral("Die mit dem System erstellten Steuerungsprogramme werden hier abgelegt"));
    SearchDatBtn = button(this, "SearchDatBtn", QStringLiteral("Durchsuchen"));
    PaintPathLb = named(new QLabel(QStringLiteral("Zeichenprogramm :"), this), "PaintPathLb");
    PaintPathEdt = named(new QLineEdit(this), "PaintPathEdt");
    SearchPaintBtn = button(this, "SearchPaintBtn", QStringLiteral("Durchsuchen"));
    // The paint program row is hidden, yet ShowFolders and StoreDirectories still fill and store
    // it.
    for (QWidget* w : std::initializer_list<QWidget*>{PaintPathLb, PaintPathEdt, SearchPaintBtn})
        w->setVisible(false);
    // Each label sits above its edit, with the browse button beside it; row 6 takes the spare
    // height.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Verzeichnis fur Bitmaps :"), this), 0, 0);
    grid->addWidget(SysLibBMPEdt, 1, 0);
    grid->addWidget(SearchBMPBtn, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Verzeichnis fur Projekte :"), this), 2, 0);
    grid->addWidget(SysLibDATEdt, 3, 0);
    grid->addWidget(SearchDatBtn, 3, 1);
    grid->addWidget(PaintPathLb, 4, 0);
    grid->addWidget(PaintPathEdt, 5, 0);
    grid->addWidget(SearchPaintBtn, 5, 1);
    grid->setRowStretch(6, 1);
    ConnectClicks(this, {{SearchBMPBtn, &TEinstellFolderPage::SearchBMPBtnClick},
                         {SearchDatBtn, &TEinstellFolderPage::SearchDatBtnClick}});
}

// The stored folders and the paint path are shown as they are, without checks.
void TEinstellFolderPage::ShowFolders() {
    SysLibBMPEdt->setText(EinstData.DIRBMP);
    SysLibDATEdt->setText(EinstData.DIRDAT);
    PaintPathEdt->setText(EinstData.PAINTPATH);
}

// The bmp folder is stored without a check. A data folder that cannot be written is refused, and
// its edit is reset to the stored one. ApplyFolderSettings runs last, so it sees all three values.
void TEinstellFolderPage::StoreDirectories() {
    EinstData.DIRBMP = StoredFolder(SysLibBMPEdt->text());
    // Projects are saved into the data folder: one that cannot be written is refused at once
    // rather than at the next save.
    const QString data = StoredFolder(SysLibDATEdt->text());
    if (FolderWritable(data)) {
        EinstData.DIRDAT = data;
    } else {
        ShowErrorBox(kFolderNotWritable.arg(data));
        SysLibDATEdt->setText(EinstData.DIRDAT);
    }
    EinstData.PAINTPATH = PaintPathEdt->text();
    ApplyFolderSettings();
}

// Uses the ChooseDirectory hook when one is set, otherwise the Qt folder dialog, started at the
// edit's text. A cancel returns an empty string and leaves the edit unchanged. The chosen folder
// is written through StoredFolder.
void TEinstellFolderPage::chooseFolder(QLineEdit* edit) {
    QString chosen;
    if (ChooseDirectory) {
        chosen = ChooseDirectory(edit->text());
    } else {
        chosen = QFileDialog::getExistingDirectory(
            &Owner, QStringLiteral("Verzeichnis auswählen"), edit->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }
    if (!chosen.isEmpty()) edit->setText(StoredFolder(chosen));
}

void TEinstellFolderPage::SearchBMPBtnClick() {
    chooseFolder(SysLibBMPEdt);
}

void TEinstellFolderPage::SearchDatBtnClick() {
    chooseFolder(SysLibDATEdt);
}
