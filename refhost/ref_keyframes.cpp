#include "refhost/ref_keyframes.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"

RefKeyframeNode::RefKeyframeNode(int32_t parentId, RefObject* object, uint32_t kindBits)
    : parentId_(parentId),
      object_(object),
      kindBits_(kindBits),
      name_(object->name()),
      local_(object->Transform()),
      world_(object->Transform()) {}

HostObject* RefKeyframeNode::Object() const { return object_; }

void RefKeyframeNode::AddChild(RefKeyframeNode* child) {
  if (!children_) children_ = std::make_unique<RefList>();
  children_->Add(child);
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
  NodeMap nodeOf;
  NodeMap nearestOf;
  int32_t nextId = kIdStep;
  for (RefObject* object : scene_->ObjectsInTreeOrder()) {
    RefKeyframeNode* parent = NearestNode(object, nodeOf, nearestOf);
    nearestOf.emplace(object, parent);
    const uint32_t kind = NodeKind(*object);
    if (kind == 0) continue;
    nodes_.push_back(std::make_unique<RefKeyframeNode>(parent ? parent->GetId() : 0, object, kind));
    RefKeyframeNode* node = nodes_.back().get();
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
    materials->Item(i)->SetId(nextId);
    nextId += kIdStep;
  }
  prepared_ = true;
  return 1;
}

int RefKeyframes::KeyCount(HostKeyframeNode* node, int subTrack) {
  const RefAnimation* animation = scene_ ? scene_->animation() : nullptr;
  const RefObjectTracks* tracks =
      animation && node ? animation->FindTracks(node->Object()) : nullptr;
  return tracks ? tracks->KeyCount(subTrack) : 0;
}

float RefKeyframes::NearestFrame(float time) { return std::round(time * kFramesPerSecond); }

int RefKeyframes::GetKey(HostKeyframeNode* node, int subTrack, int index, HostKeyRecord* key) {
  const RefAnimation* animation = scene_ ? scene_->animation() : nullptr;
  const RefObjectTracks* tracks =
      animation && node ? animation->FindTracks(node->Object()) : nullptr;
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
