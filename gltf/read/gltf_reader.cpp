#include "gltf/read/gltf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "gltf/common/affine.h"
#include "gltf/common/light_intensity.h"
#include "gltf/common/y_up.h"
#include "gltf/read/animation_reading.h"
#include "gltf/read/model_checks.h"
#include "gltf/read/model_loading.h"
#include "gltf/read/node_objects.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"

namespace {

// What a file may make, beyond what its size alone would allow: a small
// file may instance a mesh a few times or run a short animation, but
// never make more than a multiple of its bytes. The allowances keep a
// file of a few kilobytes to well under a second of work.
constexpr uint64_t kTrianglesBeyondSize = 1u << 16;
constexpr uint64_t kTrianglesPerByte = 4;
constexpr uint64_t kKeysBeyondSize = 1u << 16;

// Extensions the reader knows: a file that needs any other is refused,
// but for those that only refine a material (transmission, variants,
// volume, clearcoat and the like), without which the material is read
// unless strict says otherwise.
constexpr const char* kUnderstood[] = {"KHR_lights_punctual", "KHR_texture_transform",
                                       "KHR_mesh_quantization", "KHR_materials_unlit",
                                       "KHR_materials_pbrSpecularGlossiness"};
constexpr std::string_view kMaterialRefinements = "KHR_materials_";

bool NeedsUnknownExtension(const tinygltf::Model& model, bool strict, ReadNotes& notes,
                           std::string* error) {
  for (const std::string& needed : model.extensionsRequired) {
    if (std::find(std::begin(kUnderstood), std::end(kUnderstood), needed) !=
        std::end(kUnderstood)) {
      continue;
    }
    if (!strict && needed.starts_with(kMaterialRefinements)) {
      notes.Say(MaterialExtensionLeftOut(needed) + ": its materials are read without it");
      continue;
    }
    *error = "the file needs the extension " + needed + ", which this reader does not read";
    return true;
  }
  return false;
}

// The lights' photometric intensities as the host's: the writer's mapping
// undone, from how far the scene's models are from each.
void TakeLightIntensities(RefScene& scene) {
  const std::vector<RefObject*> objects = scene.ObjectsInTreeOrder();
  std::vector<RefObject*> lights;
  for (RefObject* object : objects) {
    if (object->Kind() == kKindLight) lights.push_back(object);
  }
  if (lights.empty()) return;
  LitModels models(lights);
  for (RefObject* object : objects) {
    RefMesh* mesh = object->mesh();
    if (mesh == nullptr || !IsFinite(object->Transform())) continue;
    for (int32_t v = 0; v < mesh->VertexCount(); ++v) {
      models.Add(refmath::TransformPoint(object->Transform(), mesh->Vertices()[v]));
    }
  }
  for (RefObject* light : lights) {
    HostLightFields& fields = *light->LightFields();
    const double intensity = HostIntensity(*light, fields.intensity, models);
    fields.intensity =
        static_cast<float>(std::min(intensity, double{std::numeric_limits<float>::max()}));
  }
}

// How far from a whole frame a time may lie and count as on it: glTF's
// times are floats, a few millionths of a frame from where they were made.
constexpr double kFrameSlack = 1e-3;

// The member of an animation's extras that gives its frame rate.
constexpr char kFrameRate[] = "frameRate";

// The scene's rate: the one asked for, else the first the animations read
// give in their extras, else the files' default.
double FrameRateOf(const tinygltf::Model& model, const std::vector<int>& animations, double asked) {
  if (IsFrameRate(asked)) return asked;
  for (const int animation : animations) {
    const tinygltf::Value& extras = model.animations[animation].extras;
    if (!extras.IsObject() || !extras.Has(kFrameRate)) continue;
    const tinygltf::Value& rate = extras.Get(kFrameRate);
    if (rate.IsNumber() && IsFrameRate(rate.GetNumberAsDouble())) return rate.GetNumberAsDouble();
  }
  return RefKeyframes::kFramesPerSecond;
}

class KeySampler {
 public:
  KeySampler(const NodeObjects& objects, const AnimationChannels& channels, double sceneRate,
             double fps, RefScene& scene)
      : objects_(objects), channels_(channels), sceneRate_(sceneRate), fps_(fps), scene_(scene) {}

