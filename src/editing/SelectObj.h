// TSelectObjF: the view editor's object list, a small tool window offering the objects not yet
// placed on the edited view; an entry reaches the view by dragging it onto the editor or with
// "Übertragen".
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include "model/ProjectEdits.h"

class QLabel;
class QListWidget;
class QPushButton;

// While shown, the list follows the project through the edit port: an object placed or taken
// off the view, renamed, deleted or made unused elsewhere shows at once.
class TSelectObjF : public QDialog, public TProjectObserver {
    Q_OBJECT
public:
    explicit TSelectObjF(QWidget* parent = nullptr);
    ~TSelectObjF() override;

    // The list is offered to `owner` for the view `viewName`; shown, it is refilled for them.
    void OfferFor(QObject* owner, const QString& viewName);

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
    void ProjectEdited(TProjectEdit edit, const QString& name) override;
    // The objects the list offers now: their places in `ObjectList` and names, in list order.
    std::vector<std::pair<int, QString>> offeredObjects() const;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};
