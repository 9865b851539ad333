#include <gtest/gtest.h>

#include <cmath>

#include "tests/gltf/gltf_test_support.h"

namespace {

struct Channel {
  std::string interpolation;
  std::vector<float> times, values;
};

Channel ChannelOf(const tinygltf::Model& model, int node, const std::string& path) {
  EXPECT_EQ(model.animations.size(), 1u);
  for (const tinygltf::AnimationChannel& channel : model.animations.at(0).channels) {
    if (channel.target_node != node || channel.target_path != path) continue;
    const tinygltf::AnimationSampler& sampler = model.animations[0].samplers.at(channel.sampler);
    return {sampler.interpolation, Floats(model, sampler.input), Floats(model, sampler.output)};
  }
  ADD_FAILURE() << "no " << path << " channel on node " << node;
  return {};
}

HostKey* AddKey(RefScene& scene, HostObject* object, int subTrack, float time,
                std::vector<float> value, std::array<float, 3> tcb = {0, 0, 0}) {
  HostObjectTracks* tracks = scene.GetAnimation(1)->GetObjectTracks(object);
  HostKey* key = subTrack == kSubTrackPosition ? tracks->AddPositionKey(time)
                 : subTrack == kSubTrackScale  ? tracks->AddScaleKey(time)
                                               : tracks->AddRotationKey(time);
  if (subTrack == kSubTrackRotation) {
    key->SetRotation({{value[0], value[1], value[2], value[3]}});
  } else {
    key->SetVector(value.data());
  }
  key->Tension() = tcb[0];
  key->Continuity() = tcb[1];
  key->Bias() = tcb[2];
  return key;
}

TEST(GltfAnimation, VectorKeysAreCubicSplinesWithTheirKeysTangents) {
  struct Case {
    std::array<float, 3> tcb;  // of the middle key
    float in, out;             // its tangents, per second
  } cases[] = {{{0, 0, 0}, 1.5f, 1.5f}, {{1, 0, 0}, 0, 0}, {{0, 0, 1}, 1, 1},
               {{0, 0, -1}, 2, 2},      {{0, 1, 0}, 2, 1}, {{0, -1, 0}, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tcb));
    RefScene scene;
    RefObject* axis = AddGroup(scene, "Axis.Ball");
    AddKey(scene, axis, kSubTrackPosition, 0, {0, 0, 0});
    AddKey(scene, axis, kSubTrackPosition, 1, {1, 0, 0}, c.tcb);
    AddKey(scene, axis, kSubTrackPosition, 2, {3, 0, 0});
    const tinygltf::Model model = WriteAndRead(scene);
    const Channel channel = ChannelOf(model, NodeNamed(model, "Axis.Ball"), "translation");
    EXPECT_EQ(channel.interpolation, "CUBICSPLINE");
    EXPECT_EQ(channel.times, (std::vector<float>{0, 1, 2}));
    ASSERT_EQ(channel.values.size(), 27u);  // in-tangent, value, out-tangent per key
    EXPECT_EQ(channel.values[12], 1);       // the middle key's value
    EXPECT_FLOAT_EQ(channel.values[9], c.in);
    EXPECT_FLOAT_EQ(channel.values[15], c.out);
    EXPECT_EQ(channel.values[21], 3);
  }
}

TEST(GltfAnimation, SteadyMotionStaysSteadyWhateverTheKeySpacing) {
  RefScene scene;
  RefObject* axis = AddGroup(scene, "Axis");
  const float times[] = {0, 0.5f, 2, 2.25f};
  for (float t : times) AddKey(scene, axis, kSubTrackScale, t, {1 + 2 * t, 1, 1 - t});
  const tinygltf::Model model = WriteAndRead(scene);
  const Channel channel = ChannelOf(model, NodeNamed(model, "Axis"), "scale");
  ASSERT_EQ(channel.values.size(), 36u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(channel.values[9 * k + 3], 1 + 2 * times[k]);
    for (size_t tangent : {9 * k, 9 * k + 6}) {
      EXPECT_NEAR(channel.values[tangent], 2, 1e-5);
      EXPECT_NEAR(channel.values[tangent + 1], 0, 1e-5);
      EXPECT_NEAR(channel.values[tangent + 2], -1, 1e-5);
    }
  }
}

