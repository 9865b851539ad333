// Imports any bytes, exports what was imported in both forms, and imports
// each written file again: what the plug-in writes it must read back whole.
#include <cstdlib>

#include "fuzz/fuzz_host.h"

namespace {

void ReimportExport(RefScene& scene, bool ascii) {
  intptr_t exported = 0;
  const std::string file = ExportThroughCallback(scene, ascii, &exported);
  if (exported != 1) return;
  RefScene again;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (ImportThroughCallback(bytes, file.size(), &again) != 1) std::abort();
  if (LastOperationHadReadError()) std::abort();
  WalkScene(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RefScene scene;
  if (ImportThroughCallback(data, size, &scene) == 0) return 0;
  ReimportExport(scene, true);
  ReimportExport(scene, false);
  return 0;
}
