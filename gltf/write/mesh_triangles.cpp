/*
 * Turns a mesh into welded triangles, handed to the caller as one primitive per material for each
 * part of the mesh. Triangulate collects the polygons and corner normals of the whole mesh, then
 * goes through the polygons part by part. Workers triangulate and weld the pieces of a part
 * independently, after which JoinRuns merges the pieces' runs by material and the results go to
 * take. Polygons, normals and the corner lookup are only read while the workers run; what they
 * write is kept apart by piece or by worker.
 */
#include "gltf/write/mesh_triangles.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "gltf/write/corner_normals.h"
#include "gltf/write/mesh_polygons.h"
#include "gltf/write/vertex_welding.h"
#include "common/worker_threads.h"
#include "refhost/ref_mesh.h"

namespace {

// +0 for -0, so that corners equal in value weld.
float Canonical(float value) { return value + 0.0f; }

// Makes the full vertex of a polygon's corner from position, normal and texture coordinates. It
// keeps references to the polygons and normals and pointers into the mesh, so these must outlive
// it.
class CornerVertices {
 public:
  CornerVertices(HostMesh& mesh, const MeshPolygons& polygons, const CornerNormals& normals)
      : polygons_(polygons),
        vertices_(mesh.Vertices()),
        textureVertices_(mesh.TextureVertices()),
        normals_(normals) {}

  // The previous and next corners are those along the same contour, wrapped at its ends by the
  // caller.
  MeshVertex Of(uint32_t polygon, uint32_t corner, uint32_t previous, uint32_t next) const {
    const Vec3f& p = vertices_[polygons_.cornerVertex[corner]];
    const std::array<float, 3> normal = normals_.At(polygon, corner, previous, next);
    MeshVertex v = {{Canonical(p.x), Canonical(p.y), Canonical(p.z)},
                    {Canonical(normal[0]), Canonical(normal[1]), Canonical(normal[2])},
                    {0, 0}};
    const int32_t t = polygons_.TextureOf(corner);
    if (t >= 0) {
      // The host holds v - 1 for the file's v, measured from the bottom.
      const float u = textureVertices_[2 * t], vHost = textureVertices_[2 * t + 1];
      v.uv[0] = std::isfinite(u) ? Canonical(u) : 0;
      // Negating v - 1 gives 1 - v, which is glTF's v measured from the top: a file's 0.25 is held
      // as -0.75 and written as 0.75.
      v.uv[1] = std::isfinite(vHost) ? Canonical(-vHost) : 0;
    }
    return v;
  }

 private:
  const MeshPolygons& polygons_;
  const Vec3f* vertices_;
  const float* textureVertices_;
  const CornerNormals& normals_;
};

// The triangles of one piece of a mesh's polygons, welded within the piece.
struct PieceTriangles {
  std::vector<MaterialSlot> materials;  // in the order the piece first uses them
  std::vector<WeldedRun> runs;          // of each material
};

void TriangulatePiece(const MeshPolygons& polygons, const CornerVertices& corners, size_t first,
                      size_t last, Triangulator& triangulator, PieceTriangles* piece) {
  // Each polygon's material among the piece's, and room for its triangles:
  // one fewer than its corners, and two more for each hole (as many as a
  // tessellation makes where no contours cross).
  std::vector<uint32_t> materialOf(last - first);
  // Maps a material's number in the mesh to its number in this piece, given in order of first use.
  std::unordered_map<uint32_t, uint32_t> numberOf;
  std::vector<size_t> triangleCount;
  for (size_t p = first; p < last; ++p) {
    const MeshPolygon& polygon = polygons.polygons[p];
    if (p == first || polygon.material != polygons.polygons[p - 1].material) {
      const auto [at, added] =
          numberOf.emplace(polygon.material, static_cast<uint32_t>(piece->materials.size()));
      if (added) {
        piece->materials.push_back(polygons.materials[polygon.material]);
        triangleCount.push_back(0);
      }
      materialOf[p - first] = at->second;
    } else {
      // A polygon of the same material as the one before takes its number without a lookup.
      materialOf[p - first] = materialOf[p - first - 1];
    }
    const uint32_t contourEnd = polygons.ContourEnd(p);
    size_t cornerCount = 0;
    for (uint32_t c = polygon.firstContour; c < contourEnd; ++c) {
      cornerCount += polygons.contours[c].size();
    }
    // A plain quad gives 4 + 2 - 4 = 2 triangles; with a four-cornered hole it gives 8 + 4 - 4 =
    // 8. Kept outlines have at least three corners, so the unsigned sum can't fall below 1.
    triangleCount[materialOf[p - first]] += cornerCount + 2 * (contourEnd - polygon.firstContour) - 4;
  }
  piece->runs.resize(piece->materials.size());
  for (size_t m = 0; m < piece->runs.size(); ++m)
    piece->runs[m].shortIndices.reserve(3 * triangleCount[m]);
  // One welder per material, since each run has its own vertices and indices and corners must not
  // weld across materials.
  std::vector<CornerWelder> welders(piece->materials.size());  // only while the piece is made
  // Room for half the corners distinct (more, and a table grows).
  for (size_t m = 0; m < welders.size(); ++m) welders[m].Reserve(3 * triangleCount[m] / 2);
  // Both buffers live outside the loop so that their memory can be reused from polygon to polygon.
  std::vector<std::vector<MeshVertex>> contours;
  std::vector<MeshVertex> triangles;
  for (auto p = static_cast<uint32_t>(first); p < last; ++p) {
    const MeshPolygon& polygon = polygons.polygons[p];
    const uint32_t contourEnd = polygons.ContourEnd(p);
    contours.resize(contourEnd - polygon.firstContour);
    for (uint32_t c = 0; c < contours.size(); ++c) {
      const Contour& contour = polygons.contours[polygon.firstContour + c];
      contours[c].clear();
      // Neighbours wrap within the contour: for corners 4 to 7, corner 4 has 7 before it and
      // corner 7 has 4 after it.
      for (uint32_t k = contour.begin; k < contour.end; ++k) {
        contours[c].push_back(corners.Of(p, k, k > contour.begin ? k - 1 : contour.end - 1,
                                         k + 1 < contour.end ? k + 1 : contour.begin));
      }
    }
    triangles.clear();
    triangulator.Add(contours, polygon.normal, &triangles);
    const uint32_t material = materialOf[p - first];
    for (const MeshVertex& corner : triangles)
      welders[material].Add(corner, &piece->runs[material]);
  }
  // The runs wait for every other piece: what they grew by and did not use
  // would be up to half of the mesh's welded vertices again.
  for (WeldedRun& run : piece->runs) {
    run.vertices.shrink_to_fit();
    run.hashTops.shrink_to_fit();
  }
}

}  // namespace

