// TMediaStream: one sound file played through a GStreamer playbin, for the audio player and the
// sound-file statement. It lives on the GUI thread; the pipeline's messages reach it queued.
#pragma once

#include <QObject>
#include <QUrl>
#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

class TMediaStream : public QObject {
    Q_OBJECT
public:
    enum MediaStatus { NoMedia, LoadingMedia, LoadedMedia, EndOfMedia, InvalidMedia };
    enum PlaybackState { StoppedState, PlayingState, PausedState };

    explicit TMediaStream(QObject* parent = nullptr);
    ~TMediaStream() override;

    // Opens a file (an empty URL closes it). Loading goes on in the background: the status
    // becomes LoadedMedia when the title is ready, InvalidMedia when it cannot be played.
    void setSource(const QUrl& source);
    QUrl source() const { return source_; }
    MediaStatus mediaStatus() const { return status_; }
    PlaybackState playbackState() const { return state_; }
    // The reason the title could not be played, as the back end gives it.
    QString errorString() const { return error_; }

    // Commands given while the title still loads take effect once it is loaded.
    void play();
    void pause();
    void stop();

    // Milliseconds; the length is 0 while it is not known.
    qint64 position() const;
    qint64 duration() const { return duration_; }
    void setPosition(qint64 ms);

    // Linear, 0 to 1.
    double volume() const { return volume_; }
    void setVolume(double volume);

Q_SIGNALS:
    void mediaStatusChanged(TMediaStream::MediaStatus status);
    void playbackStateChanged(TMediaStream::PlaybackState state);
    void durationChanged(qint64 ms);
    void errorOccurred(const QString& error);

private:
    static int onBusMessage(void* bus, GstMessage* message, void* self);
    void handleMessage(GstMessage* message);
    void setStatus(MediaStatus status);
    void setState(PlaybackState state);
    void refreshDuration();
    void seekNow(qint64 ms);
    void fail(const QString& error);

    GstElement* pipeline_ = nullptr;
    QUrl source_;
    MediaStatus status_ = NoMedia;
    PlaybackState state_ = StoppedState;
    QString error_;
    qint64 duration_ = 0;
    qint64 pendingSeekMs_ = -1;  // a seek asked for while the title loads
    // The target of a seek under way: the position until the pipeline has settled there.
    qint64 seekingMs_ = -1;
    double volume_ = 1.0;
    // Counts the sources set; a message of an earlier source that arrives late is dropped.
    std::atomic<quint64> generation_ = 0;
};
