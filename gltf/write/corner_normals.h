// Smoothing: the normal at each corner of a mesh's polygons.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gltf/write/mesh_polygons.h"

class WorkerThreads;

// How the smoothing's work is cut up (the normals are the same for any).
struct SmoothingSizes {
  size_t polygons = 1 << 14;  // fewest whose corners one thread counts or places
  size_t vertices = 16384;    // smoothed together on one thread, rounded up to a power of 2
  // Whose corners are placed around them at once: more are done one
  // window of these after another, each going over every corner again.
  // A window's corners (16 MB on a mesh of quads) are above the size from
  // which cobtool maps blocks from the system: they go back to it whole.
  size_t placedVertices = 1 << 19;
};

// Per corner a unit normal: the polygon's own, averaged (weighted by the
// corner's angle) with those of the polygons it reaches around the corner's
// vertex across edges where the two polygons meet within both their facet
// angles. Edges where they meet at a sharper angle keep the normals apart.
class CornerNormals {
 public:
  // Finds the corners that share a normal on the workers' threads. mesh
  // and vertices must outlive this.
  CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices, WorkerThreads& workers,
                const SmoothingSizes& sizes);

  // The normal at corner of polygon, whose contour has previous before it
  // and next after it. Safe on several threads at once.
  std::array<float, 3> At(uint32_t polygon, uint32_t corner, uint32_t previous,
                          uint32_t next) const;

 private:
  const MeshPolygons& mesh_;
  const Vec3f* vertices_;
  // Vertices are smoothed in pieces of 2 to this power: a corner's piece
  // is found by a shift.
  const int pieceShift_;
  // When any polygon smooths: each corner's set of corners sharing its
  // normal, numbered within its vertex's piece of vertices, and each
  // piece's sets' normals, zero where a sum had no length (there a corner
  // keeps its polygon's). Without smoothing each corner is a set of its
  // own, worked out when asked.
  std::vector<uint32_t> setOf_;
  std::vector<std::vector<std::array<float, 3>>> setNormals_;
};
