// The comparison policies: what the scene tests take as the same number,
// and that a mesh comparison reports what its policy counts as a difference.
#include "tests/support/scene_comparison.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <limits>

#include "refhost/ref_scene.h"

namespace {

// Checks the comparison helpers the scene tests rely on, first on pairs of numbers and then on
// small meshes and materials built in a reference scene. The failures a comparison is meant to
// report are caught in a gtest result array, so they can be counted and do not fail the running
// test. The checks on that array stand outside the reporter's scope, where a failure counts as a
// real one again.
constexpr ComparisonPolicy kExact{ComparisonPolicy::Nearness::kExact, false};
// NaN is unequal even to itself, so two of these match only under a policy that says so.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The printed form's tolerance grows with the numbers: 1000 and 1000.009 match although they lie
// 0.009 apart, while 1 and 1.0001 do not at a distance of 0.0001.
TEST(SceneComparison, NumbersMatchAsThePolicySays) {
  const struct {
    double a, b;
    ComparisonPolicy policy;
    bool same;
  } cases[] = {
      {1, 1, kExact, true},
      {1, 1.000001, kExact, false},
      {1, 1.000001, kAsPrinted, true},
      {1000, 1000.009, kAsPrinted, true},
      {1, 1.0001, kAsPrinted, false},
      {kNan, kNan, kExact, false},
      {kNan, kNan, kAsPrinted, false},
      {kNan, kNan, kAsPrintedNanAlike, true},
      {kNan, 0, kAsPrintedNanAlike, false},
      {0, kNan, kAsPrintedNanAlike, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumbersMatch(c.a, c.b, c.policy), c.same)
        << c.a << " and " << c.b << (c.policy.nanMatchesNan ? " NaN alike" : "");
  }
}

// One triangle whose first vertex is at x, whose face has the given flags.
HostMesh& Triangle(RefScene& scene, float x, uint32_t flags) {
  // The mesh is reached through an object of the scene, so the caller keeps the scene alive while
  // it uses the reference.
  HostMesh& mesh = *scene.CreateMesh()->Mesh();
  mesh.SetVertexCount(3, 1);
  mesh.Vertices()[0] = {x, 0, 0};
  mesh.Vertices()[1] = {1, 0, 0};
  mesh.Vertices()[2] = {0, 1, 0};
  mesh.SetFaceCount(1, -1, 1);
  mesh.AllocFaceFlags();
  mesh.SetFaceVertexCount(0, 3);
  for (int32_t k = 0; k < 3; ++k) mesh.FaceVertices(0)[k] = k;
  mesh.FaceFlags(0) = flags;
  return mesh;
}

// The failures the comparison reports, kept from the running test.
int FailuresOf(HostMesh& a, HostMesh& b, const MeshComparison& how) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // The fake reporter takes over until the end of this block and sees only this thread's
    // failures.
    ExpectSameMesh(a, b, how, "mesh");
  }
  return failures.size();
}

TEST(SceneComparison, AMeshComparisonReportsWhatItsPolicyCountsAsADifference) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x1, x2;
    uint32_t flags1, flags2;
    MeshComparison how;
    int failures;
  } cases[] = {
      {0, 0, kFaceVisibleFlags, kFaceVisibleFlags, {kAsPrinted}, 0},
      {0, 0.5f, kFaceVisibleFlags, kFaceVisibleFlags, {kAsPrinted}, 1},
      {nan, nan, kFaceVisibleFlags, kFaceVisibleFlags, {kAsPrinted}, 1},
      {nan, nan, kFaceVisibleFlags, kFaceVisibleFlags, {kAsPrintedNanAlike}, 0},
      // Only the hole flag counts unless the comparison asks for every bit.
      {0, 0, kFaceVisibleFlags, 0, {kAsPrinted}, 0},
      {0, 0, kFaceVisibleFlags, 0, {kAsPrinted, ~0u}, 1},
      {0, 0, kFaceHoleFlag, 0, {kAsPrinted}, 1},
  };
  // Each row gets a scene of its own that holds just its two triangles.
  for (const auto& c : cases) {
    RefScene scene;
    HostMesh& a = Triangle(scene, c.x1, c.flags1);
    HostMesh& b = Triangle(scene, c.x2, c.flags2);
    EXPECT_EQ(FailuresOf(a, b, c.how), c.failures)
        << c.x1 << " " << c.x2 << " flags " << c.flags1 << " " << c.flags2;
  }
}

TEST(SceneComparison, AMaterialDiffersByAnyPropertyOrByOneMissing) {
  RefScene scene;
  HostMaterial& a = *scene.CreateMaterial();
  HostMaterial& b = *scene.CreateMaterial();
  SetMaterialFloat(a, kMatAlpha, 0.5f);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // Only a has an alpha here, which gives the first failure; 0.5 against 0.6 gives the second,
    // and once both are 0.5 nothing is added.
    ExpectSameMaterialProperties(a, b, kAsPrinted, "missing");
    SetMaterialFloat(b, kMatAlpha, 0.6f);
    ExpectSameMaterialProperties(a, b, kAsPrinted, "different");
    SetMaterialFloat(b, kMatAlpha, 0.5f);
    ExpectSameMaterialProperties(a, b, kAsPrinted, "same");
  }
  // Stops the test on another count, because the lines below read results 0 and 1.
  ASSERT_EQ(failures.size(), 2);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("missing"),
            std::string::npos);
  EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("different"),
            std::string::npos);
}

}  // namespace
