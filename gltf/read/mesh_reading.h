// A glTF mesh as one polyhedron's mesh: the triangles of every primitive
// (lists, strips and fans), positions welded into shared vertices and
// texture coordinates into texture vertices, each face with its
// primitive's material, and a facet angle that smooths the edges the
// file's normals smooth and keeps the others sharp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/read/material_reading.h"
#include "gltf/read/read_notes.h"

class HostMesh;

class PrimitiveReader;

// Each glTF mesh read once, and a polyhedron's mesh filled from it for
// every node that uses it.
class MeshReader {
 public:
  // trianglesLeft bounds the triangles the whole scene may take.
  MeshReader(const tinygltf::Model& model, MaterialReader& materials, ReadNotes& notes,
             uint64_t trianglesLeft);
  ~MeshReader();

  // Fills mesh (empty) from the glTF mesh, its positions and normals
  // turned from glTF's Y up to the files' Z up when zUp. False, with
  // *error saying why, when an index names a vertex the primitive lacks, a
  // position is not finite or the bound is passed.
  bool Read(int meshIndex, bool zUp, HostMesh& mesh, std::string* error);

 private:
  const tinygltf::Model& model_;
  MaterialReader& materials_;
  ReadNotes& notes_;
  uint64_t trianglesLeft_;
  std::map<int, std::unique_ptr<PrimitiveReader>> read_;
};

// The facet angle for edges whose dihedral angles are given with whether
// the normals smooth them: the angle that sorts the most of them right
// (an edge is smooth up to the angle and sharp beyond), halfway between
// the two edges it falls between. 0 when no edge is smooth, pi when none
// is sharp, 30 degrees when there is no edge between faces at an angle.
struct EdgeShading {
  double angle;
  bool smooth;
};
double FacetAngleOf(std::vector<EdgeShading> edges);
