// Texture image files are untrusted input: a PNG or a JPEG is taken as it
// is after a bounded check of its structure, only a BMP, a TGA or a JPEG of
// four channels (CMYK, YCCK) is decoded (to PNG), up to the size a header
// may claim, and nothing in them can end the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most pixels an image may have on a side, and in all.
struct ImageLimits {
  int side = 16384;
  int64_t pixels = int64_t{1} << 26;  // 64 Mpixels, 8192 x 8192
};
// The most pixels a header may claim per byte of its file: deflate packs
// at most 1,032 bytes into one, of eight 1-bit pixels each; BMP and TGA
// (uncompressed, or TGA's runs) hold far fewer.
constexpr int64_t kMostPixelsPerCompressedByte = 1032 * 8;
constexpr int64_t kMostPixelsPerUncompressedByte = 256;

struct EmbeddableImage {
  std::vector<unsigned char> bytes;
  std::string mimeType;  // image/png or image/jpeg
};

// The bytes to embed for an image file's bytes: a PNG or a JPEG whose
// structure is whole (image_structure.h) as it is, a BMP, a TGA or a
// four-channel JPEG that decodes as PNG. Otherwise nullopt and *why says what is wrong (a short
// phrase). A decode holds a few times the pixels claimed and the file's
// size, no more.
std::optional<EmbeddableImage> ImageToEmbed(const std::vector<unsigned char>& file,
                                            std::string* why, const ImageLimits& limits = {});
