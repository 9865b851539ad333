/*
 * Settles in the constructor which objects get a node, which axis objects merge into their owners
 * and what unnamed views are called; the other methods only look the results up by object address.
 * Three passes do it: forward to judge each object, backward to give bare nodes to left-out
 * parents of shown objects, then forward again for names. The backward pass asks PlacedParentOf,
 * so the folds must all be recorded before it starts.
 */
#include "gltf/write/scene_selection.h"

#include <algorithm>
#include <unordered_set>

#include "gltf/write/key_fold.h"
#include "gltf/write/text.h"
#include "refhost/hidden_flags.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "refhost/view_cameras.h"

SceneSelection::SceneSelection(RefScene& scene, const std::vector<RefObject*>& objects,
                               bool keepHidden, bool keepViews, bool foldAxes) {
  const SceneRoles roles(scene);
  // Placeholders and folded axis objects stay out of this set, so the backward pass can never
  // bring them back as bare nodes.
  std::unordered_set<const RefObject*> leftByChoice;
  int nextView = 0;
  for (RefObject* object : objects) {
    const ObjectRole role = roles.Of(object);
    if (role == ObjectRole::kPlaceholder) {
      shown_[object] = ObjectShown::kLeftOut;
      continue;
    }
    const bool view = IsViewCamera(*object);
    // Counted before any choice is made, so views left out use up their numbers too: a highest
    // number of 3 makes the first unnamed view 4.
    if (view) nextView = std::max(nextView, ViewNumberOf(object->name()) + 1);
    const bool hidden = !keepHidden && IsHidden(*object);
    // An axis object is there for its owner, and goes with it.
    const bool axis = role == ObjectRole::kAxis;
    if (RefObject* owner = axis && foldAxes ? roles.StillOwnerOf(object) : nullptr) {
      const RefAnimation* animation = scene.animation();
      const bool uniform = HasUniformScaleKeys(animation ? animation->FindTracks(object) : nullptr);
      // A steady owner folds with no offset entry; another owner folds only when FoldableOffset
      // gives a matrix.
      const std::optional<Matrix4d> offset =
          roles.SteadyOwnerOf(object) ? std::nullopt : FoldableOffset(*owner, *object, uniform);
      if (roles.SteadyOwnerOf(object) || offset) {
        foldedAxes_[owner] = object;
        if (offset) offsetsOnAxes_[owner] = *offset;
        shown_[object] = ObjectShown::kLeftOut;
        continue;
      }
    }
    // An axis object that did not fold is left out here even when hidden objects are kept.
    if (!hidden && !axis && (keepViews || !view)) {
      shown_[object] = ObjectShown::kWhole;
      continue;
    }
    hiddenLeftOut_ += hidden;
    leftByChoice.insert(object);
    shown_[object] = ObjectShown::kLeftOut;
  }
  // Children come after their parents: from the back, every object shown
  // is met before its parent, which then keeps its place.
  for (auto at = objects.rbegin(); at != objects.rend(); ++at) {
    const RefObject* object = *at;
    const RefObject* parent = PlacedParentOf(*object);
    if (parent == nullptr || shown_[object] == ObjectShown::kLeftOut) continue;
    // The parent now counts as shown when the loop reaches it, so the place passes up a chain of
    // left-out ancestors.
    if (leftByChoice.count(parent) != 0) shown_[parent] = ObjectShown::kPlaceOnly;
  }
  for (const RefObject* object : objects) {
    if (IsViewCamera(*object) && object->name().empty()) {
      viewNames_[object] = "View " + std::to_string(nextView++);
    }
  }
}

ObjectShown SceneSelection::Of(const RefObject& object) const {
  auto found = shown_.find(&object);
  // An object that was not in the constructor's list counts as left out.
  return found == shown_.end() ? ObjectShown::kLeftOut : found->second;
}

std::string SceneSelection::NameOf(const RefObject& object) const {
  auto found = viewNames_.find(&object);
  return found == viewNames_.end() ? Utf8FromWindows1252(object.name()) : found->second;
}

RefObject* SceneSelection::FoldedAxisOf(const RefObject& object) const {
  auto found = foldedAxes_.find(&object);
  return found == foldedAxes_.end() ? nullptr : found->second;
}

const RefObject* SceneSelection::PlacedParentOf(const RefObject& object) const {
  const RefObject* axis = FoldedAxisOf(object);
  return static_cast<const RefObject*>((axis != nullptr ? axis : &object)->Parent());
}

std::optional<Matrix4d> SceneSelection::OffsetOnAxisOf(const RefObject& object) const {
  auto found = offsetsOnAxes_.find(&object);
  if (found == offsetsOnAxes_.end()) return std::nullopt;
  return found->second;
}