TEST(GltfAnimation, RotationKeysAreSampledAtEveryFrameThroughTheKeys) {
  RefScene scene;
  RefObject* axis = AddGroup(scene, "Axis");
  const float s = std::sqrt(0.5f);
  AddKey(scene, axis, kSubTrackRotation, 0, {0, 0, 0, 1});
  AddKey(scene, axis, kSubTrackRotation, 2.4f, {0, 0, s, s});  // a quarter turn about z
  scene.GetAnimation(1)->SetFrameRate(25);
  const tinygltf::Model model = WriteAndRead(scene);
  const Channel channel = ChannelOf(model, NodeNamed(model, "Axis"), "rotation");
  EXPECT_EQ(channel.interpolation, "LINEAR");
  ASSERT_EQ(channel.times.size(), 61u);  // frames 0 to 60 at 25 per second
  EXPECT_EQ(channel.times.front(), 0);
  EXPECT_EQ(channel.times.back(), 2.4f);
  EXPECT_FLOAT_EQ(channel.times[25], 1);
  EXPECT_EQ((std::vector<float>(channel.values.end() - 4, channel.values.end())),
            (std::vector<float>{0, 0, s, s}));
  // Two keys with no tension, continuity or bias turn evenly.
  for (size_t i = 0; i < channel.times.size(); ++i) {
    const float half = channel.times[i] / 2.4f * 0.7853982f;  // of the angle turned
    EXPECT_NEAR(channel.values[4 * i + 2], std::sin(half), 1e-6);
    EXPECT_NEAR(channel.values[4 * i + 3], std::cos(half), 1e-6);
  }
}

TEST(GltfAnimation, RotationSplineKeepsEveryKeyAndUnitLength) {
  RefScene scene;
  RefObject* axis = AddGroup(scene, "Axis");
  const std::vector<std::vector<float>> keys = {
      {0, 0, 0, 1}, {0.5f, 0, 0, 0.8660254f}, {0, -0.6f, 0, 0.8f}, {0, 0, 1, 0}};
  const float times[] = {0, 0.5f, 1.1f, 1.5f};
  for (size_t k = 0; k < keys.size(); ++k) {
    AddKey(scene, axis, kSubTrackRotation, times[k], keys[k], {0.3f, -0.2f, 0.5f});
  }
  const tinygltf::Model model = WriteAndRead(scene);
  const Channel channel = ChannelOf(model, NodeNamed(model, "Axis"), "rotation");
  ASSERT_EQ(channel.times.size(), 46u);  // frames 0 to 45, with 33 between 1.1 and 1.5
  size_t matched = 0;
  for (size_t i = 0; i < channel.times.size(); ++i) {
    const float* q = &channel.values[4 * i];
    EXPECT_NEAR(std::hypot(std::hypot(q[0], q[1]), std::hypot(q[2], q[3])), 1, 1e-6);
    if (i > 0) {
      EXPECT_GT(channel.times[i], channel.times[i - 1]);
    }
    for (size_t k = 0; k < keys.size(); ++k) {
      if (channel.times[i] != times[k]) continue;
      ++matched;
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c], keys[k][c], 1e-6) << "key " << k;
    }
  }
  EXPECT_EQ(matched, keys.size());
}

TEST(GltfAnimation, KeyedObjectsKeepOneNodeAndUnusableKeysAreToldOf) {
  RefScene scene;
  RefObject* stretched = AddStretchedGroup(scene);
  RefObject* axis = AddGroup(scene, "Axis.Turned", stretched);
  axis->SetTransform(Placement(1, 45, {1, 0, 0}));  // sheared relative to its parent
  AddKey(scene, axis, kSubTrackPosition, -1, {9, 9, 9});
  AddKey(scene, axis, kSubTrackPosition, 0, {9, 9, 9});
  AddKey(scene, axis, kSubTrackPosition, 0, {1, 0, 0});  // a later key at the same time stands
  AddKey(scene, axis, kSubTrackScale, 0, {std::nanf(""), 1, 1});
  AddKey(scene, axis, kSubTrackScale, 1, {2, 2, 2});
  GltfOptions options;
  options.name = "scene";
  const GltfFile file = WriteGltfFile(scene, options);
  EXPECT_EQ(file.notes,
            (std::vector<std::string>{"1 animation key(s) before time 0 left out",
                                      "1 animation key(s) at a time a later key repeats left out",
                                      "1 animation key(s) without finite values left out"}));
  const tinygltf::Model model = ReadBack(file, false);
  EXPECT_EQ(model.nodes.size(), 3u);
  const int node = NodeNamed(model, "Axis.Turned");
  const Channel position = ChannelOf(model, node, "translation");
  EXPECT_EQ(position.interpolation, "LINEAR");
  EXPECT_EQ(position.times, std::vector<float>{0});
  EXPECT_EQ(position.values, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(ChannelOf(model, node, "scale").values, (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(model.animations.at(0).name, "scene");
}

TEST(GltfAnimation, NoKeysNoAnimation) {
  RefScene scene;
  AddGroup(scene, "Still");
  scene.GetAnimation(1);
  EXPECT_TRUE(WriteAndRead(scene).animations.empty());
}

}  // namespace
