// Any bytes through the glTF reader: a file it reads must make a scene the
// plug-in's export writes and its import reads again. Buffers and images
// named by URI are looked for in a folder that does not exist.
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_host.h"
#include "gltf/read/gltf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t settings = size > 0 ? data[size - 1] : 0;
  ApplySettings(settings);
  RefScene scene;
  GltfReadOptions options;
  options.folder = "/nonexistent-fuzz-folder";
  options.imageStem = "fuzz";
  const GltfReading reading =
      ReadGltf(std::string_view(reinterpret_cast<const char*>(data), size), options, scene);
  if (!reading.read) return 0;
  WalkScene(scene);
  intptr_t result = 0;
  const std::string written = ExportThroughCallback(scene, (settings & 1) != 0, &result);
  if (result != 1) std::abort();
  RefScene again;
  if (ImportThroughCallback(reinterpret_cast<const uint8_t*>(written.data()), written.size(),
                            &again) == 0) {
    std::abort();
  }
  return 0;
}
