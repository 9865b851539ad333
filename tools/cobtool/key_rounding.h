// What writing a scene's key times as whole frames does to them.
#pragma once

#include <cstdint>

class RefScene;

struct KeyRounding {
  int64_t keys = 0;        // every key of the scene
  int64_t moved = 0;       // the keys whose time the rounding moves
  double largestMove = 0;  // in frames
};

// The keys of every object of the scene, rounded to whole frames as the
// keyframe module rounds them for the export. A move of less than a
// thousandth of a frame is the float's own rounding and does not count.
KeyRounding RoundKeyTimes(RefScene& scene);
