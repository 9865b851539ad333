/*
 * Turns names and paths into the forms a glTF file and name comparisons need. Both URI functions
 * share PercentEncoded, which works byte by byte on UTF-8, and differ in the characters they keep
 * and in the encoding they take.
 */
#include "gltf/write/text.h"

#include <cstdint>

#include "common/utf8.h"
#include "common/windows1252.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Each byte outside the unreserved characters and kept as %XX.
std::string PercentEncoded(std::string_view utf8, std::string_view kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (const char c : utf8) {
    // Unsigned, so that a byte from 0x80 up shifts to an index from 8 to 15 and not to a negative
    // one.
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte) || kept.find(c) != std::string_view::npos) {
      uri.push_back(c);
    } else {
      // The two bytes of é, C3 A9, become %C3%A9.
      uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return uri;
}

}  // namespace

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

std::string FoldedCase(std::string name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<uint8_t>(name[i]);
    if (byte >= 'A' && byte <= 'Z') {
      name[i] = static_cast<char>(byte + ('a' - 'A'));
    } else if (byte == 0xC3 && i + 1 < name.size()) {
      const auto next = static_cast<uint8_t>(name[i + 1]);
      // U+00C0 to U+00DE, less the multiplication sign U+00D7.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        name[i + 1] = static_cast<char>(next + 0x20);
      }
      // Steps over the second byte, which belongs to the character just handled.
      ++i;
    }
  }
  return name;
}

std::string FileNameOfPath(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string UriOfFileName(std::string_view fileName) {
  // The name comes in as Windows-1252, whereas UriOfPath takes UTF-8 already.
  return PercentEncoded(Utf8FromWindows1252(fileName), "");
}

std::string UriOfPath(std::string_view utf8Path) { return PercentEncoded(utf8Path, "/"); }
