// The macro compiler: `TMacroCompiler` turns every object's program lines into code, symbols,
// line-table rows, the trigger order and the run tables. The small window that shows its progress
// at run start is the view's `TCompileF`.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <climits>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "engine/ByteStore.h"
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
    // failure shows "Allgemeiner Fehler - 911" with a line saying what is too big or wrong, and
    // leaves the code -911.
    void CompileMacros(int mode = 1);

    // One statement line of the current object into its token string (in place). Mode 1 makes
    // missing constants, mode 2 requires them. 0 emit, 1 no code (a label), or -10/-11/-12.
    int TranslateStatement(int mode, int lineIndex, int& errorPos, QByteArray& text);
    // Appends the code of a token string to the current object's `Code`.
    bool EmitCode(QByteArrayView tokens, int mode);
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
    // The general error -911; `what` says in German what is too big or wrong, for the box.
    struct GeneralError {
        QString what;
    };

    void Fail(int code, int pos, int line);
    [[noreturn]] void General(QString what);
    // The general errors of a full table, naming the table, its limit and the object.
    // Where the table ran full: declaring an object's own symbols, or a constant of its macro.
    enum class FullAt : uint8_t { Declaration, Constant };
    [[noreturn]] void SymbolTableFull(FullAt at);
    [[noreturn]] void CodeTooLong();
    QString CurrentObjectName() const;
    void DeclareObject(int index);
    void DeclareSysVars(TPSObj& obj, int index);
    void DeclareVarDefs(TPSObj& obj, int index);
    void PassOne(int index);
    bool ObjectPass(int pass, int index);
    // The tokens of a statement line (valid until the next translation) and the result of
    // TranslateStatement.
    int TranslateCached(int pass, int index, int line, const QByteArray& text,
                        QByteArrayView& tokens, int& errorPos);
    // Advances the write position by the size of the code of a token string, as the second
    // pass needs to find the errors of a too long object before the third writes anything.
    bool MeasureCode(QByteArrayView tokens);
    void BuildTriggerOrder();
    int ResolveNames(QByteArray& s, int& errorPos);
    int ResolveNumbers(int mode, QByteArray& s, int& errorPos);
    int ObjectIndexOf(QByteArrayView name) const;
    struct TypeFacts;
    TypeFacts& FactsOf(const QString& typeName);
    void ForgetTypes();
    int StateIndexOf(TypeFacts& facts, const QString& state);

    TPSObj* cur_ = nullptr;
    int curIndex_ = -1;
    // The entries the objects' declarations took, once all are declared (-1 before): what
    // comes after them are the constants of the macros.
    int declaredSymbols_ = -1;
    QByteArrayView curName_;  // code name, upper case, Windows-1252: in objectKeys_ or ownName_
    QByteArray ownName_;      // the code name of an object not indexed under its name
    int writePos_ = 0;
    int charCount_ = 0;
    TNameIndex objectIndex_;  // code names of the objects, upper case, Windows-1252
    struct ObjectName {
        const TPSObj* object = nullptr;
        QString name;        // the object's name when indexed
        QByteArrayView key;  // its code name, upper case, Windows-1252, in objectKeys_
    };
    std::vector<ObjectName> objectNames_;  // by object index, made by IndexObjects
    TByteStore objectKeys_;
    QByteArray nameKey_;   // the key being looked up, its room kept
    QByteArray resolved_;  // the token string being resolved, its room kept
    // TypeStateIndex by type and state; a type's table stays where it is while others are added.
    std::map<QString, QHash<QString, int>> stateIndexes_;
    // What declarations need of a type, kept for the last few types asked: for most symbols a
    // type text is then compared instead of hashed.
    struct TypeFacts {
        QString type;
        int varClass = -1;                      // -1: nothing kept here
        int maxState = kMaxStateUnknown;        // the state index of "*max"
        QHash<QString, int>* states = nullptr;  // the type's table in stateIndexes_
    };
    static constexpr int kMaxStateUnknown = INT_MIN;
    std::array<TypeFacts, 4> typeFacts_{};
    size_t nextFacts_ = 0;
    // The per-line tables are sized once for the whole project, their memory zeroed as the
    // job tables give it: in a fresh process a table grown or filled in steps would touch
    // page after page of new memory.
    // Statement texts of every line, views into textStore_, by firstLine_[object] + line.
    TJobTable<QByteArrayView> texts_;
    TByteStore textStore_;
    // The token strings of pass 1, which passes 2 and 3 take instead of translating again.
    TByteStore tokenStore_;
    struct Cached {          // all bytes zero: not translated yet
        const char* tokens;  // in tokenStore_
        int32_t size;        // of the tokens
        int8_t result;       // 0 or 1: only translations that succeeded are kept
        bool valid;
        QByteArrayView Tokens() const { return {tokens, size}; }
    };
    TJobTable<Cached> cache_;     // by firstLine_[object] + line
    std::vector<int> firstLine_;  // the first row of each object, and the line count after them
    QByteArray work_;             // the statement being translated, its room kept
    QByteArray declName_;         // the name being declared, its room kept
    QByteArray declFullName_;     // with its owner's name, its room kept
    // Pass-1 translations by statement text: a line that names nothing of its object translates
    // the same in every object, any other line the same within its object. Direct-mapped by
    // the text's hash: a newer line takes the slot of an older one, so the table stays small
    // and in cache, and remembering a line costs no allocation. A slot names the row of the
    // line translated, whose text and tokens are in texts_ and cache_: eight bytes a slot, as
    // every page of a fresh table costs a first compile a fault.
    struct Memo {        // all bytes zero: a free slot
        int32_t row;     // the line's row in texts_ and cache_, plus 1
        int32_t object;  // the object of a line that depends on it, else -1
    };
    TJobTable<Memo> memo_;
    // The statement texts of one object.
    std::span<const QByteArrayView> TextsOf(int index) const {
        const auto first = static_cast<size_t>(firstLine_[static_cast<size_t>(index)]);
        const auto end = static_cast<size_t>(firstLine_[static_cast<size_t>(index) + 1]);
        return {texts_.data() + first, end - first};
    }
    bool objectBound_ = false;    // the statement being translated depends on its object
    std::vector<int> codeSizes_;  // code bytes per object, found by the second pass
    QByteArray codeBuffer_;       // the third pass writes each object's code here first
};

// The object editor's text for a compile error code ("Syntaxfehler", ...); -11 is followed by
// `UnknownIdentifier`.
QString CompileErrorText(int code);
// The program line of a structure error: the last line-table row of the object whose code offset
// is not above the position; -1 when there is none.
int StructureErrorLine(int objIndex, int codeOffset);
