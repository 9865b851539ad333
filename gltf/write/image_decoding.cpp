#include "gltf/write/image_decoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

namespace {

// An internal check of the image library failed: the decode is given up.
struct ImageCheckFailure {};

[[noreturn]] void ImageCheckFailed() { throw ImageCheckFailure{}; }

// Every block the image library holds during one decode on this thread,
// so that a decode given up leaves nothing behind, and the most it may
// hold at once, beyond which it is refused memory (and fails). Blocks
// come zeroed: the library reads tables a file never defined.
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

void* ImageReallocate(void* data, size_t size) {
  if (data == nullptr) return ImageAllocate(size);
  Block* block = static_cast<Block*>(data) - 1;
  const size_t old = block->size;
  if (size > old && !WithinBudget(size - old)) return nullptr;
  Unlink(block);
  auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
  if (moved == nullptr) {
    Link(block);
    return nullptr;
  }
  if (size > old) std::memset(reinterpret_cast<unsigned char*>(moved + 1) + old, 0, size - old);
  moved->size = size;
  Link(moved);
  return moved + 1;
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

// By their first bytes, TGA having none; a JPEG as readers know it.
ImageKind KindOf(const std::vector<unsigned char>& bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ImageKind::kPng;
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return ImageKind::kJpeg;
  if (StartsWith(bytes, {'B', 'M'})) return ImageKind::kBmp;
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

// Whether every chunk of a PNG up to its end chunk lies within the file:
// the library sets aside a data chunk's length before reading it.
bool PngChunksFit(const std::vector<unsigned char>& bytes) {
  constexpr size_t kSignature = 8, kLengthAndType = 8, kCrc = 4;
  for (size_t chunk = kSignature; chunk + kLengthAndType <= bytes.size();) {
    const uint64_t length = uint64_t{bytes[chunk]} << 24 | uint64_t{bytes[chunk + 1]} << 16 |
                            uint64_t{bytes[chunk + 2]} << 8 | bytes[chunk + 3];
    if (chunk + kLengthAndType + length > bytes.size()) return false;
    if (std::equal(bytes.begin() + chunk + 4, bytes.begin() + chunk + 8, "IEND")) return true;
    chunk += kLengthAndType + length + kCrc;
  }
  return true;
}

// Whether the library reads the bytes as a JPEG: a start-of-image marker
// after one or more 0xFF bytes.
bool LibraryReadsAsJpeg(const std::vector<unsigned char>& bytes) {
  size_t at = 0;
  while (at < bytes.size() && bytes[at] == 0xFF) ++at;
  return at > 0 && at < bytes.size() && bytes[at] == 0xD8;
}

// The image library builds a JPEG's Huffman tables without checking that
// one holds at most 256 codes, writing past them when it holds more. Every
// table a segment starting with a DHT marker would define is checked,
// wherever those two bytes stand: a table the library takes (its class
// and number in range) with more codes is refused.
bool HuffmanTablesFit(const std::vector<unsigned char>& bytes) {
  constexpr int kMostCodes = 256;
  // The library reads zeros past the end.
  auto at = [&bytes](size_t i) { return i < bytes.size() ? bytes[i] : 0; };
  for (size_t marker = 0; marker + 1 < bytes.size(); ++marker) {
    if (bytes[marker] != 0xFF || bytes[marker + 1] != 0xC4) continue;
    int left = (at(marker + 2) << 8 | at(marker + 3)) - 2;
    for (size_t table = marker + 4; left > 0 && table < bytes.size();) {
      const int classAndNumber = at(table);
      if (classAndNumber >> 4 > 1 || (classAndNumber & 15) > 3) break;  // refused anyway
      int codes = 0;
      for (int length = 1; length <= 16; ++length) codes += at(table + length);
      if (codes > kMostCodes) return false;
      table += 17 + static_cast<size_t>(codes);
      left -= 17 + codes;
    }
  }
  return true;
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

}  // namespace

std::optional<EmbeddableImage> ImageToEmbed(const std::vector<unsigned char>& file,
                                            std::string* why, const ImageLimits& limits) {
  if (file.empty() || file.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    *why = "is empty or larger than 2 GB";
    return std::nullopt;
  }
  const ImageKind kind = KindOf(file);
  const auto* data = file.data();
  const auto size = static_cast<int>(file.size());
  // Reading the header takes little beyond the file.
  const size_t headerMemory = 2 * file.size() + (size_t{1} << 20);
  DecodeScope scope(headerMemory);
  int width = 0, height = 0, channels = 0;
  // Before any header is read: the library reads the tables before it.
  if (LibraryReadsAsJpeg(file) && !HuffmanTablesFit(file)) {
    *why = "does not decode as a JPEG image";
    return std::nullopt;
  }
  if (kind == ImageKind::kPng && !PngChunksFit(file)) {
    *why = "does not decode as a PNG image";
    return std::nullopt;
  }
  try {
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
      *why = kind == ImageKind::kTga
                 ? "is no BMP, TGA, PNG or JPEG image"
                 : std::string("starts as a ") + NameOf(kind) + " image but is none";
      return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
      *why = "has no pixels";
      return std::nullopt;
    }
    const int64_t pixels = int64_t{width} * height;
    if (width > limits.side || height > limits.side || pixels > limits.pixels) {
      *why = "claims " + Size(width, height) + ", more than " + std::to_string(limits.side) +
             " a side or " + std::to_string(limits.pixels) + " in all";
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
    // The pixels a few times over, of up to 16 bits in four channels:
    // inflated rows or coefficients, the image, a conversion.
    scope.Allow(headerMemory + static_cast<size_t>(pixels) * 24);
    stbi_uc* pixelData = stbi_load_from_memory(data, size, &width, &height, &channels, 0);
    if (pixelData == nullptr) {
      *why = std::string("does not decode as a ") + NameOf(kind) + " image";
      return std::nullopt;
    }
    if (kind == ImageKind::kPng) return EmbeddableImage{file, "image/png"};
    if (kind == ImageKind::kJpeg) return EmbeddableImage{file, "image/jpeg"};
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
