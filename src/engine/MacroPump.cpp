// The list of what a run may do while one of its macros runs, checked by every timer, wake-up and
// drain of the run, and the message pump between a macro's statements.
#include "engine/MacroPump.h"

#include <QCoreApplication>
#include <cstddef>
#include <iterator>

#include "model/EnumRows.h"

namespace {
static_assert(RowsInEnumOrder(kRunWorkRules, &TRunWorkRule::work),
              "one row per kind of run work, in the order of the enumerators");
static_assert(std::size(kRunWorkRules) == static_cast<size_t>(TRunWork::RunQueue) + 1);
}  // namespace

void PumpMacroEvents() {
    QCoreApplication::processEvents();
}
