#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/support/keyed_motion.h"
#include "tests/support/motion_reference.h"

namespace {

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

// The form that keeps position and scale keys as their exact splines.
// The channels hold the keys as the files do: the splines are checked
// against the keys' own values.
GltfOptions CubicSplines() {
  GltfOptions options;
  options.cubicSpline = true;
  options.zUpRoot = true;
  return options;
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
    const tinygltf::Model model = WriteAndRead(scene, CubicSplines());
    const SampledChannel channel = ChannelOf(model, NodeNamed(model, "Axis.Ball"), "translation");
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
  const tinygltf::Model model = WriteAndRead(scene, CubicSplines());
  const SampledChannel channel = ChannelOf(model, NodeNamed(model, "Axis"), "scale");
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

using Quaternion = std::array<double, 4>;

// What a reader makes of a linear rotation channel at a time: the shorter
// arc between the samples either side.
Quaternion ReadRotationAt(const SampledChannel& channel, float time) {
  const auto after = std::upper_bound(channel.times.begin(), channel.times.end(), time);
  const size_t next = std::min<size_t>(after - channel.times.begin(), channel.times.size() - 1);
  const size_t previous = next == 0 ? 0 : next - 1;
  Quaternion a, b;
  for (int c = 0; c < 4; ++c) {
    a[c] = channel.values[4 * previous + c];
    b[c] = channel.values[4 * next + c];
  }
  const double span = channel.times[next] - channel.times[previous];
  const double share = span > 0 ? std::clamp((time - channel.times[previous]) / span, 0.0, 1.0) : 0;
  return keyed_motion::ShorterArc(a, b, share);
}

// The angle of the turn from one rotation to the other, from the chord
// between them (2 sin(angle / 4)), which stays precise for small turns.
double TurnBetween(const Quaternion& a, const Quaternion& b) {
  const double sign = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0 ? -1 : 1;
  double squared = 0;
  for (int c = 0; c < 4; ++c) squared += (a[c] - sign * b[c]) * (a[c] - sign * b[c]);
  return 4 * std::asin(std::min(1.0, std::sqrt(squared) / 2));
}

struct RotationKey {
  float time;
  std::array<float, 4> value;
  std::array<float, 3> tcb;
};

// Writes the keys on one group in the cubic spline form and checks the
// rotation channel read back: every key's time is a sample holding its
// rotation, samples are unit length in time order, no more of them than
// the bound per key, and a reader following them stays within 1e-3 radians
// of the keys' spline at a thousand times between every two keys. Returns
// the channel.
SampledChannel ExpectRotationFollowsTheSpline(const std::vector<RotationKey>& keys) {
  RefScene scene;
  RefObject* axis = AddGroup(scene, "Axis");
  std::vector<reference::Key> spline;
  for (const RotationKey& key : keys) {
    AddKey(scene, axis, kSubTrackRotation, key.time,
           {key.value[0], key.value[1], key.value[2], key.value[3]}, key.tcb);
    spline.push_back(
        {key.time, key.tcb[0], key.tcb[1], key.tcb[2], NormalisedRotation(key.value.data())});
  }
  const tinygltf::Model model = WriteAndRead(scene, CubicSplines());
  const SampledChannel channel = ChannelOf(model, NodeNamed(model, "Axis"), "rotation");
  EXPECT_EQ(channel.interpolation, "LINEAR");
  EXPECT_LE(channel.times.size(), 128 * keys.size());
  for (size_t i = 0; i < channel.times.size(); ++i) {
    const float* q = &channel.values[4 * i];
    EXPECT_NEAR(std::hypot(std::hypot(q[0], q[1]), std::hypot(q[2], q[3])), 1, 1e-6);
    if (i > 0) {
      EXPECT_GT(channel.times[i], channel.times[i - 1]);
    }
  }
  for (const reference::Key& key : spline) {
    const auto at =
        std::find(channel.times.begin(), channel.times.end(), static_cast<float>(key.time));
    if (at == channel.times.end()) {
      ADD_FAILURE() << "no sample at key time " << key.time;
      continue;
    }
    const float* q = &channel.values[4 * (at - channel.times.begin())];
    EXPECT_LT(TurnBetween({q[0], q[1], q[2], q[3]}, key.value), 1e-6) << "key at " << key.time;
  }
  double farthest = 0;
  for (size_t s = 0; s + 1 < spline.size(); ++s) {
    for (int step = 1; step < 1000; ++step) {
      const double u = step / 1000.0;
      const auto time =
          static_cast<float>(spline[s].time + (spline[s + 1].time - spline[s].time) * u);
      farthest = std::max(farthest, TurnBetween(ReadRotationAt(channel, time),
                                                reference::RotationAt(spline, time)));
    }
  }
  EXPECT_LT(farthest, 1e-3);
  return channel;
}

TEST(GltfAnimation, CubicSplineFormTurnsEvenlyBetweenTwoKeys) {
  const float s = std::sqrt(0.5f);
  const SampledChannel channel = ExpectRotationFollowsTheSpline(
      {{0, {0, 0, 0, 1}, {0, 0, 0}}, {2.4f, {0, 0, s, s}, {0, 0, 0}}});
  EXPECT_EQ(channel.times, (std::vector<float>{0, 2.4f}));
}

TEST(GltfAnimation, CubicSplineFormRotationFollowsTheSplineWhereverTheKeysAre) {
  const std::vector<std::vector<RotationKey>> cases = {
      // Tension, continuity and bias on uneven keys.
      {{0, {0, 0, 0, 1}, {0.3f, -0.2f, 0.5f}},
       {0.5f, {0.5f, 0, 0, 0.8660254f}, {0.3f, -0.2f, 0.5f}},
       {1.1f, {0, -0.6f, 0, 0.8f}, {0.3f, -0.2f, 0.5f}},
       {1.5f, {0, 0, 1, 0}, {0.3f, -0.2f, 0.5f}}},
      // Half and quarter turns about x by turns, 10,000 frames apart: each
      // key's samples are as many as at one frame apart.
      {{0, {1, 0, 0, 0}, {0, 0, 0}},
       {333.3f, {1, 0, 0, 1}, {0, 0, 0}},
       {666.7f, {1, 0, 0, 0}, {0, 0, 0}},
       {1000, {1, 0, 0, 1}, {0, 0, 0}},
       {1333.3f, {1, 0, 0, 0}, {0, 0, 0}}},
      // Keys of extreme tension that send the curve round and round.
      {{0, {0, 0, 0, 1}, {-40, 0, 0}},
       {1, {0, 1, 0, 1}, {-40, 0, 0}},
       {2, {0, 0, 1, 1}, {-40, 0, 0}}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    ExpectRotationFollowsTheSpline(cases[c]);
  }
}

TEST(GltfAnimation, CubicSplineFormRotationDoesNotGrowWithTheTimeBetweenKeys) {
  std::vector<size_t> samples;
  for (const float gap : {1.0f / 30, 10.0f, 10000.0f}) {
    SCOPED_TRACE(gap);
    std::vector<RotationKey> keys;
    for (int k = 0; k < 6; ++k) {
      keys.push_back(
          {gap * static_cast<float>(k), {1, 0, 0, static_cast<float>(k % 2)}, {0, 0, 0}});
    }
    samples.push_back(ExpectRotationFollowsTheSpline(keys).times.size());
  }
  EXPECT_EQ(samples[1], samples[0]);
  EXPECT_EQ(samples[2], samples[0]);
}

// A scene of groups at a frame rate, keyed at frames.
class KeyedScene {
 public:
  explicit KeyedScene(float framesPerSecond) : rate(framesPerSecond) {
    scene.GetAnimation(1)->SetFrameRate(framesPerSecond);
  }

  // A group placed by local relative to its parent.
  RefObject* Group(const std::string& name, RefObject* parent, const Matrix4d& local) {
    RefObject* group = AddGroup(scene, name, parent);
    group->SetTransform(parent ? refmath::Product(local, parent->Transform()) : local);
    return group;
  }

  void Key(RefObject* object, int subTrack, float frame, std::vector<float> value,
           std::array<float, 3> tcb = {0, 0, 0}) {
    AddKey(scene, object, subTrack, frame / rate, value, tcb);
  }

  RefScene scene;
  const float rate;
};

std::vector<float> Turn(double degrees, std::array<double, 3> axis) {
  const double half = degrees * 0.008726646259971648;
  return {static_cast<float>(axis[0] * std::sin(half)),
          static_cast<float>(axis[1] * std::sin(half)),
          static_cast<float>(axis[2] * std::sin(half)), static_cast<float>(std::cos(half))};
}

// Three keyed levels and a still tip: tension, continuity and bias, keys
// unevenly spaced and between frames, turns of levers several units long,
// and a slow move over 150 frames.
void BuildArm(KeyedScene& s) {
  RefObject* base = s.Group("Base", nullptr, refmath::Identity());
  s.Key(base, kSubTrackPosition, 0, {0, 0, 0}, {0.5f, 0, 0});
  s.Key(base, kSubTrackPosition, 12, {2, 1, 0}, {0, 0.25f, -0.5f});
  s.Key(base, kSubTrackPosition, 40, {-1, 3, 2}, {-0.3f, 0, 0.125f});
  s.Key(base, kSubTrackPosition, 41.5f, {-1.2f, 3, 2.5f});
  s.Key(base, kSubTrackRotation, 0, Turn(0, {0, 0, 1}));
  s.Key(base, kSubTrackRotation, 20, Turn(90, {0, 0, 1}), {0.3f, -0.2f, 0.5f});
  s.Key(base, kSubTrackRotation, 55, Turn(120, {1, 0, 0}));
  RefObject* arm = s.Group("Arm", base, Placement(1, 30, {6, 0, 0}));
  s.Key(arm, kSubTrackRotation, 0, Turn(30, {0, 0, 1}));
  s.Key(arm, kSubTrackRotation, 17.25f, Turn(60, {0, 1, 0}), {0.2f, 0.1f, -0.3f});
  s.Key(arm, kSubTrackRotation, 33, Turn(-45, {0, 0, 1}), {0, -0.5f, 0});
  s.Key(arm, kSubTrackRotation, 70, Turn(30, {1, 0, 0}));
  s.Key(arm, kSubTrackScale, 0, {1, 1, 1});
  s.Key(arm, kSubTrackScale, 25, {1.5f, 0.8f, 1.2f}, {0.2f, 0.1f, 0});
  s.Key(arm, kSubTrackScale, 60, {0.9f, 1, 1.1f});
  RefObject* hand = s.Group("Hand", arm, Placement(1, 0, {5, 0, 1}));
  s.Key(hand, kSubTrackPosition, 3.5f, {5, 0, 1});
  s.Key(hand, kSubTrackPosition, 9.75f, {5, 2, 1}, {0, 0, 1});
  s.Key(hand, kSubTrackPosition, 26.2f, {4, -1, 3}, {0, -1, 0});
  s.Key(hand, kSubTrackPosition, 31, {5, 0, 1});
  s.Key(hand, kSubTrackRotation, 0, Turn(0, {0, 1, 0}));
  s.Key(hand, kSubTrackRotation, 5, Turn(50, {0, 1, 0}), {-0.5f, 0, 0});
  s.Key(hand, kSubTrackRotation, 8, Turn(-20, {1, 1, 0}));
  s.Key(hand, kSubTrackRotation, 48, Turn(170, {0, 0, 1}), {0, 0.5f, 0.5f});
  s.Group("Tip", hand, Placement(1, 0, {3, 0, 0}));
  RefObject* slow = s.Group("Slow", base, Placement(2, 0, {0, 4, 0}));
  s.Key(slow, kSubTrackPosition, 0, {0, 4, 0});
  s.Key(slow, kSubTrackPosition, 150, {1, 5, 0}, {0, 0, 0.5f});
  s.Key(slow, kSubTrackRotation, 0, Turn(0, {0, 0, 1}));
  s.Key(slow, kSubTrackRotation, 150, Turn(40, {0, 0, 1}));
  s.Group("Far", slow, Placement(1, 0, {8, 0, 0}));
}

// Long levers: a group scaled fiftyfold turning a child 20 of its units
// (1000 in the world) away, and a group stretched threefold along y
// turning a turning, growing child.
void BuildLevers(KeyedScene& s) {
  RefObject* big = s.Group("Big", nullptr, Placement(50, 0, {0, 0, 0}));
  s.Key(big, kSubTrackRotation, 0, Turn(0, {0, 0, 1}));
  s.Key(big, kSubTrackRotation, 30, Turn(40, {0, 0, 1}), {0, 0.3f, 0});
  s.Key(big, kSubTrackRotation, 64, Turn(10, {0, 1, 0}));
  RefObject* lever = s.Group("Lever", big, Placement(1, 0, {20, 0, 0}));
  s.Key(lever, kSubTrackPosition, 0, {20, 0, 0});
  s.Key(lever, kSubTrackPosition, 16, {20, 1, 0}, {0.2f, 0, -0.4f});
  s.Key(lever, kSubTrackPosition, 40, {19, 0, 1});
  s.Key(lever, kSubTrackRotation, 0, Turn(0, {1, 0, 0}));
  s.Key(lever, kSubTrackRotation, 27.5f, Turn(80, {1, 0, 0}));
  s.Group("End", lever, Placement(1, 0, {2, 0, 0}));
  Matrix4d tall = refmath::Identity();
  tall.at(1, 1) = 3;
  tall.at(3, 2) = 5;
  RefObject* stretched = s.Group("Tall", nullptr, tall);
  s.Key(stretched, kSubTrackRotation, 0, Turn(0, {1, 0, 0}));
  s.Key(stretched, kSubTrackRotation, 20, Turn(60, {1, 0, 0}), {-0.2f, 0, 0});
  s.Key(stretched, kSubTrackRotation, 50, Turn(-30, {1, 0, 0}));
  RefObject* turned = s.Group("Turned", stretched, Placement(1, 30, {0, 2, 0}));
  s.Key(turned, kSubTrackRotation, 0, Turn(30, {0, 0, 1}));
  s.Key(turned, kSubTrackRotation, 25, Turn(120, {0, 0, 1}));
  s.Key(turned, kSubTrackScale, 0, {1, 1, 1});
  s.Key(turned, kSubTrackScale, 30, {2, 2, 2}, {0, 0.5f, 0});
  s.Key(turned, kSubTrackScale, 45, {0.5f, 0.5f, 0.5f});
  s.Group("Point", turned, Placement(1, 0, {0, 0, 4}));
}

TEST(GltfAnimation, EveryObjectFollowsTheKeysAtEveryFrameWhicheverWayRead) {
  for (const auto build : {BuildArm, BuildLevers}) {
    for (const float rate : {24.0f, 25.0f, 30.0f}) {
      SCOPED_TRACE(rate);
      KeyedScene s(rate);
      build(s);
      keyed_motion::ExpectFramesFollowTheKeys(s.scene, WriteAndRead(s.scene));
    }
  }
}

// Two kinds of channel, n keys gap seconds apart, on one group: half and
// quarter turns about x by turns, and moves of 5 units back and forth.
void BuildFarApartKeys(float gap, int n, KeyedScene& s) {
  RefObject* group = s.Group("G", nullptr, refmath::Identity());
  for (int k = 0; k < n; ++k) {
    const float frame = gap * s.rate * static_cast<float>(k);
    s.Key(group, kSubTrackRotation, frame, {1, 0, 0, static_cast<float>(k % 2)});
    s.Key(group, kSubTrackPosition, frame, {static_cast<float>(5 * (k % 2)), 0, 0});
  }
}

TEST(GltfAnimation, FrameSamplesAreBoundedPerKeyHoweverFarApartTheKeys) {
  for (const float gap : {1.0f / 30, 0.5f, 10.0f, 10000.0f}) {
    SCOPED_TRACE(gap);
    KeyedScene s(30);
    BuildFarApartKeys(gap, 6, s);
    const tinygltf::Model model = WriteAndRead(s.scene);
    for (const char* path : {"rotation", "translation"}) {
      SCOPED_TRACE(path);
      const SampledChannel channel = ChannelOf(model, NodeNamed(model, "G"), path);
      EXPECT_LE(channel.times.size(), 5 * 128 + 1u);
      // Keys a frame apart have no frame between.
      if (gap < 0.05f) {
        EXPECT_EQ(channel.times.size(), 6u);
      }
    }
    // Where every frame fits within the bound, the keys' motion is kept.
    if (gap <= 0.5f) keyed_motion::ExpectFramesFollowTheKeys(s.scene, model);
  }
}

TEST(GltfAnimation, EqualDataIsWrittenOnceAndTheAnimationTakesOneView) {
  for (const bool cubic : {false, true}) {
    SCOPED_TRACE(cubic ? "cubic splines" : "frame samples");
    RefScene scene;
    for (const char* name : {"A", "B", "C"}) {
      RefObject* axis = AddGroup(scene, name);
      AddKey(scene, axis, kSubTrackPosition, 0, {0, 0, 0});
      AddKey(scene, axis, kSubTrackPosition, 1, {0, 1, 0});
      AddKey(scene, axis, kSubTrackScale, 0, {1, 1, 1});
      AddKey(scene, axis, kSubTrackRotation, 0, {0, 0, 0, 1});
    }
    RefObject* other = AddGroup(scene, "D");
    AddKey(scene, other, kSubTrackPosition, 0, {0, 0, 0});
    AddKey(scene, other, kSubTrackPosition, 1, {0, 2, 0});
    GltfOptions options;
    options.cubicSpline = cubic;
    const tinygltf::Model model = WriteAndRead(scene, options);
    const tinygltf::Animation& animation = model.animations.at(0);
    ASSERT_EQ(animation.channels.size(), 10u);
    std::set<int> accessors, views;
    for (const tinygltf::AnimationSampler& sampler : animation.samplers) {
      for (const int accessor : {sampler.input, sampler.output}) {
        accessors.insert(accessor);
        views.insert(model.accessors.at(accessor).bufferView);
      }
    }
    // Times {0, 1} (a steady move needs no frame between) and {0}; the
    // moves of A to C, and D's; the scale; the rotation.
    EXPECT_EQ(accessors.size(), 6u);
    EXPECT_EQ(views.size(), 1u);
    // The second key's y, glTF's -z: in a cubic spline after its in-tangent.
    const size_t z = cubic ? 14 : 5;
    EXPECT_EQ(ChannelOf(model, NodeNamed(model, "D"), "translation").values.at(z), -2);
    EXPECT_EQ(ChannelOf(model, NodeNamed(model, "B"), "translation").values.at(z), -1);
  }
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
  EXPECT_EQ(model.nodes.size(), 2u);  // no root
  const int node = NodeNamed(model, "Axis.Turned");
  const SampledChannel position = ChannelOf(model, node, "translation");
  EXPECT_EQ(position.interpolation, "LINEAR");
  EXPECT_EQ(position.times, std::vector<float>{0});
  EXPECT_EQ(position.values, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(ChannelOf(model, node, "scale").values, (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(model.animations.at(0).name, "scene");
}

// A channel's value at one of its sample times.
std::vector<double> ValueAt(const SampledChannel& channel, float time, size_t width) {
  const auto at = std::find(channel.times.begin(), channel.times.end(), time);
  EXPECT_NE(at, channel.times.end()) << "no sample at " << time;
  if (at == channel.times.end()) return std::vector<double>(width, 0);
  const auto first =
      channel.values.begin() + static_cast<ptrdiff_t>(width) * (at - channel.times.begin());
  return {first, first + static_cast<ptrdiff_t>(width)};
}

// A keyed camera pointed as the import points it is one node: at every key
// the node looks and holds its up as the keys place the camera, its zoom
// along the look the node's scale along glTF's -z.
TEST(GltfAnimation, AKeyedCameraIsOneNodePointedAsItsKeysPlaceIt) {
  KeyedScene s(30);
  auto* camera = static_cast<RefObject*>(s.scene.CreateCamera());
  camera->SetName("Cam");
  const Vec3f look = {0, 0, 1}, up = {0, 1, 0};
  camera->SetLookDirection(look, 1);
  camera->SetUpDirection(up, 1);
  const struct {
    float frame;
    std::vector<float> move, turn, size;
  } keys[] = {{0, {0, 0, 0}, Turn(0, {1, 0, 0}), {1, 1, 2}},
              {15, {1, 2, 3}, Turn(90, {1, 0, 0}), {1, 1, 3}},
              {30, {0, -5, 1}, Turn(-45, {0, 0, 1}), {2, 2, 2}}};
  auto matrixOf = [](const std::vector<float>& t, const std::vector<float>& q,
                     const std::vector<float>& size) {
    return reference::TrsMatrix({t[0], t[1], t[2]}, {q[0], q[1], q[2], q[3]},
                                {size[0], size[1], size[2]});
  };
  for (const auto& k : keys) {
    s.Key(camera, kSubTrackPosition, k.frame, k.move);
    s.Key(camera, kSubTrackRotation, k.frame, k.turn);
    s.Key(camera, kSubTrackScale, k.frame, k.size);
  }
  camera->SetTransform(matrixOf(keys[0].move, keys[0].turn, keys[0].size));
  const tinygltf::Model model = WriteAndRead(s.scene);
  ASSERT_EQ(model.nodes.size(), 1u);
  EXPECT_EQ(model.nodes[0].camera, 0);
  const SampledChannel move = ChannelOf(model, 0, "translation");
  const SampledChannel turn = ChannelOf(model, 0, "rotation");
  const SampledChannel size = ChannelOf(model, 0, "scale");
  for (const auto& k : keys) {
    SCOPED_TRACE(k.frame);
    const float time = k.frame / s.rate;
    const std::vector<double> t = ValueAt(move, time, 3), q = ValueAt(turn, time, 4),
                              scale = ValueAt(size, time, 3);
    const Matrix4d node = reference::TrsMatrix({t[0], t[1], t[2]}, {q[0], q[1], q[2], q[3]},
                                               {scale[0], scale[1], scale[2]});
    const Matrix4d host = FilesWorldInGltfAxes(matrixOf(k.move, k.turn, k.size));
    ExpectSameDirection(DirectionBy(node, {0, 0, -1}), DirectionBy(host, look));
    ExpectSameDirection(DirectionBy(node, {0, 1, 0}), DirectionBy(host, up));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(node.at(3, c), host.at(3, c), 1e-6);
    EXPECT_NEAR(std::hypot(node.at(2, 0), node.at(2, 1), node.at(2, 2)), k.size[2], 1e-6);
    EXPECT_NEAR(std::hypot(node.at(1, 0), node.at(1, 1), node.at(1, 2)), k.size[1], 1e-6);
  }
  keyed_motion::ExpectFramesFollowTheKeys(s.scene, model);
}

// The axis object an import puts above a keyed object folds into the
// object where the object stands still on it with no translation and the
// keys' scales pass the turn it stands at (any scale for a turn that only
// exchanges axes, uniform ones for any other); elsewhere it keeps its node.
// Either way every object follows the keys, the hand's corners too.
TEST(GltfAnimation, AnAxisObjectFoldsIntoTheObjectStandingStillOnIt) {
  const Matrix4d axes = Placement(1, 30, {0, 0, 1});
  Matrix4d stretched = refmath::Identity();
  stretched.at(0, 0) = 2;
  const std::vector<float> stretching = {1, 2, 1}, growing = {2, 2, 2};
  const std::set<std::string> one = {"Arm", "Hand"}, two = {"Arm", "Axis.Hand", "Hand"};
  const struct Case {
    const char* name;
    Matrix4d ownerLocal;  // relative to the axis object
    std::vector<float> size;  // the axis object's scale at its second key
    bool ownKeys;             // the owner moves by keys of its own
    bool light;
    std::set<std::string> nodes;
  } cases[] = {
      {"still on its axes", refmath::Identity(), stretching, false, false, one},
      {"off its axes", Placement(1, 0, {1, 0, 0}), stretching, false, false, two},
      {"with keys of its own", refmath::Identity(), stretching, true, false, two},
      {"a light", refmath::Identity(), stretching, false, true, one},
      {"turned a quarter on its axes", Placement(1, 90, {0, 0, 0}), stretching, false, false, one},
      {"stretched on its axes", stretched, stretching, false, false, one},
      {"turned slantwise, the keys stretching", Placement(1, 30, {0, 0, 0}), stretching, false,
       false, two},
      {"turned slantwise and scaled, the keys growing", Placement(2, 30, {0, 0, 0}), growing, false,
       false, one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyedScene s(30);
    RefObject* arm = s.Group("Arm", nullptr, Placement(2, 0, {5, 0, 0}));
    RefObject* axis = s.Group("Axis.Hand", arm, axes);
    const struct {
      float frame;
      std::vector<float> move, turn, size;
    } keys[] = {{0, {0, 0, 1}, Turn(30, {0, 0, 1}), {1, 1, 1}},
                {20, {0, 3, 1}, Turn(120, {0, 0, 1}), c.size}};
    for (const auto& k : keys) {
      s.Key(axis, kSubTrackPosition, k.frame, k.move);
      s.Key(axis, kSubTrackRotation, k.frame, k.turn);
      s.Key(axis, kSubTrackScale, k.frame, k.size);
    }
    RefObject* hand = nullptr;
    if (c.light) {
      hand = static_cast<RefObject*>(s.scene.CreateLight());
      hand->SetName("Hand");
      *hand->LightFields() = {kLightSpot, {1, 1, 1}, 1, 0, 0, 0.5f, 0.25f, {0, 0, 1}};
      hand->SetParent(axis);
    } else {
      hand = AddPolyhedron(s.scene, "Hand", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{{0, 1, 2}}}},
                           axis);
    }
    hand->SetTransform(refmath::Product(c.ownerLocal, axis->Transform()));
    if (c.ownKeys) {
      s.Key(hand, kSubTrackPosition, 0, {0, 0, 0});
      s.Key(hand, kSubTrackPosition, 10, {0, 0, 2});
    }
    const tinygltf::Model model = WriteAndRead(s.scene);
    std::set<std::string> names;
    for (const tinygltf::Node& node : model.nodes) names.insert(node.name);
    EXPECT_EQ(names, c.nodes);
    EXPECT_EQ(model.nodes.size(), c.nodes.size());
    keyed_motion::ExpectFramesFollowTheKeys(s.scene, model);
    const int node = NodeNamed(model, "Hand");
    if (c.light) {
      EXPECT_EQ(model.nodes.at(node).extensions.count("KHR_lights_punctual"), 1u);
      // At rest, it points where the host points it.
      ExpectSameDirection(
          DirectionBy(GltfWorld(model, node), {0, 0, -1}),
          DirectionBy(FilesWorldInGltfAxes(RigidPart(hand->Transform())), {0, 0, 1}));
    }
    if (c.nodes != one || c.light) continue;
    // At each key, the hand's corners stand where the keys put them.
    const SampledChannel move = ChannelOf(model, node, "translation");
    const SampledChannel turn = ChannelOf(model, node, "rotation");
    const SampledChannel size = ChannelOf(model, node, "scale");
    for (const auto& k : keys) {
      SCOPED_TRACE(k.frame);
      const float time = k.frame / s.rate;
      const std::vector<double> t = ValueAt(move, time, 3), q = ValueAt(turn, time, 4),
                                z = ValueAt(size, time, 3);
      const Matrix4d gltf = refmath::Product(
          reference::TrsMatrix({t[0], t[1], t[2]}, {q[0], q[1], q[2], q[3]}, {z[0], z[1], z[2]}),
          GltfWorld(model, NodeNamed(model, "Arm")));
      const Matrix4d keyed = reference::TrsMatrix({k.move[0], k.move[1], k.move[2]},
                                                  {k.turn[0], k.turn[1], k.turn[2], k.turn[3]},
                                                  {k.size[0], k.size[1], k.size[2]});
      const Matrix4d host = FilesWorldInGltfAxes(
          refmath::Product(refmath::Product(c.ownerLocal, keyed), arm->Transform()));
      for (const Vec3f corner : {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 1, 0}}) {
        const Vec3f got =
            refmath::TransformPoint(gltf, refmath::TransformPoint(FilesToGltfAxes(), corner));
        const Vec3f wanted = refmath::TransformPoint(host, corner);
        EXPECT_NEAR(got.x, wanted.x, 1e-5);
        EXPECT_NEAR(got.y, wanted.y, 1e-5);
        EXPECT_NEAR(got.z, wanted.z, 1e-5);
      }
    }
  }
}

// The earlier layout stays whole: the axis object's node above the keyed
// light, and the light's pointing node beneath its own.
TEST(GltfAnimation, ZUpRootKeepsAxisObjectsAndPointingNodes) {
  KeyedScene s(25);
  RefObject* axis = s.Group("Axis.Lamp", nullptr, Placement(1, 0, {0, 0, 2}));
  s.Key(axis, kSubTrackPosition, 0, {0, 0, 2});
  s.Key(axis, kSubTrackPosition, 25, {4, 0, 2});
  auto* lamp = static_cast<RefObject*>(s.scene.CreateLight());
  lamp->SetName("Lamp");
  *lamp->LightFields() = {kLightLocal, {1, 1, 1}, 1, 0, 0, 0, 0, {0, 0, 1}};
  lamp->SetParent(axis);
  lamp->SetTransform(axis->Transform());
  GltfOptions options;
  options.zUpRoot = true;
  options.name = "Root";
  const tinygltf::Model model = WriteAndRead(s.scene, options);
  std::multiset<std::string> names;
  for (const tinygltf::Node& node : model.nodes) names.insert(node.name);
  EXPECT_EQ(names, (std::multiset<std::string>{"Root", "Axis.Lamp", "Lamp", "Lamp"}));
  keyed_motion::ExpectFramesFollowTheKeys(s.scene, model);
}

TEST(GltfAnimation, NoKeysNoAnimation) {
  RefScene scene;
  AddGroup(scene, "Still");
  scene.GetAnimation(1);
  EXPECT_TRUE(WriteAndRead(scene).animations.empty());
}

}  // namespace
