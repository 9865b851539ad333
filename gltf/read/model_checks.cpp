/*
 * Walks a loaded model once and stops at the first broken rule, leaving its message in the
 * caller's string. Accessors are checked first, then scenes, nodes, meshes, materials with
 * textures, images and animations, joined so that a failure ends the run. The order matters: the
 * animation checks follow a node to its mesh and read accessor counts without testing those
 * indices again. An index is tested against its list before anything is looked up through it, and
 * a negative value in an optional field counts as absent.
 */
#include "gltf/read/model_checks.h"

#include <vector>

#include "gltf/read/accessor_data.h"
#include "gltf/read/material_reading.h"

namespace {

// The key under which a node's extensions hold its reference to a light.
constexpr char kLightsExtension[] = "KHR_lights_punctual";

class Checker {
 public:
  // Binds a reference to *error, so error must not be null, and both it and the model must outlive
  // the checker.
  Checker(const tinygltf::Model& model, uint64_t inputSize, std::string* error)
      : model_(model), inputSize_(inputSize), error_(*error) {}

  bool Run() {
    for (size_t a = 0; a < model_.accessors.size(); ++a) {
      if (!AccessorInBounds(model_, static_cast<int>(a), inputSize_, &error_)) return false;
    }
    // The && chain keeps the first failure's message from being overwritten by a later check.
    // Animations has to come after Nodes, because MorphTargetsOf uses a node's mesh index as
    // already proven.
    return Scenes() && Nodes() && Meshes() && Materials() && Images() && Animations();
  }

 private:
  // Returns false in every case, so a check can record its reason and give up in one return
  // statement.
  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }

  // The owner and what are worded to form the message, as in "node 3 names mesh 7, which does not
  // exist". Callers test optional indices for being negative before they call.
  bool Index(int index, size_t size, const std::string& owner, const char* what) {
    if (InRange(index, size)) return true;
    return Fail(owner + " names " + what + " " + std::to_string(index) + ", which does not exist");
  }

  bool Scenes() {
    if (model_.defaultScene >= 0 &&
        !Index(model_.defaultScene, model_.scenes.size(), "the file", "scene")) {
      return false;
    }
    for (size_t s = 0; s < model_.scenes.size(); ++s) {
      for (int node : model_.scenes[s].nodes) {
        if (!Index(node, model_.nodes.size(), "scene " + std::to_string(s), "node")) return false;
      }
    }
    return true;
  }

  bool Nodes() {
    // Holds each node's parent, -1 while none has claimed it. The cycle search below follows these
    // links upwards.
    std::vector<int> parent(model_.nodes.size(), -1);
    for (size_t n = 0; n < model_.nodes.size(); ++n) {
      const tinygltf::Node& node = model_.nodes[n];
      const std::string name = "node " + std::to_string(n);
      if (node.mesh >= 0 && !Index(node.mesh, model_.meshes.size(), name, "mesh")) return false;
      if (node.camera >= 0 && !Index(node.camera, model_.cameras.size(), name, "camera")) {
        return false;
      }
      // An empty matrix means the node has none; the same holds for the translation, rotation and
      // scale below.
      if (!node.matrix.empty() && node.matrix.size() != 16) {
        return Fail(name + "'s matrix does not hold 16 numbers");
      }
      if ((!node.translation.empty() && node.translation.size() != 3) ||
          (!node.rotation.empty() && node.rotation.size() != 4) ||
          (!node.scale.empty() && node.scale.size() != 3)) {
        return Fail(name + "'s translation, rotation or scale has the wrong count of numbers");
      }
      if (auto light = node.extensions.find(kLightsExtension); light != node.extensions.end()) {
        const tinygltf::Value& index = light->second.Get("light");
        // IsInt comes first so that a number is taken only from an integer value. The Fail below
        // replaces whatever message Index left.
        if (!index.IsInt() || !Index(index.GetNumberAsInt(), model_.lights.size(), name, "light")) {
          return Fail(name + " names a light that does not exist");
        }
      }
      for (int child : node.children) {
        if (!Index(child, model_.nodes.size(), name, "child node")) return false;
        // A child listed twice by the same node is refused too, since the first listing has
        // already set its parent. This also guarantees the single parent that the walk below
        // depends on.
        if (parent[child] >= 0 || child == static_cast<int>(n)) {
          return Fail("node " + std::to_string(child) + " has more than one parent");
        }
        parent[child] = static_cast<int>(n);
      }
    }
    // With one parent each, a node that is its own ancestor closes a
    // cycle: each walk up stops at a node already walked, once.
    std::vector<char> state(parent.size(), 0);  // 0 not yet, 1 on this walk, 2 done
    std::vector<int> walk;
    for (size_t n = 0; n < parent.size(); ++n) {
      walk.clear();
      int at = static_cast<int>(n);
      // Ends at a root, where at is -1, or at a node already marked. With 0 under 2, 1 under 0 and
      // 2 under 1, the walk from 0 goes 0, 2, 1 and meets 0 again in state 1: a cycle.
      while (at >= 0 && state[at] == 0) {
        state[at] = 1;
        walk.push_back(at);
        at = parent[at];
      }
      if (at >= 0 && state[at] == 1) {
        return Fail("node " + std::to_string(at) + " is its own ancestor");
      }
      // Marking the walk done lets a later walk that reaches these nodes stop without mistaking
      // them for a cycle, and keeps the total work linear in the nodes.
      for (int walked : walk) state[walked] = 2;
    }
    return true;
  }

