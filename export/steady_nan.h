// One NaN for every NaN the export computes. Which operand's NaN an
// operation passes on is the compiler's choice, as it may swap the operands
// of a sum or a product, so the sign of a computed NaN differs between
// builds; written as one quiet NaN, the builds' files stay alike. Values
// the export copies keep their own NaN.
#pragma once

#include <limits>

#include "host/types.h"

inline float SteadyNaN(float value) {
  return value != value ? std::numeric_limits<float>::quiet_NaN() : value;
}

inline Vec3f SteadyNaN(const Vec3f& v) { return {SteadyNaN(v.x), SteadyNaN(v.y), SteadyNaN(v.z)}; }
