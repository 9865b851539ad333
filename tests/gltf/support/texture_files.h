// Image files for the texture tests: small real images of each texture
// format, and headers of other formats or claiming sizes their files
// cannot hold.
#pragma once

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace textures {

enum Format { kPng, kJpeg, kBmp, kTga };

// A 2 x 2 image of red, green, blue and white in that format.
inline std::vector<unsigned char> Encoded(Format format) {
  const unsigned char pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::vector<unsigned char> bytes;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data),
                static_cast<unsigned char*>(data) + size);
  };
  switch (format) {
    case kPng:
      stbi_write_png_to_func(append, &bytes, 2, 2, 3, pixels, 0);
      break;
    case kJpeg:
      stbi_write_jpg_to_func(append, &bytes, 2, 2, 3, pixels, 90);
      break;
    case kBmp:
      stbi_write_bmp_to_func(append, &bytes, 2, 2, 3, pixels);
      break;
    case kTga:
      stbi_write_tga_to_func(append, &bytes, 2, 2, 3, pixels);
      break;
  }
  return bytes;
}

// A 2 x 2 PNG of one colour: images that differ, for telling them apart.
inline std::vector<unsigned char> OneColourPng(unsigned char red, unsigned char green,
                                               unsigned char blue) {
  const unsigned char pixels[2 * 2 * 3] = {red, green, blue, red, green, blue,
                                           red, green, blue, red, green, blue};
  std::vector<unsigned char> bytes;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data),
                    static_cast<unsigned char*>(data) + size);
      },
      &bytes, 2, 2, 3, pixels, 0);
  return bytes;
}

// The RGB pixels of an image, as the image library reads them.
inline std::vector<unsigned char> Pixels(const std::vector<unsigned char>& file) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                          &height, &channels, 3);
  if (pixels == nullptr) return {};
  std::vector<unsigned char> rgb(pixels, pixels + width * height * 3);
  stbi_image_free(pixels);
  return rgb;
}

inline void AppendLittleEndian(std::vector<unsigned char>* bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The 54 bytes of a 24-bit BMP's headers, without its pixels.
inline std::vector<unsigned char> BmpHeader(uint32_t width, uint32_t height) {
  std::vector<unsigned char> bytes = {'B', 'M'};
  for (const auto& [value, size] : std::initializer_list<std::pair<uint32_t, int>>{{54, 4},
                                                                                   {0, 4},
                                                                                   {54, 4},
                                                                                   {40, 4},
                                                                                   {width, 4},
                                                                                   {height, 4},
                                                                                   {1, 2},
                                                                                   {24, 2},
                                                                                   {0, 4},
                                                                                   {0, 4},
                                                                                   {2835, 4},
                                                                                   {2835, 4},
                                                                                   {0, 4},
                                                                                   {0, 4}}) {
    AppendLittleEndian(&bytes, value, size);
  }
  return bytes;
}

// The 18 bytes of an uncompressed 24-bit TGA's header, without its pixels.
inline std::vector<unsigned char> TgaHeader(uint16_t width, uint16_t height) {
  std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  AppendLittleEndian(&bytes, width, 2);
  AppendLittleEndian(&bytes, height, 2);
  bytes.push_back(24);
  bytes.push_back(0);
  return bytes;
}

// A 1 x 1 GIF.
inline std::vector<unsigned char> Gif() {
  return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
          255, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, ';'};
}

// The header of a Photoshop file of 16-bit channels, 64 x 64.
inline std::vector<unsigned char> PsdHeader() {
  std::vector<unsigned char> bytes = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
  for (const uint32_t value : {64u, 64u}) {
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  bytes.insert(bytes.end(), {0, 16, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  bytes.resize(132, 0);
  return bytes;
}

}  // namespace textures
