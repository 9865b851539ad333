/*
 * Tests whether a constant transform can be merged with a node's animation keys, and rewrites
 * single key values accordingly. FoldableOffset finds the transform of one object relative to
 * another and passes it on only if FoldOf accepts it. FoldOf turns such a matrix into a KeyFold,
 * which FoldedValue then applies to one key value at a time. HasUniformScaleKeys answers from the
 * tracks the question that the uniformScaleKeys parameters ask.
 */
#include "gltf/write/key_fold.h"

#include <algorithm>
#include <cmath>

#include "gltf/common/affine.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_animation.h"
#include "refhost/ref_object.h"

namespace {

// A translation below this, relative to the transform's size, is float
// noise of a product, not a place.
constexpr double kNoTranslation = 1e-9;

double RowLength(const Matrix4d& m, int row) {
  return std::hypot(m.at(row, 0), m.at(row, 1), m.at(row, 2));
}

// The linear part with each row at unit length: the turn of a transform
// that scales along its axes first.
Matrix4d TurnOf(const Matrix4d& m) {
  // Divides by the row lengths, so FoldOf comes here only after it has found the scales above 0.
  Matrix4d turn = refmath::Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) turn.at(r, c) = m.at(r, c) / RowLength(m, r);
  }
  return turn;
}

}  // namespace

bool HasUniformScaleKeys(const RefObjectTracks* tracks) {
  if (tracks == nullptr) return false;
  const int count = tracks->KeyCount(kSubTrackScale);
  for (int i = 0; i < count; ++i) {
    const float* v = tracks->Key(kSubTrackScale, i)->value();
    if (v[0] != v[1] || v[1] != v[2]) return false;
  }
  // Tracks without scale keys give false, the same as null tracks.
  return count > 0;
}

std::optional<KeyFold> FoldOf(const Matrix4d& before, bool uniformScaleKeys) {
  const std::optional<Trs> trs = ExactTrs(before);
  // Written as !(s > 0) so that a NaN scale is refused along with zero and negative ones.
  if (!trs ||
      std::any_of(trs->scale.begin(), trs->scale.end(), [](double s) { return !(s > 0); })) {
    return std::nullopt;
  }
  const std::array<double, 3> scale = {RowLength(before, 0), RowLength(before, 1),
                                       RowLength(before, 2)};
  // Tried first because an axis exchange can carry unequal key scales, by way of scaleFrom; other
  // turns need uniform keys.
  if (const std::optional<AxisExchange> exchange = ExchangeOf(TurnOf(before))) {
    return KeyFold{exchange->rotation, scale, exchange->scaleFrom};
  }
  if (!uniformScaleKeys) return std::nullopt;
  return KeyFold{trs->rotation, scale, {0, 1, 2}};
}

std::optional<Matrix4d> FoldableOffset(RefObject& owner, RefObject& axis, bool uniformScaleKeys) {
  Matrix4d inverse;
  if (!refmath::Invert(axis.Transform(), &inverse)) return std::nullopt;
  Matrix4d offset = refmath::Product(owner.Transform(), inverse);
  double size = 1;
  for (int r = 0; r < 3; ++r) size = std::max(size, RowLength(offset, r));
  for (int c = 0; c < 3; ++c) {
    // With rows up to 1000 long, a translation of 1e-6 still passes; size starts at 1, so small
    // scales don't tighten the limit. NaN fails the negated test.
    if (!(std::fabs(offset.at(3, c)) <= kNoTranslation * size)) return std::nullopt;
    offset.at(3, c) = 0;
  }
  if (!FoldOf(offset, uniformScaleKeys)) return std::nullopt;
  return offset;
}

std::array<double, 4> FoldedValue(const KeyFold& fold, const std::array<double, 4>& value,
                                  int subTrack) {
  if (subTrack == kSubTrackRotation) return RotationThen(fold.rotation, value);
  if (subTrack != kSubTrackScale) return value;
  std::array<double, 4> scaled = {0, 0, 0, 0};
  // With scale {2, 3, 1} and scaleFrom {1, 0, 2}, a key of {5, 7, 1} becomes {14, 15, 1}; the
  // fourth component stays 0.
  for (int i = 0; i < 3; ++i) scaled[i] = fold.scale[i] * value[fold.scaleFrom[i]];
  return scaled;
}
