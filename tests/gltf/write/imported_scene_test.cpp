// Real files through the plug-in's import and cobtool's glTF output: what
// the host holds after the import is what the glTF file says.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/support/keyed_motion.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"

namespace {

struct Converted {
  SceneImport import;
  tinygltf::Model model;
};

// The fixture imported as cobtool imports it, and converted to .glb with
// the options given.
Converted Convert(const ScratchFolder& folder, const std::string& fixture,
                  const std::vector<std::string>& options = {}) {
  Converted converted;
  const std::string in = std::string(COB_FIXTURES_DIR) + "/" + fixture;
  const std::string out = folder.File(fixture + ".glb");
  std::vector<std::string> arguments = {"convert", in, out};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const CobtoolRun run = RunHere(arguments);
  EXPECT_EQ(run.status, kExitDone) << run.err;
  std::string errors;
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(PluginPathBeside(ExecutablePath("")), &errors);
  EXPECT_TRUE(host && ImportFile(*host, in, &converted.import, &errors)) << errors;
  GltfFile file;
  file.bytes = ReadBytes(out);
  converted.model = ReadBack(file, true);
  return converted;
}

// The geometric mean of the squared distances from a point to the vertices
// of the scene's polyhedra.
double MeanSquaredDistance(RefScene& scene, const Matrix4d& from) {
  double logSum = 0;
  int vertices = 0;
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (object->mesh() == nullptr) continue;
    for (int32_t v = 0; v < object->mesh()->VertexCount(); ++v) {
      const Vec3f p = refmath::TransformPoint(object->Transform(), object->mesh()->Vertices()[v]);
      logSum += std::log(std::pow(p.x - from.at(3, 0), 2) + std::pow(p.y - from.at(3, 1), 2) +
                         std::pow(p.z - from.at(3, 2), 2));
      ++vertices;
    }
  }
  return std::exp(logSum / vertices);
}

// glTF's view of a light or camera node, along -z with y up, turned to the
// import's (along the object's z, y up) and into the files' axes, whose y
// is glTF's -z: x to -x, y to z, z to y.
Matrix4d ImportsPointingInFilesAxes() {
  Matrix4d m = refmath::Identity();
  m.at(0, 0) = -1;
  m.at(1, 1) = m.at(2, 2) = 0;
  m.at(1, 2) = m.at(2, 1) = 1;
  return m;
}

TEST(GltfImportedScene, LightsAndCamerasOfASceneFile) {
  ScratchFolder folder;
  for (const char* fixture : {"lights_cameras.scn", "lights_cameras_ascii.scn"}) {
    SCOPED_TRACE(fixture);
    Converted c = Convert(folder, fixture, {"--views"});
    RefScene& scene = *c.import.scene;
    const tinygltf::Model& model = c.model;
    // The views the import left unnamed are numbered on from the one it named.
    const std::vector<std::string> cameraNames = {"Camera,1", "View 0,Perspective", "View 1",
                                                  "View 2"};
    int lights = 0, cameras = 0;
    for (RefObject* object : scene.ObjectsInTreeOrder()) {
      if (object->Kind() != kKindLight && object->Kind() != kKindCamera) continue;
      // The object's one node, which carries it.
      int node = -1;
      for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        const bool carries =
            object->Kind() == kKindLight
                ? n.extensions.count("KHR_lights_punctual") != 0 &&
                      n.extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt() == lights
                : n.camera == cameras;
        if (carries) node = static_cast<int>(i);
      }
      ASSERT_GE(node, 0) << object->name();
      EXPECT_EQ(model.nodes[node].name,
                object->Kind() == kKindLight ? object->name() : cameraNames.at(cameras));
      // Where glTF points them, in glTF's world.
      const Matrix4d world = GltfWorld(model, node);
      const Matrix4d objectWorld = FilesWorldInGltfAxes(object->Transform());
      if (object->Kind() == kKindLight) {
        const tinygltf::Light& light = model.lights.at(lights++);
        const HostLightFields& fields = *object->LightFields();
        EXPECT_EQ(light.type, fields.kind == kLightSpot ? "spot" : "directional");
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(light.color[i], fields.colour[i]);
        // Lux, and candela at the distance of the floor (the lights' falloff is none).
        const double lux = fields.intensity * 683 * 3.14159265358979;
        EXPECT_NEAR(light.intensity,
                    fields.kind == kLightInfinite
                        ? lux
                        : lux * MeanSquaredDistance(scene, object->Transform()),
                    1e-6 * light.intensity);
        if (fields.kind == kLightSpot) {
          EXPECT_FLOAT_EQ(light.spot.outerConeAngle, fields.coneAngle);
          EXPECT_FLOAT_EQ(light.spot.innerConeAngle, fields.innerAngle);
        }
        ExpectSameDirection(DirectionBy(world, {0, 0, -1}),
                            DirectionBy(objectWorld, fields.direction));
      } else {
        const tinygltf::Camera& camera = model.cameras.at(cameras);
        EXPECT_EQ(camera.name, cameraNames.at(cameras++));
        EXPECT_FLOAT_EQ(camera.perspective.yfov, object->GetViewAngle());
        ExpectSameDirection(DirectionBy(world, {0, 0, -1}),
                            DirectionBy(objectWorld, object->lookDirection()));
        ExpectSameDirection(DirectionBy(world, {0, 1, 0}),
                            DirectionBy(objectWorld, object->upDirection()));
      }
      // The import points them along their z, y up: the node is the object
      // turned first so that glTF's view, along -z with y up, is that.
      EXPECT_TRUE(model.nodes[node].children.empty());
      ExpectMatricesNear(WorldInFilesAxes(model, node),
                         refmath::Product(ImportsPointingInFilesAxes(), object->Transform()), 1e-4);
    }
    EXPECT_EQ(lights, 2);
    EXPECT_EQ(cameras, 4);
    EXPECT_EQ(model.lights.size(), 2u);
    EXPECT_EQ(model.cameras.size(), 4u);
  }
}

