// A sorted list box: its items in German order (model/SortOrder.h) instead of Qt's order by code
// point.
#pragma once

class QListWidget;

// Puts the items of `list` into German order with letter case ignored; equal texts keep their
// order, and the current item stays current. Call after filling the list or changing a text.
void SortListItems(QListWidget* list);
