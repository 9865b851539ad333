/*
 * Turns the chosen animations of a parsed glTF model into curves that can be sampled per node at
 * any time. ChooseAnimations gives the indices that Read takes; Read has ReadOne copy each
 * accepted channel into curves_ and note in drivenBy_ which curve fills which path, then fills
 * channels_ with pointers to those curves. PathsOf and At look only at channels_, so Read must
 * have succeeded before they are asked. At hands each driving curve to Evaluate, which finds the
 * keys around the time and interpolates.
 */
#include "gltf/read/animation_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "gltf/read/accessor_data.h"

namespace {

// The position here is the slot number used throughout: ReadOne expects four components in slot 1,
// and At assigns the curves by the same numbers, so the order cannot change alone.
constexpr const char* kPaths[3] = {"translation", "rotation", "scale"};
constexpr char kOtherProperties[] =
    "animation channels of other properties than a node's translation, rotation, scale and "
    "weights (KHR_animation_pointer) are left out";

// Scales a quaternion to unit length. The negated test also catches a NaN length, so that and a
// zero quaternion become the identity instead of being divided.
std::array<double, 4> Normalised(std::array<double, 4> q) {
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(length > 0)) return {0, 0, 0, 1};
  for (double& c : q) c /= length;
  return q;
}

std::array<double, 4> Slerp(std::array<double, 4> a, std::array<double, 4> b, double s) {
  double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // The shorter way round, as glTF's viewers turn.
  if (dot < 0) {
    // A quaternion and its negative are the same rotation, so flipping b changes the way taken but
    // not the end reached.
    for (double& c : b) c = -c;
    dot = -dot;
  }
  std::array<double, 4> q;
  // Nearly equal rotations are blended linearly, because sin(angle) nears 0 there and the weights
  // below divide by it. A dot of 0.9995 is an angle of about 1.8 degrees between the quaternions.
  if (dot > 0.9995) {
    for (int c = 0; c < 4; ++c) q[c] = a[c] + (b[c] - a[c]) * s;
    return Normalised(q);
  }
  const double angle = std::acos(std::min(dot, 1.0));
  // With the quaternions 90 degrees apart and s = 0.5, both weights are sin(45) / sin(90), about
  // 0.707.
  const double wa = std::sin((1 - s) * angle) / std::sin(angle);
  const double wb = std::sin(s * angle) / std::sin(angle);
  for (int c = 0; c < 4; ++c) q[c] = wa * a[c] + wb * b[c];
  return Normalised(q);
}

}  // namespace

bool ChooseAnimations(const tinygltf::Model& model, const std::string& wanted,
                      std::vector<int>* chosen, std::string* error) {
  const int count = static_cast<int>(model.animations.size());
  chosen->clear();
  if (wanted.empty()) {
    for (int a = 0; a < count; ++a) chosen->push_back(a);
    return true;
  }
  // Names are tried before numbers, so an animation called "2" is found by its name even when its
  // index is another. Of several with one name, the first is taken.
  for (int a = 0; a < count; ++a) {
    if (model.animations[a].name == wanted) {
      chosen->push_back(a);
      return true;
    }
  }
  int number = -1;
  const auto [end, failed] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
  // The whole text must be a number in range: "1x" stops before the end, "-1" is below 0, and a
  // number too large for int sets failed.
  if (failed == std::errc() && end == wanted.data() + wanted.size() && number >= 0 &&
      number < count) {
    chosen->push_back(number);
    return true;
  }
  *error = "the file has no animation '" + wanted + "' (it has " + std::to_string(count) +
           (count == 1 ? " animation)" : " animations)");
  return false;
}

