// Tables indexed by an enumeration, checked at compile time: the row of each enumerator stands at
// the enumerator's place, so that a lookup is an index and a row added in the wrong place fails
// the build.
#pragma once

#include <cstddef>

// Row i is the row of enumerator i (its `key`).
template <typename Row, std::size_t N, typename Enum>
constexpr bool RowsInEnumOrder(const Row (&rows)[N], Enum Row::*key) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].*key) != i) return false;
    return true;
}

// Rows in the enumerators' order, and one for each enumerator before `Enum::Count`.
template <typename Row, std::size_t N, typename Enum>
constexpr bool OneRowPerEnumerator(const Row (&rows)[N], Enum Row::*key) {
    return RowsInEnumOrder(rows, key) && N == static_cast<std::size_t>(Enum::Count);
}
