// The model's materials, each made when a face first uses its host
// material.
#pragma once

#include <unordered_map>

#include <tiny_gltf.h>

#include "gltf/write/texture_images.h"
#include "host/object.h"

class RefScene;

class ModelMaterials {
 public:
  ModelMaterials(RefScene& scene, tinygltf::Model& model, TextureImages& images);

  // The material of a face slot; -1 for a slot that holds none.
  int IndexOf(MaterialSlot slot);
  // Whether the material at index shows a texture.
  bool Textured(int index) const;

 private:
  tinygltf::Material Made(const HostMaterial& material);

  RefScene& scene_;
  tinygltf::Model& model_;
  TextureImages& images_;
  std::unordered_map<MaterialSlot, int> indices_;
};
