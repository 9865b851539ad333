// The images a glTF input holds, to stand beside OUT: their names chosen
// before OUT is written, their files made once OUT's new file is whole and
// before it takes its name, and taken away again when OUT is not written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gltf/reader/material_reading.h"

class RefScene;

class ImagesBeside {
 public:
  ImagesBeside() = default;
  ImagesBeside(const ImagesBeside&) = delete;
  ImagesBeside& operator=(const ImagesBeside&) = delete;
  // Lets go of the names chosen (gltf/texture_copies.h).
  ~ImagesBeside();

  // Chooses each image's name in output's folder, never that of a file
  // there unless it holds the same bytes, and makes the scene's materials
  // name it; false, with *error saying why, when no name is free.
  bool Choose(const std::string& output, std::vector<ImageFile> images, RefScene& scene,
              std::string* error);
  // The images by the names their materials give them (TextureNameOf),
  // for a glTF writer
  // to take (gltf_writer.h).
  std::map<std::string, std::vector<unsigned char>> Held() const;
  // Keeps only the images the written file refers to (names from OUT's
  // folder): those it embedded need no file.
  void KeepOnly(const std::vector<std::string>& referenced);
  // Makes the files not there yet, adding a line for each to *shown;
  // false, with those made taken away again and *error saying why, when
  // one cannot be made.
  bool Write(std::string* shown, std::string* error);
  // Takes away the files Write made.
  void TakeAway();

 private:
  struct Chosen {
    std::string name;  // UTF-8
    std::vector<unsigned char> bytes;
    bool present = false;  // a file there holds the bytes already
  };
  std::filesystem::path folder_;
  std::string shownFolder_;  // OUT's folder as OUT says it ("" for a bare OUT)
  std::vector<Chosen> chosen_;
  std::vector<std::string> made_;
};
