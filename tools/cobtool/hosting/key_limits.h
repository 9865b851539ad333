// Keys an object file cannot hold: a channel chunk counts its keys in 16
// bits, and a node has room for eleven of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RefScene;

struct KeysLeftOut {
  std::string object;
  int64_t keys;
};

// The objects whose keys the export would not write whole, as the scene
// would be saved.
std::vector<KeysLeftOut> KeysAnObjectFileCannotHold(RefScene& scene);
