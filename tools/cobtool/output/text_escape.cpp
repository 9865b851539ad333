#include "tools/cobtool/output/text_escape.h"

#include <cstdint>
#include <cstdio>

std::string EscapedText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      escaped.push_back(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      escaped += code;
    }
  }
  return escaped;
}

namespace {

// The length of the UTF-8 sequence of a printable character at the start
// of text; 0 for a control character or a byte that starts none.
size_t PrintableSequence(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool control = code <= 0x9F;
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < least[length] || control || surrogate || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string EscapedName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  while (!name.empty()) {
    const size_t length = PrintableSequence(name);
    if (length > 0) {
      escaped.append(name.substr(0, length));
      name.remove_prefix(length);
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(name[0]));
    escaped += code;
    name.remove_prefix(1);
  }
  return escaped;
}

std::string LastLineAbout(const std::string& path, const std::string& report) {
  std::string line = report;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  line = line.substr(line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
  const std::string prefix = "cobtool: " + EscapedName(path) + ": ";
  if (line.starts_with(prefix)) return line.substr(prefix.size());
  if (line.starts_with("cobtool: ")) return line.substr(9);
  return line;
}
