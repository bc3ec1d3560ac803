// The built-in picture chooser: the program's own pictures by name with a preview, or a picture
// file, handed back as a picture reference ("R" + resource, "B"/"J" + file).
#include "modules/SelPicture.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "model/Catalogue.h"
#include "model/ListHelpers.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/Pictures.h"

namespace {
// Edge in pixels of the square preview. PictBoxClick stretches a picture down only when its width
// or height exceeds this.
constexpr int kPreviewSize = 91;
}  // namespace

// The list is filled and row 0 is selected before any signal is connected, so the first preview
// comes from the direct PictBoxClick call below. SelPictRef stays empty unless one of the two
// accepting buttons sets it.
TSelPictureF::TSelPictureF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelPictureF"));
    setWindowTitle(QStringLiteral("Bild auswählen"));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    PictBox = named(new QListWidget(this), "PictBox");
    PictBox->setMinimumSize(167, 217);
    ImagePnl = named(new QFrame(this), "ImagePnl");
    ImagePnl->setFrameShape(QFrame::Panel);
    ImagePnl->setFrameShadow(QFrame::Sunken);
    Image = named(new TImage(ImagePnl), "Image");
    Image->setFixedSize(kPreviewSize, kPreviewSize);
    Image->SetCenter(true);
    Image->SetProportional(true);
    auto* pnl = new QVBoxLayout(ImagePnl);
    pnl->setContentsMargins(2, 2, 2, 2);
    pnl->addWidget(Image);

    // A column under the preview; the roles only place the buttons, each click is wired below.
    auto* buttons = new TButtonRow(
        this,
        {{QDialogButtonBox::ActionRole, QStringLiteral("Über&nehmen"), "SelBtn", &SelBtn},
         {QDialogButtonBox::ActionRole, QStringLiteral("Bild aus &Datei"), "FromFileBtn",
          &FromFileBtn},
         {QDialogButtonBox::RejectRole, QStringLiteral("&Abbrechen"), "BitBtn2", &BitBtn2}},
        Qt::Vertical);
    buttons->KeepCreationOrder();
    SelBtn->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(ImagePnl, 0, Qt::AlignHCenter);
    right->addStretch();
    right->addWidget(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(PictBox, 1);
    top->addLayout(right);

    // Each non-empty entry of BuiltinPictureList becomes one item, with field 1 as its caption and
    // field 2 as its item data. Empty entries are skipped, so a row number need not match an index
    // in the list.
    for (const QString& entry : BuiltinPictureList) {
        if (entry.isEmpty()) continue;
        auto* item = new QListWidgetItem(GetField(1, entry), PictBox);
        item->setData(Qt::UserRole, GetField(2, entry));  // the entry's TPictStr
    }
    // With an empty list no row is current, and the PictBoxClick call that follows clears the
    // preview.
    if (PictBox->count() > 0) PictBox->setCurrentRow(0);
    PictBoxClick();

    // This is connected only after the fill and the first selection, so building the list triggers
    // no extra preview loads.
    connect(PictBox, &QListWidget::currentRowChanged, this, &TSelPictureF::PictBoxClick);
    // A double click takes the clicked entry just as "Übernehmen" does, since the click has
    // already made it current.
    connect(PictBox, &QListWidget::itemDoubleClicked, this, &TSelPictureF::SelBtnClick);
    // Cancelling through BitBtn2 leaves SelPictRef as it was.
    ConnectClicks(this, {{SelBtn, &TSelPictureF::SelBtnClick},
                         {FromFileBtn, &TSelPictureF::FromFileBtnClick},
                         {BitBtn2, &QDialog::reject}});
}

// The preview loads the same "R" + resource reference that SelBtnClick hands back, so what is
// shown is what is chosen.
void TSelPictureF::PictBoxClick() {
    const QListWidgetItem* item = PictBox->currentItem();
    if (!item) {
        Image->Clear();
        return;
    }
    LoadPictureCode(QStringLiteral("R") + item->data(Qt::UserRole).toString(), Image);
    // Larger pictures shrink into the preview; smaller ones stand unscaled in its middle.
    const QImage& picture = Image->Picture();
    // For example, a 120 x 80 picture is wider than 91, so it is stretched proportionally into the
    // preview. A 64 x 64 picture keeps its size and is centred.
    Image->SetStretch(picture.width() > kPreviewSize || picture.height() > kPreviewSize);
}

// With no current item the dialog stays open and SelPictRef keeps its value. Otherwise the
// reference is "R" followed by the item's resource name.
void TSelPictureF::SelBtnClick() {
    const QListWidgetItem* item = PictBox->currentItem();
    if (!item) return;
    SelPictRef = QStringLiteral("R") + item->data(Qt::UserRole).toString();
    accept();
}

// The file chooser starts in InitDir with no preset name and returns a full-path reference.
// Cancelling it keeps this dialog open with SelPictRef unchanged.
void TSelPictureF::FromFileBtnClick() {
    const std::optional<QString> ref =
        ChoosePictureRef(QString(), PictureFileNaming::FullPath, InitDir);
    if (!ref) return;
    SelPictRef = *ref;
    accept();
}
