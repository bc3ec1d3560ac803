// TSelectObjF: the view editor's object list, a small tool window offering the objects not yet
// placed on the edited view; an entry reaches the view by dragging it onto the editor or with
// "Übertragen".
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

class TSelectObjF : public QDialog {
    Q_OBJECT
public:
    explicit TSelectObjF(QWidget* parent = nullptr);

    // The receiver of the place request (its slot PlaceObjectMsg(int)) and the edited view.
    QPointer<QObject> OwnerHandle;
    QString ListViewName;

    QListWidget* LayObjLB;
    QPushButton* CloseBtn;
    QPushButton* SelectBtn;
    QLabel* Panel1;

    void FillObjectList();
    void SelectBtnClick();
    void LayObjLBClick();
    void FormActivate();
    // The position in `ObjectList` of the object an entry carries.
    static int ObjectIndexOf(const class QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};
