/*
 * Times DecodeTime on one fixed value, keeping the hour output observed.
 */
#include <benchmark/benchmark.h>
#include "model/DateTime.h"
static void BM_DecodeTime(benchmark::State& state) {
    int h, m, s, ms;
    for (auto _ : state) { DecodeTime(0.123456, h, m, s, ms); benchmark::DoNotOptimize(h); }
}
BENCHMARK(BM_DecodeTime);
BENCHMARK_MAIN();
