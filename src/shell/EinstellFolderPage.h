// TEinstellFolderPage: the settings window's page "Verzeichnisse" with the folders of the
// pictures and of the projects.
#pragma once

#include <QString>
#include <functional>

#include "shell/EinstellPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Verzeichnisse": the folders of the pictures and of the projects.
class TEinstellFolderPage : public TEinstellPage {
    Q_OBJECT
public:
    explicit TEinstellFolderPage(QWidget* parent);

    QLineEdit* SysLibBMPEdt;
    QPushButton* SearchBMPBtn;
    QLineEdit* SysLibDATEdt;
    QPushButton* SearchDatBtn;
    QLabel* PaintPathLb;
    QLineEdit* PaintPathEdt;
    QPushButton* SearchPaintBtn;

    // The directory selection's answer; tests answer it.
    std::function<QString(const QString& start)> ChooseDirectory;

    // The folders as the settings hold them, and back.
    void ShowFolders();
    void StoreDirectories();
    void ShowSettings() override { ShowFolders(); }
    void StorePage() override { StoreDirectories(); }
    void SearchBMPBtnClick();
    void SearchDatBtnClick();

private:
    void chooseFolder(QLineEdit* edit);
};
