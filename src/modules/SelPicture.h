// TSelPictureF: "Bild auswählen", the chooser of one picture for a key of an infrared device:
// one of the program's built-in pictures, or a picture file. The result is a picture reference.
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
class QFrame;
class TImage;

class TSelPictureF : public QDialog {
    Q_OBJECT
public:
    explicit TSelPictureF(QWidget* parent = nullptr);  // FormCreate

    QString InitDir;     // where the file dialog starts (the caller sets the picture folder)
    QString SelPictRef;  // the chosen reference, empty when nothing was chosen

    QListWidget* PictBox;  // caption per entry, the resource name (TPictStr) as item data
    QFrame* ImagePnl;
    TImage* Image;
    QPushButton* SelBtn;
    QPushButton* FromFileBtn;
    QPushButton* BitBtn2;

    void PictBoxClick();
    void SelBtnClick();
    void FromFileBtnClick();
};
