#include "refhost/ref_keyframes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "host/services.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_material.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"

RefKeyframeNode::RefKeyframeNode(int32_t parentId, RefObject* object, uint32_t kindBits)
    : parentId_(parentId),
      object_(object),
      keysHolder_(object),
      kindBits_(kindBits),
      name_(object->name()),
      local_(object->Transform()),
      world_(object->Transform()) {}

HostObject* RefKeyframeNode::Object() const { return object_; }

void RefKeyframeNode::AddChild(RefKeyframeNode* child) {
  if (!children_) children_ = std::make_unique<RefList>();
  children_->Add(child);
}

RefKeyframes::~RefKeyframes() { EndSave(); }

void RefKeyframes::EndSave() {
  for (RefMaterial* material : saving_) material->EndSave();
  saving_.clear();
}

void RefKeyframes::SetScene(HostScene* scene) { scene_ = dynamic_cast<RefScene*>(scene); }

uint32_t& RefKeyframes::OptionWord(int index) {
  if (index < 0 || index > 2) return scratchWord_ = 0;
  return optionWords_[index];
}

namespace {
using NodeMap = std::unordered_map<const HostObject*, RefKeyframeNode*>;

// The node of the nearest ancestor that has one; null for a top-level node.
// nearest holds the answer for every object visited before, which in tree
// order includes the parent unless a parent cycle holds the object; then
// the parents are walked, and the cycle ends the search.
RefKeyframeNode* NearestNode(const RefObject* object, const NodeMap& nodes,
                             const NodeMap& nearest) {
  const HostObject* parent = object->Parent();
  if (parent == nullptr) return nullptr;
  if (auto found = nodes.find(parent); found != nodes.end()) return found->second;
  if (auto known = nearest.find(parent); known != nearest.end()) return known->second;
  std::unordered_set<const HostObject*> seen{object};
  for (const HostObject* up = parent; up != nullptr && seen.insert(up).second; up = up->Parent()) {
    auto found = nodes.find(up);
    if (found != nodes.end()) return found->second;
  }
  return nullptr;
}

// The saver's own setting of the form it writes: 1 for ASCII.
constexpr char kSaverFormSetting[] = "ascii";

// The element as the ASCII form writes it ("%f" of its float) and reads it
// back (a float), without the sign of a zero, which a saver's arithmetic
// does not keep either.
double AsTextKeepsIt(double value) {
  const auto single = static_cast<float>(value);
  if (!std::isfinite(single)) return value;
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(single));
  return static_cast<double>(std::strtof(text, nullptr)) + 0.0;
}

Matrix4d AsTextKeepsIt(const Matrix4d& matrix) {
  Matrix4d kept = matrix;
  for (double& element : kept.m) element = AsTextKeepsIt(element);
  return kept;
}

// Polyhedra with faces or vertices are polyhedron nodes; the others, like
// bones, are groups. Lights and cameras get no node (0).
uint32_t NodeKind(const RefObject& object) {
  if (object.Kind() == kKindPolyhedron) {
    const RefMesh* mesh = object.mesh();
    return mesh->FaceCount() > 0 || mesh->VertexCount() > 0 ? HostKeyframeNode::kNodePolyhedron
                                                            : HostKeyframeNode::kNodeGroup;
  }
  return object.Kind() == kKindBone ? uint32_t{HostKeyframeNode::kNodeGroup} : 0;
}
}  // namespace

