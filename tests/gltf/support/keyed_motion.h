// The motion a scene's keys describe, against what clients read from the
// glTF written of it: each object's place in the world at every frame.
#pragma once

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gltf/common/affine.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/support/motion_reference.h"

namespace keyed_motion {

using Value = std::array<double, 4>;

// A sub-track's keys as the splines take them; rotations of unit length.
inline std::vector<reference::Key> KeysOf(const RefObjectTracks& tracks, int subTrack) {
  std::vector<reference::Key> keys;
  for (int k = 0; k < tracks.KeyCount(subTrack); ++k) {
    const RefKey& key = *tracks.Key(subTrack, k);
    reference::Key made = {key.time(), key.tension(), key.continuity(), key.bias(), {0, 0, 0, 0}};
    if (subTrack == kSubTrackRotation) {
      made.value = NormalisedRotation(key.value());
    } else {
      std::copy_n(key.value(), 3, made.value.begin());
    }
    keys.push_back(made);
  }
  return keys;
}

// The keys' spline at a time, held before the first key and after the
// last, as the tests' own reference works it out.
inline Value SplineAt(const std::vector<reference::Key>& keys, int subTrack, double time) {
  if (subTrack == kSubTrackRotation) return reference::RotationAt(keys, time);
  const reference::Vector v = reference::VectorAt(keys, time);
  return {v[0], v[1], v[2], 0};
}

struct LinearChannel {
  std::vector<float> times, values;
  size_t width;  // 3, or 4 for a rotation
};

// How a client reads a linear rotation channel between two samples.
enum class Reading {
  kComponents,  // each component interpolated, then normalised
  kShorterArc,  // glTF's spherical interpolation
};

// The rotation a share of the way along the shorter arc from a to b, as
// glTF readers interpolate linear rotation samples.
inline Value ShorterArc(const Value& a, Value b, double share) {
  double cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (cosine < 0) {
    for (double& component : b) component = -component;
    cosine = -cosine;
  }
  const double angle = std::acos(std::min(1.0, cosine));
  if (angle < 1e-9) return a;
  const double wa = std::sin((1 - share) * angle) / std::sin(angle);
  const double wb = std::sin(share * angle) / std::sin(angle);
  return {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2],
          wa * a[3] + wb * b[3]};
}

// A linear channel's value at a time, held outside its samples.
inline Value LinearAt(const LinearChannel& channel, double time, Reading reading) {
  const std::vector<float>& t = channel.times;
  auto sample = [&](size_t i) {
    Value v = {0, 0, 0, 0};
    for (size_t c = 0; c < channel.width; ++c) v[c] = channel.values[channel.width * i + c];
    return v;
  };
  if (time <= t.front()) return sample(0);
  if (time >= t.back()) return sample(t.size() - 1);
  const size_t next = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin());
  const double share = (time - t[next - 1]) / (t[next] - t[next - 1]);
  const Value a = sample(next - 1);
  const Value b = sample(next);
  Value v;
  if (channel.width == 4 && reading == Reading::kShorterArc) return ShorterArc(a, b, share);
  double length = 0;
  for (size_t c = 0; c < 4; ++c) {
    v[c] = a[c] + (b[c] - a[c]) * share;
    length += v[c] * v[c];
  }
  if (channel.width == 4) {
    for (double& component : v) component /= std::sqrt(length);
  }
  return v;
}

// A value of the files' axes as a glTF node of glTF's own axes holds it:
// (x, y, z) is glTF's (x, z, -y); a rotation turns about the axis so
// turned; scales go with their axes.
inline Value InGltfAxes(const Value& v, int subTrack) {
  if (subTrack == kSubTrackScale) return {v[0], v[2], v[1], 0};
  return {v[0], v[2], -v[1], subTrack == kSubTrackRotation ? v[3] : 0};
}

inline const char* PathOf(int subTrack) {
  return subTrack == kSubTrackPosition ? "translation"
         : subTrack == kSubTrackScale  ? "scale"
                                       : "rotation";
}

// A node's world place at a time in the files' axes, its keyed channels given
// by channelAt(node, sub-track, &value), which returns false for a channel
// it does not have.
template <typename ChannelAt>
std::array<double, 3> WorldPlaceAt(const tinygltf::Model& model, int node, ChannelAt channelAt) {
  Matrix4d world = refmath::Identity(), belowRoot = refmath::Identity();
  const int root = HasZUpRoot(model) ? model.scenes[0].nodes[0] : -1;
  for (int at = node; at >= 0; at = ParentOf(model, at)) {
    const tinygltf::Node& n = model.nodes[at];
    Trs trs;
    std::copy(n.translation.begin(), n.translation.end(), trs.translation.begin());
    std::copy(n.rotation.begin(), n.rotation.end(), trs.rotation.begin());
    std::copy(n.scale.begin(), n.scale.end(), trs.scale.begin());
    Value v;
    if (channelAt(at, kSubTrackPosition, &v)) std::copy_n(v.begin(), 3, trs.translation.begin());
    if (channelAt(at, kSubTrackRotation, &v)) trs.rotation = v;
    if (channelAt(at, kSubTrackScale, &v)) std::copy_n(v.begin(), 3, trs.scale.begin());
    world = refmath::Product(world, reference::TrsMatrix(trs.translation, trs.rotation, trs.scale));
    if (at != root) belowRoot = world;
  }
  const Matrix4d files = InFilesAxes(model, world, belowRoot);
  return {files.at(3, 0), files.at(3, 1), files.at(3, 2)};
}

