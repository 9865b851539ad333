// The tests' own motion reference (tests/support/motion_reference.h) against values
// worked by hand, and the writer's splines and node matrices against it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gltf/common/affine.h"
#include "gltf/write/tcb_spline.h"
#include "tests/support/motion_reference.h"

namespace {

constexpr double kPi = std::numbers::pi;

reference::Key At(double time, std::array<double, 4> value, double tension = 0) {
  return {time, tension, 0, 0, value};
}

reference::Quaternion AboutZ(double degrees) {
  const double half = degrees * kPi / 360;
  return {0, 0, std::sin(half), std::cos(half)};
}

// Keys, a time, and the value there worked by hand: x for vector keys,
// the turn about z in degrees for rotation keys.
struct HandWorked {
  const char* what;
  std::vector<reference::Key> keys;
  double time;
  double expected;
};

TEST(MotionReference, VectorSplineGivesTheValuesWorkedByHand) {
  const std::vector<HandWorked> cases = {
      // Two keys: the mirrored ends give both the slope of the line.
      {"two keys, halfway", {At(0, {0}), At(1, {10})}, 0.5, 5},
      {"two keys, a quarter", {At(0, {0}), At(1, {10})}, 0.25, 2.5},
      // 0, 10, 0 a second apart: tangents 10 at the first key (its mirror
      // at -10), 0 at the middle one; Hermite at u = 1/2 gives
      // 10 / 8 + 10 / 2 = 6.25.
      {"up and down, halfway up", {At(0, {0}), At(1, {10}), At(2, {0})}, 0.5, 6.25},
      {"up and down, at the top", {At(0, {0}), At(1, {10}), At(2, {0})}, 1, 10},
      // Tension 1: no tangents, the smooth step 3u^2 - 2u^3 = 0.15625 at 1/4.
      {"full tension", {At(0, {0}, 1), At(1, {10}, 1)}, 0.25, 1.5625},
      // Held before the first key and after the last.
      {"before the keys", {At(1, {3}), At(2, {7})}, 0, 3},
      {"after the keys", {At(1, {3}), At(2, {7})}, 5, 7},
      // 0, 10, 0 at 0, 1 and 3 s: the middle key's outgoing tangent is 0
      // whatever the spacing, the last key's incoming one -10 per segment
      // (its mirror beyond); halfway along the long segment
      // 10 / 2 + 10 / 8 = 6.25.
      {"uneven keys, the long segment", {At(0, {0}), At(1, {10}), At(3, {0})}, 2, 6.25},
  };
  for (const HandWorked& c : cases) {
    EXPECT_NEAR(reference::VectorAt(c.keys, c.time)[0], c.expected, 1e-12) << c.what;
  }
}

TEST(MotionReference, RotationSplineGivesTheTurnsWorkedByHand) {
  const std::vector<HandWorked> cases = {
      // Two keys: the shorter arc, evenly.
      {"a quarter turn, halfway", {At(0, AboutZ(0)), At(1, AboutZ(90))}, 0.5, 45},
      {"a quarter turn, a quarter of the way", {At(0, AboutZ(0)), At(1, AboutZ(90))}, 0.25, 22.5},
      // About one axis the logarithms are half the angles, and the curve is
      // the vector one of them: 0, 90, 0 degrees gives 6.25 / 10 of 90.
      {"there and back, halfway there",
       {At(0, AboutZ(0)), At(1, AboutZ(90)), At(2, AboutZ(0))},
       0.5,
       56.25},
      // A key given on the far side (-q) is the same rotation.
      {"a key on the far side",
       {At(0, AboutZ(0)), At(1, {0, 0, -std::sin(kPi / 4), -std::cos(kPi / 4)})},
       0.5,
       45},
  };
  for (const HandWorked& c : cases) {
    const reference::Quaternion q = reference::RotationAt(c.keys, c.time);
    const reference::Quaternion expected = AboutZ(c.expected);
    const double dot =
        q[0] * expected[0] + q[1] * expected[1] + q[2] * expected[2] + q[3] * expected[3];
    EXPECT_NEAR(std::abs(dot), 1, 1e-12) << c.what;
  }
}

TEST(MotionReference, TrsMatrixMapsPointsAsWorkedByHand) {
  // Scale 2 along x, a quarter turn about z, then 10 along y: (1, 0, 0)
  // becomes (2, 0, 0), then (0, 2, 0), then (0, 12, 0).
  const Matrix4d m = reference::TrsMatrix({0, 10, 0}, AboutZ(90), {2, 1, 1});
  const double point[4] = {1, 0, 0, 1};
  double mapped[4] = {};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) mapped[column] += point[row] * m.at(row, column);
  }
  EXPECT_NEAR(mapped[0], 0, 1e-12);
  EXPECT_NEAR(mapped[1], 12, 1e-12);
  EXPECT_NEAR(mapped[2], 0, 1e-12);
  EXPECT_NEAR(mapped[3], 1, 1e-12);
}

