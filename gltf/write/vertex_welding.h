// Corners equal byte for byte become one vertex, in the order of first use.
// A large mesh is welded in runs of corners, each by a CornerWelder on a
// thread of its own, and the runs are then put together (JoinRuns): each
// vertex takes the index of its first use in all the runs, as welding them
// in one would give. The same on every platform, so the native and the
// Windows build write equal bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gltf/write/triangulate.h"

class WorkerThreads;

// The hash the welding tables place a corner by.
uint64_t CornerHash(const MeshVertex& corner);

// Slots of vertex indices placed by hash, at most three quarters full: the
// pieces' tables are held together while a part is made.
class WeldingTable {
 public:
  // The index of the vertex that same(index) finds at hash, or else
  // added, the index next (the count so far).
  template <typename Same>
  uint32_t Find(uint64_t hash, uint32_t next, Same same, bool* added);
  // Room for count vertices without growing.
  void Reserve(size_t count);

 private:
  struct Slot {
    uint32_t index;
    uint32_t hash;  // the hash's low half
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;
  void Grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// One run of corners welded: the distinct ones in the order of first use,
// and each corner's index among them, in 16 bits while every index fits
// (wideIndices empty), else all in 32.
struct WeldedRun {
  std::vector<MeshVertex> vertices;
  std::vector<uint8_t> hashTops;  // of each vertex, the top byte of its CornerHash
  std::vector<uint16_t> shortIndices;
  std::vector<uint32_t> wideIndices;

  size_t indexCount() const { return shortIndices.size() + wideIndices.size(); }
  // Calls visit(index) for each corner's index in order.
  template <typename Visit>
  void ForEachIndex(Visit visit) const {
    for (const uint16_t index : shortIndices) visit(uint32_t{index});
    for (const uint32_t index : wideIndices) visit(index);
  }
};

// Welds a run of corners, one after another.
class CornerWelder {
 public:
  // Appends corner's index to run's, its vertex to run's when new.
  void Add(const MeshVertex& corner, WeldedRun* run);
  // Room for count distinct corners without growing.
  void Reserve(size_t count) { table_.Reserve(count); }

 private:
  WeldingTable table_;
};

// Welded vertices as glTF's arrays take them.
struct WeldedArrays {
  std::vector<float> positions, normals, uvs;  // 3, 3 and 2 per vertex
  std::vector<uint32_t> indices;
};

// Puts runs of corners together, each run in a group (groupOf[run], below
// groupCount): each group's vertices in the order of first use over its
// runs in run order, as welding each group's corners in one run would
// give. Hands take each group's arrays in group order, each made and
// handed on before the next group's are made, letting the group's runs go
// as they are copied. Works on the workers' threads, each looking up the
// vertices of some hashes, of at least verticesPerShard vertices (the
// result is the same for any), and empties the runs.
void JoinRuns(std::vector<WeldedRun>& runs, const std::vector<uint32_t>& groupOf,
              size_t groupCount, WorkerThreads& workers, size_t verticesPerShard,
              const std::function<void(size_t group, WeldedArrays&& arrays)>& take);

// Puts each distinct corner into *vertices once, in the order of first
// appearance, and returns the index of each corner's vertex there.
std::vector<uint32_t> WeldCorners(const std::vector<MeshVertex>& corners,
                                  std::vector<MeshVertex>* vertices);
