// TMediaWindows: the speech window and the audio player, made on first use and freed by their one
// owner (the program's owner of long-lived objects, or a test in its place).
#pragma once

#include <memory>

class QWidget;
class TSpeechDefF;
class TAudioPlayerF;

class TMediaWindows {
public:
    TMediaWindows();
    TMediaWindows(const TMediaWindows&) = delete;
    TMediaWindows& operator=(const TMediaWindows&) = delete;
    // The player goes first, then the speech window (storing volume and rate).
    ~TMediaWindows();

    // The speech window, made when there is none yet (as a child of `parent`); null when the
    // speech engine cannot be set up, and the next call tries again.
    TSpeechDefF* Speech(QWidget* parent);
    TSpeechDefF* SpeechIfOpen() const { return speech_.get(); }
    // Frees the speech window when it exists (each end of a run): its end stores volume and rate.
    void CloseSpeech();

    // The player window, made when there is none yet (a child of the main window).
    TAudioPlayerF* Player();
    TAudioPlayerF* PlayerIfOpen() const { return player_.get(); }
    // Closes and frees the player window when it exists.
    void ClosePlayer();

private:
    std::unique_ptr<TSpeechDefF> speech_;
    std::unique_ptr<TAudioPlayerF> player_;
};