bool AnimationChannels::Read(const tinygltf::Model& model, const std::vector<int>& animations,
                             ReadNotes& notes, std::string* error) {
  size_t channels = 0;
  for (int animation : animations) channels += model.animations[animation].channels.size();
  // The curves are pointed to once all are read.
  curves_.reserve(channels);
  for (int animation : animations) {
    if (!ReadOne(model, animation, notes, error)) return false;
  }
  for (const auto& [node, driven] : drivenBy_) {
    std::array<const Curve*, 3>& made = channels_[node];
    for (int p = 0; p < 3; ++p) {
      // A path still at -1 becomes a null pointer, which PathsOf and At take as not driven.
      made[p] = driven.curve[p] < 0 ? nullptr : &curves_[driven.curve[p]];
    }
  }
  return true;
}

bool AnimationChannels::ReadOne(const tinygltf::Model& model, int index, ReadNotes& notes,
                                std::string* error) {
  const tinygltf::Animation& animation = model.animations[index];
  const std::string name = "animation " + std::to_string(index);
  // The library keeps no channel without a node, which is how pointers
  // to other properties come: their samplers are left over.
  std::vector<bool> used(animation.samplers.size(), false);
  for (const tinygltf::AnimationChannel& channel : animation.channels) used[channel.sampler] = true;
  if (std::find(used.begin(), used.end(), false) != used.end()) notes.Say(kOtherProperties);
  for (const tinygltf::AnimationChannel& channel : animation.channels) {
    if (channel.target_path == "weights") {
      notes.Say("morph target weights are not animated");
      continue;
    }
    const auto path = std::find(std::begin(kPaths), std::end(kPaths), channel.target_path);
    if (channel.target_node < 0 || path == std::end(kPaths)) {
      notes.Say(kOtherProperties);
      continue;
    }
    const auto slot = static_cast<size_t>(path - kPaths);
    // Looked up with find, since operator[] would make an entry for a channel that may yet be
    // skipped, and Animates would then count its node as animated.
    const auto before = drivenBy_.find(channel.target_node);
    if (before != drivenBy_.end() && before->second.animation[slot] >= 0) {
      const int first = before->second.animation[slot];
      const std::string node = model.nodes[channel.target_node].name;
      const std::string what = channel.target_path + " of node " +
                               std::to_string(channel.target_node) +
                               (node.empty() ? "" : " (" + node + ")");
      notes.Say(first == index ? name + " drives the " + what + " twice; its first channel is read"
                               : "animations " + std::to_string(first) + " and " +
                                     std::to_string(index) + " both drive the " + what +
                                     "; animation " + std::to_string(first) + "'s is read");
      continue;
    }
    const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
    const int components = slot == 1 ? 4 : 3;
    // Evaluate steps through the flat values by this component count, so another type ends the
    // reading instead of skipping the channel.
    if (model.accessors[sampler.output].type !=
        (components == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3)) {
      *error = name + ": the values of its " + channel.target_path + " channel are of another type";
      return false;
    }
    Curve curve;
    curve.times = AccessorFloats(model, sampler.input);
    curve.values = AccessorFloats(model, sampler.output);
    curve.components = components;
    curve.interpolation = sampler.interpolation;
    for (size_t t = 0; t < curve.times.size(); ++t) {
      // The rise must be strict: times 0, 0.5, 0.5 are refused, because Evaluate divides by the
      // distance between neighbouring keys.
      if (!std::isfinite(curve.times[t]) || curve.times[t] < 0 ||
          (t > 0 && !(curve.times[t] > curve.times[t - 1]))) {
        *error = name + ": the times of a sampler do not rise from 0 or later";
        return false;
      }
    }
    if (!std::all_of(curve.values.begin(), curve.values.end(),
                     [](float v) { return std::isfinite(v); })) {
      *error = name + ": a sampler holds a value that is not a finite number";
      return false;
    }
    // A curve without keys is dropped before it claims its slot, so a later channel may still
    // drive the path, and Evaluate can count on at least one time.
    if (curve.times.empty()) continue;
    startTime_ = std::min(startTime_, static_cast<double>(curve.times.front()));
    endTime_ = std::max(endTime_, static_cast<double>(curve.times.back()));
    curves_.push_back(std::move(curve));
    Driven& driven = drivenBy_[channel.target_node];
    driven.curve[slot] = static_cast<int>(curves_.size() - 1);
    driven.animation[slot] = index;
  }
  return true;
}

