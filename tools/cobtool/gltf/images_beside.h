// The images that stand beside OUT: a glTF input's, named before OUT is
// written, and the copies a glTF writer names; their files made once
// OUT's new file is whole and before it takes its name, and taken away
// again when OUT is not written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gltf/write/gltf_writer.h"
#include "gltf/read/material_reading.h"

class RefScene;

class ImagesBeside {
 public:
  explicit ImagesBeside(const std::string& output);
  ImagesBeside(const ImagesBeside&) = delete;
  ImagesBeside& operator=(const ImagesBeside&) = delete;
  // Lets go of the names chosen (gltf/write/texture_copies.h).
  ~ImagesBeside();

  // Chooses each image's name in OUT's folder, never that of a file there
  // unless it holds the same bytes, and makes the scene's materials name
  // it; false, with *error saying why, when no name is free.
  bool Choose(std::vector<ImageFile> images, RefScene& scene, std::string* error);
  // The images by the names their materials give them (TextureNameOf),
  // for a glTF writer to take (gltf_writer.h).
  std::map<std::string, std::vector<unsigned char>> Held() const;
  // Keeps only the images the written file refers to (names from OUT's
  // folder): those it embedded need no file.
  void KeepOnly(const std::vector<std::string>& referenced);
  // Takes on the copies a glTF writer named beside the file.
  void Adopt(const std::vector<GltfReport::ImageCopy>& copies);
  // Makes the files not there yet, adding a line for each to *shown;
  // false, with those made taken away again and *error saying why, when
  // one cannot be made.
  bool Write(std::string* shown, std::string* error);
  // Takes away the files Write made.
  void TakeAway();

 private:
  using Image = GltfReport::ImageCopy;
  std::filesystem::path folder_;
  std::string shownFolder_;  // OUT's folder as OUT says it ("" for a bare OUT)
  std::vector<Image> chosen_;
  std::vector<std::string> made_;
};
