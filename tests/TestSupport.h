// Helpers shared by the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>

// The temporary folder that the test main made for this process (settings and XDG folders
// point into it).
QString TestRoot();