bool HasTextureCoordinates(RefMesh& mesh) {
  return mesh.FaceTextureIndices(0) != nullptr && mesh.TextureVertexCount() > 0;
}

// Sets aside one empty triangulator slot per worker, filled when that worker first gets a piece.
MeshTriangulator::MeshTriangulator(WorkerThreads& workers, PieceSizes sizes)
    : workers_(workers), sizes_(sizes), triangulators_(workers.workerCount()) {}

// Defaulted here, where Triangulator is a complete type, as deleting through unique_ptr requires.
MeshTriangulator::~MeshTriangulator() = default;

int64_t MeshTriangulator::Triangulate(RefScene& scene, RefMesh& mesh,
                                      const std::function<void(MaterialTriangles&&)>& take) {
  const MeshPolygons polygons = CollectPolygons(scene, mesh, workers_, sizes_.faces);
  // Normals are made from all polygons before the mesh is split, so corners at the border of a
  // part or piece still take theirs from the whole mesh.
  const CornerNormals normals(polygons, mesh.Vertices(), workers_,
                              {sizes_.faces, sizes_.vertices, sizes_.placedVertices});
  const CornerVertices corners(mesh, polygons, normals);
  const size_t count = polygons.polygons.size();
  // At least 1 for both sizes: a zero would divide by zero below or keep the part loop from
  // advancing.
  const size_t perPiece = std::max<size_t>(sizes_.polygons, 1);
  const size_t perPart = std::max<size_t>(sizes_.partPolygons, 1);
  // Materials are grouped afresh in each part, so a material used in several parts reaches take
  // once for each of them.
  for (size_t partFirst = 0; partFirst < count; partFirst += perPart) {
    const size_t partLast = std::min(count, partFirst + perPart);
    // Rounded up: 10 polygons at 4 per piece make 3 pieces, of 4, 4 and 2.
    std::vector<PieceTriangles> pieces((partLast - partFirst + perPiece - 1) / perPiece);
    workers_.Run(pieces.size(), [&](size_t piece, size_t worker) {
      // Chosen by worker, not by piece, so that a worker keeps its Triangulator from one piece and
      // part to the next.
      std::unique_ptr<Triangulator>& triangulator = triangulators_[worker];
      if (!triangulator) triangulator = std::make_unique<Triangulator>();
      const size_t first = partFirst + piece * perPiece;
      TriangulatePiece(polygons, corners, first, std::min(partLast, first + perPiece),
                       *triangulator, &pieces[piece]);
    });
    // One primitive per material, in the order the pieces first use them.
    std::unordered_map<MaterialSlot, uint32_t> primitiveOf;
    std::vector<MaterialSlot> materials;
    std::vector<WeldedRun> runs;
    std::vector<uint32_t> groupOf;
    // Walking the pieces in index order makes the primitives' order independent of which worker
    // finished first.
    for (PieceTriangles& piece : pieces) {
      for (size_t m = 0; m < piece.materials.size(); ++m) {
        auto [at, added] =
            primitiveOf.emplace(piece.materials[m], static_cast<uint32_t>(materials.size()));
        if (added) materials.push_back(piece.materials[m]);
        runs.push_back(std::move(piece.runs[m]));
        // Stays parallel to runs: if piece 0 uses materials A and B and piece 1 uses B and C, the
        // groups are 0, 1, 1, 2.
        groupOf.push_back(at->second);
      }
    }
    // The runs have been moved out, so the emptied pieces can go before the join needs memory.
    pieces.clear();
    JoinRuns(runs, groupOf, materials.size(), workers_, sizes_.shardVertices,
             [&](size_t group, WeldedArrays&& arrays) {
               MaterialTriangles primitive;
               // Moves just the array part of the primitive; the material is set separately from
               // its group.
               static_cast<WeldedArrays&>(primitive) = std::move(arrays);
               primitive.material = materials[group];
               take(std::move(primitive));
             });
  }
  // A mesh with no polygons left skips the loop, so take isn't called, but its faulty faces are
  // still reported.
  return polygons.faultyFaces;
}