int RefKeyframes::Prepare() {
  if (scene_ == nullptr) return 0;
  nodes_.clear();
  EndSave();
  const SceneRoles roles(*scene_);
  const bool ascii =
      services_ != nullptr && services_->GetIntSetting(settingsId_, kSaverFormSetting, 0) != 0;
  NodeMap nodeOf;
  NodeMap nearestOf;
  // Owners whose axis object is saved with them, and that axis object.
  std::unordered_map<const RefObject*, RefObject*> axisAbove;
  int32_t nextId = kIdStep;
  for (RefObject* object : scene_->ObjectsInTreeOrder()) {
    RefKeyframeNode* parent = NearestNode(object, nodeOf, nearestOf);
    nearestOf.emplace(object, parent);
    if (RefObject* owner = roles.SavedOwnerOf(object)) {
      axisAbove.emplace(owner, object);
      continue;
    }
    if (roles.Of(object) == ObjectRole::kPlaceholder) continue;
    // The motion of a light or a camera goes where they go: not into the file.
    if (const RefObject* owner = roles.OwnerOf(object)) {
      if (owner->Kind() == kKindLight || owner->Kind() == kKindCamera) continue;
    }
    const uint32_t kind = NodeKind(*object);
    if (kind == 0) continue;
    nodes_.push_back(std::make_unique<RefKeyframeNode>(parent ? parent->GetId() : 0, object, kind));
    RefKeyframeNode* node = nodes_.back().get();
    if (auto axis = axisAbove.find(object); axis != axisAbove.end()) {
      node->SetKeysHolder(axis->second);
    }
    if (ascii) node->WorldTransform() = node->LocalTransform() = AsTextKeepsIt(object->Transform());
    node->SetId(nextId);
    nextId += kIdStep;
    Matrix4d inverse;
    if (parent != nullptr && refmath::Invert(parent->WorldTransform(), &inverse)) {
      node->LocalTransform() = refmath::Product(node->WorldTransform(), inverse);
    }
    nodeOf.emplace(object, node);
    if (parent != nullptr) {
      parent->AddChild(node);
    } else {
      topLevel_.Add(node);
    }
  }
  HostList* materials = scene_->Materials();
  for (int i = 0; i < materials->Count(); ++i) {
    auto* material = ListItem<RefMaterial>(materials, i);
    material->SetId(nextId);
    nextId += kIdStep;
    material->BeginSave(ascii);
    saving_.push_back(material);
  }
  prepared_ = true;
  return 1;
}

const RefObjectTracks* RefKeyframes::TracksOf(HostKeyframeNode* node) const {
  const RefAnimation* animation = scene_ ? scene_->animation() : nullptr;
  auto* ours = dynamic_cast<RefKeyframeNode*>(node);
  return animation && ours ? animation->FindTracks(ours->keysHolder()) : nullptr;
}

int RefKeyframes::KeyCount(HostKeyframeNode* node, int subTrack) {
  const RefObjectTracks* tracks = TracksOf(node);
  if (tracks == nullptr) return 0;
  const int count = tracks->KeyCount(subTrack);
  auto* ours = static_cast<RefKeyframeNode*>(node);
  if (count == 1 && HoldsOnlyRestKey(*tracks, subTrack, RestParts(*ours->keysHolder()))) return 0;
  return count;
}

float RefKeyframes::NearestFrame(float time, float framesPerSecond) {
  return std::round(time * framesPerSecond);
}

int RefKeyframes::GetKey(HostKeyframeNode* node, int subTrack, int index, HostKeyRecord* key) {
  const RefObjectTracks* tracks = TracksOf(node);
  const RefKey* found = tracks ? tracks->Key(subTrack, index) : nullptr;
  if (found == nullptr || key == nullptr) return 0;
  key->time = found->time();
  key->tension = found->tension();
  key->continuity = found->continuity();
  key->bias = found->bias();
  const int values = subTrack == kSubTrackRotation ? 4 : 3;
  for (int i = 0; i < values; ++i) key->value[i] = found->value()[i];
  return 1;
}

int RefKeyframes::GetPositionKey(HostKeyframeNode* node, int index, HostKeyRecord* key) {
  return GetKey(node, kSubTrackPosition, index, key);
}

int RefKeyframes::GetScaleKey(HostKeyframeNode* node, int index, HostKeyRecord* key) {
  return GetKey(node, kSubTrackScale, index, key);
}

int RefKeyframes::GetRotationKey(HostKeyframeNode* node, int index, HostKeyRecord* key) {
  return GetKey(node, kSubTrackRotation, index, key);
}