inline bool HasNodeNamed(const tinygltf::Model& model, const std::string& name) {
  return std::any_of(model.nodes.begin(), model.nodes.end(),
                     [&](const tinygltf::Node& node) { return node.name == name; });
}

// The node an object's keys drive: its own, or, for an axis object folded
// into the object standing still beneath it (it has no node), that
// object's; -1 for such an object's own rest keys, which the axis object's
// replace.
inline int KeyedNodeOf(const SceneRoles& roles, const RefObject& object,
                       const tinygltf::Model& model) {
  if (HasNodeNamed(model, object.name())) {
    const HostObject* parent = object.Parent();
    const bool folded = parent != nullptr && roles.StillOwnerOf(parent) == &object &&
                        !HasNodeNamed(model, static_cast<const RefObject*>(parent)->name());
    return folded ? -1 : NodeNamed(model, object.name());
  }
  const RefObject* owner = roles.StillOwnerOf(&object);
  EXPECT_NE(owner, nullptr) << "no node " << object.name();
  return owner != nullptr ? NodeNamed(model, owner->name()) : -1;
}

// Checks the glTF written of the scene, in its default form: every channel
// of a keyed object is linear, with a sample at every key's time and
// otherwise only at whole frames of the scene's rate, no more than 128 a
// key, each rotation on the side of the one before; and at every frame,
// to two past the last key, the world place of every object, read both
// ways, lies within 1e-3 of the one its keys give.
inline void ExpectFramesFollowTheKeys(RefScene& scene, const tinygltf::Model& model) {
  const RefAnimation& animation = *scene.animation();
  const double rate = animation.frameRate();
  ASSERT_EQ(model.animations.size(), 1u);
  std::map<const RefObject*, int> nodeOf;
  std::map<std::pair<int, int>, std::vector<reference::Key>> keysOf;  // by node and sub-track
  std::map<std::pair<int, int>, LinearChannel> channelOf;
  double lastTime = 0;
  const SceneRoles roles(scene);
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (HasNodeNamed(model, object->name())) nodeOf[object] = NodeNamed(model, object->name());
    const int node = KeyedNodeOf(roles, *object, model);
    if (node < 0) continue;
    const RefObjectTracks* tracks = animation.FindTracks(object);
    for (int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      if (tracks == nullptr || tracks->KeyCount(subTrack) == 0) continue;
      SCOPED_TRACE(object->name() + " " + PathOf(subTrack));
      const std::vector<reference::Key> keys = KeysOf(*tracks, subTrack);
      lastTime = std::max(lastTime, keys.back().time);
      SampledChannel sampled = ChannelOf(model, node, PathOf(subTrack));
      EXPECT_EQ(sampled.interpolation, "LINEAR");
      LinearChannel channel = {std::move(sampled.times), std::move(sampled.values),
                               subTrack == kSubTrackRotation ? 4u : 3u};
      ASSERT_FALSE(channel.times.empty()) << "no channel";
      EXPECT_LE(channel.times.size(), 128 * (keys.size() - 1) + 1);
      for (size_t i = 0; i < channel.times.size(); ++i) {
        const float time = channel.times[i];
        const bool atKey = std::any_of(keys.begin(), keys.end(), [&](const reference::Key& key) {
          return static_cast<float>(key.time) == time;
        });
        EXPECT_TRUE(atKey || static_cast<float>(std::round(time * rate) / rate) == time)
            << "a sample at " << time << " s, at no key and no frame";
        if (channel.width == 4 && i > 0) {
          double dot = 0;
          for (size_t c = 0; c < 4; ++c) {
            dot += channel.values[4 * i + c] * channel.values[4 * i - 4 + c];
          }
          EXPECT_GE(dot, 0) << "sample " << i;
        }
      }
      for (const reference::Key& key : keys) {
        EXPECT_EQ(
            std::count(channel.times.begin(), channel.times.end(), static_cast<float>(key.time)), 1)
            << "the key at " << key.time;
      }
      keysOf[{node, subTrack}] = keys;
      channelOf[{node, subTrack}] = std::move(channel);
    }
  }
  const int lastFrame = static_cast<int>(std::ceil(lastTime * rate)) + 2;
  for (int frame = 0; frame <= lastFrame; ++frame) {
    const double time = frame / rate;
    auto keysGive = [&](int node, int subTrack, Value* value) {
      auto keys = keysOf.find({node, subTrack});
      if (keys == keysOf.end()) return false;
      *value = SplineAt(keys->second, subTrack, time);
      if (!HasZUpRoot(model)) *value = InGltfAxes(*value, subTrack);
      return true;
    };
    for (const auto& [object, node] : nodeOf) {
      const std::array<double, 3> wanted = WorldPlaceAt(model, node, keysGive);
      for (const Reading reading : {Reading::kComponents, Reading::kShorterArc}) {
        auto written = [&, reading = reading](int at, int subTrack, Value* value) {
          auto channel = channelOf.find({at, subTrack});
          if (channel == channelOf.end()) return false;
          *value = LinearAt(channel->second, time, reading);
          return true;
        };
        const std::array<double, 3> got = WorldPlaceAt(model, node, written);
        EXPECT_LT(std::hypot(got[0] - wanted[0], got[1] - wanted[1], got[2] - wanted[2]), 1e-3)
            << object->name() << " at frame " << frame
            << (reading == Reading::kShorterArc ? ", read by arcs" : ", read by components");
      }
    }
  }
}

}  // namespace keyed_motion
