// The services that macro statements call beyond the engine itself: speech, the audio player, PHP
// scripts, program starts and sounds (mail and dial-up: engine/MailServices.h). Each is a small
// interface here. Program starts, wave sounds and PHP scripts work here already; the services with
// windows (speech, the player) are installed by the layer that owns them, and until then log one
// line and fail.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The commands of the audio player statements (PLAYER.* and PLAYLIST.*), by their sub-code.
enum class TPlayerCommand : uint8_t {
    PlayFile,       // PLAYER.SPIELE: open and play one file
    ClosePlayer,    // PLAYER.SCHLIESSEN: close the player and free its window
    Show,           // PLAYER.SICHTBAR
    Hide,           // PLAYER.UNSICHTBAR
    Play,           // PLAYER.START
    Stop,           // PLAYER.STOP
    Pause,          // PLAYER.PAUSE
    SetPosition,    // PLAYER.SETZEPOS: seconds, then play
    SetVolume,      // PLAYER.SETZELAUT
    PlayIndex,      // PLAYLIST.INDEX
    OpenPlaylist,   // PLAYLIST.OEFFNEN
    ClosePlaylist,  // PLAYLIST.SCHLIESSEN
    StartPlaylist,  // PLAYLIST.START
    StopPlaylist,   // PLAYLIST.STOP
    NextTitle,      // PLAYLIST.VOR
    PreviousTitle,  // PLAYLIST.ZURUECK
};

// What a PHP script run gave back: `Result` above 0 when the script ran; `Values` the final
// values of the shared variables in the order they were asked for; `Output` the script's output.
struct TPhpOutcome {
    int Result = 0;
    QStringList Values;
    QString Output;
};

class TMacroServices {
public:
    virtual ~TMacroServices() = default;

    // Speech: speaks the text asynchronously. False: the speech output could not be set up;
    // the statement logs that and tries again next time.
    virtual bool Speak(const QString& text);

    // Audio player: whether its window exists, and one command of the player statements with
    // its operand (a file name as text, a number as value). False: the command failed.
    virtual bool PlayerPresent() { return false; }
    virtual bool PlayerCommand(TPlayerCommand command, const QString& text, int32_t value);

    // PLAY: a wave file played asynchronously. False: it was not played.
    virtual bool PlayWave(const QString& path);

    // PHP: runs the script source. `shared` are the PHP names of the variables that the script
    // shares with the project; each is registered with the value "0" before the run and read
    // back after it. The script is ended after `limitMs` of real time (the host's own limit of
    // 2 s is the most). Throws std::runtime_error when the PHP host is not loaded.
    virtual TPhpOutcome RunPhp(const QString& source, const QStringList& shared, int limitMs);

    // Program start: the program with its argument list in its folder, never through a shell.
    // False: it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& folder);
};

// The services a new engine starts with: program starts, wave sounds and PHP scripts are real,
// every other call logs one line and reports failure.
TMacroServices* DefaultMacroServices();
