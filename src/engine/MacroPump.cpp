// The list of what a run may do while one of its macros runs, checked by every timer, wake-up and
// drain of the run, and the message pump between a macro's statements.
#include "engine/MacroPump.h"

#include <QCoreApplication>
#include <cstddef>
#include <iterator>

namespace {
constexpr bool runWorkRulesInOrder() {
    for (size_t i = 0; i < std::size(kRunWorkRules); ++i)
        if (static_cast<size_t>(kRunWorkRules[i].work) != i) return false;
    return true;
}
static_assert(runWorkRulesInOrder(),
              "one row per kind of run work, in the order of the enumerators");
static_assert(std::size(kRunWorkRules) == static_cast<size_t>(TRunWork::RunQueue) + 1);
}  // namespace

void PumpMacroEvents() {
    QCoreApplication::processEvents();
}
