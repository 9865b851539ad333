#include "gltf/write/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "gltf/common/affine.h"
#include "gltf/common/y_up.h"
#include "gltf/write/frame_samples.h"
#include "gltf/write/key_fold.h"
#include "gltf/write/motion_tolerance.h"
#include "gltf/write/tcb_spline.h"
#include "refhost/ref_scene.h"

namespace {

// The files' frame rate where the scene gives none that can be used.
constexpr double kDefaultFramesPerSecond = 30;
// The member of the animation's extras that gives the scene's frame rate,
// for a reader to make the keys' frames again.
constexpr char kFrameRate[] = "frameRate";

// In the cubic spline form, the sampled rotation strays from the keys'
// spline by at most this angle (radians) between samples...
constexpr double kMostTurnError = 5e-4;
// ...unless that would take more than 2^kDeepestSplit pieces between two
// keys, which bounds the samples of any key by a constant.
constexpr int kDeepestSplit = 7;

struct LeftOut {
  int64_t early = 0, repeated = 0, unreadable = 0;
  // Beyond float range, so clamped: tangents of the cubic spline form,
  // samples of the other.
  int64_t clampedTangents = 0, clampedSamples = 0;
};

bool IsFiniteKey(const RefKey& key, int components) {
  for (int c = 0; c < components; ++c) {
    if (!std::isfinite(key.value()[c])) return false;
  }
  return std::isfinite(key.time()) && std::isfinite(key.tension()) &&
         std::isfinite(key.continuity()) && std::isfinite(key.bias());
}

// A key's value in glTF's axes. The splines through the keys turn with
// them: vector ones are linear in their values, rotation ones are made of
// products, powers and arcs that a change of axes keeps.
std::array<double, 4> YUpValue(const std::array<double, 4>& value, int subTrack) {
  if (subTrack == kSubTrackRotation) return YUpRotationOf(value);
  const std::array<double, 3> v = {value[0], value[1], value[2]};
  const std::array<double, 3> turned = subTrack == kSubTrackScale ? YUpScaleOf(v) : YUpOf(v);
  return {turned[0], turned[1], turned[2], 0};
}

// The usable keys of a sub-track, in time order, each time once.
std::vector<TcbKey> UsableKeys(const RefObjectTracks& tracks, int subTrack, const KeyedNode& target,
                               bool yUp, LeftOut* leftOut) {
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
    if (target.fold) made.value = FoldedValue(*target.fold, made.value, subTrack);
    if (yUp) made.value = YUpValue(made.value, subTrack);
    // The host keeps a key added at a time already keyed after that key:
    // the last one stands.
    if (!keys.empty() && static_cast<float>(keys.back().time) == key.time()) {
      ++leftOut->repeated;
      keys.back() = made;
    } else {
      keys.push_back(made);
    }
  }
  return keys;
}

float ClampedToFloat(double value, int64_t* clamped) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::fabs(value) <= kLargest) return static_cast<float>(value);
  ++*clamped;
  return static_cast<float>(std::copysign(kLargest, value));
}

double FramesPerSecond(const RefAnimation& animation) {
  const double rate = animation.frameRate();
  return std::isfinite(rate) && rate > 0 ? rate : kDefaultFramesPerSecond;
}

// The largest size of the keys' scale components.
double LargestComponent(const std::vector<TcbKey>& keys) {
  double largest = 0;
  for (const TcbKey& key : keys) {
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(key.value[c]));
  }
  return largest;
}

// Writes samplers and channels, their data appended to the buffer: the
// samples of one channel are gathered in vectors that every channel
// reuses.
class ChannelWriter {
 public:
  ChannelWriter(tinygltf::Animation& animation, ModelBuffer& buffer, double framesPerSecond,
                LeftOut* leftOut)
      : animation_(animation), buffer_(buffer), rate_(framesPerSecond), leftOut_(*leftOut) {}

  // Linear samples at the keys and the frames between that keep within
  // tolerance of the keys' spline at every frame.
  void AddSampledVector(std::vector<TcbKey> keys, int node, const char* path, double tolerance) {
    Start();
    const FrameSamples samples =
        VectorFrameSamples(VectorSpline(std::move(keys)), rate_, tolerance);
    times_.assign(samples.times.begin(), samples.times.end());
    for (const std::array<double, 4>& value : samples.values) {
      AppendVector(value.data(), &leftOut_.clampedSamples);
    }
    Finish(node, path, TINYGLTF_TYPE_VEC3, "LINEAR");
  }

