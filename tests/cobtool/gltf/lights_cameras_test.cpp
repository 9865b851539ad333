// glTF lights and cameras through a scene file: each points where it
// pointed in the glTF.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "refhost/matrix_math.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

// A glTF light or camera, made elsewhere as one node, turned or not, points
// where it pointed after a scene file: a reader of the file points it along
// its chunk's axes.
TEST(CobtoolConvert, GltfLightsAndCamerasPointThroughASceneWhereTheyPointed) {
  ScratchFolder folder;
  const std::string gltf = folder.Write("pointed.gltf", R"({"asset": {"version": "2.0"},
    "extensionsUsed": ["KHR_lights_punctual"],
    "extensions": {"KHR_lights_punctual": {"lights": [{"type": "spot", "spot": {}}]}},
    "cameras": [{"type": "perspective", "perspective": {"yfov": 0.7, "znear": 0.1}}],
    "scene": 0, "scenes": [{"nodes": [0, 1, 2]}],
    "nodes": [
      {"name": "Up", "translation": [1, 2, 3], "rotation": [0.70710678, 0, 0, 0.70710678],
       "extensions": {"KHR_lights_punctual": {"light": 0}}},
      {"name": "Ahead", "extensions": {"KHR_lights_punctual": {"light": 0}}},
      {"name": "Eye", "camera": 0, "rotation": [0.70710678, 0, 0, 0.70710678]}]})");
  const std::string scn = folder.File("pointed.scn");
  const std::string back = folder.File("back.gltf");
  const CobtoolRun there = RunHere({"convert", gltf, scn});
  ASSERT_EQ(there.status, kExitDone) << there.err;
  ASSERT_EQ(RunHere({"convert", scn, back}).status, kExitDone);
  GltfFile file;
  file.bytes = ReadBytes(back);
  const tinygltf::Model model = ReadBack(file, false);
  // Where each looks (-z) and, for the camera, its up (+y), in the world.
  const struct {
    const char* name;
    Vec3f look, up;
  } cases[] = {{"Up", {0, 1, 0}, {}}, {"Ahead", {0, 0, -1}, {}}, {"Eye", {0, 1, 0}, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int carrier = -1;
    for (size_t n = 0; n < model.nodes.size(); ++n) {
      const tinygltf::Node& node = model.nodes[n];
      const bool carries = node.camera >= 0 || node.extensions.count("KHR_lights_punctual") > 0;
      if (carries && node.name == c.name) carrier = static_cast<int>(n);
    }
    ASSERT_GE(carrier, 0);
    const Matrix4d world = GltfWorld(model, carrier);
    const auto expectAlong = [&](Vec3f local, Vec3f wanted) {
      const Vec3f v = refmath::TransformVector(world, local);
      const double length = std::hypot(v.x, v.y, v.z);
      EXPECT_NEAR(v.x / length, wanted.x, 1e-5);
      EXPECT_NEAR(v.y / length, wanted.y, 1e-5);
      EXPECT_NEAR(v.z / length, wanted.z, 1e-5);
    };
    expectAlong({0, 0, -1}, c.look);
    if (model.nodes[carrier].camera >= 0) expectAlong({0, 1, 0}, c.up);
  }
}

}  // namespace
