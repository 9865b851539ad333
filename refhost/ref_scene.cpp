/*
 * Owns objects and materials through two maps and shows them through lists of plain pointers.
 * Creation enters an item in its map and then in its lists, while look-ups and deletion go by the
 * maps, so a value that is no key there is refused without being followed. Deleting an object or
 * joining materials first redirects whatever refers to the doomed item and destroys it last. Tree
 * walks have no stored tree to rely on: they rebuild the child lists from the parent pointers at
 * each call.
 */
#include "refhost/ref_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_set>

#include "refhost/matrix_math.h"

namespace {
constexpr int kSceneSmoothingAngle = 21;

// A material's slot value is its address as a HostMaterial. Convert through that type everywhere,
// or the same material could give two different values.
MaterialSlot SlotOf(const HostMaterial* material) {
  return reinterpret_cast<MaterialSlot>(material);
}

// Copies the whole value or nothing: a buffer that is too small gets 0 and stays as it was.
int CopyOut(const void* value, size_t size, void* buffer, size_t capacity) {
  if (buffer == nullptr || capacity < size) return 0;
  std::memcpy(buffer, value, size);
  return 1;
}
}  // namespace

RefScene::~RefScene() = default;

RefObject* RefScene::Create(HostObjectKind kind) {
  // The scene is passed twice, once as the owner that Delete calls back and once as the directory
  // in which a mesh looks up its materials.
  auto object = std::make_unique<RefObject>(*this, kind, *this);
  RefObject* created = object.get();
  ownedObjects_.emplace(created, std::move(object));
  objects_.Add(created);
  if (kind == kKindPolyhedron) meshes_.Add(created);
  if (kind == kKindCamera) cameras_.Add(created);
  return created;
}

HostMaterial* RefScene::CreateMaterial() {
  auto material = std::make_unique<RefMaterial>();
  RefMaterial* created = material.get();
  ownedMaterials_.emplace(SlotOf(created), std::move(material));
  materials_.Add(created);
  return created;
}

HostMaterial* RefScene::FindMaterial(MaterialSlot slot) const {
  if (slot < kFirstMaterialSlot) return nullptr;
  auto found = ownedMaterials_.find(slot);
  return found == ownedMaterials_.end() ? nullptr : found->second.get();
}

bool RefScene::RanOutOfMemory() const {
  // A deleted mesh can no longer be asked, so DeleteObject saves its answer in this flag.
  if (deletedMeshRanOutOfMemory_) return true;
  return std::any_of(ownedObjects_.begin(), ownedObjects_.end(), [](const auto& owned) {
    const RefMesh* mesh = owned.second->mesh();
    return mesh != nullptr && mesh->ranOutOfMemory();
  });
}

// The pointer is only compared with the map's keys until it is found, so one the scene does not
// own is ignored without being read.
void RefScene::DeleteObject(RefObject* object) {
  auto owned = ownedObjects_.find(object);
  if (owned == ownedObjects_.end()) return;
  // Most objects are nobody's parent: no walk over the whole scene for them.
  for (auto at = ownedObjects_.begin(); object->childCount() > 0 && at != ownedObjects_.end();
       ++at) {
    // SetParent lowers the deleted object's child count, so the loop can stop at the last child
    // instead of running through the whole map.
    RefObject* child = at->second.get();
    if (child->Parent() == object) child->SetParent(object->Parent());
  }
  if (object->mesh() != nullptr && object->mesh()->ranOutOfMemory()) {
    deletedMeshRanOutOfMemory_ = true;
  }
  object->SetParent(nullptr);  // its parent has one child fewer
  if (animation_) animation_->ForgetObject(object);
  ownedObjects_.erase(owned);  // the object leaves its lists as it goes
}

int RefScene::SetProperty(int property, intptr_t value) {
  switch (property) {
    case kDocName:
      // The integer carries a pointer to the text, which is copied; 0 clears the name.
      documentName_ = value ? reinterpret_cast<const char*>(value) : "";
      return 1;
    case kDocForm:
      documentForm_ = static_cast<int>(value);
      return 1;
    case kDocViewAngles:
      if (value == 0) return 0;
      // No size comes with the value, so the caller must point it at three full 32-bit values.
      std::memcpy(viewAngles_, reinterpret_cast<const void*>(value), sizeof viewAngles_);
      return 1;
    default:
      return 0;
  }
}

int RefScene::GetProperty(int property, void* buffer, size_t capacity) const {
  switch (property) {
    case kDocName: {
      if (buffer == nullptr || capacity == 0) return 0;
      // Unlike the other properties, a name too long for the buffer is cut to fit and still gives
      // 1: "Scene1" into 5 bytes leaves "Scen".
      const size_t length = std::min(documentName_.size(), capacity - 1);
      std::memcpy(buffer, documentName_.data(), length);
      static_cast<char*>(buffer)[length] = '\0';
      return 1;
    }
    case kDocForm: {
      const auto form = static_cast<int32_t>(documentForm_);
      return CopyOut(&form, sizeof form, buffer, capacity);
    }
    case kDocViewAngles:
      return CopyOut(viewAngles_, sizeof viewAngles_, buffer, capacity);
    case kSceneSmoothingAngle:
      return smoothingAngle_ ? CopyOut(&*smoothingAngle_, sizeof(float), buffer, capacity) : 0;
    default:
      return 0;
  }
}

