/*
 * Turns the position, scale and rotation keys of each object into glTF channels. AddAnimation
 * takes one sub-track at a time: UsableKeys filters it, then the vector or the rotation path
 * builds times and values, and ChannelWriter stores these in the model's buffer and links sampler,
 * channel and node. Counts of dropped keys add up over all objects in one LeftOut and become notes
 * at the end.
 */
#include "gltf/animation.h"

#include <cmath>

#include "gltf/affine.h"
#include "gltf/tcb_spline.h"
#include "refhost/ref_scene.h"

namespace {

// A long pause between two rotation keys is sampled this often at most,
// so that a key at a far frame costs no more than this.
constexpr size_t kMostSamplesPerSegment = 10000;

struct LeftOut {
  int64_t early = 0, repeated = 0, unreadable = 0;
};

// Only the components that are used get checked: four for a rotation, three for a position or
// scale, so a bad fourth value does not cost a position key.
bool IsFiniteKey(const RefKey& key, int components) {
  for (int c = 0; c < components; ++c) {
    if (!std::isfinite(key.value()[c])) return false;
  }
  return std::isfinite(key.time()) && std::isfinite(key.tension()) &&
         std::isfinite(key.continuity()) && std::isfinite(key.bias());
}

// The usable keys of a sub-track, in time order, each time once.
std::vector<TcbKey> UsableKeys(const RefObjectTracks& tracks, int subTrack, LeftOut* leftOut) {
  // Finite values are checked first, so the time comparisons below never see a NaN and a key is
  // counted under one fault only. Repeats are found by looking at the last kept key alone, which
  // relies on the track holding its keys in time order.
  const int components = subTrack == kSubTrackRotation ? 4 : 3;
  std::vector<TcbKey> keys;
  for (int i = 0; i < tracks.KeyCount(subTrack); ++i) {
    const RefKey& key = *tracks.Key(subTrack, i);
    if (!IsFiniteKey(key, components)) {
      ++leftOut->unreadable;
      continue;
    }
    if (key.time() < 0) {
      ++leftOut->early;
      continue;
    }
    TcbKey made = {key.time(), key.tension(), key.continuity(), key.bias(), {0, 0, 0, 0}};
    if (subTrack == kSubTrackRotation) {
      made.value = NormalisedRotation(key.value());
    } else {
      for (int c = 0; c < 3; ++c) made.value[c] = key.value()[c];
    }
    // The host keeps a key added at a time already keyed after that key:
    // the last one stands.
    if (!keys.empty() && static_cast<float>(keys.back().time) == key.time()) {
      ++leftOut->repeated;
      // Keys at 0, 10 and 10 leave two keys: the second key at 10 replaces the first, which is the
      // one counted as repeated.
      keys.back() = made;
    } else {
      keys.push_back(made);
    }
  }
  return keys;
}

class ChannelWriter {
 public:
  ChannelWriter(tinygltf::Animation& animation, ModelBuffer& buffer)
      : animation_(animation), buffer_(buffer) {}

  void Add(int node, const char* path, const std::vector<float>& times,
           const std::vector<float>& values, int type, const char* interpolation) {
    tinygltf::AnimationSampler sampler;
    sampler.input = buffer_.AddFloats(times.data(), times.size(), TINYGLTF_TYPE_SCALAR, 0, true);
    const size_t components = type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
    // The count is in elements, not floats. A cubic spline of two keys has 2 x 3 x 3 = 18 floats,
    // which is 6 elements for 2 times, as glTF expects for that interpolation.
    sampler.output = buffer_.AddFloats(values.data(), values.size() / components, type, 0, false);
    sampler.interpolation = interpolation;
    animation_.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    // The sampler has to be appended first, because the channel refers to it by its index.
    channel.sampler = static_cast<int>(animation_.samplers.size() - 1);
    channel.target_node = node;
    channel.target_path = path;
    animation_.channels.push_back(channel);
  }

