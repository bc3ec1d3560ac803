// One sound file on a GStreamer playbin: loading in the background, the transport, seeking, the
// length and the volume, with the pipeline's messages handed to the GUI thread.
#include "engine/MediaStream.h"

#include <gst/gst.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// GStreamer is initialised once, on the first stream built; later calls return the cached outcome.
// If initialisation fails, every stream is left without a pipeline.
bool gstreamerReady() {
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) g_error_free(error);
        return ok;
    }();
    return ready;
}

// playbin's flags: audio only, volume in software (the video and subtitle branches stay out).
constexpr guint kPlayAudio = 0x02;
constexpr guint kPlaySoftVolume = 0x10;

}  // namespace

TMediaStream::TMediaStream(QObject* parent) : QObject(parent) {
    if (!gstreamerReady()) return;
    // Without a pipeline, each command returns early and `setSource` reports the failure through
    // `fail`.
    pipeline_ = gst_element_factory_make("playbin", nullptr);
    if (!pipeline_) return;
    // Sinking the floating reference makes this object the single owner, released by the
    // destructor's unref.
    gst_object_ref_sink(pipeline_);
    g_object_set(pipeline_, "flags", kPlayAudio | kPlaySoftVolume, nullptr);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // A sync handler runs on the pipeline's own threads, so messages arrive without a GLib main
    // loop; `onBusMessage` passes them on queued.
    gst_bus_set_sync_handler(
        bus, reinterpret_cast<GstBusSyncHandler>(&TMediaStream::onBusMessage), this, nullptr);
    gst_object_unref(bus);
}

TMediaStream::~TMediaStream() {
    if (!pipeline_) return;
    // Setting the pipeline to NULL joins its threads: nothing is posted to this object after it.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // The handler is detached before the last reference goes, so the bus keeps no pointer to this
    // object.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
}

// Runs on the pipeline's threads: the message goes to the GUI thread, tagged with the source it
// belongs to, and is dropped from the bus.
int TMediaStream::onBusMessage(void*, GstMessage* message, void* self) {
    auto* stream = static_cast<TMediaStream*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_DURATION_CHANGED: {
        // The generation is read when the message is posted and compared again on the GUI thread.
        // For example, a report queued under generation 3, followed by `setSource` raising it to
        // 4, is skipped.
        const quint64 generation = stream->generation_.load();
        // The extra reference keeps the message alive after the bus drops it, until the queued
        // lambda is destroyed, whether it ran or was skipped.
        std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
        QMetaObject::invokeMethod(
            stream,
            [stream, held, generation] {
                if (generation == stream->generation_.load()) stream->handleMessage(held.get());
            },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return GST_BUS_DROP;
}

void TMediaStream::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QString();
        if (error) g_error_free(error);
        fail(text);
        break;
    }
    case GST_MESSAGE_EOS:
        // An end report after a failure or after the title was closed changes nothing.
        if (status_ == InvalidMedia || status_ == NoMedia) break;
        seekingMs_ = -1;
        // Held at the end, so that a seek afterwards does not play on by itself.
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        setState(StoppedState);
        setStatus(EndOfMedia);
        break;
    // A preroll or a flushing seek has completed: `position` may query the pipeline again. The
    // first completion after a load marks the title loaded and runs the seek queued during
    // loading.
    case GST_MESSAGE_ASYNC_DONE:
        seekingMs_ = -1;
        refreshDuration();
        if (status_ == LoadingMedia) {
            setStatus(LoadedMedia);
            // `std::exchange` clears `pendingSeekMs_` before seeking, so `position` stops
            // reporting the queued target.
            if (pendingSeekMs_ >= 0) seekNow(std::exchange(pendingSeekMs_, -1));
        }
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        refreshDuration();
        break;
    default:
        break;
    }
}

void TMediaStream::setStatus(MediaStatus status) {
    if (status_ == status) return;
    status_ = status;
    Q_EMIT mediaStatusChanged(status);
}

void TMediaStream::setState(PlaybackState state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT playbackStateChanged(state);
}

void TMediaStream::refreshDuration() {
    gint64 length = 0;
    // An unknown or zero length keeps the previous duration.
    if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &length) || length <= 0) return;
    // Nanoseconds to milliseconds: 3 500 000 000 ns gives 3500.
    const qint64 ms = length / GST_MSECOND;
    if (ms == duration_) return;
    duration_ = ms;
    Q_EMIT durationChanged(ms);
}

