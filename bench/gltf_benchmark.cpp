// glTF output of big meshes: a grid of a million quads (fans), the same
// grid with every quad turned into a concave dart (the tessellator), and a
// chain of groups a hundred thousand deep.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench/grid_file.h"
#include "gltf/write/gltf_writer.h"
#include "import/reader.h"
#include "refhost/refhost.h"

namespace {

void ImportGrid(int side, RefScene* scene) {
  const std::string file = GridFile(false, side);
  MemoryStream stream(file);
  RefServices services;
  CobReader reader(services, stream, *scene);
  reader.CheckHeader();
  reader.ReadFile();
}

// Pulls each quad's third corner towards its first, past the diagonal.
void MakeDarts(RefScene& scene) {
  HostMesh* mesh = ListItem<HostObject>(scene.Meshes(), 0)->Mesh();
  // All new corners are worked out as copies before the vertex array is resized, because a and b
  // refer into that array.
  std::vector<Vec3f> darts;
  for (int32_t f = 0; f < mesh->FaceCount(); ++f) {
    const int32_t* c = mesh->FaceVertices(f);
    const Vec3f& a = mesh->Vertices()[c[0]];
    const Vec3f& b = mesh->Vertices()[c[2]];
    // With a at (0, 0) and b at (1, 1) the corner lands at (0.3, 0.3), short of the other
    // diagonal's crossing at (0.5, 0.5), which makes the quad concave.
    darts.push_back({a.x + 0.3f * (b.x - a.x), a.y + 0.3f * (b.y - a.y), a.z});
  }
  const int32_t first = mesh->VertexCount();
  mesh->SetVertexCount(first + mesh->FaceCount(), 0);
  // Neighbouring quads share corners, so each face gets a vertex of its own, numbered after the
  // old ones, instead of moving a shared one.
  for (int32_t f = 0; f < mesh->FaceCount(); ++f) {
    mesh->Vertices()[first + f] = darts[static_cast<size_t>(f)];
    mesh->FaceVertices(f)[2] = first + f;
  }
}

void WriteScene(benchmark::State& state, RefScene& scene, double items) {
  GltfOptions options;
  options.binary = true;
  options.name = "bench";
  size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    WriteGltf(scene, options, out);
    // The stream is new each time, so its position is the size of one file.
    bytes = static_cast<size_t>(out.tellp());
  }
  state.counters["fileMB"] = static_cast<double>(bytes) / 1048576.0;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items));
}

void BM_GltfGrid(benchmark::State& state) {
  RefScene scene;
  const int side = static_cast<int>(state.range(0));
  ImportGrid(side, &scene);
  WriteScene(state, scene, static_cast<double>(side) * side);
}

void BM_GltfConcaveGrid(benchmark::State& state) {
  RefScene scene;
  const int side = static_cast<int>(state.range(0));
  ImportGrid(side, &scene);
  MakeDarts(scene);
  WriteScene(state, scene, static_cast<double>(side) * side);
}

void BM_GltfGroupChain(benchmark::State& state) {
  RefScene scene;
  // The first group gets a null parent and so is the root; each later one hangs below the one
  // before.
  HostObject* parent = nullptr;
  for (int64_t i = 0; i < state.range(0); ++i) {
    HostObject* group = scene.CreateMesh();
    group->SetParent(parent);
    parent = group;
  }
  WriteScene(state, scene, static_cast<double>(state.range(0)));
}

BENCHMARK(BM_GltfGrid)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfConcaveGrid)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfGroupChain)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main for the program; growth_benchmark.cpp defines its own, so the two cannot be linked
// together.
BENCHMARK_MAIN();