  bool Meshes() {
    for (size_t m = 0; m < model_.meshes.size(); ++m) {
      const std::vector<tinygltf::Primitive>& primitives = model_.meshes[m].primitives;
      for (size_t p = 0; p < primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = primitives[p];
        const std::string name = "mesh " + std::to_string(m) + " primitive " + std::to_string(p);
        if (primitive.material >= 0 &&
            !Index(primitive.material, model_.materials.size(), name, "material")) {
          return false;
        }
        for (const auto& [attribute, accessor] : primitive.attributes) {
          if (!Index(accessor, model_.accessors.size(), name + " " + attribute, "accessor")) {
            return false;
          }
        }
        if (primitive.indices >= 0) {
          if (!Index(primitive.indices, model_.accessors.size(), name + " indices", "accessor")) {
            return false;
          }
          // Reached only once the index is known to exist. Signed and float components are
          // refused, as are vector types.
          const tinygltf::Accessor& indices = model_.accessors[primitive.indices];
          if (indices.type != TINYGLTF_TYPE_SCALAR ||
              (indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
               indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
               indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
            return Fail(name + "'s indices are not unsigned integers");
          }
        }
      }
    }
    return true;
  }

  bool Materials() {
    for (size_t m = 0; m < model_.materials.size(); ++m) {
      // Of a material's textures, the one ColourTextureOf picks is checked; the loop below then
      // checks the image of every texture, used or not.
      const int texture = ColourTextureOf(model_.materials[m]).index;
      if (texture >= 0 &&
          !Index(texture, model_.textures.size(), "material " + std::to_string(m), "texture")) {
        return false;
      }
    }
    for (size_t t = 0; t < model_.textures.size(); ++t) {
      const int source = model_.textures[t].source;
      if (source >= 0 &&
          !Index(source, model_.images.size(), "texture " + std::to_string(t), "image")) {
        return false;
      }
    }
    return true;
  }

  bool Images() {
    for (size_t i = 0; i < model_.images.size(); ++i) {
      const int view = model_.images[i].bufferView;
      // An image outside the buffers has no view to check.
      if (view < 0) continue;
      if (!Index(view, model_.bufferViews.size(), "image " + std::to_string(i), "buffer view")) {
        return false;
      }
      const tinygltf::BufferView& held = model_.bufferViews[view];
      if (!Index(held.buffer, model_.buffers.size(), "buffer view " + std::to_string(view),
                 "buffer")) {
        return false;
      }
      const uint64_t size = model_.buffers[held.buffer].data.size();
      // Compares by subtraction, since offset plus length could wrap around. The first test keeps
      // the subtraction from going below zero: with 100 bytes, offset 90 and length 20, 20 exceeds
      // the 10 left and the view is refused.
      if (held.byteOffset > size || held.byteLength > size - held.byteOffset) {
        return Fail("image " + std::to_string(i) + "'s buffer view " + std::to_string(view) +
                    " runs past the end of its buffer");
      }
    }
    return true;
  }

  bool Animations() {
    for (size_t a = 0; a < model_.animations.size(); ++a) {
      const tinygltf::Animation& animation = model_.animations[a];
      const std::string name = "animation " + std::to_string(a);
      for (size_t s = 0; s < animation.samplers.size(); ++s) {
        // All samplers are checked before any channel, so Values can read their accessors
        // directly.
        if (!Sampler(animation.samplers[s], name + " sampler " + std::to_string(s))) return false;
      }
      for (const tinygltf::AnimationChannel& channel : animation.channels) {
        if (!Index(channel.sampler, animation.samplers.size(), name + " channel", "sampler")) {
          return false;
        }
        // A channel may have no target node, but it must name a sampler.
        if (channel.target_node >= 0 &&
            !Index(channel.target_node, model_.nodes.size(), name + " channel", "node")) {
          return false;
        }
        if (!Values(channel, animation.samplers[channel.sampler],
                    name + " sampler " + std::to_string(channel.sampler))) {
          return false;
        }
      }
    }
    return true;
  }

  bool Sampler(const tinygltf::AnimationSampler& sampler, const std::string& name) {
    if (!Index(sampler.input, model_.accessors.size(), name + " input", "accessor") ||
        !Index(sampler.output, model_.accessors.size(), name + " output", "accessor")) {
      return false;
    }
    const tinygltf::Accessor& input = model_.accessors[sampler.input];
    if (input.type != TINYGLTF_TYPE_SCALAR ||
        input.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
      return Fail(name + "'s times are not floats");
    }
    // Names are matched exactly, case included. Values then has only CUBICSPLINE to tell from the
    // rest.
    if (sampler.interpolation != "CUBICSPLINE" && sampler.interpolation != "LINEAR" &&
        sampler.interpolation != "STEP") {
      return Fail(name + " has interpolation '" + sampler.interpolation +
                  "', which glTF does not define");
    }
    return true;
  }

  // The morph targets of the node's mesh, which its weights follow.
  size_t MorphTargetsOf(int node) const {
    const int mesh = node >= 0 ? model_.nodes[node].mesh : -1;
    // No node, no mesh or no primitives gives 0 targets, and a weights channel must then hold no
    // values. Otherwise the first primitive's count stands for the whole mesh.
    if (mesh < 0 || model_.meshes[mesh].primitives.empty()) return 0;
    return model_.meshes[mesh].primitives[0].targets.size();
  }

  // A channel's sampler holds one value per time (three for CUBICSPLINE),
  // a value being one element of a translation, rotation or scale, one
  // number per morph target of weights, and whole elements of a property
  // another extension points to.
  bool Values(const tinygltf::AnimationChannel& channel, const tinygltf::AnimationSampler& sampler,
              const std::string& name) {
    const uint64_t times = model_.accessors[sampler.input].count;
    const uint64_t values = model_.accessors[sampler.output].count;
    const uint64_t perTime = sampler.interpolation == "CUBICSPLINE" ? 3 : 1;
    const bool weights = channel.target_path == "weights";
    const bool known = weights || channel.target_path == "translation" ||
                       channel.target_path == "rotation" || channel.target_path == "scale";
    const uint64_t each = weights ? MorphTargetsOf(channel.target_node) : 1;
    const uint64_t needed = times * perTime * each;
    // Known paths need an exact count: 5 times of CUBICSPLINE weights for 2 targets need 5 * 3 * 2
    // = 30 values. Other paths may hold several elements per time, so 4 LINEAR times accept 8
    // values but not 6. Testing needed for 0 first avoids a remainder by zero.
    if (known ? values == needed : (needed == 0 ? values == 0 : values % needed == 0)) return true;
    return Fail(name + " has " + std::to_string(values) + " values for " + std::to_string(times) +
                " times" +
                (weights ? " of " + std::to_string(each) + " morph target weights" : ""));
  }

  const tinygltf::Model& model_;
  // Passed on to AccessorInBounds for every accessor; no other check uses it.
  uint64_t inputSize_;
  std::string& error_;
};

}  // namespace

bool CheckModel(const tinygltf::Model& model, uint64_t inputSize, std::string* error) {
  return Checker(model, inputSize, error).Run();
}
