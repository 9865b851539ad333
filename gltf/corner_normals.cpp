#include "gltf/corner_normals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// An edge that compares equal to the same edge of a neighbour, whichever
// way round either runs.
struct EdgeUse {
  int32_t low, high;       // vertices
  uint32_t atLow, atHigh;  // this polygon's corners there
  uint32_t polygon;
};

// How many further uses of one edge each use is compared with: every one
// on a mesh where an edge joins two faces, a bounded number where a damaged
// mesh stacks thousands of faces on one edge.
constexpr size_t kNeighboursCompared = 8;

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

// Calls visit(polygon number, contour, corner, previous corner, next corner)
// for every corner of every polygon.
template <typename Visit>
void ForEachCorner(const MeshPolygons& mesh, Visit visit) {
  for (uint32_t p = 0; p < mesh.polygons.size(); ++p) {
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

// Every use of every edge, the uses of one edge side by side: in order of
// their lower vertex by a counting sort, linear in the uses, then the few
// at each vertex in order of their higher one.
std::vector<EdgeUse> EdgeUses(const MeshPolygons& mesh) {
  std::vector<EdgeUse> found;
  found.reserve(mesh.cornerVertex.size());
  int32_t highest = 0;
  ForEachCorner(mesh, [&](uint32_t p, uint32_t a, uint32_t, uint32_t b) {
    const int32_t va = mesh.cornerVertex[a], vb = mesh.cornerVertex[b];
    if (va == vb) return;
    found.push_back(va < vb ? EdgeUse{va, vb, a, b, p} : EdgeUse{vb, va, b, a, p});
    highest = std::max({highest, va, vb});
  });
  std::vector<size_t> start(static_cast<size_t>(highest) + 2, 0);
  for (const EdgeUse& use : found) ++start[static_cast<size_t>(use.low) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<EdgeUse> uses(found.size());
  std::vector<size_t> next(start.begin(), start.end() - 1);
  for (const EdgeUse& use : found) uses[next[static_cast<size_t>(use.low)]++] = use;
  for (size_t v = 0; v + 1 < start.size(); ++v) {
    std::sort(uses.begin() + static_cast<ptrdiff_t>(start[v]),
              uses.begin() + static_cast<ptrdiff_t>(start[v + 1]),
              [](const EdgeUse& x, const EdgeUse& y) { return x.high < y.high; });
  }
  return uses;
}

}  // namespace

std::vector<std::array<float, 3>> CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices) {
  const size_t cornerCount = mesh.cornerVertex.size();
  CornerSets sets(cornerCount);
  const std::vector<EdgeUse> uses = EdgeUses(mesh);
  for (size_t i = 0; i < uses.size(); ++i) {
    for (size_t j = i + 1; j < uses.size() && j <= i + kNeighboursCompared; ++j) {
      if (uses[j].low != uses[i].low || uses[j].high != uses[i].high) break;
      const MeshPolygon& a = mesh.polygons[uses[i].polygon];
      const MeshPolygon& b = mesh.polygons[uses[j].polygon];
      if (uses[i].polygon == uses[j].polygon || !SmoothBetween(a, b)) continue;
      sets.Join(uses[i].atLow, uses[j].atLow);
      sets.Join(uses[i].atHigh, uses[j].atHigh);
    }
  }
  std::vector<std::array<double, 3>> sums(cornerCount, {0, 0, 0});
  ForEachCorner(mesh, [&](uint32_t p, uint32_t corner, uint32_t previous, uint32_t next) {
    const double weight =
        CornerAngle(vertices[mesh.cornerVertex[previous]], vertices[mesh.cornerVertex[corner]],
                    vertices[mesh.cornerVertex[next]]);
    std::array<double, 3>& sum = sums[sets.Find(corner)];
    for (int c = 0; c < 3; ++c) sum[c] += weight * mesh.polygons[p].normal[c];
  });
  std::vector<std::array<float, 3>> normals(cornerCount, {0, 0, 1});
  ForEachCorner(mesh, [&](uint32_t p, uint32_t corner, uint32_t, uint32_t) {
    const std::array<double, 3>& sum = sums[sets.Find(corner)];
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const bool usable = length > 1e-12 && std::isfinite(length);
    for (int c = 0; c < 3; ++c) {
      normals[corner][c] =
          static_cast<float>(usable ? sum[c] / length : mesh.polygons[p].normal[c]);
    }
  });
  return normals;
}
