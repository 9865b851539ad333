/*
 * Converts whole texts between UTF-8 and Windows-1252 one character at a time, noting when a
 * character had to be approximated.
 */
#include "common/windows1252_text.h"

#include <cstdint>
#include <optional>

#include "common/utf8.h"
#include "common/windows1252.h"

namespace {

// U+0100 to U+017F (Latin Extended-A) without their marks.
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// One letter for each of the 128 code points, the literal's ending zero left out, keeps the index
// below in range.
static_assert(sizeof kLatinExtendedA - 1 == 0x80);

}  // namespace

Windows1252Text Windows1252FromUtf8(std::string_view utf8) {
  Windows1252Text made;
  made.text.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    // One malformed place returns the whole input unchanged, dropping what was converted so far.
    if (!NextUtf8CodePoint(utf8, &at, &code)) return {std::string(utf8), false};
    if (const std::optional<uint8_t> byte = Windows1252ByteOf(code)) {
      made.text.push_back(static_cast<char>(*byte));
      continue;
    }
    made.approximated = true;
    made.text.push_back(code >= 0x100 && code < 0x180 ? kLatinExtendedA[code - 0x100] : '?');
  }
  return made;
}

std::string Utf8FromWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendUtf8(CodePointOfWindows1252(static_cast<uint8_t>(c)), &out);
  return out;
}

// A Windows-1252 text whose bytes also form valid UTF-8 is kept as UTF-8.
std::string Utf8Text(std::string_view text) {
  return IsUtf8(text) ? std::string(text) : Utf8FromWindows1252(text);
}
