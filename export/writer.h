// The state of one export and its chunk writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/little_endian.h"
#include "common/worker_threads.h"
#include "format/channel_plan.h"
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

  // Returns 1, or 0 when the keyframe module cannot be set up or, with
  // animation, a node has more keys than the file holds (then nothing has
  // been written).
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
  // tracks that has keys, in that order; a track of more keys than a chunk
  // counts takes several.
  void WriteChannels(HostKeyframeNode* node);
  // Whether the chunks of every node hold all its keys; if not, reports the
  // first node that has more, by name, and returns false. The plans it
  // makes are the ones WriteChannels writes.
  bool EveryNodesKeysFit();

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

  // Output is formatted into out_ and goes to the stream by Flush, when
  // out_ is full and before every direct stream write. An ASCII chunk goes
  // out as it is written and its size is written over the header's zeros at
  // its end; a node with a chunk whose size outgrew the eight digits is
  // written a second time, its sizes then known from the start.

  // A line of the ASCII form and its terminator; a line feed or carriage
  // return within the text is written as a space.
  void WriteLine(const char* text);
  // Binary fields, little-endian.
  void PutByte(uint8_t value);
  void PutInt16(int16_t value);
  void PutInt32(int32_t value);
  void PutFloats(const float* values, size_t count);
  void PutCountedString(const char* text);
  // count free bytes at the end of out_; Commit(end) takes what was
  // written there up to end.
  char* Room(size_t count);
  void Commit(const char* end) { used_ = static_cast<size_t>(end - out_.get()); }
  void Flush();
  void BeginChunk(ChunkHeader* header, const char* type, int16_t major, int16_t minor, int32_t id,
                  int32_t parentId);
  void EndChunk(const ChunkHeader& header);
  // The node's chunks, once (WriteNode writes them again when needed).
  void WriteNodeChunks(HostKeyframeNode* node);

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

  // What the export writes of one face, as the host gives it.
  struct FaceRecord {
    int32_t corners = 0;
    bool hole = false;
    int32_t material = 0;
    const int32_t* vertices = nullptr;
    const int32_t* textureIndices = nullptr;  // null without them
  };
  static FaceRecord FaceOf(HostMesh* mesh, int32_t face);
  static size_t AsciiFaceBound(const FaceRecord& face);
  static char* FormatAsciiFace(const FaceRecord& face, char* out);
  void PutBinaryFace(const FaceRecord& face);

  // The lines of count records, formatted in batches of kRecordBatch, the
  // large ones in pieces on several threads, and written in order.
  // bound(i), called on this thread in order just before record i is
  // formatted, gives the most bytes its lines take (at most 2 MiB);
  // format(i, out), called on any thread, writes them at out and returns
  // their end. Record i is i % kRecordBatch in its batch.
  static constexpr size_t kRecordBatch = size_t{1} << 16;
  void WriteRecordLines(size_t count, const std::function<size_t(size_t)>& bound,
                        const std::function<char*(size_t, char*)>& format);
  static char* EndLine(char* end) {
    *end = '\n';
    return end + 1;
  }

  // Texture and bump sub-records of Mat1. The texture writer returns
  // whether it wrote one, and the file name it wrote.
  bool WriteTextureRecord(HostMaterial* material, std::string* name);
  void WriteBumpRecord(HostMaterial* material);
  void WriteShaderBox(HostMaterial* material, int32_t materialId, const char* textureName);
  void WriteFloatParameter(const char* name, float value);
  void WriteColourParameter(const char* name, const float* colour);
  void WriteBoolParameter(const char* name, int32_t value);

  // The node's channel chunks, planned the first time they are asked for.
  const std::vector<SubTrackPlan>& ChannelPlans(HostKeyframeNode* node);
  // One Chan chunk of a sub-track: the keys the chunk of its plan holds.
  void WriteChannel(HostKeyframeNode* node, int subTrack, const char* type,
                    const ChannelChunk& chunk);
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
  std::unordered_map<const HostKeyframeNode*, std::vector<SubTrackPlan>> channelPlans_;
  LineFormatter line_;
  const RecordFormatter record_;
  std::unique_ptr<char[]> out_;  // output not yet handed to the stream
  size_t used_ = 0;
  // The sizes of the current node's ASCII chunks in the order written, and
  // whether one needs more than eight digits.
  std::vector<long> chunkSizes_;
  bool sizeOutgrown_ = false;
  // On a node's second pass, the next of its chunkSizes_ to write.
  std::optional<size_t> knownSize_;
  // A batch of records formatted in pieces: each one's room in the buffer,
  // and the text each piece wrote.
  std::vector<FaceRecord> faces_;
  std::vector<size_t> recordStarts_;
  std::unique_ptr<char[]> recordText_;
  size_t recordTextSize_ = 0;
  std::vector<std::pair<size_t, size_t>> pieceText_;
  WorkerThreads recordWorkers_;  // joined when the export ends
};
