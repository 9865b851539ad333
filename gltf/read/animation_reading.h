// The translation, rotation and scale channels of glTF animations, merged
// on one timeline and evaluated at any time as glTF defines STEP, LINEAR
// (spherical for rotations) and CUBICSPLINE interpolation. Weights (morph
// targets) and channels that point to other properties are left out.
#pragma once

#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/common/affine.h"
#include "gltf/read/read_notes.h"

// The animation that wanted names (its index or its name), or every one
// of the file's when wanted is empty; false, with *error, when wanted
// names none of them.
bool ChooseAnimations(const tinygltf::Model& model, const std::string& wanted,
                      std::vector<int>* chosen, std::string* error);

class AnimationChannels {
 public:
  // Reads the animations' channels; where two drive the same path of one
  // node, the earlier animation's is read and the clash said. False, with
  // *error, when a sampler's times do not rise or a value is not a finite
  // number.
  bool Read(const tinygltf::Model& model, const std::vector<int>& animations, ReadNotes& notes,
            std::string* error);

  bool Animates(int node) const { return channels_.count(node) != 0; }
  // Which of translation, rotation and scale (0, 1, 2) the node's channels drive.
  std::array<bool, 3> PathsOf(int node) const;
  // The first and the last time any channel has a value for (0 and 0
  // without channels).
  double startTime() const { return curves_.empty() ? 0 : startTime_; }
  double endTime() const { return endTime_; }
  // The node's transform at time: rest where no channel drives it.
  Trs At(int node, const Trs& rest, double time) const;

 private:
  struct Curve {
    std::vector<float> times;
    std::vector<float> values;  // components per time (three times as many for CUBICSPLINE)
    int components = 3;
    std::string interpolation;
  };
  std::array<double, 4> Evaluate(const Curve& curve, double time) const;
  bool ReadOne(const tinygltf::Model& model, int animation, ReadNotes& notes, std::string* error);

  // Of each node, the curve (index into curves_) and the animation of each path.
  struct Driven {
    std::array<int, 3> curve = {-1, -1, -1};
    std::array<int, 3> animation = {-1, -1, -1};
  };
  std::map<int, Driven> drivenBy_;

  std::map<int, std::array<const Curve*, 3>> channels_;
  std::vector<Curve> curves_;
  double startTime_ = std::numeric_limits<double>::infinity();
  double endTime_ = 0;
};
