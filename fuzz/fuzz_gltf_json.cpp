// The glTF reader's JSON side: any bytes as the text of a .gltf file and
// as the JSON chunk of a .glb around one triangle's bytes, read into a
// scene. Deep nesting, shared and overlapping views and huge counts must
// end in a refusal or a bounded scene, quickly: the scene is not walked
// or exported (fuzz_gltf_reader does that). Files named by URI are looked
// for in a folder that does not exist.
#include <cstdint>
#include <string>
#include <string_view>

#include "refhost/ref_scene.h"
#include "gltf/read/gltf_reader.h"
#include "tests/gltf/read/small_gltf.h"

namespace {

void Read(std::string_view file) {
  RefScene scene;
  GltfReadOptions options;
  options.folder = "/nonexistent-fuzz-folder";
  options.imageStem = "fuzz";
  ReadGltf(file, options, scene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  Read(json);
  Read(Glb(std::string(json), TriangleBuffer(), 44));
  return 0;
}
