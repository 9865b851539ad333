// Where a glTF file's nodes are at every frame, worked out here on its own
// from the file (glTF's interpolation written out once more), to hold a
// conversion's result against its input.
#pragma once

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"

using Point = std::array<double, 3>;

// Samples a glTF model's animations at 30 frames a second and gives each named node's path through
// world space. ChannelAt interpolates one sampler, LocalAt puts the sampled channels over a node's
// rest values, and NodeOrigins multiplies these matrices up the parents for every frame.
// ExpectNodesMoveAlike then looks for each expected path among the other model's paths of that
// name. Both sides must be sampled with the same frame count, usually LastFrame of one model,
// because paths of different length never match.
inline tinygltf::Model ReadGltfFile(const std::string& path) {
  GltfFile file;
  file.bytes = ReadBytes(path);
  return ReadBack(file, file.bytes.substr(0, 4) == "glTF");
}

// One channel's value at time t, as glTF interpolates it.
inline std::array<double, 4> ChannelAt(const tinygltf::Model& model,
                                       const tinygltf::AnimationSampler& sampler, int components,
                                       double t) {
  const SampledChannel samples = SamplesOf(model, sampler);
  const std::vector<float>& times = samples.times;
  const std::vector<float>& values = samples.values;
  // A cubic sampler stores three elements per key: in-tangent, value, out-tangent. The value of
  // key k is thus element 3k + 1; for key 1 with 3 components it starts at float (3 + 1) * 3 = 12.
  const bool cubic = sampler.interpolation == "CUBICSPLINE";
  const auto v = [&](size_t k, int c) {
    return double(values[((cubic ? 3 * k + 1 : k)) * components + c]);
  };
  std::array<double, 4> out = {0, 0, 0, 1};
  // k ends at the last key whose time is not after t: with keys at 0, 1 and 2, t = 1 gives k = 1.
  // The sampler must have at least one key, as times[0] is read below.
  size_t k = 0;
  while (k + 1 < times.size() && times[k + 1] <= t) ++k;
  // Outside the keys the first or last value holds. The test for the last key also keeps the code
  // below from reading a key k + 1 that does not exist.
  if (t <= times[0] || k + 1 == times.size() || sampler.interpolation == "STEP") {
    for (int c = 0; c < components; ++c) out[c] = v(k, c);
    return out;
  }
  // Tangents are per second, so the cubic form multiplies them by span. With keys at 1 and 3, t =
  // 1.5 gives span 2 and s 0.25.
  const double span = double(times[k + 1]) - times[k], s = (t - times[k]) / span;
  if (cubic) {
    for (int c = 0; c < components; ++c) {
      out[c] = (2 * s * s * s - 3 * s * s + 1) * v(k, c) +
               (s * s * s - 2 * s * s + s) * span * values[(3 * k + 2) * components + c] +
               (-2 * s * s * s + 3 * s * s) * v(k + 1, c) +
               (s * s * s - s * s) * span * values[3 * (k + 1) * components + c];
    }
  } else if (components == 4) {
    double dot = 0;
    for (int c = 0; c < 4; ++c) dot += v(k, c) * v(k + 1, c);
    // q and -q are the same rotation, so a negative dot product flips the second key to take the
    // shorter arc. The min keeps a dot product rounded above 1 from making acos return NaN.
    const double sign = dot < 0 ? -1 : 1, angle = std::acos(std::min(1.0, std::abs(dot)));
    for (int c = 0; c < 4; ++c) {
      out[c] =
          angle < 1e-6
              ? v(k, c) + (sign * v(k + 1, c) - v(k, c)) * s
              : (std::sin((1 - s) * angle) * v(k, c) + sign * std::sin(s * angle) * v(k + 1, c)) /
                    std::sin(angle);
    }
  } else {
    for (int c = 0; c < components; ++c) out[c] = v(k, c) + (v(k + 1, c) - v(k, c)) * s;
  }
  // The cubic and straight blends of unit quaternions are not of unit length themselves, and a
  // rotation has to be.
  if (components == 4) {
    const double l =
        std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    for (double& c : out) c /= l;
  }
  return out;
}

