// The handlers of the statements that the interpreter hands on (the `Exec::Handler` rows of the
// statement table), and the pure parts of their work that tests reach without a run.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "engine/IntRunEngine.h"

// Every handler in its statement code's slot; the interpreter starts with this table.
std::array<TStatementHandler, 256> StatementHandlerTable();

// The statements the macro machine hands on, run by the handler in their slot with the run they
// work on; a statement without a handler is logged once.
class TRunStatements final : public TStatementPort {
public:
    explicit TRunStatements(TIntRun& run) : run_(run) {}
    void RunStatement(uint8_t code, TMacroExec& exec) override;

private:
    TIntRun& run_;
};

// A STARTWIN command split into what is started: the program, its arguments and its folder.
// "program parameters": the program is the longest part before a blank (or the whole text) that
// is an existing file by its absolute path, so that a path with blanks stays one program; when
// none exists, the text up to the first blank. The folder comes from the program's path;
// parameters are split like a command line (quotes group), never given to a shell.
// ",folder,file,params": the three parts, each trimmed. Windows paths ("\", a drive letter) read as
// ours.
struct TProgramStart {
    QString Program;
    QStringList Arguments;
    QString Folder;
};
TProgramStart SplitStartCommand(const QString& text);

// The file SCHREIBEDATEI writes: a bare name lies in the data folder, a relative path below it,
// an absolute path where it says. Empty (refused) for a name with a ".." part or no name.
QString MacroFilePath(const QString& name);

// A PHP value as the script source carries it in double quotes: "\", """ and "$" escaped, so
// that no value becomes code.
QString PhpQuoted(const QString& value);
// A script's output shown as one line: "<br>" and "<p>" become CR LF, every other tag goes.
QString StripHtml(const QString& text);
