// Run control: starting, pausing and ending a run (the preparation, the unit commands, the start
// macros and timers, the end question and the ordered end), the run's input/output log, the
// "%<name>" placeholders of texts, the history files and the value store.
#pragma once

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "engine/RunFaces.h"
#include "engine/RunPorts.h"
#include "model/DateTime.h"

class THistorySink;
class TSymbolTable;
class TMacroMachine;
class TRunTick;
class TRunViewPort;
class TRunNotifier;
enum class TRunChange;
class TMailServices;
class TEngineServices;

// Results of a run start.
constexpr int16_t kStartRunning = -1;
constexpr int16_t kStartNoObjects = 30001;
constexpr int16_t kStartTooManyObjects = 30002;
// Asked while the run is being ended (its end macro waits with the windows working): nothing
// starts.
constexpr int16_t kStartWhileEnding = 30003;
// The most objects a run holds. Its places are 16 bits wide (an object's own index, the symbols'
// object links, the run queue), and a start result names a macro that did not compile by its
// place below 30000: a project with more objects is refused whole, never run in part.
constexpr int kMaxRunObjects = 30000;

// The names changed since the automation client last asked, each once, in the order of their
// first change; noting a name costs the same however many are noted.
class TChangedNames {
public:
    void Note(const QString& name) {
        if (seen_.contains(name)) return;
        seen_.insert(name);
        names_.append(name);
    }
    void clear() {
        names_.clear();
        seen_.clear();
    }
    qsizetype size() const { return names_.size(); }
    bool contains(const QString& name) const { return seen_.contains(name); }
    auto begin() const { return names_.cbegin(); }
    auto end() const { return names_.cend(); }

private:
    QStringList names_;
    QSet<QString> seen_;
};

class TRunControl : public TIOLog, public TPlaceholderText {
public:
    // The parts of the run that run control starts, drives and ends.
    struct Run {
        TStrList<PPSObj>& RunObjectList;
        TSymbolTable& Symbols;
        TMacroMachine* Macros;
        TRunTick* Tick;
        TReceiveFace* Receive;
        TSendFace* Send;
        TThermostatControl* Thermostats;
        const TRunTransport& Link;
        TRunViewPort* const& View;
        TRunNotifier& RunState;
        TMailServices* const& Mail;
        TEngineServices* const& Services;
        // The run-wide state that a run's start, pause and end set; run control puts the
        // history file in place of the history sink while the history is open.
        TRunWideState& State;
        TCommConF* Transport() const { return Link.Transport(); }
    };
    explicit TRunControl(const Run& run);
    ~TRunControl() override;
    TRunControl(const TRunControl&) = delete;
    TRunControl& operator=(const TRunControl&) = delete;

    TDateTime RunStartTime = 0;
    TChangedNames ChangedNames;
    // Timer2 drives the tick (30 ms), Timer4 the thermostat pacing (33 s); both only during a run.
    std::unique_ptr<QTimer> Timer2;
    std::unique_ptr<QTimer> Timer4;

    // -1 the run started or resumed; 0 ... 29999 the index of the object that did not compile
    // (`error` filled); 30001 nothing to run; 30002 more objects than a run holds.
    int16_t StartExecution(TCompileErrorRecord& error);
    int16_t PrepareExecution(TCompileErrorRecord& error);
    void ResetRunState();
    void PrepareObjects();
    void StartTimers();
    void StartTick();
    void PauseExecution();
    // False when the user chose to keep the run going.
    bool QueryEndExecution();
    // True when no thermostat data wait to be sent, or the user ends anyway.
    bool ConfirmEndWithThermostatData();
    // Asked while a macro runs (from the window messages between its statements), the end aborts
    // that macro and waits until the machine has left it; the end macro then runs on its own.
    bool StopExecution();
    // The macro machine has left its outermost macro: an end that waited for it is made now.
    void MacroLeft();
    void StopTimers();
    // The run view's "&Einzelschritt".
    void Einzelschritt1Click();
    void OpenIOLog();
    void CloseIOLog();
    bool IOLogOpen() const override { return ioLog_ != nullptr; }
    // Appends one line to "IOLog.txt" while it is open; a write error is logged.
    void WriteIOLog(const QString& line) override;
    // "%<name>" placeholders replaced by the values they name (at most 32 per call).
    QString ExpandPlaceholders(const QString& text) override;
    QString PlaceholderValue(const QString& name);

    // Work of neighbouring parts that the run start and end call at their places.
    // The history files beside the project file while the setting "HIST" is on.
    void OpenHistory();
    void CloseHistory();
    // The PHP host for the run's scripts (engine/InitPHP.h).
    int LoadPhpLibrary();
    void FreePhpLibrary();

private:
    const Run run_;
    int16_t StartRun(TCompileErrorRecord& error);
    void SendToLocalAndLan(uint8_t command, int lanPauseBeforeMs);
    void RunNamedMacro(const QString& name);
    // "*END" runs whole: a WARTE in it (or in a macro it calls) waits, with the windows let
    // through, and the macro goes on after it. The waits of one end together last at most the
    // macro time-out.
    void RunEndMacro();
    std::unique_ptr<QFile> ioLog_;  // open from the run start with "IOLOG" until the run ends
    std::unique_ptr<THistorySink> historyFile_;
    THistorySink* historyBefore_ = nullptr;
    bool stopping_ = false;
    bool stopAfterMacro_ = false;  // an end waits for the running macro to be left
    bool starting_ = false;        // the start macros run: an end waits for the start's end
};
