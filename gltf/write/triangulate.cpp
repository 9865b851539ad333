/*
 * Cuts polygons into triangles and appends them to the caller's list. Triangulator::Add makes a
 * fan of a single convex outline and sends anything else through GLU, whose callbacks gather
 * corners in threes and append each triangle turned to suit the normal. The callbacks find their
 * state through the Tessellation pointer that Run gives GLU, so normal and triangles must be set
 * before Run. One Tessellation serves every polygon of its Triangulator, one at a time.
 */
#include "gltf/write/triangulate.h"

#include <GL/glu.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <utility>

#if defined(_WIN32)
// Windows' GLU calls back with the stdcall convention.
#define COB_GLU_CALLBACK CALLBACK
using GluCallback = void(CALLBACK*)();
#else
#define COB_GLU_CALLBACK
using GluCallback = _GLUfuncptr;
#endif

namespace {

using Point = std::array<double, 3>;

Point PositionOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The cross product of a and b measured along normal: positive when the turn from a to b is
// counter-clockwise about it. With normal (0, 0, 1), a = (1, 0, 0) and b = (0, 1, 0) give 1, and
// swapped they give -1.
double Along(const Point& a, const Point& b, const Point& normal) {
  const Point cross = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  return cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2];
}

// Convex and simple: every turn goes the same way about the normal, and
// the turns add up to one full turn (a star turns twice; it takes five
// corners to do so).
bool IsConvex(const std::vector<MeshVertex>& outline, const Point& normal) {
  const size_t n = outline.size();
  if (n == 3) return true;
  double turning = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point a = PositionOf(outline[(i + n - 1) % n]);
    const Point b = PositionOf(outline[i]);
    const Point c = PositionOf(outline[(i + 1) % n]);
    const Point in = Minus(b, a), out = Minus(c, b);
    const double sine = Along(in, out, normal);
    const double cosine = in[0] * out[0] + in[1] * out[1] + in[2] * out[2];
    // Zero passes, so corners on a straight edge and repeated corners do not make an outline
    // concave.
    if (sine < 0) return false;
    // Both values carry the product of the edge lengths, which atan2 cancels; the angle is true
    // only for a normal of unit length. A regular pentagon adds five turns of 72 degrees, 360 in
    // all, while a five-pointed star adds five of 144, 720 in all, and is turned down.
    if (n > 4) turning += std::atan2(sine, cosine);
  }
  return n == 4 || std::fabs(turning - 2 * std::numbers::pi) < 1e-4;
}

void AddOriented(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const Point& normal,
                 std::vector<MeshVertex>* triangles) {
  const Point pa = PositionOf(a);
  // When b and c run clockwise about the normal they change places, so a, b, c goes in as a, c, b.
  // A triangle of no area gives 0 and keeps its order.
  const bool backwards = Along(Minus(PositionOf(b), pa), Minus(PositionOf(c), pa), normal) < 0;
  triangles->push_back(a);
  triangles->push_back(backwards ? c : b);
  triangles->push_back(backwards ? b : c);
}

}  // namespace

// GLU's tessellator and what its callbacks need during one polygon.
struct Triangulator::Tessellation {
  GLUtesselator* tess = gluNewTess();
  Point normal = {0, 0, 1};
  std::vector<MeshVertex>* triangles = nullptr;
  // These point into the caller's contours or into made, and are copied from once the third
  // arrives.
  std::vector<const MeshVertex*> pending;  // the corners of the triangle being given
  // A deque, because push_back leaves its elements where they are: GLU keeps the addresses
  // OnCombine gives out and hands them to OnVertex later.
  std::deque<MeshVertex> made;             // corners GLU made where contours cross
  std::vector<Point> coordinates;          // GLU keeps pointers to these

  static void COB_GLU_CALLBACK OnVertex(void* vertex, void* self) {
    auto* t = static_cast<Tessellation*>(self);
    t->pending.push_back(static_cast<const MeshVertex*>(vertex));
    if (t->pending.size() < 3) return;
    AddOriented(*t->pending[0], *t->pending[1], *t->pending[2], t->normal, t->triangles);
    t->pending.clear();
  }

