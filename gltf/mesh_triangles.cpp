/*
 * Turns a mesh into indexed triangles grouped by material. CollectPolygons settles which faces
 * count, CornerVertices builds a full vertex for each of their corners, and the caller's
 * Triangulator appends triangles to one unwelded list per material. Welding comes last, once those
 * lists are complete, so that equal corners of different polygons can merge too.
 */
#include "gltf/mesh_triangles.h"

#include <cmath>
#include <unordered_map>

#include "gltf/corner_normals.h"
#include "gltf/mesh_polygons.h"
#include "gltf/vertex_welding.h"

namespace {

// +0 for -0, so that corners equal in value weld.
float Canonical(float value) { return value + 0.0f; }

// Builds vertices on request from normals computed once up front. It keeps a reference to the
// polygons and pointers obtained from the mesh, so both must outlive it. vertices_ must stay
// declared before normals_, whose initializer reads it.
class CornerVertices {
 public:
  CornerVertices(HostMesh& mesh, const MeshPolygons& polygons)
      : polygons_(polygons),
        vertices_(mesh.Vertices()),
        textureVertices_(mesh.TextureVertices()),
        normals_(CornerNormals(polygons, vertices_)) {}

  MeshVertex Of(uint32_t corner) const {
    const Vec3f& p = vertices_[polygons_.cornerVertex[corner]];
    MeshVertex v = {{Canonical(p.x), Canonical(p.y), Canonical(p.z)},
                    {Canonical(normals_[corner][0]), Canonical(normals_[corner][1]),
                     Canonical(normals_[corner][2])},
                    {0, 0}};
    const int32_t t = polygons_.cornerTexture[corner];
    if (t >= 0) {
      // The host holds v - 1 for the file's v, measured from the bottom.
      const float u = textureVertices_[2 * t], vHost = textureVertices_[2 * t + 1];
      v.uv[0] = std::isfinite(u) ? Canonical(u) : 0;
      // With v = vHost + 1 from the bottom, the distance from the top is 1 - v = -vHost: a held
      // -0.25 is 0.75 in the file and 0.25 here.
      v.uv[1] = std::isfinite(vHost) ? Canonical(-vHost) : 0;
    }
    return v;
  }

 private:
  const MeshPolygons& polygons_;
  const Vec3f* vertices_;
  const float* textureVertices_;
  std::vector<std::array<float, 3>> normals_;
};

void Weld(std::vector<MeshVertex> corners, MaterialTriangles* primitive) {
  primitive->indices = WeldCorners(corners, &primitive->vertices);
}

}  // namespace

MeshTriangles TriangulateMesh(RefScene& scene, HostMesh& mesh, Triangulator& triangulator) {
  const MeshPolygons polygons = CollectPolygons(scene, mesh);
  const CornerVertices corners(mesh, polygons);
  MeshTriangles result;
  result.faultyFaces = polygons.faultyFaces;
  result.textured = mesh.FaceTextureIndices(0) != nullptr && mesh.TextureVertexCount() > 0;
  std::unordered_map<MaterialSlot, size_t> primitiveOf;
  std::vector<std::vector<MeshVertex>> unwelded;
  std::vector<std::vector<MeshVertex>> contours;
  for (const MeshPolygon& polygon : polygons.polygons) {
    // The number is the material's place in both unwelded and result.primitives, which grow
    // together: slots 5, 2, 5 give 0, 1, 0.
    auto [at, added] = primitiveOf.emplace(polygon.material, unwelded.size());
    if (added) {
      unwelded.emplace_back();
      result.primitives.emplace_back().material = polygon.material;
    }
    contours.resize(polygon.contourCount);
    for (uint32_t c = 0; c < polygon.contourCount; ++c) {
      const Contour& contour = polygons.contours[polygon.firstContour + c];
      contours[c].clear();
      for (uint32_t corner = contour.begin; corner < contour.end; ++corner) {
        contours[c].push_back(corners.Of(corner));
      }
    }
    triangulator.Add(contours, polygon.normal, &unwelded[at->second]);
  }
  for (size_t i = 0; i < unwelded.size(); ++i) Weld(std::move(unwelded[i]), &result.primitives[i]);
  return result;
}
