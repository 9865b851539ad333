/*
 * Rewrites a UTF-8 name one code point at a time: NextCodePoint decodes and advances, ExactByte
 * looks for the same character in Windows-1252, and a character it lacks becomes its unmarked
 * letter or '?'. One byte comes out for each code point, so the result is never longer than the
 * input. The first malformed sequence discards what was made so far and returns the input
 * unchanged.
 */
#include "gltf/read/windows1252_text.h"

#include <cstdint>

namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F (0 where it has none).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// U+0100 to U+017F (Latin Extended-A) without their marks.
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatinExtendedA - 1 == 0x80);

// The next code point of well-formed UTF-8 at text[*at]; false where the
// text is not.
bool NextCodePoint(std::string_view text, size_t* at, uint32_t* code) {
  const auto lead = static_cast<uint8_t>(text[*at]);
  const size_t length = lead < 0x80                   ? 1
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                                                      : 0;
  if (length == 0 || *at + length > text.size()) return false;
  // The mask keeps the lead byte's payload. For E2 82 AC, 0xE2 & 0x0F is 2, then value grows to
  // 0x82 and to 0x20AC, which ExactByte turns into 0x80.
  uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[*at + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms (E0 80 80 for zero), surrogates and values past U+10FFFF are not well-formed,
  // though their bytes have the right shape.
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    return false;
  }
  *at += length;
  *code = value;
  return true;
}

// The byte for the code point; 0 when Windows-1252 has it nowhere.
char ExactByte(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<char>(0x80 + i);
  }
  return 0;
}

}  // namespace

Windows1252Text Windows1252FromUtf8(std::string_view utf8) {
  Windows1252Text made;
  made.text.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t code = 0;
    if (!NextCodePoint(utf8, &at, &code)) return {std::string(utf8), false};
    // ExactByte gives 0 for a real NUL character as well as for a missing one, so code has to tell
    // them apart.
    if (const char byte = ExactByte(code); byte != 0 || code == 0) {
      made.text.push_back(byte);
      continue;
    }
    made.approximated = true;
    made.text.push_back(code >= 0x100 && code < 0x180 ? kLatinExtendedA[code - 0x100] : '?');
  }
  return made;
}