  void AddSampledRotation(std::vector<TcbKey> keys, int node, double tolerance) {
    Start();
    const FrameSamples samples =
        RotationFrameSamples(RotationSpline(std::move(keys)), rate_, tolerance);
    for (size_t i = 0; i < samples.times.size(); ++i) {
      AppendRotation(samples.times[i], samples.values[i]);
    }
    Finish(node, "rotation", TINYGLTF_TYPE_VEC4, "LINEAR");
  }

  // The cubic spline form: one key is held; two or more follow their
  // spline exactly.
  void AddVector(const std::vector<TcbKey>& keys, int node, const char* path) {
    Start();
    for (const TcbKey& key : keys) times_.push_back(static_cast<float>(key.time));
    if (keys.size() == 1) {
      AppendVector(keys[0].value.data(), &leftOut_.clampedTangents);
      Finish(node, path, TINYGLTF_TYPE_VEC3, "LINEAR");
      return;
    }
    const KeyTangents tangents = VectorTangents(keys);
    for (size_t i = 0; i < keys.size(); ++i) {
      AppendVector(tangents.in[i].data(), &leftOut_.clampedTangents);
      AppendVector(keys[i].value.data(), &leftOut_.clampedTangents);
      AppendVector(tangents.out[i].data(), &leftOut_.clampedTangents);
    }
    Finish(node, path, TINYGLTF_TYPE_VEC3, "CUBICSPLINE");
  }

  // The cubic spline form's rotation: each key's own time and as many
  // between as the curve needs for the arcs between neighbouring samples to
  // follow it.
  void AddRotation(std::vector<TcbKey> keys, int node) {
    Start();
    const RotationSpline spline(std::move(keys));
    const std::vector<TcbKey>& k = spline.keys();
    for (size_t s = 0; s + 1 < k.size(); ++s) {
      AppendRotation(static_cast<float>(k[s].time), k[s].value);
      const Segment segment = {spline, s, k[s].time, k[s + 1].time};
      SampleBetween(segment, {static_cast<float>(k[s].time), 0, k[s].value},
                    {static_cast<float>(k[s + 1].time), 1, k[s + 1].value}, 0);
    }
    AppendRotation(static_cast<float>(k.back().time), k.back().value);
    Finish(node, "rotation", TINYGLTF_TYPE_VEC4, "LINEAR");
  }

 private:
  struct Segment {
    const RotationSpline& spline;
    size_t index;
    double from, to;  // the keys' times
  };
  struct Sample {
    float time;
    double u;  // of the segment, at time
    std::array<double, 4> rotation;
  };

  void Start() {
    times_.clear();
    values_.clear();
  }

  void AppendVector(const double* v, int64_t* clamped) {
    for (int c = 0; c < 3; ++c) values_.push_back(ClampedToFloat(v[c], clamped));
  }

  void AppendRotation(float time, const std::array<double, 4>& rotation) {
    times_.push_back(time);
    const float q[4] = {static_cast<float>(rotation[0]), static_cast<float>(rotation[1]),
                        static_cast<float>(rotation[2]), static_cast<float>(rotation[3])};
    for (double component : NormalisedRotation(q)) values_.push_back(static_cast<float>(component));
  }

  // Splits the segment between two samples at its middle time while the
  // arc between them strays too far from the curve, appending what lies
  // strictly between them in time order.
  void SampleBetween(const Segment& segment, const Sample& a, const Sample& b, int depth) {
    if (depth >= kDeepestSplit || Strays(segment, a, b) <= kMostTurnError) return;
    const auto time = static_cast<float>((static_cast<double>(a.time) + b.time) / 2);
    // Float times this close cannot be told apart.
    if (!(time > a.time && time < b.time)) return;
    const double u = (time - segment.from) / (segment.to - segment.from);
    const Sample middle = {time, u, segment.spline.At(segment.index, u)};
    SampleBetween(segment, a, middle, depth + 1);
    AppendRotation(middle.time, middle.rotation);
    SampleBetween(segment, middle, b, depth + 1);
  }

  // The largest angle between the curve and the arc from a to b, at a
  // quarter, half and three quarters of the way; 0 where the curve gives no
  // finite rotation (keys of extreme tension), as splitting cannot help.
  static double Strays(const Segment& segment, const Sample& a, const Sample& b) {
    double largest = 0;
    for (const double share : {0.25, 0.5, 0.75}) {
      const std::array<double, 4> curve =
          segment.spline.At(segment.index, a.u + (b.u - a.u) * share);
      const double angle = AngleBetween(curve, ShorterArc(a.rotation, b.rotation, share));
      if (!std::isfinite(angle)) return 0;
      largest = std::max(largest, angle);
    }
    return largest;
  }

