// The automation back end: what other programs read, set and start through the automation object,
// answered with the run's objects and variables, and the change list that clients poll or follow
// by a signal. The shell's D-Bus object forwards each call here; nothing in here knows the bus.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "engine/EngineHooks.h"
#include "engine/RunFaces.h"

class TChangedNames;
class TValueFace;
class TRunTick;
class TSymbolTable;
struct TRunValues;

// An index that a client passed beyond a list: the call fails and the client gets the message.
class EAutomationIndex : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the back end needs of the program around it; installed by the shell, harmless defaults.
class TAutomationPort {
public:
    virtual ~TAutomationPort() = default;
    // A change while the change signal is on: `kind` 0 an object (index in the run's object list),
    // 1 a variable (index in the symbol table). Must not wait for any client.
    virtual void ChangeSignal(int index, int kind) {}
    // A modal window of the program is open: project requests are refused meanwhile.
    virtual bool ModalWindowOpen() { return false; }
};

// The port that does nothing: no signal and no modal window.
TAutomationPort* DefaultAutomationPort();

// The eight descriptions of an object; each comes back as the client passed it unless the back
// end writes it.
struct TObjDescription {
    QString ObjNam;
    QString ObjTyp;
    QString ObjBez;
    QString ObjVal;
    QString ObjAusw;
    int16_t ObjArt = 0;  // the kind character's code
    int32_t HdwTyp = 0;
    int32_t ObjTypO = 0;
};

// The six descriptions of a variable, passed through the same way.
struct TVarDescription {
    QString VarNam;
    QString VarTyp;
    QString VarVal;
    QString VarAusw;
    int32_t ObjIdx = 0;
    int32_t Parent = 0;
};

class TAutomation : public TChangeNotifier {
public:
    // What the back end reaches of the run. Outside a run it keeps the run's object list in step
    // with the project's; while a client reads the change list the tick waits.
    struct Run {
        TStrList<PPSObj>& RunObjectList;
        TSymbolTable& Symbols;
        TValueFace* Macros;
        TRunTick* Tick;
        TChangedNames& ChangedNames;
        bool& SilentSet;
        // The back end puts itself in as the setters' change notifier while it lives.
        TChangeNotifier*& Notifier;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        TRunValues Values() const;
    };
    // Installs itself as the engine's change notifier.
    explicit TAutomation(const Run& run);
    ~TAutomation() override;
    TAutomation(const TAutomation&) = delete;
    TAutomation& operator=(const TAutomation&) = delete;

    // The change signal's switch: a client's "*HANDLE" number, 0 (off) at program start. It is a
    // switch only; no client names a window that the program would wait for.
    int32_t ChangeWindow = 0;
    TAutomationPort* Port;

    // Number of entries of ObjectList (at most what a Smallint holds).
    int16_t GetObjCnt() const;
    // Sets an object's value from a text during a run; the change is sent and may start macros.
    int SetObjValIdx(int32_t idx, const QString& objVal);
    // The special names ("*SERVER", "*HANDLE", the project requests) at any time; object and
    // variable names during a run, a leading "!" keeping the change off the change list.
    int SetObjValName(const QString& objNam, const QString& objVal);
    // 1 when the index names an object (descriptions written), else 0 with only ObjNam emptied.
    int GetObjValIdx(int32_t idx, TObjDescription& d);
    // 1 found, -1 no such name (ObjVal "###"), 0 a sub-value outside a run or a "*" name.
    int GetObjValName(TObjDescription& d);
    int GetObjVal(const QString& objNam, QString& objVal);
    // 1 queued, -1 no such object, -2 no run active.
    int RunMakro(const QString& objNam);
    // -1 while tracking is off, else the number of names waiting.
    int Changes() const;
    // -1 (List untouched) while tracking is off; else the waiting names with their values as
    // name="value"; entries, their number as result, and the list emptied.
    int ChangeList(QString& list);
    int16_t GetVarCnt() const;
    // The variable's kind (3 real, 2 integer, 1 state, 6 time, 0 other); throws
    // EAutomationIndex for an index outside the symbol table.
    int GetVarValIdx(int32_t idx, TVarDescription& d);
    // 1; throws EAutomationIndex for an index outside the run's object list.
    int GetObjSysVars(int32_t idx, QString& sysVars);

    // TChangeNotifier: the value setters report each change here.
    void NoteObjectChange(int objIndex) override;
    void NoteVariableChange(int symIndex) override;

private:
    // Outside a run the run's object list follows the project's, so that positions are always
    // those of the project.
    void followObjectList();
    void noteName(const QString& name, int index, int kind);
    const Run run_;
};
