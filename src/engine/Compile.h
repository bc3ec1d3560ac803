// The macro compiler: `TMacroCompiler` turns every object's program lines into code, symbols,
// line-table rows, the trigger order and the run tables. The small window that shows its progress
// at run start is the view's `TCompileF`.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "engine/Bytecode.h"
#include "engine/EngineGlobals.h"
#include "engine/Symbols.h"
#include "engine/Tokens.h"
#include "model/Items.h"

// The compiler itself, free of widgets. One instance serves one compilation.
class TMacroCompiler {
public:
    // Error record: code (negative on error), position, object (`ObjIndex`) and line.
    int ErrorCode = 0;
    int16_t ErrorPos = 0;
    int16_t ErrorLine = 0;
    int ErrorObject = 0;

    TLabelTable LabelTable;
    // Receives the texts the compiler form shows in `AktObjLb`.
    std::function<void(const QString&)> OnProgress;

    // Compiles the whole project (mode 1 is the only mode) and builds the run tables. A general
    // failure shows "Allgemeiner Fehler - 911" and leaves the code -911.
    void CompileMacros(int mode = 1);

    // One statement line of the current object into its token string (in place). Mode 1 makes
    // missing constants, mode 2 requires them. 0 emit, 1 no code (a label), or -10/-11/-12.
    int TranslateStatement(int mode, int lineIndex, int& errorPos, QByteArray& text);
    // Appends the code of a token string to the current object's `Code`.
    bool EmitCode(const QByteArray& tokens, int mode);
    // Declares a symbol of the current object and returns its index (-1 when nothing is
    // declared, for "*INIT" and "*END" as state variables).
    int DeclareSymbol(int objIndex, const QString& name, uint8_t changeMode, const QString& initial,
                      const QString& typeName);
    // The statement text of the PHP block gathered last: "SCRIPT;1;" first ";" last ";".
    QByteArray CollectPhpScript();

    void BuildObjectTimers(const PPSObj& obj);
    void BuildPresenceTable();
    void BuildTimeCallTable();

    // Makes an object current without compiling (the set-up the passes do per object); tests
    // translate single lines with it. `IndexObjects` rebuilds the name index of `ObjectList`.
    void SetCurrentObject(TPSObj* obj, int index);
    void IndexObjects();
    // The lines of a PHP block collected so far (tests feed `CollectPhpScript` through it).
    QList<QByteArray> PhpLines;

private:
    struct GeneralError {};

    void Fail(int code, int pos, int line);
    [[noreturn]] void General();
    void DeclareObject(int index);
    void DeclareSysVars(TPSObj& obj, int index);
    void DeclareVarDefs(TPSObj& obj, int index);
    void PassOne(int index);
    bool ObjectPass(int pass, int index);
    int TranslateCached(int pass, int index, int line, const QByteArray& text, QByteArray& out,
                        int& errorPos);
    // Advances the write position by the size of the code of a token string, as the second
    // pass needs to find the errors of a too long object before the third writes anything.
    bool MeasureCode(const QByteArray& tokens);
    void BuildTriggerOrder();
    int ResolveNames(QByteArray& s, int& errorPos);
    int ResolveNumbers(int mode, QByteArray& s, int& errorPos);
    int ObjectIndexOf(QByteArrayView name) const;
    int StateIndexOf(const QString& typeName, const QString& state);

    TPSObj* cur_ = nullptr;
    int curIndex_ = -1;
    QByteArray curName_;  // code name, upper case, Windows-1252
    int writePos_ = 0;
    int charCount_ = 0;
    QHash<TNameKey, int> objectIndex_;
    struct ObjectName {
        const TPSObj* object = nullptr;
        QString name;    // the object's name when indexed
        QByteArray key;  // its code name, upper case, Windows-1252
    };
    std::vector<ObjectName> objectNames_;  // by object index, made by IndexObjects
    TNameKey nameKey_;                     // the key being looked up, its room kept
    QByteArray resolved_;                  // the token string being resolved, its room kept
    QHash<QString, QHash<QString, int>> stateIndexes_;  // TypeStateIndex by type and state
    std::vector<QList<QByteArray>> texts_;              // statement texts per object
    struct Cached {
        bool valid = false;
        int result = 0;
        QByteArray tokens;
    };
    std::vector<std::vector<Cached>> cache_;  // pass-1 translations per object and line
    // Pass-1 translations by statement text: a line that names nothing of its object translates
    // the same in every object, any other line the same within its object. The second table
    // holds recent objects' lines and is emptied now and then, so both stay small enough to be
    // found in cache without freeing a table for every object.
    struct Memo {
        int object = -1;  // the object of a line of objectMemo_
        int result = 0;
        QByteArray tokens;
    };
    // Keyed by the plain name hash: the general byte hash costs more than a line's translation
    // saves.
    QHash<TNameKey, Memo> memo_;
    QHash<TNameKey, Memo> objectMemo_;
    int memoObject_ = -1;               // the object whose lines objectMemo_ holds
    bool objectBound_ = false;          // the statement being translated depends on its object
    std::vector<TLineRow> objectRows_;  // line-table rows of the current object
    std::vector<int> codeSizes_;        // code bytes per object, found by the second pass
};

// The object editor's text for a compile error code ("Syntaxfehler", ...); -11 is followed by
// `UnknownIdentifier`.
QString CompileErrorText(int code);
// The program line of a structure error: the last line-table row of the object whose code offset
// is not above the position; -1 when there is none.
int StructureErrorLine(int objIndex, int codeOffset);
