/*
 * Holds one scene object's state and answers the plug-in's calls from it. The constructor settles
 * what depends on the kind; only a polyhedron gets a mesh, so locking and the bounding box check
 * for one first. Parent links are plain pointers, with a child count kept in step on the parent's
 * side that the scene reads when it deletes an object. Deletion goes through the scene, which owns
 * the object.
 */
#include "refhost/ref_object.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"

namespace {
constexpr int kVisibleProperties[] = {100, 101, 102};
// The view angle a camera of zoom 1 has.
constexpr float kZoomOneViewAngle = 0.761f;

// Cuts the text to capacity - 1 bytes to leave room for the terminator, and returns the length
// without it: "Sphere" into 4 bytes leaves "Sph" and gives 3.
int CopyText(const std::string& text, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
}  // namespace

RefObject::RefObject(RefScene& scene, HostObjectKind kind, const MaterialDirectory& materials)
    : scene_(scene), kind_(kind), transform_(refmath::Identity()) {
  for (int property : kVisibleProperties) properties_[property] = 1;
  if (kind == kKindPolyhedron) mesh_ = std::make_unique<RefMesh>(materials);
  light_ = HostLightFields{kLightLocal, {1, 1, 1}, 1.0f, 0, 0, 0.0f, 0.0f, {0, 0, 1}};
  if (kind == kKindLight) flags_ = kShadowFlag;
  if (kind == kKindCamera) viewAngle_ = kZoomOneViewAngle;
}

// Clearing the slot with null leaves heldPluginRecord_ as it was, so the flag outlasts the record.
void RefObject::SetPluginSlot(void* value) {
  pluginSlot_ = value;
  if (value != nullptr) heldPluginRecord_ = true;
}

int RefObject::SetName(const char* name) {
  name_ = name ? name : "";
  return 1;
}

int RefObject::GetName(char* buffer, size_t capacity) const {
  return CopyText(name_, buffer, capacity);
}

// This host shows objects under their own names.
int RefObject::GetDisplayName(char* buffer, size_t capacity) const {
  return CopyText(name_, buffer, capacity);
}

int RefObject::SetProperty(int property, intptr_t value) {
  properties_[property] = value;
  return 1;
}

intptr_t RefObject::GetProperty(int property, intptr_t fallback) const {
  auto found = properties_.find(property);
  return found == properties_.end() ? fallback : found->second;
}

void RefObject::TransformPoint(const Vec3f& in, Vec3f* out, int /*flag*/) const {
  *out = refmath::TransformPoint(transform_, in);
}

// The box is in the object's own coordinates, since transform_ is not applied: lows in box[0..2],
// highs in box[3..5]. On 0 box is left untouched.
int RefObject::GetBoundingBox(float box[6], int /*flag*/) const {
  if (!mesh_ || mesh_->VertexCount() == 0) return 0;
  float low[3], high[3];
  std::fill(low, low + 3, std::numeric_limits<float>::infinity());
  std::fill(high, high + 3, -std::numeric_limits<float>::infinity());
  const Vec3f* vertices = mesh_->Vertices();
  for (int32_t i = 0; i < mesh_->VertexCount(); ++i) {
    const float point[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], point[axis]);
      high[axis] = std::max(high[axis], point[axis]);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    box[axis] = low[axis];
    box[axis + 3] = high[axis];
  }
  return 1;
}

// The scene destroys this object during the call, so no member may be used after it.
void RefObject::Delete() { scene_.DeleteObject(this); }

// Both casts give null for a null parent, which skips that count. Lowering the old count before
// raising the new one leaves it unchanged when the same parent is set again.
void RefObject::SetParent(HostObject* parent) {
  if (auto* before = dynamic_cast<RefObject*>(parent_)) --before->childCount_;
  parent_ = parent;
  if (auto* after = dynamic_cast<RefObject*>(parent_)) ++after->childCount_;
}

int RefObject::LockMesh(MeshLockRequest* request) {
  if (request == nullptr || request->size != 44 || !mesh_ || meshLocked_) return 0;
  // The address is taken as a HostMesh pointer, not a RefMesh one, and UnlockMesh converts the
  // same way, so that the two values compare equal.
  request->mesh = reinterpret_cast<uintptr_t>(static_cast<HostMesh*>(mesh_.get()));
  meshLocked_ = true;
  return 1;
}

int RefObject::UnlockMesh(MeshLockRequest* request) {
  if (request == nullptr || !meshLocked_ ||
      request->mesh != reinterpret_cast<uintptr_t>(static_cast<HostMesh*>(mesh_.get()))) {
    return 0;
  }
  meshLocked_ = false;
  return 1;
}

HostLightFields* RefObject::LightFields() { return kind_ == kKindLight ? &light_ : nullptr; }
