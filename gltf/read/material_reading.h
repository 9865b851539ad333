// glTF materials as the host's: colour, alpha, specular and shading from
// the metallic-roughness model, the base colour texture with its
// placement, and the facet angle each polyhedron's normals call for.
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
  std::string fileName;
  std::vector<unsigned char> bytes;
};

class MaterialReader {
 public:
  // imageStem begins the name of every image written (the output's stem).
  MaterialReader(const tinygltf::Model& model, RefScene& scene, const std::string& imageStem,
                 ReadNotes& notes);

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
  RefScene& scene_;
  std::string imageStem_;
  ReadNotes& notes_;
  std::map<std::pair<int, float>, MaterialSlot> slots_;
  std::map<int, std::string> imageNames_;
  std::vector<ImageFile> images_;
};
