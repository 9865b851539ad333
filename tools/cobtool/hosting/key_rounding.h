// What writing a scene's key times as whole frames does to them.
#pragma once

#include <cstdint>

class RefScene;

struct KeyRounding {
  int64_t keys = 0;        // the scene's keys that say something (see RoundKeyTimes)
  int64_t moved = 0;       // the keys whose time the rounding moves
  double largestMove = 0;  // in frames
};

// The keys of every object of the scene, rounded to whole frames at
// framesPerSecond as the keyframe module rounds them for the export. A key
// moves when the frame written, read back at that rate, is another time
// than the key's. A sub-track holding only its rest key, and a placeholder, are
// left out: the export does not need them, and the next import makes them
// again.
KeyRounding RoundKeyTimes(RefScene& scene, float framesPerSecond);
