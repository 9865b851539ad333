/*
 * Walks the mesh's faces once and sorts their corners into flat arrays, with contours as ranges of
 * those arrays and polygons as ranges of contours. An outline that names only usable vertices and
 * has some area begins a polygon; a hole face joins the polygon begun last, so the result depends
 * on face order. OutlineNormal gives the direction and also the test for area, and FacetAngles
 * supplies the smoothing angle. A face with a bad corner is counted and its corners are taken back
 * out.
 */
#include "gltf/mesh_polygons.h"

#include <algorithm>
#include <cmath>

#include "refhost/ref_scene.h"

namespace {

constexpr int kMeshSmoothingAngle = 300;

bool IsFinitePoint(const Vec3f& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Newell's normal of a contour, unit; zero for one without area.
std::array<double, 3> OutlineNormal(const Contour& contour,
                                    const std::vector<int32_t>& cornerVertex,
                                    const Vec3f* vertices) {
  // Summed in double from float coordinates. For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0)
  // only the third edge adds anything, (1 - 0) * (1 + 1) = 2, so the sum is (0, 0, 2), twice the
  // area, and the unit normal is (0, 0, 1).
  double n[3] = {0, 0, 0};
  for (uint32_t i = contour.begin; i < contour.end; ++i) {
    const Vec3f& a = vertices[cornerVertex[i]];
    const Vec3f& b = vertices[cornerVertex[i + 1 < contour.end ? i + 1 : contour.begin]];
    n[0] += (static_cast<double>(a.y) - b.y) * (static_cast<double>(a.z) + b.z);
    n[1] += (static_cast<double>(a.z) - b.z) * (static_cast<double>(a.x) + b.x);
    n[2] += (static_cast<double>(a.x) - b.x) * (static_cast<double>(a.y) + b.y);
  }
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Written as a negation so that a NaN length also gives zero.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {n[0] / length, n[1] / length, n[2] / length};
}

class FacetAngles {
 public:
  FacetAngles(RefScene& scene, HostMesh& mesh) : scene_(scene) {
    if (!mesh.GetProperty(kMeshSmoothingAngle, &meshAngle_, sizeof meshAngle_)) meshAngle_ = 0;
  }
  // The material's own angle, else the mesh's. Runs of faces share a
  // material: the last one asked is kept.
  float Of(MaterialSlot slot) {
    if (known_ && slot == lastSlot_) return lastAngle_;
    const HostMaterial* material = scene_.FindMaterial(slot);
    float angle = 0;
    // A material's own angle that is not finite counts as 0 and does not fall back to the mesh's.
    if (material != nullptr && material->GetProperty(kMatFacetAngle, &angle, sizeof angle)) {
      angle = std::isfinite(angle) ? angle : 0;
    } else {
      angle = std::isfinite(meshAngle_) ? meshAngle_ : 0;
    }
    known_ = true;
    lastSlot_ = slot;
    return lastAngle_ = angle;
  }

 private:
  RefScene& scene_;
  float meshAngle_ = 0;
  // Without it a first question about slot 0 would match the initial lastSlot_ and skip the
  // lookup.
  bool known_ = false;
  MaterialSlot lastSlot_ = 0;
  float lastAngle_ = 0;
};

}  // namespace

MeshPolygons CollectPolygons(RefScene& scene, HostMesh& mesh) {
  MeshPolygons result;
  FacetAngles angles(scene, mesh);
  const int32_t vertexCount = mesh.VertexCount();
  const int32_t textureCount = mesh.TextureVertexCount();
  const Vec3f* vertices = mesh.Vertices();
  // At most one polygon and one contour a face, and every corner once.
  size_t cornerCount = 0;
  for (int32_t face = 0; face < mesh.FaceCount(); ++face) {
    cornerCount += static_cast<size_t>(std::max(mesh.FaceVertexCount(face), 0));
  }
  result.polygons.reserve(static_cast<size_t>(mesh.FaceCount()));
  result.contours.reserve(static_cast<size_t>(mesh.FaceCount()));
  result.cornerVertex.reserve(cornerCount);
  result.cornerTexture.reserve(cornerCount);
  // Where the next holes go: the last polygon, nowhere (its face had no
  // area, so neither have they), or none yet (they are faulty).
  enum class Holes { kFaulty, kDropped, kToLast } holes = Holes::kFaulty;
  for (int32_t face = 0; face < mesh.FaceCount(); ++face) {
    const bool hole = (mesh.FaceFlags(face) & kFaceHoleFlag) != 0;
    // Skipped before its corners are read, so holes of a rejected outline do not add to
    // faultyFaces.
    if (hole && holes == Holes::kDropped) continue;
    const int32_t count = mesh.FaceVertexCount(face);
    const int32_t* corners = mesh.FaceVertices(face);
    const int32_t* textures = mesh.FaceTextureIndices(face);
    const size_t first = result.cornerVertex.size();
    bool faulty = hole && holes == Holes::kFaulty;
    for (int32_t k = 0; k < count && !faulty; ++k) {
      const int32_t v = corners[k];
      const int32_t t = textures != nullptr ? textures[k] : -1;
      faulty = v < 0 || v >= vertexCount || !IsFinitePoint(vertices[v]);
      result.cornerVertex.push_back(v);
      result.cornerTexture.push_back(t >= 0 && t < textureCount ? t : -1);
    }
    if (faulty) {
      ++result.faultyFaces;
      result.cornerVertex.resize(first);
      result.cornerTexture.resize(first);
      // A faulty hole leaves the state alone, so later holes still join the same polygon.
      if (!hole) holes = Holes::kDropped;
      continue;
    }
    // A hole's polygon is the last one, an outline's the one it begins.
    const Contour contour = {static_cast<uint32_t>(first),
                             static_cast<uint32_t>(result.cornerVertex.size()),
                             static_cast<uint32_t>(result.polygons.size()) - (hole ? 1 : 0)};
    if (hole) {
      if (contour.size() >= 3) {
        result.contours.push_back(contour);
        // Nothing else is pushed between an outline and its holes, so raising the count keeps the
        // polygon's contours one unbroken run: an outline and two holes give a count of 3.
        ++result.polygons.back().contourCount;
      }
      continue;
    }
    const std::array<double, 3> normal = OutlineNormal(contour, result.cornerVertex, vertices);
    if (contour.size() < 3 || normal == std::array<double, 3>{0, 0, 0}) {
      // The corners stay in the arrays though no contour covers them; later corner numbers
      // continue after them.
      holes = Holes::kDropped;
      continue;
    }
    MeshPolygon polygon;
    polygon.material = mesh.FaceMaterial(face);
    polygon.normal = normal;
    polygon.facetAngle = angles.Of(polygon.material);
    polygon.firstContour = static_cast<uint32_t>(result.contours.size());
    polygon.contourCount = 1;
    result.contours.push_back(contour);
    result.polygons.push_back(polygon);
    holes = Holes::kToLast;
  }
  return result;
}
