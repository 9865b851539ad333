// Inputs whose import once cost the square of their size: a chain of nested
// groups (the parent links), many materials on one polyhedron (the faces
// each material takes), keys in falling time order (each moved every key
// before it) and the views of a scene file, apart, turned or alike (each
// compared with every camera kept before it, each deleted one looked up in
// them all); and inputs whose glTF output once grew beyond them: rotation
// keys far apart (sampled at every frame between), position keys far apart
// (sampled at frames too) and many animated groups (the memory each
// took). Each runs at a size and at eight times that size; the program
// fails when the time per item, or a count per item it keeps (output
// bytes, peak memory), grows more than kMaxGrowth times from one to the
// other. Linear work stays near 1, the old quadratic work went to 8. The
// glTF writer's peak memory per animated group must also stay below
// kMostBytesPerAnimatedGroup. Each input is first imported and checked to
// give the objects, cameras, materials and keys it holds; the program
// fails too when that check or any run fails, or a benchmark ran at one
// size only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "gltf/write/gltf_writer.h"
#include "import/reader.h"
#include "refhost/refhost.h"
#include "tests/support/cob_builder.h"

namespace {

constexpr double kMaxGrowth = 3.0;
constexpr int kFacesPerMaterial = 10;
constexpr int kFarApartKeys = 200;
constexpr double kMostBytesPerAnimatedGroup = 16384;
// A group with one channel reads as the group and the axis its keys move
// about: 2 objects, and besides the channel's keys one on each of the
// group's two other tracks and on each of the axis's three.
constexpr int kObjectsPerKeyedGroup = 2;
constexpr int kKeysBesideTheChannel = 5;
// The counts per item that are checked for growth besides the time.
constexpr const char* kCountsPerItem[] = {"outputBytesPerItem", "peakBytesPerItem"};

// n groups, each the child of the one before.
std::string NestedGroupsFile(int n) {
  CobBuilder file;
  for (int level = 1; level <= n; ++level) file.group(level, level - 1, {});
  return file.end().text();
}

// One polyhedron of n * kFacesPerMaterial triangles and n materials, each
// taken by every n-th face.
std::string ManyMaterialsFile(int n) {
  CobPolyhedron p;
  p.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int face = 0; face < n * kFacesPerMaterial; ++face) {
    CobFace f;
    f.pairs = {{0, 0}, {1, 0}, {2, 0}};
    f.material = static_cast<uint16_t>(face % n);
    p.faces.push_back(f);
  }
  CobBuilder file;
  file.polyhedron(1, 0, p);
  for (int number = 0; number < n; ++number) {
    CobMaterial m;
    m.number = static_cast<uint16_t>(number);
    m.colour[0] = static_cast<float>(number) / static_cast<float>(n);
    file.material(2 + number, 1, m);
  }
  return file.end().text();
}

// One group with a position channel of n keys, the latest first.
std::string FallingKeysFile(int n) {
  CobChannel channel;
  for (int key = n; key > 0; --key) {
    CobKey k;
    k.time = static_cast<float>(key);
    channel.keys.push_back(k);
  }
  CobBuilder file;
  file.group(1, 0, {});
  file.channel(2, 1, channel);
  return file.end().binary().text();
}

enum class Views { kApart, kTurning, kAlike };

// A scene file with one list of n views: each moved along x from the last,
// each in one place with its x axis turned a little further, or all alike.
std::string ViewsFile(int n, Views views) {
  std::vector<CobEye> eyes(static_cast<size_t>(n));
  for (int view = 0; view < n; ++view) {
    CobEye& eye = eyes[static_cast<size_t>(view)];
    if (views == Views::kApart) eye.centre[0] = static_cast<float>(view);
    if (views == Views::kTurning) eye.axes[0][1] = 1e-5f * static_cast<float>(view);
  }
  CobBuilder file;
  file.scene(1);
  file.views(2, 0, 8, eyes);
  return file.end().binary().text();
}

// One group turning by a half and a quarter turn about x by turns, its
// rotation keys gap frames apart.
std::string FarApartRotationKeysFile(int gap) {
  CobChannel channel;
  channel.kind = 'r';
  for (int key = 0; key < kFarApartKeys; ++key) {
    channel.keys.push_back(
        CobKey::At(static_cast<float>(key * gap), {1, 0, 0, static_cast<float>(key % 2)}));
  }
  CobBuilder file;
  file.group(1, 0, {});
  file.channel(2, 1, channel);
  return file.end().binary().text();
}

