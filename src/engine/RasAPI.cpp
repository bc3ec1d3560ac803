// TRasMan over NetworkManager's D-Bus interface: connection names from the settings service,
// activation and deactivation through the manager, states read from the active connection.
#include "engine/RasAPI.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

namespace {
// Every call goes to the NetworkManager service: the manager object for activation, the settings
// object for the connection list, and each connection's own object path for its settings and
// state.
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManagerIface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsIface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionIface =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActiveIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kPropertiesIface = QStringLiteral("org.freedesktop.DBus.Properties");
// A blocking call waits at most this long; the watch polls at kWatchIntervalMs, and a synchronous
// dial or a hang-up polls at kPollMs.
constexpr int kCallTimeoutMs = 5000;
constexpr int kWatchIntervalMs = 100;
constexpr int kPollMs = 50;

// NetworkManager's states of an active connection.
constexpr int kNmActivating = 1;
// Only activating (1) and activated (2) are named; 0 (unknown) and 4 (deactivated) are tested as
// plain numbers below.
constexpr int kNmActivated = 2;

// The rows map the program's dial-up state codes, not NetworkManager's, to texts; StateText
// returns the row's text when the error is 0, e.g. RasState::Connected (8192) gives "Verbunden",
// and an unlisted state gives an empty string.
struct TStateTextRow {
    int state;
    const char* text;
};
// state  text
constexpr TStateTextRow kStateTexts[] = {
    {0, "Port wird geöffnet"},
    {1, "Port ist geöffnet"},
    {2, "Verbindug wird aufgebaut"},
    {3, "Verbindung aktiv"},
    {4, "Alle Verbindungen aktiv"},
    {5, "Anmeldung gestartet"},
    {6, "Anmeldung ok"},
    {7, "Anmeldung wird wiederholt"},
    {8, "Rückruf"},
    {9, "Kennwort ändern"},
    {14, "Anmeldung erfolgreich"},
    {15, "Rückruf wird vorbereitet"},
    {16, "Warte auf Modem-Reset"},
    {17, "ÄWarte auf Rückruf"},
    {19, "Anmeldung gestartet"},
    {20, "Rückruf erfolgreich"},
    {21, "Einloggen ins Netzwerk"},
    {8192, "Verbunden"},
    {8193, "Verbindung beendet"},
};

QDBusMessage Call(const QDBusConnection& bus, const QString& path, const QString& iface,
                  const QString& method, const QVariantList& args = {}) {
    // With QDBus::Block the caller waits for the reply up to kCallTimeoutMs; a time-out or a
    // refusal comes back as an error message, not as an exception.
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, kCallTimeoutMs);
}

bool Failed(const QDBusMessage& reply) {
    // An empty argument list counts as failure too, so callers that go on may read
    // arguments().first(); HangUpConnection checks only the type because DeactivateConnection
    // replies with no arguments.
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty();
}

QVariant Property(const QDBusConnection& bus, const QString& path, const QString& iface,
                  const QString& name) {
    const QDBusMessage reply =
        Call(bus, path, kPropertiesIface, QStringLiteral("Get"), {iface, name});
    if (Failed(reply)) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// An array of object paths may arrive still marshalled as a QDBusArgument or already as a list;
// both give plain path strings, and an invalid value gives an empty list.
QStringList ObjectPaths(const QVariant& value) {
    QStringList out;
    if (value.canConvert<QDBusArgument>()) {
        QList<QDBusObjectPath> paths;
        value.value<QDBusArgument>() >> paths;
        for (const auto& p : paths) out << p.path();
    } else {
        for (const auto& p : value.value<QList<QDBusObjectPath>>()) out << p.path();
    }
    return out;
}

// connection.id of a settings object.
QString ConnectionId(const QDBusConnection& bus, const QString& path) {
    // GetSettings returns a map of setting groups; the name is the "id" of the "connection" group,
    // and an absent one gives an empty string, which GetEntries skips.
    const QDBusMessage reply = Call(bus, path, kConnectionIface, QStringLiteral("GetSettings"));
    if (Failed(reply)) return {};
    QMap<QString, QVariantMap> settings;
    reply.arguments().first().value<QDBusArgument>() >> settings;
    return settings.value(QStringLiteral("connection")).value(QStringLiteral("id")).toString();
}
}  // namespace