// Keys with tension, continuity and bias, unevenly spaced, in every
// direction: the writer's splines must follow the reference.
std::vector<reference::Key> VariedKeys(bool rotation) {
  std::vector<reference::Key> keys;
  const double times[] = {0, 0.4, 1.5, 1.7, 3};
  for (int k = 0; k < 5; ++k) {
    reference::Key key = {times[k],
                          0.3 * std::sin(k),
                          0.4 * std::cos(2 * k),
                          -0.5 + 0.25 * k,
                          {std::sin(k + 1.0), std::cos(3.0 * k), 0.5 * k - 1, 0}};
    if (rotation) {
      key.value[3] = 0.3 + std::cos(k * 1.7);
      double length = 0;
      for (double v : key.value) length += v * v;
      for (double& v : key.value) v /= std::sqrt(length);
    }
    keys.push_back(key);
  }
  return keys;
}

std::vector<TcbKey> WriterKeys(const std::vector<reference::Key>& keys) {
  std::vector<TcbKey> made;
  for (const reference::Key& key : keys) {
    made.push_back({key.time, key.tension, key.continuity, key.bias, key.value});
  }
  return made;
}

TEST(MotionReference, WritersVectorSplineFollowsIt) {
  const std::vector<reference::Key> keys = VariedKeys(false);
  const VectorSpline spline(WriterKeys(keys));
  for (size_t s = 0; s + 1 < keys.size(); ++s) {
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
      const double time = keys[s].time + (keys[s + 1].time - keys[s].time) * u;
      const reference::Vector expected = reference::VectorAt(keys, time);
      const std::array<double, 3> got = spline.At(s, u);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-9)
            << "segment " << s << " at " << u << " [" << i << "]";
      }
    }
  }
}

TEST(MotionReference, WritersRotationSplineFollowsIt) {
  const std::vector<reference::Key> keys = VariedKeys(true);
  const RotationSpline spline(WriterKeys(keys));
  for (size_t s = 0; s + 1 < keys.size(); ++s) {
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
      const double time = keys[s].time + (keys[s + 1].time - keys[s].time) * u;
      const reference::Quaternion expected = reference::RotationAt(keys, time);
      const std::array<double, 4> got = spline.At(s, u);
      const double dot =
          got[0] * expected[0] + got[1] * expected[1] + got[2] * expected[2] + got[3] * expected[3];
      EXPECT_NEAR(std::abs(dot), 1, 1e-9) << "segment " << s << " at " << u;
    }
  }
}

TEST(MotionReference, WritersNodeMatrixFollowsIt) {
  const double s = std::sqrt(1.0 / 3);
  const double half = 0.4;
  Trs trs;
  trs.translation = {1, -2, 3};
  trs.rotation = {s * std::sin(half), s * std::sin(half), -s * std::sin(half), std::cos(half)};
  trs.scale = {2, 0.5, 3};
  const Matrix4d expected = reference::TrsMatrix(trs.translation, trs.rotation, trs.scale);
  const Matrix4d got = MatrixOfTrs(trs);
  // The writer takes the rotation in floats.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-6) << i;
}

}  // namespace
