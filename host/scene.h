// The host scene one import or export works on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/animation.h"
#include "host/list.h"
#include "host/object.h"
#include "host/types.h"

class HostStream;

// A host object the plug-in holds and gives back.
class HostReleasable {
 public:
  virtual void Release() = 0;

 protected:
  ~HostReleasable() = default;
};

// Called by HostScene::ForEachObject; returning 0 stops the walk.
using ObjectCallback = int (*)(HostObject* object, void* context);

// Document properties.
enum DocumentProperty : int {
  kDocName = 1,        // zero-terminated text
  kDocForm = 3,        // integer: 1 ASCII, 2 binary
  kDocViewAngles = 6,  // three 32-bit values
};

class HostScene {
 public:
  // Polyhedron objects (groups are empty polyhedra) go to the mesh list.
  virtual HostObject* CreateMesh() = 0;
  virtual HostObject* CreateBone() = 0;
  virtual HostObject* CreateLight() = 0;
  virtual HostObject* CreateCamera() = 0;
  virtual HostMaterial* CreateMaterial() = 0;

  // Document properties: integers by value, the others by address.
  virtual int SetProperty(int property, intptr_t value) = 0;
  // Scene float properties (21: smoothing angle in radians). Copies the
  // value and returns non-zero when the scene has the property.
  virtual int GetProperty(int property, void* buffer, size_t capacity) const = 0;

  // Materials with equal properties become one; faces follow.
  virtual int JoinEqualMaterials() = 0;
  // Calls back every object whose kind is in kindMask, parents before
  // children; start null means from the first object.
  virtual int ForEachObject(HostObject* start, uint32_t kindMask, ObjectCallback callback,
                            void* context) = 0;
  // The animation controller; create non-zero makes one when missing.
  virtual HostAnimation* GetAnimation(int create) = 0;

  // A uniform scale about the origin that makes the largest extent of the
  // scene's bounding box equal to size.
  virtual int ComputeRescaleMatrix(Matrix4d* matrix, float size, int flag) = 0;
  // The export data hand-over; a host without such data answers null.
  virtual HostReleasable* QueryExportData() = 0;
  virtual HostReleasable* OpenExportData(HostReleasable* query, int code) = 0;
  virtual int WriteExportData(HostReleasable* pair[2], HostStream* stream, const HostGuid& pluginId,
                              int flag) = 0;

  virtual HostList* Objects() = 0;
  virtual HostList* Meshes() = 0;
  virtual HostList* Cameras() = 0;
  virtual HostList* Materials() = 0;

 protected:
  ~HostScene() = default;
};
