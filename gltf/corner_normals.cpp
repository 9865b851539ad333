#include "gltf/corner_normals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "gltf/worker_threads.h"

namespace {

// A use of an edge by a polygon, kept in the group of the edge's lower
// vertex: it compares equal to the same edge of a neighbour, whichever way
// round either runs.
struct EdgeUse {
  int32_t high;            // the edge's higher vertex
  uint32_t atLow, atHigh;  // this polygon's corners at the two ends
  uint32_t polygon;
};

// How many further uses of one edge each use is compared with: every one
// on a mesh where an edge joins two faces, a bounded number where a damaged
// mesh stacks thousands of faces on one edge.
constexpr size_t kNeighboursCompared = 8;

// Smallest pieces of work worth a thread of their own.
constexpr size_t kVerticesPerPiece = 1 << 16;
constexpr size_t kCornersPerPiece = 1 << 16;

class CornerSets {
 public:
  explicit CornerSets(size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), 0u);
  }
  uint32_t Find(uint32_t corner) {
    while (parent_[corner] != corner) {
      parent_[corner] = parent_[parent_[corner]];
      corner = parent_[corner];
    }
    return corner;
  }
  void Join(uint32_t a, uint32_t b) { parent_[Find(a)] = Find(b); }

  // Numbers the sets 0, 1, ... and returns each corner's, and the count.
  std::vector<uint32_t> Numbered(uint32_t* count) {
    std::vector<uint32_t> setOf(parent_.size());
    uint32_t next = 0;
    for (uint32_t c = 0; c < setOf.size(); ++c) {
      if (Find(c) == c) setOf[c] = next++;
    }
    // A corner's set is its root's, numbered above (only non-roots change).
    for (uint32_t c = 0; c < setOf.size(); ++c) setOf[c] = setOf[Find(c)];
    *count = next;
    return setOf;
  }

 private:
  std::vector<uint32_t> parent_;
};

bool SmoothBetween(const MeshPolygon& a, const MeshPolygon& b) {
  const double limit = std::min(a.facetAngle, b.facetAngle);
  if (!(limit > 0)) return false;
  const double cosine =
      a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] + a.normal[2] * b.normal[2];
  return cosine >= std::cos(std::min(limit, std::numbers::pi)) - 1e-12;
}

double CornerAngle(const Vec3f& previous, const Vec3f& at, const Vec3f& next) {
  const double u[3] = {previous.x - at.x, previous.y - at.y, previous.z - at.z};
  const double v[3] = {next.x - at.x, next.y - at.y, next.z - at.z};
  const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
  const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  const double angle = std::atan2(sine, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
  return std::isfinite(angle) ? angle : 0;
}

// A sum of weighted normals as a unit normal, false when it has no length.
bool UnitOf(const std::array<double, 3>& sum, std::array<float, 3>* unit) {
  const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  if (!(length > 1e-12 && std::isfinite(length))) return false;
  for (int c = 0; c < 3; ++c) (*unit)[c] = static_cast<float>(sum[c] / length);
  return true;
}

std::array<float, 3> FloatsOf(const std::array<double, 3>& normal) {
  return {static_cast<float>(normal[0]), static_cast<float>(normal[1]),
          static_cast<float>(normal[2])};
}

// Calls visit(polygon number, contour, corner, previous corner, next corner)
// for every corner of the polygons [first, last).
template <typename Visit>
void ForEachCorner(const MeshPolygons& mesh, size_t first, size_t last, Visit visit) {
  for (auto p = static_cast<uint32_t>(first); p < last; ++p) {
    const MeshPolygon& polygon = mesh.polygons[p];
    for (uint32_t c = polygon.firstContour; c < polygon.firstContour + polygon.contourCount; ++c) {
      const Contour& contour = mesh.contours[c];
      for (uint32_t k = contour.begin; k < contour.end; ++k) {
        visit(p, k, k > contour.begin ? k - 1 : contour.end - 1,
              k + 1 < contour.end ? k + 1 : contour.begin);
      }
    }
  }
}

template <typename Visit>
void ForEachCorner(const MeshPolygons& mesh, Visit visit) {
  ForEachCorner(mesh, 0, mesh.polygons.size(), visit);
}

// Every use of every edge, the uses of one edge side by side: grouped by
// their lower vertex v (at [start[v], start[v + 1])) in the order of the
// corners by a counting sort, linear in the uses, then the few of each
// group in order of their higher vertex.
struct EdgeUses {
  std::vector<EdgeUse> uses;
  std::vector<uint32_t> start;

  EdgeUses(const MeshPolygons& mesh, WorkerThreads& workers) {
    int32_t highest = 0;
    for (const int32_t v : mesh.cornerVertex) highest = std::max(highest, v);
    start.assign(static_cast<size_t>(highest) + 2, 0);
    ForEachCorner(mesh, [&](uint32_t, uint32_t a, uint32_t, uint32_t b) {
      const int32_t va = mesh.cornerVertex[a], vb = mesh.cornerVertex[b];
      if (va != vb) ++start[static_cast<size_t>(std::min(va, vb)) + 1];
    });
    std::partial_sum(start.begin(), start.end(), start.begin());
    uses.resize(start.back());
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    ForEachCorner(mesh, [&](uint32_t p, uint32_t a, uint32_t, uint32_t b) {
      const int32_t va = mesh.cornerVertex[a], vb = mesh.cornerVertex[b];
      if (va == vb) return;
      uses[next[static_cast<size_t>(std::min(va, vb))]++] =
          va < vb ? EdgeUse{vb, a, b, p} : EdgeUse{va, b, a, p};
    });
    const size_t groups = start.size() - 1;
    const size_t pieces = workers.PiecesFor(groups, kVerticesPerPiece);
    workers.Run(pieces, [&](size_t piece, size_t) {
      for (size_t v = PieceStart(groups, pieces, piece); v < PieceStart(groups, pieces, piece + 1);
           ++v) {
        std::sort(uses.begin() + start[v], uses.begin() + start[v + 1],
                  [](const EdgeUse& x, const EdgeUse& y) { return x.high < y.high; });
      }
    });
  }
};

bool AnySmoothing(const MeshPolygons& mesh) {
  return std::any_of(mesh.polygons.begin(), mesh.polygons.end(),
                     [](const MeshPolygon& p) { return p.facetAngle > 0; });
}

}  // namespace

