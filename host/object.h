// Scene objects, their meshes and materials.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/list.h"
#include "host/types.h"

class HostMesh;

// Light fields the import writes directly.
enum LightKind : int32_t {
  kLightLocal = 0,
  kLightSpot = 1,
  kLightInfinite = 2,
};

struct HostLightFields {
  int32_t kind;
  float colour[3];
  float intensity;
  int16_t falloff;
  int16_t secondFalloff;
  float coneAngle;   // radians
  float innerAngle;  // radians
  Vec3f direction;
};

// Bit of HostObject::Flags that says a light casts shadows.
constexpr uint32_t kShadowFlag = 8;

// The 44-byte record exchanged with HostObject::LockMesh/UnlockMesh, eleven
// little-endian 32-bit fields. The mesh field is pointer-wide natively.
struct MeshLockRequest {
  uint32_t size;       // 44
  uint32_t mode;       // 1
  uint32_t reserved0;  // 0
  uintptr_t mesh;      // filled by the host: the HostMesh
  uint32_t mask;       // 65535
  uint32_t reserved1[4];
  uint32_t flags;      // 145
  uint32_t reserved2;  // 0
};

class HostObject : public HostItem {
 public:
  // Kind bits (HostObjectKind).
  virtual uint16_t Kind() const = 0;
  // A pointer-sized field the host leaves to the plug-in.
  virtual void* PluginSlot() const = 0;
  virtual void SetPluginSlot(void* value) = 0;
  virtual HostObject* Parent() const = 0;
  virtual void SetParent(HostObject* parent) = 0;
  // The world (absolute) transform, as the files store it.
  virtual Matrix4d& Transform() = 0;
  virtual void SetTransform(const Matrix4d& transform) = 0;
  // Flag word; bit kShadowFlag is a light's shadow bit.
  virtual uint32_t& Flags() = 0;
  // One further attribute word that an axis object copies from its owner.
  virtual uint32_t& AttributeWord() = 0;

  virtual int SetName(const char* name) = 0;
  // Copies the name (or the display name) with a terminating zero into
  // buffer, cut to capacity - 1 characters; returns its length.
  virtual int GetName(char* buffer, size_t capacity) const = 0;
  virtual int GetDisplayName(char* buffer, size_t capacity) const = 0;

  // Numbered integer properties (100 to 102, 223, ...).
  virtual int SetProperty(int property, intptr_t value) = 0;
  virtual intptr_t GetProperty(int property, intptr_t fallback) const = 0;

  // Maps a point by the object's own transform.
  virtual void TransformPoint(const Vec3f& in, Vec3f* out, int flag) const = 0;
  // min x, y, z, max x, y, z of the mesh in object space; 0 without one.
  virtual int GetBoundingBox(float box[6], int flag) const = 0;
  // Removes the object from the scene and all its lists at once.
  virtual void Delete() = 0;

  // The mesh of a polyhedron object (null for other kinds).
  virtual HostMesh* Mesh() = 0;
  virtual int LockMesh(MeshLockRequest* request) = 0;
  virtual int UnlockMesh(MeshLockRequest* request) = 0;

  // Lights: the light's own fields (null for other kinds).
  virtual HostLightFields* LightFields() = 0;

  // Cameras.
  virtual void SetLookDirection(const Vec3f& direction, int flag) = 0;
  virtual void SetUpDirection(const Vec3f& direction, int flag) = 0;
  virtual void SetViewAngle(float radians) = 0;
  virtual float GetViewAngle() const = 0;

 protected:
  ~HostObject() = default;
};

// A face's material slot: below kFirstMaterialSlot a bare material number,
// otherwise the address of a HostMaterial.
using MaterialSlot = uintptr_t;
constexpr MaterialSlot kFirstMaterialSlot = 65536;

// Face flag bits the import sets.
constexpr uint32_t kFaceVisibleFlags = 1 | 2 | 4;
constexpr uint32_t kFaceHoleFlag = 0x200;

