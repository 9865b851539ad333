/*
 * Gathers a host mesh's faces into flat arrays of polygons and contours, dropping faces that are
 * faulty or have no area. CollectPolygons first reads faces and materials from the host on the
 * calling thread, then cuts the faces into pieces for the workers. Collect runs twice over every
 * piece with the same rules: once to count what is kept, and once to store it at offsets summed
 * from those counts. The two passes must agree exactly, since the second fills arrays sized by the
 * first.
 */
#include "gltf/write/mesh_polygons.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/worker_threads.h"
#include "host/material_properties.h"
#include "refhost/ref_mesh.h"
#include "refhost/ref_scene.h"

namespace {

constexpr int kMeshSmoothingAngle = 300;

// A face as the host holds it, read on the calling thread.
struct HostFace {
  // Points into the mesh's own corner array, from which the corner's number is later found by
  // subtraction.
  const int32_t* corners;
  uint32_t material;  // in the materials' order of first use
  int32_t count;
  bool hole;
};

bool IsFinitePoint(const Vec3f& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Newell's normal of an outline, unit; zero for one without area.
std::array<double, 3> OutlineNormal(const int32_t* corners, int32_t count, const Vec3f* vertices) {
  // Summed in double from float coordinates. For the unit square (0,0,0), (1,0,0), (1,1,0),
  // (0,1,0) the sum is (0, 0, 2), twice the area along the normal, and the result is (0, 0, 1).
  double n[3] = {0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    const Vec3f& a = vertices[corners[i]];
    const Vec3f& b = vertices[corners[i + 1 < count ? i + 1 : 0]];
    n[0] += (static_cast<double>(a.y) - b.y) * (static_cast<double>(a.z) + b.z);
    n[1] += (static_cast<double>(a.z) - b.z) * (static_cast<double>(a.x) + b.x);
    n[2] += (static_cast<double>(a.x) - b.x) * (static_cast<double>(a.y) + b.y);
  }
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // The negated test also catches a NaN length, so callers need to compare only with the zero
  // vector.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {n[0] / length, n[1] / length, n[2] / length};
}

// The facet angle of each material: the material's own, else the mesh's.
std::vector<float> FacetAngles(RefScene& scene, HostMesh& mesh,
                               const std::vector<MaterialSlot>& materials) {
  float meshAngle = 0;
  if (!mesh.GetProperty(kMeshSmoothingAngle, &meshAngle, sizeof meshAngle)) meshAngle = 0;
  std::vector<float> angles;
  for (const MaterialSlot slot : materials) {
    const HostMaterial* material = scene.FindMaterial(slot);
    const float angle = material == nullptr
                            ? meshAngle
                            : MaterialFloat(*material, kMatFacetAngle).value_or(meshAngle);
    // An angle that is not finite becomes 0, which means no smoothing.
    angles.push_back(std::isfinite(angle) ? angle : 0);
  }
  return angles;
}

// Tallies of one run of faces; while Collect runs, they also serve as the index of the next
// polygon and contour.
struct Counts {
  size_t polygons = 0, contours = 0;
  int64_t faulty = 0;
};

// Runs faces [first, last), the first of them no hole, through the rules
// below, telling sink of each polygon and hole kept. Returns what it kept.
template <typename Sink>
Counts Collect(const FilledArray<HostFace>& faces, size_t first, size_t last, int32_t vertexCount,
               const Vec3f* vertices, Sink sink) {
  Counts counts;
  // Where the next holes go: the last polygon, nowhere (its face had no
  // area, so neither have they), or none yet (they are faulty).
  enum class Holes { kFaulty, kDropped, kToLast } holes = Holes::kFaulty;
  for (size_t f = first; f < last; ++f) {
    const HostFace& face = faces[f];
    // Holes of a dropped face vanish uncounted, even those with bad corners of their own.
    if (face.hole && holes == Holes::kDropped) continue;
    bool faulty = face.hole && holes == Holes::kFaulty;
    for (int32_t k = 0; k < face.count && !faulty; ++k) {
      const int32_t v = face.corners[k];
      faulty = v < 0 || v >= vertexCount || !IsFinitePoint(vertices[v]);
    }
    if (faulty) {
      ++counts.faulty;
      // Only a faulty outline changes where later holes go; after a faulty hole, the next one
      // still joins the same polygon.
      if (!face.hole) holes = Holes::kDropped;
      continue;
    }
    if (face.hole) {
      // A hole of fewer than three corners encloses nothing and is skipped without counting as
      // faulty.
      if (face.count >= 3) {
        // The sink runs before the counts go up, so it sees how many were kept before this one.
        // The null normal marks a hole.
        sink(face, counts, nullptr);
        ++counts.contours;
      }
      continue;
    }
    const std::array<double, 3> normal = OutlineNormal(face.corners, face.count, vertices);
    if (face.count < 3 || normal == std::array<double, 3>{0, 0, 0}) {
      holes = Holes::kDropped;
      continue;
    }
    sink(face, counts, &normal);
    ++counts.polygons;
    ++counts.contours;
    holes = Holes::kToLast;
  }
  return counts;
}

}  // namespace

MeshPolygons CollectPolygons(RefScene& scene, RefMesh& mesh, WorkerThreads& workers,
                             size_t facesPerPiece) {
  const int32_t vertexCount = mesh.VertexCount();
  const Vec3f* vertices = mesh.Vertices();
  MeshPolygons result;
  FilledArray<HostFace> faces(static_cast<size_t>(std::max(mesh.FaceCount(), 0)));
  std::unordered_map<MaterialSlot, uint32_t> materialOf;
  for (int32_t f = 0; f < mesh.FaceCount(); ++f) {
    const MaterialSlot slot = mesh.FaceMaterial(f);
    uint32_t material = 0;
    // Comparing with the previous face spares a hash lookup for most faces of a long run.
    if (f > 0 && slot == result.materials[faces[f - 1].material]) {  // runs of faces share one
      material = faces[f - 1].material;
    } else {
      const auto [at, added] =
          materialOf.emplace(slot, static_cast<uint32_t>(result.materials.size()));
      if (added) result.materials.push_back(slot);
      material = at->second;
    }
    faces[f] = {mesh.FaceVertices(f), material, mesh.FaceVertexCount(f),
                (mesh.FaceFlags(f) & kFaceHoleFlag) != 0};
  }
  result.facetAngles = FacetAngles(scene, mesh, result.materials);
  // Pieces begin at faces that are no holes, so that every hole stays with
  // the face before it; each is counted, then written where it goes.
  const size_t pieces = workers.PiecesFor(faces.size(), facesPerPiece);
  std::vector<size_t> start(pieces + 1, faces.size());
  for (size_t piece = 0; piece < pieces; ++piece) {
    // With 10 faces in 2 pieces, the second starts at face 5, or at 7 if 5 and 6 are holes. Taking
    // at least the previous start keeps the bounds ascending when a long run of holes pushed that
    // one further on; a piece may then be empty. The first piece keeps its leading holes, which
    // count as faulty.
    size_t f = std::max(faces.size() * piece / pieces, piece > 0 ? start[piece - 1] : 0);
    while (piece > 0 && f < faces.size() && faces[f].hole) ++f;
    start[piece] = f;
  }
  std::vector<Counts> counts(pieces);
  // The first pass stores nothing; its sink is empty and only the counts matter.
  workers.Run(pieces, [&](size_t piece, size_t) {
    counts[piece] = Collect(faces, start[piece], start[piece + 1], vertexCount, vertices,
                            [](const HostFace&, const Counts&, const std::array<double, 3>*) {});
  });
  std::vector<Counts> before(pieces + 1);
  // Running sums: pieces that keep 3, 2 and 4 polygons start writing at 0, 3 and 5, and the last
  // entry, 9, is the total.
  for (size_t piece = 0; piece < pieces; ++piece) {
    before[piece + 1].polygons = before[piece].polygons + counts[piece].polygons;
    before[piece + 1].contours = before[piece].contours + counts[piece].contours;
    result.faultyFaces += counts[piece].faulty;
  }
  // The new elements are left unset; the second pass writes each of them once.
  result.polygons.resize(before[pieces].polygons);
  result.contours.resize(before[pieces].contours);
  result.cornerVertex = mesh.corners().data();
  result.cornerCount = mesh.corners().size();
  // Both the texture vertices and the indices are needed; otherwise cornerTexture stays null and
  // TextureOf answers -1.
  if (mesh.TextureVertexCount() > 0 && !mesh.textureIndices().empty()) {
    result.cornerTexture = mesh.textureIndices().data();
    result.textureCount = mesh.TextureVertexCount();
  }
  workers.Run(pieces, [&](size_t piece, size_t) {
    const Counts& base = before[piece];
    const auto store = [&](const HostFace& face, const Counts& kept,
                           const std::array<double, 3>* normal) {
      // A hole belongs to the polygon already counted, hence the 1 taken off: with 5 before the
      // piece and 2 kept in it, an outline goes to 7 but a hole to 6. This can't go below the
      // piece's base, as a hole is kept only after an outline in the same piece.
      const size_t polygon = base.polygons + kept.polygons - (normal == nullptr ? 1 : 0);
      const size_t contour = base.contours + kept.contours;
      const auto corner = static_cast<uint32_t>(face.corners - result.cornerVertex);
      result.contours[contour] = {corner, corner + static_cast<uint32_t>(face.count),
                                  static_cast<uint32_t>(polygon)};
      // Only the outline writes the polygon, so firstContour names the outline and the holes
      // follow it.
      if (normal != nullptr) {
        result.polygons[polygon] = {face.material, static_cast<uint32_t>(contour), *normal};
      }
    };
    Collect(faces, start[piece], start[piece + 1], vertexCount, vertices, store);
  });
  return result;
}
