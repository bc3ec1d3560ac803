// TGetBitmapF: "Objektdarstellung auswählen", the chooser of an object's representation: a
// built-in picture symbol, a user copy of one, a user type's pictures or the object's own. It
// shows each state's picture, lets the user replace it by a file, copy a representation under a
// new name and delete user copies.
#pragma once

#include <QDialog>
#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

struct TStrObj;
struct TZustInfoRec;
class QLabel;
class QListWidget;
class QPushButton;
class TImage;

// Whether `LoadTypeList` (code, mask) lists a built-in symbol row.
bool SymbolRowListed(const TZustInfoRec& row, int code, uint32_t mask);
// The list entry text of a built-in symbol row: "S;" display name ";" type name ";" pictures
// ";OZ:" n.
QString SymbolEntryText(const TZustInfoRec& row);
// The states of a built-in base type descriptor ("Rolllade;20/3;1:oben>..."): two for the codes
// 1 and 2, the count for code 20, else none.
QStringList BaseTypeStates(const QString& descriptor);

class TGetBitmapF : public QDialog {
    Q_OBJECT
public:
    explicit TGetBitmapF(QWidget* parent = nullptr);
    ~TGetBitmapF() override;

    QString ResultEntry;  // in: "O;" name ";" picture info, or empty; out: the chosen entry's text
    uint32_t AllGroups = 0;
    int16_t ListCode = 0;

    QListWidget* TypPictLB;
    TImage* Image;
    QListWidget* ZustLB;
    QPushButton* ChgBMP;
    QPushButton* MoreBmpsBtn;
    QPushButton* NewTypViewBtn;
    QPushButton* DelTypViewBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void LoadTypeList(int code, uint32_t mask);
    void ClearTypeList();
    // False when a file picture cannot be shown (the message has been given).
    bool ShowPicture(const QString& ref);
    // The text of the entry at `row` (its own copy, or the user copy it stands for).
    QString EntryText(int row) const;

    void TypPictLBClick();
    void ZustLBClick();
    void ChgBMPClick();
    void OKBtnClick();
    void NewTypViewBtnClick();
    void MoreBmpsBtnClick();
    void DelTypViewBtnClick();
    void FormShow();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // FormClose

private:
    std::shared_ptr<TStrObj> entryObj(int row) const;
    void addEntry(const QString& caption, std::shared_ptr<TStrObj> obj);
    // The entries' definitions by row: a user copy shares its own with PictureDefList.
    std::vector<std::shared_ptr<TStrObj>> entries_;
    bool shownOnce_ = false;
};
