// How closely the sampled channels of each keyed object must follow its
// keys for every object of the scene to keep within a thousandth of a unit
// of the keys' motion at every frame.
#pragma once

#include <vector>

class RefAnimation;
class RefObject;

struct ChannelTolerances {
  double translation;  // a distance, in the units of the object's parent
  double turn;         // radians
  double scaleShare;   // of the largest scale component of the object's keys
};

class MotionTolerances {
 public:
  // From the objects' transforms (world), their meshes and their position
  // keys.
  MotionTolerances(const RefAnimation& animation, const std::vector<RefObject*>& objects);

  ChannelTolerances Of(const RefObject& object) const;

 private:
  // The diagonal of the box around every object's place, every vertex and
  // every position key (placed by its parent's transform).
  double extent_ = 1;
  // The most objects with keys along any line from an object to the top.
  int deepestKeyedChain_ = 1;
};
