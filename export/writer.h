// The state of one export and its chunk writers.
#pragma once

#include <cstdint>

#include "format/chunk.h"
#include "format/text.h"
#include "host/types.h"

class HostKeyframeNode;
class HostKeyframes;
class HostList;
class HostMaterial;
class HostMesh;
class HostReleasable;
class HostScene;
class HostServices;
class HostStream;

class CobWriter {
 public:
  // Reads the export settings and computes the global transform.
  CobWriter(HostServices& services, HostScene& scene, HostStream& stream,
            bool ascii);
  // Releases the export data objects and the keyframe module.
  ~CobWriter();
  CobWriter(const CobWriter&) = delete;
  CobWriter& operator=(const CobWriter&) = delete;

  // Returns 1, or 0 when the keyframe module cannot be set up (then nothing
  // has been written).
  int WriteFile();

  // Driver (export/writer.cpp).
  int SetUpKeyframes();
  void WriteTree(HostList* nodes);
  void WriteNode(HostKeyframeNode* node);

  // Geometry (export/polyhedron.cpp).
  void WriteGroup(HostKeyframeNode* node);
  void WritePolyhedron(HostKeyframeNode* node, HostMesh* mesh,
                       int32_t parentId);
  void WriteDummyPolyhedron(HostKeyframeNode* node);
  void WriteHiddenFlags(HostKeyframeNode* node);
  void WriteHiddenChunk(int32_t chunkId, int16_t value);
  void WriteUnit(HostKeyframeNode* node);

  // Materials and shader boxes (export/material.cpp).
  void WriteMaterial(int32_t number, HostMaterial* material, HostMesh* mesh,
                     int32_t polyhedronId);

  // Animation channels (export/animation.cpp, later); call sites are kept.
  void WriteChannels(HostKeyframeNode* node);

  bool ascii() const { return ascii_; }

 private:
  void WriteLine(const char* text);
  void WriteName(const char* text);
  void WriteAxes(HostKeyframeNode* node, const Vec3f* centre);
  void WriteAxesBlock(const Vec3f& centre, const Vec3f& x, const Vec3f& y,
                      const Vec3f& z);
  void WriteTransform(const Matrix4d& matrix, const Vec3f* translation);
  void WriteVertices(HostMesh* mesh, const Vec3f* offset);
  void WriteTextureVertices(HostMesh* mesh);
  void WriteFaces(HostMesh* mesh);

  HostServices& services_;
  HostScene& scene_;
  HostStream& stream_;
  Matrix4d globalTransform_;
  HostReleasable* exportData_[2] = {nullptr, nullptr};
  HostKeyframes* keyframes_ = nullptr;
  bool ascii_;
  bool moveAxis_ = false;
  bool animation_ = false;
  LineFormatter line_;
};
