// What a trueSpace import builds for the host alone, told apart from the
// user's own objects: the "Axis." object it puts above each object with
// keys, the hidden "dummy." triangle an export puts under a group with one
// child, and the one rest key it gives every track that has none. A save
// leaves them out and the next read makes them again, so converting a
// converted file changes nothing.
#pragma once

#include <unordered_map>

#include "host/types.h"

class HostObject;
class RefObject;
class RefObjectTracks;
class RefScene;

enum class ObjectRole {
  kPolyhedron,   // a polyhedron with vertices or faces
  kGroup,        // a polyhedron with neither
  kBone,
  kLight,
  kCamera,
  kAxis,         // the group an import put above an object with keys
  kPlaceholder,  // the hidden triangle an export put under a one-child group
  kOther,
};

// "polyhedron", "group", "bone", "light", "camera", "axis", "placeholder"
// or "other".
const char* RoleName(ObjectRole role);

// The role of every object of a scene, as the scene stands when made.
class SceneRoles {
 public:
  explicit SceneRoles(RefScene& scene);

  // kOther for an object the scene did not hold.
  ObjectRole Of(const HostObject* object) const;
  // The object an axis object stands above, when the two can be saved as
  // one: the owner is a polyhedron, group or bone with no keys of its own
  // beyond rest keys, standing where the axis object's axes are. Null for
  // any other object.
  RefObject* SavedOwnerOf(const HostObject* axis) const;
  // The object an axis object stands above when the axis object's keys
  // move it alone: an owner of any kind with no keys of its own beyond
  // rest keys, standing where the axis object's axes are. Null for any
  // other object.
  RefObject* SteadyOwnerOf(const HostObject* axis) const;
  // The same wherever the owner stands.
  RefObject* StillOwnerOf(const HostObject* axis) const;
  // The object an axis object stands above; null for any other object.
  RefObject* OwnerOf(const HostObject* axis) const;

 private:
  std::unordered_map<const HostObject*, ObjectRole> roles_;
  std::unordered_map<const HostObject*, RefObject*> owners_;
  std::unordered_map<const HostObject*, RefObject*> stillOwners_;
  std::unordered_map<const HostObject*, RefObject*> steadyOwners_;
  std::unordered_map<const HostObject*, RefObject*> savedOwners_;
};

// The object's transform relative to its parent's, split as the import
// splits it for rest keys (the scale carrying its sign).
MatrixParts RestParts(HostObject& object);

// True when the sub-track holds exactly one key and that key holds the
// rest value: it says nothing the transform does not.
bool HoldsOnlyRestKey(const RefObjectTracks& tracks, int subTrack, const MatrixParts& rest);
