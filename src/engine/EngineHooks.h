// The small interfaces through which the macro engine reaches services that live elsewhere: the
// history file, the automation change list, the single-step debugger and the run's neighbours.
// Every method has a harmless default, so the engine runs before the services are there.
#pragma once

#include <QString>
#include <cstdint>

#include "model/Astro1.h"
#include "model/DateTime.h"

class TPSObj;

// Receives one history record per changed object while the history is open.
class THistorySink {
public:
    virtual ~THistorySink() = default;
    virtual void WriteHistoryRecord(int objIndex) {}
    // A room controller's report: record type 11 the measured temperature, 12 the window.
    virtual void WriteThermostatRecord(int objIndex, int recordType) {}
};

// Told of every value change, for the automation clients' change list.
class TChangeNotifier {
public:
    TChangeNotifier() = default;
    // `watching` says whether the notifier wants the calls at all; while it is false the setters
    // skip them, so that a change in a run nobody watches costs no call.
    explicit TChangeNotifier(const bool* watching) : watching_(watching ? watching : &kAlways) {}
    virtual ~TChangeNotifier() = default;
    // A number or state symbol changed (own values too; the change list tells them apart). A note
    // leaves the symbols as they are (no rows added, no flags changed): the setter goes on with
    // the row and the flags it read before the note. Anything more waits for the messages.
    virtual void NoteVariableChange(int symIndex) {}
    // An object's value changed.
    virtual void NoteObjectChange(int objIndex) {}
    bool Watching() const { return *watching_; }

private:
    // Never null, so that the question every change asks is one read: without a flag of its
    // own, the notifier always watches.
    static constexpr bool kAlways = true;
    const bool* watching_ = &kAlways;
};

// The single-step debugger as the interpreter calls it.
class TDebugHook {
public:
    struct Choice {
        bool continueTrace = true;  // keep stepping after this statement
        bool stop = false;          // the user chose to end the run
        // A program line whose breakpoint the user switched (-1 none): the interpreter switches
        // its marker, loads the source again and shows the same statement once more.
        int toggleLine = -1;
    };
    virtual ~TDebugHook() = default;
    // A macro starts: the debugger's source memo gets its program lines.
    virtual void LoadSource(const TPSObj& obj) {}
    // Shows the statement at a source line (-1 when the line table has none) and waits.
    virtual Choice ShowStatement(const TPSObj& obj, int sourceLine) { return {}; }
};

// Values and signals of the run's neighbours: sun times, the audio player, the run window's status
// bar, the message window and the beeper.
class TEngineServices {
public:
    virtual ~TEngineServices() = default;
    // Time of day of sunrise (kind 1) or sunset (kind 2) on the date, at the configured place
    // with the user's corrections and limits.
    virtual TDateTime SunTime(int kind, TDateTime date) { return SunTimes(kind, date); }
    // The player value (length, position, volume by system-value number); false when no
    // player exists.
    virtual bool PlayerValue(int sysValue, int32_t& value) { return false; }
    // Panel 1 of the run window's status bar.
    virtual void ShowStatusText(const QString& text) {}
    // The self-closing message window with OK, no log line, closing after `ticks` of 100 ms.
    virtual void ShowMessage(const QString& text, int ticks) {}
    virtual void Beep(unsigned kind) {}
};