std::array<bool, 3> AnimationChannels::PathsOf(int node) const {
  const auto found = channels_.find(node);
  if (found == channels_.end()) return {false, false, false};
  return {found->second[0] != nullptr, found->second[1] != nullptr, found->second[2] != nullptr};
}

std::array<double, 4> AnimationChannels::Evaluate(const Curve& curve, double time) const {
  const int n = curve.components;
  const bool cubic = curve.interpolation == "CUBICSPLINE";
  // The value (not a tangent) of key k, component c.
  const auto value = [&](size_t k, int c) -> double {
    // A CUBICSPLINE key holds in-tangent, value and out-tangent in turn. Component 1 of key 2 in a
    // three-component curve is at (3 * 2 + 1) * 3 + 1 = 22, against 2 * 3 + 1 = 7 otherwise.
    return curve.values[(cubic ? 3 * k + 1 : k) * n + c];
  };
  std::array<double, 4> out = {0, 0, 0, 1};
  const std::vector<float>& times = curve.times;
  const size_t last = times.size() - 1;
  size_t k = 0;
  double s = 0;
  // Before the first key and after the last, the curve holds that key's value: s stays 0, so key k
  // + 1 is not touched.
  if (time <= times[0]) {
    k = 0;
  } else if (time >= times[last]) {
    k = last;
  } else {
    // upper_bound finds the first key later than time, and the one before it starts the interval.
    // With times 0, 1, 3 and time 1.5 it gives index 2, so k = 1 and s = 0.5 / 2 = 0.25.
    k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    s = (time - times[k]) / (double(times[k + 1]) - times[k]);
  }
  if (s == 0 || curve.interpolation == "STEP") {
    for (int c = 0; c < n; ++c) out[c] = value(k, c);
    return n == 4 ? Normalised(out) : out;
  }
  // Any interpolation but STEP and CUBICSPLINE is taken as linear here.
  if (!cubic) {
    if (n == 4) {
      std::array<double, 4> a, b;
      for (int c = 0; c < 4; ++c) a[c] = value(k, c), b[c] = value(k + 1, c);
      return Slerp(a, b, s);
    }
    for (int c = 0; c < n; ++c) out[c] = value(k, c) + (value(k + 1, c) - value(k, c)) * s;
    return out;
  }
  // Tangents are per second, so the interval's length scales them to the 0 to 1 range of s.
  // Halfway, both values weigh 0.5 and the tangents 0.125 and -0.125 times span.
  const double span = double(times[k + 1]) - times[k];
  const double s2 = s * s, s3 = s2 * s;
  for (int c = 0; c < n; ++c) {
    const double outTangent = curve.values[(3 * k + 2) * n + c];
    const double inTangent = curve.values[(3 * (k + 1)) * n + c];
    out[c] = (2 * s3 - 3 * s2 + 1) * value(k, c) + (s3 - 2 * s2 + s) * span * outTangent +
             (-2 * s3 + 3 * s2) * value(k + 1, c) + (s3 - s2) * span * inTangent;
  }
  // Blending component by component does not keep a quaternion at unit length, so rotations are
  // normalised again.
  return n == 4 ? Normalised(out) : out;
}

Trs AnimationChannels::At(int node, const Trs& rest, double time) const {
  // Starting from rest leaves each path without a curve at the node's own value.
  Trs trs = rest;
  const auto found = channels_.find(node);
  if (found == channels_.end()) return trs;
  const std::array<const Curve*, 3>& curves = found->second;
  if (curves[0]) {
    const std::array<double, 4> t = Evaluate(*curves[0], time);
    trs.translation = {t[0], t[1], t[2]};
  }
  if (curves[1]) trs.rotation = Evaluate(*curves[1], time);
  if (curves[2]) {
    const std::array<double, 4> s = Evaluate(*curves[2], time);
    trs.scale = {s[0], s[1], s[2]};
  }
  return trs;
}
