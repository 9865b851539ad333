#include "gltf/write/corner_normals.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>

#include "common/worker_threads.h"

// Corners share a normal only with corners at the same vertex, so each
// vertex is smoothed on its own: the edges its corners' polygons meet at
// are found among the corners around it, and the sets of corners that share
// a normal, and their sums, are worked out there, vertices on many threads
// at once.
namespace {

// How many further uses of one edge each use is compared with, in the
// order below: every one on a mesh where an edge joins two faces, a bounded
// number where a damaged mesh stacks thousands of faces on one edge. The
// uses of an edge are in the order of the corners they leave from, then
// (unstably) sorted with all uses of edges from the edge's lower vertex
// by the higher one.
constexpr size_t kNeighboursCompared = 8;

uint32_t NextOf(const Contour& contour, uint32_t k) {
  return k + 1 < contour.end ? k + 1 : contour.begin;
}
uint32_t PreviousOf(const Contour& contour, uint32_t k) {
  return k > contour.begin ? k - 1 : contour.end - 1;
}

// A corner of a polygon at a vertex.
struct CornerAt {
  uint32_t corner;
  uint32_t contour;
};

// A polygon's use of an edge between a vertex and another: the edge runs
// from corner `from` to corner `to`, the next on its contour.
struct EdgeUse {
  int32_t other;  // the other vertex
  uint32_t from, to;
  uint32_t polygon;
  uint32_t here;  // which of the vertex's corners is the polygon's
};

// Two corners at a vertex to share a normal, found for an edge of more
// uses than are compared with each other.
struct CornerJoin {
  int32_t vertex;
  uint32_t a, b;
};

// Whether two polygons meeting at an edge are smoothed across it: within
// both their facet angles. The last angle's cosine is kept: polygons mostly
// share one.
class SmoothTest {
 public:
  bool operator()(const MeshPolygon& a, const MeshPolygon& b) {
    const double limit = std::min(a.facetAngle, b.facetAngle);
    if (!(limit > 0)) return false;
    if (limit != limit_) {
      limit_ = limit;
      least_ = std::cos(std::min(limit, std::numbers::pi)) - 1e-12;
    }
    return a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] + a.normal[2] * b.normal[2] >=
           least_;
  }

 private:
  double limit_ = -1, least_ = 0;
};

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

// Calls visit(corner, contour number) for every corner of the polygons
// [first, last), in the order of the corners.
template <typename Visit>
void ForEachCorner(const MeshPolygons& mesh, size_t first, size_t last, Visit visit) {
  for (size_t p = first; p < last; ++p) {
    const MeshPolygon& polygon = mesh.polygons[p];
    for (uint32_t c = polygon.firstContour; c < polygon.firstContour + polygon.contourCount; ++c) {
      for (uint32_t k = mesh.contours[c].begin; k < mesh.contours[c].end; ++k) visit(k, c);
    }
  }
}

// Adds one to a count that other threads add to; returns what it held.
uint32_t CountUp(uint32_t& count) {
#if defined(__cpp_lib_atomic_ref)
  return std::atomic_ref<uint32_t>(count).fetch_add(1, std::memory_order_relaxed);
#else
  // LLVM's standard library (the browser's build) has no atomic_ref yet.
  return __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED);
#endif
}

// The polygons' corners around each vertex v, in the order of the corners,
// at [start[v], start[v + 1]): a counting sort, linear in the corners, the
// counting and placing shared by pieces of polygons (the few corners around
// each vertex put in order after).
struct VertexCorners {
  std::vector<uint32_t> start;
  std::unique_ptr<CornerAt[]> corners;

