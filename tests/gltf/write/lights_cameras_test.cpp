#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/gltf/support/gltf_test_support.h"

namespace {

// The lux a light of intensity 1 gives (683 lm/W times π W/m²).
constexpr double kLuxPerIntensity = 683 * std::numbers::pi;

RefObject* AddLight(RefScene& scene, const char* name, HostLightFields fields) {
  auto* light = static_cast<RefObject*>(scene.CreateLight());
  light->SetName(name);
  *light->LightFields() = fields;
  return light;
}

// The node carrying a light or a camera: the object's own, alone.
int LensOf(const tinygltf::Model& model, const std::string& name) {
  EXPECT_EQ(model.nodes.size(), model.lights.size() + model.cameras.size() + model.meshes.size());
  return NodeNamed(model, name);
}

TEST(GltfLights, EveryKindWithItsColourIntensityAndCones) {
  struct Case {
    const char* name;
    HostLightFields fields;
    const char* type;
    std::vector<double> colour;
    double intensity, outer, inner;
  } cases[] = {
      {"Local",
       {kLightLocal, {1, 0.5f, 0.25f}, 2, 0, 0, 0, 0, {0, 0, 1}},
       "point",
       {1, 0.5, 0.25},
       2,
       0,
       0},
      {"Bright", {kLightLocal, {2, 1, 0}, 1, 0, 0, 0, 0, {0, 0, 1}}, "point", {1, 0.5, 0}, 2, 0, 0},
      {"Sun",
       {kLightInfinite, {1, 1, 1}, 1, 0, 0, 0, 0, {0, 0, 1}},
       "directional",
       {1, 1, 1},
       1,
       0,
       0},
      {"Spot",
       {kLightSpot, {1, 1, 1}, 1, 0, 0, 0.5f, 0.25f, {0, 0, 1}},
       "spot",
       {1, 1, 1},
       1,
       0.5,
       0.25},
      {"Wide",
       {kLightSpot, {1, 1, 1}, 1, 0, 0, 3, 3, {0, 0, 1}},
       "spot",
       {1, 1, 1},
       1,
       std::numbers::pi / 2,
       std::nextafter(std::numbers::pi / 2, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    AddLight(scene, c.name, c.fields);
    const tinygltf::Model model = WriteAndRead(scene);
    ASSERT_EQ(model.lights.size(), 1u);
    const tinygltf::Light& light = model.lights[0];
    EXPECT_EQ(light.name, c.name);
    EXPECT_EQ(light.type, c.type);
    ASSERT_EQ(light.color.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(light.color[i], c.colour[i], 1e-7);
    // No models: a local or spot light is matched at a distance of 1.
    EXPECT_NEAR(light.intensity, c.intensity * kLuxPerIntensity, 1e-9 * light.intensity);
    if (std::string(c.type) == "spot") {
      EXPECT_NEAR(light.spot.outerConeAngle, c.outer, 1e-7);
      EXPECT_DOUBLE_EQ(light.spot.innerConeAngle, c.inner);
    }
    const tinygltf::Node& lens = model.nodes.at(LensOf(model, c.name));
    EXPECT_EQ(lens.extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt(), 0);
  }
}

// Three vertices at a distance from the origin, one on each axis.
TestMesh AtDistance(float distance) {
  return {{{distance, 0, 0}, {0, distance, 0}, {0, 0, distance}}, {}, {{{0, 1, 2}}}};
}

// A light of intensity 1 gives 683π lux at the models; a local or spot
// light there, at the geometric mean of its distances to their vertices,
// and its falloff says how it changes from there.
TEST(GltfLights, IntensityInLuxOrCandelaFromTheModelsDistanceAndTheFalloff) {
  struct Case {
    const char* name;
    int32_t kind;
    float red;  // of the colour; above 1 the import's intensity
    int16_t falloff;
    float near, far;  // the distances of the two models' vertices
    bool farHidden;
    double luxAtOne;  // the intensity over 683π
  } cases[] = {
      {"sun", kLightInfinite, 1, 0, 10, 10, false, 1},
      {"bright sun", kLightInfinite, 3, 0, 10, 10, false, 3},
      {"no falloff", kLightLocal, 1, 0, 10, 10, false, 100},
      {"geometric mean", kLightLocal, 2, 0, 1, 100, false, 2 * 100},
      {"linear", kLightLocal, 1, 1, 10, 10, false, 10},
      {"inverse square", kLightSpot, 1, 2, 10, 10, false, 1},
      {"beyond the inverse square", kLightLocal, 1, 7, 10, 10, false, 1},
      {"below none", kLightSpot, 1, -3, 10, 10, false, 100},
      {"a hidden model lit by none", kLightLocal, 1, 0, 10, 1000, true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    HostLightFields fields = {c.kind,    {c.red, 1, 1}, 1,     c.falloff,
                              c.falloff, 0.5f,          0.25f, {0, 0, 1}};
    if (c.red > 1) {  // as the import holds a colour beyond 1
      fields.colour[1] = fields.colour[2] = 1 / c.red;
      fields.colour[0] = 1;
      fields.intensity = c.red;
    }
    AddLight(scene, "Light", fields);
    AddPolyhedron(scene, "Near", AtDistance(c.near));
    RefObject* far = AddPolyhedron(scene, "Far", AtDistance(c.far));
    if (c.farHidden) far->SetProperty(100, 0);
    const tinygltf::Model model = WriteAndRead(scene);
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_NEAR(model.lights[0].intensity, c.luxAtOne * kLuxPerIntensity,
                1e-6 * model.lights[0].intensity);
  }
}

TEST(GltfLights, PointWhereTheHostsDoKeepingTheirScale) {
  RefScene scene;
  HostLightFields spot = {kLightSpot, {1, 1, 1}, 1, 0, 0, 0.5f, 0.25f, {0, 0, 1}};
  RefObject* light = AddLight(scene, "Spot", spot);
  Matrix4d tilted = Placement(2, 0, {1, 2, 3});
  const Matrix4d turn = Placement(1, 90, {0, 0, 0});
  Matrix4d aboutX = refmath::Identity();  // 60 degrees about x
  aboutX.at(1, 1) = aboutX.at(2, 2) = 0.5;
  aboutX.at(1, 2) = std::sqrt(0.75);
  aboutX.at(2, 1) = -std::sqrt(0.75);
  tilted = refmath::Product(refmath::Product(aboutX, turn), tilted);
  light->SetTransform(tilted);
  const tinygltf::Model model = WriteAndRead(scene);
  // Where glTF points it, in glTF's world.
  const Matrix4d lens = GltfWorld(model, LensOf(model, "Spot"));
  ExpectSameDirection(DirectionBy(lens, {0, 0, -1}),
                      DirectionBy(FilesWorldInGltfAxes(tilted), {0, 0, 1}));
  // The object's scale, which glTF's lights do not take.
  for (int row = 0; row < 3; ++row) {
    EXPECT_NEAR(std::hypot(lens.at(row, 0), lens.at(row, 1), lens.at(row, 2)), 2, 1e-6);
  }
  EXPECT_NEAR(lens.at(3, 0), 1, 1e-5);
  EXPECT_NEAR(lens.at(3, 1), 3, 1e-5);  // the files' z is glTF's y
}

// A light is pointed by its own node where that node's axes are its
// pointing's, each only lengthened, and nothing stands beneath it; else by
// a node beneath without its scale. Either way glTF points it as the host.
TEST(GltfLights, OneNodeWhereItsOwnPointsItElseAPointingNodeBeneath) {
  Matrix4d stretched = refmath::Identity();  // twice as long along x
  stretched.at(0, 0) = 2;
  const struct Case {
    const char* name;
    Vec3f direction;
    Matrix4d transform;
    bool child;
    size_t nodes;  // named after the light
  } cases[] = {
      {"along its z", {0, 0, 1}, refmath::Identity(), false, 1},
      {"turned, moved and scaled", {0, 0, 1}, Placement(3, 30, {1, 2, 3}), false, 1},
      {"stretched across its look", {0, 0, 1}, stretched, false, 1},
      {"any direction", {1, 2, -1}, Placement(1, 45, {0, 0, 1}), false, 1},
      // The pointing is sheared relative to the light's node: two beneath it.
      {"stretched along a slanted look", {1, 0, 1}, stretched, false, 3},
      {"with a child", {0, 0, 1}, Placement(1, 30, {1, 2, 3}), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    RefObject* light =
        AddLight(scene, "Spot", {kLightSpot, {1, 1, 1}, 1, 0, 0, 0.5f, 0.25f, c.direction});
    light->SetTransform(c.transform);
    Matrix4d childWorld = refmath::Product(Placement(1, 0, {0, 0, 4}), c.transform);
    if (c.child) {
      AddPolyhedron(scene, "Held", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{{0, 1, 2}}}}, light)
          ->SetTransform(childWorld);
    }
    const tinygltf::Model model = WriteAndRead(scene);
    int carrier = -1;
    size_t named = 0;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
      named += model.nodes[i].name == "Spot";
      if (model.nodes[i].extensions.count("KHR_lights_punctual") != 0)
        carrier = static_cast<int>(i);
    }
    EXPECT_EQ(named, c.nodes);
    ASSERT_GE(carrier, 0);
    EXPECT_TRUE(model.nodes[carrier].children.empty());
    ExpectSameDirection(DirectionBy(GltfWorld(model, carrier), {0, 0, -1}),
                        DirectionBy(FilesWorldInGltfAxes(RigidPart(c.transform)), c.direction));
    // It stands where the host has it, its first node (where the pointing
    // is beneath) as the host places it, the child where the host has it.
    const Matrix4d place = WorldInFilesAxes(model, carrier);
    for (int col = 0; col < 3; ++col) EXPECT_NEAR(place.at(3, col), c.transform.at(3, col), 1e-5);
    if (c.nodes > 1)
      ExpectMatricesNear(WorldInFilesAxes(model, NodeNamed(model, "Spot")), c.transform);
    if (c.child) ExpectMatricesNear(WorldInFilesAxes(model, NodeNamed(model, "Held")), childWorld);
  }
}

TEST(GltfCameras, PerspectiveFromTheViewAngleLookingAndUpAsTheHostsCamera) {
  RefScene scene;
  // Named as the import names the camera of a saved view: kept with the views.
  GltfOptions views;
  views.keepViews = true;
  auto* camera = static_cast<RefObject*>(scene.CreateCamera());
  camera->SetName("View 0,Camera");
  camera->SetViewAngle(0.761f);
  camera->SetLookDirection({0, 0, 1}, 1);
  camera->SetUpDirection({0, 1, 0}, 1);
  Matrix4d zoomed = Placement(1, 30, {0, -10, 2});
  zoomed.at(2, 0) *= 2;  // a zoom of 2 in the third row, as the files keep it
  zoomed.at(2, 1) *= 2;
  zoomed.at(2, 2) *= 2;
  camera->SetTransform(zoomed);
  AddPolyhedron(scene, "Far", {{{0, 50, 0}, {1, 50, 0}, {0, 51, 0}}, {}, {{{0, 1, 2}}}});
  const tinygltf::Model model = WriteAndRead(scene, views);
  ASSERT_EQ(model.cameras.size(), 1u);
  const tinygltf::Camera& made = model.cameras[0];
  EXPECT_EQ(made.type, "perspective");
  EXPECT_EQ(made.name, "View 0,Camera");
  EXPECT_NEAR(made.perspective.yfov, 0.761, 1e-7);
  // Far enough to see the farthest point, 61 away; near in front of it.
  EXPECT_GT(made.perspective.zfar, 61);
  EXPECT_GT(made.perspective.znear, 0);
  EXPECT_LT(made.perspective.znear, 0.01);
  const int lensNode = LensOf(model, "View 0,Camera");
  EXPECT_EQ(model.nodes.at(lensNode).camera, 0);
  const Matrix4d lens = GltfWorld(model, lensNode);
  const Matrix4d world = FilesWorldInGltfAxes(zoomed);
  ExpectSameDirection(DirectionBy(lens, {0, 0, -1}), DirectionBy(world, {0, 0, 1}));
  ExpectSameDirection(DirectionBy(lens, {0, 1, 0}), DirectionBy(world, {0, 1, 0}));
  // The zoom along its look is its node's scale along glTF's -z.
  EXPECT_NEAR(std::hypot(lens.at(2, 0), lens.at(2, 1), lens.at(2, 2)), 2, 1e-6);
  EXPECT_NEAR(std::hypot(lens.at(1, 0), lens.at(1, 1), lens.at(1, 2)), 1, 1e-6);
}

}  // namespace
