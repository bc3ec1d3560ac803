// The German texts of the system's error causes: one table, looked up by errno, so that a log
// line never mixes the program's German with the system's English.
#include "model/SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {
// Pairs an errno value with its German text, stored as UTF-8 and decoded with fromUtf8 when
// returned.
struct ErrorText {
    int error;
    const char* text;
};

// Searched front to back, so the first entry with a matching value wins; any errno value not
// listed here falls through to the numbered text in SystemErrorText.
constexpr ErrorText kErrorTexts[] = {
    {EPERM, "Vorgang nicht zulässig"},
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Gerät oder Adresse nicht vorhanden"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {ENOMEM, "Nicht genügend Hauptspeicher"},
    {EACCES, "Keine Berechtigung"},
    {EBUSY, "Gerät oder Ressource belegt"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Ungültige Verknüpfung über Gerätegrenzen hinweg"},
    {ENODEV, "Gerät nicht vorhanden"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {EISDIR, "Ist ein Verzeichnis"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMFILE, "Zu viele offene Dateien"},
    {ETXTBSY, "Programmdatei ist belegt"},
    {EFBIG, "Datei zu groß"},
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {ESPIPE, "Unzulässige Positionierung"},
    {EROFS, "Dateisystem ist nur lesbar"},
    {EMLINK, "Zu viele Links"},
    {EPIPE, "Datenübergabe unterbrochen (broken pipe)"},
    {ENAMETOOLONG, "Dateiname zu lang"},
    {ENOTEMPTY, "Verzeichnis nicht leer"},
    {ELOOP, "Zu viele Ebenen aus symbolischen Links"},
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
    {ESTALE, "Veraltete Dateizugriffsnummer (file handle)"},
    {ETIMEDOUT, "Die Wartezeit für die Verbindung ist abgelaufen"},
    {ECONNREFUSED, "Verbindungsaufbau abgelehnt"},
};
}  // namespace

// A linear search of the table; an unlisted value n gives "Systemfehler n (…)" with the system's
// strerror text, decoded from the local 8-bit encoding.
QString SystemErrorText(int error) {
    for (const ErrorText& e : kErrorTexts)
        if (e.error == error) return QString::fromUtf8(e.text);
    return QStringLiteral("Systemfehler %1 (%2)")
        .arg(QString::number(error), QString::fromLocal8Bit(std::strerror(error)));
}

// The cause goes on its own line, separated by a carriage return "\r" rather than "\n".
QString WithCause(const QString& message, int error) {
    if (error == 0) return message;
    return message + QStringLiteral("\rUrsache: ") + SystemErrorText(error);
}

namespace {
// Causes that lie in the name itself or in the folders it names.
constexpr int kNameFaults[] = {ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG, ELOOP, EINVAL};
}  // namespace

// With ENOENT and path "a.dat" the text reads "Fehlerhafter Verzeichnis- oder Dateiname:
// \ra.dat\rUrsache: Datei oder Verzeichnis nicht gefunden". EACCES is not in kNameFaults, so it
// gets "Fehler beim Speichern der Datei" instead. Error 0 takes the save-failure wording and gets
// no cause line.
QString SaveFailedText(const QString& path, int error) {
    const bool nameFault =
        std::find(std::begin(kNameFaults), std::end(kNameFaults), error) != std::end(kNameFaults);
    const QString what = nameFault ? QStringLiteral("Fehlerhafter Verzeichnis- oder Dateiname")
                                   : QStringLiteral("Fehler beim Speichern der Datei");
    return WithCause(what + QStringLiteral(": \r") + path, error);
}