  VertexCorners(const MeshPolygons& mesh, WorkerThreads& workers, size_t polygonsPerPiece) {
    int32_t highest = 0;
    ForEachCorner(mesh, 0, mesh.polygons.size(),
                  [&](uint32_t k, uint32_t) { highest = std::max(highest, mesh.cornerVertex[k]); });
    start.assign(static_cast<size_t>(highest) + 2, 0);
    const size_t polygons = mesh.polygons.size();
    const size_t pieces = workers.PiecesFor(polygons, polygonsPerPiece);
    const auto range = [&](size_t piece, auto visit) {
      ForEachCorner(mesh, polygons * piece / pieces, polygons * (piece + 1) / pieces, visit);
    };
    workers.Run(pieces, [&](size_t piece, size_t) {
      range(piece, [&](uint32_t k, uint32_t) {
        CountUp(start[static_cast<size_t>(mesh.cornerVertex[k]) + 1]);
      });
    });
    std::partial_sum(start.begin(), start.end(), start.begin());
    // Left unset: each is placed below.
    corners.reset(new CornerAt[start.back()]);
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    workers.Run(pieces, [&](size_t piece, size_t) {
      range(piece, [&](uint32_t k, uint32_t c) {
        const uint32_t at = CountUp(next[static_cast<size_t>(mesh.cornerVertex[k])]);
        corners[at] = {k, c};
      });
    });
    const size_t vertices = vertexCount();
    workers.Run(pieces, [&](size_t piece, size_t) {
      for (size_t v = vertices * piece / pieces; v < vertices * (piece + 1) / pieces; ++v) {
        std::sort(corners.get() + start[v], corners.get() + start[v + 1],
                  [](const CornerAt& a, const CornerAt& b) { return a.corner < b.corner; });
      }
    });
  }
  size_t vertexCount() const { return start.size() - 1; }
};

// The uses of the edges between vertex and others by the polygons around
// it, sorted by less.
template <typename Less>
void FindUses(const MeshPolygons& mesh, const VertexCorners& around, int32_t vertex, Less less,
              std::vector<EdgeUse>* uses) {
  uses->clear();
  const CornerAt* corners = around.corners.get() + around.start[vertex];
  for (size_t i = 0; i < around.start[vertex + 1] - around.start[vertex]; ++i) {
    const Contour& contour = mesh.contours[corners[i].contour];
    const uint32_t k = corners[i].corner;
    const uint32_t next = NextOf(contour, k), previous = PreviousOf(contour, k);
    const auto here = static_cast<uint32_t>(i);
    if (mesh.cornerVertex[next] != vertex) {
      uses->push_back({mesh.cornerVertex[next], k, next, contour.polygon, here});
    }
    if (mesh.cornerVertex[previous] != vertex) {
      uses->push_back({mesh.cornerVertex[previous], previous, k, contour.polygon, here});
    }
  }
  std::sort(uses->begin(), uses->end(), less);
}

bool ByOtherThenFrom(const EdgeUse& a, const EdgeUse& b) {
  return a.other != b.other ? a.other < b.other : a.from < b.from;
}

// The joins of the edges from vertex low to higher ones of more uses than
// are compared with each other, at both ends: the uses in the order of the
// corners they leave from, (unstably) sorted by the higher vertex, each
// compared with the next kNeighboursCompared of its edge.
void AddOrderedJoins(const MeshPolygons& mesh, const VertexCorners& around, int32_t low,
                     std::vector<EdgeUse>* uses, std::vector<CornerJoin>* joins) {
  FindUses(mesh, around, low, ByOtherThenFrom, uses);
  bool many = false;
  for (size_t group = 0, end = 0; group < uses->size() && !many; group = end) {
    while (end < uses->size() && (*uses)[end].other == (*uses)[group].other) ++end;
    many = (*uses)[group].other > low && end - group > kNeighboursCompared + 1;
  }
  if (!many) return;
  std::erase_if(*uses, [low](const EdgeUse& use) { return use.other < low; });
  std::sort(uses->begin(), uses->end(),
            [](const EdgeUse& a, const EdgeUse& b) { return a.from < b.from; });
  std::sort(uses->begin(), uses->end(),
            [](const EdgeUse& a, const EdgeUse& b) { return a.other < b.other; });
  const auto at = [&](const EdgeUse& use, int32_t vertex) {
    return mesh.cornerVertex[use.from] == vertex ? use.from : use.to;
  };
  SmoothTest smooth;
  for (size_t group = 0, end = 0; group < uses->size(); group = end) {
    while (end < uses->size() && (*uses)[end].other == (*uses)[group].other) ++end;
    if (end - group <= kNeighboursCompared + 1) continue;
    for (size_t i = group; i < end; ++i) {
      for (size_t j = i + 1; j < end && j <= i + kNeighboursCompared; ++j) {
        const EdgeUse &a = (*uses)[i], &b = (*uses)[j];
        if (a.polygon == b.polygon || !smooth(mesh.polygons[a.polygon], mesh.polygons[b.polygon])) {
          continue;
        }
        joins->push_back({low, at(a, low), at(b, low)});
        joins->push_back({a.other, at(a, a.other), at(b, a.other)});
      }
    }
  }
}

