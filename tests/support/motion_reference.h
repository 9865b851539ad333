// A second, small implementation of the keys' motion and of glTF node
// transforms, written for the tests from the textbook formulas and sharing
// no code with the writer or the reader: the values tests expect come from
// here, so a wrong spline or quaternion convention in the product moves
// only the actual values. Quaternions are (x, y, z, w); matrices are the
// host's row-vector form, a point mapping as p' = p M.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "host/types.h"

namespace reference {

using Vector = std::array<double, 3>;
using Quaternion = std::array<double, 4>;

// One key of a sub-track: seconds, tension, continuity, bias, value (three
// components, or a unit quaternion).
struct Key {
  double time;
  double tension, continuity, bias;
  std::array<double, 4> value;
};

// glTF's node transform T * R * S for column vectors, in the row-vector
// form: S R^T T.
inline Matrix4d TrsMatrix(const Vector& t, const Quaternion& q, const Vector& s) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // The rotation for column vectors, row by row.
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  Matrix4d m = {};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) m.at(row, column) = s[row] * r[column][row];
    m.at(3, row) = t[row];
  }
  m.at(3, 3) = 1;
  return m;
}

inline Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

inline Quaternion Conjugate(const Quaternion& q) { return {-q[0], -q[1], -q[2], q[3]}; }

// log of a unit quaternion: the axis times half the turn.
inline Vector Log(const Quaternion& q) {
  const double sine = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  if (sine < 1e-12) return {0, 0, 0};
  const double half = std::atan2(sine, q[3]) / sine;
  return {q[0] * half, q[1] * half, q[2] * half};
}

inline Quaternion Exp(const Vector& v) {
  const double half = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double f = half < 1e-12 ? 1 : std::sin(half) / half;
  return {v[0] * f, v[1] * f, v[2] * f, std::cos(half)};
}

// Spherical interpolation along the arc from a to b as given (no turning
// to the shorter one).
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, double u) {
  const Vector step = Log(Multiply(Conjugate(a), b));
  return Multiply(a, Exp({step[0] * u, step[1] * u, step[2] * u}));
}

// Kochanek-Bartels tangents at a key from the differences to its
// neighbours (per segment) and the segments' durations: the incoming one
// per incoming segment, the outgoing one per outgoing segment.
template <size_t N>
void KbTangents(const Key& key, const std::array<double, N>& before,
                const std::array<double, N>& after, double durationBefore, double durationAfter,
                std::array<double, N>* in, std::array<double, N>* out) {
  const double t = key.tension, c = key.continuity, b = key.bias;
  const double inBefore = (1 - t) * (1 - c) * (1 + b) / 2,
               inAfter = (1 - t) * (1 + c) * (1 - b) / 2;
  const double outBefore = (1 - t) * (1 + c) * (1 + b) / 2,
               outAfter = (1 - t) * (1 - c) * (1 - b) / 2;
  const double sum = durationBefore + durationAfter;
  for (size_t i = 0; i < N; ++i) {
    (*in)[i] = (inBefore * before[i] + inAfter * after[i]) * 2 * durationBefore / sum;
    (*out)[i] = (outBefore * before[i] + outAfter * after[i]) * 2 * durationAfter / sum;
  }
}

// The segment a time falls in and the share of the way along it; false
// outside the keys.
inline bool Locate(const std::vector<Key>& keys, double time, size_t* segment, double* u) {
  if (keys.size() < 2 || time <= keys.front().time || time >= keys.back().time) return false;
  size_t s = 0;
  while (keys[s + 1].time <= time) ++s;
  *segment = s;
  *u = (time - keys[s].time) / (keys[s + 1].time - keys[s].time);
  return true;
}

inline const Key& Nearest(const std::vector<Key>& keys, double time) {
  return time <= keys.front().time ? keys.front() : keys.back();
}

// Differences to a key's neighbours and the durations, a missing neighbour
// mirroring the present one.
template <size_t N, typename Difference>
void Neighbours(const std::vector<Key>& keys, size_t k, Difference difference,
                std::array<double, N>* before, std::array<double, N>* after, double* durationBefore,
                double* durationAfter) {
  const bool first = k == 0, last = k + 1 == keys.size();
  if (!first) *before = difference(keys[k - 1], keys[k]);
  if (!last) *after = difference(keys[k], keys[k + 1]);
  if (first) *before = *after;
  if (last) *after = *before;
  *durationBefore = first ? keys[1].time - keys[0].time : keys[k].time - keys[k - 1].time;
  *durationAfter = last ? keys[k].time - keys[k - 1].time : keys[k + 1].time - keys[k].time;
}

// The tangents at both keys of segment s: [key][incoming, outgoing].
template <typename Difference>
void SegmentTangents(const std::vector<Key>& keys, size_t s, Difference difference,
                     Vector tangents[2][2]) {
  for (size_t end = 0; end < 2; ++end) {
    Vector before, after;
    double durationBefore = 0, durationAfter = 0;
    Neighbours(keys, s + end, difference, &before, &after, &durationBefore, &durationAfter);
    KbTangents(keys[s + end], before, after, durationBefore, durationAfter, &tangents[end][0],
               &tangents[end][1]);
  }
}

// The vector keys' Hermite spline at a time, held outside the keys.
inline Vector VectorAt(const std::vector<Key>& keys, double time) {
  size_t s = 0;
  double u = 0;
  if (!Locate(keys, time, &s, &u)) {
    const Key& end = Nearest(keys, time);
    return {end.value[0], end.value[1], end.value[2]};
  }
  auto difference = [](const Key& a, const Key& b) {
    return Vector{b.value[0] - a.value[0], b.value[1] - a.value[1], b.value[2] - a.value[2]};
  };
  Vector tangents[2][2];
  SegmentTangents(keys, s, difference, tangents);
  const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
  const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
  Vector v;
  for (size_t i = 0; i < 3; ++i) {
    v[i] = h00 * keys[s].value[i] + h10 * tangents[0][1][i] + h01 * keys[s + 1].value[i] +
           h11 * tangents[1][0][i];
  }
  return v;
}

// The rotation keys' spline at a time, held outside the keys: the same
// tangents taken between the quaternions' logarithms (each key first put
// on the side of the one before), then spherical quadrangle interpolation.
inline Quaternion RotationAt(std::vector<Key> keys, double time) {
  for (size_t k = 1; k < keys.size(); ++k) {
    double dot = 0;
    for (size_t i = 0; i < 4; ++i) dot += keys[k].value[i] * keys[k - 1].value[i];
    if (dot < 0) {
      for (double& component : keys[k].value) component = -component;
    }
  }
  size_t s = 0;
  double u = 0;
  if (!Locate(keys, time, &s, &u)) return Nearest(keys, time).value;
  auto difference = [](const Key& a, const Key& b) {
    return Log(Multiply(Conjugate(a.value), b.value));
  };
  Vector tangents[2][2];
  SegmentTangents(keys, s, difference, tangents);
  const Vector step = difference(keys[s], keys[s + 1]);
  Vector leave, arrive;
  for (size_t i = 0; i < 3; ++i) {
    leave[i] = (tangents[0][1][i] - step[i]) / 2;
    arrive[i] = (step[i] - tangents[1][0][i]) / 2;
  }
  const Quaternion a = Multiply(keys[s].value, Exp(leave));
  const Quaternion b = Multiply(keys[s + 1].value, Exp(arrive));
  return Slerp(Slerp(keys[s].value, keys[s + 1].value, u), Slerp(a, b, u), 2 * u * (1 - u));
}

}  // namespace reference
