// TMsgListF: the window "Meldungen" with the system messages, the battery warnings and the
// devices not heard of for too long.
#pragma once

#include <QDialog>
#include <QStringList>

#include "model/DateTime.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TMsgListF : public QDialog {
    Q_OBJECT
public:
    explicit TMsgListF(QWidget* parent = nullptr);

    void FillList();

    // Handlers.
    void FormCreate();
    void MsgAuswCBChange();
    void DelBtnClick();
    void OKBtnClick();
    void ListBox1Click(QListWidgetItem* item);

    QListWidget* ListBox1;
    QPushButton* OKBtn;
    QComboBox* MsgAuswCB;
    QPushButton* DelBtn;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
};

// The lists' contents, computed without a window.
// " Batterie-Warnung von " + module name for each warned device, each line once.
QStringList BatteryWarningLines();
// Module name + ", letzte Meldung " + ": " + last contact, for each device reported as timed
// out whose last contact lies more than 62 whole minutes before `now`.
QStringList TimeoutLines(TDateTime now);

extern TMsgListF* MsgListF;

// The two message windows exist for the whole program run; the shell makes them at start.
void CreateMessageForms();
void FreeMessageForms();
