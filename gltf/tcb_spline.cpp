/*
 * Gives keys with tension, continuity and bias their tangents: for vectors as slopes, for
 * rotations as the control points of a squad curve. Both mix the step from the previous key with
 * the step to the next by WeightsOf and Spans; RotationSpline does so in quaternion logarithms and
 * keeps the points for At to blend. Key times have to rise, since the time between neighbours is a
 * divisor, and quaternions must have unit length, as Inverse only conjugates.
 */
#include "gltf/tcb_spline.h"

#include <cmath>

namespace {

using Quaternion = std::array<double, 4>;  // x, y, z, w
using Vector = std::array<double, 3>;

// The tangent weights of key i: for its incoming and its outgoing tangent,
// the shares of the difference from the previous key and to the next.
struct Weights {
  double inFromPrevious, inFromNext, outFromPrevious, outFromNext;
};

// With all three at 0 each weight is 1/2, the mean of both steps. Continuity 1 alone gives 0 and 1
// for the incoming tangent but 1 and 0 for the outgoing one, so the curve gets a corner.
Weights WeightsOf(const TcbKey& key) {
  const double t = key.tension, c = key.continuity, b = key.bias;
  return {(1 - t) * (1 - c) * (1 + b) / 2, (1 - t) * (1 + c) * (1 - b) / 2,
          (1 - t) * (1 + c) * (1 + b) / 2, (1 - t) * (1 - c) * (1 - b) / 2};
}

// The time from the previous key and to the next; at an end both are the
// one that is there.
void Spans(const std::vector<TcbKey>& keys, size_t i, double* before, double* after) {
  const size_t last = keys.size() - 1;
  *before = i > 0 ? keys[i].time - keys[i - 1].time : keys[1].time - keys[0].time;
  *after = i < last ? keys[i + 1].time - keys[i].time : keys[last].time - keys[last - 1].time;
}

Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quaternion Inverse(const Quaternion& q) { return {-q[0], -q[1], -q[2], q[3]}; }

Vector Log(const Quaternion& q) {
  const double sine = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  const double angle = std::atan2(sine, q[3]);
  const double factor = sine > 1e-12 ? angle / sine : 1;
  return {q[0] * factor, q[1] * factor, q[2] * factor};
}

Quaternion Exp(const Vector& v) {
  const double angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double factor = angle > 1e-12 ? std::sin(angle) / angle : 1;
  return {v[0] * factor, v[1] * factor, v[2] * factor, std::cos(angle)};
}

// p (p^-1 q)^u, along the arc the two give (no shorter one is sought).
Quaternion Slerp(const Quaternion& p, const Quaternion& q, double u) {
  const Vector step = Log(Multiply(Inverse(p), q));
  return Multiply(p, Exp({step[0] * u, step[1] * u, step[2] * u}));
}

Vector Combined(double a, const Vector& x, double b, const Vector& y) {
  return {a * x[0] + b * y[0], a * x[1] + b * y[1], a * x[2] + b * y[2]};
}

}  // namespace

KeyTangents VectorTangents(const std::vector<TcbKey>& keys) {
  KeyTangents tangents;
  tangents.in.assign(keys.size(), {0, 0, 0});
  tangents.out.assign(keys.size(), {0, 0, 0});
  if (keys.size() < 2) return tangents;
  auto difference = [&keys](size_t from, size_t to) {
    return Vector{keys[to].value[0] - keys[from].value[0], keys[to].value[1] - keys[from].value[1],
                  keys[to].value[2] - keys[from].value[2]};
  };
  const size_t last = keys.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    const Vector fromPrevious = i > 0 ? difference(i - 1, i) : difference(0, 1);
    const Vector toNext = i < last ? difference(i, i + 1) : difference(last - 1, last);
    double before, after;
    Spans(keys, i, &before, &after);
    // Per second on either side, with the spline's adjustment for keys
    // unevenly spaced in time.
    const double perSecond = 2 / (before + after);
    // Take values 0, 10 and 40 at times 0, 1 and 3, with tension, continuity and bias 0. At the
    // middle key perSecond is 2/3 and both tangents are 10/3 + 30/3 = 13.33, the slope from the
    // first key to the last.
    const Weights w = WeightsOf(keys[i]);
    tangents.in[i] =
        Combined(w.inFromPrevious * perSecond, fromPrevious, w.inFromNext * perSecond, toNext);
    tangents.out[i] =
        Combined(w.outFromPrevious * perSecond, fromPrevious, w.outFromNext * perSecond, toNext);
  }
  return tangents;
}

RotationSpline::RotationSpline(std::vector<TcbKey> keys) : keys_(std::move(keys)) {
  for (size_t i = 1; i < keys_.size(); ++i) {
    const Quaternion& a = keys_[i - 1].value;
    Quaternion& b = keys_[i].value;
    // q and -q are the same rotation, but a negative dot product means the arc between the two
    // goes the long way round. Key order matters: each key is matched to a neighbour whose sign is
    // already settled.
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0) {
      for (double& component : b) component = -component;
    }
  }
  leaving_.resize(keys_.size());
  arriving_.resize(keys_.size());
  if (keys_.size() < 2) return;
  auto step = [this](size_t from, size_t to) {
    return Log(Multiply(Inverse(keys_[from].value), keys_[to].value));
  };
  const size_t last = keys_.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    const Vector fromPrevious = i > 0 ? step(i - 1, i) : step(0, 1);
    const Vector toNext = i < last ? step(i, i + 1) : step(last - 1, last);
    double before, after;
    Spans(keys_, i, &before, &after);
    const Weights w = WeightsOf(keys_[i]);
    // These scale to a segment's whole length, not to a second: with 1 second before and 3 after
    // they are 0.5 and 1.5, and evenly spaced keys get 1 and 1.
    const double inScale = 2 * before / (before + after), outScale = 2 * after / (before + after);
    const Vector in =
        Combined(w.inFromPrevious * inScale, fromPrevious, w.inFromNext * inScale, toNext);
    const Vector out =
        Combined(w.outFromPrevious * outScale, fromPrevious, w.outFromNext * outScale, toNext);
    // The quadrangle points that give squad these tangents at the key.
    arriving_[i] = Multiply(keys_[i].value, Exp(Combined(0.5, fromPrevious, -0.5, in)));
    // Squad leaves a key with toNext plus twice the logarithm stored here, and toNext + (out -
    // toNext) is out; arriving_ gives the incoming tangent likewise.
    leaving_[i] = Multiply(keys_[i].value, Exp(Combined(0.5, out, -0.5, toNext)));
  }
}

// u runs from 0 to 1 within the segment. The outer blend 2u(1 - u) is 0 at both ends, so the keys
// are met, and peaks at 0.5 in the middle. From the last key on, that key's value holds, so there
// must be at least one key.
std::array<double, 4> RotationSpline::At(size_t segment, double u) const {
  if (segment + 1 >= keys_.size()) return keys_.back().value;
  const Quaternion& p = keys_[segment].value;
  const Quaternion& q = keys_[segment + 1].value;
  return Slerp(Slerp(p, q, u), Slerp(leaving_[segment], arriving_[segment + 1], u),
               2 * u * (1 - u));
}
