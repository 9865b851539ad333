#include "gltf/write/tcb_spline.h"

#include <cmath>
#include <utility>

namespace {

using Quaternion = std::array<double, 4>;  // x, y, z, w
using Vector = std::array<double, 3>;

// What the spline needs at one key: the differences from the previous key
// and to the next, and the key's incoming and outgoing tangents, each over
// its side's segment, adjusted for keys unevenly spaced in time.
struct KeyNeighbourhood {
  Vector fromPrevious, toNext, in, out;
  double before, after;  // the times from the previous key and to the next
};

Vector Combined(double a, const Vector& x, double b, const Vector& y) {
  return {a * x[0] + b * y[0], a * x[1] + b * y[1], a * x[2] + b * y[2]};
}

Vector Scaled(const Vector& v, double factor) {
  return {v[0] * factor, v[1] * factor, v[2] * factor};
}

// Calls visit(i, neighbourhood) for each of two or more keys, difference(a,
// b) giving the step from key a to key b. At the first and the last key the
// missing neighbour mirrors the present one.
template <typename Difference, typename Visit>
void ForEachKey(const std::vector<TcbKey>& keys, Difference difference, Visit visit) {
  const size_t last = keys.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    KeyNeighbourhood n;
    n.fromPrevious = i > 0 ? difference(i - 1, i) : difference(0, 1);
    n.toNext = i < last ? difference(i, i + 1) : difference(last - 1, last);
    n.before = i > 0 ? keys[i].time - keys[i - 1].time : keys[1].time - keys[0].time;
    n.after = i < last ? keys[i + 1].time - keys[i].time : keys[last].time - keys[last - 1].time;
    const double t = keys[i].tension, c = keys[i].continuity, b = keys[i].bias;
    const double inScale = 2 * n.before / (n.before + n.after);
    const double outScale = 2 * n.after / (n.before + n.after);
    n.in = Combined((1 - t) * (1 - c) * (1 + b) / 2 * inScale, n.fromPrevious,
                    (1 - t) * (1 + c) * (1 - b) / 2 * inScale, n.toNext);
    n.out = Combined((1 - t) * (1 + c) * (1 + b) / 2 * outScale, n.fromPrevious,
                     (1 - t) * (1 - c) * (1 - b) / 2 * outScale, n.toNext);
    visit(i, n);
  }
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
  return Multiply(p, Exp(Scaled(step, u)));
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
  // A segment's tangent per second is its tangent over the segment divided
  // by the segment's time.
  ForEachKey(keys, difference, [&](size_t i, const KeyNeighbourhood& n) {
    tangents.in[i] = Scaled(n.in, 1 / n.before);
    tangents.out[i] = Scaled(n.out, 1 / n.after);
  });
  return tangents;
}

VectorSpline::VectorSpline(std::vector<TcbKey> keys)
    : keys_(std::move(keys)), tangents_(VectorTangents(keys_)) {}

std::array<double, 3> VectorSpline::At(size_t segment, double u) const {
  if (segment + 1 >= keys_.size()) {
    const TcbKey& last = keys_.back();
    return {last.value[0], last.value[1], last.value[2]};
  }
  const TcbKey& a = keys_[segment];
  const TcbKey& b = keys_[segment + 1];
  const double span = b.time - a.time;
  // The Hermite basis: the cubic from a's value with a's outgoing tangent to
  // b's value with b's incoming one.
  const double u2 = u * u, u3 = u2 * u;
  const double fromA = 2 * u3 - 3 * u2 + 1, leaving = (u3 - 2 * u2 + u) * span;
  const double toB = 3 * u2 - 2 * u3, arriving = (u3 - u2) * span;
  std::array<double, 3> value;
  for (int c = 0; c < 3; ++c) {
    value[c] = fromA * a.value[c] + leaving * tangents_.out[segment][c] + toB * b.value[c] +
               arriving * tangents_.in[segment + 1][c];
  }
  return value;
}

RotationSpline::RotationSpline(std::vector<TcbKey> keys) : keys_(std::move(keys)) {
  for (size_t i = 1; i < keys_.size(); ++i) OnSideOf(keys_[i - 1].value, &keys_[i].value);
  leaving_.resize(keys_.size());
  arriving_.resize(keys_.size());
  if (keys_.size() < 2) return;
  auto step = [this](size_t from, size_t to) {
    return Log(Multiply(Inverse(keys_[from].value), keys_[to].value));
  };
  // The quadrangle points that give squad the tangents at each key.
  ForEachKey(keys_, step, [&](size_t i, const KeyNeighbourhood& n) {
    arriving_[i] = Multiply(keys_[i].value, Exp(Combined(0.5, n.fromPrevious, -0.5, n.in)));
    leaving_[i] = Multiply(keys_[i].value, Exp(Combined(0.5, n.out, -0.5, n.toNext)));
  });
}

std::array<double, 4> RotationSpline::At(size_t segment, double u) const {
  if (segment + 1 >= keys_.size()) return keys_.back().value;
  const Quaternion& p = keys_[segment].value;
  const Quaternion& q = keys_[segment + 1].value;
  return Slerp(Slerp(p, q, u), Slerp(leaving_[segment], arriving_[segment + 1], u),
               2 * u * (1 - u));
}

double QuaternionDot(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

void OnSideOf(const std::array<double, 4>& reference, std::array<double, 4>* q) {
  if (QuaternionDot(reference, *q) < 0) {
    for (double& component : *q) component = -component;
  }
}

std::array<double, 4> ShorterArc(const std::array<double, 4>& a, std::array<double, 4> b,
                                 double share) {
  OnSideOf(a, &b);
  return Slerp(a, b, share);
}

double AngleBetween(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  // The chord between the nearer of b and -b and a is 2 sin(angle / 4).
  const double sign = QuaternionDot(a, b) < 0 ? -1 : 1;
  double squared = 0;
  for (int c = 0; c < 4; ++c) squared += (a[c] - sign * b[c]) * (a[c] - sign * b[c]);
  return 4 * std::asin(std::min(1.0, std::sqrt(squared) / 2));
}
