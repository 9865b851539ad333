// What a file holds that its glTF must show, worked out from the file
// alone: the scene is imported through the plug-in as cobtool imports it,
// and each moving object's world position at every frame comes from its
// keys' splines, evaluated here exactly (not from anything a writer
// samples). Prints one JSON object:
//
//   {"file": ..., "frameRate": 30, "lastFrame": 90,
//    "objects": [{"name": "Arm", "role": "polyhedron", "hidden": false,
//                 "light": {"type": "spot", "intensity": 3}, "viewCamera": false,
//                 "world": [16 numbers]}, ...],
//    "motion": [{"name": "Arm", "axis": false, "positions": [[x, y, z], ...]}, ...]}
//
// "world" is the object's world transform in the files' Z-up axes (the
// host's row-vector matrix, row by row), which a client in Z-up axes shows
// as the object's own rotation, scale and place.
// Names are the glTF node names (UTF-8); positions are in glTF's Y-up world,
// one per frame from 0 to lastFrame at the file's frame rate. "motion" holds
// every object that keys move (its own or an ancestor's), but placeholders
// and hidden objects, and no object whose name another object shares.
//
// usage: gltf_blender_reference FILE   (cobtool's plug-in and stored settings)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "gltf/write/text.h"
#include "refhost/hidden_flags.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_animation.h"
#include "refhost/ref_object.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tests/support/motion_reference.h"
#include "common/json_writer.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/hosting/scene_view.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

bool Hidden(const RefObject& object, const SceneRoles& roles) {
  if (roles.Of(&object) == ObjectRole::kPlaceholder) return false;  // told apart
  return IsHidden(object);
}

using Vector = std::array<double, 3>;

// One sub-track as the spline sees it: keys in time order, a key at the
// time of the one before it standing in its place, as in the host.
std::vector<reference::Key> SplineKeys(const RefObjectTracks& tracks, int subTrack) {
  std::vector<reference::Key> keys;
  for (int i = 0; i < tracks.KeyCount(subTrack); ++i) {
    const RefKey& key = *tracks.Key(subTrack, i);
    reference::Key made = {key.time(), key.tension(), key.continuity(), key.bias(), {0, 0, 0, 0}};
    const int components = subTrack == kSubTrackRotation ? 4 : 3;
    double squares = 0;
    for (int c = 0; c < components; ++c) {
      made.value[c] = key.value()[c];
      squares += made.value[c] * made.value[c];
    }
    // A rotation key is a turn whatever its length.
    if (subTrack == kSubTrackRotation) {
      for (double& component : made.value) component /= std::sqrt(squares);
    }
    if (!keys.empty() && static_cast<float>(keys.back().time) == key.time()) {
      keys.back() = made;
    } else {
      keys.push_back(made);
    }
  }
  return keys;
}

// A vector sub-track: the Hermite curve through the keys with their
// Kochanek-Bartels tangents, from the tests' own reference.
class VectorTrack {
 public:
  explicit VectorTrack(std::vector<reference::Key> keys) : keys_(std::move(keys)) {}
  bool empty() const { return keys_.empty(); }
  Vector At(double t) const { return reference::VectorAt(keys_, t); }

 private:
  std::vector<reference::Key> keys_;
};

// A rotation sub-track: the keys' spline on the sphere, from the tests' own
// reference.
class RotationTrack {
 public:
  explicit RotationTrack(std::vector<reference::Key> keys) : keys_(std::move(keys)) {}
  bool empty() const { return keys_.empty(); }
  std::array<double, 4> At(double t) const { return reference::RotationAt(keys_, t); }

 private:
  std::vector<reference::Key> keys_;
};

// An object's transform relative to its parent at any time: its keys where
// it has them, its rest transform elsewhere.
class LocalMotion {
 public:
  LocalMotion(RefObject& object, const RefObjectTracks* tracks)
      : rest_(object.Transform()),
        position_(tracks ? SplineKeys(*tracks, kSubTrackPosition) : std::vector<reference::Key>{}),
        rotation_(tracks ? SplineKeys(*tracks, kSubTrackRotation) : std::vector<reference::Key>{}),
        scale_(tracks ? SplineKeys(*tracks, kSubTrackScale) : std::vector<reference::Key>{}) {
    if (HostObject* parent = object.Parent()) {
      Matrix4d inverse;
      if (refmath::Invert(parent->Transform(), &inverse)) {
        rest_ = refmath::Product(object.Transform(), inverse);
      }
    }
    restParts_ = refmath::Decompose(rest_);
    keyed_ = !position_.empty() || !rotation_.empty() || !scale_.empty();
  }

  // The host's form: diag(scale) x rotation x translation, points as rows.
  Matrix4d At(double t) const {
    if (!keyed_) return rest_;
    const MatrixParts& p = restParts_;
    Vector translation = {p.translation[0], p.translation[1], p.translation[2]};
    Vector scale = {p.scale[0] * p.scaleSign, p.scale[1] * p.scaleSign, p.scale[2] * p.scaleSign};
    Rotation4f turn = {{p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]}};
    if (!position_.empty()) translation = position_.At(t);
    if (!scale_.empty()) scale = scale_.At(t);
    if (!rotation_.empty()) {
      const std::array<double, 4> q = rotation_.At(t);
      for (int c = 0; c < 4; ++c) turn.v[c] = static_cast<float>(q[c]);
    }
    Matrix4d sized = refmath::Identity();
    for (int c = 0; c < 3; ++c) sized.at(c, c) = scale[c];
    Matrix4d m = refmath::Product(sized, refmath::RotationMatrix(turn));
    for (int c = 0; c < 3; ++c) m.at(3, c) += translation[c];
    return m;
  }

 private:
  Matrix4d rest_;
  MatrixParts restParts_ = {};
  VectorTrack position_;
  RotationTrack rotation_;
  VectorTrack scale_;
  bool keyed_ = false;
};