TRasMan::TRasMan(const QDBusConnection& bus, QObject* owner) : QObject(owner), bus_(bus) {
    // The watch only runs between an asynchronous Dial and the end of that activation or a HangUp.
    watch_.setInterval(kWatchIntervalMs);
    connect(&watch_, &QTimer::timeout, this, &TRasMan::AsyncTimer);
}

TRasMan::~TRasMan() = default;

int TRasMan::GetEntries() {
    // Cleared first: a failed listing leaves Entries empty rather than stale.
    Entries.clear();
    const QDBusMessage reply =
        Call(bus_, kSettingsPath, kSettingsIface, QStringLiteral("ListConnections"));
    if (Failed(reply)) return RasError::NotAvailable;
    for (const QString& path : ObjectPaths(reply.arguments().first())) {
        const QString name = ConnectionId(bus_, path);
        if (name.isEmpty()) continue;
        Entries << name;
        Q_EMIT EntryGet(name);
    }
    return 0;
}

QString TRasMan::connectionPath(const QString& entry, int& error) {
    const QDBusMessage reply =
        Call(bus_, kSettingsPath, kSettingsIface, QStringLiteral("ListConnections"));
    if (Failed(reply)) {
        error = RasError::NotAvailable;
        return {};
    }
    for (const QString& path : ObjectPaths(reply.arguments().first()))
        if (ConnectionId(bus_, path) == entry) return path;
    error = RasError::NoSuchEntry;
    return {};
}

QStringList TRasMan::activeConnections() {
    return ObjectPaths(
        Property(bus_, kManagerPath, kManagerIface, QStringLiteral("ActiveConnections")));
}

int TRasMan::activeState(const QString& active) {
    // A path no longer among the active connections gives -1 without reading its properties, so a
    // stale handle counts as gone.
    if (active.isEmpty() || !activeConnections().contains(active)) return -1;
    const QVariant state = Property(bus_, active, kActiveIface, QStringLiteral("State"));
    return state.isValid() ? state.toInt() : -1;
}

