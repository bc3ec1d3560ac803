// The menu macro editor: an object's macro, or one generated section of a sensor's macro, built
// statement by statement from menus and statement dialogs. One instance lives for the whole run;
// windows open it through its door (editing/MenuMacroDoor.h), which sets it up from a start record
// (`LoadStatements`), shows it and reads back how it ended (`Outcome`). `DeleteMarkedLines` after
// `LoadStatements` removes a section without showing the form.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "editing/MenuMacroDoor.h"
#include "model/Items.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QWidget;
class TFloatInp;
class TMailServices;

// The block lines of the statement list, recognised after their leading blanks.
bool IsBlockStart(const QString& entry);  // "wenn " opens a block
bool IsBlockEnd(const QString& entry);    // "wenn-Block-Ende" closes the innermost one
bool IsElseLine(const QString& entry);    // "sonst"
// The other end of the block that starts or ends at entry `at`: the matching end after a start,
// the matching start before an end; -1 where there is none or `at` is neither.
int BlockPartner(const QStringList& entries, int at);
// The entries with their indentation recomputed: 2 blanks per open block; an else line stands
// at the depth of its "wenn " line.
QStringList ReindentEntries(const QStringList& entries);
// +1 per block start, -1 per block end: a selection that is not 0 splits a block.
int BlockBalance(const QStringList& entries);
// The depth of a line placed at `at`: the blocks opened before it and not yet closed.
int BlockDepthAt(const QStringList& entries, int at);
// The first entry (as indented) whose program line, "-&" and the entry, is longer than a macro
// line may be, or -1; and the refusal for such an entry, shown as line `lineNo`, with the room
// its statement has at its indentation.
int FirstOverlongEntry(const QStringList& entries);
QString OverlongEntryText(const QString& entry, int lineNo);
// A range bound as written into a section: "." becomes ",", a bound without "," gets ",0";
// nothing when that is longer than 8 characters or no number.
std::optional<QString> NormalizeBound(const QString& bound);
// The header line of a section: "-&%SB;" + kind, or "-&%SA;VW:" + from + ";BW:" + to.
QString SectionHeadOf(int editMode, const QString& kind, const QString& from, const QString& to);
// The program lines of a section: header, generated condition, "-&" + every entry, the closing
// "-#ENDEWENN" and the end marker "-&%E".
QStringList SectionLines(const QString& codeName, int editMode, const QString& kind,
                         const QString& from, const QString& to, const QStringList& entries);
// The first section with that header that its end marker closes: the index of its header and
// end marker lines (-1 when none) and its statement entries.
struct TFoundSection {
    int head = -1;
    int end = -1;
    QStringList entries;
};
TFoundSection FindSection(const QStringList& pgm, const QString& head);

class TEditMakroF : public QDialog {
    Q_OBJECT
public:
    explicit TEditMakroF(QWidget* parent = nullptr);

    QString SectionHead;
    bool Confirmed = false;
    int16_t NameLabelWidth = 0;
    QStringList KeptLines;
    // The dial-up service whose connection names the dial-up statement offers (not owned; null:
    // the engine's default service, which knows none). The program gives its mail service.
    TMailServices* Mail = nullptr;

    QWidget* HeadPnl;
    QLabel* MakroNamLb;
    QLabel* TxtBisLb;
    TFloatInp* Wert1Edt;
    TFloatInp* Wert2Edt;
    QListWidget* AnwBox;
    QWidget* AktionPnl;
    QPushButton* ObjOptionBtn;
    QComboBox* ObjektCB;
    QComboBox* AnwCB;
    QPushButton* ifBtn;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    QPushButton* InsertAnw;
    QPushButton* EditBtn;
    QPushButton* DelBtn;
    QWidget* OptionPnl;
    QCheckBox* DefineAsButton;
    QLineEdit* ObjBez;
    QPushButton* OKPnlBtn;
    QLineEdit* NewAnwEdt;
    QCheckBox* NoManChangeCB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    QStatusBar* StatusBar;

    // Takes the object, the mode and the section from `start`, then fills the object list, the
    // head and the statement list, and marks a section.
    void LoadStatements(const TMenuMacroStart& start);
    // The mode and the bounds as the last edit left them.
    TMenuMacroEnd Outcome() const;
    void DeleteMarkedLines();
    void Reindent();
    void SelectCurrentOnly();
    void UpdateSelection();
    void InsertEmptyLine();
    void PutStatement(const QString& statement);
    int CheckBlockRange(int a, int b) const;

    void ObjektCBClick();
    void AnwCBClick();
    void ifBtnClick();
    void EditBtnClick();
    void InsertAnwClick();
    void NewAnwEdtExit();
    void DelBtnClick();
    void MoveDownBtnClick();
    void MoveUpBtnClick();
    void ObjOptionBtnClick();
    void DefineAsButtonClick();
    void OKPnlBtnClick();
    void OKBtnClick();

    // The statement list's entries, in order.
    QStringList Entries() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    PPSObj EditObj;
    int16_t EditMode = kMenuMacroWhole;
    QString RangeFrom;
    QString RangeTo;
    QString SectionKind;

    int current() const;
    void setCurrent(int index);
    QList<int> selectedRows() const;
    void selectRow(int index, bool on = true);
    QString entry(int index) const;
    void setEntry(int index, const QString& text);
    void insertEntry(int index, const QString& text);
    void placeInPlaceEdit();
    // Where `PutStatement` puts a new statement, and the room a statement has at an index.
    int newStatementIndex() const;
    int roomAt(int index) const;
    // True, after the refusal and with the entry selected, when an entry is longer than its line
    // may be.
    bool refuseOverlongEntry();
    bool refusingEdit_ = false;  // the in-place edit's refusal box is up
    bool changeInDialog(const QString& text, int room, QString& result);
    // Moves the selected statements one line down (`step` 1) or up (-1), as far as the blocks
    // let them.
    void moveSelected(int step);
};
