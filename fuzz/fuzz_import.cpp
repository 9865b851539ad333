// Imports any bytes through the file-type callback and reads back every
// object, face corner and material the host was given.
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RefScene scene;
  if (ImportThroughCallback(data, size, &scene) != 0) WalkScene(scene);
  return 0;
}
