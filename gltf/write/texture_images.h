// The images and textures of a model: each image file a material names,
// found in the folders the options give and embedded, referred to where it
// is, or named for a copy beside the file, as they say.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/write/gltf_writer.h"
#include "gltf/write/model_buffer.h"

class TextureImages {
 public:
  // Each image found in no folder adds one line to *notes saying where it
  // was looked for, each that is no texture image this writer takes
  // (image_decoding.h) one saying why; either is left out, and the file
  // refers to no image that is not there. With no folders, every image is
  // referred to by its file name instead, unlooked for.
  TextureImages(tinygltf::Model& model, ModelBuffer& buffer, GltfTextureOptions options,
                std::vector<std::string>* notes);

  // The texture showing the file a material names (a path or a file name);
  // -1 when the name holds no file name or the image is left out.
  int TextureOf(const std::string& hostPath);

  // The image files the model refers to by URI, relative to its folder
  // (UTF-8), in the order first used.
  const std::vector<std::string>& referencedFiles() const { return referenced_; }
  // The copies to be made beside the file (kCopy), their names held.
  const std::vector<GltfReport::ImageCopy>& copies() const { return copies_; }

 private:
  int Found(const std::string& hostPath);
  int Held(const std::string& fileName, const std::vector<unsigned char>& bytes);
  bool Place(const std::filesystem::path& file, tinygltf::Image* image);
  void Embed(const std::vector<unsigned char>& bytes, const std::string& mimeType,
             tinygltf::Image* image);
  void Refer(const std::string& relativePath, tinygltf::Image* image);
  int Added(tinygltf::Image image);

  tinygltf::Model& model_;
  ModelBuffer& buffer_;
  GltfTextureOptions options_;
  std::vector<std::string>& notes_;
  std::map<std::string, int> textures_;                   // by the name
  std::map<std::filesystem::path, int> texturesOfFiles_;  // by the image file found
  std::set<std::string> unfound_;                         // the file names of images found nowhere
  std::vector<std::string> referenced_;
  std::vector<GltfReport::ImageCopy> copies_;
};
