// The grid sizes every benchmark runs: about a thousand, ten thousand, a
// hundred thousand and a million quads, so that the cost per face shows
// whether work grows with the input alone.
#pragma once

#include <benchmark/benchmark.h>

inline void GridSides(benchmark::internal::Benchmark* benchmark) {
  for (int side : {32, 100, 316, 1000}) benchmark->Arg(side);
}