 private:
  tinygltf::Animation& animation_;
  ModelBuffer& buffer_;
};

void AppendVector(const std::array<double, 3>& v, std::vector<float>* values) {
  for (double component : v) values->push_back(static_cast<float>(component));
}

// One key is held; two or more follow their spline exactly.
void AddVectorChannel(const std::vector<TcbKey>& keys, int node, const char* path,
                      ChannelWriter& writer) {
  std::vector<float> times, values;
  for (const TcbKey& key : keys) times.push_back(static_cast<float>(key.time));
  // glTF requires at least two keys for a cubic spline, so a single key is written as linear,
  // which holds its value.
  if (keys.size() == 1) {
    AppendVector({keys[0].value[0], keys[0].value[1], keys[0].value[2]}, &values);
    writer.Add(node, path, times, values, TINYGLTF_TYPE_VEC3, "LINEAR");
    return;
  }
  const KeyTangents tangents = VectorTangents(keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    // glTF fixes this order for each key: in-tangent, value, out-tangent.
    AppendVector(tangents.in[i], &values);
    AppendVector({keys[i].value[0], keys[i].value[1], keys[i].value[2]}, &values);
    AppendVector(tangents.out[i], &values);
  }
  writer.Add(node, path, times, values, TINYGLTF_TYPE_VEC3, "CUBICSPLINE");
}

// The times strictly between two keys at which the rotation is sampled:
// every frame, or evenly spaced times when a long pause would need more.
std::vector<double> SampleTimes(double start, double end, float frameRate) {
  std::vector<double> times;
  // From 0 to 1 second at 30 frames a second the first frame is 1 and the count 30 - 1 = 29, which
  // gives 1/30 to 29/30. A key that lies on a frame is left out at either end, because the caller
  // writes the keys itself.
  const double firstFrame = std::floor(start * frameRate) + 1;
  const double frames = std::ceil(end * frameRate) - firstFrame;
  // A pause of 1000 seconds at 30 frames a second has 29999 frames between its keys; it gets 9999
  // times 0.1 seconds apart instead.
  if (frames > static_cast<double>(kMostSamplesPerSegment)) {
    for (size_t i = 1; i < kMostSamplesPerSegment; ++i) {
      times.push_back(start + (end - start) * static_cast<double>(i) / kMostSamplesPerSegment);
    }
    return times;
  }
  for (double frame = firstFrame; frame < firstFrame + frames; ++frame) {
    times.push_back(frame / frameRate);
  }
  return times;
}

void AddRotationChannel(std::vector<TcbKey> keys, float frameRate, int node,
                        ChannelWriter& writer) {
  // The keys are moved into the spline, so from here on they are read back from it. There must be
  // at least one, since the last key is written after the loop.
  const RotationSpline spline(std::move(keys));
  const std::vector<TcbKey>& k = spline.keys();
  std::vector<float> times, values;
  auto sample = [&](float time, const std::array<double, 4>& rotation) {
    times.push_back(time);
    // Narrowing to float and interpolating can leave the length slightly off 1, and glTF wants
    // unit quaternions, so every sample is normalised again.
    const float q[4] = {static_cast<float>(rotation[0]), static_cast<float>(rotation[1]),
                        static_cast<float>(rotation[2]), static_cast<float>(rotation[3])};
    for (double component : NormalisedRotation(q)) values.push_back(static_cast<float>(component));
  };
  // Each segment writes its first key and the samples after it; the last key follows the loop. A
  // single key skips the loop and gives one sample.
  for (size_t s = 0; s + 1 < k.size(); ++s) {
    const auto from = static_cast<float>(k[s].time), to = static_cast<float>(k[s + 1].time);
    sample(from, k[s].value);
    for (const double t : SampleTimes(k[s].time, k[s + 1].time, frameRate)) {
      // glTF needs strictly increasing times, and two different doubles can become the same float,
      // so the comparison is made after rounding.
      const auto at = static_cast<float>(t);
      // A frame that rounds onto a key is that key.
      if (at > times.back() && at < to) sample(at, spline.At(s, (t - from) / (to - from)));
    }
  }
  sample(static_cast<float>(k.back().time), k.back().value);
  writer.Add(node, "rotation", times, values, TINYGLTF_TYPE_VEC4, "LINEAR");
}

void Note(int64_t count, const char* what, std::vector<std::string>* notes) {
  if (count == 0) return;
  notes->push_back(std::to_string(count) + " animation key(s) " + what + " left out");
}

}  // namespace

void AddAnimation(RefScene& scene, const std::vector<RefObject*>& objects,
                  const std::unordered_map<const RefObject*, int>& nodeOf, const std::string& name,
                  tinygltf::Model& model, ModelBuffer& buffer, std::vector<std::string>* notes) {
  const RefAnimation* animation = scene.animation();
  if (animation == nullptr) return;
  tinygltf::Animation made;
  made.name = name;
  ChannelWriter writer(made, buffer);
  LeftOut leftOut;
  for (const RefObject* object : objects) {
    const RefObjectTracks* tracks = animation->FindTracks(object);
    if (tracks == nullptr) continue;
    // at() throws for an object without a node, so every object with tracks must be in nodeOf.
    const int node = nodeOf.at(object);
    std::vector<TcbKey> keys = UsableKeys(*tracks, kSubTrackPosition, &leftOut);
    if (!keys.empty()) AddVectorChannel(keys, node, "translation", writer);
    keys = UsableKeys(*tracks, kSubTrackScale, &leftOut);
    if (!keys.empty()) AddVectorChannel(keys, node, "scale", writer);
    keys = UsableKeys(*tracks, kSubTrackRotation, &leftOut);
    if (!keys.empty()) AddRotationChannel(std::move(keys), animation->frameRate(), node, writer);
  }
  Note(leftOut.early, "before time 0", notes);
  Note(leftOut.repeated, "at a time a later key repeats", notes);
  Note(leftOut.unreadable, "without finite values", notes);
  // glTF does not allow an animation without channels. The notes are added even when every key was
  // dropped.
  if (!made.channels.empty()) model.animations.push_back(std::move(made));
}
