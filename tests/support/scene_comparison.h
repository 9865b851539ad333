// Comparisons of two scenes' meshes and materials for the tests that read a
// scene twice (two forms, a round trip, a conversion), under an explicit
// policy: how near two numbers must be, and whether NaN matches NaN.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/material_properties.h"
#include "host/object.h"
#include "tests/support/import_support.h"

// Equal as far as the ASCII form prints: six decimals (%f) or six
// significant digits (%g). NaN is near nothing.
inline bool CloseAsPrinted(double a, double b) {
  return std::fabs(a - b) <= 1e-6 + 1e-5 * std::max(std::fabs(a), std::fabs(b));
}

struct ComparisonPolicy {
  enum class Nearness { kExact, kAsPrinted };
  Nearness nearness = Nearness::kAsPrinted;
  // Where a NaN is carried through as itself, NaN matches NaN; otherwise a
  // NaN differs from everything, itself included.
  bool nanMatchesNan = false;
};

// The ASCII form's precision; a NaN is a difference.
inline constexpr ComparisonPolicy kAsPrinted{ComparisonPolicy::Nearness::kAsPrinted, false};
// The ASCII form's precision; NaN stays NaN.
inline constexpr ComparisonPolicy kAsPrintedNanAlike{ComparisonPolicy::Nearness::kAsPrinted, true};

inline bool NumbersMatch(double a, double b, const ComparisonPolicy& policy) {
  if (std::isnan(a) || std::isnan(b)) return policy.nanMatchesNan && std::isnan(a) && std::isnan(b);
  return policy.nearness == ComparisonPolicy::Nearness::kExact ? a == b : CloseAsPrinted(a, b);
}

inline void ExpectSameColourProperty(const HostMaterial& a, const HostMaterial& b, int property,
                                     const ComparisonPolicy& policy, const std::string& what) {
  const std::optional<MaterialColour> x = MaterialColourOf(a, property);
  const std::optional<MaterialColour> y = MaterialColourOf(b, property);
  ASSERT_EQ(x.has_value(), y.has_value()) << what << " " << property;
  if (!x) return;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(NumbersMatch((*x)[i], (*y)[i], policy))
        << what << " " << property << "[" << i << "]: " << (*x)[i] << " vs " << (*y)[i];
  }
}

// Colours, shading, the float properties and the maps' file names alike. A
// colour that is no number leaves ambient and specular out: the files keep
// them as factors of the colour.
inline void ExpectSameMaterialProperties(const HostMaterial& a, const HostMaterial& b,
                                         const ComparisonPolicy& policy, const std::string& what) {
  ExpectSameColourProperty(a, b, kMatColour, policy, what);
  const MaterialColour colour = MaterialColourOf(a, kMatColour).value_or(MaterialColour{});
  if (std::isfinite(colour[0] + colour[1] + colour[2])) {
    ExpectSameColourProperty(a, b, kMatAmbient, policy, what);
    ExpectSameColourProperty(a, b, kMatSpecular, policy, what);
  }
  EXPECT_EQ(MaterialShading(a), MaterialShading(b)) << what;
  for (int property : {kMatAlpha, kMatFacetAngle, kMatTextureRepeatS, kMatTextureRepeatT,
                       kMatTextureOffsetS, kMatTextureOffsetT, kMatBumpRepeatS, kMatBumpRepeatT,
                       kMatBumpOffsetS, kMatBumpOffsetT, kMatBumpAmplitude}) {
    const std::optional<float> x = MaterialFloat(a, property);
    const std::optional<float> y = MaterialFloat(b, property);
    ASSERT_EQ(x.has_value(), y.has_value()) << what << " " << property;
    if (!x) continue;
    EXPECT_TRUE(NumbersMatch(*x, *y, policy))
        << what << " " << property << ": " << *x << " vs " << *y;
  }
  EXPECT_EQ(MaterialText(a, kMatTextureFile, kTestTextCapacity),
            MaterialText(b, kMatTextureFile, kTestTextCapacity))
      << what;
  EXPECT_EQ(MaterialText(a, kMatBumpFile, kTestTextCapacity),
            MaterialText(b, kMatBumpFile, kTestTextCapacity))
      << what;
}

struct MeshComparison {
  ComparisonPolicy numbers;
  // The face flag bits that must agree.
  uint32_t faceFlags = kFaceHoleFlag;
};

// Called for each face whose corners agree, with the face's description.
using FaceCheck = std::function<void(int32_t face, const std::string& what)>;

// The same counts, vertices and texture vertices (by the policy), and per
// face the same corners, texture corners and flags; then sameFace, if any.
// Stops at the first difference, with a fatal failure.
inline void ExpectSameMesh(HostMesh& a, HostMesh& b, const MeshComparison& how,
                           const std::string& what, const FaceCheck& sameFace = {}) {
  ASSERT_EQ(a.VertexCount(), b.VertexCount()) << what;
  ASSERT_EQ(a.TextureVertexCount(), b.TextureVertexCount()) << what;
  ASSERT_EQ(a.FaceCount(), b.FaceCount()) << what;
  for (int32_t i = 0; i < a.VertexCount(); ++i) {
    const Vec3f& x = a.Vertices()[i];
    const Vec3f& y = b.Vertices()[i];
    ASSERT_TRUE(NumbersMatch(x.x, y.x, how.numbers) && NumbersMatch(x.y, y.y, how.numbers) &&
                NumbersMatch(x.z, y.z, how.numbers))
        << what << " vertex " << i << ": (" << x.x << ", " << x.y << ", " << x.z << ") vs (" << y.x
        << ", " << y.y << ", " << y.z << ")";
  }
  for (int32_t i = 0; i < 2 * a.TextureVertexCount(); ++i) {
    ASSERT_TRUE(NumbersMatch(a.TextureVertices()[i], b.TextureVertices()[i], how.numbers))
        << what << " texture vertex " << i / 2 << ": " << a.TextureVertices()[i] << " vs "
        << b.TextureVertices()[i];
  }
  for (int32_t f = 0; f < a.FaceCount(); ++f) {
    const std::string face = what + " face " + std::to_string(f);
    ASSERT_EQ(a.FaceFlags(f) & how.faceFlags, b.FaceFlags(f) & how.faceFlags) << face;
    ASSERT_EQ(FaceVerticesOf(&a, f), FaceVerticesOf(&b, f)) << face;
    ASSERT_EQ(FaceTexturesOf(&a, f), FaceTexturesOf(&b, f)) << face;
    if (!sameFace) continue;
    sameFace(f, face);
    if (::testing::Test::HasFatalFailure()) return;
  }
}
