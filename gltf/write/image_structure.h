// A bounded walk over the structure of a PNG or a JPEG, deciding whether
// it is an image the standard decoders open without decoding it: linear
// in the file's size, reading nothing past its end, holding nothing.
#pragma once

#include <cstdint>
#include <vector>

struct ImageStructure {
  enum class Verdict {
    kNoHeader,  // no image header where the format puts it
    kBroken,    // a header, but framing, tables or scans a decoder refuses
    kWhole,     // every part a decoder needs is there, framed as it expects
  };
  Verdict verdict = Verdict::kNoHeader;
  int64_t width = 0, height = 0;  // as the header says, once it is read
  int components = 0;             // a JPEG's, as its frame header says
};

// Signature, IHDR first and valid, every chunk within the file (CRCs are
// not checked), an IDAT, IEND.
ImageStructure PngStructure(const std::vector<unsigned char>& file);

// SOI, marker segments within the file, one frame header of any kind
// (baseline, progressive, lossless, arithmetic), tables a decoder takes,
// scans of the frame's components after their quantization tables, EOI.
// Stray bytes between segments are passed over, as decoders do.
ImageStructure JpegStructure(const std::vector<unsigned char>& file);