// One group moved 5 units back and forth, its position keys gap frames
// apart.
std::string FarApartPositionKeysFile(int gap) {
  CobChannel channel;
  for (int key = 0; key < kFarApartKeys; ++key) {
    channel.keys.push_back(
        CobKey::At(static_cast<float>(key * gap), {static_cast<float>(5 * (key % 2)), 0, 0}));
  }
  CobBuilder file;
  file.group(1, 0, {});
  file.channel(2, 1, channel);
  return file.end().binary().text();
}

// n groups, each moved by two keys.
std::string MovedGroupsFile(int n) {
  CobChannel channel;
  channel.keys = {CobKey::At(0, {0, 0, 0}), CobKey::At(30, {0, 1, 0})};
  CobBuilder file;
  for (int group = 0; group < n; ++group) {
    file.group(2 * group + 1, 0, {});
    file.channel(2 * group + 2, 2 * group + 1, channel);
  }
  return file.end().binary().text();
}

void Import(const std::string& file, RefScene* scene) {
  MemoryStream stream(file);
  RefServices services;
  CobReader reader(services, stream, *scene);
  reader.CheckHeader();
  reader.ReadFile();
}

// A scene's contents as one line to compare.
std::string Contents(int64_t objects, int64_t cameras, int64_t materials, int64_t keys) {
  return std::to_string(objects) + " objects, " + std::to_string(cameras) + " cameras, " +
         std::to_string(materials) + " materials, " + std::to_string(keys) + " keys";
}

// What an import put in the scene.
std::string WhatWasBuilt(RefScene& scene) {
  int keys = 0;
  if (RefAnimation* animation = scene.animation()) {
    for (RefObject* object : scene.ObjectsInTreeOrder()) {
      HostObjectTracks* tracks = animation->GetObjectTracks(object);
      for (int track : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
        keys += tracks->KeyCount(track);
      }
    }
  }
  return Contents(scene.Objects()->Count(), scene.Cameras()->Count(), scene.Materials()->Count(),
                  keys);
}

// Imports the file into the scene; false, and the run an error, when that
// builds anything but what expected says (see Contents).
bool ImportedAsExpected(benchmark::State& state, const std::string& file,
                        const std::string& expected, RefScene* scene) {
  Import(file, scene);
  const std::string built = WhatWasBuilt(*scene);
  if (built == expected) return true;
  state.SkipWithError(("the import built " + built + ", not " + expected).c_str());
  return false;
}

// Times the import of the file, once checked to build what expected says.
void ImportFile(benchmark::State& state, const std::string& file, const std::string& expected) {
  RefScene checked;
  if (!ImportedAsExpected(state, file, expected, &checked)) return;
  for (auto _ : state) {
    RefScene scene;
    Import(file, &scene);
    benchmark::DoNotOptimize(scene.Objects()->Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Counts the bytes written and keeps none.
class CountingBuffer : public std::streambuf {
 public:
  size_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return traits_type::not_eof(c);
  }
};

// Writes the file's scene, once checked to hold what expected says, as
// .glb; items are what items says, and the counters the output's bytes and
// the writer's peak memory per item.
void WriteGltfOf(benchmark::State& state, const std::string& file, const std::string& expected,
                 double items) {
  RefScene scene;
  if (!ImportedAsExpected(state, file, expected, &scene)) return;
  GltfOptions options;
  options.binary = true;
  options.name = "growth";
  size_t bytes = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    CountingBuffer counted;
    std::ostream out(&counted);
    AllocationScope scope;
    WriteGltf(scene, options, out);
    peak = scope.Stop().peakBytes;
    bytes = counted.count;
  }
  state.counters["outputBytesPerItem"] = static_cast<double>(bytes) / items;
  state.counters["peakBytesPerItem"] = static_cast<double>(peak) / items;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items));
}

void BM_ImportNestedGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ImportFile(state, NestedGroupsFile(n), Contents(n, 0, 0, 0));
}
void BM_ImportManyMaterials(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ImportFile(state, ManyMaterialsFile(n), Contents(1, 0, n, 0));
}

void BM_ImportFallingKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ImportFile(state, FallingKeysFile(n),
             Contents(kObjectsPerKeyedGroup, 0, 0, n + kKeysBesideTheChannel));
}

// Views apart or turned are cameras each; alike, one.
void BM_ImportViewsApart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ImportFile(state, ViewsFile(n, Views::kApart), Contents(n, n, 0, 0));
}
void BM_ImportViewsTurning(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ImportFile(state, ViewsFile(n, Views::kTurning), Contents(n, n, 0, 0));
}
void BM_ImportViewsAlike(benchmark::State& state) {
  ImportFile(state, ViewsFile(static_cast<int>(state.range(0)), Views::kAlike),
             Contents(1, 1, 0, 0));
}

