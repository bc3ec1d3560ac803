// TAudioPlayerF: the window "Audio-Player" that plays WAV and MP3 files and playlists for the
// player statements of macros and by hand: transport buttons, position and volume bars, the
// ID3 title panel and the playlist panel. One instance, made on demand by its owner, TMediaWindows.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "engine/MediaStream.h"
#include "view/ViewGlobals.h"

// The `MediaPlayer` control: the transport buttons over the media stream.
class TMediaPlayerCtl : public QWidget {
    Q_OBJECT
public:
    explicit TMediaPlayerCtl(QWidget* parent);
    TMediaStream* Player;
    QToolButton* PlayBtn;
    QToolButton* PauseBtn;
    QToolButton* StopBtn;
    QToolButton* BackBtn;
    // Which buttons may be pressed; with automatic enabling they follow the player's state.
    void EnableButtons(bool play, bool pause, bool stop, bool back);
    bool AutoEnable = true;
    void UpdateAutoEnable();
};

class TAudioPlayerF : public QDialog {
    Q_OBJECT
public:
    explicit TAudioPlayerF(QWidget* owner = nullptr);
    ~TAudioPlayerF() override;

    // The operations of the player statements (times in seconds, volume 0 to 1000).
    bool PlayFile(const QString& path);
    void ClosePlayer();
    void Play();
    void Stop();
    void Pause();
    void SetPosition(int seconds);
    void SetVolume(int volume);
    void PlayIndex(int n);
    void OpenPlaylist(const QString& file);
    void ClosePlaylist();
    void StartPlaylist();
    void StopPlaylist();
    void NextTitle();
    void PreviousTitle();
    int GetLength() const;
    int GetPosition() const;
    int GetVolume() const;
    // The end of a title: the next entry of the playlist, or the player closed; true when another
    // title was started.
    bool AdvanceTitle();
    void Timer1Timer();

    // The playlist's paths in order, and the file last loaded or saved.
    QStringList PlaylistPaths() const;
    QString PlaylistFileName;
    bool PlaylistChanged = false;
    bool FileOpen() const { return open_; }

    TMediaPlayerCtl* MediaPlayer;
    QSlider* TrackBar;
    QSlider* VolTrackBar;
    QFrame* TitlePnl;
    QLabel* Title;
    QLabel* Artist;
    QLabel* Year;
    QPushButton* LoadSong;
    QPushButton* ShowListBtn;
    QPushButton* CloseBtn;
    QFrame* ListPnl;
    QPushButton* NewListBtn;
    QPushButton* OpenListBtn;
    QPushButton* SaveListBtn;
    QPushButton* CloseListNtn;
    QPushButton* NewSongBtn;
    QPushButton* RemoveSonBtn;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    QPushButton* StartBtn;
    QPushButton* StopListBtn;
    QLabel* AktPathLb;
    QListWidget* PlayList;
    QTimer* Timer1;

    void LoadSongClick();
    void NewSongBtnClick();
    void RemoveSonBtnClick();
    void MoveUpBtnClick();
    void MoveDownBtnClick();
    void NewListBtnClick();
    void OpenListBtnClick();
    void SaveListBtnClick();
    void ShowListBtnClick();
    void CloseListNtnClick();
    void PlayListClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way out (Escape too) stops the display and keeps the window's place.
    void done(int result) override;

private:
    // Loads the source and waits until it is loaded or refused; true when it can play.
    bool loadSource(const QUrl& source);
    // The title's length as the back end reports it, or else as read from the file.
    qint64 lengthMs() const;
    void closeFile();
    void addEntry(const QString& path);
    void moveEntry(int delta);
    QString chooseAudioFile();
    // Asks to save a changed playlist; false when the user cancelled the save dialog.
    void saveIfChanged();
    bool open_ = false;
    qint64 fileLengthMs_ = 0;  // the file's own length, read when the back end reports none
    qint64 lastTrackMove_ = -1;
    QElapsedTimer clock_;
    QSize initialSize_;
    QString dialogFolder_;
};
