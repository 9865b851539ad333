// Linear samples of a key spline at the scene's frames, for clients that
// interpolate linearly between samples and show whole frames.
#pragma once

#include <array>
#include <vector>

#include "gltf/write/tcb_spline.h"

struct FrameSamples {
  std::vector<float> times;  // seconds, rising
  // The spline at each time: x, y, z (and w of a unit rotation, each on the
  // side of the one before).
  std::vector<std::array<double, 4>> values;
};

// Samples at every key's own time and at those frames between (frame k at k
// / framesPerSecond) that linear interpolation needs to stay within
// tolerance of the spline at every frame: a frame is kept only where the
// straight line between its kept neighbours strays further than tolerance
// (the distance between values) at some frame between them. Between two
// keys the frames are halved at most seven times, so at most 127 samples
// lie between them, however far apart they are; a segment of more than 16
// frames is checked at 16 of them, evenly spread, against half the
// tolerance.
FrameSamples VectorFrameSamples(const VectorSpline& spline, double framesPerSecond,
                                double tolerance);

// The same for rotations, tolerance in radians, holding both for clients
// that take the shorter arc between two samples and for those that
// interpolate the quaternions' components and normalise the result.
FrameSamples RotationFrameSamples(const RotationSpline& spline, double framesPerSecond,
                                  double tolerance);
