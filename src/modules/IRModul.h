// TIRModulF: "Infrarot-Objekt", the dialog of an infrared device module: the object's names and
// notes, its keys (text, infrared code, picture) in a grid, the transceivers assigned to the
// device, and the learning of a key's code from a transceiver through the infrared learning.
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "model/Items.h"
#include "modules/ModuleDialog.h"

class QListWidget;
class QTableWidget;
class TIRCodeLearning;

constexpr int32_t kIRModuleType = 30001;

// One key of an infrared device: its text, its code and its picture reference.
struct TStateObj {
    QString Text;
    QString Code;
    QString Picture;
    bool operator==(const TStateObj&) const = default;
};

// The keys of an object: "nZ:" texts of `OTypInfo` from 1 up to the first empty one, the code of
// "nV:" without its first character, the picture of "nB:" in `OZustInfo`.
QList<TStateObj> IRKeysOf(const QString& typeInfo, const QString& stateInfo);
// `OTypInfo` and `OZustInfo` of keys under a type name: typ ";" then per key n "nZ:" text ";"
// "nV:S" code ";" (resp. "nB:" picture ";"). Keys without a text are left out, so the ones after
// them are still read back.
QString IRKeysTypeInfo(const QString& typ, const QList<TStateObj>& keys);
QString IRKeysStateInfo(const QString& typ, const QList<TStateObj>& keys);

class TIRModulF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TIRModulF(QWidget* parent = nullptr);  // FormCreate
    ~TIRModulF() override;

    int16_t LastCol = 0;
    int16_t LastRow = 1;

    QFrame* NotizPnl;
    QTableWidget* SteGrid;
    QPushButton* UpBtn;
    QPushButton* DownBtn;
    QPushButton* NewStateBtn;
    QPushButton* DelStateBtn;
    QPushButton* IconBtn;
    QPushButton* RcvCodeBtn;
    QCheckBox* SendCB;
    QCheckBox* RcvCB;
    TRadioGroup* PnlSelect;
    QListWidget* UsedIRBox;
    QPushButton* NewIRComBtn;
    QPushButton* DeIRComBtn;
    QFrame* InterfPnl;
    QListWidget* DevBox;
    QPushButton* AddInterfBtn;
    QPushButton* CloseInterfPnlBtn;
    QPushButton* MakroBtn;

    void SetupForType(bool readOnly, int16_t typeCode);
    void LoadData() override;
    // The object's name.
    bool CheckData() override;
    // The object, its device and keys, and the module named after the object.
    bool StoreData() override;
    bool CheckObjectName() override;
    // The keys as the grid shows them, rows in order.
    QList<TStateObj> GridKeys() const;

    void FormShow();
    void IconBtnClick();
    void MakroBtnClick();
    void NewStateBtnClick();
    void DelStateBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void SteGridClick();
    void NewIRComBtnClick();
    void AddInterfBtnClick();
    void CloseInterfPnlBtnClick();
    void DeIRComBtnClick();
    void RcvCodeBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // FormClose

private:
    void setRow(int row, const TStateObj& key);
    TStateObj rowKey(int row) const;
    void showRowPicture(int row);
    void cellEdited(int row, int column);
    bool filling_ = false;
    // The learning of key codes; the link's server it started ends with the dialog.
    std::unique_ptr<TIRCodeLearning> learning_;
};
