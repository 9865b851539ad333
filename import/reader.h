// The state of one import and its chunk readers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "format/chunk.h"
#include "host/types.h"

class HostAnimation;
class HostMaterial;
class HostMesh;
class HostObject;
class HostScene;
class HostServices;
class HostStream;

// The per-object import record, kept in the object's plug-in slot from its
// creation until ReleaseAxisRecord.
struct AxisRecord {
  Matrix4d axes;           // rows x, y, z axis and centre
  HostObject* axisObject;  // the "Axis." object above an animated object
  uint32_t parentId;       // 0: no parent
  int32_t hidden;          // 1: becomes property 223 on a polyhedron
};

class CobReader {
 public:
  CobReader(HostServices& services, HostStream& stream, HostScene& scene);

  // Tests the file header and sets the form; non-zero when it may be read.
  int CheckHeader();
  // Reads every chunk and runs the finishing passes; returns 1.
  int ReadFile();

  bool ascii() const { return ascii_; }

  // The object whose id is parentId; null for 0 or when none has it.
  HostObject* FindParentObject(uint32_t parentId) const;

  // Object blocks and chunk readers (import/polyhedron.cpp).
  int ReadName(HostObject* object);
  int ReadAxes(Matrix4d* axes);
  int ReadTransform(HostObject* object);
  // The chunk's id, then the name, a record holding the axes, and the
  // transform: how every object chunk that makes one object begins.
  void ReadObjectBlocks(HostObject* object, const ChunkHeader& header);
  int ReadGroup(const ChunkHeader& header);
  int ReadBone(const ChunkHeader& header);
  int ReadPolyhedron(const ChunkHeader& header);
  int ReadHidden(const ChunkHeader& header);
  int NegateTextureV(HostObject* polyhedron);

  // Materials (import/material.cpp).
  int ReadMaterial(const ChunkHeader& header);
  // Gives each face still holding a bare number the material that number's
  // first Mat1 chunk named, or else the scene's first material.
  void ResolveFaceMaterials(HostObject* polyhedron);

  // Lights, cameras, saved views and render options
  // (import/light_camera.cpp).
  int ReadLight(const ChunkHeader& header);
  int ReadCamera(const ChunkHeader& header);
  // 0 for a version other than 0.04, 0.05 and 0.08 (reported) or an eye
  // line that does not parse.
  int ReadViews(const ChunkHeader& header);
  // Sets the frame rate; 0 when the ASCII frame-rate line does not parse.
  int ReadRenderOptions(const ChunkHeader& header);
  // Scene files: deletes every camera not read from a Came chunk that
  // equals one kept before it in the camera list.
  void RemoveDuplicateCameras();

  // Shader boxes (import/shader_box.cpp): the texture of the colour shader
  // of the material whose Mat1 chunk the box names as its parent.
  int ReadShaderBox(const ChunkHeader& header);

  // A "Scen" chunk: the file is a scene file; its body is not read.
  int MarkSceneFile(const ChunkHeader& header);

  // Animation channels (import/animation.cpp). A rotation, position or
  // scale channel becomes keys, at the frame rate in force, on the axis
  // object above its owner; 1 when read, 0 when skipped.
  int ReadChannel(const ChunkHeader& header);

 private:
  void DispatchChunk(const ChunkHeader& header);
  // ASCII form: a chunk whose size no longer meets the next chunk, since
  // the file's line ends were changed (LF to CR LF or back), gets the size
  // that does; the first chunk shifted by its line count says so, once, with
  // severity 2.
  void CorrectShiftedSize(ChunkHeader* header);
  void RunFinishingPasses();
  // Links every object to the object its chunk named as parent, unless the
  // link, made in list order, would close a cycle; such an object keeps no
  // parent. Linear in the objects.
  void LinkParents();
  // Attaches a zeroed record with the chunk's parent id to a new object.
  AxisRecord* AttachAxisRecord(HostObject* object, uint32_t parentId);
  // A channel's name and type: the kind of channel (0: skipped).
  int ReadChannelType(const ChunkHeader& header);
  // A channel's flags (not kept) and key count.
  int32_t ReadKeyCount();
  // The "Axis." object between owner and its parent, made at the owner's
  // first channel: it takes the owner's axes and its parent id.
  HostObject* AxisObjectOf(HostObject* owner, AxisRecord* record);
  // Reads one whole line into line_, however long: names and map file names
  // come back as they were written and the blocks after them stay in step.
  // False at the end.
  bool ReadLine();
  const char* line() const { return line_.c_str(); }
  // One sub-view of a Vews chunk: its zoom and axes; false when an ASCII
  // line does not parse.
  bool ReadEyeRecord(float* zoom, Matrix4d* axes);
  int ReadEyeList(const ChunkHeader& header);
  int ReadSavedViews(const ChunkHeader& header);
  // A camera made from a saved view; name may be null.
  void MakeViewCamera(float zoom, const Matrix4d& axes, const char* name);
  void SkipLines(int count);

  HostServices& services_;
  HostStream& stream_;
  HostScene& scene_;
  bool ascii_ = false;
  float frameRate_ = 30.0f;
  bool readAnimation_ = true;
  bool sceneFile_ = false;
  bool reportedLineEnds_ = false;
  std::string line_;
  // Per polyhedron, the material of each bare number by the first Mat1
  // chunk that named it; the faces take them in one pass at the end.
  std::unordered_map<const HostMesh*, std::unordered_map<uint16_t, HostMaterial*>>
      materialsByNumber_;
  // Each material by its Mat1 chunk's id, and whether that chunk held a
  // texture record, for the shader box that follows it.
  struct ChunkMaterial {
    HostMaterial* material;
    bool textureRecord;
  };
  std::unordered_map<int32_t, ChunkMaterial> chunkMaterials_;
};

// What the key pass works with: the controller the keys are in and the
// services that take transforms apart.
struct KeyPass {
  HostAnimation& animation;
  HostServices& services;
};

// ForEachObject callback, context a KeyPass: makes an imported object's keys
// absolute. The rest transform (relative to the parent) is added to the
// position keys, composed after the rotation keys and multiplies the scale
// keys; a sub-track without keys gets one at time 0 holding the rest value.
// Returns 1.
int ApplyTransformToKeys(HostObject* object, void* context);

// ForEachObject callback: frees an object's record (turning its hidden flag
// into property 223 on polyhedra) and clears the slot. Returns 1.
int ReleaseAxisRecord(HostObject* object, void* context);
