// Smoothing: the normal at each corner of a mesh's polygons.
#pragma once

#include <array>
#include <vector>

#include "gltf/mesh_polygons.h"

// Per corner a unit normal: the polygon's own, averaged (weighted by the
// corner's angle) with those of the polygons it reaches around the corner's
// vertex across edges where the two polygons meet within both their facet
// angles. Edges where they meet at a sharper angle keep the normals apart.
std::vector<std::array<float, 3>> CornerNormals(const MeshPolygons& mesh, const Vec3f* vertices);
