// A polyhedron's faces as triangles, one welded primitive per material.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gltf/write/triangulate.h"
#include "gltf/write/vertex_welding.h"
#include "host/object.h"

class RefMesh;
class RefScene;
class WorkerThreads;

// Each distinct corner once, and three indices per triangle.
struct MaterialTriangles : WeldedArrays {
  MaterialSlot material = 0;
};

struct MeshTriangles {
  // In the order the faces first use their materials.
  std::vector<MaterialTriangles> primitives;
  bool textured = false;  // the mesh has texture coordinates
  int64_t faultyFaces = 0;
};

// How large the pieces of a mesh's work on threads are.
struct PieceSizes {
  size_t faces = 1 << 14;          // fewest collected, or counted around vertices, by one thread
  size_t polygons = 8192;          // triangulated and welded together
  size_t vertices = 16384;         // smoothed together
  size_t shardVertices = 1 << 16;  // fewest welded vertices one thread looks up
};

// Triangulates meshes, a large one in pieces on the workers' threads; the
// result is the same however many threads there are and however large the
// pieces.
class MeshTriangulator {
 public:
  explicit MeshTriangulator(WorkerThreads& workers, PieceSizes sizes = {});
  ~MeshTriangulator();
  MeshTriangulator(const MeshTriangulator&) = delete;
  MeshTriangulator& operator=(const MeshTriangulator&) = delete;

  // Texture coordinates are turned to glTF's, v measured from the top.
  MeshTriangles Triangulate(RefScene& scene, RefMesh& mesh);

 private:
  WorkerThreads& workers_;
  const PieceSizes sizes_;
  std::vector<std::unique_ptr<Triangulator>> triangulators_;  // one per worker
};
