// The device models of the RZ64 line with a known key layout: each turns an empty TEActPanel into
// the model's picture with a clickable button over every key.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "view/ExtCtrlObj.h"

// The buttons of a layout in the order they get their ids (0, 1, 2 ...); empty for an unknown key.
QList<TShapeBtnRec> ActionPanelButtons(const QString& key);
// Sets the panel's id and position and, for a known key, its picture ("UB_" + key), its size and
// its buttons. The caller sets the panel's owner itself.
void BuildActionPanel(TEActPanel* panel, int16_t id, int16_t left, int16_t top, const QString& key);
