// The reference host's scene: objects, meshes, cameras and materials, each
// list with a hash index by id, document properties and the animation
// controller. The scene owns everything it creates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/scene.h"
#include "refhost/ref_animation.h"
#include "refhost/ref_list.h"
#include "refhost/ref_material.h"
#include "refhost/ref_object.h"

class RefScene final : public HostScene, public MaterialDirectory {
 public:
  RefScene() = default;
  RefScene(const RefScene&) = delete;
  RefScene& operator=(const RefScene&) = delete;
  virtual ~RefScene();

  // Polyhedra go to the object and mesh lists, cameras to the object and
  // camera lists, lights and bones to the object list.
  HostObject* CreateMesh() override { return Create(kKindPolyhedron); }
  HostObject* CreateBone() override { return Create(kKindBone); }
  HostObject* CreateLight() override { return Create(kKindLight); }
  HostObject* CreateCamera() override { return Create(kKindCamera); }
  HostMaterial* CreateMaterial() override;

  // 1 name (text), 3 form (integer), 6 view angles (three 32-bit values);
  // 0 for any other property.
  int SetProperty(int property, intptr_t value) override;
  // 1, 3 and 6 as set, 21 the smoothing angle when one was given.
  int GetProperty(int property, void* buffer, size_t capacity) const override;

  // Materials whose properties are all equal become the earliest of them;
  // faces that used the others take it. Returns 1.
  int JoinEqualMaterials() override;
  // Depth first, parents before children, siblings in object-list order.
  // Objects caught in a parent cycle are visited once all the same. The
  // callback must not delete objects. Returns 1 when every object was
  // visited, 0 when the callback stopped the walk or start is unknown.
  int ForEachObject(HostObject* start, uint32_t kindMask, ObjectCallback callback,
                    void* context) override;
  HostAnimation* GetAnimation(int create) override;

  // Returns 0 (and the identity) when the scene has no vertex.
  int ComputeRescaleMatrix(Matrix4d* matrix, float size, int flag) override;
  // This host has no export data.
  HostReleasable* QueryExportData() override { return nullptr; }
  HostReleasable* OpenExportData(HostReleasable* /*query*/, int /*code*/) override {
    return nullptr;
  }
  int WriteExportData(HostReleasable* /*pair*/[2], HostStream* /*stream*/,
                      const HostGuid& /*pluginId*/, int /*flag*/) override {
    return 0;
  }

  HostList* Objects() override { return &objects_; }
  HostList* Meshes() override { return &meshes_; }
  HostList* Cameras() override { return &cameras_; }
  HostList* Materials() override { return &materials_; }

  HostMaterial* FindMaterial(MaterialSlot slot) const override;

  // Removes the object from every list and destroys it; its children take
  // its parent, its animation tracks go with it.
  void DeleteObject(RefObject* object);
  // Scene property 21 (radians); absent until set.
  void SetSmoothingAngle(float radians) { smoothingAngle_ = radians; }

  const std::string& documentName() const { return documentName_; }
  int documentForm() const { return documentForm_; }
  const int32_t* viewAngles() const { return viewAngles_; }
  // Null until GetAnimation made one.
  RefAnimation* animation() { return animation_.get(); }
  // Objects in visiting order (see ForEachObject).
  std::vector<RefObject*> ObjectsInTreeOrder();
  // A mesh of the scene (deleted ones too) could not have the arrays a
  // count asked for: the plug-in was given less than it read.
  bool RanOutOfMemory() const;

 private:
  RefObject* Create(HostObjectKind kind);

  // The lists come after the items they hold, so they go first at the end:
  // a list let go of whole costs one pass, items leaving one by one would not.
  std::unordered_map<const RefObject*, std::unique_ptr<RefObject>> ownedObjects_;
  std::unordered_map<MaterialSlot, std::unique_ptr<RefMaterial>> ownedMaterials_;
  RefList objects_, meshes_, cameras_, materials_;
  std::unique_ptr<RefAnimation> animation_;
  std::string documentName_;
  int documentForm_ = 0;
  bool deletedMeshRanOutOfMemory_ = false;
  int32_t viewAngles_[3] = {};
  std::optional<float> smoothingAngle_;
};