  // Keys at every frame from the animation's start (its first frame at or
  // before it: the files, as glTF, hold the first value before the first
  // key) to its end, so that the motion at every frame is the file's;
  // false when that would need more keys than limit.
  bool Add(uint64_t limit, std::string* error) {
    if (objects_.moved().empty()) return true;
    const double fps = fps_;
    const double first = std::floor(channels_.startTime() * fps + kFrameSlack);
    const double last = std::ceil(channels_.endTime() * fps - kFrameSlack);
    uint64_t paths = 0;
    for (const MovedObject& moved : objects_.moved()) {
      for (bool path : channels_.PathsOf(moved.node)) paths += path ? 1 : 0;
    }
    if ((last - first + 1) * static_cast<double>(paths) > static_cast<double>(limit)) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", channels_.endTime());
      *error = std::string("the animation runs ") + seconds + " seconds on " +
               std::to_string(paths) +
               " channels: more keys at every frame than a file of this size may ask for";
      return false;
    }
    RefAnimation& animation = *static_cast<RefAnimation*>(scene_.GetAnimation(1));
    animation.SetFrameRate(static_cast<float>(sceneRate_));
    for (const MovedObject& moved : objects_.moved()) {
      const std::array<bool, 3> driven = channels_.PathsOf(moved.node);
      const Trs rest = objects_.RestOf(moved.node);
      const Trs turn = HostTrs(moved.above);
      std::array<std::vector<std::array<float, 4>>, 3> values;
      for (double frame = first; frame <= last; ++frame) {
        Trs trs = channels_.At(moved.node, rest, frame / fps);
        if (objects_.zUpNodes()) trs = ZUpOf(trs);
        if (moved.unpointing) trs = AfterExchange(*moved.unpointing, trs);
        const Vec3f t =
            refmath::TransformPoint(moved.above, {static_cast<float>(trs.translation[0]),
                                                  static_cast<float>(trs.translation[1]),
                                                  static_cast<float>(trs.translation[2])});
        const std::array<double, 4> q = RotationThen(trs.rotation, turn.rotation);
        values[0].push_back({t.x, t.y, t.z, 0});
        values[1].push_back({static_cast<float>(q[0]), static_cast<float>(q[1]),
                             static_cast<float>(q[2]), static_cast<float>(q[3])});
        values[2].push_back({static_cast<float>(trs.scale[0]), static_cast<float>(trs.scale[1]),
                             static_cast<float>(trs.scale[2]), 0});
      }
      HostObjectTracks& tracks = *animation.GetObjectTracks(moved.object);
      for (int path = 0; path < 3; ++path) {
        if (driven[path]) AddKeys(values[path], path, first, fps, tracks);
      }
    }
    return true;
  }

 private:
  // One key for a value that never changes, else one at every frame.
  static void AddKeys(const std::vector<std::array<float, 4>>& values, int path, double first,
                      double fps, HostObjectTracks& tracks) {
    const bool constant =
        std::all_of(values.begin(), values.end(),
                    [&](const std::array<float, 4>& v) { return v == values[0]; });
    const size_t count = constant ? 1 : values.size();
    for (size_t k = 0; k < count; ++k) {
      const auto time = static_cast<float>((first + static_cast<double>(k)) / fps);
      const std::array<float, 4>& v = values[k];
      if (path == 1) {
        tracks.AddRotationKey(time)->SetRotation({{v[0], v[1], v[2], v[3]}});
      } else {
        HostKey* key = path == 0 ? tracks.AddPositionKey(time) : tracks.AddScaleKey(time);
        key->SetVector(v.data());
      }
    }
  }

  const NodeObjects& objects_;
  const AnimationChannels& channels_;
  const double sceneRate_;
  const double fps_;  // the keys' rate
  RefScene& scene_;
};

}  // namespace

GltfReading ReadGltf(std::string_view bytes, const GltfReadOptions& options, RefScene& scene) {
  GltfReading reading;
  tinygltf::Model model;
  ModelFiles files;
  if (!LoadModel(bytes, options.folder, options.images, &model, &files, &reading.error) ||
      !CheckModel(model, bytes.size(), &reading.error)) {
    return reading;
  }
  ReadNotes notes;
  if (NeedsUnknownExtension(model, options.strict, notes, &reading.error)) return reading;
  for (const std::string& unread : files.unread) notes.Say(unread);
  std::vector<int> animations;
  if (options.animation &&
      !ChooseAnimations(model, options.animationName, &animations, &reading.error)) {
    return reading;
  }
  AnimationChannels channels;
  if (!channels.Read(model, animations, notes, &reading.error)) return reading;
  const uint64_t size = bytes.size();
  MaterialReader materials(model, files.imageOwners, size + files.bytesRead, scene,
                           options.imageStem, options.images, notes);
  NodeObjects objects(model, scene, materials, channels, notes,
                      kTrianglesBeyondSize + kTrianglesPerByte * size);
  if (!objects.Build(&reading.error)) return reading;
  TakeLightIntensities(scene);
  const double sceneRate = FrameRateOf(model, animations, options.framesPerSecond);
  const bool held = options.outputHoldsFrameRate && options.outputHoldsFrameRate(sceneRate);
  KeySampler keys(objects, channels, sceneRate, held ? sceneRate : RefKeyframes::kFramesPerSecond,
                  scene);
  if (!keys.Add(kKeysBeyondSize + size, &reading.error)) return reading;
  reading.read = true;
  reading.notes = notes.notes();
  reading.images = materials.images();
  return reading;
}
