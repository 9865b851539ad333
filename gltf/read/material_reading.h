// glTF materials as the host's: colour, alpha, specular and shading from
// the metallic-roughness model (or the specular-glossiness extension's),
// the base colour (or diffuse) texture with its placement, and the facet
// angle each polyhedron's normals call for.
// Images the file holds become image files named to stand beside the
// output.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/read/read_notes.h"
#include "host/object.h"

class RefScene;

// An image to be written beside the output, under a name that is a plain
// file name (no folder, no parent step) whatever the glTF file called it.
struct ImageFile {
  std::string fileName;  // UTF-8
  std::vector<unsigned char> bytes;
};

// The name a material gives an image file: in the files' Windows-1252
// where that has each of its characters, else its UTF-8 as it is.
std::string TextureNameOf(const std::string& fileName);

// The sentence that says a material extension is not read.
std::string MaterialExtensionLeftOut(const std::string& extension);

// The texture that gives a material's colour: the base colour texture, or
// the specular-glossiness extension's diffuse texture.
struct ColourTexture {
  int index = -1;  // -1: none
  int texCoord = 0;
  const tinygltf::Value* transform = nullptr;  // its KHR_texture_transform, if any
};
ColourTexture ColourTextureOf(const tinygltf::Material& material);

class MaterialReader {
 public:
  // imageStem begins the name of every image written (the output's stem);
  // imageOwners gives, for each image, the first image of the same bytes:
  // images that share them share one image file. The images written hold
  // imageBytes at most (overlapping views could repeat a buffer's bytes).
  // Without images, each material keeps its colour and shows no image.
  MaterialReader(const tinygltf::Model& model, const std::vector<int>& imageOwners,
                 uint64_t imageBytes, RefScene& scene, const std::string& imageStem,
                 bool images, ReadNotes& notes);

  // The host material for a glTF material (-1: glTF's default) on a
  // polyhedron whose edges want facetAngle (radians); one host material
  // for each pair.
  MaterialSlot SlotFor(int material, float facetAngle);
  // The texture coordinate set the material's texture reads (0 without).
  int TextureCoordinateSet(int material) const;
  // Whether the material shows a texture.
  bool Textured(int material) const;

  const std::vector<ImageFile>& images() const { return images_; }

 private:
  HostMaterial* Made(int material, float facetAngle);
  // The texture's file name; empty when it has no image to show.
  std::string TextureFileOf(int texture);
  std::string ImageFileOf(int image);
  std::string FreeName(std::string base, const std::string& extension);
  void SayLeftOut(const tinygltf::Material& material);

  const tinygltf::Model& model_;
  const std::vector<int>& imageOwners_;
  uint64_t imageBytesLeft_;
  RefScene& scene_;
  std::string imageStem_;
  bool withImages_;
  ReadNotes& notes_;
  std::map<std::pair<int, float>, MaterialSlot> slots_;
  std::map<int, std::string> imageNames_;
  std::vector<ImageFile> images_;
};
