// Which objects of a scene a glTF file shows, and under which names:
// hidden objects and the cameras of saved views only when asked for, the
// placeholder triangles an export puts under groups never, and the axis
// object an import puts above an object with keys only with that object,
// folded into it where the object stands still on it and the axis
// object's keys can move it as one node.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/types.h"

class RefObject;
class RefScene;

enum class ObjectShown {
  kLeftOut,    // no node
  kPlaceOnly,  // a node without its mesh, light or camera: the place of shown objects beneath it
  kWhole,      // a node with everything of the object
};

class SceneSelection {
 public:
  // objects: the scene's, parents before children (RefScene::ObjectsInTreeOrder).
  // foldAxes: axis objects fold into their objects where they can.
  SceneSelection(RefScene& scene, const std::vector<RefObject*>& objects, bool keepHidden,
                 bool keepViews, bool foldAxes);

  // A hidden object, a view camera or an axis object left out keeps its
  // node, bare, when anything beneath it is shown.
  ObjectShown Of(const RefObject& object) const;
  // The name of its nodes (UTF-8): its own, or "View N" for a view camera
  // the import left unnamed, N counting on from the views it named (from
  // 0, as the import counts them).
  std::string NameOf(const RefObject& object) const;
  // The axis object whose place and keys the object takes, its own node
  // standing for both; null for none. Where the object stands on it, when
  // not on its axes (key_fold.h).
  RefObject* FoldedAxisOf(const RefObject& object) const;
  std::optional<Matrix4d> OffsetOnAxisOf(const RefObject& object) const;
  // The object whose node the object's goes beneath: its parent, or the
  // parent of the axis object folded into it.
  const RefObject* PlacedParentOf(const RefObject& object) const;

  // Hidden objects shown without their mesh, light or camera, or not at all.
  int64_t hiddenLeftOut() const { return hiddenLeftOut_; }

 private:
  std::unordered_map<const RefObject*, ObjectShown> shown_;
  std::unordered_map<const RefObject*, std::string> viewNames_;
  std::unordered_map<const RefObject*, RefObject*> foldedAxes_;  // by owner
  std::unordered_map<const RefObject*, Matrix4d> offsetsOnAxes_;  // by owner
  int64_t hiddenLeftOut_ = 0;
};
