// Imports any bytes through the file-type callback and writes the scene as
// glTF, text and binary by turns; tinygltf's reader must take every file
// written. The input's last byte also chooses the import settings.
#include <cstdlib>
#include <sstream>

#include <tiny_gltf.h>

#include "fuzz/fuzz_host.h"
#include "gltf/write/gltf_writer.h"

namespace {

bool Loads(const std::string& bytes, bool binary) {
  tinygltf::TinyGLTF reader;
  tinygltf::Model model;
  std::string error, warning;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned int>(bytes.size());
  return binary ? reader.LoadBinaryFromMemory(&model, &error, &warning, data, size)
                : reader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), size, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t settings = size > 0 ? data[size - 1] : 0;
  ApplySettings(settings);
  RefScene scene;
  if (ImportThroughCallback(data, size, &scene) == 0) return 0;
  GltfOptions options;
  options.binary = (settings & 0x80) != 0;
  options.name = "fuzz";
  std::ostringstream out;
  if (!WriteGltf(scene, options, out).written || !Loads(out.str(), options.binary)) std::abort();
  return 0;
}
