// Takes any bytes as a texture file to embed: nothing may end the process
// or leak, and what comes out must be what it says: a PNG or JPEG given
// is embedded byte for byte (a JPEG of four channels may become a PNG),
// any other image as a PNG that is taken again as it is. Images are held
// to 4 Mpixels, a sixteenth of the writer's limit, so that each run stays
// short.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gltf/write/image_decoding.h"

namespace {

const ImageLimits kLimits = {4096, int64_t{1} << 22};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<unsigned char> file(data, data + size);
  std::string why;
  const std::optional<EmbeddableImage> image = ImageToEmbed(file, &why, kLimits);
  if (!image) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (image->mimeType != "image/png" && image->mimeType != "image/jpeg") std::abort();
  if (image->bytes == file) return 0;
  if (image->mimeType != "image/png") std::abort();
  const std::optional<EmbeddableImage> again = ImageToEmbed(image->bytes, &why, kLimits);
  if (!again || again->bytes != image->bytes) std::abort();
  return 0;
}
