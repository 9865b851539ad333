// A polyhedron's faces as polygons: each face with the hole faces that
// follow it, the corners of all of them numbered in face order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/object.h"

class RefMesh;
class RefScene;
class WorkerThreads;

// A run of corner numbers around one outline or hole of a polygon.
struct Contour {
  uint32_t begin, end;
  uint32_t polygon;
  uint32_t size() const { return end - begin; }
};

struct MeshPolygon {
  uint32_t material;  // in MeshPolygons::materials
  // Its first contour in MeshPolygons::contours: the outline, then the
  // holes, up to the next polygon's first.
  uint32_t firstContour;
  std::array<double, 3> normal;  // unit, from the outline
};

// Makes the elements a vector grows by without setting them, for arrays
// that threads fill (and so first touch) each in its own part.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
template <typename T>
using FilledArray = std::vector<T, UnsetAllocator<T>>;

// The corners are the host's own arrays, numbered as it stores them: those
// of faces left out are in them too, but no contour names them.
struct MeshPolygons {
  FilledArray<MeshPolygon> polygons;
  std::vector<MaterialSlot> materials;  // the faces', each once, in the order of first use
  // Beside each material: faces meeting one of it at an edge within this
  // angle (radians) are smoothed across it; none when not above 0.
  std::vector<float> facetAngles;
  FilledArray<Contour> contours;
  const int32_t* cornerVertex = nullptr;   // per corner, its vertex
  const int32_t* cornerTexture = nullptr;  // beside it, none without texture vertices
  size_t cornerCount = 0;                  // named or not
  int32_t textureCount = 0;
  // Faces and holes left out: a corner names a vertex the mesh lacks or
  // one that is not a finite point.
  int64_t faultyFaces = 0;

  // The end of a polygon's contours.
  uint32_t ContourEnd(size_t polygon) const {
    return polygon + 1 < polygons.size() ? polygons[polygon + 1].firstContour
                                         : static_cast<uint32_t>(contours.size());
  }
  float FacetAngle(const MeshPolygon& polygon) const { return facetAngles[polygon.material]; }

  // The corner's texture vertex, -1 without one.
  int32_t TextureOf(uint32_t corner) const {
    if (cornerTexture == nullptr) return -1;
    const int32_t t = cornerTexture[corner];
    return t >= 0 && t < textureCount ? t : -1;
  }
};

// Polygons of the mesh with at least three corners and an outline of some
// area, naming the mesh's corner arrays, which must outlive them. A hole
// belongs to the face before it; one before any face is left out as
// faulty. The scene tells materials and their facet angles. The host is
// asked on the calling thread; the faces are worked on by the workers,
// each taking at least facesPerPiece (the result is the same for any).
MeshPolygons CollectPolygons(RefScene& scene, RefMesh& mesh, WorkerThreads& workers,
                             size_t facesPerPiece);
