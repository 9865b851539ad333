// Value types shared by the plug-in and every host.
#pragma once

#include <cstddef>
#include <cstdint>

// 4 x 4 doubles, row by row (row r, column c at index 4r + c); the
// translation sits in row 3, columns 0 to 2 (points are row vectors).
struct Matrix4d {
  double m[16];
  double& at(int row, int column) { return m[4 * row + column]; }
  double at(int row, int column) const { return m[4 * row + column]; }
};

struct Vec3f {
  float x, y, z;
};

// A 16-byte class identifier, compared byte by byte.
struct HostGuid {
  uint8_t bytes[16];
};

// Rotations are unit quaternions in host order (x, y, z, w).
struct Rotation4f {
  float v[4];
};

// What HostServices::DecomposeMatrix fills, in this order.
struct MatrixParts {
  float translation[3];
  float rotation[4];
  float secondRotation[4];
  float scale[3];
  float scaleSign;
};

// Object kinds are single bits so that a mask selects by kind.
enum HostObjectKind : uint16_t {
  kKindPolyhedron = 1,
  kKindLight = 2,
  kKindCamera = 4,
  kKindBone = 8,
};
constexpr uint32_t kAllObjectKinds = 0x1FF;

// Key sub-tracks of an object.
enum SubTrack : int {
  kSubTrackPosition = 1,
  kSubTrackRotation = 2,
  kSubTrackScale = 3,
};

// Severity of HostServices::ReportMessage.
enum MessageSeverity : int {
  kSeverityError = 1,
  kSeverityWarning = 2,
};
