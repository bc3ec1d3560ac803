// TMakroSelectFileF: the file statement dialog (play an audio file, start a program), and the
// building and reading of those statements without a window.
#include "editing/MakroSelectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/StatementText.h"
#include "model/Paths.h"
#include "model/ProgramStart.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

QString FileStatementKeyword(int mode) {
    return LoadStr(mode == 2 ? 65188 : 65185);
}

QString BuildFileStatement(int mode, const QString& path) {
    if (!IsQuotableText(path)) return {};
    // A program is started by exactly its path: where a blank, a comma or a backslash would be
    // read as more than a path, the start text quotes it.
    const QString text = mode == 2 ? ProgramStartText(path) : path;
    return FileStatementKeyword(mode) + QStringLiteral(" (") + MacroLiteral(text) + u')';
}

QString FilePathOf(int mode, const QString& statement) {
    const QString head = FileStatementKeyword(mode) + QStringLiteral(" (\"");
    if (!statement.startsWith(head) || !statement.endsWith(QStringLiteral("\")"))) return {};
    const QString text =
        MacroLiteralText(statement.mid(head.size(), statement.size() - head.size() - 2));
    return mode == 2 ? ProgramStartPath(text) : text;
}

QString FileStartFolder(int mode) {
    if (mode != 2) return DataDir;
    for (const char* folder : {"/usr/local/bin", "/usr/bin"})
        if (QFileInfo(QString::fromLatin1(folder)).isDir()) return QString::fromLatin1(folder);
    return QStringLiteral("/");
}

TMakroSelectFileF::TMakroSelectFileF(QWidget* owner) : TStatementDialog(owner) {
    setObjectName(QStringLiteral("MakroSelectFileF"));
    Text1Lb = named(new QLabel(this), "Text1Lb");
    DatNam = named(new QLineEdit(this), "DatNam");
    DatNam->setToolTip(QStringLiteral("Verzeichnis und Name der abzuspíelenden WAV-Datei"));
    DatNam->setMinimumWidth(380);
    SearchBtn = named(new QPushButton(QStringLiteral("&Durchsuchen"), this), "SearchBtn");
    SearchBtn->setToolTip(QStringLiteral("Datei suchen"));
    auto* buttons = okCancelRow();

    auto* path = Stack(new QHBoxLayout, {{DatNam, 1}, SearchBtn});
    Stack(new QVBoxLayout(this), {Text1Lb, path, buttons});

    ConnectClicks(this, {{SearchBtn, &TMakroSelectFileF::SearchBtnClick},
                         {OKBtn, &TMakroSelectFileF::OKBtnClick},
                         {CancelBtn, &QDialog::reject}});
}

void TMakroSelectFileF::Setup(uint8_t mode, const QString& oldStatement) {
    Mode = mode == 2 ? 2 : 1;
    const bool program = Mode == 2;
    setWindowTitle(program ? QStringLiteral("Programm starten")
                           : QStringLiteral("Audio-Datei abspielen"));
    Text1Lb->setText(
        program
            ? QStringLiteral("Geben Sie Pfad und Namen des Programms an, das gestartet werden soll")
            : QStringLiteral("Geben Sie Pfad und Namen der abzuspielenden Audio-Datei ein."));
    // Extensions in any letter case: Linux file names keep theirs.
    Filter = program ? QStringLiteral("Programm (*)")
                     : QStringLiteral("Audio-File (*.WAV *.wav *.MP3 *.mp3 *.Wav *.Mp3)");
    StartFolder = FileStartFolder(Mode);
    OldStatement = oldStatement;
    ShownPath = oldStatement.isEmpty() ? QString() : FilePathOf(Mode, oldStatement);
    DatNam->setText(ShownPath);
}

void TMakroSelectFileF::SearchBtnClick() {
    TFileRequest request;
    request.folder =
        DatNam->text().isEmpty() ? StartFolder : QFileInfo(DatNam->text()).absolutePath();
    request.filter = Filter;
    const QString chosen = ChooseFile(request);
    if (!chosen.isEmpty()) DatNam->setText(QDir::toNativeSeparators(chosen));
}

void TMakroSelectFileF::OKBtnClick() {
    Statement.clear();
    const QString path = DatNam->text();
    // A statement typed by hand (a program with its arguments, blanks around its quotes) shows
    // only in part as a path: confirmed without a change, it keeps its meaning.
    const bool unchanged = !OldStatement.isEmpty() && path == ShownPath;
    if (!unchanged && !IsQuotableText(path)) {
        ShowErrorBox(kBadCharacter);
        DatNam->setFocus();
        return;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (AskUser(QStringLiteral(
                        "Die Datei existiert nicht, soll die Anweisung trotzdem erstellt werden?"),
                    QString(), BoxButtons::YesNo, BoxIcon::Warning) != IdYes) {
            accept();
            return;
        }
    }
    Statement = unchanged ? OldStatement : BuildFileStatement(Mode, path);
    accept();
}
