// The settings window's directories page: the picture and project folders as typed, stored with
// the data folder checked for writing.
#include "shell/EinstellFolderPage.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/FormParts.h"
#include "view/Named.h"

using EinstellParts::button;

// Each browse button goes through chooseFolder with its own edit. The paint-program row is created
// and placed in the grid like the other two, but it starts hidden.
TEinstellFolderPage::TEinstellFolderPage(QWidget* parent) : TEinstellPage(parent) {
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
    // The hidden paint-program row keeps rows 4 and 5 of the grid. ShowFolders and
    // StoreDirectories still load and store its edit.
    for (QWidget* w : std::initializer_list<QWidget*>{PaintPathLb, PaintPathEdt, SearchPaintBtn})
        w->setVisible(false);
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
    // Row 6 takes all spare height, so the folder rows stay packed at the top of the page.
    grid->setRowStretch(6, 1);
    ConnectClicks(this, {{SearchBMPBtn, &TEinstellFolderPage::SearchBMPBtnClick},
                         {SearchDatBtn, &TEinstellFolderPage::SearchDatBtnClick}});
}

// Loads all three edits from EinstData as they stand now; the window reaches this through
// ShowSettings.
void TEinstellFolderPage::ShowFolders() {
    SysLibBMPEdt->setText(EinstData.DIRBMP);
    SysLibDATEdt->setText(EinstData.DIRDAT);
    PaintPathEdt->setText(EinstData.PAINTPATH);
}

// Runs through StorePage. The picture folder and the paint path are taken as typed, and only the
// data folder is checked. ApplyFolderSettings runs last, after every field holds its final value,
// so a refused data folder reaches it as the old one.
void TEinstellFolderPage::StoreDirectories() {
    EinstData.DIRBMP = StoredFolder(SysLibBMPEdt->text());
    // Projects are saved into the data folder: one that cannot be written is refused at once
    // rather than at the next save.
    const QString data = StoredFolder(SysLibDATEdt->text());
    if (FolderWritable(data)) {
        EinstData.DIRDAT = data;
    } else {
        ShowErrorBox(kFolderNotWritable.arg(data));
        // The edit goes back to the stored folder, so the page shows the folder that is actually
        // in effect.
        SysLibDATEdt->setText(EinstData.DIRDAT);
    }
    EinstData.PAINTPATH = PaintPathEdt->text();
    ApplyFolderSettings();
}

// When the ChooseDirectory hook is set, it replaces the dialog. An empty answer (cancel) leaves
// the edit untouched, and a chosen folder passes through StoredFolder just like typed text.
void TEinstellFolderPage::chooseFolder(QLineEdit* edit) {
    QString chosen;
    if (ChooseDirectory) {
        chosen = ChooseDirectory(edit->text());
    } else {
        // The dialog opens at the folder currently in the edit.
        chosen = QFileDialog::getExistingDirectory(
            window(), QStringLiteral("Verzeichnis auswählen"), edit->text(),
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
