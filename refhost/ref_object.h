// A scene object: polyhedron (with its mesh), light, camera or bone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/object.h"
#include "refhost/ref_list.h"
#include "refhost/ref_mesh.h"

class RefScene;

class RefObject final : public TrackedItem<HostObject> {
 public:
  // A new object: identity transform, no name, visible (properties 100 to
  // 102 set to 1); a polyhedron has an empty mesh, a light is a white local
  // light of intensity 1 that casts shadows, a camera has the view angle of
  // zoom 1.
  RefObject(RefScene& scene, HostObjectKind kind, const MaterialDirectory& materials);

  uint16_t Kind() const override { return kind_; }
  void* PluginSlot() const override { return pluginSlot_; }
  void SetPluginSlot(void* value) override;
  HostObject* Parent() const override { return parent_; }
  void SetParent(HostObject* parent) override;
  Matrix4d& Transform() override { return transform_; }
  void SetTransform(const Matrix4d& transform) override { transform_ = transform; }
  uint32_t& Flags() override { return flags_; }
  uint32_t& AttributeWord() override { return attributeWord_; }

  int SetName(const char* name) override;
  int GetName(char* buffer, size_t capacity) const override;
  int GetDisplayName(char* buffer, size_t capacity) const override;

  int SetProperty(int property, intptr_t value) override;
  intptr_t GetProperty(int property, intptr_t fallback) const override;

  void TransformPoint(const Vec3f& in, Vec3f* out, int flag) const override;
  int GetBoundingBox(float box[6], int flag) const override;
  // Destroys the object: the pointer is dangling afterwards.
  void Delete() override;

  HostMesh* Mesh() override { return mesh_.get(); }
  // The request's mesh field takes the mesh; 0 for an object without one,
  // a request of another size, or a mesh already locked.
  int LockMesh(MeshLockRequest* request) override;
  // 0 unless the request names the locked mesh.
  int UnlockMesh(MeshLockRequest* request) override;

  HostLightFields* LightFields() override;

  void SetLookDirection(const Vec3f& direction, int /*flag*/) override { look_ = direction; }
  void SetUpDirection(const Vec3f& direction, int /*flag*/) override { up_ = direction; }
  void SetViewAngle(float radians) override { viewAngle_ = radians; }
  float GetViewAngle() const override { return viewAngle_; }

  const std::string& name() const { return name_; }
  RefMesh* mesh() { return mesh_.get(); }
  const RefMesh* mesh() const { return mesh_.get(); }
  Vec3f lookDirection() const { return look_; }
  Vec3f upDirection() const { return up_; }
  const std::map<int, intptr_t>& properties() const { return properties_; }
  bool meshLocked() const { return meshLocked_; }
  // How many objects name this one as their parent.
  int childCount() const { return childCount_; }
  // Whether the plug-in kept a record of its own on the object at any time:
  // an import does on every object it reads from an object chunk, and on
  // none of the cameras it makes from a scene's saved viewports.
  bool heldPluginRecord() const { return heldPluginRecord_; }

 private:
  RefScene& scene_;
  uint16_t kind_;
  void* pluginSlot_ = nullptr;
  bool heldPluginRecord_ = false;
  HostObject* parent_ = nullptr;
  int childCount_ = 0;
  Matrix4d transform_;
  uint32_t flags_ = 0;
  uint32_t attributeWord_ = 0;
  std::string name_;
  std::map<int, intptr_t> properties_;
  std::unique_ptr<RefMesh> mesh_;
  bool meshLocked_ = false;
  HostLightFields light_;
  Vec3f look_ = {0, 0, 1};
  Vec3f up_ = {0, 1, 0};
  float viewAngle_ = 0;
};
