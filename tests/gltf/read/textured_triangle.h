// A small glTF file for the tests of the images a glTF input holds: one
// triangle drawn once for each image, with a material showing that image.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cobtool_test_support.h"

namespace textured {

// Three positions (doubling as texture coordinates) and three indices.
inline std::string TriangleBuffer() {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint16_t indices[4] = {0, 1, 2, 0};
  std::string bytes(sizeof positions + sizeof indices, '\0');
  std::memcpy(bytes.data(), positions, sizeof positions);
  std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
  return bytes;
}

inline std::string Json(const std::vector<std::string>& imageUris) {
  std::string images, textures, materials, primitives;
  for (size_t i = 0; i < imageUris.size(); ++i) {
    const std::string comma = i == 0 ? "" : ",";
    const std::string index = std::to_string(i);
    images += comma + R"({"uri": ")" + imageUris[i] + R"("})";
    textures += comma + R"({"source": )" + index + "}";
    materials +=
        comma + R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": )" + index + "}}}";
    primitives += comma +
                  R"({"attributes": {"POSITION": 0, "TEXCOORD_0": 2}, "indices": 1, "material": )" +
                  index + "}";
  }
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0, "name": "Tri"}], "meshes": [{"primitives": [)" +
         primitives + R"(]}],
  "materials": [)" +
         materials + R"(], "textures": [)" + textures + R"(], "images": [)" + images + R"(],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
     "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC2"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                  {"buffer": 0, "byteOffset": 0, "byteLength": 24}],
  "buffers": [{"uri": "buf.bin", "byteLength": 44}]})";
}

struct Image {
  std::string uri;    // the file's name beside the glTF file
  std::string bytes;  // what it holds
};

// Writes the glTF file at folder's path (a name or sub/name), its buffer
// and its images beside it; the glTF file's path.
inline std::string Put(const ScratchFolder& folder, const std::string& path,
                       const std::vector<Image>& images) {
  const std::filesystem::path at = folder.File(path);
  std::filesystem::create_directories(at.parent_path());
  const auto beside = [&](const std::string& name) { return (at.parent_path() / name).string(); };
  ScratchFolder::WriteAt(beside("buf.bin"), TriangleBuffer());
  std::vector<std::string> uris;
  for (const Image& image : images) {
    ScratchFolder::WriteAt(beside(image.uri), image.bytes);
    uris.push_back(image.uri);
  }
  ScratchFolder::WriteAt(at.string(), Json(uris));
  return at.string();
}

}  // namespace textured