  void Finish(int node, const char* path, int type, const char* interpolation) {
    tinygltf::AnimationSampler sampler;
    sampler.input =
        buffer_.AddSharedFloats(times_.data(), times_.size(), TINYGLTF_TYPE_SCALAR, true);
    const size_t components = type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
    sampler.output =
        buffer_.AddSharedFloats(values_.data(), values_.size() / components, type, false);
    sampler.interpolation = interpolation;
    animation_.samplers.push_back(std::move(sampler));
    tinygltf::AnimationChannel channel;
    channel.sampler = static_cast<int>(animation_.samplers.size() - 1);
    channel.target_node = node;
    channel.target_path = path;
    animation_.channels.push_back(std::move(channel));
  }

  tinygltf::Animation& animation_;
  ModelBuffer& buffer_;
  const double rate_;
  LeftOut& leftOut_;
  std::vector<float> times_, values_;
};

void Note(int64_t count, const char* what, std::vector<std::string>* notes) {
  if (count == 0) return;
  notes->push_back(std::to_string(count) + " animation key(s) " + what + " left out");
}

void NoteClamped(int64_t count, const char* what, std::vector<std::string>* notes) {
  if (count == 0) return;
  notes->push_back(std::to_string(count) + " animation " + what +
                   " component(s) beyond float range clamped to its largest");
}

}  // namespace

void AddAnimation(RefScene& scene, const std::vector<RefObject*>& objects,
                  const std::unordered_map<const RefObject*, KeyedNode>& keyedNodes,
                  const std::string& name, AnimationForm form, tinygltf::Model& model,
                  ModelBuffer& buffer, std::vector<std::string>* notes) {
  const RefAnimation* animation = scene.animation();
  if (animation == nullptr) return;
  constexpr int kSubTracks[] = {kSubTrackPosition, kSubTrackScale, kSubTrackRotation};
  tinygltf::Animation made;
  made.name = name;
  // Sized once for the channels to come; accessors of equal data are
  // shared, so theirs is not.
  size_t keyedTracks = 0;
  for (const RefObject* object : objects) {
    const RefObjectTracks* tracks = animation->FindTracks(object);
    for (const int subTrack : kSubTracks) keyedTracks += tracks && tracks->KeyCount(subTrack) > 0;
  }
  made.samplers.reserve(keyedTracks);
  made.channels.reserve(keyedTracks);
  LeftOut leftOut;
  ChannelWriter writer(made, buffer, FramesPerSecond(*animation), &leftOut);
  // Made when the first track of two keys or more needs them.
  std::optional<MotionTolerances> tolerances;
  for (const RefObject* object : objects) {
    const RefObjectTracks* tracks = animation->FindTracks(object);
    if (tracks == nullptr) continue;
    const KeyedNode& target = keyedNodes.at(object);
    const int node = target.node;
    for (const int subTrack : kSubTracks) {
      std::vector<TcbKey> keys = UsableKeys(*tracks, subTrack, target, form.yUp, &leftOut);
      if (keys.empty()) continue;
      const char* path = subTrack == kSubTrackPosition ? "translation"
                         : subTrack == kSubTrackScale  ? "scale"
                                                       : "rotation";
      if (form.cubicSplines) {
        if (subTrack == kSubTrackRotation) {
          writer.AddRotation(std::move(keys), node);
        } else {
          writer.AddVector(keys, node, path);
        }
        continue;
      }
      ChannelTolerances within = {0, 0, 0};
      if (keys.size() > 1) {
        if (!tolerances) tolerances.emplace(*animation, objects);
        within = tolerances->Of(*object);
      }
      if (subTrack == kSubTrackRotation) {
        writer.AddSampledRotation(std::move(keys), node, within.turn);
      } else {
        const double tolerance = subTrack == kSubTrackPosition
                                     ? within.translation
                                     : within.scaleShare * LargestComponent(keys);
        writer.AddSampledVector(std::move(keys), node, path, tolerance);
      }
    }
  }
  Note(leftOut.early, "before time 0", notes);
  Note(leftOut.repeated, "at a time a later key repeats", notes);
  Note(leftOut.unreadable, "without finite values", notes);
  NoteClamped(leftOut.clampedTangents, "tangent", notes);
  NoteClamped(leftOut.clampedSamples, "sample", notes);
  if (made.channels.empty()) return;
  made.extras = tinygltf::Value(
      tinygltf::Value::Object{{kFrameRate, tinygltf::Value(FramesPerSecond(*animation))}});
  model.animations.push_back(std::move(made));
}