void TMediaStream::fail(const QString& error) {
    if (pipeline_) gst_element_set_state(pipeline_, GST_STATE_NULL);
    // The failed load's other reports, still queued, are not this object's news any more.
    ++generation_;
    pendingSeekMs_ = -1;
    seekingMs_ = -1;
    error_ = error;
    setState(StoppedState);
    setStatus(InvalidMedia);
    Q_EMIT errorOccurred(error);
}

void TMediaStream::setSource(const QUrl& source) {
    // The previous title's pipeline is torn down before the new URI is set, and the generation
    // bump discards its queued reports.
    if (pipeline_) gst_element_set_state(pipeline_, GST_STATE_NULL);
    ++generation_;
    source_ = source;
    pendingSeekMs_ = -1;
    seekingMs_ = -1;
    error_.clear();
    // The reset is emitted only when a length was known.
    if (duration_ != 0) {
        duration_ = 0;
        Q_EMIT durationChanged(0);
    }
    setState(StoppedState);
    if (source.isEmpty()) {
        setStatus(NoMedia);
        return;
    }
    setStatus(LoadingMedia);
    if (!pipeline_) {
        fail(QStringLiteral("Die Audio-Ausgabe (GStreamer mit playbin) ist nicht verfügbar."));
        return;
    }
    // The stored volume is applied again, so a volume set while no title was open still takes
    // effect.
    g_object_set(pipeline_, "uri", source.toEncoded().constData(), "volume", volume_, nullptr);
    // Pausing prerolls the title in the background; its ASYNC_DONE later turns LoadingMedia into
    // LoadedMedia. Only an immediate refusal fails here.
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("Die Datei kann nicht abgespielt werden."));
}

void TMediaStream::play() {
    if (!pipeline_ || status_ == NoMedia || status_ == InvalidMedia) return;
    // After the end, playing starts again from the beginning.
    if (status_ == EndOfMedia) {
        seekNow(0);
        setStatus(LoadedMedia);
    }
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        fail(QStringLiteral("Die Datei kann nicht abgespielt werden."));
        return;
    }
    setState(PlayingState);
}

void TMediaStream::pause() {
    if (!pipeline_ || status_ == NoMedia || status_ == InvalidMedia) return;
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    setState(PausedState);
}

void TMediaStream::stop() {
    if (!pipeline_ || status_ == NoMedia || status_ == InvalidMedia) return;
    // Stop pauses and rewinds rather than going to NULL, so the title stays loaded for the next
    // `play`.
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    setPosition(0);
    setState(StoppedState);
}

qint64 TMediaStream::position() const {
    if (!pipeline_ || status_ == NoMedia || status_ == InvalidMedia) return 0;
    // While a seek is queued or under way, its target is reported, so the position does not jump
    // back before the pipeline settles.
    if (pendingSeekMs_ >= 0) return pendingSeekMs_;
    if (seekingMs_ >= 0) return seekingMs_;
    gint64 at = 0;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &at) || at < 0) return 0;
    return at / GST_MSECOND;
}

void TMediaStream::setPosition(qint64 ms) {
    if (!pipeline_ || status_ == NoMedia || status_ == InvalidMedia) return;
    // A negative position is treated as 0.
    ms = std::max<qint64>(0, ms);
    // During loading, only the last requested seek is kept; ASYNC_DONE applies it.
    if (status_ == LoadingMedia) {
        pendingSeekMs_ = ms;
        return;
    }
    if (status_ == EndOfMedia) setStatus(LoadedMedia);
    seekNow(ms);
}

void TMediaStream::seekNow(qint64 ms) {
    // FLUSH discards queued data so the seek takes effect at once; ACCURATE lands on the exact
    // time rather than a nearby key frame.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // Milliseconds to nanoseconds: 1500 becomes 1 500 000 000.
    if (gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, flags, ms * GST_MSECOND)) {
        seekingMs_ = ms;
        return;
    }
    // A seek at or past the end that the stream refuses ends the title, as playing there would.
    if (duration_ > 0 && ms >= duration_) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        setState(StoppedState);
        setStatus(EndOfMedia);
    }
}

void TMediaStream::setVolume(double volume) {
    // Out-of-range values are clamped (1.3 becomes 1.0). The value is kept even without a
    // pipeline.
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (pipeline_) g_object_set(pipeline_, "volume", volume_, nullptr);
}
