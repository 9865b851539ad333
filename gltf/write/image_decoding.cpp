#include "gltf/write/image_decoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <new>

#include "gltf/write/image_structure.h"

namespace {

// An internal check of the image library failed: the decode is given up.
struct ImageCheckFailure {};

[[noreturn]] void ImageCheckFailed() { throw ImageCheckFailure{}; }

// Every block the image library holds during one decode on this thread,
// so that a decode given up leaves nothing behind, and the most it may
// hold at once, beyond which it is refused memory (and fails). Blocks
// come zeroed: nothing a damaged file leaves unwritten holds old memory.
struct alignas(std::max_align_t) Block {
  Block* previous;
  Block* next;
  size_t size;
};
struct DecodeMemory {
  Block* blocks = nullptr;
  size_t held = 0, budget = 0;
};
thread_local DecodeMemory tDecode;

void Link(Block* block) {
  block->previous = nullptr;
  block->next = tDecode.blocks;
  if (tDecode.blocks != nullptr) tDecode.blocks->previous = block;
  tDecode.blocks = block;
  tDecode.held += block->size;
}

void Unlink(Block* block) {
  if (block->previous != nullptr) block->previous->next = block->next;
  if (block->next != nullptr) block->next->previous = block->previous;
  if (tDecode.blocks == block) tDecode.blocks = block->next;
  tDecode.held -= block->size;
}

bool WithinBudget(size_t more) {
  return more <= tDecode.budget && tDecode.held <= tDecode.budget - more;
}

void* ImageAllocate(size_t size) {
  if (!WithinBudget(size)) return nullptr;
  auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size));
  if (block == nullptr) return nullptr;
  block->size = size;
  Link(block);
  return block + 1;
}

void ImageFree(void* data) {
  if (data == nullptr) return;
  Block* block = static_cast<Block*>(data) - 1;
  Unlink(block);
  std::free(block);
}

// One decode's memory: what the library still holds at the end is freed.
class DecodeScope {
 public:
  explicit DecodeScope(size_t budget) { tDecode = {nullptr, 0, budget}; }
  void Allow(size_t budget) { tDecode.budget = budget; }
  DecodeScope(const DecodeScope&) = delete;
  DecodeScope& operator=(const DecodeScope&) = delete;
  ~DecodeScope() {
    while (tDecode.blocks != nullptr) ImageFree(tDecode.blocks + 1);
  }
};

}  // namespace

// The image library's own code, private to this file, kept to the formats
// that may need to become PNG, on the memory above, its checks giving up the
// decode.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MALLOC(size) ImageAllocate(size)
// Only its PNG reading grows a block; refused, it would fail.
#define STBI_REALLOC(data, size) (static_cast<void>(data), static_cast<void>(size), nullptr)
#define STBI_FREE(data) ImageFree(data)
#define STBI_ASSERT(condition) ((condition) ? (void)0 : ImageCheckFailed())
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

enum class ImageKind { kPng, kJpeg, kBmp, kTga };

bool StartsWith(const std::vector<unsigned char>& bytes,
                std::initializer_list<unsigned char> head) {
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

// By their first bytes, TGA having none; a JPEG as readers know it.
ImageKind KindOf(const std::vector<unsigned char>& bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ImageKind::kPng;
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return ImageKind::kJpeg;
  if (StartsWith(bytes, {'B', 'M'})) return ImageKind::kBmp;
  return ImageKind::kTga;
}

// Whether the image library would read the bytes as a JPEG: a start of
// image after one or more 0xFF. No BMP or TGA starts so, and only a JPEG
// whose structure was checked is handed to its JPEG decoder.
bool ReadAsJpeg(const std::vector<unsigned char>& bytes) {
  size_t at = 0;
  while (at < bytes.size() && bytes[at] == 0xFF) ++at;
  return at > 0 && at < bytes.size() && bytes[at] == 0xD8;
}

const char* NameOf(ImageKind kind) {
  switch (kind) {
    case ImageKind::kPng:
      return "PNG";
    case ImageKind::kJpeg:
      return "JPEG";
    case ImageKind::kBmp:
      return "BMP";
    case ImageKind::kTga:
      break;
  }
  return "TGA";
}

std::string Size(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Why an image of the size its header claims is not taken; empty when it is.
std::string SizeRefusal(int64_t width, int64_t height, ImageKind kind, size_t fileSize,
                        const ImageLimits& limits) {
  if (width <= 0 || height <= 0) return "has no pixels";
  if (width > limits.side || height > limits.side || width * height > limits.pixels) {
    return "claims " + Size(width, height) + ", more than " + std::to_string(limits.side) +
           " a side or " + std::to_string(limits.pixels) + " in all";
  }
  const bool compressed = kind == ImageKind::kPng || kind == ImageKind::kJpeg;
  const int64_t perByte =
      compressed ? kMostPixelsPerCompressedByte : kMostPixelsPerUncompressedByte;
  if (width * height > perByte * static_cast<int64_t>(fileSize)) {
    return "claims " + Size(width, height) + ", more than its " + std::to_string(fileSize) +
           " bytes can hold";
  }
  return {};
}

std::vector<unsigned char> AsPng(const stbi_uc* pixels, int width, int height, int channels) {
  std::vector<unsigned char> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* first = static_cast<const unsigned char*>(data);
        out->insert(out->end(), first, first + size);
      },
      &png, width, height, channels, pixels, 0);
  return png;
}