// Flat mesh storage: one vertex array, one texture-vertex array, and the
// corners of all faces in one array with per-face offsets, filled in face
// order by SetFaceVertexCount.
class HostMesh {
 public:
  // Counts allocate the arrays (values zeroed); flag 1 discards old contents.
  virtual int SetVertexCount(int32_t count, int flag) = 0;
  virtual int SetTextureVertexCount(int32_t count, int flag) = 0;
  // commonVertexCount -1: each face has its own count (SetFaceVertexCount).
  virtual int SetFaceCount(int32_t count, int32_t commonVertexCount, int flag) = 0;
  virtual int EnableFaceTextureIndices(int enable, int flag) = 0;
  virtual int AllocFaceFlags() = 0;
  virtual int AllocFaceMaterials() = 0;
  // Faces must be given their counts in face order, 0 first.
  virtual int SetFaceVertexCount(int32_t face, int32_t count) = 0;

  virtual int32_t VertexCount() const = 0;
  virtual Vec3f* Vertices() = 0;  // x, y, z per vertex
  virtual int32_t TextureVertexCount() const = 0;
  virtual float* TextureVertices() = 0;  // u, v per texture vertex
  virtual int32_t FaceCount() const = 0;
  virtual int32_t FaceVertexCount(int32_t face) const = 0;
  virtual int32_t* FaceVertices(int32_t face) = 0;
  // Null when the mesh has no texture indices.
  virtual int32_t* FaceTextureIndices(int32_t face) = 0;
  virtual uint32_t& FaceFlags(int32_t face) = 0;
  virtual MaterialSlot& FaceMaterial(int32_t face) = 0;
  virtual int32_t GetMaxFaceVertexCount() const = 0;

  // The materials the faces use, in first-use order; the caller releases it.
  // Null when the mesh has no face materials.
  virtual HostList* GetMaterialList(int flag) = 0;
  // Float properties (300: smoothing angle in radians). Copies the value
  // into buffer and returns non-zero when the mesh has the property.
  virtual int GetProperty(int property, void* buffer, size_t capacity) const = 0;

 protected:
  ~HostMesh() = default;
};

// A material's texture (index 0) or bump (index 1) map.
struct HostMapFile {
  const char* fileName;
};
struct HostMaterialMap {
  int32_t inUse;
  const HostMapFile* file;  // may be null
};

class HostMaterial : public HostItem {
 public:
  // Property 209 passes its integer value itself; every other property the
  // address of its value (float, three floats, or a zero-terminated text).
  virtual int SetProperty(int property, intptr_t value) = 0;
  // 209: returns the value (buffer unused). Others: copies the value into
  // buffer (texts cut to capacity - 1 and terminated) and returns non-zero
  // when the material has the property.
  virtual intptr_t GetProperty(int property, void* buffer, size_t capacity) const = 0;
  // Null when the material has no such map.
  virtual const HostMaterialMap* GetMap(int index) const = 0;
  virtual int32_t ExportNumber() const = 0;
  virtual void SetExportNumber(int32_t number) = 0;

 protected:
  ~HostMaterial() = default;
};

// Material property ids.
enum MaterialProperty : int {
  kMatAmbient = 200,
  kMatColour = 201,
  kMatSpecular = 202,
  kMatTextureFile = 204,
  kMatTextureRepeatS = 205,
  kMatTextureRepeatT = 206,
  kMatTextureOffsetS = 207,
  kMatTextureOffsetT = 208,
  kMatShading = 209,
  kMatAlpha = 210,
  kMatFacetAngle = 211,
  kMatMirror = 213,
  kMatExponent = 224,
  kMatRefraction = 226,
  kMatBumpRepeatS = 16642,
  kMatBumpRepeatT = 16643,
  kMatBumpOffsetS = 16644,
  kMatBumpOffsetT = 16645,
  kMatBumpAmplitude = 16647,
  kMatBumpFile = 16648,
};
