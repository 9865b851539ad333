// The state of one export and its chunk writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/chunk.h"
#include "format/text.h"
#include "host/types.h"

class HostKeyframeNode;
class HostKeyframes;
struct HostKeyRecord;
class HostList;
class HostMaterial;
class HostMesh;
class HostObject;
class HostReleasable;
class HostScene;
class HostServices;
class HostStream;

class CobWriter {
 public:
  // Reads the export settings and computes the global transform.
  CobWriter(HostServices& services, HostScene& scene, HostStream& stream, bool ascii);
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

  // Geometry (export/polyhedron.cpp). A node's chunk id N is its item id;
  // the chunks derived from it use N + 1 to N + 15.
  void WriteGroup(HostKeyframeNode* node);
  void WritePolyhedron(HostKeyframeNode* node, HostMesh* mesh, int32_t parentId);
  void WriteDummyPolyhedron(HostKeyframeNode* node);
  void WriteHiddenFlags(HostKeyframeNode* node);
  void WriteHiddenChunk(int32_t chunkId, int16_t value);
  void WriteUnit(HostKeyframeNode* node);

  // Materials and shader boxes (export/material.cpp). The material's chunk
  // ids are its item id M (Mat1) and M + 1 (ShBx).
  void WriteMaterial(int32_t number, HostMaterial* material, HostMesh* mesh, int32_t polyhedronId);

  // Animation (export/animation.cpp), once SetUpKeyframes found the module.
  // PropagateTransforms reduces every node under nodes to what no key
  // animates and rebuilds the world transforms from the reduced ones, under
  // parentWorld (null: none); its walk keeps its own stack, so a tree of any
  // depth fits.
  void PropagateTransforms(HostList* nodes, const Matrix4d* parentWorld);
  // Keeps of the node's local transform only the parts that no key
  // animates; a node without keys keeps it whole.
  void ReduceAnimatedTransform(HostKeyframeNode* node);
  // One Chan chunk for each of the node's position, scale and rotation
  // tracks that has keys, in that order.
  void WriteChannels(HostKeyframeNode* node);

  bool ascii() const { return ascii_; }
  const Matrix4d& globalTransform() const { return globalTransform_; }
  bool moveAxis() const { return moveAxis_; }
  bool animation() const { return animation_; }

 private:
  // Where a re-centred object's axis goes: centre c in object space, and d,
  // the move of its transform's translation.
  struct Recentring {
    Vec3f centre;
    Vec3f translation;
  };

  // Output is gathered in bytes_ and goes to the stream by Flush, which
  // every chunk boundary and every direct stream write calls first. An
  // ASCII chunk stays gathered whole until its size is known.

  // A line of the ASCII form and its terminator; a line feed or carriage
  // return within the text is written as a space.
  void WriteLine(const char* text);
  // Binary fields, little-endian.
  void PutByte(uint8_t value);
  void PutInt16(int16_t value);
  void PutInt32(int32_t value);
  void PutFloats(const float* values, size_t count);
  void PutCountedString(const char* text);
  void FlushIfFull();
  void Flush();
  void BeginChunk(ChunkHeader* header, const char* type, int16_t major, int16_t minor, int32_t id,
                  int32_t parentId);
  void EndChunk(const ChunkHeader& header);

  // A chunk whose body is one 16-bit value, in ASCII the line "label %hd".
  void WriteValueChunk(const char* type, int32_t id, int32_t parentId, const char* label,
                       int16_t value);
  Recentring ComputeRecentring(const HostObject& object) const;
  // Name, axes and Transform blocks, re-centred when recentring is given.
  void WriteObjectBlocks(HostKeyframeNode* node, const char* name, const Recentring* recentring);
  void WriteName(const char* text);
  void WriteAxes(HostKeyframeNode* node, const Vec3f* centre);
  void WriteAxesBlock(const Vec3f& centre, const Vec3f& x, const Vec3f& y, const Vec3f& z);
  void WriteTransform(const Matrix4d& matrix, const Vec3f* translation);
  void WriteVertices(HostMesh* mesh, const Vec3f* offset);
  void WriteTextureVertices(HostMesh* mesh);
  void WriteFaces(HostMesh* mesh);

  // Texture and bump sub-records of Mat1. The texture writer returns
  // whether it wrote one, and the file name it wrote.
  bool WriteTextureRecord(HostMaterial* material, std::string* name);
  void WriteBumpRecord(HostMaterial* material);
  void WriteShaderBox(HostMaterial* material, int32_t materialId, const char* textureName);
  void WriteFloatParameter(const char* name, float value);
  void WriteColourParameter(const char* name, const float* colour);
  void WriteBoolParameter(const char* name, int32_t value);

  // The Chan chunk of one sub-track and its count keys.
  void WriteChannel(HostKeyframeNode* node, int subTrack, int count);
  void WriteKey(int subTrack, const HostKeyRecord& key);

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
  std::string bytes_;       // output not yet handed to the stream
  bool chunkOpen_ = false;  // an ASCII chunk is being gathered
  std::string pairText_;    // one face's pairs, reused from face to face
};
