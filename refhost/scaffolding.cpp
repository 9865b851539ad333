/*
 * Tells the helper objects an export adds to a scene, axis objects and hidden placeholders, from
 * the rest, and pairs an axis object with the child it is named after. The SceneRoles constructor
 * does the work: a first pass assigns roles by kind and gathers children, a second refines them by
 * name, shape and hierarchy, and a last step drops placeholders from the stricter owner maps. The
 * lookups only read those maps, so later scene changes go unnoticed. RestParts and
 * HoldsOnlyRestKey decide whether an owner's keys merely repeat its resting transform.
 */
#include "refhost/scaffolding.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"

namespace {

constexpr char kAxisPrefix[] = "Axis.";
constexpr char kPlaceholderPrefix[] = "dummy.";
// The import names an axis object in a buffer of 256 bytes, so a long
// owner's name comes out cut.
constexpr size_t kLongestMadeName = 255;
// The property an export's placeholder has at 0: hidden.
constexpr int kVisibleProperty = 100;
// The placeholder's vertices as the export writes them.
constexpr Vec3f kPlaceholderVertices[3] = {{0, 0, 1}, {0, 1, 1}, {0, 0, 0}};

// The axes block is written with six significant digits and the Transform
// block with six decimals, so an object's two frames agree only to that.
constexpr double kFrameTolerance = 1e-5;
// A rest key is made from the same transform the test compares it with;
// the tolerance only forgives a host that rounds it.
constexpr float kRestTolerance = 1e-6f;

// A cut name matches on what is left of it: "Axis." plus a 252-character name makes 257
// characters, so only the first 250 of the owner's name are compared.
bool NamedAfter(const std::string& name, const char* prefix, const std::string& other) {
  const std::string expected = prefix + other;
  if (name == expected) return true;
  return name.size() == kLongestMadeName && expected.compare(0, name.size(), name) == 0;
}

bool IsEmptyPolyhedron(const RefObject& object) {
  const RefMesh* mesh = object.mesh();
  return object.Kind() == kKindPolyhedron && mesh->VertexCount() == 0 && mesh->FaceCount() == 0;
}

ObjectRole PlainRole(const RefObject& object) {
  switch (object.Kind()) {
    case kKindPolyhedron:
      return IsEmptyPolyhedron(object) ? ObjectRole::kGroup : ObjectRole::kPolyhedron;
    case kKindBone:
      return ObjectRole::kBone;
    case kKindLight:
      return ObjectRole::kLight;
    case kKindCamera:
      return ObjectRole::kCamera;
    default:
      return ObjectRole::kOther;
  }
}

// Vertices must match exactly and in order. The face is looked at only once the mesh is known to
// have one.
bool HasPlaceholderShape(RefObject& object) {
  RefMesh* mesh = object.mesh();
  if (object.Kind() != kKindPolyhedron || mesh->VertexCount() != 3 || mesh->FaceCount() != 1 ||
      mesh->TextureVertexCount() != 0 || mesh->FaceVertexCount(0) != 3) {
    return false;
  }
  const Vec3f* vertices = mesh->Vertices();
  for (int i = 0; i < 3; ++i) {
    const Vec3f& v = vertices[i];
    const Vec3f& w = kPlaceholderVertices[i];
    if (v.x != w.x || v.y != w.y || v.z != w.z) return false;
  }
  return object.GetProperty(kVisibleProperty, 1) == 0;
}

// The tolerance grows with the row: at a row length of 200, a 0 and a 0.0015 still agree (limit
// 0.002), though 1e-5 alone would part them.
bool Near(double a, double b, double scale) {
  return std::fabs(a - b) <= kFrameTolerance * std::max({1.0, scale, std::fabs(a), std::fabs(b)});
}

// The two frames agree to what the file's text keeps of them.
bool SameFrame(const Matrix4d& a, const Matrix4d& b) {
  for (int r = 0; r < 4; ++r) {
    const double rowLength = std::sqrt(a.at(r, 0) * a.at(r, 0) + a.at(r, 1) * a.at(r, 1) +
                                       a.at(r, 2) * a.at(r, 2));
    for (int c = 0; c < 4; ++c) {
      if (!Near(a.at(r, c), b.at(r, c), rowLength)) return false;
    }
  }
  return true;
}

bool NearValue(float a, float b) {
  return std::fabs(a - b) <= kRestTolerance * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

// An object without tracks passes, as does an empty sub-track; two or more keys on one sub-track
// fail even when all equal the rest value.
bool HasOnlyRestKeys(RefScene& scene, RefObject& object) {
  const RefAnimation* animation = scene.animation();
  const RefObjectTracks* tracks = animation ? animation->FindTracks(&object) : nullptr;
  if (tracks == nullptr) return true;
  const MatrixParts rest = RestParts(object);
  for (int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
    if (tracks->KeyCount(subTrack) != 0 && !HoldsOnlyRestKey(*tracks, subTrack, rest)) {
      return false;
    }
  }
  return true;
}

}  // namespace

const char* RoleName(ObjectRole role) {
  switch (role) {
    case ObjectRole::kPolyhedron:
      return "polyhedron";
    case ObjectRole::kGroup:
      return "group";
    case ObjectRole::kBone:
      return "bone";
    case ObjectRole::kLight:
      return "light";
    case ObjectRole::kCamera:
      return "camera";
    case ObjectRole::kAxis:
      return "axis";
    case ObjectRole::kPlaceholder:
      return "placeholder";
    default:
      return "other";
  }
}

SceneRoles::SceneRoles(RefScene& scene) {
  HostList* objects = scene.Objects();
  // Must be complete before the second pass, which relies on the full number of children wherever
  // they stand in the list.
  std::unordered_map<const HostObject*, std::vector<RefObject*>> children;
  for (int i = 0; i < objects->Count(); ++i) {
    auto* object = ListItem<RefObject>(objects, i);
    roles_.emplace(object, PlainRole(*object));
    if (object->Parent() != nullptr) children[object->Parent()].push_back(object);
  }
  const auto childrenOf = [&](const HostObject* object) -> const std::vector<RefObject*>* {
    auto found = children.find(object);
    return found == children.end() ? nullptr : &found->second;
  };
  for (int i = 0; i < objects->Count(); ++i) {
    auto* object = ListItem<RefObject>(objects, i);
    const std::vector<RefObject*>* below = childrenOf(object);
    // The parent is judged by PlainRole below because its entry in roles_ may already have changed
    // from kGroup to kAxis.
    auto* parent = static_cast<RefObject*>(object->Parent());
    // The export puts its placeholder under groups (axis objects are
    // groups too) and bones only.
    const bool underGroup = parent != nullptr && roles_.count(parent) != 0 &&
                            (PlainRole(*parent) == ObjectRole::kGroup ||
                             PlainRole(*parent) == ObjectRole::kBone);
    if (below == nullptr && underGroup &&
        NamedAfter(object->name(), kPlaceholderPrefix, parent->name()) &&
        HasPlaceholderShape(*object)) {
      roles_[object] = ObjectRole::kPlaceholder;
      continue;
    }
    // An axis object has exactly one child, and its own name is made from that child's; a second
    // child leaves it a plain group.
    if (!IsEmptyPolyhedron(*object) || below == nullptr || below->size() != 1) continue;
    RefObject* owner = below->front();
    if (!NamedAfter(object->name(), kAxisPrefix, owner->name())) continue;
    roles_[object] = ObjectRole::kAxis;
    owners_.emplace(object, owner);
    // From here each map holds a subset of the one before: named owner, then no keys beyond rest,
    // then matching frames, then polyhedron or bone.
    if (!HasOnlyRestKeys(scene, *owner)) continue;
    stillOwners_.emplace(object, owner);
    if (!SameFrame(owner->Transform(), object->Transform())) continue;
    steadyOwners_.emplace(object, owner);
    const uint16_t kind = owner->Kind();
    if (kind == kKindPolyhedron || kind == kKindBone) savedOwners_.emplace(object, owner);
  }
  // A placeholder that was taken for an axis object's owner is no owner.
  for (auto* owners : {&stillOwners_, &steadyOwners_, &savedOwners_}) {
    // Has to wait for the end of the pass, since an owner later in the list gets its placeholder
    // role after its axis object was handled. owners_ keeps such pairs.
    for (auto at = owners->begin(); at != owners->end();) {
      at = Of(at->second) == ObjectRole::kPlaceholder ? owners->erase(at) : std::next(at);
    }
  }
}

ObjectRole SceneRoles::Of(const HostObject* object) const {
  auto found = roles_.find(object);
  return found == roles_.end() ? ObjectRole::kOther : found->second;
}

RefObject* SceneRoles::OwnerOf(const HostObject* axis) const {
  auto found = owners_.find(axis);
  return found == owners_.end() ? nullptr : found->second;
}

RefObject* SceneRoles::StillOwnerOf(const HostObject* axis) const {
  auto found = stillOwners_.find(axis);
  return found == stillOwners_.end() ? nullptr : found->second;
}

RefObject* SceneRoles::SteadyOwnerOf(const HostObject* axis) const {
  auto found = steadyOwners_.find(axis);
  return found == steadyOwners_.end() ? nullptr : found->second;
}

RefObject* SceneRoles::SavedOwnerOf(const HostObject* axis) const {
  auto found = savedOwners_.find(axis);
  return found == savedOwners_.end() ? nullptr : found->second;
}

MatrixParts RestParts(HostObject& object) {
  Matrix4d rest = object.Transform();
  // Makes the transform relative to the parent: an unrotated object at x = 12 under an unrotated,
  // unscaled parent at x = 10 rests at 2. If the parent's matrix has no inverse, the object's own
  // transform is used unchanged.
  if (HostObject* parent = object.Parent()) {
    Matrix4d inverse;
    if (refmath::Invert(parent->Transform(), &inverse)) {
      rest = refmath::Product(object.Transform(), inverse);
    }
  }
  MatrixParts parts = refmath::Decompose(rest);
  // Folds the sign into the scale, so 2, 2, 2 with sign -1 becomes -2, -2, -2. scaleSign keeps its
  // value and must not be applied again.
  for (float& s : parts.scale) s *= parts.scaleSign;
  return parts;
}

// No key at all also gives false; HasOnlyRestKeys therefore tests for zero keys first.
bool HoldsOnlyRestKey(const RefObjectTracks& tracks, int subTrack, const MatrixParts& rest) {
  if (tracks.KeyCount(subTrack) != 1) return false;
  const float* value = tracks.Key(subTrack, 0)->value();
  if (subTrack == kSubTrackRotation) {
    // q and -q are one turn.
    bool same = true, opposite = true;
    for (int i = 0; i < 4; ++i) {
      same = same && NearValue(value[i], rest.rotation[i]);
      opposite = opposite && NearValue(value[i], -rest.rotation[i]);
    }
    return same || opposite;
  }
  const float* restValue = subTrack == kSubTrackPosition ? rest.translation : rest.scale;
  for (int i = 0; i < 3; ++i) {
    if (!NearValue(value[i], restValue[i])) return false;
  }
  return true;
}
