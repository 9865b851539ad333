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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::optional<EmbeddableImage> image = ImageToEmbed(c.file, &why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->mimeType, c.mimeType);
    if (c.asItIs) {
      EXPECT_EQ(image->bytes, c.file);
    } else {
      // The PNG made holds the same pixels.
      std::string again;
      const std::optional<EmbeddableImage> png = ImageToEmbed(image->bytes, &again);
      ASSERT_TRUE(png) << again;
      EXPECT_EQ(png->bytes, image->bytes);
      EXPECT_EQ(textures::Pixels(image->bytes), textures::Pixels(c.file));
    }
  }
}

TEST(GltfImageDecoding, WhatIsNoTextureImageOrClaimsTooMuchIsRefusedSayingWhy) {
  Bytes pngHead = textures::Encoded(textures::kPng);
  pngHead.resize(33);  // the signature and the header chunk, no pixels
  Bytes fakePng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  fakePng.resize(132, 'x');
  Bytes fakeJpeg = {0xFF, 0xD8, 0xFF, 0xE0};
  fakeJpeg.resize(132, 0);
  const std::string tooBig =
      "claims 16000 x 16000 pixels, more than 16384 a side or 67108864 in all";
  struct Case {
    const char* name;
    Bytes file;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(ImageToEmbed(c.file, &why));
    EXPECT_EQ(why, c.why);
  }
}

// Files the fuzzer made that once read past the library's tables, asked
// it for more memory than the file could fill, or gave a PNG that was
// then refused.
TEST(GltfImageDecoding, FilesThatOnceMisledTheImageLibrary) {
  const std::string jpeg = "does not decode as a JPEG image";
  const std::string png = "does not decode as a PNG image";
  struct Case {
    const char* file;
    std::string why;  // empty: embedded
  } cases[] = {
      {"jpeg_table_of_too_many_codes.jpg", jpeg},  {"jpeg_table_running_past_the_end.jpg", jpeg},
      {"jpeg_after_fill_bytes.jpg", jpeg},         {"jpeg_scan_of_an_undefined_table.jpg", jpeg},
      {"png_chunk_longer_than_the_file.png", png}, {"png_empty_first_data_chunk.png", png},
      {"bmp_of_no_rows.bmp", "has no pixels"},     {"tga_whose_png_holds_marker_bytes.tga", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(COB_FIXTURES_DIR) + "/images/" + c.file, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(file.empty());
    std::string why;
    const std::optional<EmbeddableImage> image = ImageToEmbed(file, &why);
    EXPECT_EQ(why, c.why);
    if (!image) continue;
    // What was made is taken again as it is.
    std::string again;
    const std::optional<EmbeddableImage> taken = ImageToEmbed(image->bytes, &again);
    ASSERT_TRUE(taken) << again;
    EXPECT_EQ(taken->bytes, image->bytes);
  }
}

}  // namespace
