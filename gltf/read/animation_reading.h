// One glTF animation's translation, rotation and scale channels, evaluated
// at any time as glTF defines STEP, LINEAR (spherical for rotations) and
// CUBICSPLINE interpolation. Weights (morph targets) are left out.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/common/affine.h"
#include "gltf/read/read_notes.h"

// The animation that wanted names: its index or its name; the first when
// wanted is empty. -1 when the file has none (and wanted is empty); false,
// with *error, when wanted names none of them.
bool ChooseAnimation(const tinygltf::Model& model, const std::string& wanted, int* index,
                     std::string* error);

class AnimationChannels {
 public:
  // False, with *error, when a sampler's times do not rise or a value is
  // not a finite number.
  bool Read(const tinygltf::Model& model, int animation, ReadNotes& notes, std::string* error);

  bool Animates(int node) const { return channels_.count(node) != 0; }
  // Which of translation, rotation and scale (0, 1, 2) the node's channels drive.
  std::array<bool, 3> PathsOf(int node) const;
  // The last time any channel has a value for.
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

  std::map<int, std::array<const Curve*, 3>> channels_;
  std::vector<Curve> curves_;
  double endTime_ = 0;
};
