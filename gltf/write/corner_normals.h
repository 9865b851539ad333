// Smoothing: the normal at each corner of a mesh's polygons.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gltf/write/mesh_polygons.h"

class WorkerThreads;

// Per corner a unit normal: the polygon's own, averaged (weighted by the
// corner's angle) with those of the polygons it reaches around the corner's
// vertex across edges where the two polygons meet within both their facet
// angles. Edges where they meet at a sharper angle keep the normals apart.
class CornerNormals {
 public:
  // Finds the corners that share a normal on the workers' threads: the
  // corners around vertices counted by pieces of at least polygonsPerPiece
  // polygons, vertices smoothed in pieces of verticesPerPiece (the normals
  // are the same for any sizes). mesh and vertices must outlive this.
  CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices, WorkerThreads& workers,
                size_t polygonsPerPiece, size_t verticesPerPiece);

  // The normal at corner of polygon, whose contour has previous before it
  // and next after it. Safe on several threads at once.
  std::array<float, 3> At(uint32_t polygon, uint32_t corner, uint32_t previous,
                          uint32_t next) const;

 private:
  const MeshPolygons& mesh_;
  const Vec3f* vertices_;
  // When any polygon smooths: each corner's set of corners sharing its
  // normal, and each set's normal, where its sum had a length (elsewhere a
  // corner keeps its polygon's). Without smoothing each corner is a set of
  // its own, worked out when asked.
  std::vector<uint32_t> setOf_;
  std::vector<std::array<float, 3>> setNormals_;
  std::vector<char> setUsable_;
};
