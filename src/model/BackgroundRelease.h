// Giving back the memory of an emptied project's items on a worker thread.
#pragma once

#include <memory>
#include <vector>

#include "model/Items.h"
#include "model/StrList.h"

// What an emptied project leaves: its items, already taken out of their handles (which read as
// "no item" from then on), and the rows of its lists. Nothing here is reachable from the model.
struct TReleasedItems {
    std::vector<std::unique_ptr<TPSObj>> Objects;
    std::vector<std::unique_ptr<TDevice>> Devices;
    std::vector<std::unique_ptr<TPSModul>> Modules;
    std::vector<TStrList<PPSObj>::Row> ObjectRows;
    std::vector<TStrList<PDevice>::Row> DeviceRows;
    std::vector<TStrList<PPSModul>::Row> ModuleRows;
};

// Destroys the items on the worker, in the order handed over, and returns at once.
void ReleaseInBackground(TReleasedItems items);
// Returns when everything handed over so far is destroyed: for measuring memory, and before a
// fork, whose child must not find the worker's lock held.
void WaitForReleases();