int RefScene::JoinEqualMaterials() {
  // The key is a material's whole set of properties, so one differing value keeps two materials
  // apart. emplace keeps the first entry: for materials A, B, C in list order with A and C equal,
  // replaced becomes C to A.
  std::map<std::map<int, std::string>, MaterialSlot> keepers;
  std::unordered_map<MaterialSlot, MaterialSlot> replaced;
  for (int i = 0; i < materials_.Count(); ++i) {
    const auto* material = ListItem<RefMaterial>(&materials_, i);
    auto [keeper, first] = keepers.emplace(material->values(), SlotOf(material));
    if (!first) replaced.emplace(SlotOf(material), keeper->second);
  }
  if (replaced.empty()) return 1;
  for (int i = 0; i < meshes_.Count(); ++i) {
    RefMesh* mesh = ListItem<RefObject>(&meshes_, i)->mesh();
    for (int32_t face = 0; face < mesh->FaceCount(); ++face) {
      MaterialSlot& slot = mesh->FaceMaterial(face);
      // One look-up is enough, because a keeper is never itself a key of replaced and so no chains
      // arise.
      auto found = replaced.find(slot);
      if (found != replaced.end()) slot = found->second;
    }
  }
  // One pass over the lists, then the joined materials go.
  materials_.RemoveIf([&replaced](const HostItem* item) {
    // The test reads the list's items, so the materials must stay alive until RemoveIf is done;
    // only then are they erased from the map.
    return replaced.count(SlotOf(static_cast<const HostMaterial*>(item))) != 0;
  });
  for (const auto& [slot, keeper] : replaced) ownedMaterials_.erase(slot);
  return 1;
}

std::vector<RefObject*> RefScene::ObjectsInTreeOrder() {
  std::unordered_map<const HostObject*, std::vector<RefObject*>> children;
  std::vector<RefObject*> listed;
  for (int i = 0; i < objects_.Count(); ++i) {
    auto* object = ListItem<RefObject>(&objects_, i);
    listed.push_back(object);
    const HostObject* parent = object->Parent();
    // The cast serves only to form a key for the look-up; nothing is read through it. An object
    // whose parent the scene does not own counts as a root.
    if (parent != nullptr && ownedObjects_.count(static_cast<const RefObject*>(parent)) != 0) {
      children[parent].push_back(object);
    }
  }
  std::vector<RefObject*> order;
  std::unordered_set<const RefObject*> visited;
  auto walkFrom = [&](RefObject* top) {
    // A stack of its own instead of recursion keeps deep hierarchies from using up the call stack.
    std::vector<RefObject*> pending{top};
    while (!pending.empty()) {
      RefObject* object = pending.back();
      pending.pop_back();
      // With A and B each other's parent, A is pushed a second time as B's child and dropped here,
      // which ends the walk.
      if (!visited.insert(object).second) continue;
      order.push_back(object);
      auto found = children.find(object);
      if (found == children.end()) continue;
      // Taken from the back, so pushed in reverse: children A, B go in as B, A, and A's whole
      // subtree comes out before B.
      pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
    }
  };
  // Roots first; then whatever a parent cycle kept from being reached.
  for (RefObject* object : listed) {
    const HostObject* parent = object->Parent();
    if (parent == nullptr || ownedObjects_.count(static_cast<const RefObject*>(parent)) == 0) {
      walkFrom(object);
    }
  }
  for (RefObject* object : listed) {
    if (visited.count(object) == 0) walkFrom(object);
  }
  return order;
}

int RefScene::ForEachObject(HostObject* start, uint32_t kindMask, ObjectCallback callback,
                            void* context) {
  if (callback == nullptr) return 0;
  // The order is fixed before the first callback, so objects created or moved during the walk do
  // not change it.
  const std::vector<RefObject*> order = ObjectsInTreeOrder();
  auto from = order.begin();
  if (start != nullptr) {
    // The walk runs from start to the end of the whole order, so it goes on past start's own
    // descendants.
    from = std::find(order.begin(), order.end(), start);
    if (from == order.end()) return 0;
  }
  for (auto at = from; at != order.end(); ++at) {
    if (((*at)->Kind() & kindMask) == 0) continue;
    if (callback(*at, context) == 0) return 0;
  }
  return 1;
}

HostAnimation* RefScene::GetAnimation(int create) {
  if (!animation_ && create != 0) animation_ = std::make_unique<RefAnimation>();
  return animation_.get();
}

// Scales evenly so that the longest side of the meshes' joint world box becomes size: sides 2, 4
// and 1 with size 10 give 2.5 on all three axes. Nothing is moved to the origin.
int RefScene::ComputeRescaleMatrix(Matrix4d* matrix, float size, int /*flag*/) {
  *matrix = refmath::Identity();
  double low[3], high[3];
  std::fill(low, low + 3, std::numeric_limits<double>::infinity());
  std::fill(high, high + 3, -std::numeric_limits<double>::infinity());
  for (int i = 0; i < meshes_.Count(); ++i) {
    auto* object = ListItem<RefObject>(&meshes_, i);
    RefMesh* mesh = object->mesh();
    const Vec3f* vertices = mesh->Vertices();
    for (int32_t v = 0; v < mesh->VertexCount(); ++v) {
      const Vec3f world = refmath::TransformPoint(object->Transform(), vertices[v]);
      const double point[3] = {world.x, world.y, world.z};
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], point[axis]);
        high[axis] = std::max(high[axis], point[axis]);
      }
    }
  }
  double extent = 0;
  for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, high[axis] - low[axis]);
  // Without vertices each side is minus infinity and extent stays 0; a single point also gives 0,
  // and an infinite coordinate gives an infinite extent. All of these leave the identity in place.
  if (!(extent > 0) || !std::isfinite(extent)) return 0;
  const double scale = size / extent;
  for (int axis = 0; axis < 3; ++axis) matrix->at(axis, axis) = scale;
  return 1;
}