int TRasMan::Dial() {
    // Any connection of an earlier dial is deactivated before the new one is requested.
    HangUp();
    int error = 0;
    const QString path = connectionPath(Entry, error);
    if (path.isEmpty()) {
        Q_EMIT Error(error, QStringLiteral("GetEntryDialParams failed"));
        return error;
    }
    Q_EMIT Dialing();
    const QDBusMessage reply =
        Call(bus_, kManagerPath, kManagerIface, QStringLiteral("ActivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(path)),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    if (Failed(reply)) {
        lastError_ = reply.errorMessage();
        if (DialMode == dmSync)
            Q_EMIT NotConnected(RasError::Failed, StateText(0, RasError::Failed));
        else
            Q_EMIT Error(RasError::Failed, StateText(0, RasError::Failed));
        return RasError::Failed;
    }
    handle_ = reply.arguments().first().value<QDBusObjectPath>().path();
    // Reset for AsyncTimer: -1 makes its first poll report, and reachedConnected_ tells a
    // connection that went down after coming up from one that never came up.
    lastNmState_ = -1;
    reachedConnected_ = false;
    if (DialMode == dmAsync) {
        watch_.start();
        return 0;
    }
    QElapsedTimer waited;
    waited.start();
    int state = activeState(handle_);
    // States 0 and 1 keep polling while the thread sleeps without handling events; with the
    // default 60000 ms and 50 ms polls that is about 1200 queries at most.
    while (state == kNmActivating || state == 0) {
        if (waited.elapsed() > SyncDialTimeoutMs) break;
        QThread::msleep(kPollMs);
        state = activeState(handle_);
    }
    if (state == kNmActivated) {
        Q_EMIT Connected();
        return 0;
    }
    // A time-out while still activating lands here too, so the half-built connection is
    // deactivated before ActivationEnded is reported.
    HangUp();
    Q_EMIT NotConnected(RasError::ActivationEnded, StateText(0, RasError::ActivationEnded));
    return RasError::ActivationEnded;
}

bool TRasMan::IsConnected(const QString& entry) {
    for (const QString& active : activeConnections()) {
        if (Property(bus_, active, kActiveIface, QStringLiteral("Id")).toString() != entry)
            continue;
        // The state code decides, never a text.
        if (Property(bus_, active, kActiveIface, QStringLiteral("State")).toInt() == kNmActivated)
            return true;
    }
    return false;
}

int TRasMan::HangUp() {
    const QString handle = handle_;
    if (handle.isEmpty()) return RasError::InvalidHandle;
    // The watch stops and handle_ is cleared before the deactivation, so AsyncTimer reports
    // nothing about the teardown.
    watch_.stop();
    handle_.clear();
    return HangUpConnection(handle);
}

int TRasMan::HangUpConnection(const QString& handle) {
    if (handle.isEmpty() || activeState(handle) < 0) return RasError::InvalidHandle;
    const QDBusMessage reply =
        Call(bus_, kManagerPath, kManagerIface, QStringLiteral("DeactivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(handle))});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        lastError_ = reply.errorMessage();
        return RasError::Failed;
    }
    // Until the connection is gone, but never longer than the bounded wait.
    QElapsedTimer waited;
    waited.start();
    // The wait ends when the connection is gone (-1) or deactivated (4), or at HangUpTimeoutMs; 0
    // is returned even when the time ran out, and processEvents keeps the windows working
    // meanwhile.
    while (waited.elapsed() < HangUpTimeoutMs) {
        const int state = activeState(handle);
        if (state < 0 || state == 4) break;
        QCoreApplication::processEvents();
        QThread::msleep(kPollMs);
    }
    return 0;
}

QString TRasMan::StateText(int state, int error) const {
    // A non-zero error decides the text and the state is ignored; an error code without a case
    // gives e.g. "Fehler 42".
    switch (error) {
        case 0:
            break;
        case RasError::Failed:
            // NetworkManager's own error message from the last failed call is preferred over the
            // fixed text.
            return lastError_.isEmpty() ? QStringLiteral("Verbindungsanforderung abgelehnt")
                                        : lastError_;
        case RasError::InvalidHandle:
            return QStringLiteral("Keine Verbindung hergestellt");
        case RasError::NoSuchEntry:
            return QStringLiteral("Verbindung nicht gefunden");
        case RasError::NotAvailable:
            return QStringLiteral("Netzwerkverwaltung nicht erreichbar");
        case RasError::ActivationEnded:
            return QStringLiteral("Verbindung wurde vor dem Aufbau beendet");
        default:
            return QStringLiteral("Fehler %1").arg(error);
    }
    for (const auto& row : kStateTexts)
        if (row.state == state) return QString::fromUtf8(row.text);
    return {};
}

void TRasMan::report(int state, int error) {
    Q_EMIT AsyncEvent(state, error, StateText(state, error));
}

void TRasMan::AsyncTimer() {
    const int nm = activeState(handle_);
    // Only a change is reported: polls 1, 1, 2, 3 give Connecting, Connected, Disconnected with
    // error 0.
    if (nm == lastNmState_) return;
    lastNmState_ = nm;
    if (nm == kNmActivating || nm == 0) {
        report(RasState::Connecting, 0);
    } else if (nm == kNmActivated) {
        reachedConnected_ = true;
        report(RasState::Connected, 0);
    } else {
        // Deactivating, deactivated or gone: the watch ends.
        watch_.stop();
        // Reached without ever seeing state 2, the end is reported with ActivationEnded.
        report(RasState::Disconnected, reachedConnected_ ? 0 : RasError::ActivationEnded);
    }
}