// A BMP or a TGA, which glTF does not take, or a JPEG of four channels,
// decoded and made a PNG.
std::optional<EmbeddableImage> Decoded(const std::vector<unsigned char>& file, ImageKind kind,
                                       std::string* why, const ImageLimits& limits) {
  const auto* data = file.data();
  const auto size = static_cast<int>(file.size());
  // Reading the header takes little beyond the file.
  const size_t headerMemory = 2 * file.size() + (size_t{1} << 20);
  DecodeScope scope(headerMemory);
  int width = 0, height = 0, channels = 0;
  try {
    if ((kind != ImageKind::kJpeg && ReadAsJpeg(file)) ||
        !stbi_info_from_memory(data, size, &width, &height, &channels)) {
      *why = kind == ImageKind::kTga
                 ? "is no BMP, TGA, PNG or JPEG image"
                 : std::string("starts as a ") + NameOf(kind) + " image but is none";
      return std::nullopt;
    }
    *why = SizeRefusal(width, height, kind, file.size(), limits);
    if (!why->empty()) return std::nullopt;
    // The pixels a few times over, of up to 16 bits in four channels:
    // the image, a conversion.
    scope.Allow(headerMemory + static_cast<size_t>(width) * static_cast<size_t>(height) * 24);
    stbi_uc* pixelData = stbi_load_from_memory(data, size, &width, &height, &channels, 0);
    if (pixelData == nullptr) {
      *why = std::string("does not decode as a ") + NameOf(kind) + " image";
      return std::nullopt;
    }
    EmbeddableImage png{AsPng(pixelData, width, height, channels), "image/png"};
    if (png.bytes.empty()) {
      *why = "could not be made a PNG";
      return std::nullopt;
    }
    return png;
  } catch (const ImageCheckFailure&) {
    *why = std::string("does not decode as a ") + NameOf(kind) + " image";
    return std::nullopt;
  }
}

// A PNG or a JPEG goes in as it is when its structure is whole: decoders
// differ in what they take, and a full decode would refuse images they open.
std::optional<EmbeddableImage> Checked(const std::vector<unsigned char>& file, ImageKind kind,
                                       std::string* why, const ImageLimits& limits) {
  const bool png = kind == ImageKind::kPng;
  const ImageStructure structure = png ? PngStructure(file) : JpegStructure(file);
  switch (structure.verdict) {
    case ImageStructure::Verdict::kNoHeader:
      *why = std::string("starts as a ") + NameOf(kind) + " image but is none";
      return std::nullopt;
    case ImageStructure::Verdict::kBroken:
      *why = std::string("does not decode as a ") + NameOf(kind) + " image";
      return std::nullopt;
    case ImageStructure::Verdict::kWhole:
      break;
  }
  *why = SizeRefusal(structure.width, structure.height, kind, file.size(), limits);
  if (!why->empty()) return std::nullopt;
  // glTF's JPEGs have one channel or three: a CMYK or YCCK one becomes a
  // PNG, and stays as it is where the image library cannot decode it,
  // since viewers open it.
  if (!png && structure.components == 4) {
    std::string unused;
    if (std::optional<EmbeddableImage> decoded = Decoded(file, kind, &unused, limits)) {
      return decoded;
    }
  }
  return EmbeddableImage{file, png ? "image/png" : "image/jpeg"};
}

}  // namespace

std::optional<EmbeddableImage> ImageToEmbed(const std::vector<unsigned char>& file,
                                            std::string* why, const ImageLimits& limits) {
  if (file.empty() || file.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    *why = "is empty or larger than 2 GB";
    return std::nullopt;
  }
  const ImageKind kind = KindOf(file);
  if (kind == ImageKind::kPng || kind == ImageKind::kJpeg) return Checked(file, kind, why, limits);
  return Decoded(file, kind, why, limits);
}