CornerNormals::CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices,
                             WorkerThreads& workers)
    : mesh_(mesh), vertices_(vertices) {
  if (!AnySmoothing(mesh)) return;
  uint32_t setCount = 0;
  {
    CornerSets sets(mesh.cornerVertex.size());
    const EdgeUses edges(mesh, workers);
    const std::vector<EdgeUse>& uses = edges.uses;
    for (size_t v = 0; v + 1 < edges.start.size(); ++v) {
      const size_t end = edges.start[v + 1];
      for (size_t i = edges.start[v]; i < end; ++i) {
        for (size_t j = i + 1; j < end && j <= i + kNeighboursCompared; ++j) {
          if (uses[j].high != uses[i].high) break;
          const MeshPolygon& a = mesh.polygons[uses[i].polygon];
          const MeshPolygon& b = mesh.polygons[uses[j].polygon];
          if (uses[i].polygon == uses[j].polygon || !SmoothBetween(a, b)) continue;
          sets.Join(uses[i].atLow, uses[j].atLow);
          sets.Join(uses[i].atHigh, uses[j].atHigh);
        }
      }
    }
    setOf_ = sets.Numbered(&setCount);
  }
  // Each set's sum, in the order of its corners: every piece walks all
  // corners and adds those of its own sets.
  std::vector<std::array<double, 3>> sums(setCount, {0, 0, 0});
  const size_t sumPieces = workers.PiecesFor(mesh.cornerVertex.size(), kCornersPerPiece);
  workers.Run(sumPieces, [&](size_t piece, size_t) {
    const uint32_t first = static_cast<uint32_t>(PieceStart(setCount, sumPieces, piece));
    const uint32_t last = static_cast<uint32_t>(PieceStart(setCount, sumPieces, piece + 1));
    ForEachCorner(mesh, [&](uint32_t p, uint32_t corner, uint32_t previous, uint32_t next) {
      const uint32_t set = setOf_[corner];
      if (set < first || set >= last) return;
      const double weight =
          CornerAngle(vertices[mesh.cornerVertex[previous]], vertices[mesh.cornerVertex[corner]],
                      vertices[mesh.cornerVertex[next]]);
      for (int c = 0; c < 3; ++c) sums[set][c] += weight * mesh.polygons[p].normal[c];
    });
  });
  setNormals_.resize(setCount);
  setUsable_.resize(setCount);
  const size_t unitPieces = workers.PiecesFor(setCount, kCornersPerPiece);
  workers.Run(unitPieces, [&](size_t piece, size_t) {
    for (size_t s = PieceStart(setCount, unitPieces, piece);
         s < PieceStart(setCount, unitPieces, piece + 1); ++s) {
      setUsable_[s] = UnitOf(sums[s], &setNormals_[s]);
    }
  });
}

std::array<float, 3> CornerNormals::At(uint32_t polygon, uint32_t corner, uint32_t previous,
                                       uint32_t next) const {
  const std::array<double, 3>& own = mesh_.polygons[polygon].normal;
  if (!setOf_.empty()) {
    const uint32_t set = setOf_[corner];
    return setUsable_[set] ? setNormals_[set] : FloatsOf(own);
  }
  const double weight =
      CornerAngle(vertices_[mesh_.cornerVertex[previous]], vertices_[mesh_.cornerVertex[corner]],
                  vertices_[mesh_.cornerVertex[next]]);
  std::array<double, 3> sum = {0, 0, 0};
  for (int c = 0; c < 3; ++c) sum[c] += weight * own[c];
  std::array<float, 3> unit;
  return UnitOf(sum, &unit) ? unit : FloatsOf(own);
}
