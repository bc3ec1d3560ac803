// The setter's way for a changed number: the one an object's own value takes too, with the flags,
// stamp and notes of a changed object. Kept in a header so that the decoded loop, which makes most
// such changes, runs it without a call; the setter itself includes it too.
#pragma once

#include "engine/EngineHooks.h"
#include "engine/macro/MacroMachine.h"

[[gnu::always_inline]] inline bool TMacroValues::SendOnAssignment(int objIdx, TSetFlags flags) {
    // A macro whose object has `SndZuw` sends every assignment, changed or not.
    if (objIdx < 0 || !flags.send) return false;
    const TPSObj* macro = Machine().CurrentMacroObj.Peek();
    if (!macro || !macro->SndZuw) return false;
    TPSObj* target = run_.RunObjectForValue(objIdx);
    if (!target) return false;
    target->Run.SendReq = 1;
    return true;
}

[[gnu::always_inline]] inline void TMacroValues::MarkVarChange(int sym, uint8_t notify,
                                                               TSetFlags flags) {
    if (notify == 0 || !flags.send) return;
    // The marks are sized for the table when a run is prepared; a symbol beyond them is not marked.
    if (sym < 0 || static_cast<size_t>(sym) + 1 >= VarChangeMarks.size()) return;
    VarChangeMarks[static_cast<size_t>(sym)] = 1;
    VarChangeMarks.back() = 1;
}

[[gnu::always_inline]] inline void TMacroValues::WriteHistoryIfOpen(int objIdx) {
    if (!run_.HistoryOpen) return;
    const TPSObj* obj = run_.RunObjectForValue(objIdx);
    if (obj && obj->Hist) run_.History->WriteHistoryRecord(objIdx);
}

inline TDateTime TMacroValues::ChangeStamp() {
    // A stamp kept for this reading was taken from the wall clock as it is: a clock replaced
    // since could only have been replaced by the window messages, which drop the stamp kept.
    if (changeClockMs_ == stampClockMs_) return stamp_;  // a stamp is kept for readings only
    if (changeClockMs_ < 0 || ClockReplaced()) return CoarseNow();
    stamp_ = CoarseNow();
    stampClockMs_ = changeClockMs_;
    return stamp_;
}

[[gnu::always_inline]] inline void TMacroValues::ObjectChanged(TPSObj& obj, int objIndex,
                                                               TSetFlags flags, bool mayWatch) {
    obj.Run.ChangedNoSend = 0;
    obj.Run.Switched = 1;
    obj.Run.Changed = 1;
    if (flags.send)
        obj.Run.SendReq = 1;
    else
        obj.Run.ChangedNoSend = 1;
    obj.Run.ForActive = 0;  // any change cancels a pending timed switch
    // Taken at every change of every object: from the coarse clock, which costs nanoseconds.
    SetVarTimeStamp(obj.Run.CtSym, ChangeStamp());
    if (flags.queue && obj.ExeRec && (obj.HdwTyp & 2) == 0) Machine().QueueObjectRun(objIndex);
    if (TPSObj* main = obj.MainObjHandle.Peek()) main->Run.Changed = 1;
    if (mayWatch && run_.Notifier->Watching()) run_.Notifier->NoteObjectChange(objIndex);
}

// Every counter in a macro comes through here: the checks on the way are made in one go, and
// whether anyone watches the changes is asked once. Nothing between the two notes can start
// the watching; a note made may change it, so then it is asked again.
[[gnu::always_inline]] inline void TMacroValues::SetIntVar(int sym, TVarInt& v, int32_t value,
                                                           TSetFlags flags) {
    // Read once: the byte stores of the change marks may alias anything, which would make the
    // compiler read the variable again after each of them.
    const int objIdx = v.ObjIdx;
    SendOnAssignment(objIdx, flags);
    if (value == v.Value) return;
    v.OldValue = v.Value;
    v.Value = value;
    const uint8_t notify = v.Notify;
    const bool watching = run_.Notifier->Watching();
    if (watching) [[unlikely]]
        run_.Notifier->NoteVariableChange(sym);
    MarkVarChange(sym, notify, flags);
    if (notify > 1 && flags.queue) Machine().QueueObjectRun(v.OwnerIdx);
    if (objIdx < 0) return;
    if (TPSObj* obj = run_.RunObjectForValue(objIdx)) ObjectChanged(*obj, objIdx, flags, watching);
    WriteHistoryIfOpen(objIdx);
}
