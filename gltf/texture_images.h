// The images and textures of a model: each file referenced by its name,
// or embedded into the model's buffer when it is found where the caller
// says images are.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/model_buffer.h"

class TextureImages {
 public:
  // embedFrom: the folder whose images are embedded; empty embeds none.
  // Each image missing there adds one line to *notes and is referenced by
  // its name instead; one there that is no texture image this writer takes
  // (image_decoding.h) adds one line and is left out.
  TextureImages(tinygltf::Model& model, ModelBuffer& buffer, std::string embedFrom,
                std::vector<std::string>* notes);

  // The texture showing the file a material names (a path or a file name);
  // -1 when the name holds no file name or the image is left out.
  int TextureOf(const std::string& hostPath);

  // The file names the model refers to by URI (UTF-8), in the order first
  // used.
  const std::vector<std::string>& referencedFiles() const { return referenced_; }

 private:
  enum class Embedding { kEmbedded, kMissing, kUnusable };
  Embedding Embed(const std::string& fileName, tinygltf::Image* image);
  void Reference(const std::string& fileName, tinygltf::Image* image);

  tinygltf::Model& model_;
  ModelBuffer& buffer_;
  std::string embedFrom_;
  std::vector<std::string>& notes_;
  std::map<std::string, int> textures_;  // by file name
  std::vector<std::string> referenced_;
};
