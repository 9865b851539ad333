// What a glTF file cobtool wrote holds, counted from its JSON, for the line
// that names it.
#pragma once

#include <cstdint>
#include <string>

struct GltfContents {
  int64_t nodes = 0;
  int64_t meshes = 0;
  int64_t materials = 0;
  int64_t animations = 0;
};

// False when the file at path cannot be read back as glTF JSON (a .glb's
// first chunk). Only the JSON is read.
bool CountGltfFile(const std::string& path, GltfContents* contents);

// ": 6 nodes, 1 mesh, 1 material, 0 animations" as the file at path holds
// them; empty when it cannot be read back.
std::string WrittenGltfCounts(const std::string& path);
