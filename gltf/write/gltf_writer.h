// A reference-host scene as a glTF 2.0 file: the object tree as nodes,
// polyhedra as triangle meshes, materials with their textures, lights
// (KHR_lights_punctual), cameras and the animation keys. Needs nothing but
// the scene: several scenes may be written at once on separate threads (a
// large mesh is worked on by up to eight threads of its writer's own).
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

class RefScene;

// Where the texture images are and how the file holds them.
struct GltfTextureOptions {
  // The folders a material's image is looked for in, in order
  // (texture_lookup.h). Empty: none is looked for, and each image is
  // referred to by its file name, for the caller to put beside the file.
  std::vector<std::string> folders;
  enum class Placement {
    kEmbed,  // each image found goes into the file
    kRefer,  // referred to by a URI relative to outputFolder
    kCopy,   // copied into outputFolder and referred to there
    kLeaveOut,  // none is written: each material keeps its colour
  };
  Placement placement = Placement::kEmbed;
  std::string outputFolder;  // the folder the file goes into
  // Images in memory (a glTF input's), by the file name their materials
  // give: taken before any folder is looked in, and embedded, or referred
  // to by that name for the caller to put beside the file.
  std::map<std::string, std::vector<unsigned char>> held;
};

struct GltfOptions {
  bool binary = false;  // .glb rather than .gltf
  // Of the scene, its root node (if any) and its animation (UTF-8, or else read as
  // Windows-1252).
  std::string name;
  GltfTextureOptions textures;
  // Hidden objects (refhost/hidden_flags.h) and the cameras of a scene's
  // saved views (refhost/view_cameras.h) are left out unless kept.
  bool keepHidden = false;
  bool keepViews = false;
  // Position and scale keys as the cubic splines they describe, exactly,
  // rather than linear samples at the frames (which every client shows
  // alike).
  bool cubicSpline = false;
  // The files' Z-up data under one root node turned to glTF's Y up, as
  // earlier versions wrote it (axis objects and lights' and cameras'
  // pointing nodes too), rather than every node, vertex and key in glTF's
  // own axes.
  bool zUpRoot = false;
  // One root node, named name, above every object (always there with
  // zUpRoot).
  bool rootNode = false;
};

struct GltfReport {
  // False when out failed, or the model could not be put into words (a
  // note says why).
  bool written = false;
  std::vector<std::string> notes;  // what was left out or not found, one line each
  // The image files the file refers to by URI, relative to its folder
  // (UTF-8, '/' between folders; the URIs are these, percent-encoded).
  std::vector<std::string> referencedImages;
  // With kCopy, the copies the file refers to, under names chosen and held
  // for them in outputFolder (texture_copies.h): the caller writes those not
  // there yet (WriteBeside) once the file is whole, and lets go of them all.
  struct ImageCopy {
    std::string name;  // UTF-8
    std::vector<unsigned char> bytes;
    bool present = false;  // a file there holds the bytes already
  };
  std::vector<ImageCopy> copies;
};

// Writes the file to out (which must take binary bytes for a .glb).
GltfReport WriteGltf(RefScene& scene, const GltfOptions& options, std::ostream& out);
