// Corners equal byte for byte become one vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "gltf/triangulate.h"

// Puts each distinct corner into *vertices once, in the order of first
// appearance, and returns the index of each corner's vertex there. The same
// on every platform, so the native and the Windows build write equal bytes.
std::vector<uint32_t> WeldCorners(const std::vector<MeshVertex>& corners,
                                  std::vector<MeshVertex>* vertices);