bool Moves(const RefObjectTracks* tracks) {
  if (tracks == nullptr) return false;
  for (const int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
    if (tracks->KeyCount(subTrack) > 1) return true;
  }
  return false;
}

double LastKeyTime(const RefAnimation& animation, const std::vector<RefObject*>& objects) {
  double last = 0;
  for (const RefObject* object : objects) {
    const RefObjectTracks* tracks = animation.FindTracks(object);
    if (tracks == nullptr) continue;
    for (const int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      const int count = tracks->KeyCount(subTrack);
      if (count > 0) last = std::max<double>(last, tracks->Key(subTrack, count - 1)->time());
    }
  }
  return last;
}

void WriteObjects(const std::vector<RefObject*>& objects, const SceneRoles& roles,
                  JsonWriter& json) {
  json.Key("objects").BeginArray();
  for (RefObject* object : objects) {
    json.BeginObject();
    json.Key("name").String(Utf8FromWindows1252(object->name()));
    json.Key("role").String(RoleName(roles.Of(object)));
    json.Key("hidden").Bool(Hidden(*object, roles));
    if (const HostLightFields* light = object->LightFields()) {
      json.Key("light").BeginObject();
      json.Key("type").String(LightTypeName(light->kind));
      json.Key("intensity").Float(light->intensity);
      json.EndObject();
    }
    // Cameras of Came chunks carry the chunk's id; saved views none.
    if (object->Kind() == kKindCamera) json.Key("viewCamera").Bool(object->GetId() == 0);
    json.Key("world").BeginArray();
    for (const double value : object->Transform().m) json.Float(static_cast<float>(value));
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

void WriteMotion(RefScene& scene, const std::vector<RefObject*>& objects, const SceneRoles& roles,
                 JsonWriter& json) {
  const RefAnimation* animation = scene.animation();
  const double rate = animation ? animation->frameRate() : 30;
  const int lastFrame =
      animation ? static_cast<int>(std::ceil(LastKeyTime(*animation, objects) * rate - 1e-4)) : 0;
  json.Key("frameRate").Float(static_cast<float>(rate));
  json.Key("lastFrame").Int(lastFrame);

  std::map<std::string, int> nameUses;
  for (const RefObject* object : objects) ++nameUses[Utf8FromWindows1252(object->name())];
  std::unordered_map<const RefObject*, LocalMotion> local;
  // Parents come before their children, so a child knows whether its
  // parent moves.
  std::unordered_map<const RefObject*, bool> moving;
  for (RefObject* object : objects) {
    const RefObjectTracks* tracks = animation ? animation->FindTracks(object) : nullptr;
    local.emplace(object, LocalMotion(*object, tracks));
    const auto parent = moving.find(static_cast<const RefObject*>(object->Parent()));
    moving[object] = Moves(tracks) || (parent != moving.end() && parent->second);
  }

  json.Key("motion").BeginArray();
  for (RefObject* object : objects) {
    const ObjectRole role = roles.Of(object);
    const std::string name = Utf8FromWindows1252(object->name());
    if (!moving[object] || role == ObjectRole::kPlaceholder || nameUses[name] > 1 ||
        Hidden(*object, roles)) {
      continue;
    }
    json.BeginObject();
    json.Key("name").String(name);
    json.Key("axis").Bool(role == ObjectRole::kAxis);
    json.Key("positions").BeginArray();
    for (int frame = 0; frame <= lastFrame; ++frame) {
      const double t = frame / rate;
      // The object's own motion first, then each parent's up the chain
      // (no further than there are objects: a parent cycle ends there).
      Matrix4d world = refmath::Identity();
      const RefObject* at = object;
      for (size_t up = 0; at != nullptr && up < objects.size(); ++up) {
        const auto found = local.find(at);
        if (found == local.end()) break;
        world = refmath::Product(world, found->second.At(t));
        at = static_cast<const RefObject*>(at->Parent());
      }
      // Z up to glTF's Y up: (x, y, z) to (x, z, -y).
      json.BeginArray()
          .Float(static_cast<float>(world.at(3, 0)))
          .Float(static_cast<float>(world.at(3, 2)))
          .Float(static_cast<float>(-world.at(3, 1)))
          .EndArray();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gltf_blender_reference FILE\n");
    return 2;
  }
  std::string errors;
  std::unique_ptr<PluginHost> host = PluginHost::Start(PluginPathBeside(argv[0]), &errors);
  SceneImport import;
  if (host) {
    LoadStoredSettings(*host, &errors);
    ImportFile(*host, argv[1], &import, &errors);
  }
  if (!import.scene || import.HeaderFailed()) {
    std::fprintf(stderr, "%sgltf_blender_reference: %s could not be imported\n", errors.c_str(),
                 argv[1]);
    return 1;
  }
  RefScene& scene = *import.scene;
  const std::vector<RefObject*> objects = scene.ObjectsInTreeOrder();
  const SceneRoles roles(scene);
  JsonWriter json;
  json.BeginObject();
  json.Key("file").String(argv[1]);
  WriteObjects(objects, roles, json);
  WriteMotion(scene, objects, roles, json);
  json.EndObject();
  std::printf("%s\n", json.text().c_str());
  return 0;
}
