// The default scene's node tree as host objects. A node with a mesh is a
// polyhedron, one with a light or a camera is that, any other a group.
// The file's Y up becomes the files' Z up: every node's transform, vertex
// and key is seen in the files' axes, so that each object keeps its own
// axes. A lone root that is exactly the other quarter turn (as cobtool's
// writer puts above its nodes with --z-up-root) holds Z-up data: it is
// taken for that turn and makes no object, and the nodes beneath keep
// their transforms. The two nodes the writer makes of one object (a sheared
// transform's inner turn, a light's or a camera's pointing) become that
// one object again: a node without content whose only child bears its
// name and only a rotation, or whose first child (or that child's one
// child) bears its name and the light or camera. A light or camera of its
// own node is pointed as the host points the ones it makes (along the
// object's z, y up), its transform the node's turned back by that
// pointing: the writer's exact inverse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/common/affine.h"
#include "gltf/read/material_reading.h"
#include "gltf/read/mesh_reading.h"
#include "gltf/read/read_notes.h"
#include "host/types.h"

class AnimationChannels;
class RefObject;
class RefScene;

// An object whose node an animation moves: its keys are the node's
// transform relative to the parent object (in the files' axes when
// NodeObjects::zUpNodes()), after the pointing turned back (a light or
// camera of its own node) and before above (a Z-up file's turned root for
// a top-level object, a parent light's or camera's pointing, else the
// identity).
struct MovedObject {
  RefObject* object;
  int node;
  Matrix4d above;
  std::optional<AxisExchange> unpointing;
};

class NodeObjects {
 public:
  NodeObjects(const tinygltf::Model& model, RefScene& scene, MaterialReader& materials,
              const AnimationChannels& animation, ReadNotes& notes, uint64_t trianglesLeft);

  // False, with *error, when a mesh cannot be read or a transform is not
  // finite.
  bool Build(std::string* error);

  const std::vector<MovedObject>& moved() const { return moved_; }
  // Whether node transforms are turned from glTF's axes to the files' (all
  // but a Z-up file's); known once built.
  bool zUpNodes() const { return zUpNodes_; }
  // The rest transform of a node as glTF composes it from TRS or matrix.
  Trs RestOf(int node) const;

 private:
  struct Visit {
    int node;
    RefObject* parent;
    Matrix4d parentWorld;
    Matrix4d keysAbove;  // MovedObject::above
  };
  // The top-level nodes; above and zUpNodes_ set for a Z-up file's root.
  std::vector<int> Roots(Matrix4d* above);
  // The node carrying the light or camera that outer's child points as
  // the writer points them (the child itself, or its one child for a
  // pointing with shear); -1 when the child is none of that.
  int PointingNode(const tinygltf::Node& outer, int child) const;
  int ParentOf(int node) const { return parent_[node]; }
  bool Place(const Visit& visit, std::vector<Visit>* next, std::string* error);
  RefObject* Create(const tinygltf::Node& node, std::string* error);
  std::string NameOf(const tinygltf::Node& node, const char* fallback);
  // The node's transform, in the files' axes when zUpNodes_.
  bool LocalOf(int node, Matrix4d* local, std::string* error) const;

  std::vector<int> parent_;  // of each node; -1 for none
  const tinygltf::Model& model_;
  RefScene& scene_;
  const AnimationChannels& animation_;
  ReadNotes& notes_;
  MeshReader meshes_;
  std::vector<MovedObject> moved_;
  bool zUpNodes_ = true;
  // The turn glTF's pointing of a light or camera node (along -z, y up)
  // takes from the host's, in the files' axes, and back; known once built.
  Matrix4d pointing_, unpointing_;
  std::optional<AxisExchange> unpointingKeys_;
};
