// A polyhedron's faces as triangles, one welded primitive per material of
// each part of the mesh, handed on part by part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gltf/write/corner_normals.h"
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

// Whether the mesh has texture coordinates.
bool HasTextureCoordinates(RefMesh& mesh);

// How large the pieces of a mesh's work on threads are.
struct PieceSizes {
  size_t faces = 1 << 14;          // fewest collected, or counted around vertices, by one thread
  size_t polygons = 8192;          // triangulated and welded together
  size_t vertices = 16384;         // smoothed together
  size_t shardVertices = 1 << 16;  // fewest welded vertices one thread looks up
  // Polygons welded together into one part's primitives: a larger mesh is
  // made and handed on in parts of these, so that only one part's corners
  // are held at once (a vertex on the seam of two parts is in both).
  size_t partPolygons = 1 << 17;
  // Whose corners the smoothing places around them at once (corner_normals.h).
  size_t placedVertices = SmoothingSizes{}.placedVertices;
};

// Triangulates meshes, a large one in pieces on the workers' threads; the
// result is the same however many threads there are and however large the
// pieces (all but the parts).
class MeshTriangulator {
 public:
  explicit MeshTriangulator(WorkerThreads& workers, PieceSizes sizes = {});
  ~MeshTriangulator();
  MeshTriangulator(const MeshTriangulator&) = delete;
  MeshTriangulator& operator=(const MeshTriangulator&) = delete;

  // Hands take each primitive in turn: the parts in face order, each
  // part's primitives in the order its faces first use their materials.
  // Texture coordinates are turned to glTF's, v measured from the top.
  // Returns the count of faces left out as faulty (mesh_polygons.h).
  int64_t Triangulate(RefScene& scene, RefMesh& mesh,
                            const std::function<void(MaterialTriangles&&)>& take);

 private:
  WorkerThreads& workers_;
  const PieceSizes sizes_;
  std::vector<std::unique_ptr<Triangulator>> triangulators_;  // one per worker
};
