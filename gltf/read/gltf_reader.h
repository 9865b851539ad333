// A glTF 2.0 file read into a reference-host scene, as a trueSpace
// import would leave it for the plug-in's export: the default scene's
// nodes as objects (Z up again), meshes as polyhedra, materials with their
// textures, lights, cameras, and the animations' keys sampled at every
// frame. A file that breaks glTF's rules is refused whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gltf/read/material_reading.h"

class RefScene;

// Whether a frame rate is one the reader takes: above 0, at most 1000.
inline bool IsFrameRate(double framesPerSecond) {
  return framesPerSecond > 0 && framesPerSecond <= 1000;
}

struct GltfReadOptions {
  // The file's folder, where buffers and images it names by URI are found
  // (and only there).
  std::string folder;
  // Begins the name of every image written (the output's stem).
  std::string imageStem;
  // False: no material shows an image, and none is handed over.
  bool images = true;
  bool animation = true;
  // The animation to read, by name or index; empty: all of them, merged.
  std::string animationName;
  // The scene's frames per second (the rate its keys were made at); 0: the
  // rate an animation's extras give as frameRate, else 30.
  double framesPerSecond = 0;
  // Whether the output says a frame rate: the keys are made at every frame
  // of the scene's rate where it says that one, else at every frame of the
  // files' default rate, at which a file without a rate is read, so that
  // their times stay in seconds. Unset: the default rate.
  std::function<bool(double)> outputHoldsFrameRate;
  // True: a file that needs an extension refining its materials, which
  // the reader would read as the materials without it, is refused.
  bool strict = false;
};

struct GltfReading {
  // False when the file was refused: error says why, and the scene is to
  // be thrown away.
  bool read = false;
  std::string error;
  std::vector<std::string> notes;  // what was left out or changed, one line each
  // Images to write beside the output; the materials name them.
  std::vector<ImageFile> images;
};

// Reads the file's bytes into scene, which must be empty.
GltfReading ReadGltf(std::string_view bytes, const GltfReadOptions& options, RefScene& scene);
