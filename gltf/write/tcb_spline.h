// Kochanek-Bartels splines: the curves that keys with tension, continuity
// and bias describe.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct TcbKey {
  double time;  // seconds, increasing from key to key
  double tension, continuity, bias;
  std::array<double, 4> value;  // x, y, z (and w for a rotation)
};

// Incoming and outgoing tangents of a vector spline at each key, in value
// units per second: what a glTF cubic spline sampler holds. At the first
// and the last key the missing neighbour mirrors the one that is there.
struct KeyTangents {
  std::vector<std::array<double, 3>> in, out;
};
KeyTangents VectorTangents(const std::vector<TcbKey>& keys);

// The vector spline through the keys: between two keys the cubic with their
// values and the tangents above, as a glTF cubic spline sampler holds it.
class VectorSpline {
 public:
  explicit VectorSpline(std::vector<TcbKey> keys);
  // The value between key segment and segment + 1, at u from 0 to 1.
  std::array<double, 3> At(size_t segment, double u) const;
  const std::vector<TcbKey>& keys() const { return keys_; }

 private:
  std::vector<TcbKey> keys_;
  KeyTangents tangents_;
};

// The rotation spline through unit quaternion keys (x, y, z, w), the
// tangents taken the same way in the quaternions' logarithms and followed
// by spherical quadrangle interpolation. Rotations are no cubic in their
// components, so it is sampled.
class RotationSpline {
 public:
  explicit RotationSpline(std::vector<TcbKey> keys);
  // The rotation between key segment and segment + 1, at u from 0 to 1.
  std::array<double, 4> At(size_t segment, double u) const;
  const std::vector<TcbKey>& keys() const { return keys_; }

 private:
  std::vector<TcbKey> keys_;                               // each on the side of its predecessor
  std::vector<std::array<double, 4>> leaving_, arriving_;  // quadrangle points
};

// The four components' dot product: the cosine of half the turn between
// two unit quaternions, negative when they lie on opposite sides.
double QuaternionDot(const std::array<double, 4>& a, const std::array<double, 4>& b);

// Turns q to -q (the same rotation) when it lies on the far side of
// reference, so that components read between them go the short way round.
void OnSideOf(const std::array<double, 4>& reference, std::array<double, 4>* q);

// What a glTF reader's linear rotation interpolation gives between two unit
// quaternions at share from 0 to 1: the shorter arc from a to b.
std::array<double, 4> ShorterArc(const std::array<double, 4>& a, std::array<double, 4> b,
                                 double share);

// The angle (radians) of the turn from one unit quaternion to the other.
double AngleBetween(const std::array<double, 4>& a, const std::array<double, 4>& b);
