// Export of one polyhedron of up to a million faces in either form: time, and
// what the writer allocates besides the growing output.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/allocation_counter.h"
#include "bench/grid_file.h"
#include "bench/grid_sides.h"
#include "import/reader.h"
#include "plugin/operations.h"
#include "refhost/refhost.h"

namespace {

void ExportGrid(benchmark::State& state, bool ascii) {
  RefServices services;
  RefScene scene;
  // The grid is read from its binary form for both exports, so they write the same scene; the
  // import stays outside the timed loop.
  MemoryStream input(GridFile(false, static_cast<int>(state.range(0))));
  CobReader reader(services, input, scene);
  reader.CheckHeader();
  reader.ReadFile();

  AllocationCounts counts;
  size_t fileSize = 0;
  for (auto _ : state) {
    MemoryStream output;
    // Opened after the output exists and stopped right after the export, so the counts cover
    // ExportFile alone, growth of the output included. Each iteration resets them, and the last
    // one's are reported.
    AllocationScope scope;
    ExportFile(services, scene, output, ascii);
    counts = scope.Stop();
    fileSize = output.bytes().size();
  }
  // The argument is the side: 316 gives 99856 faces.
  const double faces = static_cast<double>(state.range(0)) * state.range(0);
  state.counters["faces"] = faces;
  state.counters["allocations"] = static_cast<double>(counts.allocations);
  state.counters["fileMB"] = fileSize / 1048576.0;
  // Rates need totals over the iterations, while the counters above describe one export.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(faces));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fileSize));
}

void BM_ExportBinaryGrid(benchmark::State& state) { ExportGrid(state, false); }
void BM_ExportAsciiGrid(benchmark::State& state) { ExportGrid(state, true); }

BENCHMARK(BM_ExportBinaryGrid)->Apply(GridSides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAsciiGrid)->Apply(GridSides)->Unit(benchmark::kMillisecond);

}  // namespace
