// A glTF mesh as one polyhedron's mesh: the triangles of every primitive
// (lists, strips and fans), positions welded into shared vertices and
// texture coordinates into texture vertices, each face with its
// primitive's material, and a facet angle that smooths the edges the
// file's normals smooth and keeps the others sharp.
#pragma once

#include <cstdint>
#include <string>

#include <tiny_gltf.h>

#include "gltf/reader/material_reading.h"
#include "gltf/reader/read_notes.h"

class HostMesh;

// Fills mesh (empty) from the glTF mesh. *trianglesLeft bounds the
// triangles the whole scene may take and is lessened by these. False, with
// *error saying why, when an index names a vertex the primitive lacks, a
// position is not finite or the bound is passed.
bool ReadMesh(const tinygltf::Model& model, int meshIndex, MaterialReader& materials,
              HostMesh& mesh, ReadNotes& notes, uint64_t* trianglesLeft, std::string* error);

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
