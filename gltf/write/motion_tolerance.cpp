#include "gltf/write/motion_tolerance.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "gltf/common/affine.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"

namespace {

// Of the thousandth of a unit, half is shared out among the channels; the
// rest covers float rounding and levers that motion makes longer than the
// box the scene stands in.
constexpr double kWorldBudget = 5e-4;
// No turn and no scale is let stray by a larger share than this, however
// small the scene.
constexpr double kMostShare = 5e-4;

class Box {
 public:
  void Add(const Vec3f& p) { Add(p.x, p.y, p.z); }
  void Add(double x, double y, double z) {
    const double v[3] = {x, y, z};
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return;
    for (int c = 0; c < 3; ++c) {
      low_[c] = empty_ ? v[c] : std::min(low_[c], v[c]);
      high_[c] = empty_ ? v[c] : std::max(high_[c], v[c]);
    }
    empty_ = false;
  }
  double Diagonal() const {
    if (empty_) return 0;
    return std::hypot(high_[0] - low_[0], high_[1] - low_[1], high_[2] - low_[2]);
  }

 private:
  bool empty_ = true;
  double low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
};

Matrix4d ParentTransform(const RefObject& object) {
  HostObject* parent = object.Parent();
  if (parent == nullptr || !IsFinite(parent->Transform())) return refmath::Identity();
  return parent->Transform();
}

bool Keyed(const RefAnimation& animation, const RefObject& object) {
  const RefObjectTracks* tracks = animation.FindTracks(&object);
  if (tracks == nullptr) return false;
  for (int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
    if (tracks->KeyCount(subTrack) > 1) return true;
  }
  return false;
}

struct Stretches {
  double largest, smallest;
};

// The most and the least a transform stretches a length: the square roots
// of the extreme eigenvalues of its linear part times its transpose, a
// symmetric matrix whose eigenvalues have a closed form in angles.
Stretches StretchesOf(const Matrix4d& m) {
  double a[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      a[r][c] = m.at(r, 0) * m.at(c, 0) + m.at(r, 1) * m.at(c, 1) + m.at(r, 2) * m.at(c, 2);
    }
  }
  const double offDiagonal = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  double most, least;
  if (offDiagonal == 0) {
    most = std::max({a[0][0], a[1][1], a[2][2]});
    least = std::min({a[0][0], a[1][1], a[2][2]});
  } else {
    const double mean = (a[0][0] + a[1][1] + a[2][2]) / 3;
    const double spread =
        std::sqrt(((a[0][0] - mean) * (a[0][0] - mean) + (a[1][1] - mean) * (a[1][1] - mean) +
                   (a[2][2] - mean) * (a[2][2] - mean) + 2 * offDiagonal) /
                  6);
    double b[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) b[r][c] = (a[r][c] - (r == c ? mean : 0)) / spread;
    }
    const double half = (b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                         b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                         b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0])) /
                        2;
    const double angle = std::acos(std::clamp(half, -1.0, 1.0)) / 3;
    constexpr double kThirdTurn = 2.0943951023931955;
    most = mean + 2 * spread * std::cos(angle);
    least = mean + 2 * spread * std::cos(angle + kThirdTurn);
  }
  return {std::sqrt(std::max(most, 0.0)), std::sqrt(std::max(least, 0.0))};
}

}  // namespace

MotionTolerances::MotionTolerances(const RefAnimation& animation,
                                   const std::vector<RefObject*>& objects) {
  Box box;
  std::unordered_map<const HostObject*, int> keyedChain;
  for (RefObject* object : objects) {
    const Matrix4d& world = object->Transform();
    if (IsFinite(world)) {
      box.Add(world.at(3, 0), world.at(3, 1), world.at(3, 2));
      if (RefMesh* mesh = object->mesh()) {
        const Vec3f* vertices = mesh->Vertices();
        for (int32_t v = 0; v < mesh->VertexCount(); ++v) {
          box.Add(refmath::TransformPoint(world, vertices[v]));
        }
      }
    }
    const bool keyed = Keyed(animation, *object);
    if (const RefObjectTracks* tracks = keyed ? animation.FindTracks(object) : nullptr) {
      const Matrix4d parent = ParentTransform(*object);
      for (int k = 0; k < tracks->KeyCount(kSubTrackPosition); ++k) {
        const float* p = tracks->Key(kSubTrackPosition, k)->value();
        box.Add(refmath::TransformPoint(parent, {p[0], p[1], p[2]}));
      }
    }
    // In tree order a parent comes first, unless a parent cycle holds it.
    auto above = keyedChain.find(object->Parent());
    const int chain = (above == keyedChain.end() ? 0 : above->second) + (keyed ? 1 : 0);
    keyedChain[object] = chain;
    deepestKeyedChain_ = std::max(deepestKeyedChain_, chain);
  }
  // A scene of one point is taken as one unit across.
  if (box.Diagonal() > 0) extent_ = box.Diagonal();
}

// A channel's error moves a point the object carries, in the world, by at
// most: a translation error times the parent's largest stretch; a turn, or
// a scale error as a share, times the lever (the point's distance, no more
// than the scene's extent) and the parent's largest over its smallest
// stretch. Along a chain of keyed objects the errors add up: each of the
// three channels of each object gets its part of the budget.
ChannelTolerances MotionTolerances::Of(const RefObject& object) const {
  const Stretches parent = StretchesOf(ParentTransform(object));
  const double world = std::min(kWorldBudget / (3.0 * deepestKeyedChain_), kMostShare * extent_);
  const double share =
      parent.largest > 0 ? world * parent.smallest / (parent.largest * extent_) : 0;
  return {parent.largest > 0 ? world / parent.largest : world, share, share};
}
