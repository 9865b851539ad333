// A mesh triangulated in pieces on several threads comes out as it does in
// one piece on one thread: the same primitives, vertices in the same order
// (each where it is first used), byte for byte. One made in parts holds the
// same triangles, corner for corner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gltf/write/mesh_triangles.h"
#include "common/worker_threads.h"
#include "tests/gltf/support/gltf_test_support.h"

namespace {

// A rolling grid of quads, some of them concave darts and some with holes
// (the tessellator), a sharp fold, three materials (one faceted) in bands,
// texture coordinates on part of it, a vertex repeated at another index, a
// book of pages on one edge (more uses than are compared with each other),
// a face crossing itself and a face naming a vertex the mesh lacks.
TestMesh MixedMesh(RefScene& scene) {
  HostMaterial* smooth = AddMaterial(scene, {1, 0, 0}, 40);
  HostMaterial* wide = AddMaterial(scene, {0, 1, 0}, 80);
  HostMaterial* faceted = AddMaterial(scene, {0, 0, 1}, 0);
  HostMaterial* materials[] = {smooth, wide, faceted};
  constexpr int kSide = 24, kRow = kSide + 1;
  TestMesh m;
  for (int y = 0; y < kRow; ++y) {
    for (int x = 0; x < kRow; ++x) {
      const float fold = x < kSide / 2 ? 0.0f : static_cast<float>(x - kSide / 2);
      m.vertices.push_back(
          {static_cast<float>(x), static_cast<float>(y), 0.2f * std::sin(0.7f * x * y) + fold});
      m.textureVertices.push_back(
          {x / static_cast<float>(kSide), y / static_cast<float>(kSide) - 1});
    }
  }
  const Vec3f again = m.vertices[3 * kRow + 3];
  m.vertices.push_back(again);  // the same place at another index
  const int32_t repeated = static_cast<int32_t>(m.vertices.size() - 1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int32_t c = y * kRow + x;
      TestFace face;
      face.vertices = {c, c + 1, c + kRow + 1, c + kRow};
      if (x == 3 && y == 2) face.vertices[2] = repeated;
      if (y < kSide / 2) face.textures = {c, c + 1, c + kRow + 1, c + kRow};
      face.material = materials[(x / 5 + y / 7) % 3];
      if ((x + 2 * y) % 7 == 0) {
        const Vec3f a = m.vertices[c];
        m.vertices.push_back({a.x + 0.8f, a.y + 0.2f, a.z});
        face.vertices[2] = static_cast<int32_t>(m.vertices.size() - 1);
      }
      m.faces.push_back(face);
      if ((x * 5 + y) % 11 == 0 && (x + 2 * y) % 7 != 0) {
        const Vec3f a = m.vertices[c];
        const auto first = static_cast<int32_t>(m.vertices.size());
        m.vertices.push_back({a.x + 0.3f, a.y + 0.3f, a.z});
        m.vertices.push_back({a.x + 0.6f, a.y + 0.3f, a.z});
        m.vertices.push_back({a.x + 0.5f, a.y + 0.6f, a.z});
        m.faces.push_back({{first, first + 1, first + 2}, {}, face.material, true});
      }
    }
  }
  // Pages on the edge from vertex 0 to a point above it, most of them
  // turned a quarter away from every tenth.
  m.vertices.push_back({0, 0, 3});
  const int32_t top = static_cast<int32_t>(m.vertices.size() - 1);
  for (int page = 0; page < 30; ++page) {
    const float turn = page % 10 == 0 ? 0.01f * page : 1.57f + 0.01f * page;
    m.vertices.push_back({-std::cos(turn), -std::sin(turn), 1.5f});
    m.faces.push_back({{0, top, static_cast<int32_t>(m.vertices.size() - 1)}, {}, smooth});
  }
  // A bow tie, whose crossing the tessellator makes a corner of.
  const auto tie = static_cast<int32_t>(m.vertices.size());
  for (const Vec3f& p : std::vector<Vec3f>{{30, 0, 0}, {31, 1, 0}, {31, 0, 0}, {30, 1, 0}}) {
    m.vertices.push_back(p);
  }
  m.faces.push_back({{tie, tie + 1, tie + 2, tie + 3}, {}, wide});
  m.faces.push_back({{0, 1, 100000}, {}, smooth});
  return m;
}

struct Triangulated {
  std::vector<MaterialTriangles> primitives;
  int64_t faultyFaces = 0;
};

