/*
 * Builds small scenes whose groups carry position, rotation and scale keys, has them written as
 * glTF, and checks the animation read back. Keys enter a scene through AddKey, the written model
 * comes back through tinygltf, and ChannelOf pulls out one node's samples for comparison. Vector
 * channels are checked against tangents worked out by hand. Rotation channels are replayed as a
 * glTF reader would replay them and compared with RotationSpline, which is fed the same keys. The
 * remaining tests cover shared accessors, keys that are left out, and scenes without keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "gltf/tcb_spline.h"
#include "tests/gltf/gltf_test_support.h"

namespace {

// The values lie flat, in the order of the times. A LINEAR vector channel has three floats per
// time and a rotation four; a CUBICSPLINE vector channel has nine, being in-tangent, value and
// out-tangent.
struct Channel {
  std::string interpolation;
  std::vector<float> times, values;
};

// Takes the first channel that matches both node and path. The count check doesn't stop the test,
// but at(0) throws if the model has no animation. If no channel matches, a failure is recorded and
// an empty Channel returned.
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

// The sub-track decides how value is read: a rotation needs four components, x, y, z, w, and the
// others need three. Nothing is normalised here, so a test can hand over a rotation of any length.
// tcb is tension, continuity, bias, in that order.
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

// The keys run 0, 1, 3 at one-second steps, so the middle key has a slope of 1 before it and 2
// after. With all three settings at zero both tangents are the mean, 1.5. Tension 1 flattens them
// to 0, bias 1 takes the slope before and bias -1 the slope after. Continuity 1 gives 2 in and 1
// out, and -1 swaps them.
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
    // Stops the test on a wrong size, since the lines below index into the values. With nine
    // floats per key, the middle key starts at 9: in-tangent x at 9, value x at 12, out-tangent x
    // at 15. The last key's value x is at 18 + 3 = 21.
    ASSERT_EQ(channel.values.size(), 27u);  // in-tangent, value, out-tangent per key
    EXPECT_EQ(channel.values[12], 1);       // the middle key's value
    EXPECT_FLOAT_EQ(channel.values[9], c.in);
    EXPECT_FLOAT_EQ(channel.values[15], c.out);
    EXPECT_EQ(channel.values[21], 3);
  }
}

// Each component is a straight line in time, with slopes 2, 0 and -1 per second, sampled at gaps
// of 0.5, 1.5 and 0.25 seconds. Tangents that ignored the uneven gaps would miss those slopes at
// the inner keys.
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
    // Both tangents of every key are checked, including the first key's in-tangent and the last
    // key's out-tangent, which have no neighbour on their outer side.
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
Quaternion ReadRotationAt(const Channel& channel, float time) {
  // The first sample later than time, or the last sample if none is. A time before the first
  // sample makes both indices 0, so the span is 0 and the first rotation is returned. The channel
  // must hold at least one sample.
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
  double cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // A quaternion and its negative are the same turn; flipping one side when the cosine is negative
  // picks the shorter arc.
  if (cosine < 0) {
    for (double& component : b) component = -component;
    cosine = -cosine;
  }
  const double angle = std::acos(std::min(1.0, cosine));
  // Nearly equal samples would divide by a sine close to zero below.
  if (angle < 1e-9) return a;
  const double wa = std::sin((1 - share) * angle) / std::sin(angle);
  const double wb = std::sin(share * angle) / std::sin(angle);
  return {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2],
          wa * a[3] + wb * b[3]};
}

// The angle of the turn from one rotation to the other, from the chord
// between them (2 sin(angle / 4)), which stays precise for small turns.
double TurnBetween(const Quaternion& a, const Quaternion& b) {
  // Compares with whichever of b and -b is nearer, since both mean the same rotation. For a
  // quarter turn the chord is 2 sin(22.5°), about 0.765, and four times the arcsine of half of it
  // gives back 90°.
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

// Writes the keys on one group and checks the channel read back: every
// key's time is a sample holding its rotation, samples are unit length in
// time order, no more of them than the bound per key, and a reader
// following them stays within 1e-3 radians of the keys' spline at a
// thousand times between every two keys. Returns the channel.
Channel ExpectRotationFollowsTheSpline(const std::vector<RotationKey>& keys) {
  RefScene scene;
  RefObject* axis = AddGroup(scene, "Axis");
  std::vector<TcbKey> spline;
  for (const RotationKey& key : keys) {
    // The same key goes to the scene as given and to the reference spline at unit length, so the
    // writer must cope with the length itself.
    AddKey(scene, axis, kSubTrackRotation, key.time,
           {key.value[0], key.value[1], key.value[2], key.value[3]}, key.tcb);
    spline.push_back(
        {key.time, key.tcb[0], key.tcb[1], key.tcb[2], NormalisedRotation(key.value.data())});
  }
  const tinygltf::Model model = WriteAndRead(scene);
  const Channel channel = ChannelOf(model, NodeNamed(model, "Axis"), "rotation");
  EXPECT_EQ(channel.interpolation, "LINEAR");
  EXPECT_LE(channel.times.size(), 128 * keys.size());
  for (size_t i = 0; i < channel.times.size(); ++i) {
    const float* q = &channel.values[4 * i];
    EXPECT_NEAR(std::hypot(std::hypot(q[0], q[1]), std::hypot(q[2], q[3])), 1, 1e-6);
    if (i > 0) {
      EXPECT_GT(channel.times[i], channel.times[i - 1]);
    }
  }
  for (const TcbKey& key : spline) {
    const auto at =
        std::find(channel.times.begin(), channel.times.end(), static_cast<float>(key.time));
    // Without a matching sample there is nothing to point q at, so the key is reported and
    // skipped.
    if (at == channel.times.end()) {
      ADD_FAILURE() << "no sample at key time " << key.time;
      continue;
    }
    const float* q = &channel.values[4 * (at - channel.times.begin())];
    EXPECT_LT(TurnBetween({q[0], q[1], q[2], q[3]}, key.value), 1e-6) << "key at " << key.time;
  }
  const RotationSpline curve(spline);
  double farthest = 0;
  for (size_t s = 0; s + 1 < spline.size(); ++s) {
    for (int step = 1; step < 1000; ++step) {
      const double u = step / 1000.0;
      const auto time =
          static_cast<float>(spline[s].time + (spline[s + 1].time - spline[s].time) * u);
      // Rounding the time to float moves it slightly off u, so the fraction is worked out again
      // from the rounded time. Otherwise that rounding would count as an error of the channel.
      const double exactU = (time - spline[s].time) / (spline[s + 1].time - spline[s].time);
      farthest =
          std::max(farthest, TurnBetween(ReadRotationAt(channel, time), curve.At(s, exactU)));
    }
  }
  EXPECT_LT(farthest, 1e-3);
  return channel;
}

// Two keys with no tension, continuity or bias turn at a steady rate through 90° about z. Linear
// interpolation already follows that, so no samples are expected between the keys.
TEST(GltfAnimation, AnEvenTurnIsItsTwoKeys) {
  const float s = std::sqrt(0.5f);
  const Channel channel = ExpectRotationFollowsTheSpline(
      {{0, {0, 0, 0, 1}, {0, 0, 0}}, {2.4f, {0, 0, s, s}, {0, 0, 0}}});
  EXPECT_EQ(channel.times, (std::vector<float>{0, 2.4f}));
}

TEST(GltfAnimation, RotationSamplesFollowTheSplineWhereverTheKeysAre) {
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

// The same six rotations, alternating half and quarter turns about x, are spread over gaps from a
// thirtieth of a second to 10,000 seconds. The curve's shape is unchanged, so the sample count
// must be too.
TEST(GltfAnimation, RotationSamplesDoNotGrowWithTheTimeBetweenKeys) {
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

TEST(GltfAnimation, EqualDataIsWrittenOnceAndTheAnimationTakesOneView) {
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
  const tinygltf::Model model = WriteAndRead(scene);
  const tinygltf::Animation& animation = model.animations.at(0);
  // Three channels each for A, B and C, and one for D.
  ASSERT_EQ(animation.channels.size(), 10u);
  std::set<int> accessors, views;
  for (const tinygltf::AnimationSampler& sampler : animation.samplers) {
    for (const int accessor : {sampler.input, sampler.output}) {
      accessors.insert(accessor);
      views.insert(model.accessors.at(accessor).bufferView);
    }
  }
  // Times {0, 1} and {0}; the moves of A to C, and D's; the scale; the rotation.
  EXPECT_EQ(accessors.size(), 6u);
  EXPECT_EQ(views.size(), 1u);
  // The second key starts at 9 and its value at 12, so 13 is y. D must keep its own 2 while B,
  // sharing its output with A and C, still reads 1.
  EXPECT_EQ(ChannelOf(model, NodeNamed(model, "D"), "translation").values[13],
            2);  // the second key's y
  EXPECT_EQ(ChannelOf(model, NodeNamed(model, "B"), "translation").values[13], 1);
}

// Of the three position keys only the last survives, and of the two scale keys only the one at
// time 1. Each channel is left with a single key, so the position comes out LINEAR with three
// floats and no tangents.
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
  // Asks for the animation but adds no key, so an animation without keys must not reach the glTF.
  scene.GetAnimation(1);
  EXPECT_TRUE(WriteAndRead(scene).animations.empty());
}

}  // namespace
