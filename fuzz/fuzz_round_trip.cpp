// Imports any bytes, exports what was imported in both forms, and imports
// each written file again: what the plug-in writes it must read back whole,
// and its two forms of one scene must read back as the same scene (unless a
// name holds white space: the ASCII form's one-word names cannot carry it).
// The input's last byte also chooses the import and export settings.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_host.h"

namespace {

// With FUZZ_DUMP=PREFIX set, the exported file goes to PREFIX.ascii or
// PREFIX.binary, for looking into a failure.
void DumpIfAsked(const std::string& file, bool ascii) {
  const char* prefix = std::getenv("FUZZ_DUMP");
  if (prefix == nullptr) return;
  const std::string path = std::string(prefix) + (ascii ? ".ascii" : ".binary");
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
}

// The shape of the scene the written file reads back as.
std::string ReimportExport(RefScene& scene, bool ascii) {
  intptr_t exported = 0;
  const std::string file = ExportThroughCallback(scene, ascii, &exported);
  if (exported != 1) return "not exported";
  DumpIfAsked(file, ascii);
  RefScene again;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (ImportThroughCallback(bytes, file.size(), &again) != 1) std::abort();
  if (LastOperationHadReadError()) std::abort();
  WalkScene(again);
  return SceneShape(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ApplySettings(size > 0 ? data[size - 1] : 0);
  RefScene scene;
  if (ImportThroughCallback(data, size, &scene) == 0) return 0;
  const std::string fromAscii = ReimportExport(scene, true);
  const std::string fromBinary = ReimportExport(scene, false);
  if (fromAscii != fromBinary && !HasNameWithSpace(scene)) {
    std::fprintf(stderr, "ascii form reads back as:\n%s\nbinary form as:\n%s\n",
                 fromAscii.c_str(), fromBinary.c_str());
    std::abort();
  }
  return 0;
}
