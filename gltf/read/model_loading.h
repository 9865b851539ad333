// A glTF file's bytes as a tinygltf model: JSON (.gltf) or binary (.glb),
// told apart by the binary container's magic. Images are kept as the file
// holds them, never decoded; buffers and images named by a relative URI
// are read from the file's folder only, and only regular files within it.
#pragma once

#include <string>
#include <string_view>

#include <tiny_gltf.h>

// False, with *error saying what is wrong, when the bytes are not a glTF
// file the library can read.
bool LoadModel(std::string_view bytes, const std::string& folder, tinygltf::Model* model,
               std::string* error);