// The keys are samples at their own times; by default every object's
// place at every frame is the keys' motion.
TEST(GltfImportedScene, ChannelsHoldTheImportedKeysAtTheirTimes) {
  ScratchFolder folder;
  for (const char* fixture : {"animated_hand.cob", "animated_hand_25fps.cob"}) {
    for (const bool cubic : {false, true}) {
      SCOPED_TRACE(std::string(fixture) + (cubic ? " --cubic-spline" : ""));
      Converted c =
          Convert(folder, fixture,
                  cubic ? std::vector<std::string>{"--cubic-spline"} : std::vector<std::string>{});
      RefScene& scene = *c.import.scene;
      const tinygltf::Model& model = c.model;
      ASSERT_EQ(model.animations.size(), 1u);
      size_t keyed = 0;
      const SceneRoles roles(scene);
      for (RefObject* object : scene.ObjectsInTreeOrder()) {
        const RefObjectTracks* tracks = scene.animation()->FindTracks(object);
        const int node = keyed_motion::KeyedNodeOf(roles, *object, model);
        if (tracks == nullptr || node < 0) continue;
        ++keyed;
        for (const auto& [subTrack, path] :
             std::vector<std::pair<int, std::string>>{{kSubTrackPosition, "translation"},
                                                      {kSubTrackRotation, "rotation"},
                                                      {kSubTrackScale, "scale"}}) {
          SCOPED_TRACE(object->name() + " " + path);
          const SampledChannel channel = ChannelOf(model, node, path);
          ASSERT_FALSE(channel.times.empty());
          const std::vector<float>& times = channel.times;
          const std::vector<float>& values = channel.values;
          const size_t width = path == "rotation" ? 4 : 3;
          const size_t stride = channel.interpolation == "CUBICSPLINE" ? 3 * width : width;
          const size_t offset = channel.interpolation == "CUBICSPLINE" ? width : 0;
          for (int k = 0; k < tracks->KeyCount(subTrack); ++k) {
            const RefKey& key = *tracks->Key(subTrack, k);
            const auto at = std::find(times.begin(), times.end(), key.time());
            ASSERT_NE(at, times.end()) << "no sample at " << key.time();
            const size_t sample = static_cast<size_t>(at - times.begin());
            const keyed_motion::Value wanted = keyed_motion::InGltfAxes(
                {key.value()[0], key.value()[1], key.value()[2], width == 4 ? key.value()[3] : 0},
                subTrack);
            for (size_t i = 0; i < width; ++i) {
              EXPECT_NEAR(values[sample * stride + offset + i], wanted[i], 1e-6);
            }
          }
          if (tracks->KeyCount(subTrack) > 1 && path != "rotation") {
            EXPECT_EQ(channel.interpolation, cubic ? "CUBICSPLINE" : "LINEAR");
          }
        }
      }
      // The arm's keys, and the hand's axis object's on the hand's node.
      EXPECT_EQ(keyed, 2u);
      EXPECT_EQ(model.nodes.size(), 2u);
      if (!cubic) keyed_motion::ExpectFramesFollowTheKeys(scene, model);
    }
  }
}

}  // namespace
