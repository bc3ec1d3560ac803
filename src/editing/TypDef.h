// TTypDefF: "Typendefinition", where the user defines object types of their own: a name with an
// ordered list of states, each state with an optional default picture. Built-in types are shown
// but cannot be changed.
#pragma once

#include <QDialog>
#include <memory>

struct TStrObj;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TExtListBox;
class TImage;

// The picture string with the entries of states `a` and `b` (numbered from 1) exchanged: only
// whole keys change, so state 1 never touches states 11 or 21.
QString SwapPictureKeys(const QString& pictures, int a, int b);
// The state string of a type: its name, then ";" n "Z:" state for each state in order.
QString StateString(const QString& typeName, const QStringList& states);
// True when a new type may not take the name: a type of TypDefList or of the dialog's own list
// has it, or the program uses it itself ("Zahl", "Makro" ...), letter case ignored.
bool TypeNameReserved(const QString& name, const QStringList& listed);

class TTypDefF : public QDialog {
    Q_OBJECT
public:
    explicit TTypDefF(QWidget* parent = nullptr);  // FormCreate
    ~TTypDefF() override;

    QListWidget* TypBox;
    QPushButton* NeuTypBtn;
    QPushButton* DelTypBtn;
    TExtListBox* TypZustLB;
    QWidget* ZustPnl;
    QPushButton* NeuZustBtn;
    QPushButton* DltZustBtn;
    QToolButton* ZustUpBtn;
    QToolButton* ZustDownBtn;
    QPushButton* ZustBitBtn;
    QPushButton* ZustBitDelBtn;
    TImage* TypIm;
    QLabel* BitmapFileLb;
    QPushButton* OKBtn;

    void TypBoxClick();
    void TypZustLBClick();
    void StoreStateString();
    void NeuTypBtnClick();
    void DelTypBtnClick();
    void NeuZustBtnClick();
    void DltZustBtnClick();
    void ZustUpBtnClick();
    void ZustDownBtnClick();
    void ZustBitBtnClick();
    void ZustBitDelBtnClick();
    // Hands the user types back to TypDefList (closing in any way ends here).
    void FormClose();

protected:
    void done(int result) override;

private:
    std::shared_ptr<TStrObj> selectedType() const;
    QString selectedTypeName() const;
    bool selectedIsUserType() const;
    void moveState(int from, int to);
    void clearPicture();
    bool handedBack_ = false;
};

// Opens the dialog modally (the settings window's "&Typdefinition").
void TypeDefinitionModal(QWidget* owner);
