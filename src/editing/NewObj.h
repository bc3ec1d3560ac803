// TNewObjF: "Neues Objekt anlegen", where the user creates one object that belongs to no device:
// a number, a text, a button, a macro or an object of a defined type.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class TExtInpEdt;
class TPSObj;

// The kind `OArt` an object of the chosen type gets: "Z", "S", "B", " " for "Makro", else "U".
char NewObjectKind(const QString& typeName);
// The width of a new object's first placement: the code name's text width at size 10 + 65.
int NewObjectPlacementWidth(const QString& codeName, const QFont& font);

class TNewObjF : public QDialog {
    Q_OBJECT
public:
    explicit TNewObjF(QWidget* parent = nullptr);  // FormCreate

    TExtInpEdt* ObjNam;
    QLineEdit* ObjBez;
    QListWidget* ObjTypBox;
    QLabel* LbHinwBez;
    QPushButton* OkBtn;
    QPushButton* BitBtn1;
    // Tells why a typed character is missing from the name.
    QStatusBar* StatusBar;

    // The code name of the object made by the last OK; empty until then.
    QString CreatedName;

    void FormActivate();
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setFields(TPSObj& obj, const QString& typedName, const QString& typeName);
};

// Opens the dialog modally; the code name of the object created, or empty.
QString NewObjectModal(QWidget* owner);
