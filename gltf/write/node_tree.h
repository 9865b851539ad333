// The object tree as glTF nodes: each transform in glTF's Y-up axes, or
// (zUpRoot) as the files hold it under one root node that turns their Z up
// into glTF's Y up.
#pragma once

#include <string>
#include <unordered_map>

#include <tiny_gltf.h>

#include "gltf/common/affine.h"
#include "host/types.h"

class RefObject;

struct ObjectNodes {
  // The node the object takes in the tree. Its transform is the object's
  // relative to its parent's; the object's keys animate it.
  int node = -1;
  // The node that holds the object's mesh and children: the same node
  // unless a sheared transform needs a second one beneath it.
  int content = -1;
  // A light or camera: the node beneath that points it as glTF points
  // lights and cameras, without the object's scale.
  int lens = -1;
};

class NodeTree {
 public:
  // Adds the scene, named name, and its root node of that name when
  // zUpRoot or rootNode asks for one.
  NodeTree(tinygltf::Model& model, const std::string& name, bool zUpRoot, bool rootNode);

  // Adds an object's nodes, named name (UTF-8), beneath its parent's; an
  // object whose parent has none (none, left out, or a parent cycle) goes
  // beneath the root, or into the scene without one. An object with keys gets one node, whose transform
  // the keys replace. A light or camera gets its pointing node unless bare.
  const ObjectNodes& Add(RefObject& object, const std::string& name, bool keyed, bool bare);

  // The node each added object takes in the tree.
  const std::unordered_map<const RefObject*, int>& nodeOf() const { return nodeOf_; }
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
  std::unordered_map<const RefObject*, int> nodeOf_;
  int64_t unreadableTransforms_ = 0;
  int64_t transformsOutOfRange_ = 0;
};