// Items: the input's bytes, which the gap between keys barely changes.
void BM_GltfFarApartRotationKeys(benchmark::State& state) {
  const std::string file = FarApartRotationKeysFile(static_cast<int>(state.range(0)));
  WriteGltfOf(state, file,
              Contents(kObjectsPerKeyedGroup, 0, 0, kFarApartKeys + kKeysBesideTheChannel),
              static_cast<double>(file.size()));
}

void BM_GltfFarApartPositionKeys(benchmark::State& state) {
  const std::string file = FarApartPositionKeysFile(static_cast<int>(state.range(0)));
  WriteGltfOf(state, file,
              Contents(kObjectsPerKeyedGroup, 0, 0, kFarApartKeys + kKeysBesideTheChannel),
              static_cast<double>(file.size()));
}

// Items: the groups.
void BM_GltfAnimatedGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  WriteGltfOf(state, MovedGroupsFile(n),
              Contents(kObjectsPerKeyedGroup * n, 0, 0, (2 + kKeysBesideTheChannel) * n), n);
}

BENCHMARK(BM_ImportNestedGroups)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportManyMaterials)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFallingKeys)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportViewsApart)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportViewsTurning)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportViewsAlike)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfFarApartRotationKeys)->Arg(1250)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfFarApartPositionKeys)->Arg(1250)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfAnimatedGroups)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Prints the runs and keeps, per benchmark and size, the fastest time per
// item; a run that ended in an error, or gave no rate, is kept as a failure.
class GrowthReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (run.error_occurred || rate == run.counters.end() || rate->second.value <= 0) {
        failedRuns_.push_back(run.benchmark_name() + ": " +
                              (run.error_occurred ? run.error_message : "no time per item"));
        continue;
      }
      const std::string& name = run.run_name.function_name;
      Keep(&perItem_["time per item"][name][run.run_name.args], 1.0 / rate->second.value);
      for (const char* count : kCountsPerItem) {
        auto kept = run.counters.find(count);
        if (kept == run.counters.end()) continue;
        Keep(&perItem_[count][name][run.run_name.args], kept->second.value);
        if (name == "BM_GltfAnimatedGroups" && std::string(count) == "peakBytesPerItem") {
          animatedGroupBytes_ = std::max(animatedGroupBytes_, kept->second.value);
        }
      }
    }
  }

  // True when every run succeeded, and every benchmark ran at two sizes
  // and kept within kMaxGrowth from its smallest to its largest.
  bool GrowthWithinBound() const {
    bool within = failedRuns_.empty();
    for (const std::string& failed : failedRuns_) std::printf("%s: FAILED\n", failed.c_str());
    for (const auto& [what, benchmarks] : perItem_) {
      for (const auto& [name, sizes] : benchmarks) {
        if (sizes.size() < 2) {
          std::printf("%s: %s measured at %zu size, not two: FAILED\n", name.c_str(), what.c_str(),
                      sizes.size());
          within = false;
          continue;
        }
        const double growth = Largest(sizes) / Smallest(sizes);
        const bool ok = growth <= kMaxGrowth;
        std::printf("%s: %s grows %.2f times over an eightfold input (bound %.1f)%s\n",
                    name.c_str(), what.c_str(), growth, kMaxGrowth, ok ? "" : ": FAILED");
        within = within && ok;
      }
    }
    if (animatedGroupBytes_ > 0) {
      const bool ok = animatedGroupBytes_ <= kMostBytesPerAnimatedGroup;
      std::printf(
          "BM_GltfAnimatedGroups: peak memory %.0f bytes per animated group (bound %.0f)%s\n",
          animatedGroupBytes_, kMostBytesPerAnimatedGroup, ok ? "" : ": FAILED");
      within = within && ok;
    }
    return within;
  }

 private:
  // Keeps the smallest of the runs: the one least disturbed.
  static void Keep(double* best, double value) {
    *best = *best == 0 ? value : std::min(*best, value);
  }

  using Sizes = std::map<std::string, double>;
  static double Smallest(const Sizes& sizes) { return At(sizes, false); }
  static double Largest(const Sizes& sizes) { return At(sizes, true); }
  static double At(const Sizes& sizes, bool largest) {
    auto size = [](const std::string& args) { return std::stol(args.empty() ? "0" : args); };
    auto pick = std::minmax_element(sizes.begin(), sizes.end(), [&](const auto& a, const auto& b) {
      return size(a.first) < size(b.first);
    });
    return (largest ? pick.second : pick.first)->second;
  }

  // What is counted, then the benchmark, then its size.
  std::map<std::string, std::map<std::string, Sizes>> perItem_;
  std::vector<std::string> failedRuns_;
  double animatedGroupBytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.GrowthWithinBound() ? 0 : 1;
}