// Row-vector matrix of a node at time t of the animations merged (where
// two drive one path, the earlier one).
inline Matrix4d LocalAt(const tinygltf::Model& model, int node, double t) {
  const tinygltf::Node& n = model.nodes[node];
  // glTF's column-major matrix for column vectors has its numbers in the same order as a row-major
  // one for row vectors, so they are copied without transposing. Channels are not looked at for
  // such a node.
  if (n.matrix.size() == 16) {
    Matrix4d m;
    std::copy(n.matrix.begin(), n.matrix.end(), m.m);
    return m;
  }
  // A property the file leaves out is an empty vector here, so its copy does nothing and the
  // default in Trs stands.
  Trs trs;
  std::copy(n.translation.begin(), n.translation.end(), trs.translation.begin());
  std::copy(n.rotation.begin(), n.rotation.end(), trs.rotation.begin());
  std::copy(n.scale.begin(), n.scale.end(), trs.scale.begin());
  std::set<std::string> driven;
  for (const tinygltf::Animation& animation : model.animations) {
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      // The node is tested first, so only this node's paths enter the set; a second channel for
      // the same path fails to insert and is skipped.
      if (channel.target_node != node || !driven.insert(channel.target_path).second) continue;
      const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
      if (channel.target_path == "translation") {
        const auto v = ChannelAt(model, sampler, 3, t);
        trs.translation = {v[0], v[1], v[2]};
      } else if (channel.target_path == "rotation") {
        trs.rotation = ChannelAt(model, sampler, 4, t);
      } else if (channel.target_path == "scale") {
        const auto v = ChannelAt(model, sampler, 3, t);
        trs.scale = {v[0], v[1], v[2]};
      }
    }
  }
  return reference::TrsMatrix(trs.translation, trs.rotation, trs.scale);
}

// The last frame (at 30 per second) of the animations; 0 without one.
inline int LastFrame(const tinygltf::Model& model) {
  double end = 0;
  for (const tinygltf::Animation& animation : model.animations) {
    for (const tinygltf::AnimationSampler& sampler : animation.samplers) {
      // An input accessor without a max makes at(0) throw; glTF requires one for animation times.
      end = std::max(end, double(model.accessors[sampler.input].maxValues.at(0)));
    }
  }
  // The small subtraction absorbs float rounding: 0.1 stored as a float times 30 is slightly over
  // 3 and would otherwise become frame 4. An end at 0.51 s gives 15.3 and so frame 16.
  return static_cast<int>(std::ceil(end * 30 - 1e-6));
}

// Every node's world origin (glTF's Y-up space) at each frame, by name;
// lights and cameras (their nodes, and the writer's node of the same name
// above one) left out.
using OriginTracks = std::map<std::string, std::vector<std::vector<Point>>>;
inline OriginTracks NodeOrigins(const tinygltf::Model& model, int frames) {
  OriginTracks tracks;
  std::vector<int> parent(model.nodes.size(), -1);
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    for (int c : model.nodes[n].children) parent[c] = static_cast<int>(n);
  }
  const auto carries = [&](const tinygltf::Node& node) {
    return node.camera >= 0 || node.extensions.count("KHR_lights_punctual") != 0;
  };
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    const tinygltf::Node& node = model.nodes[n];
    // A node above a light or camera counts as the writer's own only if it shares that child's
    // name.
    const bool pointsOne = std::any_of(node.children.begin(), node.children.end(), [&](int c) {
      return carries(model.nodes[c]) && model.nodes[c].name == node.name;
    });
    if (carries(node) || pointsOne) continue;
    std::vector<Point> origins;
    for (int f = 0; f <= frames; ++f) {
      Matrix4d world = refmath::Identity();
      // With row vectors the child's matrix stands on the left, so each ancestor is multiplied on
      // the right. The walk ends at parent -1 and relies on the nodes having no cycle.
      for (int at = static_cast<int>(n); at >= 0; at = parent[at]) {
        world = refmath::Product(world, LocalAt(model, at, f / 30.0));
      }
      // The translation is the last row of a row-vector matrix.
      origins.push_back({world.at(3, 0), world.at(3, 1), world.at(3, 2)});
    }
    // Nodes that share a name each add a path rather than replacing the earlier one.
    tracks[node.name].push_back(origins);
  }
  return tracks;
}

inline bool SameTrack(const std::vector<Point>& a, const std::vector<Point>& b, double tolerance) {
  if (a.size() != b.size()) return false;
  for (size_t f = 0; f < a.size(); ++f) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(a[f][c] - b[f][c]) > tolerance) return false;
    }
  }
  return true;
}

// Every node of expected has a node of the same name in actual that moves
// the same way at every frame.
inline void ExpectNodesMoveAlike(const OriginTracks& expected, const OriginTracks& actual,
                                 double tolerance = 1e-3) {
  // The check goes one way: nodes found only in actual pass, and two expected paths may match the
  // same actual one.
  for (const auto& [name, tracks] : expected) {
    const auto found = actual.find(name);
    ASSERT_NE(found, actual.end()) << "no node " << name;
    for (const std::vector<Point>& track : tracks) {
      const bool matched =
          std::any_of(found->second.begin(), found->second.end(),
                      [&](const auto& other) { return SameTrack(track, other, tolerance); });
      EXPECT_TRUE(matched) << name << " moves otherwise";
    }
  }
}
