/*
 * Checks that an image file decodes within limits on its size and memory, and gives back bytes to
 * embed: PNG and JPEG files as they came, BMP and TGA ones made into PNG. The image library is
 * compiled here with its allocations and assertions redirected: its blocks join a list of the
 * current thread, counted against a budget, and a failed assertion becomes an exception.
 * ImageToEmbed opens a DecodeScope before the first library call, and the scope's end frees the
 * blocks still listed, on success as on failure.
 */
#include "gltf/image_decoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

namespace {

// An internal check of the image library failed: the decode is given up.
struct ImageCheckFailure {};

// Unwinds through the library's C code, which frees nothing on the way; the blocks it held are
// left for DecodeScope.
[[noreturn]] void ImageCheckFailed() { throw ImageCheckFailure{}; }

// Every block the image library holds during one decode on this thread,
// so that a decode given up leaves nothing behind, and the most it may
// hold at once, beyond which it is refused memory (and fails).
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
  // Compared by subtraction so that no sum can overflow: with a budget of 100 and 70 held, 40 more
  // fails because 70 exceeds 60.
  return more <= tDecode.budget && tDecode.held <= tDecode.budget - more;
}

void* ImageAllocate(size_t size) {
  if (!WithinBudget(size)) return nullptr;
  auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (block == nullptr) return nullptr;
  block->size = size;
  Link(block);
  // The library sees only the memory behind the header, whose size is a multiple of the strictest
  // alignment, so this address is aligned as malloc's are.
  return block + 1;
}

void ImageFree(void* data) {
  if (data == nullptr) return;
  Block* block = static_cast<Block*>(data) - 1;
  Unlink(block);
  std::free(block);
}

void* ImageReallocate(void* data, size_t size) {
  if (data == nullptr) return ImageAllocate(size);
  Block* block = static_cast<Block*>(data) - 1;
  if (size > block->size && !WithinBudget(size - block->size)) return nullptr;
  // Taken off the list first, as realloc may move the block and leave its neighbours pointing at
  // freed memory. If it fails, the old block still exists and goes back on.
  Unlink(block);
  auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
  if (moved == nullptr) {
    Link(block);
    return nullptr;
  }
  moved->size = size;
  Link(moved);
  return moved + 1;
}

// One decode's memory: what the library still holds at the end is freed.
class DecodeScope {
 public:
  // Starts an empty list for this thread, so two scopes must not overlap on one thread: the second
  // would lose the first's blocks.
  explicit DecodeScope(size_t budget) { tDecode = {nullptr, 0, budget}; }
  DecodeScope(const DecodeScope&) = delete;
  DecodeScope& operator=(const DecodeScope&) = delete;
  ~DecodeScope() {
    while (tDecode.blocks != nullptr) ImageFree(tDecode.blocks + 1);
  }
};

}  // namespace

// The image library's own code, private to this file, kept to the formats
// textures come in, on the memory above, its checks giving up the decode.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MALLOC(size) ImageAllocate(size)
#define STBI_REALLOC(data, size) ImageReallocate(data, size)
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

// As the library tells them apart: by their first bytes, TGA having none.
ImageKind KindOf(const std::vector<unsigned char>& bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ImageKind::kPng;
  if (StartsWith(bytes, {0xFF, 0xD8})) return ImageKind::kJpeg;
  if (StartsWith(bytes, {'B', 'M'})) return ImageKind::kBmp;
  // Also the answer for bytes that are no image at all, which is why ImageToEmbed words its
  // message differently for this kind.
  return ImageKind::kTga;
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

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::vector<unsigned char> AsPng(const stbi_uc* pixels, int width, int height, int channels) {
  std::vector<unsigned char> png;
  // The stride of 0 means rows without padding. A failed write does not call the function, so the
  // result stays empty, which ImageToEmbed tests.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* first = static_cast<const unsigned char*>(data);
        out->insert(out->end(), first, first + size);
      },
      &png, width, height, channels, pixels, 0);
  return png;
}

}  // namespace

std::optional<EmbeddableImage> ImageToEmbed(const std::vector<unsigned char>& file,
                                            std::string* why) {
  if (file.empty() || file.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    *why = "is empty or larger than 2 GB";
    return std::nullopt;
  }
  const ImageKind kind = KindOf(file);
  const auto* data = file.data();
  const auto size = static_cast<int>(file.size());
  // A decode holds the pixels a few times over (inflated rows, the image,
  // a conversion) and little else.
  DecodeScope scope(static_cast<size_t>(kMostImagePixels) * 4 * 4 + (size_t{16} << 20));
  int width = 0, height = 0, channels = 0;
  try {
    // Reads the size from the header without decoding the pixels, so the limits below apply before
    // the large allocations.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
      *why = kind == ImageKind::kTga
                 ? "is no BMP, TGA, PNG or JPEG image"
                 : std::string("starts as a ") + NameOf(kind) + " image but is none";
      return std::nullopt;
    }
    // Widened before multiplying: 65536 x 65536 would overflow an int.
    const int64_t pixels = int64_t{width} * height;
    if (width > kMostImageSide || height > kMostImageSide || pixels > kMostImagePixels) {
      *why = "claims " + Size(width, height) + ", more than " + std::to_string(kMostImageSide) +
             " a side or " + std::to_string(kMostImagePixels) + " in all";
      return std::nullopt;
    }
    const bool compressed = kind == ImageKind::kPng || kind == ImageKind::kJpeg;
    const int64_t perByte =
        compressed ? kMostPixelsPerCompressedByte : kMostPixelsPerUncompressedByte;
    if (pixels > perByte * size) {
      *why = "claims " + Size(width, height) + ", more than its " + std::to_string(size) +
             " bytes can hold";
      return std::nullopt;
    }
    // The final 0 keeps the image's own channel count, so channels describes pixelData for AsPng.
    // Null also comes back when the budget refuses memory.
    stbi_uc* pixelData = stbi_load_from_memory(data, size, &width, &height, &channels, 0);
    if (pixelData == nullptr) {
      *why = std::string("does not decode as a ") + NameOf(kind) + " image";
      return std::nullopt;
    }
    // For these two kinds the decode was only a test; the pixels are dropped and scope frees them.
    if (kind == ImageKind::kPng) return EmbeddableImage{file, "image/png"};
    if (kind == ImageKind::kJpeg) return EmbeddableImage{file, "image/jpeg"};
    // Core glTF takes only PNG and JPEG images, so the other kinds are written anew from the
    // pixels.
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
