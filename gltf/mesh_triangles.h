// A polyhedron's faces as triangles, one welded primitive per material.
#pragma once

#include <cstdint>
#include <vector>

#include "gltf/triangulate.h"
#include "host/object.h"

class RefScene;

struct MaterialTriangles {
  MaterialSlot material = 0;
  std::vector<MeshVertex> vertices;  // each distinct corner once
  std::vector<uint32_t> indices;     // three per triangle
};

struct MeshTriangles {
  // In the order the faces first use their materials.
  std::vector<MaterialTriangles> primitives;
  bool textured = false;  // the mesh has texture coordinates
  int64_t faultyFaces = 0;
};

// Texture coordinates are turned to glTF's, v measured from the top.
MeshTriangles TriangulateMesh(RefScene& scene, HostMesh& mesh, Triangulator& triangulator);
