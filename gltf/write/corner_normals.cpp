#include "gltf/write/corner_normals.h"

#include <algorithm>
#include <atomic>
#include <bit>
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
  explicit SmoothTest(const MeshPolygons& mesh) : mesh_(mesh) {}

  // The two polygons by their numbers in the mesh.
  bool operator()(uint32_t polygonA, uint32_t polygonB) {
    const MeshPolygon &a = mesh_.polygons[polygonA], &b = mesh_.polygons[polygonB];
    const double limit = std::min(mesh_.FacetAngle(a), mesh_.FacetAngle(b));
    if (!(limit > 0)) return false;
    if (limit != limit_) {
      limit_ = limit;
      least_ = std::cos(std::min(limit, std::numbers::pi)) - 1e-12;
    }
    return a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] + a.normal[2] * b.normal[2] >=
           least_;
  }

 private:
  const MeshPolygons& mesh_;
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
    for (uint32_t c = mesh.polygons[p].firstContour; c < mesh.ContourEnd(p); ++c) {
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

// The polygons' corners around each vertex v, in the order of the corners:
// a counting sort, linear in the corners, the counting and placing shared
// by pieces of polygons (the few corners around each vertex put in order
// after). The corners are placed for one window of vertices at a time, so
// that a large mesh's are not all held at once.
class VertexCorners {
 public:
  // Counts the corners around every vertex; none are placed yet.
  VertexCorners(const MeshPolygons& mesh, WorkerThreads& workers, size_t polygonsPerPiece)
      : mesh_(mesh), workers_(workers) {
    int32_t highest = 0;
    ForEachCorner(mesh, 0, mesh.polygons.size(),
                  [&](uint32_t k, uint32_t) { highest = std::max(highest, mesh.cornerVertex[k]); });
    start_.assign(static_cast<size_t>(highest) + 2, 0);
    pieces_ = workers.PiecesFor(mesh.polygons.size(), polygonsPerPiece);
    workers.Run(pieces_, [&](size_t piece, size_t) {
      ForPiece(piece, [&](uint32_t k, uint32_t) {
        CountUp(start_[static_cast<size_t>(mesh.cornerVertex[k]) + 1]);
      });
    });
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
  }

  size_t vertexCount() const { return start_.size() - 1; }

  // Places the corners around the vertices [first, last), letting go of
  // those placed before, unless they are these.
  void Place(int32_t first, int32_t last) {
    if (corners_ && first == first_ && last == last_) return;
    corners_.reset();
    first_ = first;
    last_ = last;
    // Left unset: each is placed below.
    corners_.reset(new CornerAt[start_[last] - start_[first]]);
    std::vector<uint32_t> next(start_.begin() + first, start_.begin() + last);
    workers_.Run(pieces_, [&](size_t piece, size_t) {
      ForPiece(piece, [&](uint32_t k, uint32_t c) {
        const int32_t v = mesh_.cornerVertex[k];
        if (v < first || v >= last) return;
        const uint32_t at = CountUp(next[static_cast<size_t>(v - first)]);
        corners_[at - start_[first]] = {k, c};
      });
    });
    const auto vertices = static_cast<size_t>(last - first);
    workers_.Run(pieces_, [&](size_t piece, size_t) {
      for (size_t i = vertices * piece / pieces_; i < vertices * (piece + 1) / pieces_; ++i) {
        const auto v = static_cast<int32_t>(first + i);
        std::sort(corners_.get() + (start_[v] - start_[first]),
                  corners_.get() + (start_[v + 1] - start_[first]),
                  [](const CornerAt& a, const CornerAt& b) { return a.corner < b.corner; });
      }
    });
  }

  // The corners around a vertex of the window placed.
  const CornerAt* Of(int32_t vertex) const {
    return corners_.get() + (start_[vertex] - start_[first_]);
  }
  size_t CountOf(int32_t vertex) const { return start_[vertex + 1] - start_[vertex]; }

 private:
  template <typename Visit>
  void ForPiece(size_t piece, Visit visit) const {
    const size_t polygons = mesh_.polygons.size();
    ForEachCorner(mesh_, polygons * piece / pieces_, polygons * (piece + 1) / pieces_, visit);
  }

  const MeshPolygons& mesh_;
  WorkerThreads& workers_;
  size_t pieces_ = 1;
  std::vector<uint32_t> start_;  // of every vertex's corners, and the end
  int32_t first_ = 0, last_ = 0;
  std::unique_ptr<CornerAt[]> corners_;  // around the window's vertices
};

// The uses of the edges between vertex and others by the polygons around
// it, sorted by less.
template <typename Less>
void FindUses(const MeshPolygons& mesh, const VertexCorners& around, int32_t vertex, Less less,
              std::vector<EdgeUse>* uses) {
  uses->clear();
  const CornerAt* corners = around.Of(vertex);
  for (size_t i = 0; i < around.CountOf(vertex); ++i) {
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
  SmoothTest smooth(mesh);
  for (size_t group = 0, end = 0; group < uses->size(); group = end) {
    while (end < uses->size() && (*uses)[end].other == (*uses)[group].other) ++end;
    if (end - group <= kNeighboursCompared + 1) continue;
    for (size_t i = group; i < end; ++i) {
      for (size_t j = i + 1; j < end && j <= i + kNeighboursCompared; ++j) {
        const EdgeUse &a = (*uses)[i], &b = (*uses)[j];
        if (a.polygon == b.polygon || !smooth(a.polygon, b.polygon)) {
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
      : mesh_(mesh),
        vertices_(vertices),
        around_(around),
        ordered_(ordered),
        setOf_(*setOf),
        smooth_(mesh) {}

  // False when the vertex has an edge of many uses and there are no
  // ordered joins.
  bool Smooth(int32_t vertex) {
    corners_ = around_.Of(vertex);
    count_ = around_.CountOf(vertex);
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

  // Of each set; zero where its sum has no length (its corners keep their
  // polygons' own): a unit normal never is.
  std::vector<std::array<float, 3>> normals;

 private:
  // The number among the vertex's corners of one of them.
  uint32_t HereOf(uint32_t corner) const {
    return static_cast<uint32_t>(
        std::lower_bound(corners_, corners_ + count_, corner,
                         [](const CornerAt& at, uint32_t c) { return at.corner < c; }) -
        corners_);
  }

  void JoinWhenSmooth(const EdgeUse& a, const EdgeUse& b) {
    if (a.polygon == b.polygon || !smooth_(a.polygon, b.polygon)) {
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
      UnitOf(sum, &unit);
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
                     [&](const MeshPolygon& p) { return mesh.FacetAngle(p) > 0; });
}

}  // namespace

CornerNormals::CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices,
                             WorkerThreads& workers, const SmoothingSizes& sizes)
    : mesh_(mesh),
      vertices_(vertices),
      pieceShift_(std::bit_width(std::max<size_t>(sizes.vertices, 1) - 1)) {
  if (!AnySmoothing(mesh)) return;
  const size_t verticesPerPiece = size_t{1} << pieceShift_;
  setOf_.resize(mesh.cornerCount);
  VertexCorners around(mesh, workers, sizes.polygons);
  const size_t vertexCount = around.vertexCount();
  const size_t pieces = (vertexCount + verticesPerPiece - 1) >> pieceShift_;
  const auto firstOf = [&](size_t piece) {
    return static_cast<int32_t>(std::min(vertexCount, piece << pieceShift_));
  };
  // The corners around a window's vertices are placed, and its pieces
  // worked on, one window after another.
  const size_t piecesPerWindow = std::max<size_t>(sizes.placedVertices >> pieceShift_, 1);
  const auto eachWindow = [&](auto work) {
    for (size_t first = 0; first < pieces; first += piecesPerWindow) {
      const size_t last = std::min(pieces, first + piecesPerWindow);
      around.Place(firstOf(first), firstOf(last));
      if (!work(first, last)) return false;
    }
    return true;
  };
  // Each piece of vertices numbers its sets from 0; a corner's piece is
  // its vertex's. Only a damaged mesh has edges of many uses: then their
  // joins are found first, and the vertices done again.
  setNormals_.resize(pieces);
  const auto smooth = [&](const std::vector<CornerJoin>* joins) {
    return eachWindow([&](size_t first, size_t last) {
      std::vector<char> whole(last - first, 1);
      workers.Run(last - first, [&](size_t i, size_t) {
        const size_t piece = first + i;
        VertexSmoothing own(mesh, vertices, around, joins, &setOf_);
        bool done = true;
        for (int32_t v = firstOf(piece); v < firstOf(piece + 1) && done; ++v) done = own.Smooth(v);
        whole[i] = done;  // once: the pieces' flags share a cache line
        own.normals.shrink_to_fit();
        setNormals_[piece] = std::move(own.normals);
      });
      return std::find(whole.begin(), whole.end(), 0) == whole.end();
    });
  };
  if (smooth(nullptr)) return;
  std::vector<std::vector<CornerJoin>> found(pieces);
  eachWindow([&](size_t first, size_t last) {
    workers.Run(last - first, [&](size_t i, size_t) {
      std::vector<EdgeUse> uses;
      for (int32_t v = firstOf(first + i); v < firstOf(first + i + 1); ++v) {
        AddOrderedJoins(mesh, around, v, &uses, &found[first + i]);
      }
    });
    return true;
  });
  std::vector<CornerJoin> ordered;
  for (const std::vector<CornerJoin>& joins : found) {
    ordered.insert(ordered.end(), joins.begin(), joins.end());
  }
  found.clear();
  std::sort(ordered.begin(), ordered.end(),
            [](const CornerJoin& a, const CornerJoin& b) { return a.vertex < b.vertex; });
  smooth(&ordered);
}

std::array<float, 3> CornerNormals::At(uint32_t polygon, uint32_t corner, uint32_t previous,
                                       uint32_t next) const {
  const std::array<double, 3>& own = mesh_.polygons[polygon].normal;
  if (!setOf_.empty()) {
    const auto piece = static_cast<size_t>(mesh_.cornerVertex[corner]) >> pieceShift_;
    const std::array<float, 3>& normal = setNormals_[piece][setOf_[corner]];
    const bool usable = normal[0] != 0 || normal[1] != 0 || normal[2] != 0;
    return usable ? normal : FloatsOf(own);
  }
  const double weight =
      CornerAngle(vertices_[mesh_.cornerVertex[previous]], vertices_[mesh_.cornerVertex[corner]],
                  vertices_[mesh_.cornerVertex[next]]);
  std::array<double, 3> sum = {0, 0, 0};
  for (int c = 0; c < 3; ++c) sum[c] += weight * own[c];
  std::array<float, 3> unit;
  return UnitOf(sum, &unit) ? unit : FloatsOf(own);
}
