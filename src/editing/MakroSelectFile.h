// The file statement dialog: a path in, the play or program-start statement out, and an old
// statement of the mode back into the path field.
#pragma once

#include <QString>

#include "editing/StatementDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The keyword of a mode: 1 "Wave-Datei abspielen", 2 "Starte Windows-Programm".
QString FileStatementKeyword(int mode);
// keyword + " (" + '"' + path + '"' + ")"; empty for a path that cannot stand between double
// quotes (`IsQuotableText`). A program path that the plain start text would cut or misread (a
// blank, a comma first, a backslash) is written quoted (`ProgramStartText`), so that the run
// starts exactly it or nothing.
QString BuildFileStatement(int mode, const QString& path);
// The path between the quotes of a statement of the mode (a quoted program path unquoted, an
// older ",folder,file" joined back); empty for another statement.
QString FilePathOf(int mode, const QString& statement);
// Where the file dialog of a mode opens when the path field is empty: mode 1 the data folder,
// mode 2 the first program folder present.
QString FileStartFolder(int mode);

class TMakroSelectFileF : public TStatementDialog {
    Q_OBJECT
public:
    explicit TMakroSelectFileF(QWidget* owner = nullptr);

    uint8_t Mode = 1;
    QString StartFolder;

    QLabel* Text1Lb;
    QLineEdit* DatNam;
    QPushButton* SearchBtn;

    void Setup(uint8_t mode, const QString& oldStatement);
    void SearchBtnClick();
    void OKBtnClick();

private:
    QString Filter;
    // The statement opened and the path shown for it: confirmed unchanged, it stays as it was.
    QString OldStatement;
    QString ShownPath;
};
