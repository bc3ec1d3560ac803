// The program's own pictures, drawn for this program: the state symbols of objects, the keys of
// infrared devices, the device pictures of the module catalogue and the remote-control layouts.
// Names are found without regard to letter case.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The picture of that name, or a null image when the program has none. Symbols and layouts are
// drawn on pure blue, the transparent colour.
QImage BuiltinPicture(const QString& name);
bool HasBuiltinPicture(const QString& name);
