// The settings store over QSettings: case-insensitive section and value names, integer and
// boolean values as the stored texts, and an owner-only settings file.
#include "model/RegistryEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/Convert.h"
#include "model/MsgLog.h"

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString findIgnoringCase(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return QString();
}

// Creates the file empty with mode 0600 when missing, and narrows an existing one, so that the
// passwords are never readable by others, not even between two writes.
void ensureOwnerOnlyFile(const QString& fileName) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const QByteArray path = QFile::encodeName(fileName);
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
}

void logBadValue(const QString& section, const QString& name, const QString& text) {
    LogEvent(
        QStringLiteral("Ungültiger Wert der Einstellung %1\\%2: \"%3\" - Vorgabewert verwendet")
            .arg(section, name, text));
}
}  // namespace

TRegistryEx::TRegistryEx()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Talverk"), QStringLiteral("Vesmaro"))) {
    ensureOwnerOnlyFile(settings_->fileName());
}

TRegistryEx::~TRegistryEx() {
    Flush();
}

QString TRegistryEx::storedSection(const QString& section) const {
    return findIgnoringCase(settings_->childGroups(), section);
}

bool TRegistryEx::KeyExists(const QString& section) const {
    // Sections are looked up from the top of the store, whichever section is open.
    const QString open = section_;
    while (!settings_->group().isEmpty()) settings_->endGroup();
    const bool found = !storedSection(section).isEmpty();
    if (!open.isEmpty()) settings_->beginGroup(open);
    return found;
}

bool TRegistryEx::OpenKey(const QString& section, bool canCreate) {
    CloseKey();
    QString stored = storedSection(section);
    if (stored.isEmpty()) {
        if (!canCreate) return false;
        stored = section;
    }
    section_ = stored;
    settings_->beginGroup(section_);
    return true;
}

void TRegistryEx::CloseKey() {
    while (!settings_->group().isEmpty()) settings_->endGroup();
    section_.clear();
}

QString TRegistryEx::storedName(const QString& name) const {
    return findIgnoringCase(settings_->childKeys(), name);
}

bool TRegistryEx::ValueExists(const QString& name) const {
    return !storedName(name).isEmpty();
}

std::optional<QString> TRegistryEx::ReadRaw(const QString& name) const {
    const QString stored = storedName(name);
    if (stored.isEmpty()) return std::nullopt;
    const QVariant v = settings_->value(stored);
    // A hand-edited file may hold a text with commas, which QSettings reads as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void TRegistryEx::removeOtherSpellings(const QString& name) {
    for (const QString& k : settings_->childKeys())
        if (k != name && k.compare(name, Qt::CaseInsensitive) == 0) settings_->remove(k);
}

void TRegistryEx::WriteString(const QString& name, const QString& value) {
    removeOtherSpellings(name);
    settings_->setValue(name, value);
}

void TRegistryEx::WriteInteger(const QString& name, int value) {
    removeOtherSpellings(name);
    settings_->setValue(name, QString::number(value));
}

void TRegistryEx::WriteBool(const QString& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistryEx::DeleteValue(const QString& name) {
    for (const QString& k : settings_->childKeys())
        if (k.compare(name, Qt::CaseInsensitive) == 0) settings_->remove(k);
}

bool TRegistryEx::Flush() {
    ensureOwnerOnlyFile(settings_->fileName());
    settings_->sync();
    QFile::setPermissions(settings_->fileName(), kOwnerOnly);
    return settings_->status() == QSettings::NoError;
}

QString TRegistryEx::FileName() const {
    return settings_->fileName();
}

std::optional<int> ParseStoredInteger(const QString& text) {
    int value = 0;
    if (!TryStrToInt(text.trimmed(), value)) return std::nullopt;
    return value;
}

QString ReadStringDef(const TRegistryEx& reg, const QString& name, const QString& def) {
    return reg.ReadRaw(name).value_or(def);
}

int ReadIntegerDef(const TRegistryEx& reg, const QString& name, int def) {
    const std::optional<QString> raw = reg.ReadRaw(name);
    if (!raw) return def;
    if (std::optional<int> v = ParseStoredInteger(*raw)) return *v;
    logBadValue(reg.CurrentKey(), name, *raw);
    return def;
}

bool ReadBoolDef(const TRegistryEx& reg, const QString& name, bool def) {
    const std::optional<QString> raw = reg.ReadRaw(name);
    if (!raw) return def;
    if (std::optional<int> v = ParseStoredInteger(*raw)) return *v != 0;
    // Written by hand or by an older tool as a word.
    if (raw->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (raw->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    logBadValue(reg.CurrentKey(), name, *raw);
    return def;
}
