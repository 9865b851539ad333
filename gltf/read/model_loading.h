// A glTF file's bytes as a tinygltf model: JSON (.gltf) or binary (.glb),
// told apart by the binary container's magic. The JSON's nesting is
// bounded before the library converts it. Images are kept as the file
// holds them, never decoded; buffers and images named by a relative URI
// are read from the file's folder only (see folder_file.h), a buffer's
// file only when it holds the length the buffer declares, and one file
// named by several images once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tiny_gltf.h>

// The most bytes a file an image names may hold.
constexpr uint64_t kLargestImageFile = uint64_t{256} << 20;

struct ModelFiles {
  // For each image, the first image showing the same bytes (the same file
  // beside the glTF file, or the same span of one buffer view's buffer);
  // its own index when no image before it does. Only the first holds them.
  std::vector<int> imageOwners;
  // Why files that images name were not read, one line each.
  std::vector<std::string> unread;
  // What the files beside the glTF file held, each file counted once.
  uint64_t bytesRead = 0;
};

// False, with *error saying what is wrong, when the bytes are not a glTF
// file the library can read or a file it names cannot be read as needed.
// Without images, no file an image names is opened.
bool LoadModel(std::string_view bytes, const std::string& folder, bool images,
               tinygltf::Model* model, ModelFiles* files, std::string* error);