// Works out the sets of corners sharing a normal around one vertex after
// another, numbering them from 0, with their normals. An edge of few uses
// compares each with every other, in any order; the joins of one of many
// come from ordered (AddOrderedJoins; those of all vertices, sorted by
// vertex), or, without them, the vertex is left for a second time.
class VertexSmoothing {
 public:
  VertexSmoothing(const MeshPolygons& mesh, const Vec3f* vertices, const VertexCorners& around,
                  const std::vector<CornerJoin>* ordered, std::vector<uint32_t>* setOf)
      : mesh_(mesh), vertices_(vertices), around_(around), ordered_(ordered), setOf_(*setOf) {}

  // False when the vertex has an edge of many uses and there are no
  // ordered joins.
  bool Smooth(int32_t vertex) {
    corners_ = around_.corners.get() + around_.start[vertex];
    count_ = around_.start[vertex + 1] - around_.start[vertex];
    if (count_ == 0) return true;
    FindUses(mesh_, around_, vertex, ByOtherThenFrom, &uses_);
    parent_.resize(count_);
    std::iota(parent_.begin(), parent_.end(), 0u);
    for (size_t group = 0, end = 0; group < uses_.size(); group = end) {
      while (end < uses_.size() && uses_[end].other == uses_[group].other) ++end;
      if (end - group > kNeighboursCompared + 1) {
        if (ordered_ == nullptr) return false;
        continue;
      }
      for (size_t i = group; i < end; ++i) {
        for (size_t j = i + 1; j < end; ++j) JoinWhenSmooth(uses_[i], uses_[j]);
      }
    }
    if (ordered_ != nullptr) {
      const auto [first, last] = std::equal_range(
          ordered_->begin(), ordered_->end(), CornerJoin{vertex, 0, 0},
          [](const CornerJoin& a, const CornerJoin& b) { return a.vertex < b.vertex; });
      for (auto join = first; join != last; ++join) Join(HereOf(join->a), HereOf(join->b));
    }
    AddSets();
    return true;
  }

  std::vector<std::array<float, 3>> normals;  // of each set
  std::vector<char> usable;                   // of each set: false keeps polygons' own

 private:
  // The number among the vertex's corners of one of them.
  uint32_t HereOf(uint32_t corner) const {
    return static_cast<uint32_t>(
        std::lower_bound(corners_, corners_ + count_, corner,
                         [](const CornerAt& at, uint32_t c) { return at.corner < c; }) -
        corners_);
  }

  void JoinWhenSmooth(const EdgeUse& a, const EdgeUse& b) {
    if (a.polygon == b.polygon || !smooth_(mesh_.polygons[a.polygon], mesh_.polygons[b.polygon])) {
      return;
    }
    Join(a.here, b.here);
  }

  uint32_t Find(uint32_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void Join(uint32_t a, uint32_t b) { parent_[Find(a)] = Find(b); }

  // Numbers the vertex's sets and sums each one's normals, weighted by
  // the corners' angles, in the order of its corners.
  void AddSets() {
    setAt_.assign(count_, UINT32_MAX);
    sums_.clear();
    for (uint32_t here = 0; here < count_; ++here) {
      uint32_t& set = setAt_[Find(here)];
      if (set == UINT32_MAX) {
        set = static_cast<uint32_t>(sums_.size());
        sums_.push_back({0, 0, 0});
      }
      const Contour& contour = mesh_.contours[corners_[here].contour];
      const uint32_t k = corners_[here].corner;
      const double weight = CornerAngle(vertices_[mesh_.cornerVertex[PreviousOf(contour, k)]],
                                        vertices_[mesh_.cornerVertex[k]],
                                        vertices_[mesh_.cornerVertex[NextOf(contour, k)]]);
      const std::array<double, 3>& normal = mesh_.polygons[contour.polygon].normal;
      for (int c = 0; c < 3; ++c) sums_[set][c] += weight * normal[c];
      setOf_[k] = static_cast<uint32_t>(normals.size()) + set;
    }
    for (const std::array<double, 3>& sum : sums_) {
      std::array<float, 3> unit = {0, 0, 0};
      usable.push_back(UnitOf(sum, &unit));
      normals.push_back(unit);
    }
  }

  const MeshPolygons& mesh_;
  const Vec3f* vertices_;
  const VertexCorners& around_;
  const std::vector<CornerJoin>* ordered_;
  std::vector<uint32_t>& setOf_;
  SmoothTest smooth_;
  const CornerAt* corners_ = nullptr;  // the vertex's, `count_` of them
  size_t count_ = 0;
  std::vector<EdgeUse> uses_;
  std::vector<uint32_t> parent_, setAt_;
  std::vector<std::array<double, 3>> sums_;
};

bool AnySmoothing(const MeshPolygons& mesh) {
  return std::any_of(mesh.polygons.begin(), mesh.polygons.end(),
                     [](const MeshPolygon& p) { return p.facetAngle > 0; });
}

}  // namespace

