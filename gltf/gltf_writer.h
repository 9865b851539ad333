// A reference-host scene as a glTF 2.0 file: the object tree as nodes,
// polyhedra as triangle meshes, materials with their textures, lights
// (KHR_lights_punctual), cameras and the animation keys. Needs nothing but
// the scene: several scenes may be written at once on separate threads.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class RefScene;

struct GltfOptions {
  bool binary = false;  // .glb rather than .gltf
  // Of the scene, its root node and its animation (UTF-8, or else read as
  // Windows-1252).
  std::string name;
  // The folder whose texture images are embedded into the file; empty:
  // images are referenced by their file names.
  std::string embedImagesFrom;
  // Position and scale keys as the cubic splines they describe, exactly,
  // rather than linear samples at the frames (which every client shows
  // alike).
  bool cubicSpline = false;
};

struct GltfReport {
  // False when out failed, or the model could not be put into words (a
  // note says why).
  bool written = false;
  std::vector<std::string> notes;  // what was left out or not found, one line each
  // The images the file names by URI, for the reader to find beside it
  // (UTF-8, as the URIs name them).
  std::vector<std::string> referencedImages;
};

// Writes the file to out (which must take binary bytes for a .glb).
GltfReport WriteGltf(RefScene& scene, const GltfOptions& options, std::ostream& out);
