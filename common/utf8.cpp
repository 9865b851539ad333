/*
 * Decodes and encodes UTF-8 one code point at a time. The decoder moves the caller's position only
 * on success, so a loop over a text advances until its end or the first malformed place, as the
 * check of a whole text does.
 */
#include "common/utf8.h"

#include <cstdint>

bool NextUtf8CodePoint(std::string_view text, size_t* at, char32_t* code) {
  // *at must lie inside the text, as this byte is read before any size check.
  const auto lead = static_cast<uint8_t>(text[*at]);
  const size_t length = lead < 0x80                   ? 1
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                                                      : 0;
  if (length == 0 || *at + length > text.size()) return false;
  // The mask keeps the lead's payload bits. E2 82 AC has length 3 and mask 0x0F, leaving 2; the
  // next bytes make that 0x82, then 0x20AC.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[*at + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The lead test lets some overlong forms through: E0 80 80 decodes to 0, below the 0x800 that
  // three bytes must reach.
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    return false;
  }
  *at += length;
  *code = value;
  return true;
}

bool IsUtf8(std::string_view text) {
  char32_t code = 0;
  for (size_t at = 0; at < text.size();) {
    if (!NextUtf8CodePoint(text, &at, &code)) return false;
  }
  return true;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}
