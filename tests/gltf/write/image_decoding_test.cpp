/*
 * Feeds image files to ImageToEmbed and checks that each comes back either as bytes with a MIME
 * type or as a refusal with an exact reason. Good images come from the texture helpers and the
 * fixtures folder. Most damaged ones are made from a good PNG or JPEG by inserting, erasing or
 * overwriting bytes at offsets that are fixed for the PNG and searched for in the JPEG. Images
 * made by conversion go through ImageToEmbed a second time and must come back unchanged.
 */
#include "gltf/write/image_decoding.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/gltf/support/texture_files.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives no bytes and no error, so tests that read fixtures check for
// emptiness to tell a missing file from a refused one.
Bytes FixtureImage(const std::string& name) {
  std::ifstream in(std::string(COB_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// The offset of the first marker of that code in a JPEG.
size_t MarkerAt(const Bytes& jpeg, unsigned char code) {
  // Looks at every pair of bytes rather than stepping from segment to segment. Without a match the
  // result is the file's size, which is not a valid index.
  for (size_t at = 0; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] == code) return at;
  }
  return jpeg.size();
}

// The file is taken by value, here and in the two helpers below, so one good image can serve as
// the base of many cases. An offset equal to the size appends.
Bytes Inserted(Bytes file, size_t at, const Bytes& more) {
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
  return file;
}

// Removes the bytes from the first offset up to, but not including, the second.
Bytes Erased(Bytes file, size_t from, size_t to) {
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(from),
             file.begin() + static_cast<std::ptrdiff_t>(to));
  return file;
}

// Overwrites in place and keeps the length, so the new bytes must fit between the offset and the
// end of the file.
Bytes Patched(Bytes file, size_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}

// A PNG's header fields, from its file's start.
constexpr size_t kPngWidth = 16, kPngDepth = 24;  // the height follows the width
// 8 bytes of signature, then the header chunk: 4 of length, 4 of type, 13 of data and 4 of
// checksum.
constexpr size_t kPngFirstChunkAfterHeader = 33;
// A JPEG frame header's height, after its marker.
constexpr size_t kJpegFrameHeight = 5;

