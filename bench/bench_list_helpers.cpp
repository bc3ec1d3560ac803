// Cost of the ";"-list helpers on a long list: 10,000 fields, read and written near the start,
// the middle and the end, and key lookup in a list of 10,000 key entries.
#include <benchmark/benchmark.h>

#include "model/ListHelpers.h"

namespace {
// Fields in each list; the arguments 1, 5,000 and 10,000 place the field at the start, middle and
// end.
constexpr int kFields = 10000;

// Built once on first use: "Feld1;Feld2;…;Feld10000;", each field closed by ";".
const QString& fieldList() {
    static const QString list = [] {
        QString s;
        for (int i = 1; i <= kFields; ++i) s += QStringLiteral("Feld%1;").arg(i);
        return s;
    }();
    return list;
}

// Entries "K<i>:<7·i>;", so entry 3 reads "K3:21;".
const QString& keyList() {
    static const QString list = [] {
        QString s;
        for (int i = 1; i <= kFields; ++i) s += QStringLiteral("K%1:%2;").arg(i).arg(i * 7);
        return s;
    }();
    return list;
}

void BM_GetField(benchmark::State& state) {
    const QString& list = fieldList();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GetField(n, list));
}
BENCHMARK(BM_GetField)->Arg(1)->Arg(kFields / 2)->Arg(kFields);

void BM_SetField(benchmark::State& state) {
    const QString& list = fieldList();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SetField(n, QStringLiteral("X"), list));
}
BENCHMARK(BM_SetField)->Arg(1)->Arg(kFields / 2)->Arg(kFields);

void BM_FieldCount(benchmark::State& state) {
    const QString& list = fieldList();
    for (auto _ : state) benchmark::DoNotOptimize(FieldCount(list));
}
BENCHMARK(BM_FieldCount);

void BM_GetKeyValue(benchmark::State& state) {
    const QString& list = keyList();
    // The key includes the ":" that closes each key in the list.
    const QString key = QStringLiteral("K%1:").arg(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GetKeyValue(key, list));
}
BENCHMARK(BM_GetKeyValue)->Arg(1)->Arg(kFields / 2)->Arg(kFields);

void BM_SetKeyValue(benchmark::State& state) {
    const QString key = QStringLiteral("K%1:").arg(state.range(0));
    for (auto _ : state) {
        // A fresh copy per iteration, since SetKeyValue changes the list in place; the copy and
        // the detach on the first write are inside the timed loop.
        QString list = keyList();
        SetKeyValue(key, QStringLiteral("1"), list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_SetKeyValue)->Arg(1)->Arg(kFields / 2)->Arg(kFields);
}  // namespace

BENCHMARK_MAIN();
