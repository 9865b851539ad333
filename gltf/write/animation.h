// The host's animation keys as one glTF animation.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/write/model_buffer.h"
#include "gltf/write/node_tree.h"

class RefObject;
class RefScene;

// Every channel becomes linear samples of the keys' spline at each key's
// own time and at the scene's frames between where linear interpolation
// needs them to follow the spline at every frame, a bounded number per key
// (a value beyond float range clamped to its largest). With cubicSplines,
// position and scale keys become cubic spline channels with the tangents of
// the keys' spline instead (a tangent beyond float range clamped), and
// rotation keys linear samples at every key and where the curve needs
// more between, whatever the frames. Keys before time 0, at a time a later
// key repeats, or of no finite value are left out; each kind of fault adds
// a line to *notes. The animation's extras give the scene's frame rate as
// frameRate. Adds nothing when no object carries keys. Each object's keys
// drive its node in keyedNodes, folded as that asks.
struct AnimationForm {
  bool cubicSplines = false;
  bool yUp = true;  // the keys turned into glTF's axes, as the nodes are
};
void AddAnimation(RefScene& scene, const std::vector<RefObject*>& objects,
                  const std::unordered_map<const RefObject*, KeyedNode>& keyedNodes,
                  const std::string& name, AnimationForm form, tinygltf::Model& model,
                  ModelBuffer& buffer, std::vector<std::string>* notes);
