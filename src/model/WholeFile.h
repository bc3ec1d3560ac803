// Files written whole or not at all: a temp file in the target's folder, renamed over the
// target only when every byte reached the disk.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writes `bytes` to `path` through a temp file in the same folder. False when anything failed;
// the previous file is then untouched. `permissions` 0 keeps the default (or the old file's).
bool WriteWholeFile(const QString& path, const QByteArray& bytes,
                    QFileDevice::Permissions permissions = {});

// Copies `source` over `target` whole (an existing target is replaced only on success).
bool CopyWholeFile(const QString& source, const QString& target);