CornerNormals::CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices,
                             WorkerThreads& workers, size_t polygonsPerPiece,
                             size_t verticesPerPiece)
    : mesh_(mesh), vertices_(vertices) {
  if (!AnySmoothing(mesh)) return;
  setOf_.resize(mesh.cornerCount);
  const size_t perPiece = std::max<size_t>(verticesPerPiece, 1);
  std::vector<std::unique_ptr<VertexSmoothing>> smoothed;
  {
    // The corners around each vertex go before the sets' normals are put
    // together: the two are the largest of the work.
    const VertexCorners around(mesh, workers, polygonsPerPiece);
    const size_t vertexCount = around.vertexCount();
    const size_t pieces = (vertexCount + perPiece - 1) / perPiece;
    const auto firstOf = [&](size_t piece) {
      return static_cast<int32_t>(std::min(vertexCount, piece * perPiece));
    };
    // Each piece of vertices numbers its sets from 0; then they take their
    // places one piece after another. Only a damaged mesh has edges of many
    // uses: then their joins are found first, and the vertices done again.
    smoothed.resize(pieces);
    std::vector<CornerJoin> ordered;
    const auto smooth = [&](const std::vector<CornerJoin>* joins) {
      std::vector<char> whole(pieces, 1);
      workers.Run(pieces, [&](size_t piece, size_t) {
        smoothed[piece] =
            std::make_unique<VertexSmoothing>(mesh, vertices, around, joins, &setOf_);
        VertexSmoothing& own = *smoothed[piece];
        bool done = true;
        for (int32_t v = firstOf(piece); v < firstOf(piece + 1) && done; ++v) done = own.Smooth(v);
        whole[piece] = done;  // once: the pieces' flags share a cache line
      });
      return std::find(whole.begin(), whole.end(), 0) == whole.end();
    };
    if (!smooth(nullptr)) {
      std::vector<std::vector<CornerJoin>> found(pieces);
      workers.Run(pieces, [&](size_t piece, size_t) {
        std::vector<EdgeUse> uses;
        for (int32_t v = firstOf(piece); v < firstOf(piece + 1); ++v) {
          AddOrderedJoins(mesh, around, v, &uses, &found[piece]);
        }
      });
      for (const std::vector<CornerJoin>& joins : found) {
        ordered.insert(ordered.end(), joins.begin(), joins.end());
      }
      std::sort(ordered.begin(), ordered.end(),
                [](const CornerJoin& a, const CornerJoin& b) { return a.vertex < b.vertex; });
      smooth(&ordered);
    }
  }
  const size_t pieces = smoothed.size();
  std::vector<size_t> firstSet(pieces + 1, 0);
  for (size_t piece = 0; piece < pieces; ++piece) {
    firstSet[piece + 1] = firstSet[piece] + smoothed[piece]->normals.size();
  }
  setNormals_.resize(firstSet.back());
  setUsable_.resize(firstSet.back());
  workers.Run(pieces, [&](size_t piece, size_t) {
    VertexSmoothing& own = *smoothed[piece];
    std::copy(own.normals.begin(), own.normals.end(), setNormals_.begin() + firstSet[piece]);
    std::copy(own.usable.begin(), own.usable.end(), setUsable_.begin() + firstSet[piece]);
    smoothed[piece].reset();
  });
  // Each corner's set takes its place among all: its vertex's piece's.
  const size_t contours = mesh.contours.size();
  const size_t parts = workers.PiecesFor(contours, polygonsPerPiece);
  workers.Run(parts, [&](size_t part, size_t) {
    for (size_t c = contours * part / parts; c < contours * (part + 1) / parts; ++c) {
      for (uint32_t k = mesh.contours[c].begin; k < mesh.contours[c].end; ++k) {
        const auto piece = static_cast<size_t>(mesh.cornerVertex[k]) / perPiece;
        setOf_[k] += static_cast<uint32_t>(firstSet[piece]);
      }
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
