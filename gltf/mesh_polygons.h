// A polyhedron's faces as polygons: each face with the hole faces that
// follow it, the corners of all of them numbered in face order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/object.h"

class RefScene;

// A run of corner numbers around one outline or hole of a polygon.
struct Contour {
  uint32_t begin, end;
  uint32_t polygon;
  uint32_t size() const { return end - begin; }
};

struct MeshPolygon {
  MaterialSlot material = 0;
  // Its contours in MeshPolygons::contours: the outline, then the holes.
  uint32_t firstContour = 0, contourCount = 0;
  std::array<double, 3> normal = {0, 0, 0};  // unit, from the outline
  // Faces meeting this one at an edge within this angle (radians) are
  // smoothed across it; none when not above 0.
  float facetAngle = 0;
};

struct MeshPolygons {
  std::vector<MeshPolygon> polygons;
  std::vector<Contour> contours;
  // Per corner: its vertex, and its texture vertex (-1 without one).
  std::vector<int32_t> cornerVertex;
  std::vector<int32_t> cornerTexture;
  // Faces and holes left out: a corner names a vertex the mesh lacks or
  // one that is not a finite point.
  int64_t faultyFaces = 0;
};

// Polygons of the mesh with at least three corners and an outline of some
// area. A hole belongs to the face before it; one before any face is left
// out as faulty. The scene tells materials and their facet angles.
MeshPolygons CollectPolygons(RefScene& scene, HostMesh& mesh);