  // Makes the corner where edges cross or corners fall together, its normal and uv blended from up
  // to four sources by weight: two sources at 0.5 with u of 0 and 1 give 0.5.
  static void COB_GLU_CALLBACK OnCombine(GLdouble coordinates[3], void* data[4], GLfloat weight[4],
                                         void** out, void* self) {
    auto* t = static_cast<Tessellation*>(self);
    MeshVertex v = {};
    for (int c = 0; c < 3; ++c) v.position[c] = static_cast<float>(coordinates[c]);
    double normal[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const auto* source = static_cast<const MeshVertex*>(data[i]);
      // GLU leaves entries null when fewer than four corners take part.
      if (source == nullptr) continue;
      for (int c = 0; c < 3; ++c) normal[c] += weight[i] * source->normal[c];
      for (int c = 0; c < 2; ++c) v.uv[c] += weight[i] * source->uv[c];
    }
    const double length =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (int c = 0; c < 3; ++c) {
      // A blend of unit normals is shorter than one: (1, 0, 0) and (0, 1, 0) at half each have
      // length 0.707, so it is scaled back. Opposite normals can cancel out, and then the
      // polygon's own normal stands in.
      v.normal[c] = static_cast<float>(length > 1e-12 ? normal[c] / length : t->normal[c]);
    }
    t->made.push_back(v);
    *out = &t->made.back();
  }

  // Asking for edge flags makes GLU give separate triangles only.
  static void COB_GLU_CALLBACK OnEdgeFlag(GLboolean, void*) {}
  static void COB_GLU_CALLBACK OnBegin(GLenum, void*) {}
  static void COB_GLU_CALLBACK OnEnd(void*) {}
  static void COB_GLU_CALLBACK OnError(GLenum, void* self) {
    // Drops a part-given triangle so its corners cannot join the next one; triangles already
    // appended stay.
    static_cast<Tessellation*>(self)->pending.clear();
  }

  Tessellation() {
    using Callback = GluCallback;
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&OnEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    // A point is inside when an odd number of contours surround it. A hole lies within two, the
    // outline and its own, so it stays open whichever way its contour turns.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  }
  ~Tessellation() { gluDeleteTess(tess); }

  void Run(const std::vector<std::vector<MeshVertex>>& contours) {
    size_t corners = 0;
    for (const std::vector<MeshVertex>& contour : contours) corners += contour.size();
    coordinates.clear();
    // Room for every corner is taken beforehand: if push_back moved the array, the pointers
    // already given to GLU would dangle.
    coordinates.reserve(corners);
    pending.clear();
    made.clear();
    gluTessNormal(tess, normal[0], normal[1], normal[2]);
    gluTessBeginPolygon(tess, this);
    for (const std::vector<MeshVertex>& contour : contours) {
      gluTessBeginContour(tess);
      for (const MeshVertex& v : contour) {
        coordinates.push_back(PositionOf(v));
        // The cast only suits GLU's signature; the callbacks read the corner as const.
        gluTessVertex(tess, coordinates.back().data(), const_cast<MeshVertex*>(&v));
      }
      gluTessEndContour(tess);
    }
    // GLU delivers triangles through the callbacks during this call, so contours, coordinates and
    // made must stay in place until it returns.
    gluTessEndPolygon(tess);
  }
};

Triangulator::Triangulator() : tessellation_(std::make_unique<Tessellation>()) {}
// Defined here, where Tessellation is a complete type, as unique_ptr needs in order to delete it.
Triangulator::~Triangulator() = default;

void Triangulator::Add(const std::vector<std::vector<MeshVertex>>& contours,
                       const std::array<double, 3>& normal, std::vector<MeshVertex>* triangles) {
  // There must be at least one contour, as front() of an empty vector is undefined.
  const std::vector<MeshVertex>& outline = contours.front();
  if (contours.size() == 1 && IsConvex(outline, normal)) {
    // Each triangle shares corner 0: a quad gives 0, 1, 2 and 0, 2, 3. Writing i + 1 < size, not i
    // < size - 1, avoids unsigned wrap-around.
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
      // A corner given twice would make a triangle of no area.
      const Point a = PositionOf(outline[0]), b = PositionOf(outline[i]),
                  c = PositionOf(outline[i + 1]);
      if (a == b || b == c || c == a) continue;
      triangles->push_back(outline[0]);
      triangles->push_back(outline[i]);
      triangles->push_back(outline[i + 1]);
    }
    return;
  }
  tessellation_->normal = normal;
  tessellation_->triangles = triangles;
  tessellation_->Run(contours);
}
