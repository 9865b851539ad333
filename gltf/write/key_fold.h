// Keys folded into a node whose transform takes a constant turn and scale
// before them (a light's or camera's pointing, the place an object stands
// at on the axis object whose keys move it), so that each key becomes the
// node's own exactly and the node stands for both.
#pragma once

#include <array>
#include <optional>

#include "host/types.h"

class RefObject;
class RefObjectTracks;

struct KeyFold {
  std::array<double, 4> rotation;  // the turn the node takes before the key's
  std::array<double, 3> scale;     // of the node's axes, times the key's
  std::array<int, 3> scaleFrom;    // the key's scale component each axis takes
};

// Whether the tracks have scale keys and every one scales the three axes
// alike.
bool HasUniformScaleKeys(const RefObjectTracks* tracks);

// The fold of before, a turn after a scale along the axes (no translation,
// no shear): keys' scales pass a turn that only exchanges and negates
// axes, any other turn only when they are uniform. None when it cannot be
// folded exactly.
std::optional<KeyFold> FoldOf(const Matrix4d& before, bool uniformScaleKeys);

// Where owner stands on the axis object above it (its transform relative
// to the axis object's), when the axis object's keys can move it as one
// node: the identity where the two agree to the files' precision.
std::optional<Matrix4d> FoldableOffset(RefObject& owner, RefObject& axis, bool uniformScaleKeys);

// A key's value of the sub-track as the node takes it.
std::array<double, 4> FoldedValue(const KeyFold& fold, const std::array<double, 4>& value,
                                  int subTrack);
