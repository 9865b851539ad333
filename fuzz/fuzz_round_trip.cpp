// Imports any bytes, exports what was imported in both forms, and imports
// each written file again: what the plug-in read it must write, what it
// writes it must read back whole, its two forms of one scene must read back
// as the same scene, and read with the import's own changes off as the
// meshes and materials written (the ASCII form unless a name holds white
// space: its one-word names cannot carry it). The input's last byte also
// chooses the import and export settings.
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

// The scene written in the chosen form. A scene that was read must be
// written.
std::string Written(RefScene& scene, bool ascii) {
  intptr_t exported = 0;
  const std::string file = ExportThroughCallback(scene, ascii, &exported);
  if (exported != 1) {
    std::fprintf(stderr, "the %s export of the scene read failed\n", ascii ? "ascii" : "binary");
    std::abort();
  }
  DumpIfAsked(file, ascii);
  return file;
}

// The shape of the scene a written file reads back as, whole.
std::string ReadBack(const std::string& file, std::string (*shape)(RefScene&)) {
  RefScene again;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (ImportThroughCallback(bytes, file.size(), &again) != 1) std::abort();
  if (LastOperationHadReadError()) std::abort();
  WalkScene(again);
  return shape(again);
}

void ExpectEqual(const std::string& expected, const std::string& actual, const char* what) {
  if (actual == expected) return;
  std::fprintf(stderr, "%s:\n%s\nnot:\n%s\n", what, actual.c_str(), expected.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ApplySettings(size > 0 ? data[size - 1] : 0);
  RefScene scene;
  if (ImportThroughCallback(data, size, &scene) == 0) return 0;
  const std::string ascii = Written(scene, true);
  const std::string binary = Written(scene, false);
  const bool asciiCarriesNames = !HasNameWithSpace(scene);
  if (asciiCarriesNames) {
    ExpectEqual(ReadBack(ascii, SceneShape), ReadBack(binary, SceneShape),
                "the binary form reads back as");
  }
  // Read with no setting of the import's changing what it reads, both
  // forms give the meshes and materials written.
  ApplySettings(0);
  const std::string meshes = MeshShape(scene);
  ExpectEqual(meshes, ReadBack(binary, MeshShape), "the binary form's meshes read back as");
  if (asciiCarriesNames) {
    ExpectEqual(meshes, ReadBack(ascii, MeshShape), "the ascii form's meshes read back as");
  }
  return 0;
}