Triangulated TriangulateMesh(WorkerThreads& workers, const PieceSizes& sizes, RefScene& scene,
                             RefMesh& mesh) {
  Triangulated result;
  result.faultyFaces = MeshTriangulator(workers, sizes).Triangulate(
      scene, mesh,
      [&](MaterialTriangles&& primitive) { result.primitives.push_back(std::move(primitive)); });
  return result;
}

// Every corner of a material's triangles in order: its position, normal
// and texture coordinates.
std::vector<float> CornersOf(const std::vector<MaterialTriangles>& primitives,
                             MaterialSlot material) {
  std::vector<float> corners;
  for (const MaterialTriangles& p : primitives) {
    if (p.material != material) continue;
    for (const uint32_t i : p.indices) {
      corners.insert(corners.end(), &p.positions[3 * i], &p.positions[3 * i] + 3);
      corners.insert(corners.end(), &p.normals[3 * i], &p.normals[3 * i] + 3);
      corners.insert(corners.end(), &p.uvs[2 * i], &p.uvs[2 * i] + 2);
    }
  }
  return corners;
}

void ExpectSameBytes(const std::vector<float>& a, const std::vector<float>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << what;
}

TEST(MeshPieces, ResultIsTheSameForAnyThreadsAndPieceSizes) {
  RefScene scene;
  RefObject* object = AddPolyhedron(scene, "Mixed", MixedMesh(scene));
  WorkerThreads one(1);
  const Triangulated whole = TriangulateMesh(one, {}, scene, *object->mesh());
  ASSERT_EQ(whole.primitives.size(), 3u);
  EXPECT_EQ(whole.faultyFaces, 1);
  struct Case {
    size_t threads;
    PieceSizes sizes;
  } cases[] = {
      {8, {1, 1, 5, 16}}, {8, {5, 3, 64, 1}},        {3, {2, 7, 1, 100}},
      {1, {1, 2, 3, 4}},  {8, {100, 64, 100000, 1}},
      // Corners placed around a window of vertices at a time: one piece of
      // vertices, several, fewer vertices than a piece.
      {8, {.faces = 3, .vertices = 5, .placedVertices = 5}},
      {3, {.faces = 1, .vertices = 7, .placedVertices = 64}},
      {1, {.vertices = 16, .placedVertices = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, pieces of " << c.sizes.faces << " faces, "
                 << c.sizes.polygons << " polygons, " << c.sizes.vertices << " vertices, shards of "
                 << c.sizes.shardVertices << ", corners placed around "
                 << c.sizes.placedVertices << " vertices at once");
    WorkerThreads workers(c.threads);
    const Triangulated pieced = TriangulateMesh(workers, c.sizes, scene, *object->mesh());
    EXPECT_EQ(pieced.faultyFaces, whole.faultyFaces);
    ASSERT_EQ(pieced.primitives.size(), whole.primitives.size());
    for (size_t p = 0; p < whole.primitives.size(); ++p) {
      const MaterialTriangles& a = pieced.primitives[p];
      const MaterialTriangles& b = whole.primitives[p];
      EXPECT_EQ(a.material, b.material);
      ExpectSameBytes(a.positions, b.positions, "positions");
      ExpectSameBytes(a.normals, b.normals, "normals");
      ExpectSameBytes(a.uvs, b.uvs, "texture coordinates");
      EXPECT_EQ(a.indices, b.indices);
    }
  }
}

TEST(MeshPieces, PartsHoldTheSameTrianglesInTurn) {
  RefScene scene;
  RefObject* object = AddPolyhedron(scene, "Mixed", MixedMesh(scene));
  WorkerThreads workers(4);
  const Triangulated whole = TriangulateMesh(workers, {}, scene, *object->mesh());
  for (const size_t partPolygons : {size_t{1}, size_t{37}, size_t{200}}) {
    SCOPED_TRACE(testing::Message() << "parts of " << partPolygons << " polygons");
    PieceSizes sizes;
    sizes.polygons = 16;
    sizes.partPolygons = partPolygons;
    const Triangulated parted = TriangulateMesh(workers, sizes, scene, *object->mesh());
    EXPECT_EQ(parted.faultyFaces, whole.faultyFaces);
    EXPECT_GT(parted.primitives.size(), whole.primitives.size());
    for (const MaterialTriangles& primitive : whole.primitives) {
      ExpectSameBytes(CornersOf(parted.primitives, primitive.material),
                      CornersOf(whole.primitives, primitive.material), "corners");
    }
  }
}

}  // namespace
