// The host's animation keys as one glTF animation.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/model_buffer.h"

class RefObject;
class RefScene;

// Position and scale keys become cubic spline channels with the tangents of
// the keys' spline (a tangent beyond float range clamped to its largest);
// rotation keys become linear samples of theirs, at every key and where
// the curve needs more between, a bounded number per key. Keys before time
// 0, at a time a later key repeats, or of no finite value are left out;
// each kind of fault adds a line to *notes. Adds nothing when no object
// carries keys.
void AddAnimation(RefScene& scene, const std::vector<RefObject*>& objects,
                  const std::unordered_map<const RefObject*, int>& nodeOf, const std::string& name,
                  tinygltf::Model& model, ModelBuffer& buffer, std::vector<std::string>* notes);
