// Import of one polyhedron of up to a million faces: time, and what the import
// allocates (which must never grow face by face).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/grid_file.h"
#include "bench/grid_sides.h"
#include "import/reader.h"
#include "refhost/refhost.h"
#include "tests/support/cob_builder.h"

namespace {

void ImportGrid(benchmark::State& state, bool ascii) {
  const std::string file = GridFile(ascii, static_cast<int>(state.range(0)));
  AllocationCounts counts;
  for (auto _ : state) {
    MemoryStream stream(file);
    RefServices services;
    AllocationScope scope;
    {
      RefScene scene;
      CobReader reader(services, stream, scene);
      reader.CheckHeader();
      reader.ReadFile();
      benchmark::DoNotOptimize(scene.Meshes()->Count());
    }
    counts = scope.Stop();
  }
  const double faces = static_cast<double>(state.range(0)) * state.range(0);
  state.counters["faces"] = faces;
  state.counters["allocations"] = static_cast<double>(counts.allocations);
  state.counters["allocMB"] = counts.bytes / 1048576.0;
  state.counters["peakMB"] = counts.peakBytes / 1048576.0;
  state.counters["fileMB"] = file.size() / 1048576.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxRssMB"] = usage.ru_maxrss / 1024.0;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(faces));
}

void BM_ImportBinaryGrid(benchmark::State& state) { ImportGrid(state, false); }
void BM_ImportAsciiGrid(benchmark::State& state) { ImportGrid(state, true); }

BENCHMARK(BM_ImportBinaryGrid)->Apply(GridSides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiGrid)->Apply(GridSides)->Unit(benchmark::kMillisecond);

// A scene file whose saved views hold n eye records: half of them at places
// of their own, half repeating one of those. Every view camera is compared
// with the cameras kept before it, so the time grows with n squared.
void BM_ImportSceneViews(benchmark::State& state) {
  const int eyes = static_cast<int>(state.range(0));
  std::vector<CobEye> list(static_cast<size_t>(eyes));
  for (int i = 0; i < eyes; ++i) {
    list[static_cast<size_t>(i)].centre[0] = static_cast<float>(i % (eyes / 2));
  }
  CobBuilder builder;
  const std::string file = builder.scene(1).views(2, 0, 8, list).end().binary().text();
  for (auto _ : state) {
    MemoryStream stream(file);
    RefServices services;
    RefScene scene;
    CobReader reader(services, stream, scene);
    reader.CheckHeader();
    reader.ReadFile();
    if (scene.Cameras()->Count() != eyes / 2) state.SkipWithError("wrong camera count");
  }
  state.SetItemsProcessed(state.iterations() * eyes);
}
BENCHMARK(BM_ImportSceneViews)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
