#include <array>
#include <cstddef>

#include "gltf/write/image_structure.h"

namespace {

constexpr unsigned char kMarkerByte = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA;
constexpr unsigned char kQuantizationTables = 0xDB, kHuffmanTables = 0xC4;
constexpr int kTableNumbers = 4;  // of each kind
constexpr int kMostHuffmanCodes = 256;

// SOF0 to SOF15 but DHT, JPG and DAC, which share their range.
bool IsFrameHeader(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != kHuffmanTables && marker != 0xC8 &&
         marker != 0xCC;
}

// SOF3, SOF7, SOF11 and SOF15 code samples without quantization.
bool IsLossless(unsigned char marker) { return (marker & 3) == 3; }

// RSTn, SOI, EOI and TEM are markers without a segment.
bool StandsAlone(unsigned char marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= kEndOfImage);
}

// The marker at or after *at, passing over what is no marker as decoders
// do: entropy-coded data, stray bytes, fill bytes 0xFF and stuffed 0xFF 0x00.
// *at is then just past it; false at the end of the file.
bool NextMarker(const std::vector<unsigned char>& file, size_t* at, unsigned char* marker) {
  for (size_t i = *at; i < file.size();) {
    while (i < file.size() && file[i] != kMarkerByte) ++i;
    while (i < file.size() && file[i] == kMarkerByte) ++i;
    if (i == file.size()) break;
    if (file[i++] != 0) {
      *marker = file[i - 1];
      *at = i;
      return true;
    }
  }
  return false;
}

// A segment's data, after its length.
struct Segment {
  const unsigned char* data;
  size_t size;
};

// What the segments so far defined.
struct Tables {
  std::array<bool, kTableNumbers> quantization{};
  std::array<int, 256> quantizationOfComponent;  // by component id; -1 for none in the frame
  bool lossless = false;
  Tables() { quantizationOfComponent.fill(-1); }
};

bool ReadFrameHeader(Segment segment, unsigned char marker, Tables* tables,
                     ImageStructure* structure) {
  constexpr size_t kFixed = 6, kPerComponent = 3;
  if (segment.size < kFixed) return false;
  const unsigned char* d = segment.data;
  const int components = d[5];
  if (components == 0 || segment.size != kFixed + kPerComponent * components) return false;
  for (int c = 0; c < components; ++c) {
    const unsigned char* component = d + kFixed + kPerComponent * c;
    tables->quantizationOfComponent[component[0]] = component[2];
  }
  tables->lossless = IsLossless(marker);
  structure->height = d[1] << 8 | d[2];
  structure->width = d[3] << 8 | d[4];
  structure->components = components;
  return true;
}

bool ReadQuantizationTables(Segment segment, Tables* tables) {
  for (size_t at = 0; at < segment.size;) {
    const int precision = segment.data[at] >> 4, number = segment.data[at] & 15;
    const size_t size = precision == 0 ? 64 : 128;
    if (number >= kTableNumbers || segment.size - at - 1 < size) return false;
    tables->quantization[number] = true;
    at += 1 + size;
  }
  return true;
}

bool ReadHuffmanTables(Segment segment) {
  constexpr size_t kClassAndCounts = 17;
  for (size_t at = 0; at < segment.size;) {
    // Class 0 or 1 in the high bits, the number in the low ones.
    if ((segment.data[at] & ~0x10) >= kTableNumbers) return false;
    if (segment.size - at < kClassAndCounts) return false;
    size_t codes = 0;
    for (size_t length = 1; length < kClassAndCounts; ++length) codes += segment.data[at + length];
    if (codes > kMostHuffmanCodes || segment.size - at - kClassAndCounts < codes) return false;
    at += kClassAndCounts + codes;
  }
  return true;
}

// A scan of the frame's components, each with its quantization table.
bool ReadScanHeader(Segment segment, const Tables& tables) {
  constexpr size_t kPerComponent = 2, kSpectrumAndApproximation = 3;
  if (segment.size < 1) return false;
  const int components = segment.data[0];
  if (components < 1 || components > 4 ||
      segment.size != 1 + kPerComponent * components + kSpectrumAndApproximation)
    return false;
  for (int c = 0; c < components; ++c) {
    const int table = tables.quantizationOfComponent[segment.data[1 + kPerComponent * c]];
    if (table < 0) return false;
    if (!tables.lossless && (table >= kTableNumbers || !tables.quantization[table])) return false;
  }
  return true;
}

}  // namespace

ImageStructure JpegStructure(const std::vector<unsigned char>& file) {
  ImageStructure structure;
  if (file.size() < 2 || file[0] != kMarkerByte || file[1] != kStartOfImage) return structure;
  bool framed = false, scanned = false;
  Tables tables;
  // Until the frame header is read there is no header; after it, a fault
  // breaks the image.
  auto failed = [&] {
    if (framed) structure.verdict = ImageStructure::Verdict::kBroken;
    return structure;
  };
  size_t at = 2;
  unsigned char marker = 0;
  while (NextMarker(file, &at, &marker)) {
    if (marker == kEndOfImage) {
      if (!scanned) return failed();
      structure.verdict = ImageStructure::Verdict::kWhole;
      return structure;
    }
    if (marker == kStartOfImage) return failed();
    if (StandsAlone(marker)) continue;
    if (file.size() - at < 2) return failed();
    const size_t length = size_t{file[at]} << 8 | file[at + 1];
    if (length < 2 || file.size() - at < length) return failed();
    const Segment segment{file.data() + at + 2, length - 2};
    at += length;
    bool taken = true;
    if (IsFrameHeader(marker)) {
      taken = !framed && ReadFrameHeader(segment, marker, &tables, &structure);
      if (taken) framed = true;
    } else if (marker == kQuantizationTables) {
      taken = ReadQuantizationTables(segment, &tables);
    } else if (marker == kHuffmanTables) {
      taken = ReadHuffmanTables(segment);
    } else if (marker == kStartOfScan) {
      taken = framed && ReadScanHeader(segment, tables);
      scanned = scanned || taken;
    }
    if (!taken) return failed();
  }
  return failed();
}
