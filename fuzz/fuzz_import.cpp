// Imports any bytes through the file-type callback and reads back every
// object, face corner and material the host was given. The input's last
// byte also chooses the import settings.
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ApplySettings(size > 0 ? data[size - 1] : 0);
  RefScene scene;
  if (ImportThroughCallback(data, size, &scene) != 0) WalkScene(scene);
  return 0;
}
