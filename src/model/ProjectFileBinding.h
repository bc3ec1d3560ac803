// Binding after a project file is read (ProjectFileBinding.cpp): what the reader leaves as names
// and numbers becomes handles between objects, devices and modules. Nothing outside the project
// file's units includes this header.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "model/Items.h"

namespace ProjectFileDetail {

// Binds the items just read. `unbound`: the devices saved as bound to nothing; `named`: the object
// each bound device names. What binding had to decide against the numbers goes to `report`, a line
// for the user each.
void bindItems(const QSet<const TDevice*>& unbound, const QHash<const TDevice*, QString>& named,
               QStringList& report);

}  // namespace ProjectFileDetail