TEST(GltfImageDecoding, TextureFormatsAreEmbeddedAsPngOrJpeg) {
  struct Case {
    const char* name;
    Bytes file;
    const char* mimeType;
    bool asItIs;
  } cases[] = {
      {"png", textures::Encoded(textures::kPng), "image/png", true},
      {"jpeg", textures::Encoded(textures::kJpeg), "image/jpeg", true},
      {"bmp", textures::Encoded(textures::kBmp), "image/png", false},
      {"tga", textures::Encoded(textures::kTga), "image/png", false},
      // glTF's JPEGs have one channel or three.
      {"cmyk jpeg", FixtureImage("cmyk_adobe.jpg"), "image/png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::optional<EmbeddableImage> image = ImageToEmbed(c.file, &why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->mimeType, c.mimeType);
    // PNG and JPEG files glTF can hold must pass through byte for byte; the others are converted,
    // so only their pixels can be compared.
    if (c.asItIs) {
      EXPECT_EQ(image->bytes, c.file);
    } else {
      // The PNG made holds the same pixels.
      std::string again;
      const std::optional<EmbeddableImage> png = ImageToEmbed(image->bytes, &again);
      ASSERT_TRUE(png) << again;
      // The converted file must itself be a PNG that is embedded without another conversion.
      EXPECT_EQ(png->bytes, image->bytes);
      EXPECT_EQ(textures::Pixels(image->bytes), textures::Pixels(c.file));
    }
  }
}

// Decoders open these, some warning on the way: what a PNG or a JPEG holds
// beyond its structure is theirs to read.
TEST(GltfImageDecoding, PngsAndJpegsThatDecodersOpenAreEmbeddedAsTheyAre) {
  const Bytes png = textures::Encoded(textures::kPng);
  const Bytes jpeg = textures::Encoded(textures::kJpeg);
  // 0xDB starts a quantization table and 0xDA a scan. Bytes inserted at these offsets land just
  // before the marker, between two segments.
  const size_t quantization = MarkerAt(jpeg, 0xDB), scan = MarkerAt(jpeg, 0xDA);
  // A complete chunk: a length of 2, the type, the keyword a with its closing zero and an empty
  // text, then four bytes of checksum. The length counts only the two data bytes.
  const Bytes textChunk = {0, 0, 0, 2, 't', 'E', 'X', 't', 'a', 0, 0x90, 0xC5, 0x84, 0x6A};
  struct Case {
    const char* name;
    Bytes file;
    const char* mimeType;
  } cases[] = {
      {"progressive with stray bytes before a scan",
       FixtureImage("progressive_extraneous_bytes.jpg"), "image/jpeg"},
      {"arithmetic coded", FixtureImage("arithmetic_coded.jpg"), "image/jpeg"},
      {"stray bytes between header segments", Inserted(jpeg, quantization, {1, 2, 0xFF, 0, 3}),
       "image/jpeg"},
      {"fill bytes before a marker", Inserted(jpeg, scan, {0xFF, 0xFF, 0xFF}), "image/jpeg"},
      {"a restart marker before a scan", Inserted(jpeg, scan, {0xFF, 0xD0}), "image/jpeg"},
      {"bytes after the end", Inserted(jpeg, jpeg.size(), {0, 0, 0}), "image/jpeg"},
      {"png of a text chunk", Inserted(png, kPngFirstChunkAfterHeader, textChunk), "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    std::string why;
    const std::optional<EmbeddableImage> image = ImageToEmbed(c.file, &why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->mimeType, c.mimeType);
    // The added bytes must still be there: the file is embedded as given, not tidied or encoded
    // again.
    EXPECT_EQ(image->bytes, c.file);
  }
}

TEST(GltfImageDecoding, WhatIsNoTextureImageOrClaimsTooMuchIsRefusedSayingWhy) {
  Bytes pngHead = textures::Encoded(textures::kPng);
  pngHead.resize(33);  // the signature and the header chunk, no pixels
  Bytes fakePng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  fakePng.resize(132, 'x');
  // The start marker and the marker of an application segment, whose length then reads as 0,
  // although a length counts its own two bytes and so is at least 2.
  Bytes fakeJpeg = {0xFF, 0xD8, 0xFF, 0xE0};
  fakeJpeg.resize(132, 0);
  // The cases below cut from the end of these two files: the last 12 bytes of the PNG are its
  // closing chunk, which has no data, and the last 2 of the JPEG are its end marker.
  const Bytes png = textures::Encoded(textures::kPng);
  const Bytes jpeg = textures::Encoded(textures::kJpeg);
  const size_t frame = MarkerAt(jpeg, 0xC0), scan = MarkerAt(jpeg, 0xDA);
  const size_t quantization = MarkerAt(jpeg, 0xDB);
  // A segment's length is two bytes, high byte first, and counts itself but not the marker, hence
  // the 2 added. Length bytes 0x00 0x43 mean 67, so that segment ends 69 bytes after its marker
  // starts.
  const size_t quantizationEnd =
      quantization + 2 + (jpeg[quantization + 2] << 8 | jpeg[quantization + 3]);
  const size_t frameEnd = frame + 2 + (jpeg[frame + 2] << 8 | jpeg[frame + 3]);
  const std::string notPng = "does not decode as a PNG image";
  const std::string notJpeg = "does not decode as a JPEG image";
  // The total is what is exceeded, as 16000 is within the limit for a side. In the patched headers
  // below the same number is the bytes 0x3E 0x80.
  const std::string tooBig =
      "claims 16000 x 16000 pixels, more than 16384 a side or 67108864 in all";
  struct Case {
    const char* name;
    Bytes file;
    // A string, not a pointer, since one reason is put together from the size of the PNG at run
    // time.
    std::string why;
  } cases[] = {
      {"empty", {}, "is empty or larger than 2 GB"},
      {"gif", textures::Gif(), "is no BMP, TGA, PNG or JPEG image"},
      {"psd", textures::PsdHeader(), "is no BMP, TGA, PNG or JPEG image"},
      {"text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
       "is no BMP, TGA, PNG or JPEG image"},
      {"bmp header of 16000 x 16000", textures::BmpHeader(16000, 16000), tooBig},
      {"tga header of 16000 x 16000", textures::TgaHeader(16000, 16000), tooBig},
      {"bmp header of 20000 x 1", textures::BmpHeader(20000, 1),
       "claims 20000 x 1 pixels, more than 16384 a side or 67108864 in all"},
      {"bmp header of 1000 x 1000", textures::BmpHeader(1000, 1000),
       "claims 1000 x 1000 pixels, more than its 54 bytes can hold"},
      {"tga header of 100 x 100", textures::TgaHeader(100, 100),
       "claims 100 x 100 pixels, more than its 18 bytes can hold"},
      {"png without pixels", pngHead, "does not decode as a PNG image"},
      {"png signature and no png", fakePng, "does not decode as a PNG image"},
      {"jpeg start and no jpeg", fakeJpeg, "starts as a JPEG image but is none"},
      {"png without its end", Erased(png, png.size() - 12, png.size()), notPng},
      {"png without data", Erased(png, kPngFirstChunkAfterHeader, png.size() - 12), notPng},
      {"png of bit depth 3", Patched(png, kPngDepth, {3}), "starts as a PNG image but is none"},
      {"png of no width", Patched(png, kPngWidth, {0, 0, 0, 0}),
       "starts as a PNG image but is none"},
      {"png header of 16000 x 16000", Patched(png, kPngWidth, {0, 0, 0x3E, 0x80, 0, 0, 0x3E, 0x80}),
       tooBig},
      {"png header of 1000 x 1000", Patched(png, kPngWidth, {0, 0, 3, 0xE8, 0, 0, 3, 0xE8}),
       "claims 1000 x 1000 pixels, more than its " + std::to_string(png.size()) +
           " bytes can hold"},
      {"jpeg without a frame", Erased(jpeg, frame, frameEnd), "starts as a JPEG image but is none"},
      {"jpeg without a scan", Erased(jpeg, scan, jpeg.size() - 2), notJpeg},
      {"jpeg without its end", Erased(jpeg, jpeg.size() - 2, jpeg.size()), notJpeg},
      {"jpeg of two frames",
       Inserted(jpeg, frame, Bytes(jpeg.begin() + frame, jpeg.begin() + frameEnd)), notJpeg},
      {"jpeg scan before its quantization", Erased(jpeg, quantization, quantizationEnd), notJpeg},
      {"jpeg segment past the end", Erased(jpeg, scan + 4, jpeg.size()), notJpeg},
      {"jpeg of no rows", Patched(jpeg, frame + kJpegFrameHeight, {0, 0}), "has no pixels"},
      {"jpeg header of 16000 x 16000",
       Patched(jpeg, frame + kJpegFrameHeight, {0x3E, 0x80, 0x3E, 0x80}), tooBig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so that a reason left by the case before cannot satisfy the comparison.
    std::string why;
    EXPECT_FALSE(ImageToEmbed(c.file, &why));
    // The wording is compared in full, which also shows which check refused the file: a header
    // claiming too many pixels must be refused for that and not for failing to decode.
    EXPECT_EQ(why, c.why);
  }
}

// Files the fuzzer made that once read past the image library's tables,
// asked it for more memory than the file could fill, or gave a PNG that
// was then refused. libjpeg refuses these JPEGs too.
TEST(GltfImageDecoding, FilesThatOnceMisledTheImageLibrary) {
  const std::string jpeg = "does not decode as a JPEG image";
  const std::string png = "does not decode as a PNG image";
  struct Case {
    const char* file;
    std::string why;  // empty: embedded
  } cases[] = {
      {"jpeg_table_of_too_many_codes.jpg", jpeg},
      {"jpeg_table_running_past_the_end.jpg", jpeg},
      {"jpeg_after_fill_bytes.jpg", "is no BMP, TGA, PNG or JPEG image"},
      {"jpeg_scan_of_an_undefined_table.jpg", jpeg},
      {"png_chunk_longer_than_the_file.png", png},
      {"png_empty_first_data_chunk.png", png},
      {"bmp_of_no_rows.bmp", "has no pixels"},
      {"tga_whose_png_holds_marker_bytes.tga", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes file = FixtureImage(c.file);
    // An absent fixture would otherwise reach ImageToEmbed as an empty file and be refused for the
    // wrong reason.
    ASSERT_FALSE(file.empty());
    std::string why;
    const std::optional<EmbeddableImage> image = ImageToEmbed(file, &why);
    // Checked for both outcomes: when the image is embedded, the reason must have been left empty.
    EXPECT_EQ(why, c.why);
    // A refused file has no image to put through a second time.
    if (!image) continue;
    // What was made is taken again as it is.
    std::string again;
    const std::optional<EmbeddableImage> taken = ImageToEmbed(image->bytes, &again);
    ASSERT_TRUE(taken) << again;
    EXPECT_EQ(taken->bytes, image->bytes);
  }
}

}  // namespace
