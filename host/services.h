// The host's general services, kept by the plug-in from initialisation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/types.h"

class HostKeyframes;
class HostList;
class HostReleasable;
struct FileTypeDescriptor;

class HostServices {
 public:
  // Registration (at initialisation).
  virtual intptr_t GetPluginHandle(intptr_t moduleInstance) = 0;
  virtual int RegisterIcon(intptr_t moduleInstance, int resource, const HostGuid& iconId) = 0;
  virtual int RegisterFileType(const FileTypeDescriptor* descriptor) = 0;

  // Entry n of the plug-in's string table as 16-bit text, owned by the host
  // and valid until the next call; null when there is no such entry.
  virtual const char16_t* GetString(intptr_t pluginHandle, int entry) = 0;
  // Replaces '#n' control texts of a dialog window by entry n.
  virtual int LocaliseDialog(intptr_t pluginHandle, void* window) = 0;
  virtual int ShowHelp(const char* file, int flag) = 0;
  // Reads the number in a dialog control, checks it against the bounds and
  // stores it; 0 when it is not valid.
  virtual int GetDialogFloat(void* window, int control, float* value, float minimum, float maximum,
                             int flag) = 0;

  // Settings, keyed by plug-in id and key; reads return fallback when the
  // store does not hold the key.
  virtual int GetIntSetting(const HostGuid& id, const char* key, int fallback) = 0;
  virtual void SetIntSetting(const HostGuid& id, const char* key, int value) = 0;
  virtual float GetFloatSetting(const HostGuid& id, const char* key, float fallback) = 0;
  virtual void SetFloatSetting(const HostGuid& id, const char* key, float value) = 0;

  virtual void ReportMessage(int severity, const char* text) = 0;
  virtual void SetStatusText(int kind, const char* text) = 0;

  // A new empty list that the plug-in releases.
  virtual HostList* CreateList() = 0;
  // A host module by name ("KFSAVE": the keyframe module); null when none.
  virtual HostKeyframes* FindModule(const char* name) = 0;
  virtual HostReleasable* CreateBuffer(int32_t size) = 0;

  // Matrix and vector operations (points are row vectors: p' = p M).
  virtual void SetIdentity(Matrix4d* matrix) = 0;
  virtual void TransformPoint(const Matrix4d& matrix, const Vec3f& in, Vec3f* out) = 0;
  virtual void TransformVector(const Matrix4d& matrix, const Vec3f& in, Vec3f* out) = 0;
  // Adds offset to the matrix's translation.
  virtual void Translate(Matrix4d* matrix, const Vec3f& offset) = 0;
  // matrix = matrix x other (matrix applies first).
  virtual void MultiplyMatrix(Matrix4d* matrix, const Matrix4d& other) = 0;
  // result = first x second.
  virtual void MatrixProduct(const Matrix4d& first, const Matrix4d& second, Matrix4d* result) = 0;
  virtual int MatricesEqual(const Matrix4d& a, const Matrix4d& b, double tolerance) = 0;
  // Scale along x, y, z of the matrix's rows 0 to 2.
  virtual void GetMatrixScale(const Matrix4d& matrix, float scale[3]) = 0;
  // result = object relative to parent (object x inverse(parent)).
  virtual void RelativeTransform(const Matrix4d& object, Matrix4d* result,
                                 const Matrix4d& parent) = 0;
  virtual void DecomposeMatrix(const Matrix4d& matrix, MatrixParts* parts) = 0;
  // result = first then second.
  virtual void ComposeRotations(Rotation4f* result, const Rotation4f& first,
                                const Rotation4f& second) = 0;
  // matrix = scale x matrix.
  virtual void Scale(Matrix4d* matrix, const Vec3f& scale) = 0;
  virtual void RotationToMatrix(const Rotation4f& rotation, Matrix4d* matrix) = 0;
  // Clamps each of the three values to [low, high].
  virtual void ClampVector(float value[3], float low, float high) = 0;

 protected:
  ~HostServices() = default;
};
