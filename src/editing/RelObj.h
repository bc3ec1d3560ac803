// TRelObjF: the list of macro lines that name one object. Callers use it to show where an object
// is used, and before a delete to refuse it while references exist.
//
// Calling protocol (the module selection, the settings window, the view editor):
//   TRelObjF refs(owner);            // a parent widget
//   refs.ObjectName = name;          // the object's code name
//   refs.ScanReferences();
//   if (refs.RefCount > 0) {         // the object is referenced
//       refs.setWindowTitle(caption);  // optional
//       refs.exec();
//       // RefCount < 0 now: the user double-clicked the heading, i.e. insists on deleting.
//   }
// A double click on a listed line opens that macro in the object editor at the line (through
// OpenObjectEditor, which the user's rights may refuse) and scans again afterwards.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <cstdint>

#include "model/Items.h"

class QLabel;
class QListWidget;
class QPushButton;

class TRelObjF : public QDialog {
    Q_OBJECT
public:
    explicit TRelObjF(QWidget* parent = nullptr);

    QString ObjectName;
    int16_t RefCount = 0;
    QStringList HitPositions;  // per listed line: the position in the macro, "-1" for a menu line

    QLabel* HeadLab;
    QListWidget* RelObjLB;
    QLabel* Label1;
    QPushButton* BitBtn1;

    void ScanReferences();
    // The object whose macro holds listed line `row`.
    PPSObj ObjectOfRow(int row) const;

    void RelObjLBDblClick();
    void HeadLabDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<PPSObj> rowObjects_;
};
