// The object tree as glTF nodes: each transform in glTF's Y-up axes, or
// (zUpRoot) as the files hold it under one root node that turns their Z up
// into glTF's Y up.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include <tiny_gltf.h>

#include "gltf/common/affine.h"
#include "gltf/write/key_fold.h"
#include "host/types.h"

class RefObject;

struct ObjectNodes {
  // The node the object takes in the tree. Its transform is the object's
  // relative to its parent's; the object's keys animate it.
  int node = -1;
  // The node that holds the object's mesh and children: the same node
  // unless a sheared transform needs a second one beneath it.
  int content = -1;
  // A light or camera: the node that points it as glTF points lights and
  // cameras. The content node itself where the pointing folds into its
  // transform, else one beneath it, without the object's scale.
  int lens = -1;
};

// How an object's keys drive its node.
struct KeyedNode {
  int node = -1;
  // Where the node takes a turn and scale before the keys (in the files'
  // axes): a light's or camera's pointing, the place an object stands at
  // on the axis object folded into it.
  std::optional<KeyFold> fold;
};

struct NodeForm {
  bool keyed = false;          // keys replace its transform
  bool bare = false;           // no mesh, light or camera: only the place of what is beneath
  bool parentOfShown = false;  // objects with nodes stand beneath it
  // The axis object whose place and keys it takes (SceneSelection::FoldedAxisOf),
  // and where it stands on it when not on its axes.
  RefObject* foldedAxis = nullptr;
  std::optional<Matrix4d> offsetOnAxis;
  bool uniformScaleKeys = false;  // of the keys it takes (HasUniformScaleKeys)
};

class NodeTree {
 public:
  // Adds the scene, named name, and its root node of that name when
  // zUpRoot or rootNode asks for one.
  NodeTree(tinygltf::Model& model, const std::string& name, bool zUpRoot, bool rootNode);

  // Adds an object's nodes, named name (UTF-8), beneath its parent's (the
  // folded axis object's parent's); an object whose parent has none (none,
  // left out, or a parent cycle) goes beneath the root, or into the scene
  // without one. An object with keys gets one node, whose transform the
  // keys replace. A light or camera is pointed unless bare: by its own
  // node where that keeps its look, up and the keys' motion and no node
  // stands beneath it, else (and always with zUpRoot) by a node beneath.
  const ObjectNodes& Add(RefObject& object, const std::string& name, const NodeForm& form);

  // The node each added object's keys drive (a folded axis object's: its
  // owner's).
  const std::unordered_map<const RefObject*, KeyedNode>& keyedNodes() const { return keyedNodes_; }
  // Objects whose transform held no finite numbers: placed as their parent.
  int64_t unreadableTransforms() const { return unreadableTransforms_; }
  // Objects whose transform relative to their parent's is beyond float
  // range: placed as their parent.
  int64_t transformsOutOfRange() const { return transformsOutOfRange_; }

 private:
  struct Placed {
    ObjectNodes nodes;
    Matrix4d contentWorld;  // the content node's world transform as glTF composes it
  };
  // Nodes beneath parent that give world; returns the innermost one and
  // sets *innermostWorld, and *outermost to the first.
  int AddPlaced(const Matrix4d& world, int parent, const Matrix4d& parentWorld,
                const std::string& name, bool keyed, int* outermost, Matrix4d* innermostWorld);
  // parent -1: a node of the scene.
  int AddNode(tinygltf::Node node, int parent);
  void SetTrs(const Trs& trs, tinygltf::Node* node) const;

  tinygltf::Model& model_;
  const bool zUpRoot_;
  int root_ = -1;
  std::unordered_map<const RefObject*, Placed> placed_;
  std::unordered_map<const RefObject*, KeyedNode> keyedNodes_;
  int64_t unreadableTransforms_ = 0;
  int64_t transformsOutOfRange_ = 0;
};
