// Corners equal byte for byte become one vertex, in the order of first use.
// A large mesh is welded in pieces: each piece's corners by a CornerWelder,
// then the pieces' vertices in piece order by a PrimitiveVertices, which
// gives each the index of its first use in the whole run of corners. The
// same on every platform, so the native and the Windows build write equal
// bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "gltf/triangulate.h"

// The hash the welding tables place a corner by.
uint64_t CornerHash(const MeshVertex& corner);

// Slots of vertex indices placed by hash, at most half full.
class WeldingTable {
 public:
  // The index of the vertex that same(index) finds at hash, or else
  // added, the index next (the count so far).
  template <typename Same>
  uint32_t Find(uint64_t hash, uint32_t next, Same same, bool* added);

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

// The distinct corners of one run of corners, in the order of first use.
class CornerWelder {
 public:
  // The index of corner's vertex, which is added when new.
  uint32_t Add(const MeshVertex& corner);
  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<uint64_t>& hashes() const { return hashes_; }

 private:
  WeldingTable table_;
  std::vector<MeshVertex> vertices_;
  std::vector<uint64_t> hashes_;
};

// The welded vertices of one primitive as glTF's arrays take them.
class PrimitiveVertices {
 public:
  // The index of the vertex, which is added when new; hash its CornerHash.
  uint32_t Add(const MeshVertex& vertex, uint64_t hash);
  size_t size() const { return positions.size() / 3; }

  std::vector<float> positions, normals, uvs;  // 3, 3 and 2 per vertex

 private:
  WeldingTable table_;
};

// Puts each distinct corner into *vertices once, in the order of first
// appearance, and returns the index of each corner's vertex there.
std::vector<uint32_t> WeldCorners(const std::vector<MeshVertex>& corners,
                                  std::vector<MeshVertex>* vertices);
