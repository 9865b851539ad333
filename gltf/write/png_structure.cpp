#include <algorithm>
#include <cstddef>

#include "gltf/write/image_structure.h"

namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kLengthAndType = 8, kCrc = 4, kHeaderLength = 13;
// PNG's largest chunk length and side.
constexpr uint32_t kLargest = 0x7FFFFFFF;

uint32_t BigEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool IsType(const unsigned char* type, const char (&name)[5]) {
  return std::equal(type, type + 4, name);
}

// The bit depths PNG allows for a colour type.
bool ValidDepth(int colourType, int depth) {
  switch (colourType) {
    case 0:  // grey
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGBA
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// Whether the IHDR chunk's data says an image decoders take; its sides go
// to *structure.
bool ReadHeader(const unsigned char* data, ImageStructure* structure) {
  const uint32_t width = BigEndian32(data), height = BigEndian32(data + 4);
  const int depth = data[8], colourType = data[9];
  const int compression = data[10], filter = data[11], interlace = data[12];
  if (width == 0 || height == 0 || width > kLargest || height > kLargest) return false;
  if (!ValidDepth(colourType, depth) || compression != 0 || filter != 0 || interlace > 1)
    return false;
  structure->width = width;
  structure->height = height;
  return true;
}

}  // namespace

ImageStructure PngStructure(const std::vector<unsigned char>& file) {
  ImageStructure structure;
  if (file.size() < sizeof kSignature ||
      !std::equal(std::begin(kSignature), std::end(kSignature), file.begin()))
    return structure;
  bool header = false, data = false;
  for (size_t chunk = sizeof kSignature;;) {
    // Each chunk lies within the file, up to the end chunk.
    if (file.size() - chunk < kLengthAndType) break;
    const uint32_t length = BigEndian32(&file[chunk]);
    if (length > kLargest || file.size() - chunk - kLengthAndType < uint64_t{length} + kCrc) break;
    const unsigned char* type = &file[chunk + 4];
    if (!header) {
      // The first chunk is the image header.
      if (!IsType(type, "IHDR") || length != kHeaderLength ||
          !ReadHeader(&file[chunk + kLengthAndType], &structure))
        return structure;
      header = true;
    } else if (IsType(type, "IDAT")) {
      data = true;
    } else if (IsType(type, "IEND")) {
      structure.verdict = data ? ImageStructure::Verdict::kWhole : ImageStructure::Verdict::kBroken;
      return structure;
    }
    chunk += kLengthAndType + length + kCrc;
  }
  structure.verdict = ImageStructure::Verdict::kBroken;
  return structure;
}
