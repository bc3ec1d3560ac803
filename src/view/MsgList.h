// TMsgListF: the window "Meldungen" with the system messages, the battery warnings and the
// devices not heard of for too long; the lines of the last two come from engine/MsgList.
#pragma once

#include <QDialog>
#include <QStringList>

#include "engine/MsgList.h"
#include "view/ViewGlobals.h"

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
